// The transfer decoders of texts: each changes the text in place with its ordinary delete
// and insert, and never fails on bad input (a broken escape stays as it is).
#pragma once
#include <cstdint>

#include "base/codeb64.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Replaces the text's content by its decoding; 1 when every decoded byte went in.
int code_base64decodetext(HTEXT t);
// "=XX" becomes the byte, "=" CR LF (a soft line break) goes; returns 1.
int code_qpdecodetext(HTEXT t);
// A backslash and two hexadecimal digits become the byte; returns 1.
int code_hexescdecode(HTEXT t);
// Removes tags (a "td" opening tag becomes a TAB) and decodes character entities;
// returns 1.
int code_striptags(HTEXT t);
