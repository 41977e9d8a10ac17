#include "frame/framemenu.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/progroads.h"
#include "frame/tabview.h"
#include "frame/framelist.h"
#include "frame/hist.h"
#include "frame/toolbar.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/htmlroads.h"
#include "settings/cfgres.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framerec.h"
#include "ui/framewnd.h"
#include "ui/menudef.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kRelayout = 899069;      // frame command: lay the frame out again
constexpr uint32_t kEnd = 6988;             // "END": closes a nested submenu
constexpr uint32_t kMime = 618665;          // removed from the standard bars
constexpr uint32_t kProgList = 1225203914;  // system record: the program list of the menu bar
constexpr uint32_t kBoardMode = 4061020;    // view value: board mode
constexpr uint32_t kAdminInternet = 18344;  // administrator record: internet features permitted
constexpr uint32_t kMenuSubmenu = 0x100;    // 203485722: the menu bar as a context submenu
constexpr uint32_t kInternetItems[] = {1154299430, 151886210, 943208281, 943208301, 943208308};
constexpr uint32_t kMailRemoved[] = {30487561, 893452, 846418};

// ---- Menu lines ----

using Lines = std::vector<std::string>;  // each line with its own line end

std::string content_of(HTEXT t) {
    if (!t) return {};
    const char* s = text_cstr(t);
    int64_t n = text_len(t);
    return s && n > 0 ? std::string(s, size_t(n)) : std::string();
}

void set_content(HTEXT t, const std::string& s) {
    if (!t) return;
    text_clear(t);
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
}

Lines split(const std::string& s) {
    Lines out;
    size_t a = 0;
    while (a < s.size()) {
        size_t e = s.find('\n', a);
        e = e == std::string::npos ? s.size() : e + 1;
        out.emplace_back(s, a, e - a);
        a = e;
    }
    return out;
}

std::string join(const Lines& l) {
    std::string s;
    for (const std::string& x : l) s += x;
    return s;
}

// The line end the menu uses for lines added to it.
const char* eol_of(const std::string& s) { return s.find('\r') != std::string::npos ? "\r\n" : "\n"; }

std::string_view body(std::string_view l) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
    return l;
}

int dots(std::string_view l) {
    size_t n = 0;
    while (n < l.size() && l[n] == '.') n++;
    return int(n);
}

// The packed name at the offset: letters and digits up to a state prefix, TAB or blank; 0 for
// a word that is not a short name (the identifiers compared here have at most six letters).
uint32_t word_id(std::string_view l, size_t at) {
    char w[8] = {};
    int k = 0;
    for (size_t i = at; i < l.size(); i++) {
        char c = l[i];
        bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) break;
        if (k == 6) return 0;
        w[k++] = c;
    }
    return k ? id_pack(w) : 0;
}

uint32_t line_id(std::string_view l) { return word_id(l, size_t(dots(l))); }

// Removes the plain lines of the commands.
template <class Ids>
void remove_items(Lines& lines, const Ids& ids) {
    Lines out;
    for (std::string& l : lines) {
        bool drop = false;
        if (dots(l) == 0)
            if (uint32_t id = line_id(l))
                for (uint32_t x : ids) drop = drop || id == x;
        if (!drop) out.push_back(std::move(l));
    }
    lines.swap(out);
}

template <class Ids>
void remove_from(HTEXT t, const Ids& ids) {
    Lines l = split(content_of(t));
    remove_items(l, ids);
    set_content(t, join(l));
}

// ---- English titles ----

struct Title {
    const char* ja;  // UTF-8
    const char* en;
};
constexpr Title kTitles[] = {
    {"ファイル(&F)", "&File"}, {"編集(&E)", "&Edit"},     {"検索(&S)", "&Search"},
    {"表示(&V)", "&View"},     {"挿入(&I)", "&Insert"},   {"マクロ(&M)", "&Macro"},
    {"見出(&O)", "&Outline"},  {"アウトライン(&O)", "&Outline"}, {"ツール(&T)", "&Tool"},
    {"ウィンドウ(&W)", "&Window"}, {"ヘルプ(&H)", "&Help"},
};

// The title table in the internal code, made once.
const std::vector<std::pair<std::string, std::string>>& titles() {
    static const std::vector<std::pair<std::string, std::string>> t = [] {
        std::vector<std::pair<std::string, std::string>> v;
        for (const Title& x : kTitles) v.emplace_back(cfg_u8(x.ja), x.en);
        return v;
    }();
    return t;
}

bool ident_byte(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') return true;
    return (chr_class[c] & CHR_IDENT) != 0;
}

// The line with its title in English, or false when it has none of the table.
bool english_line(std::string& l) {
    if (l.size() < 2 || l[0] != '.' || l[1] != '.') return false;
    std::string_view rest = std::string_view(l).substr(2);
    for (const auto& [ja, en] : titles()) {
        if (rest.substr(0, ja.size()) != ja) continue;
        if (rest.size() > ja.size() && ident_byte(uint8_t(rest[ja.size()]))) continue;
        l.replace(2, ja.size(), en);
        return true;
    }
    return false;
}

// The access letters of the top-level titles: the titles at the level of the first title
// that has an access letter.
uint32_t letters_of(HTEXT menu) {
    uint32_t mask = 0;
    int level = 0;
    for (const std::string& s : split(content_of(menu))) {
        std::string_view l = body(s);
        int d = dots(l);
        if (!d) continue;
        size_t amp = l.find('&');
        while (amp != std::string_view::npos && amp + 1 < l.size() && l[amp + 1] == '&') amp = l.find('&', amp + 2);
        if (amp == std::string_view::npos || amp + 1 >= l.size()) continue;
        if (!level) level = d;
        if (d != level) continue;
        char c = l[amp + 1];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c >= 'A' && c <= 'Z') mask |= 1u << (c - 'A');
    }
    return mask;
}

// ---- Menu sources ----

HTEXT new_menu() {
    HTEXT t = text_new();
    if (t) t->plain = 1;
    return t;
}

// A menu file; a file that cannot be read gives an empty menu text.
HTEXT menu_file(const char* path) {
    HTEXT t = new_menu();
    if (t && !text_load(t, path)) text_clear(t);
    if (t) {
        t->plain = 1;
        text_rewind(t);
    }
    return t;
}

// A built-in resource; none when it cannot be loaded.
HTEXT menu_resource(uint32_t id) {
    HTEXT t = new_menu();
    if (t && !cfg_load_resource(t, id)) {
        text_free(t);
        return nullptr;
    }
    return t;
}

HVIEW current_view(EDITFRAME* f) {
    HWND pane = f ? frame_viewwnd(f) : nullptr;
    return pane ? tab_view(pane) : nullptr;
}

EDITFRAME* frame_of_view(HVIEW v) {
    for (HWND w = v ? v->hwnd : nullptr; w; w = GetParent(w))
        if (EDITFRAME* f = frame_find(w)) return f;
    return nullptr;
}

// The standard, alternative or user bar with its adaptations.
HTEXT standard_bar() {
    const uint32_t s = cfg_prefs.prmnb;
    HTEXT t = (s & FMS_ALTBAR) ? menu_resource(FMENU_ALT) : (s & FMS_USERFILE) ? menu_file("qkcfg://mymnu.mnu")
                                                                                : menu_resource(FMENU_STD);
    if (!t) return nullptr;
    tobj_setstr(t, TP_DATA, "std");
    Lines l = split(content_of(t));
    remove_items(l, std::array<uint32_t, 1>{kMime});
    win_internet_switch();
    if (win_internet_blocked()) remove_items(l, kInternetItems);
    if (s & FMS_ENGLISH)
        for (std::string& x : l) english_line(x);
    set_content(t, join(l));
    HTEXT sys = cfg_sys_record();
    char* list = sys ? rec_getdup(sys, kProgList) : nullptr;
    if (list && *list) {
        text_gotoend(t);
        if (prog_roads.menu_list) prog_roads.menu_list(t, list, 0);
        text_rewind(t);
    }
    mem_free(list);
    if (sys) text_free(sys);
    return t;
}

HTEXT choose_menu(EDITFRAME* f) {
    const uint32_t mode = (f->flags & EF_MENU_SET) >> EF_MENU_SET_SHIFT;
    if (f->kind == FK_HELP) return menu_file("qk://helpw.mnu");
    if (f->flags & EF_VIEWER) return nullptr;  // a frame without menu
    if (mode) return frame_menu_section(MENUSET_STD, mode == 2 ? FMENU_REPLACE : FMENU_SEARCH);
    if (f->kind == FK_MAIL || f->kind == FK_MAIL2) {
        HTEXT t = menu_file("qk://msgedit.mnu");
        remove_from(t, kMailRemoved);
        return t;
    }
    HVIEW v = current_view(f);
    if (v && view_get_info(v, kBoardMode)) {
        f->flags |= EF_OWN_MENU;
        return frame_menu_section(MENUSET_BOARD, FMENU_STD);
    }
    f->flags &= ~uint32_t(EF_OWN_MENU);
    return standard_bar();
}

// ---- Sections ----

bool in_section(uint32_t section, uint32_t id) {
    if (id == section) return true;
    if (section == FMENU_RECENT) return id >= FMENU_RECENT_FIRST && id <= FMENU_RECENT_LAST;
    return id >= FMENU_WIN_SWITCH && id <= FMENU_WIN_LAST;
}

std::string text_string(HTEXT t) {
    std::string s = content_of(t);
    text_free(t);
    return s;
}

// The first TAB field of a history line.
std::string first_field(std::string_view l) {
    l = body(l);
    size_t tab = l.find('\t');
    return std::string(tab == std::string_view::npos ? l : l.substr(0, tab));
}

// The recent-files lines; open files get their check mark through *open.
Lines recent_lines(const char* eol, std::vector<uint32_t>* open) {
    Lines out;
    int n = cfg_prefs.fhist;
    if (n > int(FMENU_RECENT_LAST - FMENU_RECENT_FIRST + 1)) n = int(FMENU_RECENT_LAST - FMENU_RECENT_FIRST + 1);
    HTEXT hist = n > 0 ? hist_open(HIST_RECENTFILES, 0) : nullptr;
    if (!hist) return out;
    int i = 0;
    for (const std::string& h : split(content_of(hist))) {
        if (i >= n) break;
        std::string path = first_field(h);
        if (path.empty()) continue;
        const uint32_t id = FMENU_RECENT_FIRST + uint32_t(i);
        char name[16];
        std::string line = std::string(id_name(id, name)) + "\t&" + char(i < 9 ? '1' + i : ' ') + " ";
        HTEXT part = text_new();
        if (!part) break;
        if (text_road_or(0, html_roads.is_cache_path, path.c_str()))
            menu_web_caption(part, path.c_str());
        else
            text_addmenupath(part, path.c_str());
        line += text_string(part) + "\t" + path + eol;
        out.push_back(std::move(line));
        if (app_find_window(0, path.c_str(), 0)) open->push_back(id);
        i++;
    }
    text_free(hist);
    return out;
}

// ---- The internet switch ----
int g_internet = -1;  // -1 not read yet, 0 permitted, 1 blocked


}  // namespace

const char* frame_menu_english(const char* line, char* buf, int size) {
    if (!line || !buf || size <= 0) return line;
    std::string l(line);
    if (!english_line(l) || int(l.size()) >= size) return line;
    std::memcpy(buf, l.c_str(), l.size() + 1);
    return buf;
}

HTEXT frame_menu_section(int set, uint32_t section) {
    HTEXT t = menu_get_def(set, section);
    // An empty cut counts as missing.
    if (t && text_len(t) <= 0) {
        text_free(t);
        return nullptr;
    }
    return t;
}

void frame_menu_build(EDITFRAME* f) {
    if (!f) return;
    HTEXT menu = choose_menu(f);
    if (f->menu_text) text_free(f->menu_text);
    f->menu_text = nullptr;
    f->menu = nullptr;
    f->menu_letters = 0;
    if (menu) {
        f->menu_text = text_addref(menu);
        f->menu_letters = letters_of(menu);
    }
    if (f->window) {
        dlg_set(f->window, FMENU_STD, reinterpret_cast<intptr_t>(menu));
        // The list view is made hidden and of no kind; the frame shows it as its menu bar (the
        // layout turns a frame's menu kind into the horizontal bar kind).
        if (HWND bar = GetDlgItem(f->window, ID_MENUBAR)) {
            if (bar->view && bar->view->kind != DLG_KIND_BAR) bar->view->kind = int32_t(VIEWKIND_MENU);
            if (bar->view) bar->view->role = 23;  // the menu-bar role: its titles, side by side
            ShowWindow(bar, SW_SHOWNORMAL);
        }
        frame_cmd(f->window, kRelayout, 0);
    }
    frame_menu_keys(f, nullptr);
    if (menu) text_free(menu);
}

void frame_menu_mode(HVIEW v, int replace) {
    EDITFRAME* f = frame_of_view(v);
    if (!f) return;
    const uint32_t mode = replace ? 2u : 1u;
    f->flags = (f->flags & ~uint32_t(EF_MENU_SET)) | (mode << EF_MENU_SET_SHIFT);
    frame_menu_build(f);
}

uint32_t frame_menu_letters(const EDITFRAME* f) { return f ? f->menu_letters : 0; }

int frame_menu_sections(const int64_t* pos, HTEXT menu, uint32_t section, EDITFRAME* f) {
    if (!menu || (section != FMENU_RECENT && section != FMENU_WINDOWS)) return 0;
    const std::string all = content_of(menu);
    Lines lines = split(all);
    if (lines.empty()) return 0;
    size_t start = 0;
    if (pos) {
        if (*pos < 0 || *pos >= int64_t(all.size())) return 0;
        for (size_t at = 0; start < lines.size(); start++) {
            at += lines[start].size();
            if (int64_t(at) > *pos) break;
        }
    }
    const int level = dots(lines[start]);
    if (pos && level == 0) return 0;  // a plain line names no section
    // Walk the section's own lines (a first plain line of a whole menu is one of them).
    Lines out(lines.begin(), lines.begin() + std::ptrdiff_t(start) + (level ? 1 : 0));
    size_t place = 0;
    bool removed = false, own = true;
    size_t i = out.size();
    for (; i < lines.size(); i++) {
        std::string_view l = body(lines[i]);
        int d = dots(l);
        if (d) {
            if (d <= level) break;
            own = d == level + 1 && line_id(l) == kEnd;
        } else if (own && in_section(section, line_id(l))) {
            removed = true;
            place = out.size();
            continue;
        }
        out.push_back(lines[i]);
    }
    if (!removed) {
        // Without a position the section may stand in any submenu of the text (the recent files
        // inside the menu bar's file menu): each title line in turn.
        if (pos) return 0;
        int64_t at = 0;
        for (const std::string& l : lines) {
            if (dots(l) > 0 && frame_menu_sections(&at, menu, section, f)) return 1;
            at += int64_t(l.size());
        }
        return 0;
    }
    for (; i < lines.size(); i++) out.push_back(lines[i]);
    const char* eol = eol_of(all);
    Lines add;
    std::vector<uint32_t> open;
    if (section == FMENU_RECENT) {
        add = recent_lines(eol, &open);
        // Without entries the separators around the section would stand twice.
        if (cfg_prefs.fhist == 0 && place < out.size() && place > 0 && out[place][0] == '-' && out[place - 1][0] == '-')
            out.erase(out.begin() + std::ptrdiff_t(place));
    } else if (f && (f->flags & EF_DOCUMENT)) {
        char a[16], b[16];
        add.push_back(std::string(id_name(FMENU_WIN_SWITCH, a)) + "\t" + cfg_u8("MDI切換(&W)") + eol);
        add.push_back(std::string(id_name(FMENU_WIN_CLOSE, b)) + "\t" + cfg_u8("閉じる(&C)") + eol);
    }
    out.insert(out.begin() + std::ptrdiff_t(place), add.begin(), add.end());
    // A last line without its end would run into the next one.
    for (size_t k = 0; k + 1 < out.size(); k++)
        if (out[k].empty() || out[k].back() != '\n') out[k] += eol;
    set_content(menu, join(out));
    for (uint32_t id : open) menu_check(menu, id, 1);
    return 1;
}

void frame_menu_states(EDITFRAME* f, HTEXT menu) {
    if (!f || !menu) return;
    HWND w = f->window;
    FRAMEINFO* r = w ? win_get_framerec(w) : nullptr;
    const uint32_t split = r ? r->split_mode : 0;
    menu_check(menu, 795393336, w && GetDlgItem(w, 30026) != nullptr);
    menu_check(menu, 1423398156, r && r->zoom_pane != 0);
    for (uint32_t id : {1098317u, 39539434u, 1098319u}) menu_check(menu, id, split == id);
    menu_check(menu, 1098316, split == 1098316 || split == 0);
    menu_check(menu, 1423406786, (app_state & 0x2000) != 0);
    menu_check(menu, 1423401416, (app_state & 0x4000) != 0);

    HVIEW v = current_view(f);
    HWND pane = frame_viewwnd(f);
    HVIEW side = pane ? view_of_window(GetDlgItem(pane, 30202)) : nullptr;
    const bool label = pane && GetDlgItem(pane, DLG_ID_LABEL) != nullptr;  // child 30199
    const int32_t side_kind = side ? side->kind : 0;
    menu_check(menu, 935111, v && v->text && rec_hasfield(v->text, 41245895, REC_MAILNAME));
    menu_check(menu, 22873307, pane && GetDlgItem(pane, ID_SECONDVIEW) != nullptr);
    menu_check(menu, 25793284, label && side && !(side->createstyle & 0x8000));
    menu_check(menu, 927918399, label && side && (side->createstyle & 0x8000));
    menu_check(menu, 943213586, !label && side_kind == 943213586 && side->readonly);
    menu_check(menu, 927386840, !label && side_kind == 943213586 && !side->readonly);
    menu_check(menu, 33648600, side_kind == 33648600);
    menu_check(menu, 30492840, side_kind == 30492840);
    if (v && v->hwnd) SendMessage(v->hwnd, WM_INITMENUTEXT, 0, int64_t(reinterpret_cast<intptr_t>(menu)));

    menu_check(menu, 1089996, w && SendMessage(w, WM_GETVAL, 1231926319, 0) == 16908);
    menu_check(menu, 43127052, (f->flags & EF_BORDERLESS) != 0);
    menu_check(menu, 6955099, prog_roads.debug_flag && prog_roads.debug_flag());
    if (w) SendMessage(w, WM_VIEWOP, FMENU_STD, int64_t(reinterpret_cast<intptr_t>(menu)));
}

void frame_menu_context(HVIEW v, HTEXT menu) {
    if (!v || !menu || !v->hwnd) return;
    // Only the views of a frame's tabs have a pane state.
    if (!view_hook_userdata(v, tabview_hook) || !frame_of_view(v)) return;
    const std::string own = content_of(menu);
    const char* eol = eol_of(own);
    std::string add;
    if (!own.empty() && own.back() != '\n') add += eol;
    if (cfg_prefs.cmenuf & kMenuSubmenu) {
        if (HTEXT bar = menu_resource(FMENU_STD)) {
            Lines l = split(content_of(bar));
            text_free(bar);
            // The resource's own header line would close the submenu at once.
            if (!l.empty() && dots(l[0]) == 1) l.erase(l.begin());
            add += cfg_u8(".メニューバー") + eol + join(l);
            if (!add.empty() && add.back() != '\n') add += eol;
            add += std::string(".end") + eol;
        }
    }
    add += "DIC\t" + cfg_u8("辞書で調べる(&B)") + eol + "--" + eol;
    text_gotoend(menu);
    text_addbytes(menu, add.data(), int64_t(add.size()));
    text_rewind(menu);
}

void menu_web_caption(HTEXT menu, const void* file) {
    if (!menu || !file) return;
    std::string caption;
    HTEXT head = text_new();
    if (head && text_loadpreview(head, file)) {
        if (char* s = rec_gethdrdup(head, REC_HDR_SUBJECT)) {
            std::string_view t = body(std::string_view(s).substr(0, std::strcspn(s, "\r\n")));
            if (t.size() > 40) {
                // Cut at the last whole character within 40 bytes.
                size_t n = 0;
                while (n < t.size()) {
                    int k = code_charlen(t.data() + n);
                    if (k <= 0) k = 1;
                    if (n + size_t(k) > 40) break;
                    n += size_t(k);
                }
                caption = std::string(t.substr(0, n)) + "...";
            } else {
                caption = std::string(t);
            }
            mem_free(s);
        }
    }
    if (head) text_free(head);
    if (caption.empty()) {
        // The file's name: the text after the last separator.
        std::string path = text_ishandle(file) ? first_field(content_of(HTEXT(file)))
                                               : std::string(static_cast<const char*>(file));
        size_t slash = path.find_last_of("/\\");
        caption = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    text_addbytes(menu, caption.data(), int64_t(caption.size()));
}

void win_internet_switch() {
    if (g_internet >= 0) return;
    int32_t value = 1;
    if (HTEXT rec = win_read_admin_record()) {
        if (rec_hasfield(rec, kAdminInternet, REC_IDKEY | REC_BODY)) value = rec_getint(rec, kAdminInternet);
        text_free(rec);
    }
    g_internet = value == 0 ? 1 : 0;
}

int win_internet_blocked() { return g_internet == 1; }

void win_internet_reset(int blocked) { g_internet = blocked < 0 ? -1 : blocked ? 1 : 0; }

