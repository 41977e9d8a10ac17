#include "frame/longtext.h"

#include <algorithm>

#include "base/mem.h"
#include "text/recfield.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/window.h"
#include "ui/framerec.h"
#include "edit/caret.h"
#include "view/viewpane.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr int kColumns = 60, kRows = 6;  // the field's size in half-width characters and lines
constexpr uint32_t kSizedToParts = 74607;  // the dialog's placement command

struct TITLE {
    uint32_t key;
    const char* utf8;
};
constexpr TITLE kTitles[] = {
    {1225203914, "メニューバーのプログラム"},
    {1225211906, "ステータスバーの項目"},
    {1225212914, "ツールバーのプログラム"},
};

}  // namespace

std::string longtext_title(uint32_t key) {
    for (const TITLE& t : kTitles)
        if (t.key == key) return cfg_u8(t.utf8);
    return cfg_u8("テキストの編集");
}

std::string longtext_value(const std::string& edited) {
    std::string out;
    out.reserve(edited.size());
    for (size_t i = 0; i < edited.size(); i++) {
        const char c = edited[i];
        if (c == '\r' && i + 1 < edited.size() && edited[i + 1] == '\n') continue;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

int longtext_dialog(HTEXT work) {
    if (!work) return 0;
    char* value = rec_getdup(work, LONGTEXT_FIELD);
    HTEXT edited = text_newstr(value ? value : "");
    mem_free(value);
    if (!edited) return 0;
    HWND before = GetFocus();
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        text_free(edited);
        return 0;
    }
    const std::string title = longtext_title(uint32_t(rec_getint(work, LONGTEXT_KEY)));
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
    frame_set(d, DLG_PLACE, kSizedToParts);
    dlg_add_okcancel(pane);
    HVIEW f = view_create(edited, pane, WND_STYLE_FOCUSVIEW, LONGTEXT_ID_FIELD, 0);
    if (f) {
        // A value is words, not a document: no dot headings, wrapped at the field's edge.
        f->noheadstyles = 1;
        view_set_setting(f, VSET_WRAPMODE, 2);
        view_apply_settings(f, 0);
        undo_enable(edited);
        const int c = std::max(1, view_line_height(f) / 2);
        PANELAYOUT pl = f->pane.layout;
        pl.side = int32_t(SIDE_TOP);
        pl.width = kColumns * c;
        pl.height = kRows * view_line_height(f) + 6;
        view_set_layout(f, &pl);
    }
    dlg_show(d);
    if (f && f->hwnd) {
        // The caret goes to the end once the field has its size: the wrapped lines exist then.
        SetFocus(f->hwnd);
        text_gotoend(edited);
        caret_sync(f);
    }
    int ok = 0;
    for (;;) {
        const int64_t r = dlg_run_once(d);
        if (r == -1 || r == DLG_CANCEL || !IsWindow(d)) break;
        if (r == DLG_OK) {
            ok = 1;
            break;
        }
    }
    if (ok) rec_settext(work, LONGTEXT_FIELD, longtext_value(text_string(edited)).c_str());
    if (IsWindow(d)) dlg_close(d);
    // The list or text the editor was opened from takes the keys again.
    if (before && IsWindow(before)) {
        SetForegroundWindow(win_get_toplevel(before));
        SetFocus(before);
    }
    text_free(edited);
    return ok;
}
