// Source-code heading recognisers: one line of a program source at a time, no state carried
// from line to line (a block comment opened on an earlier line is not seen). Each takes the
// physical position of a line start and answers 1 with the defined name's range (relative to
// the line start, kind 6; kind 1 for Java class lines) when the line begins a definition.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct HEADRANGE;

// A C-like function definition; mode 1 also accepts "throws" after the parameter list.
int outline_c_heading(HTEXT t, int64_t phys, HEADRANGE* r, int mode);
// Mode 0: "function", a name and "("; mode 1: "class" and a name; mode 2: "class" or
// "struct" and a name. The keyword must be the line's first word.
int outline_keyword_heading(HTEXT t, int64_t phys, HEADRANGE* r, int mode);
// A JavaScript function definition or a function assigned to a name.
int outline_js_heading(HTEXT t, int64_t phys, HEADRANGE* r);
// A Java line holding "class" and a name.
int outline_java_class(HTEXT t, int64_t phys, HEADRANGE* r);

// The same recognisers over the bytes [p, p + n) of one line (no line break inside).
int outline_c_heading_at(const char* p, int64_t n, HEADRANGE* r, int mode);
int outline_keyword_heading_at(const char* p, int64_t n, HEADRANGE* r, int mode);
int outline_js_heading_at(const char* p, int64_t n, HEADRANGE* r);
int outline_java_class_at(const char* p, int64_t n, HEADRANGE* r);
