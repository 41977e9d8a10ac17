// The jump from a Markdown view to the style-sheet rule of the element at the caret: the
// elements in force there are offered in a list (the innermost chosen), and the sheet opens at
// the chosen element's rule. A view without a sheet of its own opens its settings at the
// style-sheet page.
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/apptarget.h"
#include "host/wnd.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "markdown/mdinline.h"
#include "markup/tagrec.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/tobjwin.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/propsettings.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kListStyle = 21233666, kPageField = 748049, kPlaceValue = 74607;
constexpr int kListId = 30200;

// The inline element under the caret at offset at of the line of rec: the last opening kind
// with an element before the caret that no closing kind ended.
std::string inline_element(HTEXT t, int64_t at) {
    const char* p = text_posptr(t, at);
    const uint32_t* attrs = nullptr;
    const char* start = p ? md_para_attrs(t, p, &attrs) : nullptr;
    if (!start || !attrs) return std::string();
    uint32_t cur = 0;
    for (int64_t i = 0; i <= p - start; ++i) {
        const uint32_t k = attrs[i];
        if (!k) continue;
        if (style_underscore_index(k)) cur = 0;
        else if (css_inline_element(k)) cur = k;
    }
    const char* e = cur ? css_inline_element(cur) : nullptr;
    return e ? e : std::string();
}

// The element the user picks in the list (its cursor on the innermost); empty when cancelled.
std::string choose(HTEXT path) {
    HTEXT dlg = tobj_newdialog(cfg_u8("タグの選択").c_str());
    if (!dlg) return std::string();
    HWND w = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_WINDOW));
    HWND pane = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_PANE));
    HVIEW lv = pane ? view_create(path, pane, kListStyle, kListId, 0) : nullptr;
    if (!lv || !dlg_add_okcancel(pane)) {
        text_free(dlg);
        return std::string();
    }
    view_reload(lv);
    caret_sync(lv);
    frame_set(w, DLG_PLACE, kPlaceValue);
    tobj_command(dlg, TOBJW_SHOW);
    const int64_t r = dlg_run_once(w);
    std::string chosen;
    HWND lw = IsWindow(w) ? GetDlgItem(pane, kListId) : nullptr;
    if (r == DLG_OK && lw && lw->view) {
        caret_to_text(lw->view);
        int64_t n = 0;
        const char* line = text_line(path, &n);
        if (line) chosen.assign(line, size_t(n));
    }
    text_free(dlg);
    return chosen;
}

}  // namespace

int md_css_jump(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    if (!v->cssname[0]) {
        HTEXT opts = rec_new();
        if (!opts) return 0;
        rec_setint(opts, kPageField, 3);
        prop_settings_dialog(v, opts);
        text_free(opts);
        return 1;
    }
    const int64_t at = caret_offset(v);
    if (at < 0) return 0;
    const int64_t line = text_linenumof(t, at);
    md_css_parse(v, line, CSSP_KEEPPATH, nullptr);
    HTEXT path = v->csspath;
    v->csspath = nullptr;
    if (!path || text_len(path) == 0) {
        text_free(path);
        return 0;
    }
    const std::string in = inline_element(t, at);
    if (!in.empty()) {
        text_gotoend(path);
        text_addbytes(path, (in + "\r\n").c_str(), int64_t(in.size() + 2));
    }
    const std::vector<std::string> elems = css_split_lines(text_string(path));
    std::string chosen;
    if (elems.size() > 1) {
        text_setcur(path, text_len(path) - int64_t(elems.back().size() + 2));
        chosen = choose(path);
    } else {
        chosen = elems.empty() ? std::string() : elems[0];
    }
    text_free(path);
    // The selector goes into a launch line: one that could end its argument is not passed.
    if (chosen.empty() || chosen.find_first_of("\")\r\n") != std::string::npos) return 1;
    HTEXT file = cfg_folder_current();
    if (!file) return 1;
    if (path_is_absolute(v->cssname)) text_setstr(file, v->cssname);
    else {
        text_gotoend(file);
        path_join(file, v->cssname);
    }
    const std::string args = "-schcss(\"" + chosen + "\")";
    app_open_file(text_cstr(file), args.c_str());
    text_free(file);
    return 1;
}
