// The template and style-sheet lists of the configuration folder: the list text (display name,
// full path, file name), and the dialog that opens, copies, edits, deletes and resets them.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/apptarget.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgrules.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/tobjwin.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t B_NEW = 18347, B_EDIT = 238808, B_DELETE = 250829861, B_INIT = 438392;
constexpr int kListId = 30200;
constexpr uint32_t kListStyle = 21233666;
constexpr uint32_t kSelChanged = 0x1EABF7C;

std::string config_folder() {
    HTEXT f = cfg_folder_current();
    std::string s = f ? text_string(f) : std::string();
    text_free(f);
    return s;
}

bool ends_with(const std::string& s, const char* e) {
    const size_t n = strlen(e);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, e) == 0;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == ';' || s.back() == '\r')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string load_string(const std::string& path) {
    HTEXT t = text_new();
    if (!t) return std::string();
    std::string s = text_loadfile(t, path.c_str(), TL_PLAIN | TL_WORK) == 1 ? text_string(t) : std::string();
    text_free(t);
    return s;
}

// The template's "[zavu-title]:" value, or the sheet's caption in its "markdown-edit" rule.
std::string title_of(const std::string& content, bool templates) {
    if (templates) {
        for (const std::string& ln : css_split_lines(content))
            if (ln.rfind("[zavu-title]:", 0) == 0) return trim(ln.substr(13));
        return std::string();
    }
    HTEXT sheet = css_normalize(content.c_str());
    HTEXT rules = css_rules_of(sheet, "markdown-edit");
    std::string r;
    if (rules)
        for (const std::string& ln : css_split_lines(text_string(rules)))
            if (ln.rfind("css-caption:", 0) == 0) {
                r = trim(ln.substr(12));
                break;
            }
    text_free(rules);
    text_free(sheet);
    return r;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    size_t i = 0;
    for (;;) {
        size_t e = line.find('\t', i);
        f.push_back(line.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos) break;
        i = e + 1;
    }
    while (f.size() < 3) f.emplace_back();
    return f;
}

// The list line under the list text's cursor, split into its three fields.
std::vector<std::string> current(HTEXT list) {
    int64_t n = 0;
    const char* p = text_line(list, &n);
    return fields(p ? std::string(p, size_t(n)) : std::string());
}

bool listed(HTEXT list, const std::string& name) {
    for (const std::string& ln : css_split_lines(text_string(list)))
        if (fields(ln)[0] == name) return true;
    return false;
}

struct Dialog {
    HVIEW v;
    HTEXT list;
    bool templates;
    bool deleted = false;
};

int64_t list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_CHILDNOTIFY || uint32_t(lparam) != kSelChanged) return 0;
    (void)wparam;
    Dialog* d = static_cast<Dialog*>(data);
    HWND pane = GetDlgItem(w, ID_TEXTPANE);
    HWND lw = pane ? GetDlgItem(pane, kListId) : nullptr;
    HWND row = pane ? GetDlgItem(pane, DLG_ID_OKROW) : nullptr;
    if (!lw || !lw->view || !row || !row->view) return 0;
    caret_to_text(lw->view);
    const bool first = text_linenum(d->list, text_getcur(d->list)) <= 1 && !d->templates;
    for (uint32_t id : {B_NEW, B_EDIT, B_DELETE}) menu_enable(row->view->text, id, !first);
    return 0;
}

}  // namespace

HTEXT md_list_files(HVIEW v, int templates) {
    const std::string folder = config_folder();
    std::vector<std::string> lines;
    std::error_code ec;
    if (!folder.empty())
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const std::string name = e.path().filename().string();
            if (templates ? !(ends_with(name, ".md") || ends_with(name, ".scr")) : !ends_with(name, ".css")) continue;
            std::string title = title_of(load_string(e.path().string()), templates);
            if (title.empty()) title = name;
            lines.push_back(title + "\t" + e.path().string() + "\t" + name + "\r\n");
        }
    std::sort(lines.begin(), lines.end());
    HTEXT list = text_new();
    if (!list) return nullptr;
    if (!templates) {
        const std::string pseudo = cfg_u8("ダイアログで設定") + "\t\t\r\n";
        text_addbytes(list, pseudo.data(), int64_t(pseudo.size()));
    }
    for (const std::string& l : lines) text_addbytes(list, l.data(), int64_t(l.size()));
    text_rewind(list);
    if (!templates && v && v->cssname[0]) {
        int64_t at = 0;
        for (const std::string& ln : css_split_lines(text_string(list))) {
            if (fields(ln)[2] == v->cssname) {
                text_setcur(list, at);
                break;
            }
            at += int64_t(ln.size()) + 2;
        }
    }
    list->modified = 0;
    return list;
}

int md_list_new_file(HVIEW v, HTEXT list, int templates, const char* title) {
    if (!list || !title) return 0;
    const std::vector<std::string> cur = current(list);
    const std::string folder = config_folder();
    if (folder.empty() || cur[1].empty()) return 0;
    const char* ext = templates ? ".md" : ".css";
    std::string name = cur[2];
    std::string path;
    for (int i = 0; i < 100; ++i) {
        name = md_next_name(name.c_str()) + ext;
        path = (fs::path(folder) / name).string();
        if (!fs::exists(path)) break;
        path.clear();
    }
    if (path.empty()) return 0;
    HTEXT doc = text_newdoc();
    if (!doc) return 0;
    if (text_loadfile(doc, cur[1].c_str(), TL_PLAIN) != 1) {
        text_free(doc);
        return 0;
    }
    if (templates) {
        const std::string s = text_string(doc);
        const std::string line = std::string("[zavu-title]: ") + title + "\r\n";
        size_t at = s.rfind("[zavu-title]:", 0) == 0 ? 0 : s.find("\n[zavu-title]:");
        if (at != std::string::npos) {
            if (at) ++at;
            size_t end = s.find('\n', at);
            end = end == std::string::npos ? s.size() : end + 1;
            text_setcur(doc, int64_t(at));
            text_delete(doc, int64_t(end - at));
        } else {
            text_setcur(doc, 0);
        }
        text_addbytes(doc, line.data(), int64_t(line.size()));
    } else {
        HTEXT sheet = css_normalize(doc);
        const std::string decl = std::string("css-caption: ") + title + ";\r\n";
        css_replace_rule(sheet, "markdown-edit", decl.c_str(), 1);
        text_setcur(doc, 0);
        text_delete(doc, text_len(doc));
        text_addtext(doc, sheet);
        text_free(sheet);
    }
    const int saved = text_saveas(doc, path.c_str());
    text_free(doc);
    if (saved != 1) return 0;
    if (!templates && v) {
        snprintf(v->cssname, sizeof v->cssname, "%s", name.c_str());
    }
    return 1;
}

int md_file_list_dialog(HVIEW v, HTEXT list, int templates) {
    if (!list) return 0;
    HTEXT dlg = tobj_newdialog(cfg_u8(templates ? "テンプレートから新規作成" : "スタイルシートの一覧").c_str());
    if (!dlg) return 0;
    HWND w = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_WINDOW));
    HWND pane = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_PANE));
    if (HVIEW row = pane ? dlg_add_okcancel(pane) : nullptr) {
        text_gotoend(row->text);
        text_addtext(row->text, cfg_u8("--\nNEW\t新規作成(&N)\t一覧で選択したファイルを複製して新規ファイルを作成します\n"
                                       "EDIT\t編集(&E)\t一覧で選択したファイルを編集します\n--\n"
                                       "DELETE\t削除\t一覧で選択したファイルを削除します\n"
                                       "INIT\t初期化\t一覧のすべてのファイルを削除して初期値に戻します\n")
                                    .c_str());
        text_rewind(row->text);
    }
    HVIEW lv = pane ? view_create(list, pane, kListStyle, kListId, 0) : nullptr;
    if (!lv) {
        text_free(dlg);
        return 0;
    }
    Dialog d{v, list, templates != 0};
    win_hook_add(w, list_hook, &d);
    view_reload(lv);
    caret_sync(lv);
    tobj_command(dlg, TOBJW_SHOW);
    for (;;) {
        const int64_t r = dlg_run_once(w);
        HWND lw = IsWindow(w) ? GetDlgItem(pane, kListId) : nullptr;
        if (!lw || !lw->view) break;
        caret_to_text(lw->view);
        const std::vector<std::string> cur = current(list);
        if (r == DLG_OK) {
            if (templates) {
                if (!cur[1].empty()) app_open_file(cur[1].c_str(), "-fhist(0) -templ");
            } else if (v) {
                snprintf(v->cssname, sizeof v->cssname, "%s", cur[2].c_str());
                view_reload(v);
            }
            break;
        }
        if (r == B_NEW) {
            std::string title = cur[0];
            for (int i = 0; i < 100; ++i) {
                title = md_next_name(title.c_str());
                if (!listed(list, title)) break;
            }
            HTEXT rec = rec_new();
            rec_settext(rec, REC_HDR_SUBJECT, title.c_str());
            if (!cfg_name_dialog(rec)) {
                text_free(rec);
                continue;
            }
            const std::string chosen = rec_getstring(rec, REC_HDR_SUBJECT);
            text_free(rec);
            if (md_list_new_file(v, list, templates, chosen.c_str())) {
                if (!templates && v) view_reload(v);
                break;
            }
            continue;
        }
        if (r == B_EDIT) {
            if (!cur[1].empty()) app_open_file(cur[1].c_str(), "");
            break;
        }
        if (r == B_DELETE) {
            if (cur[1].empty()) continue;
            if (msgbox_yesno(cfg_u8("ファイルを削除しますか？\n\n%s\n").c_str(), cur[1].c_str()) != 6) continue;
            std::error_code ec;
            fs::remove(cur[1], ec);
            d.deleted = true;
            // The line keeps its place with the name "（削除済）".
            const int64_t ls = text_lineoffset(list, text_linenum(list, text_getcur(list)));
            text_setcur(list, ls);
            text_delete(list, int64_t(cur[0].size()));
            text_addstr(list, cfg_u8("（削除済）").c_str());
            view_reload(lw->view);
            continue;
        }
        if (r == B_INIT) {
            if (msgbox_yesno_no("%s", cfg_u8("ファイルをすべて削除して、初期化しますか？").c_str()) == 6) {
                for (const std::string& ln : css_split_lines(text_string(list))) {
                    const std::string p = fields(ln)[1];
                    std::error_code ec;
                    if (!p.empty()) fs::remove(p, ec);
                }
                d.deleted = true;
            }
            break;
        }
        break;
    }
    text_free(dlg);
    if (d.deleted) {
        list->modified = 1;
        css_install_default(templates ? 1 : 0);
        if (!templates && v) view_reload(v);
    }
    return 0;
}
