// What completion asks of a module that is not built yet. It answers what the comment says today.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The list's source-text slot: nothing today.
void qin_list_set_source(HTEXT list, HTEXT source);
