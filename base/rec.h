// Record texts.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Releases every text the record owns and the list of them.
void rec_freeowned(HTEXT rec);
