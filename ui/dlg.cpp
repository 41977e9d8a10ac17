#include "edit/vcmd.h"
#include "ui/dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "base/mem.h"
#include "draw/drawlist.h"
#include "frame/apptarget.h"
#include "markup/htmlroads.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/modal.h"
#include "host/mouse.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/undo.h"
#include "edit/searchroads.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/uimetrics.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/clip.h"
#include "text/path.h"
#include "host/shell.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "view/imeroads.h"
#include "view/smartroads.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

const char DLG_VERUP_PAGE[] = "https://vorevovo.example/update";
const char APP_NAME[] = "vorevovo";
const char APP_VERSION[] = "0.1.0";
const char APP_BUILD_DATE[] = __DATE__;

namespace {

// The text's lines without their line ends, and where each starts (logical offsets).
std::vector<std::string> lines_of(HTEXT t, std::vector<int64_t>* starts) {
    std::vector<std::string> out;
    if (!t) return out;
    // Read without moving the gap: the renderer asks while a layout holds physical positions.
    const std::string all = text_range_string(t, 0, text_len(t));
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size();
        std::string line = all.substr(at, e - at);
        if (starts) starts->push_back(int64_t(at));
        at = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace

std::vector<std::string> dlg_text_lines(HTEXT t) { return lines_of(t, nullptr); }

namespace {

DLGNEWPROC g_dlgnew = nullptr;
// The dialogs whose loops run now, innermost last.
std::vector<HWND> g_modal;
// Ticked check boxes and radio buttons of button rows, and the buttons greyed out, by row window.
std::map<HWND, std::set<uint32_t>> g_checked;
std::map<HWND, std::set<uint32_t>> g_disabled;

// "ダイアログは、最後に開いた順から閉じてください\n"
const char kNotInnermost[] =
    "\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xCD\x81" "A\x8D\xC5\x8C\xE3\x82\xC9\x8AJ\x82\xA2\x82\xBD\x8F\x87\x82\xA9\x82"
    "\xE7\x95\xC2\x82\xB6\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n";
// "キャンセル"
const char kCancelLabel[] = "\x83L\x83\x83\x83\x93\x83Z\x83\x8B";

// ---- Button lines ----

struct BUTTON {
    uint32_t id = 0;
    bool isdefault = false, checkbox = false, radio = false, gap = false;
    std::string label;
    int64_t start = 0;  // where its line starts in the text
};

std::vector<BUTTON> read_buttons(HTEXT t) {
    std::vector<BUTTON> out;
    std::vector<int64_t> starts;
    const std::vector<std::string> lines = lines_of(t, &starts);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        BUTTON b;
        b.start = starts[i];
        if (line == "--") {
            b.gap = true;
            out.push_back(b);
            continue;
        }
        size_t tab = line.find('\t');
        std::string name = line.substr(0, tab);
        size_t paren = name.find('(');
        if (paren != std::string::npos) {
            std::string mark = name.substr(paren);
            b.isdefault = mark == "(b)";
            // "(cb ...)" and "(rb ...)" may name a bound field; the caller binds it.
            b.radio = mark.rfind("(rb", 0) == 0;
            b.checkbox = mark.rfind("(cb", 0) == 0 || b.radio;
            name.resize(paren);
        }
        b.id = name.empty() ? 0 : id_pack(name.c_str());
        if (tab != std::string::npos) {
            // A field after the label (a check box's settings key) is not shown.
            size_t end = line.find('\t', tab + 1);
            b.label = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
        }
        out.push_back(b);
    }
    return out;
}

// The text line of the text's cursor.
int64_t cursor_line(HTEXT t) {
    if (!t) return 0;
    const std::string before = text_range_string(t, 0, std::clamp<int64_t>(text_getcur(t), 0, text_len(t)));
    return std::count(before.begin(), before.end(), '\n');
}

// The access character of a label ("&" and the character), upper case; 0 when none.
int access_key(const std::string& label) {
    for (size_t i = 0; i + 1 < label.size(); i++) {
        unsigned char c = static_cast<unsigned char>(label[i]);
        if (c >= 0x81 && c <= 0xFC && !(c >= 0xA0 && c <= 0xDF)) {
            i++;
            continue;
        }
        if (c == '&') {
            unsigned char k = static_cast<unsigned char>(label[i + 1]);
            return k >= 'a' && k <= 'z' ? k - 32 : k;
        }
    }
    return 0;
}

// The label as shown: its "&(icon n)" prefix taken off as the icon, "&&" as one "&", the "&" of
// the access character taken out (its byte noted).
void shown_of(const std::string& label, DLGBUTTONLOOK* out) {
    size_t from = 0;
    out->icon = 0;
    if (label.rfind("&(icon ", 0) == 0)
        if (size_t close = label.find(')'); close != std::string::npos) {
            out->icon = std::max(0, std::atoi(label.c_str() + 7));
            from = close + 1;
        }
    out->caption.clear();
    out->access = -1;
    for (size_t i = from; i < label.size(); i++) {
        unsigned char c = static_cast<unsigned char>(label[i]);
        if (c >= 0x81 && c <= 0xFC && !(c >= 0xA0 && c <= 0xDF) && i + 1 < label.size()) {
            out->caption += label[i];
            out->caption += label[++i];
            continue;
        }
        if (c == '&' && i + 1 < label.size()) {
            if (label[i + 1] == '&') {
                out->caption += '&';
                i++;
                continue;
            }
            if (std::isalnum(static_cast<unsigned char>(label[i + 1]))) {
                if (out->access < 0) out->access = int64_t(out->caption.size());
                continue;
            }
        }
        out->caption += label[i];
    }
}

std::string caption(const std::string& label) {
    DLGBUTTONLOOK b;
    shown_of(label, &b);
    return b.caption;
}

HWND frame_of(HWND w) {
    for (HWND p = w; p; p = GetParent(p))
        if (win_get_framerec(p)) return p;
    return nullptr;
}

// A button was chosen: a check box toggles, any other ends the loop (or, in a frame that keeps
// running, goes to it as a command).
void choose(HWND row, const BUTTON& b) {
    if (b.gap || !b.id) return;
    if (auto off = g_disabled.find(row); off != g_disabled.end() && off->second.count(b.id)) return;
    if (b.checkbox) {
        std::set<uint32_t>& s = g_checked[row];
        if (b.radio) {
            // One radio button of a row is on: the chosen one.
            for (const BUTTON& o : read_buttons(row->view ? row->view->text : nullptr))
                if (o.radio) s.erase(o.id);
            s.insert(b.id);
        } else if (!s.erase(b.id)) {
            s.insert(b.id);
        }
        InvalidateRect(row, nullptr);
        // The pane learns of the change as it learns of a field's.
        if (HWND parent = GetParent(row)) PostMessage(parent, WM_CHILDNOTIFY, 238808, int64_t(intptr_t(row)));
        return;
    }
    HWND frame = frame_of(row);
    FRAMEINFO* r = win_get_framerec(frame);
    // Only a dialog's buttons end its modal loop; the editor's frames are not made by kind and
    // run the command.
    const bool dialog = r && (r->flags & FI_BY_KIND) && !(r->flags & FI_DOCFRAME);
    if (r && !dialog)
        PostMessage(frame, WM_DOCOMMAND, b.id, 0);
    else
        dlg_end_modal(frame, b.id);
}

int pitch_of(HVIEW v) { return view_line_height(v) * 3 / 2 + 2; }

// A row at the bottom of a pane, or one the frame's bar layout places (it has no side of its
// own: the toolbar and the rows above and below the text), has its buttons side by side.
bool across_of(HVIEW v) {
    const int32_t side = v->pane.layout.side;
    return side == int32_t(SIDE_BOTTOM) || side == 0;
}

int scale_of(HWND w) { return w->posscale > 0 ? w->posscale : 1; }

// The width of a caption in pixels.
int width_of(HWND w, HDC dc, const std::string& s) {
    SIZE size{};
    GetTextExtentPoint(dc, s.data(), int(s.size()), &size);
    int scale = scale_of(w);
    return int((size.cx + scale - 1) / scale);
}

// The button drawn at the client point, as the renderer placed the row's cells; false between
// buttons and past the last one.
bool button_at(HVIEW v, POINT pt, BUTTON* out) {
    if (!v->text) return false;
    int64_t start = -1;
    if (draw_list_side_by_side(v)) {
        for (int64_t n = std::max<int64_t>(v->toprow, 1); n < INT32_MAX; n++) {
            const DISPLINE* r = view_line(v, n, 1);
            if (!r) break;
            int32_t l = 0, t = 0, rr = 0, b = 0;
            if (!draw_list_item_rect(v, n, &l, &t, &rr, &b)) continue;
            // Inside the button's frame, not the space around it.
            const int32_t in = DLG_BUTTON_INSET;
            if (pt.x < l + in || pt.x >= rr - in || pt.y < t + in || pt.y >= b - in) continue;
            start = text_bol(v->text, int64_t(r->pos));
            break;
        }
    } else if (const int64_t at = view_pos_from_point(v, &pt); at >= 0) {
        start = text_bol(v->text, at);
    }
    if (start < 0) return false;
    for (const BUTTON& b : read_buttons(v->text))
        if (b.start == start && !b.gap) {
            *out = b;
            return true;
        }
    return false;
}

// The button view's own handling of picks, Space, clicks and painting.
int64_t button_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HVIEW v = w->view;
    if (!v) return 0;
    switch (msg) {
    case WM_DESTROY:
        g_checked.erase(w);
        g_disabled.erase(w);
        return 0;
    case WM_VIEWOP:
        if (wparam == LIST_OP_PICK) {
            for (const BUTTON& b : read_buttons(v->text))
                if (b.id == uint32_t(lparam)) {
                    choose(w, b);
                    break;
                }
            return 1;
        }
        return 0;
    // Space reaches a bar as the character; its key-down only is swallowed.
    case WM_KEYDOWN: return wparam == VK_SPACE ? 1 : 0;
    case WM_CHAR: return wparam == ' ' ? dlg_button_choose(v) : 0;
    case WM_LBUTTONDOWN: {
        BUTTON b;
        if (button_at(v, mac_mouse_point(lparam), &b)) choose(w, b);
        return 1;
    }
    default: return 0;
    }
}

// A label is a list of its caption lines: the pointer neither picks nor marks one.
int64_t label_hook(HWND, uint32_t msg, uint64_t, int64_t, void*) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP: case WM_MOUSEMOVE: case WM_RBUTTONDOWN: return 1;
    default: return 0;
    }
}

bool is_button_view(HVIEW v) { return v && view_hook_userdata(v, button_hook) == 1; }
bool is_label_view(HVIEW v) { return v && view_hook_userdata(v, label_hook) == 1; }

// A label's lines are laid out and drawn as a menu's: the caption after the TAB, its access
// character underlined, no line current.
void make_label(HVIEW v) {
    view_set_hook(v, label_hook, reinterpret_cast<void*>(1));
    v->kind = int32_t(VIEWKIND_MENU);
    v->caretdisp = 0;
    view_layout_reset(v);
}

// The cell of a button across a row, as the line renderer places it: its caption and icon, a
// line's height on each side and the space to the next (a check box's a little more); a gap a
// line's height.
int32_t look_width(HVIEW v, HDC dc, const DLGBUTTONLOOK& look) {
    const int lh = view_line_height(v);
    if (look.gap) return lh;
    return width_of(v->hwnd, dc, look.caption) + 2 * lh + 4 + (look.checkbox ? 4 : 0) + (look.icon ? lh : 0);
}

int32_t cell_width(HVIEW v, HDC dc, const BUTTON& b) {
    DLGBUTTONLOOK look;
    shown_of(b.label, &look);
    look.gap = b.gap;
    look.checkbox = b.checkbox;
    return look_width(v, dc, look);
}

// The size a button row wants: a column of its buttons on the right (a band each, gaps too), a
// line of them at the bottom.
void size_buttons(HVIEW v) {
    const int lh = view_line_height(v), pitch = pitch_of(v);
    HDC dc = GetDC(v->hwnd);
    int wide = 0, across = 4, down = 4;
    for (const BUTTON& b : read_buttons(v->text)) {
        across += cell_width(v, dc, b);
        down += pitch;
        if (!b.gap) wide = std::max(wide, cell_width(v, dc, b) + (b.checkbox ? 2 * lh : 0));
    }
    ReleaseDC(v->hwnd, dc);
    // The layout's final row after the buttons takes a line.
    down += v->linepitch > 0 ? v->linepitch : lh;
    // One extent only, so the row spans its whole side and the rest of the pane keeps the
    // space beside it; the other extent is the least the pane must give.
    PANELAYOUT pl = v->pane.layout;
    if (pl.side == int32_t(SIDE_BOTTOM)) {
        pl.width = 0;
        pl.height = pitch + 4;
        pl.min_width = across;
        pl.min_height = 0;
    } else {
        pl.width = wide + 4;
        pl.height = 0;
        pl.min_width = 0;
        pl.min_height = down;
    }
    view_set_layout(v, &pl);
}

HVIEW make_view(const void* text, HWND pane, uint32_t style, int id, int32_t side, int32_t width, int32_t height) {
    HVIEW v = view_create(text, pane, style, id, 0);
    if (!v) return nullptr;
    PANELAYOUT pl{};
    pl.side = side;
    pl.width = width;
    pl.height = height;
    view_set_layout(v, &pl);
    return v;
}

int row_id(uint32_t key) {
    switch (key) {
    case DLG_ROW_UP: return ID_ROW_UP;
    case DLG_ROW_DOWN: return ID_ROW_DOWN;
    case DLG_ROW_TOOL: return ID_TOOLBAR;
    default: return 0;
    }
}

HWND pane_of(HWND dialog) {
    if (HWND p = GetDlgItem(dialog, ID_TEXTPANE)) return p;
    for (int i = 0; i < 6; i++)
        if (HWND s = frame_split_pane(dialog, ID_SPLIT0 + i))
            if (HWND p = GetDlgItem(s, ID_TEXTPANE)) return p;
    return nullptr;
}

HWND find_part(HWND dialog, int id) {
    if (!dialog) return nullptr;
    if (HWND w = GetDlgItem(dialog, id)) return w;
    HWND pane = pane_of(dialog);
    return pane ? GetDlgItem(pane, id) : nullptr;
}

}  // namespace

void dlg_fit_buttons(HVIEW row) {
    if (row && row->hwnd && row->text) size_buttons(row);
}

// ---- The builder ----

HWND dlg_new() { return g_dlgnew ? g_dlgnew() : frame_new(KIND_DIALOG); }

DLGNEWPROC dlg_setnew(DLGNEWPROC proc) {
    DLGNEWPROC old = g_dlgnew;
    g_dlgnew = proc;
    return old;
}

HWND dlg_new_pane(HWND dialog) {
    if (!dialog) return nullptr;
    HWND parent = dialog;
    FRAMEINFO* r = win_get_framerec(dialog);
    if (r)
        if (HWND split = frame_split_pane(dialog, ID_SPLIT0 + r->text_pane)) parent = split;
    HWND pane = win_create_child("textpane", parent, 0x1010000, ID_TEXTPANE);
    if (r) frame_focus_pane0(parent);
    return pane;
}

HVIEW dlg_add_label(HWND pane, const char* lines, int id, int32_t side, uint32_t style) {
    if (!pane || !lines) return nullptr;
    HTEXT lt = text_newstr(lines);
    if (!lt) return nullptr;
    HVIEW v = make_view(lt, pane, style, id, side, 0, 0);
    text_free(lt);
    if (!v) return nullptr;
    make_label(v);
    // As wide as its longest caption and a little room, one line high per caption.
    HDC dc = GetDC(v->hwnd);
    int wide = 0, n = 0;
    for (const std::string& line : dlg_text_lines(v->text)) {
        size_t tab = line.find('\t');
        wide = std::max(wide, width_of(v->hwnd, dc, caption(tab == std::string::npos ? line : line.substr(tab + 1))));
        n++;
    }
    ReleaseDC(v->hwnd, dc);
    PANELAYOUT pl = v->pane.layout;
    pl.width = wide + 6;
    pl.height = std::max(1, n) * view_line_height(v) + 4;
    view_set_layout(v, &pl);
    return v;
}

HVIEW dlg_add_buttons(HWND pane, HTEXT buttons, uint32_t style, int id, int32_t side) {
    if (!pane || !buttons) return nullptr;
    HVIEW v = make_view(buttons, pane, style, id, side, 0, 0);
    if (!v) return nullptr;
    v->kind = DLG_KIND_BAR;
    text_rewind(buttons);
    view_set_hook(v, button_hook, reinterpret_cast<void*>(1));
    v->colorsok = 0;  // its paper is the face
    size_buttons(v);
    return v;
}

namespace {
HVIEW okcancel(HWND pane, const char* ok, uint32_t style, int id, int32_t side) {
    if (!pane) return nullptr;
    std::string lines = std::string("OK(b)\t") + ok + "\n--\nCANCEL\t" + kCancelLabel + "\n--\n";
    HTEXT t = text_newstr(lines.c_str());
    HVIEW v = dlg_add_buttons(pane, t, style, id, side);
    text_free(t);
    return v;
}
}  // namespace

HVIEW dlg_add_okcancel(HWND pane) {
    HVIEW v = okcancel(pane, "OK", 16779282, DLG_ID_OKROW, SIDE_RIGHT);
    if (!v) return nullptr;
    text_gotoend(v->text);
    make_view(nullptr, pane, 27, 0, SIDE_RIGHT, win_ui_size_pt(), 0);
    return v;
}

HVIEW dlg_add_radio_list(HWND pane, const char* lines, uint32_t checked, int id, const char* help) {
    if (!pane || !lines) return nullptr;
    HTEXT t = text_newstr(lines);
    if (!t) return nullptr;
    if (checked && menu_find(t, checked)) menu_cur_set_state(t, MS_RADIO | MS_CHECKED);
    text_rewind(t);
    if (help) tobj_setstr(t, 2239356292u, help);  // the part's help topic
    HVIEW v = view_create(t, pane, 2071, id, 0);
    text_free(t);
    if (!v) return nullptr;
    // A pick ticks the line, as in a menu.
    v->kind = int32_t(VIEWKIND_MENU);
    v->menurole = 22;
    v->role = 22;
    v->caretdisp = 0;
    view_layout_reset(v);
    SIZE sz{};
    view_fit_content(v, &sz, 0);
    PANELAYOUT pl{};
    pl.side = int32_t(SIDE_TOP);
    pl.height = sz.cy + view_line_height(v) / 2;
    view_set_layout(v, &pl);
    return v;
}

HVIEW dlg_add_okcancel_wide(HWND pane) { return okcancel(pane, "  OK  ", 16779284, DLG_ID_OKROW_WIDE, SIDE_BOTTOM); }

int dlg_set(HWND dialog, uint32_t key, intptr_t value) {
    if (!dialog) return 0;
    const void* x = reinterpret_cast<const void*>(value);
    switch (key) {
    case DLG_TITLE: {
        int64_t n = 0;
        const char* p = x ? text_fieldptr(x, &n) : nullptr;
        uint16_t* w = p ? code_mbtowdupn(p, n) : nullptr;
        SetWindowText(dialog, w);
        mem_free(w);
        frame_sync_title(dialog);
        return 1;
    }
    // The procedure (or the forced answer) goes in lParam; wParam is the hook's user data.
    case DLG_HOOK_FRONT: return int(SendMessage(dialog, WM_HOOKPREPEND, 0, value));
    case DLG_HOOK_FORCE: return int(SendMessage(dialog, WM_HOOKSETFLAG, 0, value));
    case DLG_HOOK_BACK: return int(SendMessage(dialog, WM_HOOKAPPEND, 0, value));
    case DLG_KEY_LIST:
    case DLG_KEY_LIST2:
    case DLG_ROW_UP:
    case DLG_ROW_DOWN:
    case DLG_ROW_TOOL: {
        bool list = key == DLG_KEY_LIST || key == DLG_KEY_LIST2;
        int id = list ? (key == DLG_KEY_LIST ? ID_MENUBAR : 30011) : row_id(key);
        HWND part = find_part(dialog, id);
        if (!x) {
            if (part) DestroyWindow(part);
            return 1;
        }
        HTEXT t = text_ishandle(x) ? HTEXT(x) : text_newstr(x);
        HTEXT own = t == x ? nullptr : t;
        HVIEW v = part ? part->view : nullptr;
        if (v && v->text) {
            // The part's own text is already in place: clearing it first would empty it.
            if (t != v->text) {
                text_clear(v->text);
                text_addtext(v->text, t);
                // The lines came in before the old top row's place, which moved the top to the
                // end: the part shows its new lines from the first.
                v->toprow = 1;
                v->vc.toppx = 0;
            }
            if (!list) view_reload(v);
        } else if (list) {
            v = view_create(t, dialog, 2071, id, 0);
        } else {
            v = view_create(t, dialog, 16779297, id, 0);
            if (v) {
                v->kind = DLG_KIND_BAR;
                view_set_hook(v, button_hook, reinterpret_cast<void*>(1));
                v->colorsok = 0;  // its paper is the face
            }
        }
        if (v) {
            if (v->text) text_rewind(v->text);
            caret_goto_line(v, 0);
        }
        if (own) text_free(own);
        return 1;
    }
    default: return 0;
    }
}

int dlg_setf(HWND dialog, uint32_t key, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    HTEXT t = text_vformatf(fmt, ap);
    va_end(ap);
    int r = dlg_set(dialog, key, reinterpret_cast<intptr_t>(t));
    text_free(t);
    return r;
}

HTEXT dlg_get_text(HWND dialog, uint32_t key) {
    int id;
    switch (key) {
    case DLG_ROW_UP: id = ID_ROW_UP; break;
    case DLG_ROW_DOWN: id = ID_ROW_DOWN; break;
    case DLG_ROW_TOOL: id = ID_TOOLBAR; break;
    case DLG_KEY_LIST: id = ID_MENUBAR; break;
    case DLG_KEY_LIST2_TEXT: id = 30011; break;
    default: return nullptr;
    }
    HWND part = find_part(dialog, id);
    return part && part->view ? part->view->text : nullptr;
}

int dlg_show(HWND dialog) {
    if (!dialog) return 0;
    FRAMEINFO* r = win_get_framerec(dialog);
    int result;
    if (r && r->place_cmd) {
        HWND f = GetFocus();
        text_road(search_roads.place_dialog, dialog, f && f->view ? f->view->text : nullptr, r->place_cmd, 0u);
        ShowWindow(dialog, SW_SHOWNORMAL);
        result = 1;
    } else {
        result = frame_show(dialog, 0);
    }
    if (win_is_frame_class(dialog)) return frame_cmd(dialog, 27595204, 0) || result;
    frame_cmd(dialog, 27595204, 0);
    uint32_t cmd = 30484 + ((r && r->active_pane <= 3) ? r->active_pane : 0);
    frame_bars_cmd(dialog, cmd, 0);
    return result;
}

int dlg_close(HWND dialog) {
    if (!dialog) return 0;
    if (win_owner_set()) {
        PostMessage(dialog, WM_CLOSE, 0, 0);
        return 1;
    }
    return DestroyWindow(dialog);
}

void dlg_open_verup_page() { app_shell_open(DLG_VERUP_PAGE); }

// ---- The about dialog ----

namespace {
std::string contents_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// A place as text, freed after use; empty when unknown.
std::string taken(HTEXT t) {
    std::string s = contents_of(t);
    text_free(t);
    return s;
}
}  // namespace

int64_t dlg_about() {
    HWND d = dlg_new();
    HWND pane = dlg_new_pane(d);
    if (!pane) {
        if (d) DestroyWindow(d);
        return -1;
    }
    // バージョン情報
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>("\x83o\x81[\x83W\x83\x87\x83\x93\x8F\xEE\x95\xF1"));
    const bool qk = app_ui_state() & 0x2;
    HVIEW row = dlg_add_okcancel(pane);
    if (row && row->text) {
        tobj_setstr(row->text, 2239356292, "hed:about");
        text_gotoend(row->text);
        // OPEN\t&QKフォルダを開く, OPENQK\tQ&K設定フォルダを開く, COPY\t情報のコピー(&C)
        text_addtext(row->text, "OPEN\t&QK\x83t\x83H\x83\x8B\x83_\x82\xF0\x8AJ\x82\xAD\n");
        if (qk) text_addtext(row->text, "OPENQK\tQ&K\x90\xDD\x92\xE8\x83t\x83H\x83\x8B\x83_\x82\xF0\x8AJ\x82\xAD\n");
        text_addtext(row->text, "COPY\t\x8F\xEE\x95\xF1\x82\xCC\x83R\x83s\x81[(&C)\n");
        size_buttons(row);
    }
    const std::string ime = taken(mac_input_source());
    const std::string info = std::string("    ") + APP_NAME + "\n      version " + APP_VERSION +
                             "\nBinary: x86 64bit\nIME: \"" + ime + "\"    \n\n";
    HTEXT body = text_newstr(info.c_str());
    HVIEW bv = body ? view_create(body, pane, 21299202, ID_FIELD_FIRST, 0) : nullptr;
    if (bv) {
        SIZE sz{};
        view_fit_content(bv, &sz, 0);
        PANELAYOUT pl{};
        pl.side = int32_t(SIDE_TOP);
        pl.width = sz.cx + 4 * view_line_height(bv);
        pl.height = sz.cy + view_line_height(bv);
        view_set_layout(bv, &pl);
    }
    text_free(body);
    dlg_show(d);
    int64_t r;
    for (;;) {
        r = dlg_run_once(d);
        if (r == -1 || r == DLG_OK || r == DLG_CANCEL || r == DLG_ABOUT_COPY || !IsWindow(d)) break;
        if (r == DLG_ABOUT_OPEN) app_shell_open(taken(path_app_folder()).c_str());
        else if (r == DLG_ABOUT_OPENQK && qk) app_shell_open(taken(cfg_folder_current()).c_str());
    }
    if (r == DLG_ABOUT_COPY) {
        const std::string app = taken(path_app_folder()), cfg = qk ? taken(cfg_folder_current()) : std::string();
        // クリップボードに %s をコピーしました
        statmsg_printf("\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xC9 %s \x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD",
                       app.c_str());
        // QKフォルダ: and QK設定フォルダ:
        std::string all = app + "\nQK\x83t\x83H\x83\x8B\x83_: " + app + "\n";
        if (qk) all += "QK\x90\xDD\x92\xE8\x83t\x83H\x83\x8B\x83_: " + cfg + "\n";
        all += std::string(APP_NAME) + " (ver: " + APP_VERSION + ")(build-date: " + APP_BUILD_DATE + ")(debug: 0)\n";
        all += "ime: " + ime + "\n";
        if (HTEXT t = text_newstr(all.c_str())) {
            clip_copy_text(t);
            text_free(t);
        }
    }
    if (IsWindow(d)) dlg_close(d);
    return r;
}

// ---- Running ----

int64_t dlg_run_once(HWND dialog) {
    g_modal.push_back(dialog);
    int64_t r = mac_run_modal(dialog);
    g_modal.pop_back();
    return r;
}

int dlg_run(HWND dialog) {
    if (!dialog) return 0;
    dlg_show(dialog);
    HWND f = GetFocus();
    if (!f || !f->view || !IsChild(dialog, f))
        if (HWND pane = pane_of(dialog)) win_focus_first_in(pane, ID_FIELD_FIRST, ID_FIELD_LAST);
    for (;;) {
        int64_t r = dlg_run_once(dialog);
        // A script that ran out of answers is a cancel, so a test cannot hang here.
        if (r == -1 || r == DLG_CANCEL || !IsWindow(dialog)) return 0;
        if (r == DLG_OK) {
            frame_cmd_views(dialog);
            return 1;
        }
    }
}

HWND dlg_modal_owner() { return g_modal.empty() ? nullptr : g_modal.back(); }

int dlg_end_modal(HWND frame, int64_t code) {
    if (!frame) return 0;
    if (!g_modal.empty() && g_modal.back() != frame &&
        std::find(g_modal.begin(), g_modal.end(), frame) != g_modal.end()) {
        win_trace_show("%s", kNotInnermost);
        return 0;
    }
    return mac_end_modal(frame, code);
}

int dlg_end_modal_of(HWND w, int64_t code) { return dlg_end_modal(frame_of(w), code); }

int dlg_any_open() { return !g_modal.empty() || frame_active_dialog ? 1 : 0; }

int pane_cmd_views(HWND pane) {
    if (!pane) return 0;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessage(c, WM_DOCOMMAND, DLG_COMMIT, 0);
    return 1;
}

int frame_cmd_views(HWND frame) {
    HWND split = frame_active_split(frame);
    HWND pane = split ? GetDlgItem(split, ID_TEXTPANE) : nullptr;
    if (!pane) pane = pane_of(frame);
    if (pane) return pane_cmd_views(pane);
    HWND tb = split ? GetDlgItem(split, ID_TABBAR) : nullptr;
    if (!tb) return 0;
    for (HWND tab = GetWindow(tb, GW_CHILD); tab; tab = GetWindow(tab, GW_HWNDNEXT))
        if (tab->id >= ID_TAB_FIRST && tab->id <= ID_TAB_LAST) pane_cmd_views(tab);
    return 1;
}

// ---- The input dialog ----

HWND dlg_new_input(const void* title, const void* label, HTEXT text) {
    HWND d = dlg_new();
    HWND pane = dlg_new_pane(d);
    if (!pane) {
        if (d) DestroyWindow(d);
        return nullptr;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title));
    frame_set(d, DLG_PLACE, 74607);
    dlg_add_okcancel(pane);
    HTEXT lt = text_newf("1\t%cs(&N):\n", label ? label : "");
    HVIEW lv = make_view(lt, pane, 42, DLG_ID_LABEL, SIDE_TOP, 0, 0);
    if (lv) {
        PANELAYOUT pl = lv->pane.layout;
        pl.height = view_line_height(lv) + 4;
        view_set_layout(lv, &pl);
        make_label(lv);
    }
    text_free(lt);
    HVIEW fv = make_view(text, pane, 18087937, ID_FIELD_FIRST, SIDE_TOP, 0, 0);
    if (fv) {
        undo_enable(text);
        int c = std::max(1, view_line_height(fv) / 2);
        int width = 20 * c;
        if (text && text_len(text) > 0) {
            SIZE s{};
            view_fit_content(fv, &s, 0);
            if (20 * c < s.cx) width = s.cx + 3 * c;
        }
        PANELAYOUT pl = fv->pane.layout;
        pl.width = width;
        pl.height = view_line_height(fv) + 6;
        view_set_layout(fv, &pl);
    }
    return d;
}

HWND dlg_new_input_lf(const void* title, const void* label, HTEXT text) {
    HWND d = dlg_new_input(title, label, text);
    HWND row = find_part(d, DLG_ID_OKROW);
    if (row && row->view && row->view->text) {
        text_gotoend(row->view->text);
        text_addtext(row->view->text, "LF\t\x89\xFC\x8Ds(&M)\n");  // LF\t改行(&M)
        size_buttons(row->view);
    }
    return d;
}

int dlg_input(const void* title, const void* label, HTEXT text) {
    HWND d = dlg_new_input(title, label, text);
    if (!d) return 0;
    int r = dlg_run(d);
    dlg_close(d);
    return r;
}

int dlg_loop_do(HWND, int64_t, int64_t) {
    // "dialogloopdoは未対応となります。\n"
    win_trace_show("%s", "dialogloopdo\x82\xCD\x96\xA2\x91\xCE\x89\x9E\x82\xC6\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81" "B\n");
    return 0;
}

int win_trace_stub() { return dlg_loop_do(nullptr, 0, 0); }

// ---- Commands and keys ----

int64_t dlg_cmd(HWND w, FRAMEINFO* rec, uint32_t msg, uint64_t wparam, int64_t lparam) {
    uint32_t cmd = uint32_t(wparam);
    HWND child = reinterpret_cast<HWND>(lparam);
    if (msg == WM_DOCOMMAND) {
        switch (cmd) {
        case 897395:
            if (!child) return 0;
            frame_cmd(w, 897395, lparam);
            return 1;
        case 11073481: case 32847863: case 1182523069: case 1182523096:
        case 1406497523: case 1406510804: case 1406513165:
            frame_bars_cmd(w, cmd, 0);
            return 1;
        default:
            if (rec && !(rec->flags & FI_DOCFRAME)) {
                dlg_end_modal(w, cmd);
                return 1;
            }
            return 0;
        }
    }
    if (msg == WM_CHILDCMD) {
        if (cmd == 9077382 && !(rec && (rec->flags2 & FI2_EDITOR))) {
            MSG m{};
            m.hwnd = GetFocus();
            m.message = WM_KEYDOWN;
            m.wParam = 183;
            dlg_keynav(w, &m, rec && (rec->flags & FI_DOCFRAME));
            return 1;
        }
        if (!frame_bars_cmd(w, cmd, 0).handled && child) SendMessage(child, WM_DOCOMMAND, cmd, 0);
        return 1;
    }
    return 0;
}

int view_keynav_list(HVIEW v) {
    if (!v) return 0;
    if (uint32_t(v->kind) == 32292632) return 1;
    if (v->kind != 613533 && v->kind != DLG_KIND_BAR) return 0;
    if (is_button_view(v) || is_label_view(v)) return 0;  // buttons are fields as a whole
    return (menu_cur_state(v->text) & 0x2) ? 0 : 1;
}

namespace {
int finish(HWND frame, int modeless, uint32_t code) {
    if (modeless) {
        PostMessage(frame, WM_DOCOMMAND, code, 0);
        return 1;
    }
    // A dialog window shown without a modal loop has no loop to end: the key goes on to its
    // focused pane (the mail client's panes take Return and Escape themselves).
    if (!(frame->caretbits & WNDC_INMODAL)) return 0;
    dlg_end_modal(frame, code);
    return 1;
}
}  // namespace

int dlg_keynav(HWND frame, const MSG* key, int modeless) {
    if (!frame || !key) return 0;
    FRAMEINFO* r = win_get_framerec(frame);
    const bool editor = r && (r->flags2 & FI2_EDITOR);
    const int k = int(key->wParam);
    HWND fw = GetFocus();
    HVIEW fv = fw && IsChild(frame, fw) ? fw->view : nullptr;
    if (k == 229) return 0;  // the platform's input method has it; no character comes of it here
    // An HTML view steps between its own fields and links, and Enter opens them.
    if ((k == VK_TAB || k == VK_RETURN) && text_road_or(0, html_roads.view_on, fv)) return 0;
    if (k == VK_TAB) {
        if (editor) return 0;
        int mods = win_shift_state();
        if (fv && view_keynav_list(fv) && (mods & ~1) == 0) {
            int32_t before = fv->caretline;
            SendMessage(fw, WM_DOCOMMAND, (mods & 1) ? 27820 : 7448644, 0);
            if (fv->caretline != before) {
                vcmd_send_event(fv, 32665727, 572045);
                return 1;
            }
        }
        HWND pane = fw ? GetParent(fw) : pane_of(frame);
        frame_cmd(pane ? pane : frame, (mods & 1) ? 388159180 : 10782199, 0);
        HWND nf = GetFocus();
        if (nf && nf != fw && nf->view && view_keynav_list(nf->view))
            SendMessage(nf, WM_DOCOMMAND, mods ? 6988 : 26476, 0);
        return 1;
    }
    if (k == VK_RETURN || k == 183) {
        // The completion popup's active list takes Enter itself.
        if (k == VK_RETURN && (editor || (qin_pop.popup && (qin_pop.flags & QIN_OWNSKEYS)))) return 0;
        if (fv && is_button_view(fv)) {
            if (k == VK_RETURN) {
                int64_t line = cursor_line(fv->text);
                std::vector<BUTTON> bs = read_buttons(fv->text);
                if (line >= 0 && line < int64_t(bs.size()) && bs[size_t(line)].id && !bs[size_t(line)].gap &&
                    !bs[size_t(line)].checkbox) {
                    choose(fw, bs[size_t(line)]);
                    return 1;
                }
            }
        } else if (fv && view_is_list_mode(fv) && k == VK_RETURN && fv->role != '$' && fv->role != '6') {
            if (!view_list_command(fv, LIST_CMD_OK)) PostMessage(key->hwnd, WM_KEYDOWN, 257, key->lParam);
            return 1;
        }
        if (!modeless && r) r->ok_by_key = k == 183;
        return finish(frame, modeless, DLG_OK);
    }
    if (k == 257) return finish(frame, modeless, DLG_OK);
    if (k == VK_ESCAPE) {
        if (editor) return 0;
        return finish(frame, modeless, DLG_CANCEL);
    }
    if (fv && (view_is_list_mode(fv) || is_button_view(fv))) {
        if (!is_button_view(fv) && view_list_key(fv, k, 0)) return 1;
        return win_alt_accel(frame, k);
    }
    return 0;
}

int dlg_key_char(const MSG* key, uint32_t ch) {
    if (!key || !key->hwnd || ch == 13) return 0;
    HWND frame = frame_of(key->hwnd);
    if (frame && frame_get(frame, 566268313)) return 0;
    int64_t answer = SendMessage(key->hwnd, WM_GETVAL, 15781865, ch);
    if ((answer & 0xFF) == 1 && ch) {
        if (ch < 128 && ((ch | 32) >= 'a' && (ch | 32) <= 'z')) ch = (answer & 0x100) ? (ch | 32) : (ch & ~32u);
        SendMessage(key->hwnd, WM_CHAR, ch, key->lParam);
    }
    return int(answer & 0xFF);
}

int win_alt_accel(HWND frame, int key) {
    if (!frame || !key) return 0;
    int up = key >= 'a' && key <= 'z' ? key - 32 : key;
    std::vector<HWND> rows, labels;
    std::vector<HWND> stack{frame};
    while (!stack.empty()) {
        HWND w = stack.back();
        stack.pop_back();
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c->view && is_button_view(c->view)) rows.push_back(c);
            else if (c->view && is_label_view(c->view)) labels.push_back(c);
            else stack.push_back(c);
        }
    }
    for (HWND row : rows)
        for (const BUTTON& b : read_buttons(row->view->text))
            if (!b.gap && access_key(b.label) == up) {
                choose(row, b);
                return 1;
            }
    // A label's access key goes to the control made after it.
    for (HWND label : labels)
        for (const std::string& line : dlg_text_lines(label->view->text)) {
            size_t tab = line.find('\t');
            if (access_key(tab == std::string::npos ? line : line.substr(tab + 1)) != up) continue;
            for (HWND c = GetWindow(label, GW_HWNDNEXT); c; c = GetWindow(c, GW_HWNDNEXT))
                if (c->view && !is_label_view(c->view) && !(c->view->pane.bits & VP_HIDDEN)) {
                    SetFocus(c);
                    return 1;
                }
        }
    return 0;
}

int dlg_mnemonic(HWND root, int ch) { return win_alt_accel(root, ch); }

int bar_choose_key(HWND frame, int id, int key) {
    HWND bar = find_part(frame, id);
    HVIEW v = bar ? bar->view : nullptr;
    if (!v) return 0;
    view_lock_redraw(v, VLR_BEGIN);
    int r = view_list_key(v, key, 0);
    caret_goto_line(v, 0);
    view_lock_redraw(v, VLR_END);
    return r;
}

int rows_alt_key(HWND frame, int key) {
    for (int id : {ID_TOOLBAR, ID_ROW_UP, ID_ROW_DOWN})
        if (bar_choose_key(frame, id, key)) return 1;
    return 0;
}

int menubar_alt_key(HWND frame, HVIEW menubar, int key) {
    bool digit = key >= '0' && key <= '9', capital = key >= 'A' && key <= 'Z';
    if (!digit && !capital) return 0;
    if (menubar) {
        view_lock_redraw(menubar, VLR_BEGIN);
        int r = view_list_key(menubar, key, 0);
        view_lock_redraw(menubar, VLR_END);
        // The bar now has the keyboard: a completion popup would only stand in the way.
        if (r || menubar->submenuwnd) {
            text_road(ime_roads.popup_close, 1);
            return 1;
        }
    }
    return rows_alt_key(frame, key);
}

HWND dlg_front(HWND w) {
    HWND frame = frame_of(w);
    FRAMEINFO* r = win_get_framerec(frame);
    return r && !(r->flags & FI_DOCFRAME) ? frame : nullptr;
}

int win_prefilter_alt(MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    HWND frame = dlg_front(msg->hwnd);
    if (!frame) return 0;
    if (msg->message == WM_KEYDOWN) return dlg_keynav(frame, msg, 0);
    if (msg->message == WM_SYSKEYDOWN) return win_alt_accel(frame, int(msg->wParam));
    return 0;
}

int dlg_button_checked(HVIEW row, uint32_t id) {
    if (!row || !row->hwnd) return 0;
    auto it = g_checked.find(row->hwnd);
    return it != g_checked.end() && it->second.count(id) ? 1 : 0;
}

void dlg_button_enable(HVIEW row, uint32_t id, int on) {
    if (!row || !row->hwnd) return;
    std::set<uint32_t>& s = g_disabled[row->hwnd];
    if (on ? s.erase(id) == 0 : !s.insert(id).second) return;
    InvalidateRect(row->hwnd, nullptr);
}

int dlg_button_enabled(HVIEW row, uint32_t id) {
    if (!row || !row->hwnd) return 0;
    auto it = g_disabled.find(row->hwnd);
    return it == g_disabled.end() || !it->second.count(id) ? 1 : 0;
}

void dlg_button_set_checked(HVIEW row, uint32_t id, int on) {
    if (!row || !row->hwnd) return;
    std::set<uint32_t>& s = g_checked[row->hwnd];
    if (on) s.insert(id);
    else s.erase(id);
    InvalidateRect(row->hwnd, nullptr);
}

int dlg_button_choose(HVIEW row) {
    if (!row || !row->hwnd) return 0;
    int64_t line = cursor_line(row->text);
    std::vector<BUTTON> bs = read_buttons(row->text);
    if (line < 0 || line >= int64_t(bs.size())) return 0;
    choose(row->hwnd, bs[size_t(line)]);
    return 1;
}

int64_t dlg_pos_from_point(HVIEW v, const POINT* pt) {
    if (!v || !v->text || !pt) return -1;
    if (!is_button_view(v)) return view_pos_from_point(v, pt);
    BUTTON b;
    return v->hwnd && button_at(v, *pt, &b) ? b.start : -1;
}

int dlg_is_button_row(HVIEW v) { return is_button_view(v) ? 1 : 0; }
int dlg_is_label(HVIEW v) { return is_label_view(v) ? 1 : 0; }
int dlg_button_row_across(HVIEW v) { return v && across_of(v) ? 1 : 0; }
int32_t dlg_button_pitch(HVIEW v) {
    if (!v) return 0;
    if (!across_of(v)) return pitch_of(v);
    // A row across is one band: as high as the row lets it be, up to a button's pitch.
    RECT cr{};
    if (v->hwnd) GetClientRect(v->hwnd, &cr);
    const int32_t line = v->linepitch > 0 ? v->linepitch : std::max(1, view_line_height(v));
    return cr.bottom > line ? std::min<int32_t>(int32_t(cr.bottom), pitch_of(v)) : line;
}

int dlg_button_look(HVIEW v, int64_t linestart, DLGBUTTONLOOK* out) {
    if (!v || !v->text || !out) return 0;
    const std::vector<BUTTON> bs = read_buttons(v->text);
    for (size_t i = 0; i < bs.size(); i++) {
        const BUTTON& b = bs[i];
        if (b.start != linestart) continue;
        *out = DLGBUTTONLOOK{};
        shown_of(b.label, out);
        out->gap = b.gap;
        out->isdefault = b.isdefault;
        out->checkbox = b.checkbox;
        out->radio = b.radio;
        if (HWND w = v->hwnd) {
            auto on = g_checked.find(w);
            out->checked = on != g_checked.end() && on->second.count(b.id);
            auto off = g_disabled.find(w);
            out->greyed = off != g_disabled.end() && off->second.count(b.id);
            out->focused = GetFocus() == w && cursor_line(v->text) == int64_t(i);
        }
        return 1;
    }
    return 0;
}

int32_t dlg_button_cell_width(HVIEW v, const DLGBUTTONLOOK& look) {
    if (!v || !v->hwnd) return 0;
    HDC dc = GetDC(v->hwnd);
    const int32_t w = look_width(v, dc, look);
    ReleaseDC(v->hwnd, dc);
    return w;
}

FRAMEINFO* dlg_get_panerec(HWND w) {
    FRAMEINFO* r = win_get_panerec(w);
    return r && r->body_kind ? r : nullptr;
}
