#include "ui/dlgseam.h"

#include <cstring>

#include "host/focus.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewseam.h"
#include "view/viewwnd.h"

const char DLG_VERUP_PAGE[] = "https://vorevovo.example/update";
uint16_t app_ui_state = 0x2;
const char APP_NAME[] = "vorevovo";
const char APP_VERSION[] = "0.1.0";
const char APP_BUILD_DATE[] = __DATE__;

namespace {
int64_t typing_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HVIEW v = w->view;
    if (!v || !v->text || !text_editable(v->text)) return 0;
    if (msg == WM_VIEWOP && wparam == VIEWOP_INSERT_TYPED && lparam) {
        const char* s = reinterpret_cast<const char*>(lparam);
        text_addbytes(v->text, s, int64_t(strlen(s)));
        InvalidateRect(w, nullptr);
        return 1;
    }
    if (msg == WM_CHAR && wparam >= 32 && wparam < 127) {
        char c = char(wparam);
        text_addbytes(v->text, &c, 1);
        InvalidateRect(w, nullptr);
        return 1;
    }
    return 0;
}
}  // namespace

void dlgseam_field_typing(HVIEW field) {
    if (field) view_set_hook(field, typing_hook, nullptr);
}
