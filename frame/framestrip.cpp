#include "frame/framestrip.h"

#include "base/mem.h"
#include "text/recfield.h"
#include "edit/statusfield.h"
#include "edit/viewstr.h"
#include "frame/framelookup.h"
#include "frame/framemenu.h"
#include "frame/progroads.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kSmartStyle = 16779297, kStripList = 1225211906, kTip = 810558014;
constexpr uint32_t kNoSmartStrip = 0x200000;
// "ステータスバーとツールの操作メニュー"
const char kSmartTip[] =
    "\x83X\x83" "e\x81[\x83^\x83X\x83o\x81[\x82\xC6\x83" "c\x81[\x83\x8B\x82\xCC\x91\x80\x8D\xEC\x83\x81\x83j\x83\x85\x81[";

void hook(HVIEW v) {
    if (v && v->hwnd) win_hook_add(v->hwnd, statusbar_menu_hook, nullptr);
}

void smart_strip(HWND frame, FRAMEINFO* r) {
    HWND strip = GetDlgItem(frame, ID_BAND2);
    if (r && (r->flags & (kNoSmartStrip | FI_BARE))) {
        if (strip) DestroyWindow(strip);
        return;
    }
    if (strip) return;
    HTEXT work = text_new();
    if (!work) return;
    HTEXT sys = cfg_sys_record();
    char* list = sys ? rec_getdup(sys, kStripList) : nullptr;
    if (list && *list && prog_roads.menu_list) prog_roads.menu_list(work, list, 0);
    mem_free(list);
    text_free(sys);
    HVIEW v = view_create(work, frame, kSmartStyle, ID_BAND2, 0);
    text_free(work);
    if (!v) return;
    view_set_info_str(v, kTip, kSmartTip);
    hook(v);
}

void plain_strip(HWND frame, FRAMEINFO* r) {
    HWND strip = GetDlgItem(frame, ID_STATUS);
    if (r && (r->flags & FI_BARE)) {
        if (strip) DestroyWindow(strip);
        return;
    }
    if (strip) return;
    hook(view_create(nullptr, frame, STATUS_VIEW_STYLE, ID_STATUS, 0));
}

}  // namespace

void frame_status_strip(HWND frame) {
    if (!frame) return;
    FRAMEINFO* r = win_get_framerec(frame);
    // 27739010: 0 the standard (smart) strip, 1 the fast plain one, 2 none. Until the options
    // are loaded (the load sets the reference resolution) its default holds: the plain one.
    if (cfg_prefs.dpi && !cfg_prefs.prstb1 && !cfg_prefs.prstb2) smart_strip(frame, r);
    else plain_strip(frame, r);
}
