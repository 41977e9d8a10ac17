// The index view: an outline list (style low byte 50) of a document's terms for a book index,
// sorted, with the occurrences of the terms on screen below them and optional group lines.
// Entries are of type 8 (own text): level 2 group line, 3 term, 4 occurrence.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

constexpr uint32_t INDEX_STYLE = 23331890;  // low byte 50
constexpr uint32_t INDEX_OPTIONS = 567904182;
enum : uint32_t { IXO_GROUPS = 0x4, IXO_SECTIONS = 0x10, IXO_ALL = 0x100 };
enum : int { INDEX_TIMER = 127, INDEX_TIMER_FOCUS_MS = 1000, INDEX_TIMER_MS = 3000, INDEX_TIMER_REDRAW = 131 };
constexpr int INDEX_MAX_OCC = 100;
// Entry flag bits of the index.
enum : uint32_t { IXF_SECTION = 1u << 7, IXF_FOLDED = 1u << 3, IXF_SEG2 = 1u << 13, IXF_SECONDARY = 1u << 14 };

// An occurrence record (80 bytes).
struct INDEXOCC {
    int64_t offset;  // in the document
    int64_t len;
    uint32_t flags;  // IXF_ bits
    uint32_t para;   // paragraph line
    uint8_t reserved[56];
};
static_assert(sizeof(INDEXOCC) == 80);

// 1 for a view created with an index style (low byte 50).
int index_view_is(HVIEW v);
// A new index view: its kind, creation options (bit 0 terms only, bit 1 readings) and refresh
// timer; index_view_forget drops what the view kept.
constexpr uint32_t INDEX_KIND = 15775116;
void index_view_init(HVIEW v, int options);
void index_view_forget(HVIEW v);
// The side-pane variant: every occurrence on a line of its own below its term line.
void index_view_set_separate(HVIEW v, int on);
// The text an entry shows: its own text (type 8), else its title in its document.
std::string index_entry_text(HVIEW v, const DISPLINE* e);
// Terms compare by min(length) bytes with ASCII letters folded, then by length.
int index_term_cmp(const std::string& a, const std::string& b);
// The group character of a term (bytes in the internal code).
std::string index_group_char(const char* term, int64_t len, const char* reading);
int index_add_terms(HVIEW v, HTEXT doc, int64_t para_line);
std::string index_find_occurrences(HVIEW v, const DISPLINE* term, int all);
void index_refresh(HVIEW v);
void index_expand_visible(HVIEW v);
int index_select_term(HVIEW v, HTEXT doc, const char* term);
int index_show_occurrence(HVIEW v, HVIEW docview);
int index_replace(HVIEW v, HVIEW docview, HTEXT cond);
HTEXT outline_index_build(HVIEW v, HVIEW docview);
int index_copy(HVIEW v, HVIEW docview);
// Pages of consecutive occurrences joined ("3,5").
std::string index_page_list(const int64_t* pages, int n);
