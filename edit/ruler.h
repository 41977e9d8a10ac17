// Ruler column marks: which mark of the ruler band lies under a point, for dragging marks and for
// the pointer shape; and the alternatives written in a tab field as "a|b|c", offered as a list
// so that the chosen one moves to the front.
//
// The marks are the view's column-mark list (VIEWINFO::colmarks: the count, then each mark's x
// in px from its text column's x). A double-column layout (bit 19 of the layout word) shows
// every column's marks twice, the second time half a column width further.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Tolerances of ruler_mark_at.
enum : int {
    RULER_AT_OR_RIGHT = 0,  // the first mark at or right of x
    RULER_NEAR = 1,         // within one character width of x
    RULER_NEAR2 = 2,        // within two character widths of x
};

// Bits of the layout word (VIEWINFO::w[VIW_LAYOUT]) that the marks use.
enum : uint32_t {
    VIL_DOUBLECOL = 1u << 19,    // double-column layout
    VIL_MEASURE_SHIFT = 20,      // three bits: 1 while the marks are measured
    VIL_MEASURE = 7u << VIL_MEASURE_SHIFT,
};

// 1 when the view shows column marks and the (zoomed) client y lies in the band just above the
// text where they are drawn: a quarter line height plus the line gap high.
int ruler_in_band(HVIEW v, int32_t y);
// The number (from 1) of the first mark that meets the request at the unzoomed x, walking
// passes, text columns and marks in that order; 0 for none.
int32_t ruler_mark_at(HVIEW v, int32_t x, int request);
// The mark under the (zoomed) client point: 0 outside the band; else the mark found with
// request 2's tolerance for request 2, one character width for any other request. When request
// 1 finds nothing: minus the first mark at or right of x, or minus the mark count when none is.
int32_t ruler_mark_hit(HVIEW v, int32_t x, int32_t y, int request);

// Offers the "|"-separated alternatives of the tab field at the text cursor (when it has more
// than one) and rewrites the field with the chosen alternative first, the others after it in
// their old order. Nothing in a view that may not be edited.
void vcmd_field_choice(HVIEW v);

// The list popup vcmd_field_choice shows: the alternatives one per line; answers the chosen
// line (from 1), 0 when cancelled. The default is the list-style popup menu at the caret;
// null restores it.
typedef int (*FIELDCHOICEPOPUP)(HVIEW v, HTEXT list);
void vcmd_field_choice_set_popup(FIELDCHOICEPOPUP popup);
