#include "frame/framestrip.h"

#include "edit/statusfield.h"
#include "frame/framelookup.h"
#include "host/wnd.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

void frame_status_strip(HWND frame) {
    if (!frame) return;
    FRAMEINFO* r = win_get_framerec(frame);
    HWND strip = GetDlgItem(frame, ID_STATUS);
    if (r && (r->flags & FI_BARE)) {
        if (strip) DestroyWindow(strip);
        return;
    }
    if (strip) return;
    HVIEW v = view_create(nullptr, frame, STATUS_VIEW_STYLE, ID_STATUS, 0);
    if (v && v->hwnd) win_hook_add(v->hwnd, statusbar_menu_hook, nullptr);
}
