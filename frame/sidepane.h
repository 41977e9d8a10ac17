// The side list of a tab: beside a tab's text view 30200 at most one list pane 30202 (the
// outline in four variants, or one of two other list kinds sharing its place) and, for the
// heading-list variants, the companion view 30199. Opening, closing, toggling, refreshing and
// placing the pane; the frame grows or shrinks by the pane so that the text keeps its width
// (the grow option), or the frame's rectangles before and after the pane are remembered in the
// view's TABVIEWDATA. UI thread only.
#pragma once
#include <cstdint>

struct EDITFRAME;
struct tagWND;
typedef tagWND* HWND;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Commands of frame_outline_pane.
enum : uint32_t {
    SP_OUTLINE = 943213586,           // read-only outline
    SP_OUTLINE_EDIT = 927386840,      // editable outline
    SP_OUTLINE_HEADS = 25793284,      // outline with heading list
    SP_OUTLINE_HEADS_FIRST = 927918399,
    SP_LIST_A = 33648600,
    SP_LIST_B = 30492840,
    SP_CLOSE = 19899,
    SP_FOCUS = 552,                   // focus the pane, open it first, close it when focused
};
// Flags of frame_outline_pane.
enum : int { SPF_CHILD = 1, SPF_RECREATE = 2, SPF_REFRESH = 4 };
// Placements (the pane's property 27435137).
enum : uint32_t { SPP_LEFT = 566588, SPP_RIGHT = 30662372, SPP_TOP = 26476, SPP_BOTTOM = 147086185 };
enum : int { ID_SIDEPANE = 30202, ID_HEADLIST = 30199 };
// The question before an outline of a text longer than this.
constexpr int64_t SP_HUGE_TEXT = 50000000;

void frame_outline_pane(EDITFRAME* frame, HVIEW view, uint32_t cmd, int flags);
// Re-creates the active tab's pane in place, keeping its layout.
void frame_outline_refresh(EDITFRAME* frame);
// The state of a pane view, and the command that re-creates a state (0 for an unknown one).
uint32_t outline_pane_state(HVIEW pane);
uint32_t outline_state_cmd(uint32_t state);
// The placement of a new pane beside the view (other: an existing list, or null).
uint32_t frame_pane_placement(EDITFRAME* frame, HVIEW view, HVIEW other);
// Percent outside 5..95 becomes 30.
void pane_set_percent(EDITFRAME* frame, HVIEW pane, int32_t percent);
// -1 when the frame is split, 1 when a tab of its first split has a pane, else 0.
int frame_outline_elsewhere(EDITFRAME* frame);
// The frame window's rectangle (left, top, right, bottom), and putting it back: 0 for an empty
// stored rectangle.
void frame_rect_save(EDITFRAME* frame, int32_t* rect);
int frame_rect_restore(EDITFRAME* frame, const int32_t* rect);
// Focuses the companion heading list when the view has one and the caret's display line is
// one line high: 1 when focused.
int outline_focus_headlist(HVIEW v);
int64_t outline_pane_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The outline pane of a view, or null: a pane itself, else the first view of its text beside
// it (same parent) of an outline or list kind.
HVIEW outline_find_pane(HVIEW view);
