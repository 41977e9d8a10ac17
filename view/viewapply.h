// Applying a view's settings: one pass that turns the view's display settings, its text's type
// and the device it draws on into the fields of the view record (device scale and zoom, layout
// and display switches, fonts and metrics, line-break sets, colouring), then starts a new
// layout. The modules that own each group keep their own rules; this pass only calls them in the
// order they need: device first, then the text type and the view style (which may fall back to
// the type), fonts before anything measured in characters, the layout last.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Display settings the pass reads (packed names, compared as numbers).
enum : uint32_t {
    VSET_FONT = 299900,          // font face
    VSET_FONTSIZE = 10796408,    // font size, points with one decimal
    VSET_VERTICAL = 1033580,     // vertical writing (1)
    VSET_WRAPMODE = 1406051425,  // 0 no wrapping, 1 at the characters per line, 2 at the window edge
    VSET_WRAPCHARS = 39056984,   // characters per line, half-width
    VSET_TAB = 25958,            // tab width in characters
    VSET_SPACING = 1175887058,   // line spacing (measure)
    VSET_RULES = 540909,         // line-break rules word: bit 0 the rules
    VSET_BREAK = 525394,         // break options and hanging mode (low 8 bits)
    VSET_NOSTART = 680924140,    // characters that may not start a line
    VSET_NOEND = 680904652,      // characters that may not end a line
    VSET_HANGING = 680923778,    // hanging characters
    VSET_RULEDTABLE = 1124248980,  // ruled-table mode (bit 0)
    VSET_LISTHEADS = 741623332,    // the list heads recognised: LHR_ bits (bullets, numbers)
};

// Texts from this size on are laid out in large-document mode (short display-line records).
constexpr int64_t VIEW_LARGEDOC_BYTES = 3000000;

// Applies every setting of the view (mode 0; no other mode is defined yet) and starts a new
// layout. Null is ignored.
void view_apply_settings(HVIEW v, int mode);
// Re-applies the settings and the layout, keeping the caret's text offset and the top row, and
// redraws. A record that no view window made (a bare record of a module test) is only counted.
void view_reload(HVIEW v);
// Tests: the view_reload calls for the view since the last view_reload_clear.
int view_reload_count(HVIEW v);
void view_reload_clear();

// The wrap width (px) the view's wrap mode gives: the characters per line in half-width
// characters (at most 2^31 - 1), or the window's client width; 0 for no wrapping.
int32_t view_wrap_width(HVIEW v);
// The wrap width at the window edge for a client width (px, the host's turned width in vertical
// writing): that width unzoomed, at least 1.
int32_t view_edge_wrap_width(HVIEW v, int32_t clientw);
// A display setting as the view sees it: its own value in the style-choice record, else the
// view style's, else its text type's.
int32_t view_setting_int(HVIEW v, uint32_t key);
// Sets the view's own value of a display setting (its style-choice record); 0 for a view without
// one.
int view_set_setting(HVIEW v, uint32_t key, int64_t value);
