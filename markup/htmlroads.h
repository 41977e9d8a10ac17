// What the editor asks of the HTML layer (HTML pages and their forms, the web-page cache, ZIP
// and EPUB archives, snippets). The layer sets these once at start-up (app/roads.cpp), before a
// second thread exists; the editor names none of its functions. Unset, each gets the answer
// beside it: that of an editor that knows no web pages, archives or snippets.
#pragma once
#include <cstdint>

// text_road and text_road_or call a road or give its unset answer.
#include "text/roads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The formats of the page converter (html_convert), by packed name.
enum : uint32_t {
    HFMT_TAGGED = 26400,
    HFMT_HTML = 399648,
    HFMT_HTMLNOGEN = 11101,
    HFMT_RUBYTAGGED = 867121,
    HFMT_PARENRUBY = 4200449,
    HFMT_JISRUBY = 13303,
    HFMT_AOZORARUBY = 86893561,
    HFMT_DISPLAYED = 438,
    HFMT_JIS = 854,
    HFMT_PLAIN = 940484,
    HFMT_NOTATION = 1218867887,
    HFMT_NORMALISED = 517955060,
    HFMT_STRIPPED = 250848619,
    HFMT_EBOOK = 254774,
    HFMT_EBOOK2 = 9171039,
    HFMT_EBOOK4 = 329642071,
    HFMT_FORM = 300037,
    HFMT_GROUPED = 5756005,
    HFMT_FILETITLE = 10732649,
    HFMT_BODYTITLE = 34038581,
};

struct HTMLROADS {
    // ---- Pages ----
    // The text converted from one format to another as a new text; null when the pair is not
    // converted. (null)
    HTEXT (*convert)(HTEXT t, uint32_t from, uint32_t to);
    // Whether the text is a web page: its address header is an http or https address; with
    // file_state_only, only in file state 1. (0)
    int (*is_web)(HTEXT t, int file_state_only);
    // Whether the text is one of the system's own HTML text files (its generator line). (0)
    int (*is_generated)(HTEXT t);
    // The page skeleton put at the start of a text that has no html tag yet; 1 when it did. (0)
    int (*header_make)(HTEXT t);

    // ---- The HTML view: links and form fields ----
    // Whether the view's HTML option is on, so that TAB and Enter step between fields. (0)
    int (*view_on)(HVIEW v);
    // TAB, Shift+TAB and Enter between fields and links; 1 when the key was taken. (0)
    int (*link_step)(HVIEW v, uint32_t msg, int key);
    // A view operation on links at the cursor, typed text in fields, the mouse; 1 when
    // handled. (0)
    int64_t (*form_op)(HVIEW v, uint32_t op, int64_t arg);
    // The operation with the link or source at the physical position (-1: the cursor); 1 when
    // there was one. (0)
    int (*link_op)(HVIEW v, uint32_t op, int64_t pos, HTEXT out);
    // The TAB key in an HTML text or a ".css" file without a selection: a snippet expanded;
    // nonzero when taken. (0)
    int (*snip_tab_key)(HVIEW v);

    // ---- The web-page cache ----
    // 399904 "http" or 14396563 "https" for an address of that scheme. (0)
    uint32_t (*is_http)(const void* address);
    // The cache file of an http or https address as a new text. (null)
    HTEXT (*cache_file)(const void* address);
    // The address's cache file opened, fetched first when missing or with flags bit 0; 1, or 0
    // for an address that is not http or https. (0)
    int (*open_cached)(const void* address, int flags);
    // Whether the path lies inside the cache folder. (0)
    int (*is_cache_path)(const void* path);
    // The web search for the first field of words opened. (nothing)
    void (*search)(const void* words);

    // ---- Archives ----
    // The archive at path opened as a ZIP object. (null)
    HTEXT (*zip_open_file)(const void* path);
    // The EPUB's first page made the entry to extract; 1 when there is one. (0)
    int (*epub_open_first)(HTEXT zip);
    // A text that came out of an archive read from it again (a message box when its entry is
    // missing); 1 when read. (0)
    int (*zip_reload_entry)(HTEXT t);
    // The user picks an entry of the archive the text's path names, and the text gets it; 1 when
    // an entry was opened, 0 on cancel. (0)
    int (*zip_open_dialog)(HTEXT t);
};
extern HTMLROADS html_roads;
