// Reloading a text marked for it from its file. Reloading one that views show, with its type
// and views following: edit/reload.h.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// When the text's reload flag is set, loads it again from its path: the load's result; else 0.
// The flag is cleared either way.
int text_reload_flagged(HTEXT t);
