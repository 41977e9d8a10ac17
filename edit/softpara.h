// Soft-broken paragraphs: a line whose last character before its line break is a blank
// continues in the next line. A paragraph of such display lines is joined into one line of a
// work text (without the soft breaks and without the list-item indentation repeated on its
// continuation lines), one editing operation is applied there, and the caller lays it out
// again. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Editing operations of soft_para_edit.
enum : uint32_t {
    SP_BACKSPACE = 91,
    SP_DELETE = 250829861,
    SP_NEW_ITEM = 438,
    SP_NEW_LINE = 15774,
    SP_INDENT = 25958,
    SP_UNINDENT = 934493,
    SP_TYPE = 15781865,
    SP_INSERT = 15791240,
    SP_DELETE_WORD = 251355964,
    SP_NOTHING = 10665476,
};

// The logical position of the blank that ends the display line before its line break, or -1.
int64_t soft_break_pos(const DISPLINE* line, HTEXT text);
// The first and last display lines of the paragraph that holds display line n.
int64_t soft_para_first(HVIEW v, int64_t n);
int64_t soft_para_last(HVIEW v, int64_t n);
// A new work text holding the display lines first to last as one line, its cursor at the
// caret's place.
HTEXT soft_para_join(HVIEW v, int64_t first, int64_t last);
// Applies one operation to the joined paragraph at the work text's cursor; 1 when it changed.
int soft_para_edit(HTEXT work, uint32_t op, const char* string);
// The list-item marker or blank indentation at the start of the line, measured as the paragraph
// mode measures a head (para_head_len): with the text given its number marker is advanced.
int list_prefix_len(const char* line, HTEXT text, uint32_t* kind);
// The list-item prefix length of the display line (0 for an empty one); kind as list_prefix_len.
int line_prefix_len(const DISPLINE* line, HTEXT text, uint32_t* kind);
// Adds n blanks at the cursor; n.
int text_add_blanks(HTEXT t, int n);
// The prefix length of the text's own content, its number marker turned into the next number.
int prefix_next_number(HTEXT t);
