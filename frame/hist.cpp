#include "frame/hist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/chr.h"
#include "text/fileutil.h"
#include "text/path.h"
#include "text/recfield.h"
#include "frame/apptarget.h"
#include "frame/mailroads.h"
#include "frame/resume.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/cond.h"
#include "markup/htmlroads.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/listdlg.h"
#include "ui/msgbox.h"
#include "ui/mtimer.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t WEB_TITLE = 34038581;  // header field of a cached page: its title
constexpr uint32_t HIST_CLEARTIMER = 83;   // the main timer's timer of a clear request

uint32_t g_clear_pending = 0;  // the list a clear request waits for; main thread only

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The configuration file of the identifier and kind; "" when there is no folder.
std::string list_path(uint32_t id, uint32_t kind = CFGFILE_HST) {
    HTEXT p = cfg_file_path(id, kind);
    std::string s = content(p);
    text_free(p);
    return s;
}

void delete_if_there(const std::string& p) {
    if (!p.empty() && file_stat(p.c_str(), nullptr)) file_delete(p.c_str());
}

// The entry's line: a text's current line, a string up to its first line break.
std::string entry_line(const void* entry) {
    int64_t n = 0;
    const char* p = text_line(entry, &n);
    if (!p || n <= 0) return std::string();
    std::string_view s(p, size_t(n));
    size_t e = s.find_first_of("\r\n");
    return std::string(s.substr(0, e));
}

std::string_view first_field(std::string_view s) { return s.substr(0, s.find('\t')); }

bool ascii_lower_eq(unsigned char a, unsigned char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    return a == b;
}

// Equal by whole characters: only single-byte ASCII letters fold, never a byte inside a
// double-byte or three-byte character. Both views lie in NUL-terminated storage, so the
// character length may look past a view's end; it is cut to the view.
bool nocase_eq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        size_t k = std::min(size_t(std::max(chr_seqlen(a.data() + i, 0), 1)), a.size() - i);
        if (k == 1 ? !ascii_lower_eq(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]))
                   : a.compare(i, k, b, i, k) != 0)
            return false;
        i += k;
    }
    return true;
}

int64_t find_line(HTEXT list, std::string_view key, bool whole) {
    if (!list) return -1;
    const char* buf = text_cstr(list);
    size_t len = size_t(text_len(list));
    std::string_view all(buf, len);
    bool paths = list->histkind == int32_t(HIST_RECENTFILES);
    bool withcase = hist_is_string_list(list);
    // Recent files hold a page's title after its path: the paths alone name the entries.
    if (paths && !whole) key = first_field(key);
    size_t pos = 0;
    while (pos < len) {
        size_t nl = all.find('\n', pos);
        size_t end = nl == std::string_view::npos ? len : nl;
        size_t next = nl == std::string_view::npos ? len : nl + 1;
        if (end > pos && all[end - 1] == '\r') end--;
        std::string_view line = all.substr(pos, end - pos);
        std::string_view cmp = whole ? line : first_field(line);
        if (paths) {
            if (cmp.size() == key.size() && path_ncmp_sep(std::string(cmp).c_str(), std::string(key).c_str(), key.size()) == 0)
                return int64_t(pos);
        } else if (withcase ? cmp == key : nocase_eq(cmp, key)) {
            return int64_t(pos);
        }
        pos = next;
    }
    return -1;
}

void put_top(HTEXT list, std::string_view line) {
    std::string s(line);
    s += "\r\n";
    text_setcur(list, 0);
    text_insbytes(list, s.data(), int64_t(s.size()));
}

}  // namespace

int64_t hist_limit(uint32_t id) {
    if (id == HIST_SHORT) return 50;
    if (id == HIST_RECENTFILES) return 3000;
    return 300;
}

HTEXT hist_open(uint32_t id, uint32_t flags) {
    std::string path = list_path(id);
    if (path.empty()) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    int ok;
    if (flags & HO_NOLOAD) {
        // Named but not read, so a list emptied on purpose can still be written.
        ok = text_loadfile(t, path.c_str(), TL_NOOPEN | TL_MAYBEMISSING | TL_PLAIN | TL_WORK);
    } else {
        ok = text_loadfile(t, path.c_str(), TL_MAYBEMISSING | TL_PLAIN | TL_WORK | (flags & HO_CHANGE));
        if (ok && id == HIST_FILTERS && text_len(t) == 0) {
            text_insbytes(t, "*.txt\r\n*.c\r\n*.c;*.cpp;*.h\r\n", 27);
            text_setcur(t, 0);
        }
    }
    t->kind = 2;
    t->histkind = int32_t(id);
    t->histlist = 1;
    if (!ok) {
        text_free(t);
        return nullptr;
    }
    if (!(flags & (HO_CHANGE | HO_NOLOAD))) t->rdonly++;
    return t;
}

int64_t hist_find(HTEXT list, const void* entry, int whole) {
    if (!list || !entry) return -1;
    std::string key = entry_line(entry);
    return find_line(list, key, whole != 0);
}

int64_t hist_find_default(HTEXT list, const void* entry) { return hist_find(list, entry, 0); }

int hist_add_ex(HTEXT list, const void* entry, uint32_t flags) {
    if (!list || !entry || !text_editable(list)) return 0;
    std::string line = entry_line(entry);
    std::string key = (flags & HA_FIELD) ? std::string(first_field(line)) : line;
    // An empty entry would only push an empty line in front of every real one.
    if (key.empty()) return 0;
    int64_t at = find_line(list, key, flags & HA_WHOLE);
    std::string top;
    if (at < 0) {
        top = (flags & HA_FIELD) ? line : key;
    } else {
        int64_t next = text_nextlinelog(list, at);
        int64_t end = next < 0 ? text_len(list) : next;
        std::string_view all(text_cstr(list), size_t(text_len(list)));
        std::string_view old = all.substr(size_t(at), size_t(end - at));
        while (!old.empty() && (old.back() == '\n' || old.back() == '\r')) old.remove_suffix(1);
        // Without a field look-up the existing line keeps its extra fields.
        top = (flags & HA_FIELD) ? line : std::string(old);
        text_delrange(list, at, end);
    }
    put_top(list, top);
    if (list->histkind == int32_t(HIST_SEARCH)) hist_add_by_id(HIST_STRINGS, std::string(first_field(line)).c_str());
    return 1;
}

int hist_add(HTEXT list, const void* entry) { return hist_add_ex(list, entry, 0); }

int hist_add_by_id(uint32_t id, const void* entry) {
    std::string line = entry_line(entry);
    std::string key(first_field(line));
    if (key.empty()) return 0;
    HTEXT list = hist_open(id, HO_CHANGE);
    if (!list) return 0;
    int r = hist_add_ex(list, key.c_str(), 0);
    text_free(list);
    return r;
}

// A list opened for changing is written even when another holder kept it from taking
// its lock; a read-only list cannot have changed.
void hist_close(HTEXT list) {
    if (!list || list->rdonly || !list->hasname || !list->modified) return;
    hist_save(list);
}

int hist_save(HTEXT list) {
    if (!list || !list->modified) return 1;
    int64_t cut = text_lineoffset(list, hist_limit(uint32_t(list->histkind)));
    if (cut >= 0 && cut < text_len(list)) {
        text_setcur(list, cut);
        text_deltoend(list);
    }
    text_setcur(list, 0);
    return text_save(list);
}

void hist_record_file(const void* path) {
    if (!path) return;
    std::string line = entry_line(path);
    std::string file(first_field(line));
    if (file.empty()) return;
    const char* name = path_filename(file.c_str());
    if (path_ext_is(file.c_str(), ".hst") && name && (name[0] == 'i' || name[0] == 'I') &&
        (name[1] == 'd' || name[1] == 'D'))
        return;
    std::string entry = file;
    if (text_road_or(0, html_roads.is_cache_path, file.c_str())) {
        // A cached page is listed with its title, which a later visit brings up to date.
        HTEXT page = text_new();
        if (page && text_loadpreview(page, file.c_str())) {
            const char* title = rec_gethdrtext(page, WEB_TITLE);
            std::string t = title ? std::string(title, strcspn(title, "\r\n")) : std::string();
            std::replace(t.begin(), t.end(), '\t', ' ');  // a TAB would start a field of its own
            if (!t.empty()) entry += "\t" + t;
        }
        text_free(page);
    }
    if (entry == file) {
        hist_add_by_id(HIST_RECENTFILES, file.c_str());
    } else if (HTEXT list = hist_open(HIST_RECENTFILES, HO_CHANGE)) {
        hist_add_ex(list, entry.c_str(), HA_FIELD);
        text_free(list);
    }
    HTEXT dir = text_newstr(file.c_str());
    if (!dir) return;
    text_setcur(dir, 0);
    path_parent(dir);
    std::string d(text_cstr(dir), size_t(text_len(dir)));
    text_free(dir);
    if (!d.empty() && d != file) hist_add_by_id(HIST_RECENTFOLDERS, d.c_str());
}

void hist_erase_all() {
    HTEXT sys = cfg_sys_record();
    int32_t erase = sys ? rec_getint(sys, HIST_SETTING_ERASE) : 0;
    text_free(sys);
    if (!(erase & 1)) return;
    static const uint32_t lists[] = {HIST_SEARCH, HIST_STRINGS, HIST_RECENTFILES, HIST_RECENTFOLDERS,
                                     998399856,  627245903,    95297,            21886215};
    for (uint32_t id : lists) delete_if_there(list_path(id));
    delete_if_there(list_path(HIST_CLIPLOG, CFGFILE_LOG));
    // The saved search conditions keep their mode and flags; the strings searched for, which
    // are stored with them, go with the histories.
    search_save_cond(2);
}

int hist_is_string_list(HTEXT list) {
    return list && (list->histkind == int32_t(HIST_STRINGS) || list->histkind == int32_t(HIST_SEARCH));
}

void hist_exit() {
    hist_erase_all();
    if (hist_clear_pending()) {
        mtimer_set(HIST_CLEARTIMER, 0);
        g_clear_pending = 0;
    }
}

// ---- The history dialog ----

namespace {

// 最近開いたファイル, 最近開いたフォルダ, 最近開いたプロジェクト
const char TITLE_FILES[] = "\x8D\xC5\x8B\xDF\x8AJ\x82\xA2\x82\xBD\x83t\x83@\x83" "C\x83\x8B";
const char TITLE_FOLDERS[] = "\x8D\xC5\x8B\xDF\x8AJ\x82\xA2\x82\xBD\x83t\x83H\x83\x8B\x83_";
const char TITLE_PROJECTS[] = "\x8D\xC5\x8B\xDF\x8AJ\x82\xA2\x82\xBD\x83v\x83\x8D\x83W\x83" "F\x83N\x83g";
// 開く(&O) >>; 編集(&E)>> 開いて編集します; 整理(&G) 存在しないファイル名を削除します
const char BUTTONS_OPEN[] =
    "--\nOPEN\t\x8AJ\x82\xAD(&O) >>\n"
    "--\nEDIT\t\x95\xD2\x8FW(&E)>>\t\x8AJ\x82\xA2\x82\xC4\x95\xD2\x8FW\x82\xB5\x82\xDC\x82\xB7\n"
    "--\nGC\t\x90\xAE\x97\x9D(&G)\t\x91\xB6\x8D\xDD\x82\xB5\x82\xC8\x82\xA2\x83t\x83@\x83" "C\x83\x8B"
    "\x96\xBC\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\n";
// 消去(&L) 履歴を全て削除します
const char BUTTON_CLEAR[] =
    "--\nCLEAR\t\x8F\xC1\x8B\x8E(&L)\t\x97\x9A\x97\xF0\x82\xF0\x91S\x82\xC4\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\n";
// 履歴を消去しますか？ (the dialog's button) and 履歴を消去しますか? (the later request)
const char ASK_CLEAR[] = "\x97\x9A\x97\xF0\x82\xF0\x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
const char ASK_CLEAR_LATER[] = "\x97\x9A\x97\xF0\x82\xF0\x8F\xC1\x8B\x8E\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";

// Lists other subsystems show in the dialog in their own way.
constexpr uint32_t HIST_REPLACE = 1115826305;  // list view kind 3
constexpr uint32_t HIST_COLOURS = 23582;       // setting 207155796 on

HISTOPENPROC g_opener = nullptr;

HWND open_file(const void* path, const void* switches) {
    return (g_opener ? g_opener : app_open_file)(path, switches);
}

// What the window layer builds: the frame's properties, its buttons and the list view.
LISTDLG describe(uint32_t id, const void* title, HTEXT list, bool buttons, uint32_t flags) {
    LISTDLG d;
    d.ident = HIST_DIALOG;
    d.title = entry_line(title);
    if (id == HIST_RECENTFILES || id == HIST_RECENTFOLDERS) d.props.push_back({24226601, 1});
    d.props.push_back({217535454, 1});
    if (buttons) d.buttons = BUTTONS_OPEN;
    if (flags & HD_CLEAR) d.buttons += BUTTON_CLEAR;
    d.list = list;
    d.viewstyle = 0x1640002;
    d.viewid = 30200;
    if (id == HIST_REPLACE) d.listkind = 3;
    if (id == HIST_RECENTFILES) d.listflags = 0x80;
    d.settings = {{87622753, 0}, {25958, 2}, {27739622, 1}};
    if (id == HIST_RECENTFOLDERS) d.rawsettings.push_back({1211117743, "w=-1 k=fname"});
    if (id == HIST_COLOURS) d.settings.push_back({207155796, 1});
    return d;
}

// Opens the list for changing and empties it; the release writes the empty list.
void clear_list(uint32_t id) {
    if (HTEXT list = hist_open(id, HO_CHANGE)) {
        text_clear(list);
        text_free(list);
    }
}

// Keeps the lines whose first field names an existing path, in their order.
void drop_missing(uint32_t id) {
    HTEXT list = hist_open(id, HO_CHANGE);
    if (!list) return;
    int64_t pos = 0;
    while (pos < text_len(list)) {
        int64_t next = text_nextlinelog(list, pos);
        int64_t end = next < 0 ? text_len(list) : next;
        std::string_view line(text_cstr(list) + pos, size_t(end - pos));
        std::string path(first_field(line.substr(0, line.find_first_of("\r\n"))));
        if (!path.empty() && file_stat(path.c_str(), nullptr))
            pos = end;
        else
            text_delrange(list, pos, end);
    }
    text_free(list);
}

}  // namespace

HTEXT hist_dialog(uint32_t id, const void* title, uint32_t* button, uint32_t flags) {
    if (button) *button = 0;
    if (listdlg_find(HIST_DIALOG)) return nullptr;
    HTEXT list = hist_open(id, 0);
    if (!list) return nullptr;
    LISTDLG d = describe(id, title, list, button != nullptr, flags);
    text_rewind(list);
    HTEXT result = nullptr;
    for (bool open = listdlg_open(&d) != 0; open;) {
        int64_t r = listdlg_run(&d);
        switch (r) {
        case HB_OPEN:
        case HB_EDIT:
        case HB_GC:
            if (button) *button = uint32_t(r);
            open = false;
            break;
        case MODAL_OK: {
            std::string line = entry_line(list);
            result = text_newstr(line.c_str());
            if (!line.empty()) {
                if (HTEXT change = hist_open(id, HO_CHANGE)) {
                    hist_add_ex(change, line.c_str(), flags);
                    text_free(change);
                }
            }
            open = false;
            break;
        }
        case HB_SHOW: msgbox_ok("%s\n\n", entry_line(list).c_str()); break;
        case HB_CLEAR:
            if (msgbox_yesno("%s", ASK_CLEAR) == IDYES) clear_list(id);
            open = false;
            break;
        // A dialog the platform closed cannot stay open either.
        case MODAL_CANCEL:
        case MODAL_CLOSED: open = false; break;
        default: break;
        }
    }
    listdlg_close(&d);
    text_free(list);
    return result;
}

HTEXT hist_dialog_noname(uint32_t id) { return hist_dialog(id, nullptr, nullptr, 0); }

HTEXT hist_dialog_simple(uint32_t id, const void* title) { return hist_dialog(id, title, nullptr, 0); }

HTEXT hist_dialog_opts(uint32_t id, const void* title, uint32_t flags) {
    return hist_dialog(id, title, nullptr, flags);
}

void hist_recent_dialog(HVIEW v, uint32_t id) {
    bool files = id == HIST_RECENTFILES;
    uint32_t button = 0;
    HTEXT chosen = hist_dialog(id, files ? TITLE_FILES : TITLE_PROJECTS, &button, 0);
    switch (button) {
    case HB_OPEN:
        if (v && v->hwnd)
            PostMessage(v->hwnd, WM_DOCOMMAND, files ? uint32_t(HB_OPEN) : uint32_t(HIST_RECENTPROJECTS), 0);
        else if (!v)
            text_road_or(0, mail_roads.open_command, HVIEW(), uint32_t(HB_OPEN));
        break;
    case HB_GC: drop_missing(id); break;
    case HB_EDIT: {
        std::string path = list_path(id);
        if (!path.empty()) open_file(path.c_str(), "-sjisex");
        break;
    }
    default: break;
    }
    // An empty line names nothing to open.
    std::string entry(first_field(entry_line(chosen)));
    if (chosen && !entry.empty()) {
        if (files)
            open_file(entry.c_str(), nullptr);
        else
            resume_open_file(entry.c_str());
    }
    text_free(chosen);
}

void hist_recent_files(HVIEW v) { hist_recent_dialog(v, HIST_RECENTFILES); }

void hist_recent_projects(HVIEW v) { hist_recent_dialog(v, HIST_RECENTPROJECTS); }

void hist_open_recent_folder() {
    HTEXT chosen = hist_dialog_simple(HIST_RECENTFOLDERS, TITLE_FOLDERS);
    std::string folder(first_field(entry_line(chosen)));
    if (!folder.empty()) open_file(folder.c_str(), nullptr);
    text_free(chosen);
}

HISTOPENPROC hist_setopener(HISTOPENPROC proc) {
    HISTOPENPROC old = g_opener;
    g_opener = proc;
    return old;
}

// ---- Clearing a list a little later ----

int hist_clear_request(uint32_t id) {
    if (!id) return 0;
    if (g_clear_pending) return g_clear_pending == id ? 1 : 0;
    g_clear_pending = id;
    // The menu that asked closes first; the question comes once it is gone.
    menu_end(0);
    mtimer_set(HIST_CLEARTIMER, 100);
    return 1;
}

void hist_clear_tick() {
    if (win_popup) return;
    mtimer_set(HIST_CLEARTIMER, 0);
    uint32_t id = g_clear_pending;
    g_clear_pending = 0;
    if (id && msgbox_yesno("%s", ASK_CLEAR_LATER) == IDYES) clear_list(id);
}

uint32_t hist_clear_pending() { return g_clear_pending; }
