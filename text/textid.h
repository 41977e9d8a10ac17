// Identifiers of words in texts and the dynamic identifier lists, which are texts.
#pragma once
#include <cstdint>

#include "base/id.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- Packing the word found in a text or string ----
// A text stands for its current line (id_ofstr: its TAB field at the cursor).

uint32_t id_oftext(const void* x);       // the word at the line's start
uint32_t id_ofstr(const void* x);        // the field's start
uint32_t id_oflowerword(const void* x);  // a word of lower-case letters only, else 0

// Identifier of a command text (a string, or a pointer into a text's line): the packed
// name when the text is a short name (possibly followed by arguments), else a dynamic
// identifier of the string list (quoted strings, keyboard macros, "kbm:" entries,
// Japanese text) or of the command-name list (long names).
uint32_t id_ofcommand(const char* cmd);

// The numbered variant: for n below 10 the name's last character moves on by n ("ITEM0"
// + 3 is "ITEM3"); from 10 the last character is replaced by the decimal digits of n.
// 0 when the result is no name or n is negative.
uint32_t id_addnum(uint32_t id, int n);

// ---- The dynamic lists ----
// Process-wide work texts with a line table, one entry a line, created on first use and
// never shortened, so an identifier keeps its meaning until id_dynclear. UI thread only.

// The first field of cmd (text or string), entered once in the command-name list (ASCII
// case ignored): it must start with an ASCII letter or a backslash. 0 when refused.
uint32_t id_dynaddcmd(const void* cmd);
// The first field of cmd without its enclosing double quotes, prefixed by "kbm:" when
// kbm is set, entered once in the string list (case significant). 0 when empty or full.
uint32_t id_dynaddstr(const void* cmd, int kbm);
// The string list positioned at the identifier's line, or null.
HTEXT id_dynstr(uint32_t id);
// The list of any dynamic identifier positioned at its line (a text), the bullet string
// for ID_BULLETS (a string), else null.
const void* id_dynlookup(uint32_t id);
// The command-name list positioned at the identifier's line, or null.
HTEXT id_dyncmd(uint32_t id);
// The string entry of the identifier without its line break, its length into *len; null
// (length 0) when there is none.
const char* id_dynstrentry(uint32_t id, int64_t* len);
// Frees both lists; numbering starts again at line 1.
void id_dynclear();

// New work text holding the bytes, cursor at its start; null for null bytes with a
// length, a negative length or when memory runs out.
HTEXT id_textofbytes(const void* bytes, int64_t len);
