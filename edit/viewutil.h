// Small helpers the renderer, the view commands and the macro language share: the icon cache,
// colour values, grey rules and 3-D frames, the link switch and the display-line record macros
// read.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HWND;
struct tagBITMAP;
typedef tagBITMAP* HBITMAP;

// One cached icon bitmap, per appearance variant.
struct ICONENTRY {
    HBITMAP bitmap;
    HBITMAP second;      // released with the entry
    int32_t id;
    uint8_t flags;       // ICF_ bits
    ICONENTRY* next;     // newest first
    ICONENTRY* prev;
};
enum : uint8_t {
    ICF_VARIANT = 0x7,  // the appearance variant the bitmap was made for
    ICF_STRIP = 0x8,    // a strip of small icons
};

// The entry for the id and the view's appearance variant, loaded on first use; null when memory
// runs out.
ICONENTRY* icon_cache_get(HVIEW v, int32_t id);
void icon_cache_free();

// Kind of color_value_parse that reads a decimal number.
enum : int { COLOR_DECIMAL = 23582 };
// A colour value at s (a decimal number of COLOR_DECIMAL, "#rrggbb", "#rgb" or a colour name;
// without an identifier the name "none"); a pointer after what was read.
const char* color_value_parse(const char* s, int kind, uint32_t* out);
// Each colour byte x percent / 100, capped at 255.
uint32_t draw_scale_rgb(uint32_t color, int percent);
// The system colour 4.
uint32_t draw_sys_color4();

// One-pixel grey segments: 0xC8C8C8 on a bright window, else 0x3C3C3C.
void draw_grey_segment(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_cell_rule(HWND w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Flags of draw_frame_3d.
enum : int {
    F3D_SYSCOLORS = 0x1,  // light and dark from the system colours 2 and 1
    F3D_SUNKEN = 0x2,
    F3D_SOFT = 0x4,       // system shades (without F3D_BUTTON)
    F3D_BUTTON = 0x8,
    F3D_ALT = 0x10,
    F3D_SHORT = 0x20,     // bottom and right edges start one pixel in
};
void draw_frame_3d(HWND w, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color, int flags);

// 1 when links are not followed in the view.
int view_links_off(HVIEW v);
// 1 when links are followed and a link (URL, mail address or file link) stands at the text
// cursor.
int view_link_at_caret(HVIEW v);
// A grey segment in view coordinates (zoomed in print preview, mirrored in vertical writing);
// nothing while printing a view that leaves tree lines out.
void view_tree_line(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// What macros read of a display line (48 bytes).
struct VIEWLINEINFO {
    int64_t pos;
    int64_t len;
    uint16_t height;
    uint8_t level;
    uint8_t flags;  // VLI_ bits
    uint32_t zero1;
    uint64_t object;  // views of kind 795393336: the line's attached object
    uint8_t zero2[16];
};
static_assert(sizeof(VIEWLINEINFO) == 48 && offsetof(VIEWLINEINFO, object) == 24);
enum : uint8_t {
    VLI_HIDDEN = 0x1,  // continuation or hidden part
    VLI_EOL = 0x2,     // ends with a line break
    VLI_FOLDED = 0x4,  // folded heading
};
// 1 and the record filled, 0 (the record untouched) when the display line does not exist.
int view_line_info(HVIEW v, int64_t line, VIEWLINEINFO* out);

// 1 when any display line of the view can be hidden.
int view_may_hide_lines(HVIEW v);
