// Loading texts.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Loads the file into the text; 1 loaded, 0 not.
int text_loadfile(HTEXT t, const char* path, int flags);
