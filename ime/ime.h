// The built-in input method.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Releases the analysis state kept for the text and stops work on it.
void ime_text_detach(HTEXT t);
