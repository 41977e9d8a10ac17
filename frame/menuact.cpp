#include "frame/menuact.h"

#include "frame/apptarget.h"
#include "frame/frame.h"
#include "frame/hist.h"
#include "host/app.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "frame/mailroads.h"
#include "text/text.h"
#include "ui/tip.h"
#include "ui/window.h"

namespace {

// QKウィンドウのメニューバーより操作してください
const char kUseMenuBar[] =
    "QK\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xCC\x83\x81\x83j\x83\x85\x81[\x83o\x81[\x82\xE6\x82\xE8\x91\x80"
    "\x8D\xEC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

// The frame's close protocol (its meanings are the frame's).
constexpr uint32_t kFrameCloseCmd = 27595204, kCloseCmd = 793202995, kCloseAsk = 22540080;
constexpr uint32_t kCloseVal = 16004896, kCloseValArg = 309495726;

bool gone(HWND w) { return !w || (w->bits2 & WND2_DESTROYED); }

bool to_view(uint32_t c) {
    return c == MA_UNDO || c == MA_REDO || c == MA_CUT || c == MA_COPY || c == MA_PASTE || c == MA_SELECTALL;
}

}  // namespace

void mac_menu_action(HWND w, uint32_t command, void*) {
    if (gone(w)) w = nullptr;
    if (w && w->view) {
        if (to_view(command)) {
            PostMessage(w, WM_DOCOMMAND, command, 0);
            return;
        }
        if (frame_find(win_get_frame(w))) {
            PostMessage(GetParent(w), WM_CHILDCMD, command, reinterpret_cast<int64_t>(w));
            return;
        }
    }
    HVIEW v = w ? w->view : nullptr;
    switch (command) {
    case MA_NEW: app_open_file(nullptr, nullptr); return;
    case MA_RECENT: hist_recent_files(v); return;
    case MA_OPENFILER: text_road_or(0, mail_roads.open_command, v, uint32_t(MA_OPENFILER)); return;
    default:
        if (v) tip_printf("%s", kUseMenuBar);
        return;
    }
}

void mac_perform_close(HWND w) {
    if (gone(w)) return;
    HWND frame = win_get_frame(w);
    if (mac_first_frame && (w == mac_first_frame || frame == mac_first_frame)) return;
    if (HWND root = mac_modal_root(w)) {
        root->caretbits &= uint8_t(~WNDC_INMODAL);
        mac_modal_cancelled++;
        pf::App::shared().stopModal(int(MODAL_CLOSED));
        return;
    }
    if (mac_modal_flag(w)) return;
    if (!frame) return;
    frame_cmd(GetParent(w), kFrameCloseCmd, 0);
    if (SendMessage(frame, WM_DOCOMMAND, kCloseCmd, kCloseAsk) == 2) return;
    if (SendMessage(frame, WM_GETVAL, kCloseVal, kCloseValArg) == 2)
        PostMessage(w, WM_DOCOMMAND, kCloseCmd, 0);
    else if (!gone(frame))
        PostMessage(frame, WM_CLOSE, 0, 0);
}
