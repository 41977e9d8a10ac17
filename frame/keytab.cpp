#include "frame/keytab.h"

#include <cstring>
#include <new>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/str.h"
#include "frame/keytyped.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/window.h"

const KEYNAME id_keyname_table[] = {
    {"PageDown", 146}, {"PageUp", 145}, {"Insert", 157}, {"Delete", 158}, {"Up", 150},   {"Left", 149},
    {"Right", 151},    {"Down", 152},   {"Home", 148},   {"End", 147},    {"Esc", 27},   {"Tab", 9},
    {"BS", 8},         {"Enter", 13},   {"Space", 32},   {"F1", 160},     {"F2", 161},   {"F3", 162},
    {"F4", 163},       {"F5", 164},     {"F6", 165},     {"F7", 166},     {"F8", 167},   {"F9", 168},
    {"F10", 169},      {"F11", 170},    {"F12", 171},    {"F13", 172},    {"F14", 173},  {"F15", 174},
    {"BackWard", 166}, {"ForWard", 167}, {"Conv", 28},   {"NoConv", 29},  {"Zenkaku", 243},
};
const int id_keyname_count = int(sizeof id_keyname_table / sizeof id_keyname_table[0]);
static_assert(sizeof id_keyname_table / sizeof id_keyname_table[0] == 35);

namespace {

const char kRowCtrl[] = "@[\\]^_";
const char kRowPunct[] = ",-./:;";

// Display marks in the internal code.
const char kShiftMark[] = "\x80\x6E\x5F";
const char kControlMark[] = "\x81\x4F";  // "＾"
const char kOptionMark[] = "\x80\x6F\xE1";
// "[半角/全角]", the key that toggles the input method.
const char kImeToggleKey[] = "[\x94\xBC\x8A\x70/\x91\x53\x8A\x70]";

bool spec_end(char c) { return c == 0 || c == '\t' || c == '\r' || c == '\n' || c == ' '; }

bool held(int vk) { return GetKeyState(vk) < 0; }

bool option_as_control(uint64_t code) { return code == 9 || code == 150 || code == 152 || (code >= 160 && code <= 174); }

bool is_upper_code(uint64_t c) { return c >= 'A' && c <= 'Z'; }
bool is_digit_code(uint64_t c) { return c >= '0' && c <= '9'; }

// The table's lines in order: body(number, start, length without the line break) until it
// answers true. The table is made contiguous first.
template <class F>
int64_t walk_lines(HTEXT t, F body) {
    if (!t) return 0;
    const char* base = text_cstr(t);
    const char* end = base + (text_len(t) - text_rangestart(t));
    int64_t n = 0;
    for (const char* p = base; p < end;) {
        const char* e = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* next = e ? e + 1 : end;
        size_t len = size_t((e ? e : end) - p);
        if (len && p[len - 1] == '\r') len--;
        ++n;
        if (body(n, p, len)) return n;
        p = next;
    }
    return 0;
}

// The line's bytes (without its line break), or false when there is no such line.
bool line_of(HTEXT t, int64_t line, std::string* out) {
    bool found = false;
    walk_lines(t, [&](int64_t n, const char* p, size_t len) {
        if (n != line) return false;
        out->assign(p, len);
        found = true;
        return true;
    });
    return found;
}

int read_key(const char* p, KEYSTROKE* k) {
    if (spec_end(*p)) return 0;
    if (*p == '{') {
        const char* e = p + 1;
        while (!spec_end(*e) && *e != '}') e++;
        if (*e != '}') return 0;
        int i = id_keyname_find(p + 1, size_t(e - p - 1));
        if (i < 0) return 0;
        k->named = int8_t(i);
        k->key = id_keyname_table[i].code;
        return int(e + 1 - p);
    }
    unsigned char c = static_cast<unsigned char>(*p);
    // One byte of the internal code: printable ASCII or a half-width kana.
    if (!((c > 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF))) return 0;
    k->named = -1;
    k->key = (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
    return 1;
}

void print_key(const KEYSTROKE& k, std::string& out) {
    if (k.named >= 0) {
        out += '{';
        out += id_keyname_table[k.named].name;
        out += '}';
    } else {
        out += char(k.key);
    }
}

// The display form of one key at p: a name without its braces or the byte. Moves p on.
void format_key(const char*& p, std::string& out) {
    if (*p == '{') {
        const char* e = p + 1;
        while (!spec_end(*e) && *e != '}') e++;
        if (*e != '}') {  // no closing brace: nothing is shown, nor anything after it
            p = e;
            while (!spec_end(*p)) p++;
            return;
        }
        out.append(p + 1, size_t(e - p - 1));
        p = e + 1;
    } else if (!spec_end(*p)) {
        out += *p++;
    }
}

void format_spec(const char* spec, std::string& out) {
    const char* p = spec;
    // A mark byte standing last is the key itself ("+" alone is the plus key).
    auto mark = [&](char c) { return *p == c && !spec_end(p[1]); };
    if (mark('+')) out += kShiftMark, p++;
    if (mark('^')) out += kControlMark, p++;
    if (mark('%') || mark('$')) out += kOptionMark, p++;
    // Command has no mark of its own; shown as written, so that it is not read as a stroke.
    if (mark('#')) out += '#', p++;
    format_key(p, out);
    if (spec_end(*p)) return;
    out += '-';
    if (mark('^')) out += "Ctrl+", p++;
    format_key(p, out);
}

// The first field of a table line.
size_t first_field_len(const char* p, size_t len) {
    const void* tab = memchr(p, '\t', len);
    return tab ? size_t(static_cast<const char*>(tab) - p) : len;
}

}  // namespace

// ---- Named keys ----

int id_keyname_find(const char* name, size_t n) {
    if (!name || !n) return -1;
    for (int i = 0; i < id_keyname_count; i++) {
        const char* k = id_keyname_table[i].name;
        if (strlen(k) == n && str_nicmp(k, name, n) == 0) return i;
    }
    return -1;
}

int id_keyname_ofcode(int code) {
    for (int i = 0; i < id_keyname_count; i++)
        if (id_keyname_table[i].code == code) return i;
    return -1;
}

// ---- Parsed specifications ----

int id_keyspec_parse(const char* s, KEYSPEC* out) {
    if (!s || !out) return 0;
    KEYSPEC ks{};
    const char* p = s;
    // Marks in their order, each once; a mark byte with nothing behind it is the key.
    static const char kMarks[] = "+^%#";
    int order = 0;
    for (;;) {
        const char* m = *p ? strchr(kMarks, *p == '$' ? '%' : *p) : nullptr;
        if (!m || spec_end(p[1])) break;
        int idx = int(m - kMarks);
        if (idx < order) break;
        ks.stroke[0].mods |= uint8_t(1u << idx);
        order = idx + 1;
        p++;
    }
    int n = read_key(p, &ks.stroke[0]);
    if (!n) return 0;
    p += n;
    ks.count = 1;
    if (!spec_end(*p)) {
        KEYSTROKE& k2 = ks.stroke[1];
        if (*p == '^' && !spec_end(p[1])) k2.mods = KM_CONTROL, p++;
        n = read_key(p, &k2);
        if (!n) return 0;
        if (k2.named >= 0) {
            uint8_t c = k2.key;
            if (!(c == 27 || (c >= 149 && c <= 152))) return 0;
        }
        p += n;
        if (!spec_end(*p)) return 0;  // a third stroke is never reached
        ks.count = 2;
    }
    *out = ks;
    return int(p - s);
}

int id_keyspec_print(const KEYSPEC* ks, char* buf) {
    if (!ks || !buf || ks->count < 1 || ks->count > 2) return 0;
    std::string out;
    for (int i = 0; i < ks->count; i++) {
        const KEYSTROKE& k = ks->stroke[i];
        if (k.named >= id_keyname_count || (k.named < 0 && k.key <= 0x20)) return 0;
        if (i == 1 && (k.mods & ~KM_CONTROL)) return 0;
        if (k.mods & KM_SHIFT) out += '+';
        if (k.mods & KM_CONTROL) out += '^';
        if (k.mods & KM_OPTION) out += '%';
        if (k.mods & KM_COMMAND) out += '#';
        print_key(k, out);
    }
    if (out.size() >= size_t(KEYSPEC_MAXLEN)) return 0;
    memcpy(buf, out.c_str(), out.size() + 1);
    return int(out.size());
}

// ---- States and lookups ----

KEYSTATE* id_keystate_new() {
    auto* st = new (std::nothrow) KEYSTATE{};
    if (!st) return nullptr;
    st->table = text_new();
    if (!st->table || !text_linetabinit(st->table)) {
        text_free(st->table);
        delete st;
        return nullptr;
    }
    return st;
}

void id_keystate_free(KEYSTATE* st) {
    if (!st) return;
    text_free(st->table);
    delete st;
}

int64_t id_keyfind(HTEXT table, const char* spec, int prefixmode) {
    if (!table || !spec) return 0;
    size_t n = strlen(spec);
    if (!n) return 0;
    int64_t result = 0;
    walk_lines(table, [&](int64_t line, const char* p, size_t len) {
        if (len <= n || (p[0] == '/' && p[1] == '/')) return false;
        if (str_nicmp(p, spec, n) != 0) return false;
        result = prefixmode ? 1 : (p[n] == '\t' ? line : 0);
        return true;
    });
    return result;
}

uint32_t id_keyfire(HTEXT table, int64_t line, HWND w, uint32_t flags) {
    std::string s;
    if (!table || line <= 0 || !line_of(table, line, &s)) return 0;
    size_t tab = s.find('\t');
    if (tab == std::string::npos) return 0;
    size_t cmd = s.find_first_not_of('\t', tab);
    if (cmd == std::string::npos) return 0;
    uint32_t id = id_ofcommand(s.c_str() + cmd);
    if (id && !(flags & KEY_QUERY) && w) SendMessage(w, WM_VIEWOP, KEY_VIEWOP_RUNCMD, int64_t(id));
    return id;
}

uint32_t id_keyrun(KEYSTATE* st, HWND w, const char* spec, uint32_t flags) {
    if (!st || !st->table) return 0;
    int64_t line = id_keyfind(st->table, spec, 0);
    if (!line) return 0;
    uint32_t id = id_keyfire(st->table, line, w, flags);
    return (flags & KEY_QUERY) ? id : 1;
}

void id_keyprefix(KEYSTATE* st, HWND w, const char* spec) {
    if (!st) return;
    if (spec) {
        key_prefix_window_set(w, 1);
        str_copynlen(st->prefix, spec, strnlen(spec, KEYPREFIX_MAX), sizeof st->prefix);
    } else {
        key_prefix_window_set(w, 0);
        st->prefix[0] = 0;
    }
}

int id_keyswallow(HWND w) {
    mac_set_window_option(w, KEY_SWALLOW_OPTION, 1);
    return 1;
}

uint32_t id_keyevent(KEYSTATE* st, HWND w, uint32_t msg, uint64_t wparam, uint32_t flags) {
    if (!st || !st->table) return 0;
    const bool shift = held(16), control = held(17), option = held(18), command = held(19);
    const int m = win_shift_state();
    const bool query = flags & KEY_QUERY;
    const bool swallow = !(flags & KEY_NOSWALLOW);

    if (st->prefix[0]) {
        uint64_t k = 0;
        if (msg == WM_KEYDOWN) {
            if (m == 0 || m == 2) {
                k = uint64_t(id_vkchar(int(wparam & 0xFF), m == 2));
                if (wparam > 0xFF) k = 0;
                if (is_digit_code(wparam)) k = wparam;
            }
            if (is_upper_code(wparam) || wparam == 27 || (wparam >= 149 && wparam <= 152)) k = wparam;
            if (k && swallow) id_keyswallow(w);
        } else if (msg == WM_CHAR) {
            k = wparam;
        }
        uint32_t fired = 0;
        // Only keys of one byte can complete a stroke; anything else just ends the prefix.
        if (k && k <= 0xFF) {
            std::string spec = st->prefix;
            size_t keyat = spec.size() + (control ? 1 : 0);
            if (control) spec += '^';
            switch (k) {
            case 27: spec += "{Esc}"; break;
            case 149: spec += "{Left}"; break;
            case 150: spec += "{Up}"; break;
            case 151: spec += "{Right}"; break;
            case 152: spec += "{Down}"; break;
            default: spec += char(k); break;
            }
            int64_t line = id_keyfind(st->table, spec.c_str(), 0);
            if (!line && control && spec.size() == keyat + 1) {
                spec.erase(keyat - 1, 1);
                line = id_keyfind(st->table, spec.c_str(), 0);
            }
            if (line) fired = id_keyfire(st->table, line, w, flags);
        }
        if (k || (wparam < 48 && wparam != 16)) id_keyprefix(st, w, nullptr);
        return query ? fired : 1;
    }

    std::string stroke;
    auto marks = [&](bool ctrl, bool optAsCtrl) {
        if (shift) stroke += '+';
        if (ctrl && control) stroke += '^';
        if (option) stroke += optAsCtrl ? '^' : '%';
        if (command) stroke += '#';
    };
    auto lookup = [&](bool doSwallow) -> uint32_t {
        int64_t line = id_keyfind(st->table, stroke.c_str(), 0);
        if (line) {
            if (doSwallow) id_keyswallow(w);
            uint32_t id = id_keyfire(st->table, line, w, flags);
            return query ? id : 1;
        }
        if (id_keyfind(st->table, stroke.c_str(), 1)) {
            if (doSwallow) id_keyswallow(w);
            id_keyprefix(st, w, stroke.c_str());
            return 1;
        }
        return 0;
    };

    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        int named = wparam <= 0xFF ? id_keyname_ofcode(int(wparam)) : -1;
        uint64_t k = 0;
        if (named < 0) {
            if ((msg == WM_SYSKEYDOWN && (is_upper_code(wparam) || is_digit_code(wparam))) ||
                (is_upper_code(wparam) && option))
                k = wparam;
            else if (control && is_digit_code(wparam))
                k = wparam;
            else if (command && (wparam == 135 || wparam == 136))
                k = wparam == 135 ? '[' : ']';
            else if (m != 1 && wparam <= 0xFF)
                k = uint64_t(id_vkchar(int(wparam), m == 2));
            if (!k) return 0;
        }
        marks(true, option_as_control(wparam));
        if (named >= 0) {
            stroke += '{';
            stroke += id_keyname_table[named].name;
            stroke += '}';
        } else {
            stroke += char(k);
        }
        return lookup(swallow);
    }
    if (msg == WM_CHAR && wparam <= 32) {
        marks(true, false);
        stroke += char(wparam + 64);
        return lookup(false);
    }
    if (msg == WM_CHAR) {
        bool letter = (wparam >= 'a' && wparam <= 'z') || (wparam >= 'A' && wparam <= 'Z');
        // Any other character only when asked, and only one that is a single byte.
        bool single = wparam < 0x7F || (wparam >= 0xA1 && wparam <= 0xDF);
        if (!letter && !((flags & KEY_ANYCHAR) && single)) return 0;
        marks(false, false);
        stroke += char((wparam >= 'a' && wparam <= 'z') ? wparam - 32 : wparam);
        return lookup(false);
    }
    return 0;
}

int id_keyofcmd(HTEXT table, uint32_t id) {
    if (!table || !id) return 0;
    std::string cmd;
    if (id > ID_HIGHBASE) {
        const void* x = id_dynlookup(id);
        if (!x) return 0;
        int64_t n = 0;
        const char* p = text_line(x, &n);
        if (!p) return 0;
        cmd.assign(p, size_t(n));
    } else {
        char buf[16];
        cmd = id_name(id, buf);
    }
    if (cmd.empty()) return 0;
    const char* base = text_cstr(table);
    int64_t at = -1;
    walk_lines(table, [&](int64_t, const char* p, size_t len) {
        if (len && p[0] == '/') return false;
        const char* tab = static_cast<const char*>(memchr(p, '\t', len));
        if (!tab) return false;
        const char* f = tab + 1;
        size_t rest = len - size_t(f - p);
        const void* tab2 = memchr(f, '\t', rest);
        size_t flen = tab2 ? size_t(static_cast<const char*>(tab2) - f) : rest;
        if (flen != cmd.size() || str_nicmp(f, cmd.c_str(), flen) != 0) return false;
        at = int64_t(p - base);
        return true;
    });
    if (at < 0) return 0;
    text_setcur(table, text_rangestart(table) + at);
    return 1;
}

int id_keyofcmd2(KEYSTATE* st, uint32_t id) { return st ? id_keyofcmd(st->table, id) : 0; }

// ---- Display ----

int64_t id_keyspec_format(HTEXT t, const char* spec) {
    if (!t || !spec) return 0;
    std::string out;
    format_spec(spec, out);
    if (out.empty()) return 0;
    return text_addbytes(t, out.data(), int64_t(out.size())) > 0 ? int64_t(out.size()) : 0;
}

void id_keylist_annotate(HTEXT list, HTEXT table, int mode) {
    if (!list) return;
    std::string before(text_cstr(list), size_t(text_len(list) - text_rangestart(list)));
    std::string after;
    after.reserve(before.size() + 256);
    const int col = (mode & 1) ? 3 : 2;
    size_t pos = 0;
    while (pos < before.size()) {
        size_t nl = before.find('\n', pos);
        size_t next = nl == std::string::npos ? before.size() : nl + 1;
        size_t end = nl == std::string::npos ? before.size() : nl;
        if (end > pos && before[end - 1] == '\r') end--;
        std::string line = before.substr(pos, end - pos);
        std::string eol = before.substr(end, next - end);
        pos = next;

        uint32_t id = id_ofcommand(line.c_str());
        int bound = id ? id_keyofcmd(table, id) : 0;
        if (!id || (!bound && id != KEY_CMD_IMETOGGLE)) {
            after += line + eol;
            continue;
        }
        // Where the annotation goes: the end of the column, after a BEL.
        size_t fstart = 0;
        int field = 1;
        while (field < col) {
            size_t tab = line.find('\t', fstart);
            if (tab == std::string::npos) break;
            fstart = tab + 1;
            field++;
        }
        size_t at;
        if (field == col) {
            size_t fend = line.find('\t', fstart);
            if (fend == std::string::npos) fend = line.size();
            size_t bel = line.find('\x07', fstart);
            if (bel != std::string::npos && bel < fend) line.erase(bel, fend - bel), fend = bel;
            line.insert(fend, 1, '\x07');
            at = fend + 1;
        } else if ((mode & 1) && field == 2) {
            line += "\t\x07";
            at = line.size();
        } else {
            after += line + eol;
            continue;
        }
        std::string key;
        if (!bound) {
            static const char* const kModText[] = {"", "", "Shift+", "Ctrl+", "Alt+"};
            uint32_t tm = cfg_sys_imetoggle();
            if (tm >= 1 && tm <= 4) key = std::string(kModText[tm]) + kImeToggleKey;
        } else {
            // The binding's specification, unless an earlier line binds the same keys.
            int64_t bindline = text_curline(table);
            std::string bl;
            line_of(table, bindline, &bl);
            std::string spec = bl.substr(0, first_field_len(bl.data(), bl.size()));
            bool shadowed = false;
            walk_lines(table, [&](int64_t n, const char* p, size_t len) {
                if (n >= bindline) return true;
                size_t f = first_field_len(p, len);
                if (f == spec.size() && str_nicmp(p, spec.c_str(), f) == 0) shadowed = true;
                return shadowed;
            });
            if (!shadowed) format_spec(spec.c_str(), key);
        }
        line.insert(at, key);
        after += line + eol;
    }
    if (after != before) {
        text_rewind(list);
        text_delete(list, text_len(list) - text_rangestart(list));
        text_addbytes(list, after.data(), int64_t(after.size()));
    }
    text_rewind(list);
}

void id_keylist_append(HTEXT list, KEYSTATE* st, int mode) {
    if (st) id_keylist_annotate(list, st->table, mode);
}

// ---- Key codes ----

int id_vkpunct(const char* row, int code) {
    if (!row || code <= 0) return 0;
    for (const char* p = row; *p; p++)
        if ((mac_vkey_from_char(static_cast<unsigned char>(*p)) & 0xFF) == code) return static_cast<unsigned char>(*p);
    return 0;
}

int id_vkchar(int code, int keypad) {
    if (int c = id_vkpunct(kRowCtrl, code)) return c;
    if (int c = id_vkpunct(kRowPunct, code)) return c;
    if (code >= 192 && code <= 201) return '0' + (code - 192);
    if (keypad && code >= 128 && code <= 133) return "*,+-./"[code - 128];
    return 0;
}

HTEXT id_keynames() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    auto line = [&](const std::string& s) {
        text_addbytes(t, s.data(), int64_t(s.size()));
        text_addnl(t);
    };
    for (char c = 'A'; c <= 'Z'; c++) line(std::string(1, c));
    for (char c = '0'; c <= '9'; c++) line(std::string(1, c));
    for (const char* p = kRowCtrl; *p; p++) line(std::string(1, *p));
    for (const char* p = kRowPunct; *p; p++) line(std::string(1, *p));
    for (int i = 0; i < id_keyname_count; i++) line(std::string("{") + id_keyname_table[i].name + "}");
    text_rewind(t);
    return t;
}
