// Tag units: a tag together with what belongs to it (the content of a tag that hides or
// carries it, a reading that follows, a link's options), which the caret jumps over and a line
// is not broken inside; whether a position lies in a ruby base of the JIS pair notation; and
// full-width numbers for note marks.
// The walks use the text's tag scan, so they leave it primed at their last position.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The length in bytes of the tag unit that starts at p in the view's text, 0 when none starts
// there; follow = 1 lets a tag be joined by a ruby reading directly after it.
int64_t tag_unit_length(HVIEW v, const char* p, int follow);
// 1 when p lies after a ruby base start (650) and before its close, in a text of the JIS pair
// notation whose view has the pairing look-up on; else 0.
int style_in_ruby_base(HVIEW v, const char* p);
// Appends the number in full-width digits at the text's cursor, with pad a "０" first below
// 10; the bytes appended.
int64_t tag_put_fw_number(HTEXT t, int64_t number, int pad);
