// Frames by kind: the first frame, the five kinds of frame_new (0 modeless owned frames, 1888
// tool frames, 626117 dialogs, 897395 editor frames of one kind, 4061020 the board), the
// per-instance frame classes, the hook frame_new puts on its frames, finding tool windows,
// and computing, placing and showing a frame's rectangle from its content.
#pragma once
#include <cstdint>

#include "base/inert.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The frame without FI_DOCFRAME that was activated last; null when none is active.
extern HWND frame_active_dialog;

HWND frame_new(uint32_t kind);
HWND frame_new_main();
HWND frame_new_tool();
// The same, under the name macros know it by.
HWND frame_new_app();
// Registers a per-instance frame class for the kind ("Vu64ZO10:" and the kind's name, or for
// 1158106944 "Vu64ZO10:<instance>:<n>" with a counter from 1) and answers its name as a new
// text; null when memory runs out.
HTEXT frame_new_class(uint32_t kind);
// The first frame: a frame of the class "Vu64ZO10" in its default place.
HWND win_open_first_frame();
int64_t frame_new_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data);
// The next top-level pane or frame of the calling thread after the window (the first for
// null). Every window belongs to the UI thread.
HWND frame_of_thread(HWND after);
// Tests: the windows frame_of_thread walks from now on, in order, instead (n 0: the real
// walk again).
void frame_of_thread_set(const HWND* frames, int n);
// A tool tab of the main frame's split panes (flags 2: by the body's kind answer, else by
// tool_kind; flags 1 selects it), else a floating tool frame of the kind.
HWND frame_find_tool(uint32_t kind, int flags);
HWND frame_find_tool_by_answer(uint32_t kind);
// An application window of the kind (app_find_window), else the tool tab that answers to it.
HWND app_find_tool(uint32_t kind);
HWND frame_tool_get(uint32_t kind);
// When the main frame shows documents: the tool of the kind, or a new tool tab for 0.
HWND frame_tool_in_main(uint32_t kind);
int frame_pane_id(HWND w);
// A measure of a settings record field: the leading signed number, and with the unit "C"
// (character widths) or "L" (line heights) the negative pixel size; 0 when missing.
int32_t frame_measure(HTEXT rec, uint32_t key);
// The same on a field's text, with the measuring view's character width and line height.
int32_t frame_measure_text(const char* s, int charwidth, int lineheight);
// The window rectangle of the frame from its content (keep size: a placed frame keeps its
// size).
void frame_calc_rect(HWND frame, RECT* out, int keep);
// frame_calc_rect without keeping the size: beside the owner's active split when it has one.
void win_place_dialog(HWND frame, RECT* out);
void frame_center_on_owner(HWND frame, const RECT* r);
// Places, shows and focuses a frame: flag 1 does not show, flag 2 keeps place and size.
int frame_show(HWND w, int flags);
int frame_show_front(HWND w);
