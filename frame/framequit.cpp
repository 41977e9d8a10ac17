#include "frame/framequit.h"

#include <vector>

#include "edit/vcmdexec.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

constexpr uint32_t kVcmdSave = 888557;
constexpr uint32_t kValKind = 432596320, kEditorKind = 309495726, kValModified = 238808;

HVIEW main_view_of(HWND tab) {
    if (!tab) return nullptr;
    if (HVIEW v = view_of_window(GetDlgItem(tab, ID_MAINVIEW))) return v;
    return view_of_window(tab);
}

// Saves the text of the tab's main view when it is modified: false when it is left modified.
// A save may run a modal loop (the save panel, a message) in which tabs or the frame go; a tab
// that went is not one of the frame's any more.
bool save_tab(HWND tab, bool document) {
    if (!IsWindow(tab)) return true;
    // A document tab without a text view is a tool: it has nothing to save.
    HVIEW v = document ? view_of_window(GetDlgItem(tab, ID_MAINVIEW)) : main_view_of(tab);
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->modified) return true;
    text_addref(t);
    vcmd_exec(v, kVcmdSave);
    const bool left = t->modified && IsWindow(tab);
    text_free(t);
    return !left;
}

}  // namespace

int frame_save_modified(EDITFRAME* frame) {
    if (!frame || !frame->window) return 1;
    if (!(frame->flags & EF_DOCUMENT)) return save_tab(frame_get_viewwnd(frame->window), false) ? 1 : 0;
    // Taken first: the record and the tab list may change while a save runs.
    std::vector<HWND> tabs;
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND pane = frame_split_pane(frame->window, id);
        HWND bar = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
        for (HWND tab = bar ? GetWindow(bar, GW_CHILD) : nullptr; tab; tab = GetWindow(tab, GW_HWNDNEXT)) {
            const int cid = int(GetWindowLong(tab, GWL_ID));
            if (cid >= 40000 && cid <= 49999) tabs.push_back(tab);
        }
    }
    bool all = true;
    // A save that fails or is cancelled does not stop the others.
    for (HWND tab : tabs)
        if (!save_tab(tab, true)) all = false;
    return all ? 1 : 0;
}

int app_any_modified() {
    for (HWND w = app_first_window(); w; w = app_next_window(w))
        if (SendMessage(w, WM_GETVAL, kValKind, 0) == kEditorKind && SendMessage(w, WM_GETVAL, kValModified, 0) == 2)
            return 1;
    return 0;
}
