#include "frame/editframeseam.h"

#include <cstdlib>

#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "frame/textcode.h"
#include "text/text.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "view/dizaro.h"


void frame_menubar_flag(EDITFRAME*) {}

int frame_border_style(EDITFRAME* frame, int) { return frame && (frame->flags & EF_BORDERLESS) ? 1 : 0; }

void frame_startup_hook(HWND) {}

int frame_linked_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }
int frame_app_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }

namespace {
enum : uint32_t { kCloseTab = 793202995, kCloseTabDiscard = 793204183, kCloseAsked = 22540080 };

// Closes the frame's current tab (discard: without keeping changes); with no tab left the frame
// goes too.
int close_current_tab(EDITFRAME* f, int discard, int64_t arg) {
    HWND frame = f->window;
    const int done = arg == kCloseAsked ? 2 : 1;
    HWND tb = GetDlgItem(frame_active_pane(frame, 0), ID_TABPANE);
    if (!tb) {
        PostMessage(frame, WM_CLOSE, 0, 0);
        return done;
    }
    HWND next = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 1));
    HWND cur = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0));
    if (!cur) return done;
    frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
    HVIEW v = tab_view(cur);
    HTEXT t = v ? v->text : nullptr;
    // A text another tab still shows is closed here without a question.
    const bool shared = t && frame_doc_shown_elsewhere(f, cur);
    if (shared) t->b32 |= TEXT_ASKED;
    const bool closed = frame_close_tab(f, frame, cur, discard ? FCLOSE_DISCARD : 0) != 0;
    // The mark must not hide the tabs that still show the text from the count below.
    if (shared) t->b32 &= ~uint64_t(TEXT_ASKED);
    if (!closed) return 1;  // a cancelled tab keeps its frame
    if (next && next != cur) SendMessage(tb, WM_DOCOMMAND, TB_ACTIVATE, GetWindowLong(next, GWL_ID));
    SetWindowLong(cur, GWL_ID, 0);
    PostMessage(cur, WM_CLOSE, 0, 0);
    SendMessage(tb, WM_DOCOMMAND, TABOP_REBUILD, 0);
    const int64_t left = frame_tabs_walk(f, WALK_COUNT_UNASKED, cur, 0).result +
                         frame_tabs_walk(f, WALK_COUNT_TOOLS, cur, 0).result;
    if (left == 0) PostMessage(frame, WM_CLOSE, 0, 0);
    return done;
}
}  // namespace

int frame_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg) {
    if (!frame || !frame->window || !view) return 0;
    if (cmd == kCloseTab || cmd == kCloseTabDiscard) return close_current_tab(frame, cmd == kCloseTabDiscard, arg);
    return 0;
}
void mbx_special_cleanup(const char*, uint32_t) {}

int view_reload_file(HVIEW view, int64_t code, int64_t) {
    if (!view || !view->text || code < 0) return 0;
    return text_reload_code(view->text, uint32_t(code), 3);
}

void print_preview_refresh(HVIEW) {}
