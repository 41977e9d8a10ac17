#include "view/viewlist.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "base/id.h"
#include "edit/caret.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/dlg.h"
#include "ui/menu.h"
#include "view/font.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/linefilter.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "draw/drawchar.h"
#include "draw/drawlist.h"
#include "draw/drawline.h"
#include "draw/draw.h"
#include "view/viewnotify.h"
#include "view/rowslist.h"

namespace {

std::atomic<uint32_t> g_multi{0};

// One entry of a list text: a line with a caption. Positions are logical.
struct ENTRY {
    int64_t start = -1;  // the line's start
    uint32_t access = 0; // upper-cased access character, 0 none
    uint32_t id = 0;     // packed id of the line's first word
    bool title = false;  // a dotted line: the title of a submenu group
};

uint32_t upper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The length of the character at p, never past end.
int char_len(const char* p, const char* end) { return int(std::clamp<int64_t>(text_chrlen(p), 1, end - p)); }

// The code of the character at p: its bytes in order.
uint32_t char_code(const char* p, int n) {
    uint32_t c = 0;
    for (int i = 0; i < n; i++) c = (c << 8) | uint8_t(p[i]);
    return c;
}

// The line at the logical position as an entry; start stays -1 for lines that are no entries
// (empty lines, comments, separators, lines without a caption).
ENTRY entry_at(HTEXT t, int64_t log) {
    ENTRY e;
    int64_t phys = text_physpos(t, log);
    int64_t end = text_lineend(t, phys);
    if (phys < 0 || end < phys) return e;
    const char* p = text_physptr(t, phys);
    const char* q = p + (end - phys);
    if (!p || p == q) return e;
    const char* s = p;
    while (s < q && *s == '.') s++;
    e.title = s > p;
    if (!e.title) {
        if (*p == '/') return e;
        if (*p == '-' && !(q - p > 1 && p[1] >= '0' && p[1] <= '9')) return e;
        s = static_cast<const char*>(memchr(p, '\t', size_t(q - p)));
        if (!s) return e;
        s++;
    }
    // The access character follows "&"; "&&" is a literal ampersand and "&(" a marker.
    for (const char* c = s; c < q && *c != '\t' && *c != '\r' && *c != '\n'; c += char_len(c, q)) {
        if (*c != '&' || c + 1 >= q) continue;
        unsigned char n = uint8_t(c[1]);
        if (n == '&') {
            c++;
            continue;
        }
        if (n == '(' || n < '!') continue;
        int k = char_len(c + 1, q);
        e.access = k > 1 ? char_code(c + 1, k) : upper(n);
        break;
    }
    char word[16] = {};
    const char* w = e.title ? s : p;
    for (int i = 0; i < 15 && w + i < q && w[i] != '\t' && w[i] != '(' && uint8_t(w[i]) > ' '; i++) word[i] = w[i];
    e.id = id_pack(word);
    e.start = log;
    return e;
}

// Reading a state may post the bound value of a radio line, so only the entries in question
// are read.
bool greyed(HTEXT t, const ENTRY& e) { return (menu_line_state(t, e.start) & MS_GREYED) != 0; }

// The caret goes to the entry's line: the text cursor first, then the caret row.
void move_to(HVIEW v, int64_t log) {
    int64_t old = v->caretdisp;
    text_setcur(v->text, log);
    int64_t row = uint32_t(v->kind) == VIEWKIND_MENU ? menu_row_of_line(v, log) : 0;
    if (row <= 0) row = view_line_of_pos(v, log);
    if (row > 0) v->caretdisp = int32_t(std::min<int64_t>(row, INT32_MAX));
    caret_sync(v);
    // A menu's entry is its line: the text cursor stays at the line's start, not its caption.
    if (uint32_t(v->kind) == VIEWKIND_MENU) text_setcur(v->text, log);
    if (old > 0) view_invalidate_line(v, old);
    if (row > 0) view_invalidate_line(v, row);
}

// Chooses an entry: a greyed one never; a submenu title only moves the caret (its submenu is
// the popup menus'); any other is picked.
int open_sub(HVIEW v, int64_t row);

int choose(HVIEW v, const ENTRY& e) {
    if (greyed(v->text, e)) return 0;
    move_to(v, e.start);
    if (e.title) return open_sub(v, v->caretdisp) || 1;
    if (e.id) list_pick(v, e.id, 0);
    return 1;
}

HVIEW outermost_list(HVIEW v) {
    for (int guard = 0; guard < 64; guard++) {
        HVIEW up = v->parentmenu;
        if (!up && v->hwnd) {
            HWND p = GetParent(v->hwnd);
            HVIEW pv = p ? view_of_window(p) : nullptr;
            if (pv && view_is_list_mode(pv)) up = pv;
        }
        if (!up || up == v) break;
        v = up;
    }
    return v;
}

void close_submenu(HVIEW v) {
    v->submenuitem = 0;
    if (!v->submenuwnd) return;
    HWND w = v->submenuwnd;
    v->submenuwnd = nullptr;
    if (IsWindow(w)) DestroyWindow(w);
}

// Opens the submenu of the row's group title beside the row (screen coordinates); 1 when open.
int open_sub(HVIEW v, int64_t row) {
    int64_t item = view_list_sub_item(v, row);
    if (!item || !v->hwnd) return 0;
    if (v->submenuwnd && IsWindow(v->submenuwnd) && v->submenuitem == row) return 1;
    close_submenu(v);
    int32_t top = view_list_row_top(v, row);
    DISPLINE* r = view_line(v, row, 1);
    RECT client{};
    GetClientRect(v->hwnd, &client);
    POINT a{0, top < 0 ? 0 : top}, b{client.right, (top < 0 ? 0 : top) + (r ? r->height : 0)};
    // A bar entry opens its menu below its cell.
    int32_t l = 0, t = 0, rr = 0, bt = 0;
    if (draw_list_item_rect(v, row, &l, &t, &rr, &bt)) a = b = POINT{l, bt};
    ClientToScreen(v->hwnd, &a);
    ClientToScreen(v->hwnd, &b);
    RECT at{a.x, a.y, b.x, b.y};
    HWND w = menu_show_sub(v, &at, item, 1);
    if (!w) return 0;
    v->submenuwnd = w;
    v->submenuitem = int32_t(row);
    return 1;
}

}  // namespace

int view_is_list_mode(HVIEW v) {
    return v && (uint32_t(v->kind) == VIEWKIND_MENU || uint32_t(v->kind) == VIEWKIND_MENUBAR) ? 1 : 0;
}

int list_pick(HVIEW v, uint32_t id, int) {
    if (!v || !v->hwnd) return 0;
    HVIEW target = outermost_list(v);
    PostMessage(target->hwnd, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
    return 1;
}

int64_t view_list_current(HVIEW v) {
    if (!v || !v->text || v->caretdisp <= 0) return -1;
    DISPLINE* r = view_line(v, v->caretdisp, 1);
    if (!r) return -1;
    return text_bol(v->text, int64_t(r->pos));
}

int view_list_key(HVIEW v, int key, int flags) {
    if (!view_is_list_mode(v) || !v->text) return 0;
    HTEXT t = v->text;
    if (key == LIST_KEY_CURRENT || key == LIST_KEY_RIGHT) {
        int64_t cur = view_list_current(v);
        ENTRY e = cur >= 0 ? entry_at(t, cur) : ENTRY{};
        if (e.start < 0 || greyed(t, e)) return 0;
        // Right opens the submenu of a group title and nothing else.
        if (key == LIST_KEY_RIGHT && !e.title) return 0;
        if (flags & 1) return 1;
        if (e.title) return open_sub(v, v->caretdisp);
        return choose(v, e);
    }
    if (key <= 0) return 0;
    uint32_t want = upper(uint32_t(key));
    int64_t cur = view_list_current(v);
    ENTRY first, after;
    int count = 0;
    int64_t last = -1;  // a line shown in more than one row counts once
    // Only the entries this view shows: a submenu's letters are its own, not its parent's.
    for (int64_t row = 1; row < 100000; row++) {
        const DISPLINE* r = view_line(v, row, 1);
        if (!r) break;
        if ((r->flags & DLF_HIDDEN) || !r->height || !r->len) continue;
        const ENTRY e = entry_at(t, text_bol(t, int64_t(r->pos)));
        if (e.start < 0 || e.start == last || e.access != want || greyed(t, e)) continue;
        last = e.start;
        count++;
        if (first.start < 0) first = e;
        if (after.start < 0 && e.start > cur) after = e;
    }
    if (!count) return 0;
    if (flags & 1) return 1;
    const ENTRY& next = after.start >= 0 ? after : first;
    if (count == 1) return choose(v, next);
    move_to(v, next.start);
    return 1;
}

int view_list_command(HVIEW v, uint32_t cmd) {
    if (!view_is_list_mode(v)) return 0;
    switch (cmd) {
    case LIST_CMD_FOCUS:
        v->menuactive = 1;
        view_redraw(v);
        return 1;
    case LIST_CMD_BACK:
        close_submenu(v);
        v->menuactive = 0;
        view_redraw(v);
        return 1;
    case LIST_CMD_CLICK:
    case LIST_CMD_OK: return view_list_key(v, LIST_KEY_CURRENT, 0);
    case LIST_CMD_REFRESH:
        if (v->hwnd) KillTimer(v->hwnd, VIEW_TIMER_LISTREFRESH);
        view_layout_reset(v);
        view_redraw(v);
        return 1;
    case LIST_CMD_TRACK:
        // The pointer rests on an entry: a group title opens its submenu, another entry closes
        // the submenu that is open.
        if (view_list_sub_item(v, v->caretdisp)) return open_sub(v, v->caretdisp);
        if (v->submenuwnd) close_submenu(v);
        return 0;
    case LIST_CMD_RIGHT: return view_list_key(v, LIST_KEY_RIGHT, 0);
    case LIST_CMD_LEFT:
        // A submenu steps back to its parent menu.
        if (!v->parentmenu) return 0;
        close_submenu(v->parentmenu);
        return 1;
    default: return 0;
    }
}

// ---- Menu rows ----

namespace {

constexpr uint32_t kEndName = 6988;  // "END": closes a run of submenu entries

// One text line of a menu text as the walk reads it.
struct MLINE {
    int64_t log = -1, next = -1;  // logical start and the next line's
    const char* p = nullptr;      // its bytes without the line break
    int64_t n = 0;
    int dots = 0;
    bool end = false;             // named END after its dots
};

bool read_mline(HTEXT t, int64_t log, MLINE* m) {
    int64_t len = text_len(t);
    if (log < 0 || log >= len) return false;
    m->log = log;
    int64_t phys = text_physpos(t, log);
    int64_t e = text_lineend(t, phys);
    m->p = text_physptr(t, phys);
    m->n = m->p && e >= phys ? e - phys : 0;
    while (m->n > 0 && (m->p[m->n - 1] == '\n' || m->p[m->n - 1] == '\r')) m->n--;
    m->dots = 0;
    while (m->dots < m->n && m->p[m->dots] == '.') m->dots++;
    char word[16] = {};
    for (int i = 0; i < 15 && m->dots + i < m->n; i++) {
        char c = m->p[m->dots + i];
        if (c == '\t' || c == '(' || uint8_t(c) <= ' ') break;
        word[i] = c;
    }
    m->end = m->dots > 0 && id_pack(word) == kEndName;
    int64_t nx = text_nextlinelog(t, log);
    m->next = nx > log ? nx : len;
    return true;
}

// The menu level walk: which lines the view shows. A submenu view (and any menu that is no menu
// bar) shows the group under its parent entry; a menu bar shows the titles of one level from its
// first shown entry on, which for a menu file headed by a one-dot line is the line after it.
struct MWALK {
    int64_t first;  // text line (from 1) of the parent entry, 0 the whole text
    int64_t line = 0;
    int group = 0;
    bool run = false, stopped = false;
    bool bar = false;  // the top-level rule
    MWALK(HVIEW v) : first(v->menufirst > 0 ? v->menufirst : 0) {
        bar = v->role == 23 && !v->submenu;
        if (bar && !first) first = heading_skip(v->text);
    }
    // 2 when the text opens with a heading line (one dot) whose next line is dotted deeper, else 1.
    static int64_t heading_skip(HTEXT t) {
        MLINE a, b;
        if (!t || !read_mline(t, 0, &a) || a.dots != 1 || !read_mline(t, a.next, &b)) return 1;
        return b.dots > 1 ? 2 : 1;
    }
    bool shown_bar(const MLINE& m, int64_t i) {
        if (i < first - 1 || stopped) return false;
        const int k = m.dots;
        if (i == first - 1) group = k;
        else if (k > 0 && k < group) {
            stopped = true;
            return false;
        } else if (k > 0 && group == 0 && first == 1) {
            group = k;
        }
        if (m.n == 0 || k != group) return false;
        if (m.end) {
            group = 0;
            return false;
        }
        return true;
    }
    bool shown(const MLINE& m) {
        int64_t i = line++;
        if (bar) return shown_bar(m, i);
        if (first > 0) {
            if (i < first - 1) return false;
            if (i == first - 1) {
                group = m.dots;
                return false;  // the parent entry itself
            }
        }
        if (stopped) return false;
        int k = m.dots;
        if (k > 0 && k <= group) {
            stopped = true;
            return false;
        }
        if (m.n == 0) return false;
        if (run) {
            if (k == group + 1 && m.end) {
                run = false;
                return false;
            }
            return k == group + 1;
        }
        if (m.end) return false;
        run = k == group + 1;
        return k == 0 || k == group + 1;
    }
};

int32_t pitch_of(HVIEW v) {
    // Buttons down a column stand a button's pitch apart; a row across is one band of lines.
    if (dlg_is_button_row(v) && !dlg_button_row_across(v)) return dlg_button_pitch(v);
    int32_t h = v->linepitch ? v->linepitch : v->lineheight;
    return h > 0 ? h : 16;
}

// The first name of a menu line after its dots.
uint32_t first_name(const MLINE& m) {
    char word[16] = {};
    for (int i = 0; i < 15 && m.dots + i < m.n; i++) {
        char c = m.p[m.dots + i];
        if (c == '\t' || c == '(' || uint8_t(c) <= ' ') break;
        word[i] = c;
    }
    return id_pack(word);
}

// The width of a caption's row: as drawn, without its access marks. A bar entry (kind 22087196)
// adds a character height (nine tenths in role 33) as room around it, a palette cell is a
// twelfth (a fifteenth when wide) of the client width, and the whole is capped at the client
// width.
int32_t caption_tabx(HVIEW v, HTEXT t, const MLINE& m, int64_t off, int64_t len, bool separator) {
    if (uint32_t(v->kind) != VIEWKIND_MENUBAR) return separator ? 0 : draw_menu_caption_width(v, m.p + off, len);
    const int32_t ch = v->lineheight > 0 ? v->lineheight : pitch_of(v);
    const int32_t cw = v->halfwidth > 0 ? v->halfwidth : 8;
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    const int32_t client = r.right - r.left;
    int32_t w;
    if (dlg_is_button_row(v)) {
        // A dialog's buttons: a cell each across the row, a band each down a column.
        DLGBUTTONLOOK b;
        w = !dlg_button_row_across(v) ? client : dlg_button_look(v, m.log, &b) ? dlg_button_cell_width(v, b) : 1;
    } else if (v->palette) {
        w = separator ? 2 * cw : (client - 4 * cw) / (v->widemenu ? 15 : 12);
    } else {
        w = draw_menu_caption_width(v, m.p + off, len) + (v->role == 33 ? ch * 9 / 10 : ch);
        // The six tool entries of role 33 stand closer.
        static const uint32_t kNarrow[] = {1154272904, 1154272910, 1154272912, 1243806494, 1243806496, 1243812939};
        if (v->role == 33 && std::find(std::begin(kNarrow), std::end(kNarrow), first_name(m)) != std::end(kNarrow))
            w -= ch * 9 / 10 * 2 / 3;
        if (v->subarrow) {
            if (m.dots > 0) w += cw;
            MLINE nx;
            if (read_mline(t, m.next, &nx) && nx.dots > 0 && nx.dots + 2 <= nx.n && nx.p[nx.dots] == '&' &&
                nx.p[nx.dots + 1] == '(') {
                char word[16] = {};
                for (int i = 0; i < 15 && nx.dots + 2 + i < nx.n && std::isalnum(uint8_t(nx.p[nx.dots + 2 + i])); i++)
                    word[i] = nx.p[nx.dots + 2 + i];
                if (id_pack(word) == 680844) w = std::max<int32_t>(w - ch * 9 / 10, v->arrowbyte + 8);
            }
        }
    }
    if (client > 1) w = std::min<int32_t>(w, client - draw_left_gap(v) - 1);
    return std::max(w, 1);
}

// The caption of a shown line: its offset and length in the line; false when it shows nothing.
bool caption_of(const MLINE& m, int64_t* off, int64_t* len, bool* separator) {
    *separator = false;
    const char* p = m.p;
    if (m.dots > 0) {
        int64_t e = m.dots;
        while (e < m.n && p[e] != '\t') e++;
        *off = m.dots;
        *len = e - m.dots;
        return *len > 0;
    }
    if (p[0] == '/') return false;
    if (p[0] == '-' && !(m.n > 1 && p[1] >= '0' && p[1] <= '9')) {
        int64_t e = 0;
        while (e < m.n && p[e] != '\t') e++;
        *off = 0;
        *len = e;
        *separator = true;
        return true;
    }
    const char* tab = static_cast<const char*>(memchr(p, '\t', size_t(m.n)));
    if (!tab) return false;
    int64_t a = tab + 1 - p, e = a;
    while (e < m.n && p[e] != '\t') e++;
    *off = a;
    *len = e - a;
    return *len > 0;
}

}  // namespace

int menu_line_shown(HVIEW v, int64_t line) {
    if (!v || !v->text || line < 0) return 0;
    MWALK walk(v);
    MLINE m;
    for (int64_t log = 0, i = 0; read_mline(v->text, log, &m); log = m.next, i++) {
        bool shown = walk.shown(m);
        if (i == line) return shown ? 1 : 0;
        if (m.next <= log) break;
    }
    return 0;
}

int layout_menu_rows(HVIEW v, int64_t phys, int64_t len, DISPLINE rows[3], bool* outside) {
    HTEXT t = v->text;
    int64_t log = text_logpos(t, phys);
    MWALK walk(v);
    MLINE m, at;
    bool shown = false, found = false;
    for (int64_t l = 0; read_mline(t, l, &m); l = m.next) {
        bool s = walk.shown(m);
        if (m.log == log) {
            shown = s;
            at = m;
            found = true;
            break;
        }
        if (m.next <= l) break;
    }
    if (log == 0) v->menucheckcol = 0;  // a build from the top finds the marks again
    if (outside) *outside = !found || !shown;
    const char* base = t->buf + phys;
    const bool lf = len > 0 && base[len - 1] == '\n';
    int64_t off = 0, clen = 0;
    bool separator = false;
    if (!found || !shown || !caption_of(at, &off, &clen, &separator) || off + clen > len) {
        rows[0] = DISPLINE{};
        rows[0].flags = DLF_HEAD | DLF_HIDDEN | (lf ? DLF_EOL : 0);
        rows[0].len = uint64_t(len);
        return 1;
    }
    int n = 0;
    if (off > 0) {
        rows[n] = DISPLINE{};
        rows[n].flags = DLF_HEAD | DLF_HIDDEN;
        rows[n].len = uint64_t(off);
        n++;
    }
    DISPLINE& c = rows[n++];
    c = DISPLINE{};
    c.flags = off == 0 ? DLF_HEAD : 0;
    c.len = uint64_t(clen);
    int32_t pitch = pitch_of(v);
    const bool dropdown = uint32_t(v->kind) == VIEWKIND_MENU;
    if (separator && dropdown) pitch = v->menupick ? std::max(1, pitch / 4) : std::max(1, pitch / 2);
    // OK and CANCEL stand a pixel apart with the spacing option.
    if (!separator && dropdown && v->menuspacing && (first_name(at) == 551 || first_name(at) == 183735408)) pitch++;
    c.height = uint16_t(std::clamp(pitch, 1, 0xFFFF));
    c.ascent = uint16_t(std::clamp(v->rowascent > 0 ? v->rowascent : pitch * 4 / 5, 0, 0xFFFF));
    c.tabx = uint16_t(std::clamp(caption_tabx(v, t, at, off, clen, separator), 0, 0xFFFF));
    if (!separator) c.extra = uint64_t(reinterpret_cast<uintptr_t>(menu_child_for(v, at.p, at.n, at.dots)));
    if (!separator && (menu_line_state(t, at.log) & (MS_CHECKED | MS_BOUND | MS_RADIO | 0x180))) v->menucheckcol = 1;
    if (off + clen < len) {
        DISPLINE& r = rows[n++];
        r = DISPLINE{};
        r.flags = DLF_HIDDEN | (lf ? DLF_EOL : 0);
        r.len = uint64_t(len - off - clen);
    } else if (lf) {
        c.flags |= DLF_EOL;
    }
    return n;
}

int layout_list_rows(HVIEW v, int64_t phys, int64_t len, DISPLINE rows[3]) {
    HTEXT t = v->text;
    const char* base = t->buf + phys;
    int64_t end = len;
    while (end > 0 && (base[end - 1] == '\n' || base[end - 1] == '\r')) end--;
    // The shown field: the list column's (from 1), the whole line without one.
    int64_t a = 0, e = end;
    if (v->listcolumn > 0) {
        for (int f = 1; f < v->listcolumn && a <= end; f++) {
            const void* tab = a < end ? memchr(base + a, '\t', size_t(end - a)) : nullptr;
            a = tab ? static_cast<const char*>(tab) - base + 1 : end + 1;
        }
        a = std::min(a, end);
        const void* tab = memchr(base + a, '\t', size_t(end - a));
        e = tab ? static_cast<const char*>(tab) - base : end;
    }
    int n = 0;
    if (a > 0) {
        rows[n] = DISPLINE{};
        rows[n].flags = DLF_HEAD | DLF_HIDDEN;
        rows[n].len = uint64_t(a);
        n++;
    }
    DISPLINE& c = rows[n++];
    c = DISPLINE{};
    c.flags = a == 0 ? uint32_t(DLF_HEAD) : 0u;
    c.len = uint64_t(e - a);
    const int32_t pitch = pitch_of(v);
    c.height = uint16_t(std::clamp(pitch, 1, 0xFFFF));
    c.ascent = uint16_t(std::clamp(v->rowascent > 0 ? v->rowascent : pitch * 4 / 5, 0, 0xFFFF));
    const int32_t cw = v->halfwidth > 0 ? v->halfwidth : 8;
    // The field's width, with a character's room on either side of the caption.
    int64_t x = e > a ? draw_line(v, phys + a, phys, DRAWOP_OFFSET_X, 0, nullptr, e - a) + 2 * cw : 0;
    if (v->iconmode == 2) x += v->iconsize * 2 / 3;
    RECT r{};
    if (v->hwnd) GetClientRect(v->hwnd, &r);
    const int32_t room = (v->vertical ? r.bottom - r.top : r.right - r.left) - draw_left_gap(v) - 1;
    if (room > 0) x = std::min<int64_t>(x, room);
    if (v->iconmode) x = std::min<int64_t>(x, draw_max_lead_width(v));
    c.tabx = uint16_t(std::clamp<int64_t>(x, 1, 0xFFFF));
    const bool lf = len > 0 && base[len - 1] == '\n';
    // A field that ends its line keeps the line break: one row for the line.
    if (e == end && e > a) {
        c.len = uint64_t(len - a);
        e = len;
    }
    if (e < len) {
        DISPLINE& h = rows[n++];
        h = DISPLINE{};
        h.flags = DLF_HIDDEN | (lf ? uint32_t(DLF_EOL) : 0u);
        h.len = uint64_t(len - e);
    } else if (lf) {
        c.flags |= DLF_EOL;
    }
    if (c.len == 0 && n > 1) {
        // An empty field shows nothing: the line is one hidden row.
        rows[0] = DISPLINE{};
        rows[0].flags = DLF_HEAD | DLF_HIDDEN | (lf ? uint32_t(DLF_EOL) : 0u);
        rows[0].len = uint64_t(len);
        return 1;
    }
    return n;
}

int64_t menu_row_of_line(HVIEW v, int64_t log) {
    if (!v || !v->text) return 0;
    int64_t bol = text_bol(v->text, log);
    int64_t row = std::max<int64_t>(1, view_line_of_pos(v, bol) - 1);
    // The line's rows lie around the row of its start: the caption is the one that is shown.
    for (int guard = 0; guard < 6; guard++, row++) {
        DISPLINE* r = view_line(v, row, 1);
        if (!r) return 0;
        int64_t b = text_bol(v->text, int64_t(r->pos));
        if (b > bol) return 0;
        if (b == bol && !(r->flags & DLF_HIDDEN) && r->height > 0) return row;
    }
    return 0;
}

uint32_t view_list_row_id(HVIEW v, int64_t row, int* grey) {
    if (grey) *grey = 0;
    DISPLINE* r = v && v->text && row > 0 ? view_line(v, row, 1) : nullptr;
    if (!r || (r->flags & DLF_HIDDEN)) return 0;
    ENTRY e = entry_at(v->text, text_bol(v->text, int64_t(r->pos)));
    if (e.start < 0) return 0;
    if (grey) *grey = greyed(v->text, e) ? 1 : 0;
    return e.title ? 0 : e.id;
}

int64_t view_list_sub_item(HVIEW v, int64_t row) {
    DISPLINE* r = v && v->text && row > 0 ? view_line(v, row, 1) : nullptr;
    if (!r || (r->flags & DLF_HIDDEN)) return 0;
    int64_t bol = text_bol(v->text, int64_t(r->pos));
    ENTRY e = entry_at(v->text, bol);
    if (e.start < 0 || !e.title) return 0;
    return text_linenum(v->text, bol);
}

namespace {

bool row_is_entry(HVIEW v, int64_t row) {
    DISPLINE* r = view_line(v, row, 1);
    if (!r || (r->flags & DLF_HIDDEN) || r->height == 0 || r->len == 0) return false;
    return entry_at(v->text, text_bol(v->text, int64_t(r->pos))).start >= 0;
}

int64_t row_count(HVIEW v) {
    int64_t n = 0;
    while (n < 100000 && view_line(v, n + 1, 1)) n++;
    return n;
}

}  // namespace

int view_list_set_row(HVIEW v, int64_t row) {
    if (!v || !v->text) return 0;
    if (row == v->caretdisp) return 0;
    int64_t old = v->caretdisp;
    if (row > 0) {
        DISPLINE* r = view_line(v, row, 1);
        if (!r) return 0;
        text_setcur(v->text, text_bol(v->text, int64_t(r->pos)));
    } else {
        text_setcur(v->text, 0);
    }
    v->caretdisp = int32_t(std::clamp<int64_t>(row, 0, INT32_MAX));
    if (old > 0) view_invalidate_line(v, old);
    if (row > 0) view_invalidate_line(v, row);
    return 1;
}

int view_list_step(HVIEW v, int dir) {
    if (!view_is_list_mode(v) || !v->text || !dir) return 0;
    int64_t total = row_count(v);
    if (total <= 0) return 0;
    int64_t row = v->caretdisp > 0 ? v->caretdisp : (dir > 0 ? 0 : total + 1);
    for (int64_t i = 0; i < total; i++) {
        row += dir > 0 ? 1 : -1;
        if (row > total) row = 1;
        if (row < 1) row = total;
        if (row_is_entry(v, row)) {
            DISPLINE* r = view_line(v, row, 1);
            const char* p = r ? text_physptr(v->text, text_physpos(v->text, int64_t(r->pos))) : nullptr;
            if (p && *p == '-' && !(p[1] >= '0' && p[1] <= '9')) continue;  // a separator
            return view_list_set_row(v, row) || row == v->caretdisp;
        }
    }
    return 0;
}

int view_list_enter(HVIEW v) {
    if (!view_is_list_mode(v) || !v->text) return 0;
    if (v->caretdisp > 0 && row_is_entry(v, v->caretdisp)) return 1;
    v->caretdisp = 0;
    return view_list_step(v, 1);
}

int32_t view_list_row_top(HVIEW v, int64_t row) {
    if (!v || row <= 0) return -1;
    int64_t first = v->toprow > 0 ? v->toprow : 1;
    if (row < first) return -1;
    int32_t y = 0;
    for (int64_t n = first; n < row; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r) return -1;
        if (!(r->flags & DLF_HIDDEN)) y += r->height;
    }
    DISPLINE* r = view_line(v, row, 1);
    return r && !(r->flags & DLF_HIDDEN) ? y : -1;
}

int64_t view_list_row_at(HVIEW v, int32_t x, int32_t y, int32_t* top) {
    if (!v || !v->text || y < 0 || x < 0) return 0;
    int64_t first = v->toprow > 0 ? v->toprow : 1;
    int32_t at = 0;
    for (int64_t n = first; n < first + 100000; n++) {
        DISPLINE* r = view_line(v, n, 1);
        if (!r) return 0;
        if (r->flags & DLF_HIDDEN) continue;
        if (y >= at && y < at + r->height) {
            if (top) *top = at;
            return n;
        }
        at += r->height;
    }
    return 0;
}

void menu_content_size(HVIEW v, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    if (v && v->text) {
        for (int64_t n = 1; n < 100000; n++) {
            DISPLINE* r = view_line(v, n, 1);
            if (!r) break;
            if (r->flags & DLF_HIDDEN) continue;
            h += r->height;
            w = std::max<int32_t>(w, r->tabx);
        }
        w += draw_menu_check_width(v);
    }
    if (width) *width = w;
    if (height) *height = h;
}

namespace {

// Circled numbers 1 to 20 of the internal code.
constexpr uint32_t kCircled1 = 0x8740, kCircled20 = 0x8753;
constexpr uint32_t kWideDigit0 = 0x824F, kWideDigit9 = 0x8258;
constexpr uint32_t kWideOpen = 0x8169, kWideClose = 0x816A, kWideDot = 0x8144;

uint32_t code_at(const char* p, const char* end, int* n) {
    if (p >= end) return *n = 0, 0;
    *n = char_len(p, end);
    return char_code(p, *n);
}

}  // namespace

int list_number_read(const char* p, const char* end, int* number, int flags) {
    if (number) *number = -1;
    if (!p || !end || p >= end) return -1;
    const char* s = p;
    int n = 0;
    uint32_t c = code_at(s, end, &n);
    bool bracket = false;
    if (!(flags & 3) && (c == '(' || c == kWideOpen)) {
        bracket = true;
        s += n;
        c = code_at(s, end, &n);
    }
    int value = 0;
    bool letter = false, circled = false;
    if (c >= kCircled1 && c <= kCircled20 && !(flags & 1)) {
        circled = true;
        value = int(c - kCircled1) + 1;
        s += n;
    } else if ((c >= '0' && c <= '9') || (c >= kWideDigit0 && c <= kWideDigit9 && !(flags & 1))) {
        int digits = 0;
        while (digits < 9) {
            if (c >= '0' && c <= '9') value = value * 10 + int(c - '0');
            else if (c >= kWideDigit0 && c <= kWideDigit9 && !(flags & 1)) value = value * 10 + int(c - kWideDigit0);
            else break;
            digits++;
            s += n;
            c = code_at(s, end, &n);
        }
        if (c >= '0' && c <= '9') return -1;  // more digits than a list number has
    } else if (!(flags & 3) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        letter = true;
        value = int(upper(c) - 'A') + 1;
        s += n;
    } else {
        return -1;
    }
    c = code_at(s, end, &n);
    if (bracket) {
        if (c != ')' && c != kWideClose) return -1;
        s += n;
    } else if (!circled) {
        bool dot = c == '.' || (c == kWideDot && !(flags & 1));
        bool close = c == ')' && !(flags & 1);
        if (!dot && !close) return -1;
        // A letter or number run straight into a word is no mark ("e.g", "3.5").
        const char* after = s + n;
        if (after < end && ((*after >= '0' && *after <= '9') || (letter && ((*after | 32) >= 'a' && (*after | 32) <= 'z'))))
            return -1;
        s += n;
    }
    if (number) *number = value;
    return int(s - p);
}

int64_t view_line_filter_match(HVIEW v, HTEXT t, int64_t start, int64_t end) {
    return layout_line_match(v, t, start, end);
}

int dlgctl_command(HVIEW v, uint32_t cmd) {
    // Space turns the check box of a check item: the leading number of its value (field 4).
    // Other controls take no command until their drop-downs and edit fields exist.
    constexpr uint32_t kSpace = 32660609, kCheck = 5418695, kCheckInverse = 195360862;
    if (!v || !v->text || cmd != kSpace || v->caretdisp <= 0 || !text_editable(v->text)) return 0;
    HTEXT t = v->text;
    DISPLINE* r = view_line(v, v->caretdisp, 1);
    if (!r) return 0;
    int64_t log = text_bol(t, int64_t(r->pos));
    int64_t phys = text_physpos(t, log);
    const char* p = text_physptr(t, phys);
    if (!p) return 0;
    const char* q = p + (text_lineend(t, phys) - phys);
    char word[16] = {};
    for (int i = 0; i < 15 && p + i < q && p[i] != '\t'; i++) word[i] = p[i];
    uint32_t kind = id_pack(word);
    if (kind != kCheck && kind != kCheckInverse) return 0;
    const char* f = p;
    for (int tabs = 0; tabs < 3; tabs++) {
        f = static_cast<const char*>(memchr(f, '\t', size_t(q - f)));
        if (!f) return 0;
        f++;
    }
    int digits = 0, on = 0;
    while (f + digits < q && f[digits] >= '0' && f[digits] <= '9' && digits < 9) on = on * 10 + (f[digits++] - '0');
    const int64_t at = log + (f - p);
    text_setcur(t, at);
    if (digits) text_delete(t, digits);
    text_insert(t, on ? "0" : "1", TI_BYTES | 1u);
    text_setcur(t, log);
    return 1;
}

uint32_t view_multi_run() { return g_multi.load(); }

void view_multi_run_set(uint32_t bits, int on) {
    if (on) g_multi.fetch_or(bits);
    else g_multi.fetch_and(~bits);
}
