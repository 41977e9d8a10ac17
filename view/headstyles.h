// The six heading paragraph styles of a view (draw/headstyle.h), made from its display settings
// when they are applied: for level n (0 to 5) the face 10796428 + n, the size 388670716 + n ("200%"
// a percentage of the base size, else points with one decimal), the attributes 2636380 + n (the
// style's flag word: bit 0 bold, 13 underline, 14 italic, 2 no frame and spacing) and the space
// above 1176684364 + n and below 1175844700 + n (measures, "0.5L" half a line, with optional
// "frame=" and "int=" parts for the frame and its inset). A level without any of these keys has no
// style. Only document views take heading styles.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct HEADSTYLE;
struct HEADSIDE;

enum : uint32_t {
    HEADKEY_FACE = 10796428,
    HEADKEY_SIZE = 388670716,
    HEADKEY_ATTRS = 2636380,
    HEADKEY_ABOVE = 1176684364,
    HEADKEY_BELOW = 1175844700,
};

// Builds the view's styles again from its settings (the earlier ones are freed).
void view_head_styles_apply(HVIEW v);
// Frees the view's styles.
void view_head_styles_free(HVIEW v);
// A heading size setting into the style: "n%" a percentage (HSF_PERCENT), else tenths of a point.
void head_style_size(HEADSTYLE* hs, const char* text);
// A spacing measure with its "frame=" and "int=" parts into the side's space, frame and inset
// (px; the view gives the units of "L" and "C").
void head_style_space(HVIEW v, HEADSIDE* side, const char* text);
