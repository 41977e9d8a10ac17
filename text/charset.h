// Character code names (charsets, MIME types, transfer encodings) and the charset parameter
// of a record's "Content-Type:" header.
#pragma once
#include <cstdint>

#include "base/code.h"

// ---- Names ----

// "Divor-ERAra", "Shift-JIS", "euc", "ISO-2022-JP", "utf-8", "us-ascii"; "" for any other id.
const char* code_charsetname(uint32_t id);
// The code a charset name stands for (start of the name, case folded, not followed by an
// identifier character); 0 for null or any other name.
uint32_t code_charsetid(const char* name);
// The name shown on the status line: "SJISEX", "EUC", "UTF8+b", ...; "SJIS" for any other id.
const char* code_shortname(uint32_t id);
uint32_t code_mimetypeid(const char* name);
uint32_t code_transferencid(const char* name);

// ---- The charset parameter of a record's "Content-Type:" header ----

// Sets it to code_charsetname(id); a missing header is created as "text/plain". Returns 0.
int code_setcharsetparam(HTEXT rec, uint32_t id);
// code_charsetid of the "charset:" field of a parameter record.
uint32_t code_getcharsetparam(HTEXT params);
// The code the record's header names; 0 when the header is missing.
uint32_t code_recordcharset(HTEXT rec);
