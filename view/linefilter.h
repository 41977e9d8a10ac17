// The line filters of the layout: which text lines of a view are laid out as one hidden row. The
// layout asks once per text line, before the line's rows are made, and never changes the text;
// the searches stay inside the line's buffer piece, so the gap never moves under the layout.
// Filter settings are the view's (a record field, the filter's condition and flags, a narrowing
// pattern, a matcher, a word record, a field mask, a mark kind, a macro filter, role 55, the
// hide-tag option, the line-pattern mode); the commands that set them reset the layout.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// What the per-line decision tells the layout.
enum : int {
    LFR_FILTERED = 0x1,  // the line is one hidden row
    LFR_GIVEBACK = 0x2,  // the line does not count against the rows asked for
    LFR_HIDEREST = 0x4,  // the rest of the text, from this line on, is one hidden row
};

// Search flags of the filter that belong to the layout rather than to the line search.
enum : uint32_t {
    LF_SECTIONS = 0x10000000,  // a heading is tested over its own section
    LF_PARENTS = 0x8000,       // headings with child headings only
    LF_SEARCHBITS = 0x8200000, // added to every line search: physical positions, from the start
};

// The record field views' two modes and the mark kinds (packed ids) of list lines.
enum : uint32_t {
    LF_TAGWORD = 385061,  // the tagged word the hide-tag option honours
};

// Starts a build at physical position phys: compiles the view's condition for this build, finds
// the record's body, clears the hide-the-rest flag and sets the section pass-through level that
// holds at phys (a build from the middle of the text continues the section it starts in).
void layout_filter_begin(HVIEW v, int64_t phys);
// The decision for the text line starting at physical position linestart (LFR_ bits).
int layout_line_filter(HVIEW v, int64_t linestart);
// LFR_FILTERED of layout_line_filter.
int layout_line_hidden(HVIEW v, int64_t linestart);
// 1 when the view filters its lines at all (a record field, a condition, a narrowing pattern, a
// mark kind, a macro filter, role 55, the hide-tag option or the line-pattern mode).
int layout_has_line_filter(HVIEW v);

// The physical position of a match of the view's filter between the two physical positions of a
// line, or -1. With a mark kind the mark bits of the line at from decide (from when the kind's
// bit is set). Otherwise the condition (or the narrowing pattern) is searched with the view's
// search flags plus LF_SEARCHBITS (plus 0x200 in reading-match mode 2), and the match text too;
// the earlier match counts.
int64_t layout_line_match(HVIEW v, HTEXT t, int64_t from, int64_t to);
// The mark bit a mark kind selects; 0 for an unknown kind.
uint32_t layout_mark_bit(uint32_t kind);

// ---- Rows of their own ----
// 1 for a record-field view in one of its modes, which shows only the value of its first
// matching line (its label a hidden row before it).
int layout_recfield_rows(HVIEW v);
// Record-field views: the length of the label of the line at linestart (the field name and the
// separator after it), 0 when the view is no record-field view or the line has no label.
int64_t layout_recfield_label(HVIEW v, int64_t linestart);
// Line-pattern mode: 1 when it is on. layout_linepat_row fills rec as the row of the whole line
// at linestart (whole bytes with its line break), shown or hidden.
int layout_linepat_on(HVIEW v);
void layout_linepat_row(HVIEW v, int64_t linestart, int64_t whole, int filtered, DISPLINE* rec);
// Sets the line-pattern mode's pattern (null: off); the layout is reset by the caller.
int layout_set_line_pattern(HVIEW v, const char* pattern, uint32_t flags);
// Frees what the line filters compiled or own (the build's patterns, the line pattern).
void layout_filter_free(HVIEW v);
