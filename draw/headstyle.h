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
    // Style-sheet records (markdown/css.h) use these besides bold, percent, underline and italic.
    HSF_PLAIN = 0x2,        // a tagged line drawn without element styles
    HSF_VERTICAL = 0x800,   // the page is written vertically
    HSF_NOFILL = 0x1000,    // the next element draws no margin fills
    HSF_TABLEROW = 0x8000,  // the line is a table row
};

// One box side of a style-sheet record (left, right, top, bottom as seen in horizontal writing).
struct CSSSIDE {
    int32_t margin;
    int32_t border;       // border width
    int32_t padding;
    uint32_t bordercolor; // 0xFFFFFFFF when none was given
    int32_t spare;
    uint8_t flags;        // CSSB_ bits
};
enum : uint8_t { CSSB_WIDTH = 0x1, CSSB_SOLID = 0x2, CSSB_ROUND = 0x4 };

// One decoration item of a heading style in page layout: a band along a side of the paragraph,
// a corner join, an etched rule, a square bullet or a list number. Widths and offsets in px.
struct HEADITEM {
    int32_t offset;      // from the paragraph edge the item belongs to
    int32_t width;       // across the edge
    uint32_t style;      // HIS_ value
    uint32_t color;      // 0xFFFFFF items are not printed
    uint32_t side;       // HISIDE_ value (0 counts as left)
    int32_t startinset;  // top and bottom: after the x start; left and right: below the line top (first line)
    int32_t endinset;    // top and bottom: before the x end; left and right: above the line bottom (space below)
    int32_t group;       // joins a left or right band with the top and bottom bands of the group
    uint32_t flags;      // HIF_ bits
};
enum : uint32_t { HIS_BAND = 846416, HIS_BULLET = 1947, HIS_NUMBER = 18913 };
enum : uint32_t {
    HISIDE_RULE = 306,
    HISIDE_TOP = 26476,
    HISIDE_LEFT = 566588,
    HISIDE_RIGHT = 30662372,
    HISIDE_BOTTOM = 147086185,
};
enum : uint32_t { HIF_PRINT = 0x1, HIF_JOIN = 0x2 };
constexpr int HEADITEMS_MAX = 16;
// The side groups of HEADSTYLE::side.
enum : int { HSIDE_LEFT = 0, HSIDE_RIGHT = 1, HSIDE_TOP = 2, HSIDE_BOTTOM = 3 };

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
    HEADITEM items[HEADITEMS_MAX];  // the first nitems are used
    // ---- Style-sheet and preview-CSS fields ----
    int32_t spacing;        // line-spacing factor (tenths)
    uint32_t align;         // 0 start, 30662372 right, 190475910 center
    uint32_t bgcolor;
    uint32_t textcolor;
    uint32_t bordercolor;
    uint32_t colors[2];
    CSSSIDE box[4];         // left, right, top, bottom
    void* fontref[2];
    uint32_t fillcolor;     // the colour the margins of the next nested element are filled in
    int32_t indent;         // text indent (px, device units when printing)
    int32_t lineheight;     // 0 when not set
    int32_t basesize;       // what em, ex and % refer to (px, device units when printing)
};

// One of a view's thirteen character styles (0-8 the span classes, 12 the link style).
struct CHARSTYLE {
    char face[32];
    uint8_t percent;     // size is a percentage of the view's font size
    int32_t size;        // tenths of a point, or percent
    uint8_t flags;       // CSF_ bits
    uint8_t padding;     // bit 0: a quarter em on both sides
    uint32_t textcolor;
    uint32_t bgcolor;
    uint8_t display;     // 0 tags shown; 2 tags hidden; 3 tags and content hidden
};
enum : uint8_t { CSF_BOLD = 0x1, CSF_UNDERLINE = 0x2, CSF_ITALIC = 0x4, CSF_COLOR = 0x8, CSF_BGCOLOR = 0x10 };
constexpr int CHARSTYLES = 13;

// A term font of a paragraph style.
struct PARAFONT {
    char face[32];
    int32_t size;
};

// One of a view's paragraph styles; a list ends with identifier 0. Indents in tenths of an em.
struct PARASTYLE {
    uint32_t id;         // 20800-20805 numbered styles 1-6, PSID_ values
    int32_t leftindent, firstindent, rightindent;
    int32_t descindent;  // description indent of a definition list
    char face[32];
    int32_t size;
    PARAFONT termfont;
    uint32_t bgcolor, textcolor, framecolor;
    uint32_t termbg, termtext;
    uint32_t frame, descframe, termframe;  // frame types
    uint8_t align;       // 2 centre, 3 and above right
    uint8_t deco;        // bit 0 bold, bit 1 underline, bit 2 italic
    uint8_t termdeco;
    uint8_t percent, termpercent;
    uint8_t flags;       // bits 2-3 PSK_ kind
};
// How a paragraph style treats its line's content: after the style's matched head, or dropped
// (no division is written either).
enum : uint8_t { PSK_AFTERHEAD = 2, PSK_DROPPED = 3 };
inline uint8_t para_style_kind(const PARASTYLE* p) { return p ? uint8_t((p->flags >> 2) & 3) : 0; }
enum : uint32_t { PSID_STD = 940484, PSID_TABLE = 33642005, PSID_DEFLIST = 5370, PSID_LIST = 1947 };
