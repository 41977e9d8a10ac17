// Factory print layouts: A4 and B5 in horizontal and vertical writing, ten in all, each the
// base values plus its own.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Writes the base values every print layout starts from into the record.
void print_layout_defaults(HTEXT record);
// Appends the ten factory layouts to the list; 1 (0 without a list or memory).
int preset_print_layouts(HTEXT set, HTEXT list);
