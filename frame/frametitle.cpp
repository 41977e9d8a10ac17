#include "frame/frametitle.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "text/path.h"
#include "edit/viewinfo.h"
#include "edit/vstatus.h"
#include "frame/appcmd.h"
#include "frame/editframe.h"
#include "frame/framebars.h"
#include "frame/framelist.h"
#include "frame/framemenu.h"
#include "frame/framename.h"
#include "frame/frameopen.h"
#include "frame/framestrip.h"
#include "view/ovw.h"
#include "frame/tabview.h"
#include "frame/toolbar.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgres.h"
#include "view/pdfroads.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

enum : uint32_t {
    kBoardMode = 4061020,      // view property: board mode
    kSettingsChanged = 191806999,
    kTabsChanged = 1417834712,  // to a tab pane: repaint the captions
    kFkeyGuide = 997999563,     // system record: the function-key guide is shown
};
enum : int { kGuideRow = 30010, kSmartStrip = 30027 };
constexpr char kDefaultResume[] = "qkcfg://resume.tpj";
// Title options of the system record (27739928): bit 1 the tab bar's border off, bit 2 the
// whole path in the title.
constexpr uint32_t kNoTabBorder = 0x2, kFullPath = 0x4;

std::string u8(const char* s) { return cfg_u8(s); }


// The file-name part after the last "/" (a Shift-JIS trail byte may equal a backslash).
std::string file_part(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with_nocase(const char* s, const char* end) {
    const size_t n = std::strlen(s), m = std::strlen(end);
    if (n < m) return false;
    for (size_t i = 0; i < m; i++) {
        char c = s[n - m + i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != end[i]) return false;
    }
    return true;
}


// The name part; *n gets the number of parent folders the name keeps.
std::string name_part(EDITFRAME* f, HTEXT t, int* n) {
    *n = 0;
    if (f->flags & EF_MODAL_EDITOR) return {};
    if (!t) return {};
    if (f->kind == FK_HELP) return "Help: " + file_part(frame_text_name(t));
    if (t->mailmode) {
        HTEXT p = text_newstr(t->filename ? t->filename : "");
        if (p) path_parent(p);
        std::string folder = text_string(p);
        text_free(p);
        return folder;
    }
    const char* name = frame_text_name(t);
    if (cfg_prefs.prtit & kFullPath) return name;
    int mode = 0;
    const char* s = frame_short_path(name, &mode);
    if (mode == 2) *n = 1;
    return s ? s : "";
}

std::string partial_part(HTEXT t) {
    const PARTWIN* pw = t ? t->partwin : nullptr;
    if (!pw) return {};
    const uint64_t mb = uint64_t(1) << 20;
    const uint64_t end = pw->offset + pw->len < pw->filesize ? pw->offset + pw->len : pw->filesize;
    char buf[80];
    std::snprintf(buf, sizeof buf, "(%" PRIu64 "-%" PRIu64 "/%" PRIu64 "MB)", pw->offset / mb, end / mb,
                  pw->filesize / mb);
    return buf;
}

std::string mode_tags(HVIEW v) {
    HTEXT t = v->text;
    std::string s;
    if (t && t->password) s += u8("(暗号化)");
    if (t && t->archive) s += ends_with_nocase(t->archive, ".epub") ? "(Epub)" : "(Zip)";
    if (t && t->modified) s += u8("(変更)");
    if (v->dupmark) s += u8("(2重化)");
    if (view_get_info(v, VI_READ)) s += u8("(閲覧)");
    if (v->summarymode) s += u8("(要約)");
    if (v->searchrun) s += u8("(検索中)");
    s += frame_title_overview(view_overview_state(v));
    if (view_in_preview(v)) s += v->pdfpreview ? u8("(PDFプレビュー)") : u8("(印刷プレビュー)");
    return s;
}

// The kind part and what follows it up to the owner's tag.
std::string kind_part(EDITFRAME* f, HVIEW v) {
    HTEXT t = v->text;
    if (f->flags & EF_MODAL_EDITOR) return u8("テキストボックス");
    if (t && t->mailmode) return " - Quorc Message Editor";
    std::string s;
    if (f->kind == FK_HELP || (f->flags & EF_VIEWER)) {
        s = " - Help";
    } else {
        s = t && text_road_or(0, pdf_roads.has_main_text, t) ? " - QK PDF Book Editor" : " - QK Mac";
        if (view_get_info(v, kBoardMode)) s += " Board";
        if (!frame_is_tabbed(f)) s += "(sdi)";
        if (v->multiview) s += u8("(多重化)");
    }
    const char* line = app_stored_launch_line();
    if (line && *line) s += std::string(" ") + line;
    if (f->resume_path && std::strcmp(f->resume_path, kDefaultResume) != 0)
        s += "(" + file_part(f->resume_path) + ")";
    return s;
}

// The view shown in the frame's current tab (a frame without tabs: its own view).
HVIEW current_view(EDITFRAME* f, HWND* tab) {
    *tab = frame_viewwnd(f);
    if (!*tab) return nullptr;
    if (HVIEW v = tab_view(*tab)) return v;
    return view_of_window(*tab);
}

EDITFRAME* frame_of(HVIEW v) { return v && v->hwnd ? frame_find(win_get_toplevel(v->hwnd)) : nullptr; }

void destroy_child(HWND w, int id) {
    if (HWND c = GetDlgItem(w, id)) DestroyWindow(c);
}

// The refresh runs synchronously from the view's notices; one it causes itself is part of it.
bool g_in_title = false;

}  // namespace

std::string frame_title_overview(const OVWSTATE* o) {
    if (!o) return {};
    std::string s;
    switch (o->kind) {
    case 25362: s = u8("(文字列俯瞰)"); break;
    case 720770: s = u8("(冒頭俯瞰)"); break;
    case 867121: s = u8("(ルビ俯瞰)"); break;
    case 934859: s = u8("(会話俯瞰)"); break;
    case 1157325524: s = u8("(キーワード俯瞰)"); break;
    default:
        switch (o->origin) {
        case 330: s = u8("(ifブロック俯瞰)"); break;
        case 592: s = u8("(#ifブロック俯瞰)"); break;
        case 141953: s = u8("(caseブロック俯瞰)"); break;
        default: s = u8("(ブロック俯瞰)"); break;
        }
    }
    if (o->kw_pos && (o->flags & OVWF_BULK_ARMED)) s += u8("(一括編集)");
    // Listing up the unmarked occurrences of a ruby overview.
    if (o->ruby_flags & 4) s += u8("(俯瞰リストアップ)");
    return s;
}

HTEXT frame_title_text(EDITFRAME* f, HVIEW v) {
    if (!f || !f->window || !v) return nullptr;
    HWND w = f->window;
    int n = 0;
    std::string s = name_part(f, v->text, &n);
    s += partial_part(v->text);
    s += mode_tags(v);
    s += kind_part(f, v);
    if (GetWindow(w, GW_OWNER)) s += " (dialog)";
    if (n && v->text) {
        HTEXT folder = frame_text_folder(v->text, n);
        if (folder) path_end_sep(folder, 1);
        s += " : " + text_string(folder);
        text_free(folder);
    }
    if (FRAMEINFO* r = win_get_framerec(w); r && r->job) s += u8("(受信中)");
    return text_newstr(s.c_str());
}

void frame_title_update(EDITFRAME* f) {
    if (!f || !f->window || g_in_title) return;
    g_in_title = true;
    HWND w = f->window;
    HWND tab = nullptr;
    HVIEW v = current_view(f, &tab);
    if (!v) {
        if (!frame_get_viewwnd(w)) dlg_set(w, DLG_TITLE, reinterpret_cast<intptr_t>("QK"));
    } else {
        if (TABVIEWDATA* d = tabview_get_data(v); d && d->frame && d->frame != f) d->frame = f;
        if (HTEXT title = frame_title_text(f, v)) {
            dlg_set(w, DLG_TITLE, reinterpret_cast<intptr_t>(title));
            text_free(title);
        }
        if (f->flags & EF_DOCUMENT) {
            // A document named meanwhile (the save panel) shows its new name on the tab.
            tab_set_title(tab, v->text);
            frame_toolbar_update(f, nullptr, 0);
        } else {
            frame_update_jump_menu(f, nullptr);
        }
        const bool board = view_get_info(v, kBoardMode) != 0;
        if (board != ((f->flags & EF_OWN_MENU) != 0)) frame_menu_build(f);
        if (board != ((f->flags & EF_TAB_FLAG_COPY) != 0)) f->flags ^= EF_TAB_FLAG_COPY;
    }
    for (int id = ID_SPLIT0; id <= ID_SPLIT0 + 5; id++) {
        HWND pane = frame_split_pane(w, id);
        if (HWND tb = pane ? GetDlgItem(pane, ID_TABPANE) : nullptr) SendMessage(tb, WM_CHILDNOTIFY, kTabsChanged, 0);
    }
    if (v && IsWindow(w) && frame_find(w) == f) vcmd_update_status(v);
    g_in_title = false;
}

void frame_bars_rebuild(EDITFRAME* f) {
    if (!f || !f->window) return;
    HWND w = f->window;
    frame_menubar_flag(f);
    destroy_child(w, ID_MENUBAR);
    frame_menu_build(f);
    destroy_child(w, kSmartStrip);
    destroy_child(w, ID_STATUS);
    if (!cfg_prefs.prstb2) frame_status_strip(w);
    if (f->flags & EF_DOCUMENT) frame_border_style(f, (cfg_prefs.prtit & kNoTabBorder) ? 0 : 1);
    if (cfg_sys_int(kFkeyGuide)) {
        if (GetDlgItem(w, kGuideRow)) PostMessage(w, WM_ASYNCNOTIFY, kSettingsChanged, 0);
        else frame_startup_hook(w);
    } else {
        destroy_child(w, kGuideRow);
    }
    // No setting turns the toolbar off altogether: each frame's own choice decides.
    destroy_child(w, ID_TOOLBAR);
    frame_toolbar_update(f, nullptr, TBU_ANY_MODE);
    HWND tab = nullptr;
    if (HVIEW v = current_view(f, &tab); v && v->hwnd) SendMessage(v->hwnd, WM_CHILDNOTIFY, kSettingsChanged, 0);
}

void frame_title_refresh(HVIEW v) {
    if (EDITFRAME* f = frame_of(v)) frame_title_update(f);
}

HTEXT frame_view_title(HVIEW v, int) { return frame_title_text(frame_of(v), v); }
