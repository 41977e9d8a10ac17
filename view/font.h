// The fonts of a view, and the conversions between layout units and screen units.
//
// A VIEWFONT is one font as one view uses it: face and size asked for, style, the platform font
// handle, the shared metrics (view/fontmetrics.h) and the widths and heights layout and drawing
// read. font_select is the one way to get a font for a view; the view's list is ordered by use,
// most recent first, and fonts are never evicted. A view measures in view units: thousandths of
// a pixel on screen (unit scale 1000), device units when printing (unit scale 1); "px" marks
// whole pixels.
#pragma once
#include <cstdint>

struct tagWND;
typedef tagWND* HDC;
struct tagHFONT;
typedef tagHFONT* HFONT;
struct tagBITMAP;
struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagSIZE;
struct LOGFONT;
struct TEXTMETRIC;
struct FONTMETRICS;

// Flag word of a view font: the caller's bits 8 to 23 and the bits font_select adds.
enum : uint32_t {
    VF_BOLD = 0x100,
    VF_UNDERLINE = 0x200,
    VF_ITALIC = 0x400,
    VF_PRINTER = 0x800,    // added: the view has a printer context
    VF_VERTICAL = 0x1000,  // added
    VF_ROTATE = 0x4000,    // escapement 2700
    VF_PDF = 0x8000,       // added: PDF output with a printer context
    VF_FIXEDPITCH = 0x80000,
    VF_VARIANT = 0x700000,
    VF_ALLHALF = 0x800000,
};

// Caller flags of font_select below bit 8 (not stored).
enum : uint32_t {
    FS_CURRENT = 1,     // make it the view's current font
    FS_HORIZONTAL = 2,  // horizontal even in a vertical view
    FS_VERTICAL = 4,    // vertical even in a horizontal view
    FS_OSAKA = 0x10,    // "Osaka" becomes "ＭＳ ゴシック"
};

enum : int32_t { FONT_ID_UI = 1023 };

// The description's device bit: the font is made for the PDF device.
enum : uint8_t { LF_PDFDEVICE = 1 };

struct VIEWFONT {
    char face[32];      // as resolved; a vertical face begins with "@"
    int32_t size;       // tenths of a point, after the adjustments of font_select
    int32_t reqsize;    // kept beside it, equal to size
    int32_t fontid;     // the id asked for, 0 for ordinary fonts
    HFONT handle;       // cached by the window layer, never deleted
    int32_t halfwidth;  // half the width of "亜"; 8 when that measured 0
    int32_t lineheight;   // px; 18 when the text metrics gave 0
    int32_t ascent;       // px
    int32_t textascent;   // px, PDF output only
    int32_t digitwidth;   // px, width of "0"; 8 when 0
    int32_t spacewidth;   // px, width of " "; 8 when 0
    int32_t fullwidthpx;
    int32_t fullwidth;
    int32_t figurewidth;  // px: fixed pitch the metrics' half width, else the digit width
    int32_t maxwidth;
    uint32_t flags;
    tagBITMAP* marks[2];  // visible-space marks; the window layer makes none from bits
    uint32_t current : 1;
    uint32_t vertmode : 2;
    uint32_t unitscale;
    uint32_t pdfids[2];   // PDF output: Western and Japanese standard font
    FONTMETRICS* metrics;   // shared screen metrics; PDF output: the Western font's
    FONTMETRICS* metrics2;  // PDF output: the Japanese font's
    FONTMETRICS* printmetrics;  // private, made on the first device measurement
    int32_t halfspace;    // PDF output: half the width of "　", 8 when 0
    VIEWFONT* prev;
    VIEWFONT* next;
};

// The view's font for face (null: the default), size in tenths of a point, id (1023: the
// user-interface font; another non-zero id finds a font by id) and flags; null when memory runs
// out, and the view keeps its fonts.
VIEWFONT* font_select(HVIEW v, const char* face, int32_t size, int32_t id, uint32_t flags);
// Makes f the view's current font and copies its widths and line height into the view. A null
// context: the view's window, released afterwards.
void font_apply_to_view(HVIEW v, VIEWFONT* f, HDC dc);
// Sets the font the view measures and draws with; returns the previous one.
VIEWFONT* view_use_font(HVIEW v, VIEWFONT* f);
// Swaps only the measuring font (no flush, no selection); returns the previous one.
VIEWFONT* view_set_measure_font(HVIEW v, VIEWFONT* f);
// Unlinks and frees one font of the view (null is ignored).
void font_free(HVIEW v, VIEWFONT* f);
// Frees every font of the view and clears its current and measuring fonts and platform handle.
HVIEW font_free_all(HVIEW v);
// Width of the character at p in f: in page layout the printer metrics, else the screen
// metrics; 8 without metrics.
int32_t font_char_width(HDC dc, VIEWFONT* f, const char* p, HVIEW v);
// Sum of the widths of the whole characters of the byte range in the view's measuring font, and
// its line height (16 without one), into out; 1.
int font_range_width(HVIEW v, HTEXT t, const char* p, int64_t len, tagSIZE* out);
// "MS UI Gothic", the user-interface face when the user has set none.
const char* font_ui_face();
// Fills a font description for CreateFontIndirect.
void font_make_logfont(HVIEW v, LOGFONT* lf, const char* face, int32_t size, HDC dc);
// GetTextMetrics with the average width cleared.
int font_text_metrics(HDC dc, TEXTMETRIC* tm);

// Layout units and screen units are the same in every state a view reaches; every caller that
// turns one into the other still goes through these.
int32_t view_dev_to_screen(HVIEW v, int32_t n);
int32_t view_screen_to_dev(HVIEW v, int32_t n);
int32_t view_dev_to_screen_ex(HVIEW v, int32_t n);
int32_t view_screen_to_dev_ex(HVIEW v, int32_t n);

// 1 for a UTF-16 unit below 128 or a half-width katakana (U+FF61-U+FF9F).
int chr_is_narrow_unit(uint16_t u);
// Bytes of a row of n one-bit pixels.
int32_t bitmap_row_bytes(int32_t n);

// ---- What fonts read of the preferences and the view window ----
// Whether the user set an interface font (preference 32212604 bit 0 of the runtime options, which
// each load of the preferences hands over); the setter changes that bit.
int font_pref_uifont();
void font_set_pref_uifont(int on);
// The view window's rebuild of its five derived drawing objects after a font change. Until the
// view window exists it only counts its calls (tests).
void view_reset_gdi_objects(HVIEW v, HDC dc);
int view_gdi_resets();
