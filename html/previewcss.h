// The CSS written from a view's own display settings, so that a text drawn with a style sheet
// (and its HTML output) looks as it does in the editor. New texts in the normalised sheet form;
// null when the view has no such styles.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

HTEXT css_page_rules(HVIEW v);
HTEXT css_heading_rules(HVIEW v);
HTEXT css_block_rules(HVIEW v);
HTEXT css_span_rules(HVIEW v);
// "#RRGGBB" of a colour, in a buffer the next call overwrites.
const char* css_color_hex(uint32_t color);
// "%id": an identifier's name in lower case.
std::string css_idname(uint32_t id);
