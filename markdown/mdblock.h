// Markdown block structure. A Markdown text keeps no tree: every record of its line table
// carries three words — what the line itself starts with (the line code), the block nesting in
// force on it (the block code) and flag bits — filled lazily, line by line, by md_block_scan and
// md_update_attrs. Readers always go through md_line_attrs, which fills what is missing first.
//
// Code words hold up to eight 4-bit level codes, the outermost in the highest used nibble
// (a quote marker then a bullet marker: 0x23).
#pragma once
#include <cstdint>

#include "text/linetab.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct HEADRANGE;

// Level codes of both words.
enum : uint32_t {
    MDL_INDENT = 1,   // line: a tab or four spaces; block: a table row after its header row
    MDL_QUOTE = 2,
    MDL_LIST = 3,
    MDL_SPECIAL = 4,  // line: sub-kind in the flags; block: heading-like line
    MDL_DEFINE = 5,
    MDL_CODE = 6,     // block only: indented code
    MDL_FENCE = 7,
    MDL_DIV = 8,
    MDL_FORMULA = 9,
};

// Whole-word values.
constexpr uint32_t MD_BLANK = 0xFFFFFFFFu;     // line: blank, or outside the restricted range
constexpr uint32_t MD_RAWHTML = 10;            // line: "%" and "<"; block: also a stray closing tag
constexpr uint32_t MD_PLAIN = 11;              // line: no marker; block: no structure
constexpr uint32_t MD_HTMLLINE = 0xFE000000u;  // line: an HTML block line; block: | class << 8 | depth
constexpr uint32_t MD_HTMLLAST = 0xFFFFFFFEu;  // block: the last line of an HTML block
constexpr uint32_t MD_DIALOGUE = 6;            // line of a screenplay text

// md_line_flags bits.
enum : uint32_t {
    MDF_OFFSET = 0x3F,  // content offset
    MDF_LISTKIND_SHIFT = 6,
    MDF_LISTKIND = 0xC0,  // 1 bullet, 2 ordered, 3 footnote definition
    MDF_NOCONTENT = 0x100,
    MDF_SUBKIND_SHIFT = 9,
    MDF_SUBKIND = 0x1E00,  // 1-9 heading level, MDS_ values
    MDF_DIV_SHIFT = 13,
    MDF_DIV = 0x6000,  // 1 "%" and a name, 2 "%" alone
    MDF_HTML_SHIFT = 16,
    MDF_HTMLCLASS = 0xF0000,
    MDF_HTMLCLOSE = 0x100000,  // starts with a closing tag
    MDF_HTMLSAME = 0x200000,   // ends with the closing tag of the class it opens
    MDH_COMMENTCLASS = 11,     // the HTML class of a line opening a comment
    MDF_REM = 1u << 22,
    MDF_REMSECT = 1u << 23,
    MDF_NOBR = 1u << 24,
};

// Sub-kinds of a code-4 line above the heading levels.
enum : uint32_t {
    MDS_TABLERULE = 0xA,
    MDS_TABLEROW = 0xB,
    MDS_REFDEF = 0xC,
    MDS_EQUALS = 0xD,
    MDS_DASHES = 0xE,
    MDS_BREAK = 0xF,
};

// The three words of a record (the line table keeps them in its per-line state words).
inline uint32_t md_line_code(const LINEREC* r) { return r->statea; }
inline uint32_t md_block_code(const LINEREC* r) { return r->stateb; }
inline uint32_t md_line_flags(const LINEREC* r) { return r->statec; }
inline void md_set_line_code(LINEREC* r, uint32_t v) { r->statea = v; }
inline void md_set_block_code(LINEREC* r, uint32_t v) { r->stateb = v; }
inline void md_set_line_flags(LINEREC* r, uint32_t v) { r->statec = v; }
inline uint32_t md_subkind(const LINEREC* r) { return (r->statec & MDF_SUBKIND) >> MDF_SUBKIND_SHIFT; }
inline uint32_t md_content_offset(const LINEREC* r) { return r->statec & MDF_OFFSET; }
inline uint32_t md_list_kind(const LINEREC* r) { return (r->statec & MDF_LISTKIND) >> MDF_LISTKIND_SHIFT; }

// Code words.
int md_code_levels(uint32_t w);  // 0 for 0 and MD_BLANK
bool md_code_has(uint32_t w, uint32_t c);
uint32_t md_code_top(uint32_t w);  // the outermost level, 0 for an empty word
uint32_t md_code_pop(uint32_t w);  // without its outermost level

// 1-10 for the block tag names, 9 for a name starting with "?", else 0.
uint32_t md_html_tag_class(const char* name);
// Start of the class name of a container line ("%", blanks, a name, blanks), or null.
const char* md_div_class(const char* line, int64_t* len);

// Records. Line numbers are 1-based; null when the text has no line table or no such line.
LINEREC* md_line_attrs(HTEXT t, int64_t n);
uint32_t md_update_attrs(HTEXT t, int64_t n);
LINEREC* md_linerec_scanned(HTEXT t, int64_t n);
// Classifies the line of rec; limit 0 in full, else re-reads only that many marker levels and
// leaves the line code. Answers the line's first content byte in the buffer.
const char* md_block_scan(HTEXT t, LINEREC* rec, int limit);
// Outline heading level of the line at the physical position; 0 for none.
int md_heading_level(HTEXT t, int64_t phys, HEADRANGE* range);
// Called by the line table before an edited line's words are cleared (rec may be null).
void md_note_edit(HTEXT t, LINEREC* rec);

// Predicates on a record.
int md_line_code_kind(const LINEREC* r);  // 1 indented code, 2 fence line, 3 inside a fence, 0
bool md_line_is_marker_only(const LINEREC* r);
int64_t md_line_refdef_offset(HTEXT t, const LINEREC* r);
bool md_line_in_table(const LINEREC* r);
bool md_line_collapses(const LINEREC* r);
int md_remark_state(HTEXT t, int64_t n, LINEREC* r);
int md_section_remark(HTEXT t, const LINEREC* r, int level);

// Tip texts drawn as Markdown.
void md_make_tip_text(HTEXT t);
HTEXT md_new_tip_text();

// Byte tests. A line ends at LF, CR LF, Ctrl-Z or NUL.
const char* md_line_content_end(const char* start, const char* end);
const char* md_strip_break_spaces(const char* start, const char* end);
bool md_rest_blank(const char* p);
int md_indent_len(const char* p);
int md_definition_gap(const char* p);
const char* md_thematic_break(const char* p);
int64_t md_refdef_offset(const char* line, const char* label, int64_t len);
bool md_directive_tail(const char* p, const char* end);
