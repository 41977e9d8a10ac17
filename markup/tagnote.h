// Tag notations: the written form of a tag kind under a text's compiled style.
//
// A form is a NUL-terminated string in the internal code: a constant of the program, a rule
// string owned by the style, or, for control-byte tags, one of the style's two scratch
// strings (open and close), which the next call for the same style overwrites.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct TEXTSTYLE;

// The written form of the kind, null when the notation has none (or for a null style).
const char* tag_notation(TEXTSTYLE* s, uint32_t kind);
// The same under the type of the view's text; the heading kinds 748826 to 749006 come from the
// text's heading-rule table when it has one in force.
const char* tag_notation_of(HVIEW v, uint32_t kind);
