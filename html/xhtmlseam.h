// What the page writers call of the paragraph renderer before it is built.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Renders [start, start + length) of text into out at its cursor (the cursor advances).
// temporary: built by html (paragraph to XHTML); copies the range unchanged, as it does for a
// text without a compiled type.
void html_para_to_xhtml(HTEXT out, int64_t start, int64_t length, HTEXT text, uint32_t options, HTEXT state);
