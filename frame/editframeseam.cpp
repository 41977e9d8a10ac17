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

int frame_toolbar_update(EDITFRAME*, HTEXT, int) { return 0; }

int frame_linked_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }
int frame_app_cmd(EDITFRAME*, uint32_t, int64_t) { return 0; }

void frame_title_update(EDITFRAME*) {}
void frame_bars_rebuild(EDITFRAME*) {}
void mbx_special_cleanup(const char*, uint32_t) {}

int view_reload_file(HVIEW view, int64_t code, int64_t) {
    if (!view || !view->text || code < 0) return 0;
    return text_reload_code(view->text, uint32_t(code), 3);
}

void print_preview_refresh(HVIEW) {}
