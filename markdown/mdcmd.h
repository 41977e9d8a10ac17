// The Markdown commands of the view: inline wraps, links, ruby, images and footnotes, block
// notation, the dialect, HTML output and preview, numbered paragraphs; the link follower of the
// view operations and the section extractor.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Bits of the view's Markdown options (tagDIZARO::mdoptions) and link flags (linkflags).
enum : uint8_t {
    VMD_EMBED_CSS = 0x4,  // the HTML output embeds the view's style sheet
    VLK_ADDRESSES = 0x8,  // "#" links are addresses like any other, not commands or anchors
};

// The HTML output command and its upload variants, which first give the document the upload
// mode beside them (which of its pages the upload queue sends).
enum : uint32_t {
    MDC_HTML = 14387357,       // HTML2
    MDC_HTML_ALL = 517944853,  // HTML2A: upload mode 1, every page
    MDC_HTML_CHANGED = 517944855,  // HTML2C: upload mode 2, the pages that changed
    MDC_HTML_CARET = 517944868,    // HTML2P: upload mode 4, the caret's page
};
// The upload mode of a command of the HTML output, 0 for others.
int md_upload_mode_of(uint32_t id);

// The command id of the Markdown menus, toolbars and keys: 1 when handled or changed, else 0.
int md_command(HVIEW v, uint32_t id);
// The view operation for the link at pos (op 494260 jump, 9272 and 0x19C91C12 fill rec, 264567
// run, 151895777 show the section): 1 when a link there was handled.
int md_link_at(HVIEW v, int64_t pos, uint32_t op, HTEXT rec);
// A new Markdown tip text holding the section at the text's cursor.
HTEXT md_section_text(HTEXT t);
// Writes the view's Markdown text as HTML and opens it (151886210 with the system opener,
// 506285186 in the editor).
int md_write_html_for_view(HVIEW v, uint32_t id);
// Posts a close to every top-level window whose title holds str; true when one was found.
bool win_close_titled(const char* str);

// The paragraph number of a line of a non-Markdown text: digits (ASCII, or full-width with
// full = 1) after the line's blanks, then "." or "．".
struct PARANUMBER {
    int found;
    int full;        // the kind flag: full-width digits
    int64_t offset;  // of the digits from the line start
    int64_t length;  // digits and the full stop
};
PARANUMBER line_para_number(const char* line, int64_t len);
