// Saving texts.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Saves the text when it is modified; 1 when nothing needed saving or it was saved.
int text_saveifdirty(HTEXT t);
