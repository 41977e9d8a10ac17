#include "host/modal.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "base/trace.h"
#include "host/geom.h"
#include "host/roads.h"
#include "host/winstate.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/platform.h"
#include "text/text.h"
#include "host/viewhost.h"

namespace {

// The state bits of a menu line that give no command: greyed, a check bound to a setting, a
// radio item.
constexpr uint32_t kNoCommandLine = 0x2 | 0x10 | 0x20;

// The command of the list window's current line, when that line is an enabled menu line that is
// no check or radio item; 0 otherwise.
uint32_t list_line_command(HWND list) {
    VIEWHOST* v = list && !(list->bits2 & WND2_DESTROYED) ? view_host(list->view) : nullptr;
    if (!v || !v->text || !text_road_or(0, host_roads.view_is_list, host_view(v))) return 0;
    int64_t at = text_road_or(-1, host_roads.list_current, host_view(v));
    if (at < 0) return 0;
    uint32_t state = text_road_or(0, host_roads.menu_line_state, v->text, at);
    if (state & kNoCommandLine) return 0;
    HTEXT t = v->text;
    int64_t save = text_getcur(t);
    text_setcur(t, at);
    int64_t n = 0;
    const char* line = text_line(t, &n);
    std::string_view s(line ? line : "", line ? size_t(n) : 0);
    uint32_t id = s.find("(cb)") == std::string_view::npos ? id_oftext(t) : 0;
    text_setcur(t, save);
    return id;
}

// The windows whose loops run, innermost last. A window torn down while a loop inside its own runs
// is marked gone; its loop is stopped as soon as it is the innermost again. Only compared, never
// read: the record may be freed meanwhile.
struct Loop {
    HWND w;
    bool gone;
};
std::vector<Loop> g_loops;

void stop_cancelled() {
    mac_modal_cancelled++;
    pf::App::shared().stopModal(int(MODAL_CANCEL));
}

}  // namespace

HWND mac_modal_innermost() { return g_loops.empty() ? nullptr : g_loops.back().w; }

void mac_modal_torn_down(HWND w) {
    if (!w || !(w->caretbits & WNDC_INMODAL)) return;
    w->caretbits &= uint8_t(~WNDC_INMODAL);
    for (auto it = g_loops.rbegin(); it != g_loops.rend(); ++it) {
        if (it->w != w || it->gone) continue;
        if (it == g_loops.rbegin()) stop_cancelled();
        else it->gone = true;
        return;
    }
}

int64_t mac_run_modal(HWND w) {
    if (!w || !w->nswindow || (w->bits2 & WND2_DESTROYED)) return MODAL_CANCEL;
    w->caretbits |= WNDC_INMODAL | WNDC_MODAL;
    mac_modal_started++;
    g_loops.push_back({w, false});
    // The popup menu's loop leaves the other windows their input: an outside click ends it.
    int r = pf::App::shared().runModal(*w->nswindow, w != win_popup);
    g_loops.pop_back();
    if (!g_loops.empty() && g_loops.back().gone) {
        g_loops.back().gone = false;
        stop_cancelled();
    }
    // Codes are 32-bit identifiers and may lie above INT32_MAX; only the script's end stays -1.
    int64_t code = r == pf::App::kModalScriptEnded ? int64_t(r) : int64_t(uint32_t(r));
    // A window torn down inside a long loop may have had its record freed by the tick meanwhile.
    if (!IsWindow(w) && !mac_is_destroyed_record(w)) return code == MODAL_CLOSED ? MODAL_CANCEL : code;
    // The loop is over whichever way it ended; a bit left set would let a later close click of this
    // window stop some other window's loop.
    w->caretbits &= uint8_t(~(WNDC_INMODAL | WNDC_MODAL));
    if (code == MODAL_CLOSED) return (w->bits2 & WND2_CLOSEOK) ? MODAL_OK : MODAL_CANCEL;
    return code;
}

int mac_end_modal(HWND w, int64_t code) {
    if (!w || !(w->caretbits & WNDC_INMODAL)) return 0;
    if (w->delegate) {
        w->delegate->dialogClose(code);
        return 1;
    }
    // Torn down inside its loop: the delegate is gone, but the loop must still end.
    w->caretbits &= uint8_t(~WNDC_INMODAL);
    if (code == MODAL_CANCEL)
        mac_modal_cancelled++;
    else
        mac_modal_ended++;
    pf::App::shared().stopModal(int(code));
    return 1;
}

void mac_cancel_modal() { stop_cancelled(); }

int EndDialog(HWND dialog, HWND list, int64_t code) {
    if (code == MODAL_OK)
        if (uint32_t cmd = list_line_command(list)) code = cmd;
    return mac_end_modal(win_popup ? win_popup : dialog, code);
}

int mac_platform_running() { return pf::running() ? 1 : 0; }

int mac_modal_flag(HWND w) {
    if (!w || !(w->caretbits & WNDC_INMODAL)) return 0;
    return w->caretbits & WNDC_MODAL;
}

void mac_run_loop_wait(uint32_t ms) { pf::App::shared().runUntil(ms / 1000.0); }

int mac_alertf(const char* fmt, ...) {
    char buf[1001];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    pf::Alert a;
    a.title = "Information";
    a.message = buf;
    a.buttons = {"OK", "Cancel"};
    a.defaultButton = 0;
    a.cancelButton = 1;
    return pf::runAlert(a).button == 0 ? 1 : 0;
}

// ---------------- message boxes ----------------

const char* const mac_dontshow_label = "今後このメッセージを表示しない(&I)";

namespace {
// Yes- and no-button labels of the button sets 1 to 7; set 0 is the single OK button.
const char* const kSetLabels[8][2] = {
    {" OK (&Y) ", nullptr},
    {" はい(&Y) ", "いいえ(&N)"},
    {"保存する(&Y)", "保存しない(&N)"},
    {"破棄する(&Y)", "破棄しない(&N)"},
    {"更新する(&Y)", "専用設定にする(&N)"},
    {"出力する(&Y)", "出力しない(&N)"},
    {"前方へジャンプ(&Y)", "後方へジャンプ(&N)"},
    {"指定しない(&Y)", "指定する(&N)"},
};
}  // namespace

int mac_message_box(const char* message, uint32_t flags, int* checked) {
    if (checked) *checked = 0;
    if (!message) message = "";
    win_trace("%s\n", message);
    pf::Alert a;
    a.title = "vorevovo";
    uint16_t* wide = code_mbtowdup(message);
    char* utf8 = wide ? file_wide_to_utf8(wide, -1) : nullptr;
    a.message = utf8 ? utf8 : "";
    mem_free(utf8);
    mem_free(wide);
    uint32_t set = flags & MB_SETMASK;
    if (set == MB_OK) {
        a.buttons = {kSetLabels[0][0]};  // no cancel button: Escape still cancels
    } else {
        if (set > 7) set = MB_YESNOCANCEL;  // every value not listed is yes, no and cancel
        a.buttons = {kSetLabels[set][0], kSetLabels[set][1], "キャンセル"};
        a.cancelButton = 2;
        if (flags & MB_DEFNO) a.defaultButton = 1;
    }
    if (flags & MB_DONTSHOW) a.checkBox = mac_dontshow_label;
    if (!pf::running()) return IDCANCEL;
    pf::AlertAnswer r = pf::runAlert(a);
    bool ticked = r.checked && !a.checkBox.empty();
    if (checked) *checked = ticked;
    switch (r.button) {
    case 0: return ticked ? IDYES_IGNORE : IDYES;
    case 1: return IDNO;
    default: return IDCANCEL;
    }
}
