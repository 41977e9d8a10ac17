// What the program manager calls in the compiler, which is not built yet: a stand-in that
// answers what is true today; when the compiler exists, its callers call it directly and the
// seam goes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct PCMODULE;

// ---- the compiler ----
// Compiles the text into a module (flags bit 0: without relocation). There is no compiler
// yet: one trace line naming the source, and null.
PCMODULE* cc_compile(HTEXT text, int flags);
