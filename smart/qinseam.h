// What completion asks of modules that are not built yet, and of the collector, the acting
// on chosen candidates and the word-part dialog. Each answers what the comment says today.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct QINREQ;

// The caret lies inside a match of the view's all-matches highlight: 0 today.
int qin_in_match(HVIEW v);
// The list's source-text slot: nothing today.
void qin_list_set_source(HTEXT list, HTEXT source);
// The view's role identifier (10463312 a path field): 0 today.
uint32_t qin_view_role(HVIEW v);
// A path field's folder: null today.
HTEXT qin_path_folder(HVIEW v);
// The view's word range that the tag search set: none today.
int qin_word_range(HVIEW v, int64_t* a, int64_t* b);
// Bit 12 of the editor's global flag word: 0 today.
int qin_editor_flag12();
