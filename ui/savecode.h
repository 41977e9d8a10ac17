// The save-code dialog "Unicode特有文字があります": asked before a save when the text holds
// characters its code cannot hold.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Control id of its list of choices.
enum : int { SAVECODE_ID_LIST = 30202 };

// Runs the dialog for the text: the packed id of the line taken with OK (UTF, UNI, UNIB,
// SJISEX save in that code, SJIS replaces the characters by "?", JUMP shows the first
// one), 0 when it was cancelled.
uint32_t dlg_save_code(HTEXT t);
