// Inline tags in drawn strings and the rules under text runs. A tag is 0x1F, an optional '/'
// (the closing form), a name of letters and digits compared by its packed identifier, attributes
// each introduced by 0x1D (an optional letter, '=', the value), and 0x1E; a tag without 0x1E ends
// at the line's end (NUL, CR or LF). draw_inline_tag switches bold and colour, draws icons,
// brackets, bars, fold marks and underlined values, or sets a break request; draw_run_rules draws
// the underlines and box lines of a run once the run is drawn. Every scan stays before the end
// given (the row's piece of text, or the string's length).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct VIEWFONT;
struct ICONENTRY;
struct tagWND;

// Identifiers of the tags.
enum : uint32_t {
    INLTAG_LINKTEXT = 1,
    INLTAG_BOLD = 2,          // "b"
    INLTAG_COLOR = 3,         // "c"
    INLTAG_ICON = 7,          // "g"
    INLTAG_THINSPACE = 19,
    INLTAG_ICON2 = 268,       // "gp"
    INLTAG_PAREN = 668,
    INLTAG_BAR = 804,
    INLTAG_BOX = 3156,
    INLTAG_PAGEBREAK = 4130,
    INLTAG_CMD = 4360,        // "cmd"
    INLTAG_BREAK1 = 8018,
    INLTAG_BREAK3 = 26162,
    INLTAG_BOXEND = 113621,
    INLTAG_FOLD = 34355143,   // "tplus"
    INLTAG_REPLACELINE = 1187873573,
};

// Icon strips of the icon cache.
enum : int32_t { ICONSTRIP_FIRST = 424346, ICONSTRIP_SECOND = 21470 };

// Image kinds of draw_icon that the host draws as symbols.
enum : int { ICONKIND_TAB = 6, ICONKIND_EOF = 7 };
// Host symbol ids the renderer uses for them.
enum : int32_t { SYMBOL_TAB = 25958, SYMBOL_EOF = 163734 };

// Reads the tag at p (just after its 0x1F) and acts on it at the view's pen x; selstate is the
// selection state of the text (a "c" tag changes nothing while it is selected), colorstate the
// colour state "/c" goes back to. With escapes_only only the bold, colour and box tags act.
// end (null: none) bounds every scan. Returns where the text continues: after the 0x1E, or at the
// line's end; the pen x holds the x reached.
const char* draw_inline_tag(HVIEW v, const char* p, int selstate, int colorstate, int escapes_only,
                            const char* end = nullptr);
// Whether a tag of that kind met in a text line takes room in its row: the icons and command
// buttons a status bar's text carries. Every other tag there only switches bold, colour and box.
bool draw_tag_takes_room(uint32_t kind);
// The width (x units) of such a tag at p (just after its 0x1F), measured, nothing drawn.
int64_t draw_inline_tag_width(HVIEW v, const char* p, const char* end);
// The underlines and box lines of the run [x1, x2) (x units) by the run state.
void draw_run_rules(HVIEW v, int32_t x1, int32_t x2);

// Draws the bitmap of the entry at the pen x, width x height px, and advances the pen x by the
// width; a strip entry draws its icon index (icons height px wide, side by side), nothing for an
// index outside the strip. Kinds ICONKIND_TAB and ICONKIND_EOF are host symbols and take no
// entry. Nothing drawn without a bitmap, with a capture text or while measuring: the pen still
// advances. flags 16: the icon is drawn at its size both ways; IMGBLIT_GREYED: a strip icon of a
// greyed item at 30 %. The pen x.
int32_t draw_icon(HVIEW v, ICONENTRY* e, int32_t width, int32_t height, int kind, uint32_t flags, int index = 0);
// y of the top (bottom 0) or bottom (bottom 1) row of a box inside the line band, from the line
// gap and the heading spacing.
int32_t draw_box_row_y(HVIEW v, int bottom);
// The view's base font size setting.
int32_t draw_base_size(HVIEW v);

// A one-pixel solid pen of the colour selected into the view's context while it lives; the
// previous pen selected back and the new one deleted after.
struct DRAWPEN {
    tagWND* dc;
    void* pen;
    void* old;
    DRAWPEN(HVIEW v, uint32_t color);
    ~DRAWPEN();
    DRAWPEN(const DRAWPEN&) = delete;
    DRAWPEN& operator=(const DRAWPEN&) = delete;
};

// A solid brush of the context's background colour (the colour state's) selected into the
// view's context while it lives: what the fills of cells and gaps paint with, whatever brush the
// caller left selected. The previous brush selected back and the new one deleted after.
struct DRAWBRUSH {
    tagWND* dc;
    void* brush;
    void* old;
    explicit DRAWBRUSH(HVIEW v);
    ~DRAWBRUSH();
    DRAWBRUSH(const DRAWBRUSH&) = delete;
    DRAWBRUSH& operator=(const DRAWBRUSH&) = delete;
};

// A font of pct percent of the current font's size selected for the length of a mark, and the
// previous one selected back; the heights (px) of both.
struct MARKFONT {
    HVIEW v;
    VIEWFONT* prev = nullptr;
    bool changed = false;
    int32_t oldheight = 0, height = 0;
    MARKFONT(HVIEW view, int pct);
    ~MARKFONT();
    MARKFONT(const MARKFONT&) = delete;
    MARKFONT& operator=(const MARKFONT&) = delete;
};
