// What the archive text calls in subsystems that are not built yet. Each function has the
// name its own subsystem gives it and answers what holds until that subsystem exists; when
// one is defined there, its seam in zipseam.cpp goes (the linker names any left behind).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// ---- XML (html: XML lines) ----
// 1 when the text is XML (then converted to the internal code). Not recognised yet: 0.
int xml_text_detect(HTEXT t);
// Rewrites the text as indented XML lines. Not built yet: the text stays, 0.
int xml_pretty(HTEXT t);

// ---- Loaded files (frame) ----
#include "frame/frameload.h"
