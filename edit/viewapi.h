// The view services macros reach by number that no view command of its own offers: a view's
// line pattern, a display line's short record, the heading at a line, the one-tick
// redraw freeze, the set dialog, the text an object view keeps, and new texts converted from
// strings.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct HEADRANGE;

// The line pattern from the first field of a text or string (null or empty: off) with search
// flags: only the lines it matches are shown. The view is laid out again; 1 when the pattern
// compiled (or was cleared).
int view_set_filter(HVIEW v, const void* pattern, uint32_t flags);
// Edits or picks the view's colouring set in the settings dialogs; 1 when the set changed.
int view_settings_dialog(HVIEW v);
// The heading level of the line that starts at p in the view's text (0: body text), its title's
// range into range (may be null).
int view_heading_at(HVIEW v, const char* p, HEADRANGE* range);
// Holds the view's redraw until its next tick; a second call while one is pending adds nothing.
void view_freeze_once(HVIEW v);
// Copies the short record (DISPLINE_SHORT bytes: position, length, flags, height, kind bits and
// metrics) of display row n (from 1) to out, building the row when needed; 0 when there is none.
int view_displine_info(HVIEW v, int64_t n, void* out);
// The text an object view's text keeps as its object data, or null.
HTEXT view_object_text(HVIEW v);
// New texts: a text or string with its half-width characters made full-width; one converted by
// the width conversion (an options record, or a 16-bit mode code when code is non-zero).
HTEXT str_to_zenkaku(const void* s);
HTEXT str_convert_width(const void* s, HTEXT options, uint32_t code);
// text_sel_text under the name macros call it by.
HTEXT text_selection_copy(HTEXT t);
