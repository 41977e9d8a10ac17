// Headings and the outline.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Frees the text's heading-pattern tables and clears headpatok.
void outline_free_patterns(HTEXT t);
