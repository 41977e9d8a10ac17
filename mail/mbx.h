// The mail store.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// A released mail-mode text, reloaded from its file, is handed to the store.
void mbx_text_closed(HTEXT t, int full);
