#include "ui/savecode.h"

#include "base/id.h"
#include "host/wnd.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "view/dizaro.h"
#include "view/menu.h"

namespace {

// The choices, the last one ticked as the dialog opens: nothing is written unless the
// user picks a way to write it.
const char kLines[] =
    "UTF(rb)\tUTF-8で保存(&T)\n"
    "UNI(rb)\tUnicodeで保存(&U)\n"
    "UNIB(rb)\tUnicode(BOMなし)で保存(&B)\n"
    "SJISEX(rb)\tSJIS-EX(QK拡張)で保存(&S)\n"
    "SJIS(rb)\t該当文字を?で置換して保存(&Z)\n"
    "JUMP(rb)\t該当箇所を表示(&X)\n";

}  // namespace

uint32_t dlg_save_code(HTEXT) {
    HWND d = dlg_new();
    HWND pane = dlg_new_pane(d);
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(cfg_u8("Unicode特有文字があります").c_str()));
    dlg_add_radio_list(pane, cfg_u8(kLines).c_str(), id_pack("JUMP"), SAVECODE_ID_LIST, "hed:savecode");
    dlg_add_okcancel(pane);
    dlg_show(d);
    uint32_t choice = 0;
    for (;;) {
        int64_t r = dlg_run_once(d);
        if (r == -1 || r == DLG_CANCEL || !IsWindow(d)) break;
        if (r != DLG_OK) continue;  // a line was picked
        HWND pw = GetDlgItem(d, ID_TEXTPANE);
        HWND lw = pw ? GetDlgItem(pw, SAVECODE_ID_LIST) : nullptr;
        HVIEW v = lw ? lw->view : nullptr;
        if (v && v->text) choice = uint32_t(menu_checked(v->text, id_pack("UTF")));
        break;
    }
    if (IsWindow(d)) dlg_close(d);
    return choice;
}
