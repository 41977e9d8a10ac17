// Block editing of Markdown texts at the view's cursor.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;

// Inserts the written form of a block notation (quote 29553413, bullet 90844976, numbered
// 90858145, fence 206782427, other 250554893) at the line start or on every selected line.
void md_insert_notation(HVIEW v, uint32_t id);
// A new line that continues the list item (indent: a tab in front instead); 1 when it acted.
int md_newline(HVIEW v, int indent);
// Two spaces (unless at a line start or on a structural line) and a line break.
void md_hard_break(HVIEW v);
// Numbers the ordered list at the cursor 1, 2, 3...; 1 when it did. report: a message box
// when the cursor is not in one.
int md_renumber_list(HVIEW v, int report);
// Trailing hard-break spaces added (flags bit 0) or removed over the lines of [from, to); bit
// 1 also turns "#" headings into dot headings and back.
void md_convert_breaks(HVIEW v, int64_t from, int64_t to, uint32_t flags);
// Typed full-width markers at a line start ("・", "１．", "＃", "：", "‘") written as Markdown;
// 1 when it inserted the text itself.
int md_typed_text(HVIEW v, const char* str);
// The marker line of the list item that rec belongs to, or null.
LINEREC* md_list_item_head(HTEXT t, const LINEREC* rec);
// Deletes two spaces right before the cursor; the bytes deleted.
int64_t md_drop_break_spaces(HTEXT t);
// 1 for a line that takes no hard break.
int md_line_is_structural(const LINEREC* r);
// The item lines of the table dialog for the text (columns, rows; alignment for Markdown; the
// heading column in the extended dialect).
std::string md_table_items(HTEXT t);
// The table dialog; on OK the table is written above the caret's line. 1 when it inserted.
int md_insert_table(HVIEW v);
// Writes a table of cols x rows cells above the caret's line: Markdown rows of "|"-ended cells
// with the rule row for the alignment (0 standard, 1 left, 2 centre, 3 right; head marks the
// first column as heading cells in the extended dialect), else rows of "　" and TABs.
int md_table_write(HVIEW v, int32_t cols, int32_t rows, int32_t align, bool head);
