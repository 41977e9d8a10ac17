// Text types.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Releases the text's text-type record and its compiled style; the fields become null.
void style_detach(HTEXT t);
