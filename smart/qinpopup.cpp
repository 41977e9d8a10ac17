// The "QUICKINPUT" popup: showing and placing it next to the caret, its window procedure (keys
// that reach it while the focus stays in the editing view, popup commands, close rules) and
// the hook on its list view.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "frame/keytab.h"
#include "ime/candwin.h"
#include "edit/viewstr.h"
#include "edit/vcmd.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "host/focus.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "ime/comp.h"
#include "ime/ime.h"
#include "ime/imepool.h"
#include "ime/imecmd.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "ui/uimetrics.h"
#include "smart/qinline.h"
#include "smart/qinaccept.h"
#include "smart/qinchoose.h"
#include "smart/qincollect.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "ui/tab.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/keymap.h"
#include "view/viewkind.h"
#include "view/viewapply.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr const char16_t kClass[] = u"QUICKINPUT";
constexpr uint32_t kStylePopup = 0x10060000, kStyleCompact = 0x10020000;
constexpr uint32_t kStyleList = 0x11040002, kStyleDescribe = 0x11040007;
constexpr uint32_t kFooterProp = 94994942;
constexpr uint32_t kRunCommand = 5651084;
constexpr uint32_t kImeMenu = 12137, kPopupKeySection = 43122281;
constexpr int kFocusPeriod = 100, kCloseDelay = 300;

// Keys (the program's codes).
enum : int { K_TAB = 9, K_ENTER = 13, K_ESC = 27, K_CONV = 28, K_NOCONV = 29, K_SPACE = 32, K_PGUP = 145,
             K_PGDN = 146, K_LEFT = 149, K_UP = 150, K_RIGHT = 151, K_DOWN = 152, K_F1 = 160, K_F10 = 169,
             K_F12 = 171 };
enum : int { M_SHIFT = 1, M_CTRL = 2, M_ALT = 4 };

// "候補多数／クリックで全候補を表示", "解析中／クリックで全候補を表示"
constexpr const char kFooterMany[] =
    "\x8C\xF3\x95\xE2\x91\xBD\x90\x94\x81^\x83N\x83\x8A\x83" "b\x83N\x82\xC5\x91S\x8C\xF3\x95\xE2\x82\xF0\x95\x5C\x8E\xA6";
constexpr const char kFooterBusy[] =
    "\x89\xF0\x90\xCD\x92\x86\x81^\x83N\x83\x8A\x83" "b\x83N\x82\xC5\x91S\x8C\xF3\x95\xE2\x82\xF0\x95\x5C\x8E\xA6";
// "ブロックをコピーしました", "語/行をコピーしました"
constexpr const char kCopiedBlock[] =
    "\x83u\x83\x8D\x83" "b\x83N\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
constexpr const char kCopiedWord[] = "\x8C\xEA/\x8Ds\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD";

// The popup key strokes in matching order: key, modifiers and the "{DOWN}"/"{UP}"
// pairs, whose keys turn in vertical lists.
struct Stroke {
    const char* name;
    int key, mods;
};
constexpr Stroke kStrokes[] = {
    {"{DOWN}", K_DOWN, 0},    {"+{DOWN}", K_DOWN, M_SHIFT}, {"{UP}", K_UP, 0},          {"+{UP}", K_UP, M_SHIFT},
    {"{Tab}", K_TAB, 0},      {"+{Tab}", K_TAB, M_SHIFT},   {"{Space}", K_SPACE, 0},    {"+{Space}", K_SPACE, M_SHIFT},
    {"%{Space}", K_SPACE, M_ALT}, {"{Enter}", K_ENTER, 0},  {"+{Enter}", K_ENTER, M_SHIFT}, {"{Conv}", K_CONV, 0},
    {"+{Conv}", K_CONV, M_SHIFT}, {"^{Conv}", K_CONV, M_CTRL}, {"%{Conv}", K_CONV, M_ALT}, {"{NoConv}", K_NOCONV, 0},
    {"+{NoConv}", K_NOCONV, M_SHIFT}, {"^{NoConv}", K_NOCONV, M_CTRL}, {"%{NoConv}", K_NOCONV, M_ALT},
};

HWND list_window(HWND popup) { return popup ? GetDlgItem(popup, int(QIN_LIST_ID)) : nullptr; }
HVIEW list_of(HWND popup) {
    HWND l = list_window(popup);
    return l ? l->view : nullptr;
}

// The list's line at its caret, without the line break.
std::string current_line(HVIEW lv) {
    caret_to_text(lv);
    HTEXT t = lv->text;
    const int64_t bol = text_bol(t, text_getcur(t));
    return text_range_string(t, bol, text_eolpos(t, bol));
}

// The text a candidate line names in "src:", when it is still alive.
HTEXT source_text(const char* line) {
    const int64_t id = qin_tag_int(line, id_pack("src"));
    HTEXT t = id ? reinterpret_cast<HTEXT>(intptr_t(id)) : nullptr;
    return t && text_islive(t) ? t : nullptr;
}

// The reading of a segment, or its bytes when it has none.
std::string seg_key(HTEXT t, const LINEREC* r, const LINEANA* a, const WORDSEG* s, size_t* readlen) {
    const bool has = s->reading && a->pool && s->reading < a->poolsize;
    *readlen = has ? std::strlen(a->pool + s->reading) : 0;
    return text_range_string(t, r->start + s->offset, r->start + s->offset + s->len);
}

// The occurrences of the current candidate's word: its own segment, then the first like it in
// each later analysed paragraph of the source. The list view shows them instead.
void occurrences(HVIEW lv) {
    const std::string line = current_line(lv);
    HTEXT src = source_text(line.c_str());
    if (!src) return;
    const int64_t at = qin_tag_int(line.c_str(), id_pack("para")) + qin_tag_int(line.c_str(), id_pack("off"));
    LINEREC* rec = nullptr;
    const WORDSEG* seg = ime_segment_at(src, at, &rec);
    const LINEANA* a = rec ? text_linerec_attr(src, rec) : nullptr;
    if (!seg || !a || !a->segs) return;
    size_t rlen = 0;
    const std::string word = seg_key(src, rec, a, seg, &rlen);
    HTEXT list = ime_new_listtext();
    if (!list) return;
    qin_add_segment_range(list, src, rec, seg);
    const int64_t lines = text_linecount(src);
    for (int64_t n = text_linenum(src, rec->start) + 1; n >= 2 && n <= lines; n++) {
        LINEREC* r = text_linerec(src, n, 0);
        const LINEANA* ra = r ? text_linerec_attr(src, r) : nullptr;
        if (!ra || !ra->segs) continue;  // only paragraphs analysed already
        for (const WORDSEG* g = ra->segs; g < ra->segs + ra->nsegs; g++) {
            if ((g->kind & 7) != (seg->kind & 7)) continue;
            size_t glen = 0;
            const size_t want = rlen ? rlen : seg->len;
            if (size_t(g->len) < word.size()) continue;
            const std::string bytes = seg_key(src, r, ra, g, &glen);
            if ((glen ? glen : size_t(g->len)) != want || bytes.compare(0, word.size(), word) != 0) continue;
            qin_add_segment_range(list, src, r, g);
            break;
        }
    }
    text_rewind(lv->text);
    text_delete(lv->text, text_len(lv->text));
    const std::string all = text_string(list);
    text_insert(lv->text, all.data(), TI_BYTES | uint32_t(all.size()));
    text_free(list);
    text_rewind(lv->text);
    caret_sync(lv);
    view_layout_reset(lv);
    if (lv->hwnd) InvalidateRect(lv->hwnd, nullptr);
}

bool is_vertical(HVIEW v) { return v && (v->vertical || (v->hwnd && (v->hwnd->bits2 & WND2_VERTICAL))); }

int char_px(HVIEW v) {
    if (!v) return 8;
    SIZE sz{};
    font_range_width(v, nullptr, "0", 1, &sz);
    int32_t scale = v->unitscale > 0 ? v->unitscale : 1;
    int w = int(sz.cx / scale);
    return w > 0 ? w : std::max(1, view_line_height(v) / 2);
}

void post_close(HWND popup) {
    if (popup) PostMessage(popup, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
}

void register_class() {
    if (mac_find_class(reinterpret_cast<const uint16_t*>(kClass))) return;
    WNDCLASSW wc{};
    wc.style = 1;
    wc.lpfnWndProc = qin_popup_proc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = reinterpret_cast<const uint16_t*>(kClass);
    RegisterClass(&wc);
}

// The section's lines of the input method's menu (LF ends), for the list's key table.
std::string key_section() {
    HTEXT m = text_new();
    std::string out;
    if (m && cfg_load_resource(m, kImeMenu)) {
        char name[16] = {};
        id_name(kPopupKeySection, name);
        std::string all = text_string(m), head = std::string(".") + name;
        bool in = false;
        for (size_t at = 0; at < all.size();) {
            size_t nl = all.find('\n', at);
            std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? all.size() : nl + 1;
            while (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '.') {
                if (in) break;
                in = line == head;
                continue;
            }
            if (in && !line.empty()) out += line + "\n";
        }
    }
    text_free(m);
    return out;
}

void install_keys(HVIEW lv) {
    view_keymap_build(lv);
    KEYSTATE* ks = view_keymap(lv);
    if (!ks || !ks->table) return;
    std::string lines;
    if (HTEXT user = cfg_qin_keymap()) {
        for (char c : text_string(user))
            if (c != '\r') lines += c;
        if (!lines.empty() && lines.back() != '\n') lines += '\n';
    }
    lines += key_section();
    text_rewind(ks->table);
    text_insert(ks->table, lines.data(), TI_BYTES | uint32_t(lines.size()));
}

// The anchor of the placement: screen point of the word segment, composition start or caret,
// and its line's height.
POINT anchor_of(HVIEW v, int* lineh) {
    POINT p{};
    *lineh = std::max(1, view_line_height(v));
    int64_t pos = -1;
    if (v->sysimelen > 0) pos = v->sysimestart;
    else if (v->imecomplen && v->imecompstart >= 0) pos = v->imecompstart;
    if (pos >= 0 && caret_char_rect(v, pos, &p, 1) > 0) return p;
    caret_client_point(v, &p);
    if (v->hwnd) ClientToScreen(v->hwnd, &p);
    return p;
}

void clamp_into(RECT& r, const RECT& work) {
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (r.right > work.right) r.left = work.right - w;
    if (r.bottom > work.bottom) r.top = work.bottom - h;
    r.left = std::max(r.left, work.left);
    r.top = std::max(r.top, work.top);
    r.right = r.left + w;
    r.bottom = r.top + h;
}

// Accepting the list's current line (ENTER and RUBY).
void accept(HWND popup, int ruby) {
    HVIEW lv = list_of(popup);
    if (!lv) return;
    caret_to_text(lv);
    HVIEW outer = list_of(qin_pop.outer);
    if (outer && outer->qinwhole) {
        PostMessage(lv->hwnd, WM_DOCOMMAND, 720770, 0);
        return;
    }
    if (lv->qinwhole) {
        PostMessage(lv->hwnd, WM_DOCOMMAND, 626621, 0);
        return;
    }
    qin_accept(lv, ruby);
    if ((qin_options() & QINO_KEEPOPEN) && !qin_pop.smart_view) {
        if (qin_pop.outer) {
            DestroyWindow(popup);
            lv = list_of(qin_pop.popup);
        }
        qin_pop.flags &= uint8_t(~QIN_OWNSKEYS);
        if (lv) {
            lv->focusmark = 0;
            if (lv->hwnd) InvalidateRect(lv->hwnd, nullptr);
        }
    } else {
        SendMessage(popup, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
    }
}

int64_t popup_command(HWND w, uint32_t cmd) {
    switch (cmd) {
    case QIN_CMD_CLOSE:
        PostMessage(w, WM_CLOSE, 0, 0);
        if (qin_pop.outer) PostMessage(qin_pop.outer, WM_CLOSE, 0, 0);
        return 1;
    case QIN_CMD_ENTER: accept(w, 0); return 1;
    case QIN_CMD_RUBY: accept(w, 1); return 1;
    case QIN_CMD_FOCUS:
        if (HVIEW lv = list_of(w)) {
            qin_pop.flags |= QIN_OWNSKEYS;
            lv->focusmark = 1;
            if (lv->hwnd) InvalidateRect(lv->hwnd, nullptr);
        }
        return 1;
    case QIN_CMD_CMENU:
    case QIN_CMD_NEXT:
    case QIN_CMD_PREV:
        if (HWND l = list_window(w)) PostMessage(l, WM_DOCOMMAND, cmd, 0);
        return 1;
    default: return 1;
    }
}

bool is_digit_or_fkey(int k) { return (k >= '0' && k <= '9') || (k >= K_F1 && k <= K_F12); }

int64_t popup_key(HWND w, int k, int64_t lparam) {
    HVIEW lv = list_of(w);
    const bool active = (qin_pop.flags & QIN_OWNSKEYS) != 0;
    if (active && (k == K_PGUP || k == K_PGDN || (k >= K_LEFT && k <= K_DOWN))) {
        if (lv && lv->hwnd) SendMessage(lv->hwnd, WM_KEYDOWN, uint64_t(k), lparam);
        return 1;
    }
    const int mods = win_shift_state();
    const uint32_t opt = qin_options();
    if (!is_digit_or_fkey(k)) {
        if (active) return 0;
        const bool vert = is_vertical(lv);
        for (const Stroke& s : kStrokes) {
            int key = s.key;
            if (vert && key == K_DOWN) key = K_LEFT;
            else if (vert && key == K_UP) key = K_RIGHT;
            uint32_t value = cfg_qin_stroke(s.name);
            if (!(value & 8) || key != k || s.mods != mods) continue;
            if (k == K_TAB) {
                HWND fw = GetFocus();
                HVIEW fv = fw ? fw->view : nullptr;
                if (fv && view_is_editor_view(fv) && fv->sel.start != fv->sel.end) break;
            }
            if (k == K_ENTER) PostMessage(w, WM_DOCOMMAND, QIN_CMD_ENTER, 0);
            else if (value == 14) PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
            else PostMessage(w, WM_DOCOMMAND, QIN_CMD_FOCUS, 0);
            return 1;
        }
        switch (k) {
        case K_TAB: qin_popup_close(1); return 0;
        case K_ENTER:
            if (!(opt & QINO_KEEPOPEN)) PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
            return 0;
        case K_ESC: PostMessage(w, WM_CLOSE, 0, 0); return 1;
        default: return 0;
        }
    }
    const bool ctrl = (mods & M_CTRL) != 0;
    if (ctrl && !(opt & QINO_CTRLPICK)) return 0;
    if (k == K_F10 && (mods & M_SHIFT)) {
        PostMessage(w, WM_DOCOMMAND, QIN_CMD_CMENU, 0);
        return 1;
    }
    const bool fkey = k >= K_F1;
    if (!active && !(ctrl && (opt & QINO_CTRLPICK))) {
        if (!fkey && !(opt & QINO_DIGITS)) return 0;
        if (fkey && (!(opt & QINO_FKEYS) || (mods & M_SHIFT))) return 0;
    }
    const int index = fkey ? k - K_F1 : k == '0' ? 9 : k - '1';
    if (!lv || !lv->text) return 0;
    const DISPLINE* top = view_line(lv, std::max(1, lv->toprow), 1);
    int64_t line = (top ? std::max<int64_t>(1, text_linenum(lv->text, int64_t(top->pos))) : 1) + index;
    int64_t at = text_lineoffset(lv->text, line);
    if (at < 0 || at >= text_len(lv->text)) return 0;
    text_setcur(lv->text, at);
    caret_sync(lv);
    qin_accept(lv, 0);
    PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
    return 1;
}

void on_destroy(HWND w) {
    HVIEW t = qin_pop.target;
    if (t && !t->imemode && !qin_pop.outer && t->sysimelen <= 0 && t->imecomplen) {
        t->imecomplen = 0;
        qin_redraw_line(t, t->imecompstart);
        vcmd_send_event(t, QIN_VIEW_EVENT, 0);
    }
    if (w != qin_pop.popup) {
        if (w == qin_pop.outer) qin_pop.outer = nullptr;
        return;
    }
    if (qin_pop.outer) {
        qin_pop.popup = qin_pop.outer;
        qin_pop.outer = nullptr;
        return;
    }
    qin_pop.popup = nullptr;
    qin_pop.flags &= uint8_t(~(QIN_EXPLICIT | QIN_OWNSKEYS));
    const bool keep_typed = t && t->imemode;
    qin_pop.target = nullptr;
    qin_pop.source = nullptr;
    if (!keep_typed && ime_typed) text_empty(ime_typed, 0);
}

// Group key of a line: its rank.
int64_t group_of(HTEXT t, int64_t at) {
    std::string line = text_range_string(t, at, std::max(at, text_eolpos(t, at)));
    return qin_tag_int(line.c_str(), id_pack("t"));
}

void group_move(HVIEW lv, bool next) {
    HTEXT t = lv->text;
    if (!t) return;
    caret_to_text(lv);
    int64_t start = text_bol(t, text_getcur(t));
    int64_t at = start;
    if (!next) {
        int64_t p = text_prevlinelog(t, at);
        if (p >= 0 && p < at) at = p;
    }
    const int64_t key = group_of(t, at);
    for (;;) {
        int64_t n = next ? text_nextlinelog(t, at) : text_prevlinelog(t, at);
        if (n < 0 || n == at || n >= text_len(t)) {
            if (!next) at = n >= 0 && n < at ? n : at;
            break;
        }
        if (group_of(t, n) != key) {
            at = next ? n : at;
            break;
        }
        at = n;
    }
    if (at == start) at = next ? 0 : text_len(t);
    text_setcur(t, at);
    caret_sync(lv);
    caret_center(lv);
}

}  // namespace

HVIEW qin_list_view() { return list_of(qin_pop.popup); }

int32_t qin_popup_gap() {
    // The setting is a measure in tenths, and a line unit of it is 8 base sizes: read as
    // pixels the default 3L would put the popup over a hundred pixels below its line. A line
    // unit counts one pixel here, so the popup stands right under the line.
    return std::max(0, cfg_prefs.rsvsp / (10 * 8 * std::max(1, win_ui_size_px())));
}

void qin_place_popup(HWND popup, RECT* out, int32_t width, int32_t height, HVIEW v, int vertical, uint32_t flags) {
    if (!out || !v) return;
    // The settings keep measures in tenths of a pixel.
    const int32_t gap = (flags & QPP_NOGAP) ? 0 : (flags & QPP_SEGMENT) ? cfg_prefs.imesp / 10 : qin_popup_gap();
    const int32_t offset = cfg_prefs.rsvspx / 10;
    int lineh = 0;
    POINT a = anchor_of(v, &lineh);
    RECT work{};
    win_get_workarea(&work);
    if (flags & QPP_FRAMEEDGE) {
        HWND f = v->hwnd;
        while (f && GetParent(f)) f = GetParent(f);
        RECT fr{};
        if (f && GetWindowRect(f, &fr)) a.y = (qin_options() & QINO_ABOVE) ? fr.top : fr.bottom;
    }
    const int32_t step = (flags & QPP_FRAMEEDGE) ? 0 : lineh + gap;
    POINT tl = vertical ? POINT{a.x - width - step, a.y + offset} : POINT{a.x + offset, a.y + step};
    if (popup && IsWindow(popup) && !(flags & QPP_NEW)) {
        RECT now{};
        GetWindowRect(popup, &now);
        height = now.bottom - now.top - 2;
    }
    RECT r{tl.x, tl.y, tl.x + width, tl.y + height + 2};
    const int32_t h = r.bottom - r.top;
    if (vertical) {
        if (r.left < work.left) {
            r.left = a.x + gap;
            r.right = r.left + width;
        }
    } else if ((qin_options() & QINO_ABOVE) || r.bottom > work.bottom) {
        r.bottom = a.y - gap;
        r.top = r.bottom - h;
    }
    clamp_into(r, work);
    // A popup that now covers the anchor's line moves sideways.
    const int32_t line_top = vertical ? a.x - step : a.y, line_bottom = vertical ? a.x : a.y + step;
    const bool covers = vertical ? (r.left < line_bottom && r.right > line_top) : (r.top < line_bottom && r.bottom > line_top);
    const int32_t along = vertical ? a.y : a.x;
    const int32_t near = vertical ? r.top : r.left;
    if (covers && near <= along + 4 * step) {
        const int32_t w2 = vertical ? r.bottom - r.top : r.right - r.left;
        const int32_t lo = vertical ? work.top : work.left;
        int32_t start = along - step - w2 < lo ? along + 4 * step : along - step - w2;
        if (vertical) r.top = start, r.bottom = start + w2;
        else r.left = start, r.right = start + w2;
        clamp_into(r, work);
    }
    *out = r;
}

HWND qin_show_popup(HTEXT list, uint32_t flags) {
    register_class();
    if (!list) {
        if (qin_pop.popup) PostMessage(qin_pop.popup, WM_CLOSE, 0, 0);
        return nullptr;
    }
    HVIEW target = qin_pop.target;
    if (!target || !target->hwnd) return nullptr;
    const bool compact = (flags & QSP_COMPACT) != 0, describe = (flags & QSP_DESCRIBE) != 0;
    const int vertical = is_vertical(target) ? 1 : 0;
    HWND popup = qin_pop.popup && IsWindow(qin_pop.popup) ? qin_pop.popup : nullptr;
    HVIEW lv = nullptr;
    bool fresh = false;
    if (!popup) {
        HWND parent = target->hwnd;
        while (parent && GetParent(parent)) parent = GetParent(parent);
        if (!parent) parent = app_first_window();
        RECT start{0, 0, 10, 10};
        popup = win_create("QUICKINPUT", parent, 0, compact ? kStyleCompact : kStylePopup, 0, nullptr, &start);
        if (!popup) return nullptr;
        lv = view_create(list, popup, describe ? kStyleDescribe : kStyleList, int(QIN_LIST_ID), 0);
        if (!lv) {
            DestroyWindow(popup);
            return nullptr;
        }
        qin_pop.popup = popup;
        fresh = true;
    } else {
        lv = list_of(popup);
        if (!lv) return nullptr;
        const int64_t cursor = lv->text ? text_getcur(lv->text) : 0;
        KillTimer(popup, QIN_TIMER_CLOSE);
        view_attach_text(lv, list);
        if (flags & QSP_KEEPROW) {
            text_setcur(list, std::min(cursor, text_len(list)));
            caret_sync(lv);
        } else {
            text_rewind(list);
            caret_sync(lv);
        }
    }
    // Field 2 shows; the tags before it are hidden.
    // A list view showing field 2; the tags before it are hidden rows.
    bool relayout = false;
    if (!describe && lv->listcolumn != 2) {
        lv->kind = int32_t(VIEWKIND_LIST);
        lv->tablistside |= TLS_VERTICAL;  // one candidate a row, not side by side
        lv->listcolumn = 2;
        relayout = true;
    }
    if (lv->vertical != uint32_t(vertical) && lv->stylechoice) {
        rec_setint(lv->stylechoice, VSET_VERTICAL, vertical);
        view_reload(lv);
        relayout = false;
    }
    if (relayout) view_layout_reset(lv);
    if (describe) tobj_setint(list, 846328, 1);
    // The list view lives as long as the popup: one hook; its key map made afresh each time.
    if (fresh) view_set_hook(lv, qin_list_hook, nullptr);
    install_keys(lv);
    if (!compact) {
        const char* footer = (flags & QSP_ANALYSING) ? kFooterBusy : (flags & QSP_MANY) ? kFooterMany : nullptr;
        if (footer) view_set_info_str(lv, kFooterProp, footer);
    }
    const int cw = char_px(lv), lh = std::max(1, view_line_height(lv));
    RECT r{};
    if (HWND outer = qin_pop.outer; outer && IsWindow(outer)) {
        GetWindowRect(outer, &r);
        r.left += 30 * cw;
        r.right = r.left + 80 * cw;
    } else {
        int32_t w = ((flags & QSP_WIDE) ? 80 : cfg_prefs.rsvcx) * cw;
        int32_t h = compact ? lh : cfg_prefs.rsvcy * lh + (vertical ? 2 : 0);
        if (vertical) std::swap(w, h);
        qin_place_popup(popup, &r, w, h, target, vertical,
                        (fresh ? QPP_NEW : 0) | (compact ? QPP_NOGAP : 0) | ((flags & QSP_FRAMEEDGE) ? QPP_FRAMEEDGE : 0));
    }
    SetWindowPos(popup, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 4);
    tip_raise();  // a guide tip stays in front of the moved popup
    RECT cr{};
    GetClientRect(popup, &cr);
    if (lv->hwnd) SetWindowPos(lv->hwnd, nullptr, 0, 0, cr.right - cr.left, cr.bottom - cr.top, 4);
    ShowWindow(popup, 4);
    if (lv->hwnd) InvalidateRect(lv->hwnd, nullptr);
    if (target->imecomplen || target->sysimelen > 0)
        qin_redraw_line(target, target->sysimelen > 0 ? target->sysimestart : target->imecompstart);
    SetTimer(popup, QIN_TIMER_FOCUS, kFocusPeriod);
    if (flags & QSP_FOCUS) PostMessage(popup, WM_DOCOMMAND, QIN_CMD_FOCUS, 0);
    return popup;
}

int64_t qin_popup_proc(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, int) {
    switch (msg) {
    case WM_KEYDOWN: return popup_key(w, int(wparam), lparam);
    case WM_DOCOMMAND: return popup_command(w, uint32_t(wparam));
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wparam == QIN_TIMER_CLOSE) {
            KillTimer(w, QIN_TIMER_CLOSE);
            PostMessage(w, WM_CLOSE, 0, 0);
        } else if (wparam == QIN_TIMER_FOCUS) {
            HVIEW lv = list_of(w);
            HVIEW t = qin_pop.target;
            if ((!lv || !lv->focusmark) && (!t || !t->focusmark)) PostMessage(w, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_CHILDCMD: {
        HWND child = reinterpret_cast<HWND>(lparam);
        return child ? SendMessage(child, WM_DOCOMMAND, wparam, 0) : 0;
    }
    case WM_DESTROY: on_destroy(w); return 0;
    default: return DefWindowProc(w, msg, wparam, lparam);
    }
}

int64_t qin_list_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    HVIEW lv = w ? w->view : nullptr;
    HWND popup = w ? GetParent(w) : nullptr;
    switch (msg) {
    case WM_KEYDOWN:
        if (wparam == K_ESC) {
            post_close(popup);
            return 1;
        }
        return 0;
    case WM_LBUTTONUP: PostMessage(popup, WM_DOCOMMAND, QIN_CMD_ENTER, 0); return 1;
    case WM_VIEWOP:
        // A key of the list's key map runs its command as an operation.
        if (uint32_t(wparam) == kRunCommand) return qin_list_hook(w, WM_DOCOMMAND, uint64_t(lparam), 0, nullptr);
        switch (uint32_t(wparam)) {
        case 43113470:
        case 810558014: PostMessage(w, WM_DOCOMMAND, 613533, 0); return 1;
        case kFooterProp:
            if (HVIEW t = qin_pop.target) {
                qin_popup_close(1);
                if (t->hwnd) SetTimer(t->hwnd, 133, 50);
            }
            return 1;
        case 378499620:
            if (lv && lv->text) occurrences(lv);
            return 1;
        case 504634622: return 1;
        default: return 0;
        }
    case WM_STRCMD:
        if (wparam == 27876) {
            app_shell_open(reinterpret_cast<const char*>(lparam));
            return 1;
        }
        return 0;
    case WM_DOCOMMAND: {
        const uint32_t cmd = uint32_t(wparam);
        switch (cmd) {
        case 91:  // BS
            if (!lv || !lv->filtermatch) {
                PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
                return 1;
            }
            return 0;
        case 7167:  // ESC
            if (qin_pop.outer) PostMessage(qin_pop.popup, WM_CLOSE, 0, 0);
            else PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
            return 1;
        case QIN_CMD_PREVGROUP:
        case QIN_CMD_NEXTGROUP:
            if (lv) group_move(lv, cmd == QIN_CMD_NEXTGROUP);
            return 1;
        case QIN_CMD_CLOSE:
        case QIN_CMD_RUBY:
        case QIN_CMD_ENTER: PostMessage(popup, WM_DOCOMMAND, cmd, 0); return 1;
        case 5760347: {  // COPYW
            if (!lv || !lv->text) return 1;
            caret_to_text(lv);
            HTEXT t = lv->text;
            int64_t bol = text_bol(t, text_getcur(t)), eol = text_eolpos(t, bol);
            std::string line = text_range_string(t, bol, eol);
            size_t tab = line.find('\t');
            clip_copy_range(t, bol + (tab == std::string::npos ? 0 : int64_t(tab) + 1), eol, 0, 0);
            statmsg_show(kCopiedWord);
            return 1;
        }
        case 160009:    // COPY: the source block of the current candidate
        case 193791: {  // the same block as a tip
            HTEXT b = lv && lv->text ? ime_cand_block(current_line(lv).c_str()) : nullptr;
            if (!b) return 1;
            if (cmd == 160009) {
                clip_copy_text(b);
                statmsg_show(kCopiedBlock);
            } else {
                std::string s = text_string(b);
                if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
                else if (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
                tip_printf("-cur %s", s.c_str());
            }
            text_free(b);
            return 1;
        }
        case 10665476:
            if (qin_pop.target) view_input_timer_start(qin_pop.target);
            return 1;
        case 17176:  // MID
            if (HTEXT s = qin_pop.source) {
                qin_toggle_mid(s);
                if (qin_pop.target) view_input_timer(qin_pop.target, 1);
                qin_store_mid_flag(s);
            }
            return 1;
        case 22558368:
            if (!qin_pop.outer) {
                PostMessage(w, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
                return 1;
            }
            [[fallthrough]];
        case 626621:
        case 720770:
        case 22558375:
        case 812101267: {
            HVIEW on = qin_pop.outer ? list_of(qin_pop.outer) : lv;
            if (!qin_choose(on, cmd) && cmd == 22558368) PostMessage(w, WM_DOCOMMAND, 7167, 0);
            return 1;
        }
        case 568803388:
            PostMessage(popup, WM_DOCOMMAND, QIN_CMD_CLOSE, 0);
            if (qin_pop.target && qin_pop.target->hwnd) PostMessage(qin_pop.target->hwnd, WM_DOCOMMAND, 568789245, 0);
            return 1;
        default: return 0;
        }
    }
    default: return 0;
    }
}

void qin_forget_view(HVIEW v) {
    if (!v || qin_pop.target != v) return;
    if (qin_pop.popup) PostMessage(qin_pop.popup, WM_CLOSE, 0, 0);
    if (qin_pop.outer) PostMessage(qin_pop.outer, WM_CLOSE, 0, 0);
    qin_pop.target = nullptr;
}

int qin_track_source_edit(HTEXT t, int64_t pos, int32_t len, void* data) {
    HVIEW lv = static_cast<HVIEW>(data);
    HTEXT list = lv ? lv->text : nullptr;
    if (!list || !t) return 0;
    const int64_t keep = text_getcur(list);
    const uint32_t src = id_pack("src"), para = id_pack("para");
    for (text_rewind(list); text_getcur(list) < text_len(list);) {
        const char* line = text_lineptr_cur(list);
        if (line && qin_tag_int(line, src) == int64_t(reinterpret_cast<intptr_t>(t))) {
            int64_t p = qin_tag_int(line, para);
            if (p >= pos) qin_set_tag_int(list, para, p + len);
        }
        if (!text_linedown(list)) break;
    }
    text_setcur(list, keep);
    return 0;
}

HWND qin_work_pane_for_file(const char* path) {
    HWND first = app_first_window();
    HWND w = first && path ? win_find(first, 1093187) : nullptr;
    HVIEW v = w ? w->view : nullptr;
    const char* name = v && v->text ? tobj_getstr(v->text, TP_FILENAME) : nullptr;
    return name && path_compare(name, path) == 0 ? w : nullptr;
}
