// Lookups on a mailbox's list lines: the current line, lines by key, text, path, folder
// identifier or calendar date, a line's date, and the expansion of a folder line in a folder
// tree. A line is a pointer into the list text (valid until the list changes); every lookup
// answers null or 0 when the line, field or match is missing and then leaves the cursor alone.
#pragma once
#include <cstdint>

#include "base/datetime.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;

// The given line, else the current line: the view's caret line when the list has a view (null
// when the caret is on no display line), else the line of the list's cursor; null past the end.
const char* mbx_line(HTEXT mbx, const char* line);
// Field 3 of the line (its key) as a copy for free(); null when missing.
char* mbx_line_key_dup(HTEXT mbx, const char* line);
// 1 when field 5 exists and equals the string.
int mbx_line_sender_is(const char* line, const char* s);
// The start of the first line at or after from (the list's start for null) whose key is the
// string; null when none.
const char* mbx_find_text(HTEXT mbx, const char* s, const char* from);
// The line of the record's "Message-Id"; _after searches from the line after the given one
// (null when that is the last line or null).
const char* mbx_find_id(HTEXT mbx, HTEXT rec);
const char* mbx_find_id_after(HTEXT mbx, HTEXT rec, const char* line);
// Field 6 ("YYYY/MM/DD hh:mm", or the date alone at 00:00) as a file time, seconds 0; null and
// *out 0 when field 6 is missing or shorter than a date.
FILETIME* mbx_line_date(HTEXT mbx, const char* line, FILETIME* out);
// 1 for a message of a message file; for a line without an entry 1 in a mail folder.
int mbx_line_is_message(HTEXT mbx, const char* line);
// The caret on the line of the path; in a folder tree the folders above it are expanded one
// level at a time. 1 when found.
int mbx_select_path(HTEXT mbx, const void* path);
// The list's cursor on the line whose key is "<" base 36 "-" the path ">" (no case); 1 when found.
int mbx_find_fileref(HTEXT list, const void* path);
// The cursor on the first line whose item's "mbx.cfg" carries the identifier (its "%m" form).
int mbx_find_folder_id(HTEXT mbx, const char* id);
// In the month-calendar view, the caret on the first display line of the packed date (decimal).
int mbx_goto_date(HTEXT mbx, const char* date);
// The cursor on the first line whose item exists and is not a folder.
int mbx_goto_first_file(HTEXT mbx);
// Expands the expandable folder line at the view's cursor: its listing goes in below it and its
// flag word loses 0x80 and gains 0x100. 1 when expanded.
int mbx_expand_folder(HTEXT mbx, HVIEW v);
// The hook of a folder tree's view (data: the mailbox text): Right, a click and a double click,
// and the unhandled cursor move expand the current folder line.
int64_t mbx_tree_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
