// Filling texts: small operations over the two edit cores. An operation whose name
// begins with text_add leaves the cursor behind what it inserted; text_ins leaves it
// in front. Results are the byte counts inserted or deleted, 0 when nothing was done.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
typedef void* HANDLE;

// Strings, lines and whole texts. A `const void*` source is a text or a string.
int64_t text_addstr(HTEXT t, const void* s);      // string (lone LF as CR LF) or a text's current line
int64_t text_insstr(HTEXT t, const void* s);
int64_t text_addstrsync(HTEXT t, const void* s);  // insert and advance under t's own lock
int64_t text_addtext(HTEXT t, const void* s);     // a whole text or string, no conversion
int64_t text_instext(HTEXT t, const void* s);     // a restricted text gives only its visible part
int64_t text_addbytes(HTEXT t, const void* p, int64_t n);  // a text stands for its current line's start
int64_t text_insbytes(HTEXT t, const void* p, int64_t n);
int64_t text_addfield(HTEXT t, const void* s);    // first field of a string, TAB field at a text's cursor
int64_t text_insfield(HTEXT t, const void* s);
int64_t text_addwstr(HTEXT t, const uint16_t* w);  // NUL-terminated UTF-16, converted
int64_t text_inswstr(HTEXT t, const uint16_t* w);

// New texts from strings.
HTEXT text_newfield(const void* s);
int text_setfirstfield(HTEXT t, const void* s);
int text_setfield(HTEXT t, const void* s);  // its macro name

// Line breaks.
int64_t text_insnl(HTEXT t);
int64_t text_addnl(HTEXT t);
int64_t text_endline(HTEXT t);

// Numbers and formatted text through the formatter (text/format.h), appended at the cursor.
int64_t text_addint(HTEXT t, int32_t n);
int64_t text_addid(HTEXT t, uint32_t id);   // the identifier's name in lower case
int64_t text_addidu(HTEXT t, uint32_t id);  // in upper case
int64_t text_addb36(HTEXT t, uint32_t n);   // base 36, digits 0-9 then a-z
int64_t text_addhex8(HTEXT t, uint32_t n);
int64_t text_addptr(HTEXT t, const void* v);  // in decimal
// A file time (two words, low first) as the local "2024/01/02 03:04:05".
int64_t text_addfiletime(HTEXT t, const uint32_t* filetime);
int64_t text_insf(HTEXT t, const char* format, ...);  // the cursor stays

// Parts of other texts. text_splitrange gives the physical pieces of a logical range:
// pieces[0..1] the first (start, end), pieces[2..3] the second; the result is how many
// pieces there are (0 for an empty or invalid range).
int text_splitrange(HTEXT t, int64_t from, int64_t to, int64_t* pieces);
int64_t text_inspart(HTEXT t, HTEXT src, int64_t a, int64_t b);
int64_t text_addpart(HTEXT t, HTEXT src, int64_t a, int64_t b);
// The bytes of an open file from first up to size, all of them or none.
int64_t text_insfilepart(HTEXT t, HANDLE hfile, int64_t first, int64_t size);

// A path in menu form: file name, byte 0x07, folder.
int64_t text_addmenupath(HTEXT t, const void* path);

// Deleting.
void text_clear(HTEXT t);
int text_erase(HTEXT t);
int text_delline(HTEXT t);
int64_t text_delrecs(HTEXT t, int64_t n);

// Small fixed operations other modules take the address of.
void text_nop(HTEXT t);
HTEXT text_nullhandle();
int text_fmtvalid(double v);
