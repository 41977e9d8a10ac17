#include "ui/propdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "edit/viewutil.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/winpos.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/mtimer.h"
#include "ui/prop.h"
#include "ui/propchoice.h"
#include "ui/proplist.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "draw/drawline.h"
#include "draw/headstyle.h"
#include "host/geom.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/headstyles.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kButtonKeys[] = {PDO_BUTTON1, 119765, 119766, 119767, 119768};
constexpr uint32_t kTypeRgb = 23582, kTypeFontFace = 10796427, kColourAlpha = 207157230;
uint32_t type_font() {
    static const uint32_t id = id_pack("font");
    return id;
}
constexpr uint32_t kStyleList = 0x1640031, kStyleSilent = 0x2031;
constexpr char kCancelLabel[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";  // キャンセル
constexpr char kRecv[] = "RECV \x90\xDA\x91\xB1(&V)";                   // 接続(&V)
constexpr char kNew[] = "NEW \x90V\x8BK\x8D\xEC\x90\xAC(&N)";           // 新規作成(&N)

struct FOLLOWED {
    uint32_t id = 0, type = 0;
};
FOLLOWED g_followed;

std::string contents(const void* x) {
    if (!x) return {};
    if (text_ishandle(x)) {
        HTEXT t = HTEXT(x);
        return std::string(text_cstr(t), size_t(text_len(t)));
    }
    return static_cast<const char*>(x);
}

bool present(HTEXT opts, uint32_t key) { return opts && rec_gettext(opts, key) != nullptr; }

// A text field of the options up to its line's end; empty when absent.
std::string opt_text(HTEXT opts, uint32_t key) {
    const char* p = opts ? rec_gettext(opts, key) : nullptr;
    if (!p) return {};
    const char* e = p;
    while (*e && *e != '\r' && *e != '\n') e++;
    return std::string(p, size_t(e - p));
}
int32_t opt_int(HTEXT opts, uint32_t key) { return opts ? rec_getint(opts, key) : 0; }

// A group line heads the items below it: bold in the list's own font and size, no frame or
// spacing, whatever the heading styles of documents are.
struct GroupStyles {
    HEADSTYLE style{};
    const HEADSTYLE* table[6];
    GroupStyles() {
        style.size = 100;
        style.flags = HSF_BOLD | HSF_PERCENT | HSF_NOFRAME;
        for (const HEADSTYLE*& p : table) p = &style;
    }
};
const void* group_styles() {
    static GroupStyles g;  // not const: the renderer keeps its brushes in a style
    return g.table;
}

HVIEW make_list(HTEXT items, HWND parent, uint32_t style, HTEXT data) {
    HVIEW v = view_create(items, parent, style, PROPDLG_ID_LIST, uint64_t(reinterpret_cast<uintptr_t>(data)));
    if (!v) return nullptr;
    v->kind = int32_t(VIEWKIND_PROPLIST);
    // The view was made as a document and took a document's heading styles.
    view_head_styles_free(v);
    v->headstyles = group_styles();
    v->noheadstyles = 0;
    v->datarec = data ? text_addref(data) : nullptr;
    view_set_hook(v, prop_dialog_list_hook, nullptr);
    return v;
}

int64_t follow_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_TIMER || int32_t(wparam) != PROPDLG_TIMER_FOLLOW) return 0;
    if (HWND l = GetDlgItem(w, PROPDLG_ID_LIST); l && l->view) prop_panel_follow(l->view);
    return 1;
}

// "ID label", optionally BEL and a further field, into a button line; "--" stays a gap. The
// button's packed id, 0 for a gap or a line without one.
uint32_t button_line(const std::string& value, std::string* line) {
    if (value == "--") {
        *line = "--\n";
        return 0;
    }
    size_t sp = value.find(' ');
    std::string name = value.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : value.substr(sp + 1);
    std::string further;
    if (size_t bel = rest.find('\x07'); bel != std::string::npos) {
        further = rest.substr(bel + 1);
        rest.resize(bel);
    }
    uint32_t id = name.empty() ? 0 : id_pack(name.c_str());
    *line = name + "\t" + rest + (further.empty() ? std::string() : "\t" + further) + "\n";
    return id;
}

// The OK and Cancel row with the extra buttons after Cancel's gap, and its spacer.
HVIEW button_row(HWND pane, HTEXT opts, std::vector<uint32_t>* ids) {
    std::string lines = std::string("OK(b)\tOK\n--\nCANCEL\t") + kCancelLabel + "\n--\n";
    for (uint32_t key : kButtonKeys) {
        const std::string value = opt_text(opts, key);
        if (value.empty()) continue;
        std::string line;
        uint32_t id = button_line(value, &line);
        lines += line;
        if (id && ids->size() < 5) ids->push_back(id);
    }
    HTEXT t = text_newstr(lines.c_str());
    if (!t) return nullptr;
    HVIEW row = dlg_add_buttons(pane, t, 16779282, DLG_ID_OKROW, SIDE_RIGHT);
    text_free(t);
    if (!row) return nullptr;
    text_gotoend(row->text);
    if (HVIEW spacer = view_create(nullptr, pane, 27, 0, 0)) {
        PANELAYOUT pl{};
        pl.side = SIDE_RIGHT;
        pl.width = win_ui_size_pt();
        view_set_layout(spacer, &pl);
    }
    return row;
}

HTEXT items_copy(const void* items) {
    std::string s = contents(items);
    return text_newstr(s.c_str());
}

int silent_run(HTEXT data, const void* items) {
    HWND hidden = win_new_hidden();
    HTEXT copy = items_copy(items);
    HVIEW v = hidden && copy ? make_list(copy, hidden, kStyleSilent, data) : nullptr;
    text_free(copy);
    if (v) {
        prop_load(v);
        prop_commit(v);
        view_destroy(v);
    }
    if (hidden) dlg_close(hidden);
    return 1;
}

// The list asks the pane for room to show every row at once, up to what the work area leaves
// beside the buttons; a longer list scrolls.
void fit_list(HVIEW v, HVIEW row) {
    if (!v || !v->hwnd) return;
    RECT area{};
    win_get_workarea(&area);
    const int pt = win_ui_size_pt(), lh = view_line_height(v);
    const int buttons = row ? row->pane.layout.width + pt : 0;
    const int64_t widest = std::max(0, int(area.right - area.left) * 9 / 10 - buttons);
    const int64_t tallest = std::max(0, int(area.bottom - area.top) * 9 / 10 - 8 * pt);
    // Measured on the widest window it may get, so that no row wraps for want of room; borders
    // and bars show only on a window of some size.
    SetWindowPos(v->hwnd, nullptr, 0, 0, int32_t(std::max<int64_t>(widest, 100)), int32_t(std::max<int64_t>(tallest, 100)),
                 SWP_NOZORDER);
    RECT outer{}, inner{};
    GetWindowRect(v->hwnd, &outer);
    GetClientRect(v->hwnd, &inner);
    // Borders, the left text margin and a line's slack, so the last row is not on the edge.
    const int64_t xw = (outer.right - outer.left) - (inner.right - inner.left) + 2 * pt + lh;
    const int64_t xh = (outer.bottom - outer.top) - (inner.bottom - inner.top) + lh / 2;
    view_layout_reset(v);
    int64_t height = 0, width = 0;
    for (int64_t n = 1; height + xh <= tallest; n++) {
        const DISPLINE* r = view_line(v, n, 1);
        if (!r || !r->len) break;
        DISPLINE copy = *r;
        const int64_t phys = text_physpos(v->text, int64_t(copy.pos));
        height += copy.height ? copy.height : lh;
        width = std::max(width, draw_line(v, phys, text_linestart(v->text, phys), DRAWOP_LAYOUT_X, n, &copy, 0));
    }
    PANELAYOUT pl = v->pane.layout;
    pl.min_width = int32_t(std::clamp<int64_t>(width + xw, 0, widest));
    pl.min_height = int32_t(std::clamp<int64_t>(height + xh, 0, tallest));
    view_set_layout(v, &pl);
}

// The caret to the end of the value of the item it stands on, where typing edits it; a line
// with fewer than four fields keeps it at its start.
void caret_to_value(HVIEW v) {
    HTEXT t = v->text;
    const std::string s = contents(t);
    size_t at = size_t(std::min<int64_t>(text_getcur(t), int64_t(s.size())));
    while (at > 0 && s[at - 1] != '\n') at--;
    const size_t end = std::min(s.find_first_of("\r\n", at), s.size());
    size_t p = at;
    for (int tabs = 0; p < end; p++)
        if (s[p] == '\t' && ++tabs == 3) break;
    if (p >= end) return;
    size_t q = p + 1;
    while (q < end && s[q] != '\t') q++;
    text_setcur(t, int64_t(q));
    caret_sync(v);
}

// The text line (from 0) of the view's caret, and the caret to the start of line n.
int32_t caret_line_of(HVIEW v) {
    caret_to_text(v);
    const std::string s = contents(v->text);
    const int64_t cur = std::min<int64_t>(text_getcur(v->text), int64_t(s.size()));
    return int32_t(std::count(s.begin(), s.begin() + cur, '\n'));
}

void caret_to_line(HVIEW v, int32_t n) {
    const std::string s = contents(v->text);
    size_t at = 0;
    for (; n > 0; n--) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos || e + 1 >= s.size()) break;
        at = e + 1;
    }
    text_setcur(v->text, int64_t(at));
    caret_sync(v);
}

}  // namespace

int64_t prop_dialog_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    HVIEW v = w ? w->view : nullptr;
    if (!v) return 0;
    if (msg == WM_DOCOMMAND && uint32_t(wparam) == DLG_COMMIT) {
        prop_commit(v);
        return 1;
    }
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR) v->propitem = prop_is_typed(v, nullptr) ? 0 : 1;
    return 0;
}

int prop_dialog_flags(HTEXT data, const void* title, const void* description, int flags) {
    return prop_dialog_ex(data, title, description, flags, nullptr);
}

int prop_dialog(HTEXT data, const void* title, const void* description, HTEXT options) {
    return prop_dialog_ex(data, title, description, 0, options);
}

int prop_dialog_ex(HTEXT data, const void* title, const void* description, int flags, HTEXT options) {
    if (!data) return 0;
    HTEXT own = nullptr;
    if (!options) {
        own = options = rec_new();
        if (!options) return 0;
        if (flags & PDF_HEADER) rec_setint(options, PDO_HEADER, 1);
        if (flags & PDF_NAMES) rec_setint(options, PDO_NAMEMODE, 1);
        if (flags & PDF_SILENT) rec_setint(options, PDO_SILENT, 1);
        if (flags & PDF_CHANGES) rec_setint(options, PDO_CHANGES, 1);
        if (flags & PDF_NOINFO) rec_setint(options, PDO_INFO, 0);
        if (flags & PDF_NOOWNER) rec_setint(options, PDO_OWNER, 0);
        if (flags & PDF_STYLE) rec_setint(options, PDO_STYLE, 1);
        if (flags & PDF_RECV) rec_settext(options, PDO_BUTTON1, kRecv);
        else if (flags & PDF_NEW) rec_settext(options, PDO_BUTTON1, kNew);
    }
    if (title) {
        std::string t = contents(title);
        if (size_t e = t.find_first_of("\r\n"); e != std::string::npos) t.resize(e);
        rec_settext(options, PDO_TITLE, t.c_str());
    }
    HTEXT items = prop_normalise(description, rec_getint(options, PDO_NAMEMODE) ? 1 : 0);
    int r = items ? prop_run(data, options, items) : 0;
    text_free(items);
    text_free(own);
    return r;
}

int prop_run(HTEXT data, const void* options, const void* items) {
    if (!data) return 0;
    HTEXT opts = options && text_ishandle(options) ? HTEXT(const_cast<void*>(options)) : nullptr;
    const uint32_t ident = uint32_t(opt_int(opts, PDO_IDENT));
    if (ident && frame_find_by_id(ident)) return 0;
    if (opt_int(opts, PDO_SILENT)) return silent_run(data, items);

    HWND dialog = dlg_new();
    HWND pane = dialog ? dlg_new_pane(dialog) : nullptr;
    if (!pane) {
        if (dialog) DestroyWindow(dialog);
        return 0;
    }
    HTEXT copy = items_copy(items);
    const int32_t level = opt_int(opts, PDO_LEVEL);
    if (!opt_int(opts, PDO_OWNER)) win_set_owner(nullptr);
    if (opt_int(opts, PDO_STYLE)) frame_set(dialog, PDO_STYLE, opt_int(opts, PDO_STYLE));
    if (opts) {
        const std::string title = opt_text(opts, PDO_TITLE);
        dlg_set(dialog, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
        rec_setptr(opts, PDO_WINDOW, dialog);
    } else if (options) {
        dlg_set(dialog, DLG_TITLE, reinterpret_cast<intptr_t>(options));
    }
    if (opt_int(opts, PDO_EMPTYVIEW)) view_create(nullptr, pane, 4, PROPDLG_ID_EMPTY, 0);

    g_followed = {};
    win_hook_add(pane, follow_hook, nullptr);
    SetTimer(pane, PROPDLG_TIMER_FOLLOW, 100);

    std::vector<uint32_t> buttons;
    HVIEW row = button_row(pane, opts, &buttons);
    const std::string help = opt_text(opts, PDO_HELP);
    if (row && help.compare(0, 3, "hed") == 0 && (help.size() == 3 || !std::isalnum(static_cast<unsigned char>(help[3]))))
        tobj_setstr(row->text, PDO_HELP, help.c_str());

    HVIEW list = copy ? make_list(copy, pane, kStyleList, data) : nullptr;
    text_free(copy);
    if (list) {
        list->propnaming = uint8_t((opt_int(opts, PDO_NAMEMODE) & PLN_MODE) | ((opt_int(opts, PDO_HEADER) & 1) ? PLN_HEADER : 0));
        if (opt_int(opts, PDO_CHANGES)) list->listmode |= PLF_CHANGES;
        if (opt_int(opts, PDO_PICKNAME) == 58) list->listmode |= PLF_PICKNAME;
        if (auto hook = reinterpret_cast<WINHOOKPROC>(opts ? rec_getptr(opts, PDO_HOOK) : nullptr))
            view_set_hook(list, hook, data);
        prop_load(list);
        if (!help.empty()) view_set_info_str(list, PDO_HELP, help.c_str());
        if (present(opts, PDO_INFO) && !opt_int(opts, PDO_INFO)) view_set_info(list, PDO_INFO, 0);
        if (level & 7) {
            list->listmode = (list->listmode & ~0x1Cu) | (uint32_t(level & 7) << 2);
            view_layout_reset(list);
        }
        text_rewind(list->text);
        caret_sync(list);
        fit_list(list, row);
    }

    if (present(opts, PDO_PLACE)) cfg_load_winpos(opts, PDO_PLACE, dialog);
    if (const int32_t cmd = opt_int(opts, PDO_PLACECMD)) frame_set(dialog, PDO_PLACECMD, cmd);
    if (ident) frame_set(dialog, PDO_IDENT, ident);
    dlg_show(dialog);
    if (list) {
        SetFocus(list->hwnd);
        if (!present(opts, PDO_ITEM) || !prop_goto_item(list, uint32_t(opt_int(opts, PDO_ITEM))))
            if (const int32_t line = opt_int(opts, PDO_LINE); line > 0) caret_to_line(list, line);
        caret_to_value(list);
    }

    int result = 0;
    for (;;) {
        const int64_t r = dlg_run_once(dialog);
        if (!IsWindow(dialog) || r == -1 || r == DLG_CANCEL) break;  // a script out of answers cancels too
        if (r == DLG_OK) {
            if (opts && list) rec_setint(opts, PDO_LINE, caret_line_of(list));
            result = 1;
            break;
        }
        bool extra = false;
        for (uint32_t id : buttons) extra |= r == int64_t(id);
        if (extra) {
            result = int(r);
            break;
        }
    }
    if (result && IsWindow(dialog)) {
        frame_cmd_views(dialog);
        if (opts && list && IsWindow(list->hwnd)) rec_setint(opts, PDO_ITEM, prop_cur_int(list, PROPK_ID));
    }
    if (IsWindow(dialog)) {
        if (opts) cfg_save_winpos(opts, PDO_PLACE, dialog);
        KillTimer(pane, PROPDLG_TIMER_FOLLOW);
        dlg_close(dialog);
    }
    if (opts) rec_setint(opts, PDO_WINDOW, 0);
    g_followed = {};
    mac_colorpanel_close();
    mac_fontpanel_close();
    return result;
}

// ---- The panel follower ----

void prop_panel_follow_item(uint32_t id, uint32_t type) { g_followed = {id, id ? type : 0}; }

uint32_t prop_panel_followed() { return g_followed.id; }

void prop_panel_follow(HVIEW v) {
    if (!v || !v->text || !g_followed.id) return;
    const uint32_t id = uint32_t(prop_cur_int(v, PROPK_ID));
    if (id != g_followed.id) {
        g_followed = {};
        return;
    }
    const uint32_t type = uint32_t(prop_cur_int(v, PROPK_TYPE));
    if (type == kTypeRgb && g_followed.type == kTypeRgb && mac_colorpanel_visible()) {
        const uint32_t panel = mac_colorpanel_get();
        const char* value = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE));
        uint32_t now = 0;
        const char* end = value ? color_value_parse(value, COLOR_DECIMAL, &now) : nullptr;
        if (end && end != value && now == panel) return;
        std::string s = id == kColourAlpha ? std::to_string(panel) : std::to_string(int32_t(panel));
        prop_paste_colour(v, kTypeRgb, s.c_str());
        return;
    }
    if ((type == type_font() || type == kTypeFontFace) && g_followed.type == type_font() && mac_fontpanel_visible()) {
        HTEXT font = mac_fontpanel_get();
        if (!font) return;
        const std::string facetext = opt_text(font, FONTREC_FACE), sizetext = opt_text(font, FONTREC_SIZE);
        const char* face = present(font, FONTREC_FACE) ? facetext.c_str() : nullptr;
        const char* size = present(font, FONTREC_SIZE) ? sizetext.c_str() : nullptr;
        int64_t n = 0;
        const char* value = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE));
        const char* f = value ? text_fieldptr(value, &n) : nullptr;
        std::string cur = f ? std::string(f, size_t(n)) : std::string();
        if (face && cur != face) {
            prop_cur_set(v, PROPK_VALUE, reinterpret_cast<intptr_t>(face));
            prop_post_cmd(v, PROPEV_CHANGED);
        }
        // The size item on the next line, unless its value is a percentage.
        HTEXT t = v->text;
        const std::string all = contents(t);
        const size_t here = size_t(text_getcur(t));
        const size_t eol = all.find('\n', here);
        if (size && eol != std::string::npos && eol + 1 < all.size()) {
            const size_t next = eol + 1;
            std::string line = all.substr(next, all.find_first_of("\r\n", next) - next);
            std::vector<std::string> f;
            for (size_t at = 0;;) {
                size_t tab = line.find('\t', at);
                f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
                if (tab == std::string::npos) break;
                at = tab + 1;
            }
            if (f.size() >= 4 && id_ofstr(f[1].c_str()) == FONTREC_SIZE && f[3].find('%') == std::string::npos && f[3] != size) {
                text_setcur(t, int64_t(next));
                caret_sync(v);
                prop_cur_set(v, PROPK_VALUE, reinterpret_cast<intptr_t>(size));
                prop_post_cmd(v, PROPEV_CHANGED);
                text_setcur(t, int64_t(here));
                caret_sync(v);
            }
        }
        text_free(font);
    }
}
