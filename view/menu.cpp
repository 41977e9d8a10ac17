#include "view/menu.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t RESERVED_FIRST = 376679259, RESERVED_LAST = 376679278;
constexpr uint32_t RADIO_NOTIFY = 30285267;
constexpr uint32_t HELP_MENU = 14060829;  // "ze10hm.mnu", the menu the command help is written for
const char kHelpText[] = "cmdqk10.text";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line of a menu text, parsed.
struct MenuLine {
    int64_t start = -1;    // logical line start
    const char* ptr = nullptr;  // the line in the text's buffer, valid until the text changes
    std::string s;         // its bytes without the line break
    int64_t pfx = -1;      // offset of the state prefix position, -1 for none
    bool numeric = false;
    uint32_t id = 0;       // command identifier, 0 for other lines
    int level = 0;         // dots of a title line
    char at(int64_t i) const { return i >= 0 && i < int64_t(s.size()) ? s[size_t(i)] : '\0'; }
};

bool parse_line(HTEXT t, int64_t pos, MenuLine* m) {
    if (!t || pos < 0 || pos > text_len(t)) return false;
    int64_t cur = text_getcur(t), len = 0;
    text_setcur(t, pos);
    m->start = text_bol(t, pos);
    m->ptr = text_line(t, &len);
    text_setcur(t, cur);
    m->s.assign(m->ptr ? m->ptr : "", m->ptr ? size_t(len) : 0);
    int64_t p = 0;
    if (m->at(0) == '.') {
        while (m->at(p) == '.') p++;
        m->level = int(p);
    } else {
        while (is_alnum(m->at(p))) p++;
        if (p == 0) return true;  // no name: no prefix
        m->numeric = is_digit(m->s[0]);
        m->id = id_oftext(m->s.c_str());
    }
    char c = m->at(p);
    if ((c == '(' && m->at(p + 1) != '"') || static_cast<unsigned char>(c) < '!') m->pfx = p;
    return true;
}

bool has_parens(const MenuLine& m) { return m.pfx >= 0 && m.at(m.pfx) == '('; }

// The option words of a "(" prefix.
struct MenuOpts {
    uint32_t bits = 0;
    int64_t stored = -1;            // the stored number, -1 for none
    int64_t numoff = -1, numlen = 0;
    bool words = false;             // a token follows the "("
    int64_t close = -1;             // offset of the ")"
    HTEXT rec = nullptr;
    uint32_t key = 0;
    bool hdr = false;               // the key names a header field
    bool hasmask = false;
    uint32_t mask = 0;
};

void parse_opts(const MenuLine& m, MenuOpts* o) {
    if (!has_parens(m)) return;
    int64_t i = m.pfx + 1;
    for (;;) {
        while (is_blank(m.at(i))) i++;
        if (!is_alnum(m.at(i))) break;
        int64_t w = i;
        while (is_alnum(m.at(i))) i++;
        std::string word = m.s.substr(size_t(w), size_t(i - w)), value;
        bool hasvalue = m.at(i) == '=';
        if (hasvalue) {
            int64_t v = ++i;
            while (m.at(i) && !is_blank(m.at(i)) && m.at(i) != ')') i++;
            value = m.s.substr(size_t(v), size_t(i - v));
        }
        o->words = true;
        if (is_digit(word[0])) {
            if (o->stored < 0) {
                o->stored = int64_t(strtoul(word.c_str(), nullptr, 10) & 0xFFFFFFFFu);
                o->numoff = w;
                o->numlen = int64_t(word.size());
            }
            continue;
        }
        switch (id_pack(word.c_str())) {
        case 2: o->bits |= MS_OPT2; break;
        case 110: o->bits |= MS_BOUND; break;
        case 650: o->bits |= MS_RADIO; break;
        case 424346: o->bits |= 0x80; break;
        case 21470: o->bits |= 0x100; break;
        case 3076: o->bits |= 0x200; break;
        case 572051: o->bits |= 0x400; break;
        case 4111: o->bits |= MS_KIND1; break;
        case 4360: o->bits |= MS_KIND2; break;
        case 119:
            if (!hasvalue || strtol(value.c_str(), nullptr, 10) != 0) o->bits |= MS_CHECKED;
            break;
        case 328:
        case 476:
            o->key = id_pack(value.c_str());
            o->hdr = id_pack(word.c_str()) == 476;
            break;
        case 608519:
            o->hasmask = true;
            o->mask = uint32_t(strtoul(value.c_str(), nullptr, 10));
            break;
        case 940484: {
            // A handle written as a number: taken only when it names a live text.
            void* p = reinterpret_cast<void*>(uintptr_t(strtoull(value.c_str(), nullptr, 10)));
            o->rec = p && text_ishandle(p) && static_cast<HTEXT>(p)->inuse ? static_cast<HTEXT>(p) : nullptr;
            break;
        }
        default: break;
        }
    }
    if (m.at(i) == ')') o->close = i;
}

int32_t bound_value(const MenuOpts& o) { return o.hdr ? rec_gethdrint(o.rec, o.key) : rec_getint(o.rec, o.key); }

void set_bound_value(const MenuOpts& o, int32_t v) {
    if (o.hdr)
        rec_sethdrint(o.rec, o.key, v);
    else
        rec_setint(o.rec, o.key, v);
}

// Whether the bound value checks the line; a mask from 0x80000000 up is its complement read the
// other way round.
bool value_checks(const MenuOpts& o, int32_t v) {
    if (!o.hasmask) return v != 0;
    if (o.mask >= 0x80000000u) return (uint32_t(v) & ~o.mask) == 0;
    return (uint32_t(v) & o.mask) != 0;
}

int32_t value_with_check(const MenuOpts& o, int32_t v, bool on) {
    if (!o.hasmask) return on ? 1 : 0;
    bool comp = o.mask >= 0x80000000u;
    uint32_t m = comp ? ~o.mask : o.mask;
    return int32_t(on != comp ? uint32_t(v) | m : uint32_t(v) & ~m);
}

// Replaces n bytes at pos by s; the cursor keeps its place in the text around the edit.
void replace_at(HTEXT t, int64_t pos, int64_t n, const std::string& s) {
    int64_t cur = text_getcur(t);
    text_setcur(t, pos);
    if (n) text_delete(t, n);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
    if (cur > pos) cur = cur < pos + n ? pos : cur + int64_t(s.size()) - n;
    text_setcur(t, cur);
}

uint32_t line_state(HTEXT t, const MenuLine& m) {
    if (m.pfx < 0) return 0;
    if (has_parens(m) && is_digit(m.at(m.pfx + 1))) return uint32_t(strtoul(m.s.c_str() + m.pfx + 1, nullptr, 10));
    if (has_parens(m) || m.numeric) return menu_line_options(t, m.start, MO_READ, nullptr);
    return 0;
}

// The line starts of a text, first to last.
int64_t next_line(HTEXT t, int64_t p) {
    int64_t n = text_nextlinelog(t, p);
    return n > p ? n : -1;
}

int64_t prev_line(HTEXT t, int64_t p) {
    int64_t n = p > 0 ? text_prevlinelog(t, p) : -1;
    return n >= 0 && n < p ? n : -1;
}

// A caption or title as a menu path shows it: no "&(admin)" in front, nothing from "(&" on.
std::string path_label(std::string s) {
    if (s.rfind("&(admin)", 0) == 0) s.erase(0, 8);
    size_t amp = s.find("(&");
    if (amp != std::string::npos) s.erase(amp);
    return s;
}

HTEXT g_pathmenu;  // the main menu, kept for menu paths until the process ends

HTEXT path_menu(HTEXT doc, bool* owned) {
    *owned = false;
    const char* name = doc ? doc->filename : nullptr;
    if (name) {
        const char* slash = strrchr(name, '/');
        if (path_compare(slash ? slash + 1 : name, kHelpText) == 0) {
            HTEXT t = text_new();
            if (t && cfg_load_resource(t, HELP_MENU)) {
                *owned = true;
                return t;
            }
            text_free(t);
            return nullptr;
        }
    }
    if (!g_pathmenu) {
        HTEXT t = text_new();
        if (!t || !cfg_load_resource(t, CFGRES_MENU)) {
            text_free(t);
            return nullptr;
        }
        g_pathmenu = t;
    }
    return g_pathmenu;
}

}  // namespace

int menu_find(HTEXT t, uint32_t id) {
    if (!t || !id) return 0;
    text_rewind(t);
    if (text_len(t) > 0) {
        do {
            if (id_oftext(t) == id) return 1;
        } while (text_linedown(t));
    }
    text_gotoend(t);
    return 0;
}

const char* menu_line_prefix(HTEXT t, int64_t pos, int* numeric) {
    if (numeric) *numeric = 0;
    MenuLine m;
    if (!parse_line(t, pos, &m) || m.pfx < 0 || !m.ptr) return nullptr;
    if (numeric) *numeric = m.numeric;
    return m.ptr + m.pfx;
}

uint32_t menu_line_state(HTEXT t, int64_t pos) {
    MenuLine m;
    return parse_line(t, pos, &m) ? line_state(t, m) : 0;
}

uint32_t menu_cur_state(HTEXT t) { return t ? menu_line_state(t, text_getcur(t)) : 0; }

uint32_t menu_line_kind(HTEXT t, int64_t pos) {
    uint32_t s = menu_line_state(t, pos);
    if (s & MS_KIND1) return 4111;
    return (s & MS_KIND2) ? 4360u : 0u;
}

uint32_t menu_line_options(HTEXT t, int64_t pos, int mode, HTEXT* rec) {
    MenuLine m;
    if (!parse_line(t, pos, &m) || m.pfx < 0) return 0;
    MenuOpts o;
    parse_opts(m, &o);
    int op = mode & 0x7F;
    bool bound = o.rec && o.key;
    if (op == MO_BINDING) {
        if (!bound) return 0;
        if (rec) *rec = o.rec;
        return o.key;
    }
    uint32_t state = (m.numeric ? uint32_t(MS_NUMERIC) : 0u) | o.bits;
    if (bound && (state & MS_BOUND) && (o.stored < 0 || op == MO_WRITE)) {
        int32_t v = bound_value(o);
        if (op == MO_WRITE) {
            bool on = (o.stored >= 0 ? uint32_t(o.stored) : state) & MS_CHECKED;
            int32_t nv = value_with_check(o, v, on);
            if (nv != v) set_bound_value(o, nv);
        } else {
            state = value_checks(o, v) ? state | MS_CHECKED : state & ~MS_CHECKED;
        }
    }
    if (bound && (state & MS_RADIO) && !(state & MS_BOUND) && op == MO_READ && t->view && t->view->hwnd)
        PostMessage(t->view->hwnd, WM_ASYNCNOTIFY, RADIO_NOTIFY, bound_value(o));
    if ((mode & MO_STORE) && op == MO_READ && o.stored < 0) menu_write_state(t, m.start, state);
    return o.stored >= 0 ? uint32_t(o.stored) : state;
}

int menu_write_state(HTEXT t, int64_t pos, uint32_t state) {
    MenuLine m;
    if (!parse_line(t, pos, &m) || m.pfx < 0) return 0;
    std::string n = std::to_string(state);
    if (!has_parens(m)) {
        replace_at(t, m.start + m.pfx, 0, "(" + n + ")");
        return 1;
    }
    MenuOpts o;
    parse_opts(m, &o);
    if (o.numoff >= 0)
        replace_at(t, m.start + o.numoff, o.numlen, n);
    else
        replace_at(t, m.start + m.pfx + 1, 0, o.words ? n + " " : n);
    return 1;
}

int menu_cur_set_state(HTEXT t, uint32_t state) {
    if (!t) return 0;
    int64_t pos = text_getcur(t);
    if (!menu_write_state(t, pos, state)) return 0;
    if (state & MS_BOUND) menu_line_options(t, pos, MO_WRITE, nullptr);
    if ((state & (MS_RADIO | MS_CHECKED)) == (MS_RADIO | MS_CHECKED)) menu_group_state(t, MG_CHECK);
    return 1;
}

intptr_t menu_group_state(HTEXT t, uint32_t op) {
    if (!t) return 0;
    int64_t cur = text_getcur(t), home = text_bol(t, cur);
    int64_t homeline = text_curline(t);
    int64_t first = home;
    int count = 0;
    for (int64_t p = prev_line(t, first); p >= 0 && (menu_line_state(t, p) & MS_RADIO); p = prev_line(t, p)) {
        first = p;
        count++;
    }
    uint32_t value = 0, checked = 0;
    int64_t checkedat = -1;
    MenuOpts binding;
    int i = 0;
    for (int64_t p = first; p >= 0; p = next_line(t, p), i++) {
        MenuLine m;
        parse_line(t, p, &m);
        uint32_t s = line_state(t, m);
        if (!(s & MS_RADIO)) break;
        if (op != MG_CHECK) {
            if ((s & MS_CHECKED) && checkedat < 0) {
                checked = m.id;
                checkedat = p;
            }
            continue;
        }
        if (i == count) {
            value = m.id;
            if (!(s & MS_CHECKED)) menu_write_state(t, p, s | MS_CHECKED);
        } else if (s & MS_CHECKED) {
            menu_write_state(t, p, s & ~MS_CHECKED);
        }
        MenuOpts o;
        parse_line(t, p, &m);
        parse_opts(m, &o);
        if (o.rec && o.key) binding = o;
    }
    if (op == MG_CHECK) {
        if (binding.rec) set_bound_value(binding, int32_t(value));
        text_gotoline(t, homeline);
        return 0;
    }
    if (op == MG_CHECKED) {
        text_setcur(t, cur);
        return checked;
    }
    if (op == MG_CAPTION && checkedat >= 0) {
        text_setcur(t, checkedat);
        const char* f = str_field(t, 2);
        if (f) text_setcurptr(t, f);
        return 1;
    }
    text_setcur(t, cur);
    return 0;
}

uint32_t menu_state(HTEXT t, uint32_t id) { return menu_find(t, id) ? menu_cur_state(t) : 0; }

intptr_t menu_checked(HTEXT t, uint32_t id) {
    if (!menu_find(t, id)) return 0;
    uint32_t s = menu_cur_state(t);
    if (s & MS_RADIO) return menu_group_state(t, MG_CHECKED);
    return s & MS_CHECKED;
}

int menu_enabled(HTEXT t, uint32_t id) { return (menu_state(t, id) & MS_GREYED) ? 0 : 1; }

int menu_check(HTEXT t, uint32_t id, int on) {
    if (!t) return 0;
    uint32_t s = menu_state(t, id);
    if (((s & MS_CHECKED) != 0) == (on != 0)) return 1;
    return menu_set_state(t, id, on ? s | MS_CHECKED : s & ~MS_CHECKED);
}

int menu_enable(HTEXT t, uint32_t id, int on) {
    if (!t) return 0;
    if (id != MENU_ALL) {
        uint32_t s = menu_state(t, id), ns = on ? s & ~MS_GREYED : s | MS_GREYED;
        if (ns != s || (t->propflags & TPF_STATELIST)) menu_set_state(t, id, ns);
        return 1;
    }
    for (int64_t p = 0; p >= 0; p = next_line(t, p)) {
        MenuLine m;
        if (!parse_line(t, p, &m) || !m.id || m.pfx < 0) continue;
        if (m.id >= RESERVED_FIRST && m.id <= RESERVED_LAST) continue;
        uint32_t s = line_state(t, m), ns = on ? s & ~MS_GREYED : s | MS_GREYED;
        if (ns != s) menu_write_state(t, p, ns);
    }
    return 1;
}

int menu_set_state(HTEXT t, uint32_t id, uint32_t state) {
    if (!t || !id) return 0;
    int found = 0;
    for (int64_t p = 0; p >= 0; p = next_line(t, p)) {
        MenuLine m;
        if (!parse_line(t, p, &m) || m.id != id) continue;
        found = 1;
        text_setcur(t, p);
        menu_cur_set_state(t, state);
    }
    if (t->propflags & TPF_STATELIST) {
        char name[8];
        std::string line = id_name(id, name);
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        line += t->lfmode ? "\t\n" : "\t\r\n";
        replace_at(t, 0, 0, line);
        menu_write_state(t, 0, state);
    }
    return found;
}

int menu_set_caption(HTEXT t, uint32_t id, const void* caption) {
    if (!menu_find(t, id)) return 0;
    int64_t n = 0;
    const char* c = text_fieldptr(caption, &n);
    std::string want(c ? c : "", c ? size_t(n) : 0);
    const char* f = str_field(t, 2);
    std::string have = f ? std::string(f, size_t(str_fieldend(f) - f)) : std::string();
    if (!f || have != want) {
        int64_t line = text_getcur(t);
        str_setfield(t, 2, want.c_str());
        text_setcur(t, line);
    }
    return 1;
}

void menu_clear_states(HTEXT t) {
    if (!t) return;
    for (int64_t p = 0; p >= 0; p = next_line(t, p)) {
        MenuLine m;
        if (!parse_line(t, p, &m) || !has_parens(m) || !is_digit(m.at(m.pfx + 1))) continue;
        int64_t e = m.pfx + 1;
        while (is_digit(m.at(e))) e++;
        if (m.at(e) == ' ') e++;
        replace_at(t, m.start + m.pfx + 1, e - m.pfx - 1, "");
    }
}

HTEXT menu_path_of(HTEXT doc, uint32_t id, int flag) {
    bool owned = false;
    HTEXT menu = path_menu(doc, &owned);
    if (!menu) return nullptr;
    HTEXT out = nullptr;
    if (menu_find(menu, id)) {
        MenuLine m;
        parse_line(menu, text_getcur(menu), &m);
        const char* cap = str_field(m.s.c_str(), 2);
        std::string path = "[" + path_label(cap ? std::string(cap, size_t(str_fieldend(cap) - cap)) : "") + "]";
        // "メニューの" after the top menu's title, "メニュー" after a submenu's.
        static const char kOfMenu[] = "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xcc";
        static const char kMenu[] = "\x83\x81\x83\x6a\x83\x85\x81\x5b";
        int last = 1 << 30;
        for (int64_t p = prev_line(menu, m.start); p >= 0; p = prev_line(menu, p)) {
            MenuLine h;
            parse_line(menu, p, &h);
            if (h.level == 0 || h.level >= last) continue;
            int64_t from = h.level;
            if (has_parens(h)) {
                MenuOpts o;
                parse_opts(h, &o);
                if (o.close >= 0) from = o.close + 1;
            }
            std::string title = h.s.substr(size_t(from));
            if (title.rfind("end", 0) == 0) continue;
            path = "[" + path_label(title) + "]" + (h.level == 2 && flag == 0 ? kOfMenu : kMenu) + path;
            last = h.level;
            if (h.level <= 2) break;
        }
        out = text_newstr(path.c_str());
    }
    if (owned) text_free(menu);
    return out;
}
