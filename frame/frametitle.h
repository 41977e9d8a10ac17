// The title of an editor frame window, rebuilt on the frame's title notice: the current text's
// name, a tag for every mode its view is in and the product word of the kind of window; with it
// the tab caption, toolbar and menu bar that follow the view. And the bars of a frame rebuilt
// after a change of settings. UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct EDITFRAME;
struct OVWSTATE;

// Rebuilds the frame window's title from its current view, then the tab caption, toolbar and
// menu bar that follow the view, and repaints the tab captions of every split pane.
void frame_title_update(EDITFRAME* frame);
// Rebuilds the frame's menu bar, status strip, border, function-key guide and toolbar from the
// settings, and tells the current view.
void frame_bars_rebuild(EDITFRAME* frame);
// The title the frame shows for the view, a new text (the caller frees it); null without either.
HTEXT frame_title_text(EDITFRAME* frame, HVIEW view);
// The overview's part of a title: its kind's tag, then the batch-edit and list-up tags; "" for
// null. In the internal code.
std::string frame_title_overview(const OVWSTATE* ovw);

// For the editing view: the title refresh of the view's frame, and the title that frame shows
// for the view (a new text, or null outside an editor frame). flags are not looked at.
void frame_title_refresh(HVIEW v);
HTEXT frame_view_title(HVIEW v, int flags);
