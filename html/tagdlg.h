// The HTML tag table and what is built on it: the tag insertion list, the one-line tag input,
// the attribute dialog of the tag at the cursor, the table skeleton dialog and the line break.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Results of html_tag_dialog.
enum : int { HTD_OK = 551, HTD_CANCEL = 183735408, HTD_DIRECT = 257827664 };

// The tag table: group lines ("." title) and element lines (name TAB description TAB flags
// [TAB attribute definitions]), in the internal code.
const char* html_tag_table();
// 1 when the text begins with "<?xml" (ASCII case ignored).
int html_is_xhtml(HTEXT t);
// True when the word (up to its first byte that is no letter, digit, "$" or "_") names an
// element of the table.
bool html_is_tag_name(const char* word);
// True when the element named at p (letters, digits and ":") is single in its first table line.
bool html_is_single(const char* at);
// Length of the run of letters, digits, "$", "_" and "-" at p.
int html_attr_name_len(const char* at);
// A new line: TAB, the opening tag, TAB and the closing tag (TAB and the opening tag alone for a
// single element) of the element whose name packs to id; null when the table has none.
HTEXT html_tag_template(uint32_t id, HVIEW v);
// Inserts the element given by id, or by a prepared list line (TAB opening [TAB closing]),
// around the selection or at the cursor. 1 when something was inserted.
int html_insert_tag(HVIEW v, uint32_t id, const char* line);
// The tag insertion list dialog.
int html_tag_dialog(HVIEW v);
// The list text of the tag insertion dialog (headings for the groups, level-2 lines for the
// elements with their templates).
HTEXT html_tag_list(HVIEW v);
// The one-line tag input dialog; 1 when a tag was inserted.
int html_tag_input(HVIEW v);
// The property items of the element's attributes; null when the table has no such element.
HTEXT html_attr_items(const char* name);
// The attribute dialog of the opening tag at the cursor: 0 when there is none, else 1.
int html_attr_dialog(HVIEW v);

// The table skeleton dialog: 0 when cancelled, else 1.
int html_table_dialog(HVIEW v);
// The four item lines of the table dialog as a new text.
HTEXT html_table_items(HTEXT rec);
// Writes the table of cols x rows cells below the cursor line (one per line with percell, the
// first row as header cells with head); the cursor goes into the first cell.
void html_table_write(HVIEW v, int32_t cols, int32_t rows, bool percell, bool head);
// A line break at the cursor followed by the cursor line's leading blanks: mode 1 adds a TAB,
// -1 drops the last blank, 0 copies them.
void html_newline_indent(HTEXT t, int mode);
void html_newline(HTEXT t);
// "<br />" (XHTML) or "<br>" and a line break; 1.
int html_line_break(HVIEW v);
