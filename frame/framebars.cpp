#include "frame/framebars.h"

#include <algorithm>
#include <array>

#include "frame/editframe.h"
#include "frame/frameauto.h"
#include "frame/framelist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/prefs.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

uint32_t frame_link_word = 0;

namespace {

constexpr uint32_t kStyleQuery = 1231926319;
constexpr uint32_t kTitleBorder = 0x800000, kSizingBorder = 0x40000;

// The navigation commands a linked view repeats.
constexpr std::array<uint32_t, 23> kLinked = {
    772,       6988,      26476,     27800,     27810,      27820,      27823,      206906,
    393161,    566860,    586348,    1001095,   1001096,    7448624,    7448634,    7448644,
    7448647,   13676164,  268150759, 268150760, 492320138,  1154288468, 1154290829,
};

}  // namespace

void frame_menubar_flag(EDITFRAME* frame) {
    FRAMEINFO* fi = frame && frame->window ? win_get_framerec(frame->window) : nullptr;
    if (!fi) return;
    const bool compact = (frame->flags & EF_BORDERLESS) || (cfg_prefs.prmnb & 0x2);
    if (compact) fi->flags |= FI_NOMENUBAR;
    else fi->flags &= ~uint32_t(FI_NOMENUBAR);
}

int frame_border_style(EDITFRAME* frame, int on) {
    if (!frame || !frame->window) return 0;
    HWND w = frame->window;
    const bool bare = (frame->flags & EF_BORDERLESS) != 0;
    const int64_t kind = SendMessage(w, WM_GETVAL, kStyleQuery, 0);
    if (kind == 16908 || kind == 4041) return bare ? 1 : 0;
    const uint32_t old = uint32_t(GetWindowLong(w, GWL_STYLE));
    uint32_t style = on && !bare ? old | kTitleBorder : old & ~kTitleBorder;
    style = bare ? style & ~kSizingBorder : style | kSizingBorder;
    if (style != old) {
        SetWindowLong(w, GWL_STYLE, int32_t(style));
        frame_place_default(w, nullptr);
    }
    return bare ? 1 : 0;
}

void frame_startup_hook(HWND) {}

HVIEW frame_linked_view(EDITFRAME* frame) {
    if (!frame || !frame->window || !(frame_link_word & (LINK_MODE_A | LINK_MODE_B))) return nullptr;
    HWND w = frame->window;
    if (HWND second = GetDlgItem(w, ID_SPLIT0 + 1)) {
        HWND other = frame_active_split(w) == w ? second : w;
        HWND tab = win_get_textpane(other);
        return tab ? tab_view(tab) : nullptr;
    }
    HWND tab = frame_viewwnd(frame);
    HVIEW main = tab ? view_of_window(GetDlgItem(tab, ID_MAINVIEW)) : nullptr;
    HVIEW sub = tab ? view_of_window(GetDlgItem(tab, ID_SECONDVIEW)) : nullptr;
    if (!main || !sub) return nullptr;
    // The current one of the two is the one activated last.
    const bool sub_current = sub->pane.activetick && int32_t(sub->pane.activetick - main->pane.activetick) > 0;
    return sub_current ? main : sub;
}

int frame_linked_cmd(EDITFRAME* frame, uint32_t cmd, int64_t arg) {
    if (std::find(kLinked.begin(), kLinked.end(), cmd) == kLinked.end()) return 0;
    HVIEW v = frame_linked_view(frame);
    if (!v || !v->hwnd) return 0;
    HWND vw = v->hwnd;
    view_lock_redraw(v, VLR_BEGIN);
    frame_send_view_cmd(frame, v, cmd, arg);
    // The command may have closed the view.
    if (IsWindow(vw) && view_of_window(vw) == v) view_lock_redraw(v, VLR_END);
    return (frame_link_word & LINK_MODE_A) ? 1 : 0;
}
