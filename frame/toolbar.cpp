#include "frame/toolbar.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framemenu.h"
#include "frame/keytab.h"
#include "frame/progroads.h"
#include "frame/tabview.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/menudef.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"

namespace {

enum : uint32_t {
    kPreviewSection = 998130694,  // print-preview mode: also the view's mode flag
    kViewerSection = 37378785,
    kBoardSection = 953112,
    kBoardMode = 4061020,         // view property: board mode
    kRelayout = 899069,
    kMenuTimer = 110,
};
constexpr int kHtmlKind = 1;
constexpr char kUserSet[] = "qkcfg://mybtn.btn";
// "SAOPEN\t&(icon 28)\tブラウザで開く\n"
constexpr char kBrowserLine[] = "SAOPEN\t&(icon 28)\t\x83u\x83\x89\x83" "E\x83U\x82\xC5\x8A" "J\x82\xAD\n";

std::string_view bytes_of(HTEXT t) {
    const char* s = t ? text_cstr(t) : nullptr;
    const int64_t n = s ? text_len(t) : 0;
    return n > 0 ? std::string_view(s, size_t(n)) : std::string_view();
}

// The first word of each line, upper case (packed names ignore case); empty for a line that
// starts with no name, as "--".
std::vector<std::string> first_words(HTEXT t) {
    std::vector<std::string> out;
    const std::string_view all = bytes_of(t);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        if (e == std::string_view::npos) e = all.size();
        std::string word;
        for (size_t i = at; i < e; i++) {
            char c = all[i];
            if (c >= 'a' && c <= 'z') c = char(c - 32);
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
            word += c;
        }
        out.push_back(std::move(word));
        at = e + 1;
    }
    return out;
}

// The text view of the frame's active tab (30200; for a frame without tabs its own view).
HVIEW active_view(EDITFRAME* f) {
    HWND tab = frame_viewwnd(f);
    if (!tab) return nullptr;
    if (HWND w = GetDlgItem(tab, ID_MAINVIEW)) return view_of_window(w);
    return view_of_window(tab);
}


// The user's own set: a missing or unreadable file is a row without buttons.
HTEXT user_set() {
    HTEXT t = text_new();
    if (t && !text_loadfile(t, kUserSet, TL_MAYBEMISSING)) text_clear(t);
    if (t) text_rewind(t);
    return t;
}

HTEXT standard_set(HVIEW v) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    // Without its resource the standard set is a row without buttons.
    if (!cfg_load_resource(t, TOOLBAR_ROW)) text_clear(t);
    tobj_setstr(t, TP_DATA, "std");
    if (v && v->text && view_text_kind(v->text) == kHtmlKind) {
        text_rewind(t);
        text_insbytes(t, kBrowserLine, int64_t(sizeof kBrowserLine - 1));
    }
    text_rewind(t);
    return t;
}

// The set of an ordinary view: none when the frame's own choice or the default hides it.
HTEXT ordinary_set(EDITFRAME* f, HVIEW v, HTEXT rec) {
    const uint32_t own = f->flags & (EF_TOOLBAR_HIDDEN | EF_TOOLBAR_SHOWN);
    const uint32_t sys = rec ? uint32_t(rec_getint(rec, TOOLBAR_KEY)) : 0;
    if (own == EF_TOOLBAR_HIDDEN || (f->flags & EF_BORDERLESS)) return nullptr;
    if ((sys & TBSYS_HIDDEN) && own != EF_TOOLBAR_SHOWN) return nullptr;
    HTEXT set = (sys & TBSYS_USERFILE) ? user_set() : standard_set(v);
    if (!set) return nullptr;
    char* words = rec ? rec_getdup(rec, TOOLBAR_PROGRAMS) : nullptr;
    if (words && std::string_view(words).find_first_not_of(" \t") != std::string_view::npos) {
        // A last line without its end would run into the program lines.
        const std::string_view b = bytes_of(set);
        text_gotoend(set);
        if (!b.empty() && b.back() != '\n') text_addbytes(set, "\n", 1);
        if (prog_roads.menu_list) prog_roads.menu_list(set, words, 0);
        text_rewind(set);
    }
    mem_free(words);
    return set;
}

HTEXT choose_set(EDITFRAME* f, HVIEW v, bool preview, HTEXT rec) {
    if (f->kind == FK_HELP) return frame_menu_section(MENUSET_STD, FK_HELP);
    if (preview) return (toolbar_flags() & TBF_PREVIEW) ? frame_menu_section(MENUSET_STD, kPreviewSection) : nullptr;
    if (f->flags & EF_VIEWER) return frame_menu_section(MENUSET_STD, kViewerSection);
    if (v && view_get_info(v, kBoardMode))
        return (toolbar_flags() & TBF_BOARD) ? frame_menu_section(MENUSET_BOARD, kBoardSection) : nullptr;
    return ordinary_set(f, v, rec);
}

}  // namespace

int frame_toolbar_update(EDITFRAME* f, HTEXT record, int flags) {
    if (!f || !f->window) return 0;
    HWND w = f->window;
    HTEXT loaded = record ? nullptr : cfg_sys_record();
    HVIEW v = active_view(f);
    const bool preview = !(flags & TBU_ANY_MODE) && v && view_in_preview(v);
    HTEXT set = choose_set(f, v, preview, record ? record : loaded);
    text_free(loaded);

    HTEXT row = dlg_get_text(w, TOOLBAR_ROW);
    const bool change = set ? !row || !toolbar_same(set, row) : row != nullptr;
    if (change) dlg_set(w, TOOLBAR_ROW, reinterpret_cast<intptr_t>(set));
    if (f->flags & EF_VIEWER) {
        HWND rw = GetDlgItem(w, ID_TOOLBAR);
        if (HVIEW rv = rw ? view_of_window(rw) : nullptr; rv && rv->buttonstyle != 2) {
            rv->buttonstyle = 2;
            view_reload(rv);
        }
    }
    text_free(set);
    frame_update_jump_menu(f, nullptr);
    if (change) frame_cmd(w, kRelayout, 0);
    return change ? 1 : 0;
}

int toolbar_same(HTEXT a, HTEXT b) {
    if (!a || !b) return a == b ? 1 : 0;
    return first_words(a) == first_words(b) ? 1 : 0;
}

HTEXT toolbar_cfg_load() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    t->kind = 2;
    HTEXT path = cfg_file_path(TOOLBAR_SETTINGS, CFGFILE_CFG);
    if (!path || !text_loadfile(t, path, TL_MAYBEMISSING)) text_clear(t);
    text_free(path);
    text_rewind(t);
    return t;
}

uint32_t toolbar_flags() {
    HTEXT t = toolbar_cfg_load();
    const uint32_t f = t && rec_has(t, TOOLBAR_KEY) ? uint32_t(rec_getint(t, TOOLBAR_KEY)) : 3;
    text_free(t);
    return f;
}

HVIEW toolbar_item_view(HTEXT bar) {
    if (!bar) return nullptr;
    int64_t n = 0;
    const char* p = text_line(bar, &n);
    if (!p || n <= 0) return nullptr;
    std::string_view line(p, size_t(n));
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return nullptr;
    std::string name(line.substr(tab + 1, line.find_first_of("\t\r\n", tab + 1) - tab - 1));
    const uint32_t id = name.empty() ? 0 : id_pack(name.c_str());
    if (!id || id > 0x7FFFFFFFu) return nullptr;
    for (HVIEW row = bar->view; row; row = row->nextview) {
        HWND c = row->hwnd ? GetDlgItem(row->hwnd, int(id)) : nullptr;
        if (HVIEW cv = c ? view_of_window(c) : nullptr) return cv;
    }
    return nullptr;
}

void frame_menu_keys(EDITFRAME* f, HVIEW v) {
    if (!f || !f->window || (f->flags & EF_OWN_MENU)) return;
    if (!v) v = active_view(f);
    if (!v) {
        SetTimer(f->window, kMenuTimer, 300);
        return;
    }
    HTEXT menu = dlg_get_text(f->window, FMENU_STD);
    // A copy of the bytes only: a duplicate would keep the resource file's name, and the labelled
    // bar would be written back over the shipped menu.
    const std::string bar(bytes_of(menu));
    HTEXT keyed = menu ? text_newstr(bar.c_str()) : nullptr;
    if (!keyed) return;
    id_keylist_append(keyed, view_keymap(v), 0);
    // The bar takes the new lines as it takes a new menu: laid out again from its first line.
    if (bytes_of(keyed) != bar) dlg_set(f->window, FMENU_STD, reinterpret_cast<intptr_t>(keyed));
    text_free(keyed);
}
