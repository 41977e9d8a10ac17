// The heading and paragraph style of a view: six per view, one per heading level (the sixth
// serves every level above 5). The settings fill them; the renderer reads them.
#pragma once
#include <cstdint>

// One side of a styled paragraph (left, right, top, bottom).
struct HEADSIDE {
    int32_t margin;  // margin or space (px)
    int32_t band;    // band width or height (px)
    int32_t frame;   // frame extent (px)
    uint32_t color;
    int32_t inset;
    uint32_t flags;
};

enum : uint16_t {
    HSF_BOLD = 0x1,
    HSF_NOFRAME = 0x4,      // no frame and no spacing
    HSF_PERCENT = 0x20,     // size is a percentage
    HSF_SPLITGAP = 0x80,    // the line gap is split above and below the paragraph
    HSF_RULE = 0x100,       // a rule under the paragraph
    HSF_OFBASE = 0x400,     // percentage of the view's base size
    HSF_UNDERLINE = 0x2000,
    HSF_ITALIC = 0x4000,
};

struct HEADSTYLE {
    char face[32];          // empty: the view's face
    int32_t size;
    uint32_t bandcolor;
    uint16_t flags;         // HSF_ bits
    uint32_t rulecolor;
    char paint[202];        // paint program of colour and rectangle commands
    uint32_t cornercolor;
    void* bandbrush;        // the brush draw_head_brush made (owned while selected)
    void* keptbrush;        // the brush it replaced
    int32_t vcenter;        // vertical-centring value
    uint8_t nitems;         // decoration items
    HEADSIDE side[4];       // left, right, top, bottom
};
