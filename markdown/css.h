// Style sheets of views that draw with one: choosing and normalising a view's sheet, finding the
// declarations of an element (plain and in context, two caches per view), reading declarations
// into style records, the CSS written from a view's own settings, the style-sheet lists' rule
// editing, and the style records the line renderer asks for.
//
// A normalised sheet keeps every selector list on one line ending with "{", every declaration on
// a line of its own and every "}" alone on its line; lookups only ever read that form. Line
// breaks of the texts made here are CR LF.
#pragma once
#include <cstdint>
#include <string>

#include "draw/drawcss.h"
#include "draw/headstyle.h"
#include "html/previewcss.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct DRAWSTATE;

// ---- Records kept in the view (all released by view_css_free) ----

// Declarations of one plain selector, newest first.
struct SELRULES {
    uint32_t id;       // css_selector_id of the name, 0 when it is not one short word
    char name[80];     // cut to 79 bytes
    HTEXT decls;       // null when no rule applies
    SELRULES* prev;
    SELRULES* next;
};

// Declarations of a selector under one ancestor path, newest first.
struct CTXRULES {
    uint32_t id;
    char name[80];
    char* path;        // a copy of the path's bytes
    int64_t pathlen;
    HTEXT decls;
    CTXRULES* prev;
    CTXRULES* next;
};

// The inline record: the style of one inline kind with a brush of its background.
struct CSSINLINE {
    HEADSTYLE hs;
    void* brush;     // solid brush of the background (HBRUSH), owned
    uint32_t kind;
};

// The line-head analysis of a tagged-text line, cached in its line record's state words.
struct LINEHEAD {
    uint8_t flags;      // LHF_ bits
    uint8_t levels;     // list level (low 4 bits), second level (high 4 bits)
    uint8_t heading;
    uint8_t indent;     // leading TABs
    uint8_t extra;      // the list head's length on a list line
    uint8_t termlen;    // term length of a definition-list line
    uint8_t pos[2];     // two positions in the line, offset + 1 (0 none)
    uint32_t pstyle;    // paragraph-style identifier
};
static_assert(sizeof(LINEHEAD) == 12, "a line head fits the three state words of a line record");
enum : uint8_t {
    LHF_VALID = 0x1,
    LHF_TABLE = 0x2,
    LHF_DEFPART = 0xC,  // two bits
    LHF_FENCED = 0x10,
    LHF_NUMBERED = 0x20,
    LHF_EMPTY = 0x40,
};

// The view's style-sheet drawing mode (tagDIZARO::cssdraw): nonzero draws with a sheet.
enum : uint8_t { CSSD_ON = 0x1, CSSD_EXPLICIT = 0x2, CSSD_NOBOXES = 0x4 };

// ---- Words and values ----

// The identifier of the word at p: the seven long table words in lower case, else the packed
// identifier of up to six letters and digits (0 for a longer word).
uint32_t css_word_id(const char* p);
// A length at *p (advanced past what was read). mode: CSSL_ bits; none reads a box length whose
// unitless numbers are em. Box lengths come out in pixels (device units when printing), font
// sizes in tenths of a point (CSSL_ bits: draw/drawcss.h).
int css_length(const char** p, HEADSTYLE* hs, uint32_t mode, HVIEW v);
// Points (9 to 15), a negative percentage of the base size, or 0 (the pointer stays).
int css_font_size_keyword(const char** p);
// 1, 3, 6, or 0 (the pointer stays).
int css_border_width_keyword(const char** p);
void css_font_reset(HEADSTYLE* hs);
// One font sub-property ("size", "style", "family", "weight" by identifier) from *p.
void css_font_part(uint32_t sub, const char** p, HEADSTYLE* hs, HVIEW v);
// Text and font declarations (a text or a string, one per line) into hs. flags: CSSA_PAGE for
// the page element, the only one that reads "writing-mode".
enum : uint32_t { CSSA_PAGE = 0x4 };
void css_apply_decls(const void* decls, HEADSTYLE* hs, HVIEW v, uint32_t flags);
// Margin, border and padding declarations into the four box records of hs (cleared first).
void css_apply_boxes(const void* decls, HEADSTYLE* hs, HVIEW v);
// Whether the view lays out boxes.
bool css_box_mode(HVIEW v);

// ---- Sheets and rule lookup ----

// Makes sure the view has a sheet.
void css_view_sheet(HVIEW v);
// The normalised form of a style-sheet text (a text or a string); the source is unchanged.
HTEXT css_normalize(const void* src);
// Kind 0: copies the default sheets missing in the configuration folder there.
void css_install_default(int kind);
// The declarations of every rule whose selector list names the selector, in sheet order; null
// when none.
HTEXT css_rules_of(HTEXT sheet, const char* selector);
uint32_t css_selector_id(const char* name);
// The declarations of a plain selector (a new text, or null), cached in the view.
HTEXT css_selector_rules(HVIEW v, const char* name);
// The declarations of an element under the view's ancestor path, in precedence order (a new
// text, or null); the name then joins the path when the view has one.
HTEXT css_element_rules(HVIEW v, const char* name);
void css_append_rules(HVIEW v, const char* name, HTEXT out);
HTEXT css_dup(HTEXT t);
// The element of an inline attribute kind, or null.
const char* css_inline_element(uint32_t kind);

// ---- CSS written from a view's own settings: html/previewcss.h ----

// ---- Style-sheet lists ----

// Moves the sheet text's cursor to the first declaration line of the selector's rule; 1 when found.
int css_find_rule(HTEXT css, const char* selector);
// Replaces the selector's rule by one made of the declaration lines of decls, at the start
// (at_top) or at the end of the text.
void css_replace_rule(HTEXT css, const char* selector, const void* decls, int at_top);
// The caret on the rule and property that address names ("selector" or "selector#property");
// 1 when the rule was found.
int md_css_goto(HVIEW v, const char* address);
// The part of name before its first "." with its trailing number advanced, or "2" appended.
std::string md_next_name(const char* name);
// The list text of the template (templates 1) or style-sheet list dialog.
HTEXT md_list_files(HVIEW v, int templates);
int md_file_list_dialog(HVIEW v, HTEXT list, int templates);
// NEW of the list dialog once the title is confirmed: copies the file under the list's cursor to
// a free name in the configuration folder with that title; a new sheet becomes the view's.
// 1 when saved.
int md_list_new_file(HVIEW v, HTEXT list, int templates, const char* title);

// ---- Style records for the line renderer ----

// md_css_parse flags: CSSP_ bits (draw/drawcss.h).
// The page record (n = -1) or the record of paragraph n (1-based), or null.
HEADSTYLE* md_css_parse(HVIEW v, int64_t n, uint32_t flags, DRAWSTATE* ds);
// css_apply_element: marker 0 none, 1 bullet, 2 number; top and bottom 0 no edge, 1 edge, 2 edge
// without margin; flags CSSE_ bits.
enum : uint32_t { CSSE_INNER = 0x1, CSSE_PAGE = 0x4, CSSE_INLINE = 0x8 };
void css_apply_element(HVIEW v, HEADSTYLE* rec, HTEXT decls, int marker, int top, int bottom, uint32_t flags,
                       const LINEREC* lr);
void css_add_item(CSSPARA* para, const STYLEBOX* item);
// The record of an inline kind, or null.
HEADSTYLE* css_inline_style(HVIEW v, uint32_t kind);
void linehead_cached(HVIEW v, LINEREC* lr, DRAWSTATE* ds);
// Forgets the cached line heads of every line of the text.
void linehead_forget(HTEXT t);
int md_list_depth(uint32_t code);

// Opens the view's sheet at the rule of the element at the caret; 1 when it acted.
int md_css_jump(HVIEW v);
// The style-sheet part of applying a view's settings: the layout mode, the flags, the sheet
// freed, the page record made again for a view that draws with a sheet.
void css_view_settings(HVIEW v);
// Turns the view's style-sheet drawing on or off: the sheet and records are made again.
void css_set_draw_mode(HVIEW v, int on);
// Releases the sheet, the font-family list, the records and both caches; flag also empties the
// view's style-sheet name.
void view_css_free(HVIEW v, int flag);
