// Smart status bars: up to four small read-only views along the edges of a text view, each
// showing the items of a definition from the view's display settings (frame/statline.h renders
// them). The bars are child windows of the text view's window, laid out in its client area.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    SBAR_TOP = 772,
    SBAR_BOTTOM = 206906,
    SBAR_LEFT = 566588,
    SBAR_RIGHT = 30662372,
    SBAR_VIEW_STYLE = 0x8007,
    SBAR_VIEW_ID = 30200,
    SBAR_VIEW_KIND = 37849829,
    // Display settings of bar i: the key plus i.
    SBAR_SET_SIDE = 1362935224,
    SBAR_SET_ALIGN = 1363253500,
    SBAR_SET_PLACE = 1362231136,
    SBAR_SET_MARGINX = 1363076668,
    SBAR_SET_MARGINY = 1363076704,
    SBAR_SET_DEF = 1363081024,
    SBAR_COUNT = 4,
    // The work record of the definition dialog and the message that runs it in a view window.
    SBAR_DLG_FIELD = 26260,
    SBAR_DLG_EVENT = 188562241,  // WM_ASYNCNOTIFY wParam; answer 2 confirmed, 1 cancelled
    SBAR_FORWARD_EVENT = 5651084,
    SBAR_CHOOSER_KIND = 893379,
};

struct STATUSBAR {
    HVIEW view;         // the bar's own view (a child of the text view's window)
    uint32_t side;      // SBAR_TOP, SBAR_BOTTOM, SBAR_LEFT or SBAR_RIGHT
    int32_t marginx;    // insets in pixels
    int32_t marginy;
    int32_t alignment;  // 0 the whole edge; 1, 2 a half; 3, 4, 5 a third
    char* definition;   // owned copy
    STATUSBAR* prev;
    STATUSBAR* next;
};

// Removes the view's bars and makes them again from its display settings; only for a view that
// allows smart status bars, and none for a view that prints.
void statusbar_build(HVIEW v);
// Destroys the bars' views and frees the nodes.
void statusbar_free(HVIEW v);
// Places the bars in the view's client area.
void statusbar_layout(HVIEW v);
// Posts the refresh timer to every bar of the view.
void frame_refresh_status(HVIEW v);
// From a bar view: focuses the parent view and sends it the run-command event with the value.
void statusbar_forward(HVIEW bar, int64_t value);
// The command of the button (a "cmd" tag of the bar's text, with the check-box icon before it)
// at or just after the logical position, 0 when none.
uint32_t statusbar_button_at(HVIEW bar, int64_t pos);
// Edits the definition in field 26260 of the work record; 1 when the user confirmed.
int statusbar_dialog(HTEXT record);
// A command picked in the command chooser, or 0.
uint32_t statusbar_pick_command(uint32_t command);

// The rectangle of a bar inside the area, lineheight thick.
struct tagRECT;
void statusbar_rect(const STATUSBAR* bar, const tagRECT* area, int32_t lineheight, tagRECT* out);

// The dialog's steps, open for tests. The list: the definition's marked lines in order, then
// the other items sorted ("name(cb)\tdescription", a mark in the state prefix), the cursor on
// the first line. The definition written back from the marked lines. A button of the dialog on
// the list at its cursor: 1 when it was one of its buttons.
HTEXT statusbar_dialog_list(const char* definition);
std::string statusbar_dialog_definition(HTEXT list);
int statusbar_dialog_op(HTEXT list, uint32_t op);
