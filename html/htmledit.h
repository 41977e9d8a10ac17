// Editing HTML by its element structure: the open element before a place, splitting lines and
// elements, completing typed names into tags, the smart Enter, the next cell; and the markup
// commands (partner jumps, removing and toggling tags, comments, selections, CSS values).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of html_open_elem.
enum : int {
    HOE_CONTINUED = 0x1,  // of the set the smart Enter continues
    HOE_SAMENAME = 0x2,   // the partner of the closing tag at `at`
    HOE_ANY = 0x4,        // any element still open
    HOE_TABLE = 0x8,
    HOE_CELL = 0x10,
    HOE_LIST = 0x20,
    HOE_DEFLIST = 0x40,
};

// The "<" of the innermost element opened before at (a pointer into t's contiguous bytes) that
// is still open there and meets the flags, or null.
const char* html_open_elem(HTEXT t, const char* at, int flags);
// From the name after "<" of an opening tag: flag 1 the closing tag that pairs with it (nested
// ones of the name counted), flag 0 the next tag of the name when it closes; null otherwise.
const char* html_find_closing(HTEXT t, const char* name, int flag);
// Moves the cursor over consecutive tags (1 opening, 2 closing; 4 only when a line end follows
// the run); the bytes skipped.
int64_t html_skip_tags(HTEXT t, int flags);
// Cuts the rest of the line at at (a logical position) into a new text, keeping the closing
// tags of elements opened before it; flag 1 stops at the line's cell end, 2 at "</dt".
HTEXT html_split_line(HTEXT t, int64_t at, int flags);
HTEXT html_split_rest(HTEXT t);
bool html_in_table(HTEXT t);
void html_skip_tag(HTEXT t);
bool html_is_block_id(uint32_t id);
bool html_is_block_name(const char* name);
int html_complete_tag(HTEXT t);
int html_smart_enter(HVIEW v);
int html_split_element(HVIEW v);
int html_next_cell(HVIEW v);
int html_keep_in_block(HVIEW v);
// The document information dialog on a new, empty document: mode 0 in JIS, 1 in SJIS.
int html_doc_info_mode(HVIEW v, int mode);
uint32_t html_charset_id(const char* name);
int html_blank_len(const char* at);
int html_quoted_len(const char* at);

// The markup-editing commands of HTML, XML and CSS texts; 1 when the text or cursor changed.
int html_markup_command(HVIEW v, uint32_t id);
