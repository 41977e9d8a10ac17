#include "ui/proplist.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/vcmd.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/headblock.h"
#include "settings/colorname.h"
#include "settings/cfgset.h"
#include "settings/scramble.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/prop.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/viewnotify.h"

namespace {

enum : uint32_t {
    T_PASSWD = 970050352,
    T_CMD = 4360,
    T_VOID = 1046200,
    T_MSGSEL = 818324400,
    T_NULL = 680844,
    T_TEXTLINE = 12748901,
    T_RGB = 23582,
    T_RGBHTM = 1100252893,
    TAG_LEAVE = 1182522567,  // the loader leaves the item alone
    TAG_HISTID = 499758664,
    TAG_BIT = 2936,
    TAG_DEF = 5370,
    REC_PATH = 16944,
};

using Fields = std::vector<std::string>;

// A copy that leaves the gap where it is: the layout reads items while it holds physical
// positions of the list text.
std::string contents(HTEXT t) { return t ? text_range_string(t, 0, text_len(t)) : std::string(); }

// The text line that holds the logical position, without its line break.
std::string line_text(HTEXT t, int64_t pos) {
    const int64_t ls = text_bol(t, std::clamp<int64_t>(pos, 0, text_len(t)));
    return text_range_string(t, ls, text_eolpos(t, ls));
}

std::string lower_name(uint32_t id) {
    char buf[16] = {};
    id_name(id, buf);
    for (char* p = buf; *p; p++) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return buf;
}

// A line of the text: [start, end) without its line break; next is where the following starts.
struct Line {
    int64_t start = 0, end = 0, next = 0;
};

Line line_at(const std::string& s, int64_t pos) {
    const int64_t n = int64_t(s.size());
    pos = std::max<int64_t>(0, std::min(pos, n));
    Line l;
    l.start = pos;
    while (l.start > 0 && s[size_t(l.start - 1)] != '\n') l.start--;
    l.end = l.start;
    while (l.end < n && s[size_t(l.end)] != '\r' && s[size_t(l.end)] != '\n') l.end++;
    l.next = l.end;
    if (l.next < n && s[size_t(l.next)] == '\r') l.next++;
    if (l.next < n && s[size_t(l.next)] == '\n') l.next++;
    return l;
}

Fields split(const std::string& line) {
    Fields f;
    size_t at = 0;
    for (;;) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return f;
}

std::string join(const Fields& f) {
    std::string s;
    for (size_t i = 0; i < f.size(); i++) {
        if (i) s += '\t';
        s += f[i];
    }
    return s;
}

// A tag word: lower-case letters or digits and ":".
bool is_tag(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && (std::islower(static_cast<unsigned char>(field[i])) || std::isdigit(static_cast<unsigned char>(field[i]))))
        i++;
    return i > 0 && i < field.size() && field[i] == ':';
}

// The field index of the tag, -1 when the line has none. Tags follow the label.
int tag_index(const Fields& f, uint32_t key) {
    const std::string name = lower_name(key) + ":";
    for (size_t i = 3; i < f.size(); i++)
        if (f[i].compare(0, name.size(), name) == 0) return int(i);
    return -1;
}

std::optional<std::string> tag(const Fields& f, uint32_t key) {
    int i = tag_index(f, key);
    if (i < 0) return std::nullopt;
    return f[size_t(i)].substr(lower_name(key).size() + 1);
}

void set_tag(Fields& f, uint32_t key, const std::string& value) {
    std::string word = lower_name(key) + ":" + value;
    int i = tag_index(f, key);
    if (i >= 0) f[size_t(i)] = word;
    else f.push_back(word);
}

bool is_item(const Fields& f) { return f.size() >= 3; }
bool is_heading(const Fields& f) { return f.size() < 3 && !f[0].empty() && f[0][0] == '.'; }
uint32_t type_of(const Fields& f) { return f.empty() || f[0].empty() ? 0 : id_pack(f[0].c_str()); }
uint32_t id_of(const Fields& f) { return f.size() < 2 || f[1].empty() ? 0 : id_ofstr(f[1].c_str()); }

// The bit selector: N and the width it stands for; false for an item without one.
bool bit_of(const Fields& f, int* n, int* w) {
    std::optional<std::string> b = tag(f, TAG_BIT);
    if (!b || b->empty() || !std::isdigit(static_cast<unsigned char>((*b)[0]))) return false;
    char* end = nullptr;
    long nn = std::strtol(b->c_str(), &end, 10);
    long ww = (*end == ',') ? std::strtol(end + 1, nullptr, 10) : 0;
    *n = int(std::min(nn, 999L));
    *w = prop_bit_width(*n, int(std::max(0L, std::min(ww, 999L))));
    return true;
}

// A live text named by a pointer tag; null for anything else.
HTEXT pointer_tag(const Fields& f, uint32_t key) {
    std::optional<std::string> p = tag(f, key);
    if (!p || p->empty()) return nullptr;
    void* h = reinterpret_cast<void*>(std::strtoull(p->c_str(), nullptr, 16));
    return h && text_ishandle(h) ? static_cast<HTEXT>(h) : nullptr;
}

std::string pointer_word(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

bool owns(HTEXT t, HTEXT h) {
    if (!t || !h || !t->ownedtexts) return false;
    const char* p = text_cstr(t->ownedtexts);
    for (int64_t i = 0, n = text_len(t->ownedtexts) / 8; i < n; i++) {
        HTEXT x;
        std::memcpy(&x, p + i * 8, sizeof x);
        if (x == h) return true;
    }
    return false;
}

std::string first_field(const void* x) {
    if (!x) return std::string();
    int64_t n = 0;
    const char* p = text_fieldptr(x, &n);
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

bool is_set(HTEXT t) { return t && t->proc == cfg_set_proc; }
bool has_path(HTEXT t) { return t && tobj_getstr(t, REC_PATH); }

HTEXT work(HVIEW v) { return v ? (v->propattached ? v->propattached : v->text) : nullptr; }

// Where the text cursor stands: at the caret for a list, the attached text's own cursor.
void cursor_to_caret(HVIEW v) {
    if (v && !v->propattached && v->text && v->hwnd) caret_to_text(v);
}

// Replaces [pos, pos + len) by s; the cursor moves by the change when it lay behind it.
void replace(HTEXT t, int64_t pos, int64_t len, const std::string& s) {
    int64_t cur = text_getcur(t);
    text_setcur(t, pos);
    if (len > 0) text_delete(t, len);
    if (!s.empty()) text_insbytes(t, s.data(), int64_t(s.size()));
    if (cur >= pos + len) cur += int64_t(s.size()) - len;
    else if (cur > pos + int64_t(s.size())) cur = pos + int64_t(s.size());
    text_setcur(t, cur);
}

void replace_line(HTEXT t, const Line& l, const Fields& f) { replace(t, l.start, l.end - l.start, join(f)); }

// The whole text replaced, its cursor kept (within the new length).
void replace_all(HTEXT t, const std::string& s) {
    if (contents(t) == s) return;
    int64_t cur = text_getcur(t);
    text_setcur(t, 0);
    text_delete(t, text_len(t));
    text_insbytes(t, s.data(), int64_t(s.size()));
    text_setcur(t, std::min<int64_t>(cur, int64_t(s.size())));
}

// The lines a find looks at: the whole text, or the group that holds the cursor.
void scope(HVIEW v, HTEXT t, const std::string& s, int64_t* from, int64_t* to) {
    *from = 0;
    *to = int64_t(s.size());
    if (!(v->listmode & PLF_GROUPED)) return;
    Line l = line_at(s, text_getcur(t));
    for (;;) {
        if (is_heading(split(s.substr(size_t(l.start), size_t(l.end - l.start))))) break;
        if (l.start == 0) break;
        l = line_at(s, l.start - 1);
    }
    *from = l.start;
    for (int64_t at = l.next; at < int64_t(s.size());) {
        Line m = line_at(s, at);
        if (is_heading(split(s.substr(size_t(m.start), size_t(m.end - m.start))))) {
            *to = m.start;
            break;
        }
        at = m.next;
    }
}

// The first item line of the ID in the find's scope at or after `at` (with the bit when bit
// is not -1); its start, or -1.
int64_t find(HVIEW v, HTEXT t, uint32_t id, int bit, int64_t at = -1) {
    if (!v || !t || !id) return -1;
    const std::string s = contents(t);
    int64_t from, to;
    scope(v, t, s, &from, &to);
    if (at > from) from = at;
    for (Line l = line_at(s, from); l.start < to; l = line_at(s, l.next)) {
        Fields f = split(s.substr(size_t(l.start), size_t(l.end - l.start)));
        if (is_item(f) && id_of(f) == id && (!v->propcurrec || pointer_tag(f, id_pack("prp")) == v->propcurrec)) {
            int n, w;
            if (bit < 0 || (bit_of(f, &n, &w) && n == bit)) return l.start;
        }
        if (l.next >= int64_t(s.size())) break;
    }
    return -1;
}

// ---- Record access by the naming bits ----

struct Key {
    uintptr_t key = 0;
    uint32_t flags = 0;
    std::string name;
    bool bits = false;  // bit items read and write the whole field as a number
};

bool key_of(uint8_t naming, const Fields& f, Key* k) {
    const int mode = naming & PLN_MODE;
    if (mode == 0) {
        k->key = id_of(f);
        k->flags = (naming & PLN_HEADER) ? uint32_t(REC_MAILNAME) : uint32_t(REC_IDKEY | REC_BODY);
        k->bits = true;
        return k->key != 0;
    }
    k->name = f[1];
    if (k->name.empty()) return false;
    if (k->name.back() != ':') k->name += ':';
    k->key = reinterpret_cast<uintptr_t>(k->name.c_str());
    k->flags = mode == 1 ? uint32_t(REC_BODY) : 0u;
    return true;
}

bool has(HTEXT r, const Key& k) { return r && rec_hasfield(r, k.key, k.flags); }

std::optional<std::string> get(HTEXT r, const Key& k) {
    if (!has(r, k)) return std::nullopt;
    char* p = reinterpret_cast<char*>(rec_get(r, k.key, k.flags | REC_DUP, nullptr));
    std::string s = p ? p : "";
    mem_free(p);
    return s;
}

int64_t get_int(HTEXT r, const Key& k) { return has(r, k) ? int64_t(uint32_t(rec_get(r, k.key, k.flags | REC_INT, nullptr))) : 0; }

void put(HTEXT r, const Key& k, const std::string& value) { rec_set(r, k.key, k.flags | REC_TEXT, reinterpret_cast<intptr_t>(value.c_str())); }

std::string scrambled(HTEXT r, const std::string& value, int flags) {
    HTEXT s = cfg_scramble(r, value.c_str(), flags);
    std::string out = contents(s);
    text_free(s);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
}

bool skipped_type(uint32_t type) {
    return !type || type == T_CMD || type == T_NULL || type == T_MSGSEL || type == T_TEXTLINE;
}

// Loads one item line from the record (with the property record's per-file and common
// records around it in name mode 0); the line as it is afterwards.
std::string load_item(uint8_t naming, const std::string& line, HTEXT r, HTEXT p, bool loaded) {
    Fields f = split(line);
    // An item without a type shows its value as text: it is loaded like any other.
    const uint32_t type = type_of(f);
    if (!is_item(f) || tag_index(f, TAG_LEAVE) >= 0 || (type && skipped_type(type))) return line;
    Key k;
    if (!key_of(naming, f, &k)) return line;
    HTEXT src = nullptr;
    auto look = [&](HTEXT rr) {
        if (!has(rr, k)) return false;
        src = rr;
        return true;
    };
    if ((naming & PLN_MODE) == 0 && p) {
        if (!look(rec_gethtext(p, PROP_SET_PERFILE)) && !look(r)) look(rec_gethtext(p, PROP_SET_COMMON));
    } else {
        look(r);
    }
    std::string value;
    int n, w;
    const bool bits = k.bits && bit_of(f, &n, &w);
    if (bits) {
        value = std::to_string(prop_bits_get(get_int(src, k), n, w));
    } else {
        value = src ? get(src, k).value_or("") : "";
        if (!value.empty() && type_of(f) == T_PASSWD) value = scrambled(src, value, 0);
        if (value.empty())
            if (std::optional<std::string> d = tag(f, TAG_DEF)) value = *d;
    }
    if (loaded && f.size() >= 4) {
        f[3] = value;
        return join(f);
    }
    Fields g(f.begin(), f.begin() + 3);
    g.push_back(value);
    if (f.size() == 3) {
        g.push_back("");
        g.push_back("");
    } else {
        if (is_tag(f[3])) g.push_back("");
        g.insert(g.end(), f.begin() + 3, f.end());
    }
    return join(g);
}

// Stores one item line; true when a field was written. `into` (changes only): compared with
// r and written into `into`.
bool store_item(HVIEW v, const Fields& f, HTEXT r, HTEXT common, HTEXT p, int flags, HTEXT into = nullptr) {
    if (f.size() < 4 || !r) return false;
    const uint32_t type = type_of(f);
    if (skipped_type(type) || type == T_VOID) return false;
    Key k;
    if (!key_of(v->propnaming, f, &k)) return false;
    const std::string& value = f[3];
    HTEXT target = r;
    if (!into && !(flags & 1)) {
        HTEXT perfile = p ? rec_gethtext(p, PROP_SET_PERFILE) : nullptr;
        if (has(perfile, k)) target = perfile;
        else if (!common || has(r, k)) target = r;
        else target = common;
    }
    HTEXT read = into && has(into, k) ? into : target;
    HTEXT write = into ? into : target;
    int n, w;
    if (k.bits && bit_of(f, &n, &w)) {
        int64_t old = get_int(read, k), nv = old;
        if (!prop_bits_put(&nv, n, w, uint32_t(std::strtoul(value.c_str(), nullptr, 10)))) return false;
        if (nv == old && !into) return false;
        if (nv == old && read == target && into) return false;
        rec_set(write, k.key, k.flags | REC_INT, int32_t(uint32_t(nv)));
        return true;
    }
    std::optional<std::string> stored = get(read, k);
    if (type == T_PASSWD && !value.empty()) {
        // The stored form is keyed by the record that holds it; compare plain values.
        std::string plain = stored && !stored->empty() ? scrambled(read, *stored, 0) : std::string();
        if (stored && plain == value) return false;
        put(write, k, scrambled(write, value, 1));
        return true;
    }
    if (stored && *stored == value) return false;
    put(write, k, value);
    return true;
}

std::vector<std::string> raw_lines(const std::string& s) {
    std::vector<std::string> out;
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        e = e == std::string::npos ? s.size() : e + 1;
        out.push_back(s.substr(at, e - at));
        at = e;
    }
    return out;
}

std::string strip_eol(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

int heading_level(const std::string& line) {
    int n = 0;
    while (n < int(line.size()) && line[size_t(n)] == '.') n++;
    return n;
}

void send_event(HVIEW v, uint32_t event) {
    if (v && v->hwnd && !v->propattached) SendMessage(v->hwnd, WM_PROPCMD, event, 0);
}

// The copy with its heading (its first line) at the level; unchanged when the level cannot be written.
std::string with_level(const std::string& copy, int level) {
    HTEXT h = text_newstr(copy.c_str());
    if (!h) return copy;
    text_setcur(h, 0);
    std::string out = outline_set_level(h, level) ? contents(h) : copy;
    text_free(h);
    return out;
}

// Record-list mode, first load: one loaded copy of the template per body line of the set's
// current record.
void load_record_list(HVIEW v, HTEXT t, HTEXT set) {
    HTEXT cur = rec_gethtext(set, PROP_SET_CURRENT);
    const char* cols = tobj_getstr(set, PROP_SET_COLUMNS);
    // The set's property runs on past its line's end.
    const std::string heading = std::string(".") + (cols ? std::string(cols, std::strcspn(cols, "\r\n")) : "") + "\r\n";
    const std::vector<std::string> items = raw_lines(contents(t));
    HTEXT tt = text_newstr((heading + contents(t)).c_str());
    if (tt) {
        rec_sethtext(set, PROP_SET_TEMPLATE, tt);
        text_free(tt);
    }
    const int mode = int(tobj_getint(set, PROP_SET_SECTIONS));
    auto conv = reinterpret_cast<PROPCONVERTPROC>(tobj_getptr(set, PROP_SET_CONVERTER));
    auto copy = [&](HTEXT r) {
        std::string out = heading;
        for (const std::string& raw : items) {
            std::string body = strip_eol(raw);
            out += load_item(v->propnaming, body, r, nullptr, false) + raw.substr(body.size());
        }
        return out;
    };
    bool any = false;
    HTEXT body = cur ? rec_getbody(cur) : nullptr;
    for (const std::string& raw : raw_lines(contents(body))) {
        std::string line = strip_eol(raw);
        if (line.empty()) continue;
        HTEXT r = rec_fromattrs(line.c_str(), int64_t(line.size()), REC_BODY);
        if (!r) continue;
        if (conv) conv(set, PROP_CONVERT_LOAD, r);
        std::string c = copy(r);
        int level = mode == 2 ? rec_getint(r, PROP_REC_LEVEL) : 0;
        if (level > 0 && level < INT32_MAX) c = with_level(c, level + 1);
        text_free(r);
        // Each group is added after the ones before it: what the hooks wrote into those at
        // their notice stays.
        if (!any) {
            replace_all(t, c);
        } else {
            const int64_t at = text_getcur(t);
            text_setcur(t, text_len(t));
            text_insbytes(t, c.data(), int64_t(c.size()));
            text_setcur(t, at);
        }
        any = true;
        send_event(v, PROPEV_LOADED);
    }
    text_free(body);
    if (!any) {
        replace_all(t, copy(nullptr));
        send_event(v, PROPEV_LOADED);
    }
}

// Record-list mode: the current record's body rebuilt from the groups; a group whose
// values did not change keeps its line as it was.
void store_record_list(HVIEW v, HTEXT t, HTEXT set) {
    HTEXT cur = rec_gethtext(set, PROP_SET_CURRENT);
    if (!cur) return;
    HTEXT oldbody = rec_getbody(cur);
    const std::string before = contents(oldbody);
    text_free(oldbody);
    std::vector<std::string> orig;
    for (const std::string& raw : raw_lines(before))
        if (!strip_eol(raw).empty()) orig.push_back(raw);
    const int mode = int(tobj_getint(set, PROP_SET_SECTIONS));
    auto conv = reinterpret_cast<PROPCONVERTPROC>(tobj_getptr(set, PROP_SET_CONVERTER));
    std::string body;
    int k = -1;
    HTEXT rec = nullptr;
    bool changed = false;
    int level = 0;
    auto finish = [&] {
        if (!rec) return;
        if (mode == 2 && level > 1 && rec_getint(rec, PROP_REC_LEVEL) != level - 1) {
            rec_setint(rec, PROP_REC_LEVEL, level - 1);
            changed = true;
        }
        if (conv) conv(set, PROP_CONVERT_STORE, rec);
        if (!changed && k < int(orig.size())) {
            body += orig[size_t(k)];
        } else if (changed) {
            HTEXT a = rec_toattrs(rec, REC_BODY);
            std::string line = strip_eol(contents(a));
            text_free(a);
            body += line + "\r\n";
        }
        text_free(rec);
        rec = nullptr;
    };
    for (const std::string& raw : raw_lines(contents(t))) {
        const std::string line = strip_eol(raw);
        Fields f = split(line);
        if (is_heading(f)) {
            finish();
            k++;
            level = heading_level(line);
            changed = false;
            const std::string& o = k < int(orig.size()) ? orig[size_t(k)] : std::string();
            std::string ol = strip_eol(o);
            rec = ol.empty() ? text_new() : rec_fromattrs(ol.c_str(), int64_t(ol.size()), REC_BODY);
            continue;
        }
        if (rec && is_item(f) && store_item(v, f, rec, nullptr, nullptr, 1)) changed = true;
    }
    finish();
    if (body != before) rec_setbody(cur, body.c_str());
}

}  // namespace

// ---- Finding and reading ----

const char* prop_line_option(const void* x, uint32_t key) { return x ? str_tagvalue(x, key) : nullptr; }

HTEXT prop_item_record(HVIEW v, int64_t pos) {
    if (!v) return nullptr;
    if (v->datarec) return is_set(v->datarec) || has_path(v->datarec) ? v->datarec : nullptr;
    HTEXT t = work(v);
    if (!t) return nullptr;
    return pointer_tag(split(line_text(t, pos)), id_pack("prp"));
}

HVIEW prop_target_view(HVIEW dialog) {
    if (!dialog || !dialog->datarec || !text_islive(dialog->datarec)) return nullptr;
    return static_cast<HVIEW>(tobj_getptr(dialog->datarec, CFGSET_VIEW));
}

HTEXT prop_current_record(HTEXT set) { return set ? rec_gethtext(set, PROP_SET_CURRENT) : nullptr; }

int64_t prop_find_item(HVIEW v, uint32_t id) { return find(v, work(v), id, -1); }

int prop_find_bit_item(HVIEW v, uint32_t id, int bit) {
    HTEXT t = work(v);
    int64_t first = find(v, t, id, -1);
    if (first < 0) return 0;
    int64_t at = find(v, t, id, bit, first);
    if (at < 0) return 0;
    text_setcur(t, at);
    return 1;
}

namespace {
Fields fields_at(HTEXT t, int64_t pos, Line* l = nullptr) {
    const std::string s = contents(t);
    Line m = line_at(s, pos);
    if (l) *l = m;
    return split(s.substr(size_t(m.start), size_t(m.end - m.start)));
}

int32_t value_int(const std::string& v) {
    if (v.empty()) return 0;
    if (std::isalpha(static_cast<unsigned char>(v[0]))) return int32_t(id_ofstr(v.c_str()));
    return int32_t(std::strtol(v.c_str(), nullptr, 10));
}

int set_value(HVIEW v, uint32_t id, const std::string& value) {
    HTEXT t = work(v);
    int64_t at = find(v, t, id, -1);
    if (at < 0) return 0;
    Line l;
    Fields f = fields_at(t, at, &l);
    if (f.size() < 4) return 0;
    f[3] = value;
    replace_line(t, l, f);
    return 1;
}

int set_able_at(HTEXT t, int64_t at, int able) {
    Line l;
    Fields f = fields_at(t, at, &l);
    set_tag(f, id_pack("able"), std::to_string(able));
    replace_line(t, l, f);
    return 1;
}
}  // namespace

int32_t prop_item_int(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return 0;
    Fields f = fields_at(t, text_getcur(t));
    return f.size() >= 4 ? int32_t(std::strtol(f[3].c_str(), nullptr, 10)) : 0;
}

int32_t prop_get_int(HVIEW v, uint32_t id) {
    HTEXT t = work(v);
    int64_t at = find(v, t, id, -1);
    if (at < 0) return 0;
    Fields f = fields_at(t, at);
    return f.size() >= 4 ? value_int(f[3]) : 0;
}

int prop_set_text(HVIEW v, uint32_t id, const void* text) { return set_value(v, id, first_field(text)); }

int prop_set_int(HVIEW v, uint32_t id, int32_t n) { return set_value(v, id, std::to_string(n)); }

int prop_set_bits(HVIEW v, uint32_t id, uint32_t value) {
    HTEXT t = work(v);
    int written = 0;
    for (int64_t at = find(v, t, id, -1); at >= 0;) {
        Line l;
        Fields f = fields_at(t, at, &l);
        int n, w;
        if (f.size() >= 4 && bit_of(f, &n, &w)) {
            f[3] = std::to_string(prop_bits_get(value, n, w));
            replace_line(t, l, f);
            written = 1;
            l = line_at(contents(t), at);
        }
        at = find(v, t, id, -1, l.next > at ? l.next : at + 1);
    }
    return written;
}

int prop_set_able(HVIEW v, uint32_t id, int able) {
    HTEXT t = work(v);
    int64_t at = find(v, t, id, -1);
    return at < 0 ? 0 : set_able_at(t, at, able ? 1 : 0);
}

int prop_set_bit_able(HVIEW v, uint32_t id, int bit, int able) {
    HTEXT t = work(v);
    if (!t) return 0;
    int64_t cur = text_getcur(t);
    if (!prop_find_bit_item(v, id, bit)) return 0;
    int64_t at = text_getcur(t);
    text_setcur(t, cur);
    return set_able_at(t, at, able ? 1 : 0);
}

int prop_goto_item(HVIEW v, uint32_t id) {
    HTEXT t = work(v);
    int64_t at = find(v, t, id, -1);
    if (at < 0) return 0;
    text_setcur(t, at);
    if (!v->propattached && v->hwnd) caret_sync(v);
    return 1;
}

void prop_skip_heading(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return;
    cursor_to_caret(v);
    const std::string s = contents(t);
    Line l = line_at(s, text_getcur(t));
    if (!is_heading(split(s.substr(size_t(l.start), size_t(l.end - l.start))))) return;
    while (l.next < int64_t(s.size())) {
        l = line_at(s, l.next);
        Fields f = split(s.substr(size_t(l.start), size_t(l.end - l.start)));
        const uint32_t type = type_of(f);
        if (!is_heading(f) && is_item(f) && !skipped_type(type) && type != T_VOID) {
            text_setcur(t, l.start);
            if (!v->propattached && v->hwnd) caret_sync(v);
            return;
        }
    }
}

void view_caret_to_first_item(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return;
    cursor_to_caret(v);
    const std::string s = contents(t);
    const int64_t n = int64_t(s.size());
    // Headings, commands and the lines with nothing to edit are passed over; a caret its owner
    // put on an item stays there.
    for (int64_t at = line_at(s, text_getcur(t)).start; at < n;) {
        Line l = line_at(s, at);
        Fields f = split(s.substr(size_t(l.start), size_t(l.end - l.start)));
        const uint32_t type = type_of(f);
        if (!is_heading(f) && type && type != T_CMD && type != T_NULL && type != T_VOID && type != T_MSGSEL) {
            if (l.start == line_at(s, text_getcur(t)).start) return;
            vcmd_begin(v);
            text_setcur(t, l.start);
            if (!v->propattached && v->hwnd) caret_sync(v);
            vcmd_end(v, 0);
            return;
        }
        if (l.next <= at) break;
        at = l.next;
    }
}

int32_t prop_cur_int(HVIEW v, uint32_t key) {
    HTEXT t = work(v);
    if (!t) return 0;
    cursor_to_caret(v);
    Fields f = fields_at(t, text_getcur(t));
    if (!is_item(f)) return 0;
    int n, w;
    switch (key) {
    case PROPK_ID: return int32_t(id_of(f));
    case PROPK_BIT: return bit_of(f, &n, &w) ? n : 0;
    case PROPK_VALUE: return f.size() >= 4 ? value_int(f[3]) : 0;
    case PROPK_TYPE: return int32_t(type_of(f));
    default: return 0;
    }
}

const void* prop_cur_text(HVIEW v, uint32_t key) {
    HTEXT t = work(v);
    if (!t) return nullptr;
    cursor_to_caret(v);
    Line l;
    Fields f = fields_at(t, text_getcur(t), &l);
    if (key == PROPK_RECORD) return prop_item_record(v, l.start);
    if (key != PROPK_VALUE || f.size() < 4) return nullptr;
    return text_cstr(t) + l.start + f[0].size() + f[1].size() + f[2].size() + 3;
}

int prop_cur_set(HVIEW v, uint32_t key, intptr_t value) {
    HTEXT t = work(v);
    if (!t) return 0;
    cursor_to_caret(v);
    Line l;
    Fields f = fields_at(t, text_getcur(t), &l);
    if (!is_item(f)) return 0;
    if (key == PROPK_VALUE) {
        if (f.size() < 4) return 0;
        f[3] = first_field(reinterpret_cast<const void*>(value));
        replace_line(t, l, f);
        return 1;
    }
    if (key == PROPK_LIST) {
        HTEXT list = reinterpret_cast<HTEXT>(value);
        if (!list || !text_ishandle(list)) return 0;
        HTEXT old = pointer_tag(f, id_pack("hlist"));
        if (old == list) return 1;
        if (old && owns(t, old)) rec_unownhtext(t, old);
        set_tag(f, id_pack("hlist"), pointer_word(list));
        replace_line(t, l, f);
        rec_ownhtext(t, list);
        return 1;
    }
    return 0;
}

int prop_cur_set_insert(HVIEW v, uint32_t key, int n) {
    if (key != PROPK_INSERT) return 0;
    HTEXT t = work(v);
    if (!t) return 0;
    cursor_to_caret(v);
    Line l;
    Fields f = fields_at(t, text_getcur(t), &l);
    if (!is_item(f)) return 0;
    set_tag(f, 568603820, std::to_string(n));
    replace_line(t, l, f);
    return 1;
}

void prop_post_cmd(HVIEW v, uint32_t event) {
    if (v && v->hwnd && !v->propattached) PostMessage(v->hwnd, WM_PROPCMD, event, 0);
}

// ---- Loading and storing ----

int prop_load(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return 0;
    const bool loaded = v->listmode & PLF_LOADED;
    HTEXT dr = v->datarec;
    view_text_bulk(t, 1);
    bool recordlist = false;
    if (dr && is_set(dr) && tobj_getint(dr, PROP_SET_SECTIONS)) {
        // Record-list mode reads its records once; later loads leave the groups as they are.
        recordlist = true;
        if (!loaded) load_record_list(v, t, dr);
    } else {
        std::string out;
        for (const std::string& raw : raw_lines(contents(t))) {
            std::string line = strip_eol(raw);
            HTEXT r = nullptr, p = nullptr;
            if (dr) {
                r = is_set(dr) ? rec_gethtext(dr, PROP_SET_CURRENT) : dr;
                p = is_set(dr) || has_path(dr) ? dr : nullptr;
            } else if ((p = pointer_tag(split(line), id_pack("prp")))) {
                r = rec_gethtext(p, PROP_SET_CURRENT);
            } else {
                out += raw;
                continue;
            }
            out += load_item(v->propnaming, line, r, p, loaded) + raw.substr(line.size());
        }
        replace_all(t, out);
    }
    view_text_bulk(t, 0);
    if (!loaded) {
        v->listmode |= PLF_LOADED;
        if (v->hwnd && !v->propattached) view_lock_redraw(v, VLR_BEGIN | VLR_IDLE);
        if (!recordlist) prop_post_cmd(v, PROPEV_LOADED);
    }
    return 1;
}

int prop_store(HVIEW v, HTEXT record) {
    HTEXT t = work(v);
    if (!t || !(v->listmode & PLF_LOADED)) return 0;
    HTEXT dr = record ? record : v->datarec;
    const std::vector<std::string> lines = raw_lines(contents(t));
    if (!dr) {
        for (const std::string& raw : lines) {
            Fields f = split(strip_eol(raw));
            if (HTEXT p = pointer_tag(f, id_pack("prp")))
                store_item(v, f, rec_gethtext(p, PROP_SET_CURRENT), rec_gethtext(p, PROP_SET_COMMON), p, 0);
        }
        return 1;
    }
    if (is_set(dr) && tobj_getint(dr, PROP_SET_SECTIONS)) {
        store_record_list(v, t, dr);
        return 1;
    }
    HTEXT target = is_set(dr) ? rec_gethtext(dr, PROP_SET_CURRENT) : dr;
    HTEXT common = is_set(dr) ? rec_gethtext(dr, PROP_SET_COMMON) : nullptr;
    HTEXT p = is_set(dr) || has_path(dr) ? dr : nullptr;
    if (!target) return 0;
    if (v->listmode & PLF_CHANGES) {
        // The fresh record keeps the data record's header (its identity) when the values live
        // in the body; with header naming the header is what holds the values.
        std::string head;
        const int mode = v->propnaming & PLN_MODE;
        if ((mode == 0 && !(v->propnaming & PLN_HEADER)) || mode == 1) {
            const std::string whole = contents(target);
            HTEXT b = rec_getbody(target);
            const std::string body = contents(b);
            text_free(b);
            if (whole.size() >= body.size() && whole.compare(whole.size() - body.size(), body.size(), body) == 0)
                head = whole.substr(0, whole.size() - body.size());
        }
        HTEXT fresh = text_newstr(head.c_str());
        if (!fresh) return 0;
        for (const std::string& raw : lines) store_item(v, split(strip_eol(raw)), target, nullptr, p, 1, fresh);
        const std::string s = contents(fresh);
        text_free(fresh);
        text_setcur(target, 0);
        text_delete(target, text_len(target));
        text_insbytes(target, s.data(), int64_t(s.size()));
        return 1;
    }
    for (const std::string& raw : lines) store_item(v, split(strip_eol(raw)), target, common, p, 0);
    return 1;
}

int prop_store_all(HVIEW v) { return prop_store(v, nullptr); }

int prop_load_item(HVIEW v, int64_t pos) {
    HTEXT t = work(v);
    if (!t) return 0;
    const std::string s = contents(t);
    const Line l = line_at(s, pos);
    const std::string line = s.substr(size_t(l.start), size_t(l.end - l.start));
    HTEXT p = pointer_tag(split(line), id_pack("prp"));
    if (!p) return 0;
    const std::string now = load_item(v->propnaming, line, rec_gethtext(p, PROP_SET_CURRENT), p, (v->listmode & PLF_LOADED) != 0);
    if (now != line) replace(t, l.start, l.end - l.start, now);
    return 1;
}

int prop_apply_level(HTEXT item, HTEXT target, HTEXT set, int flags) {
    if (!item || !target) return 0;
    const std::string s = contents(item);
    const Line l = line_at(s, 0);
    const std::string line = s.substr(size_t(l.start), size_t(l.end - l.start));
    const Fields f = split(line);
    // The item's own set first; a bound item copied out of its list may only have the caller's.
    HTEXT p = pointer_tag(f, id_pack("prp"));
    if (!p && is_set(set)) p = set;
    Key k;
    if (!is_item(f) || !key_of(0, f, &k)) return 0;
    const bool held = has(target, k) || (p && (has(rec_gethtext(p, PROP_SET_PERFILE), k) || has(rec_gethtext(p, PROP_SET_COMMON), k)));
    const std::string now = load_item(0, line, target, p, (flags & 1) != 0);
    if (now != line) replace(item, l.start, l.end - l.start, now);
    return held ? 1 : 0;
}

int prop_store_item(HVIEW v, int64_t pos, HTEXT record) {
    HTEXT t = work(v);
    if (!t || !record) return 0;
    const std::string s = contents(t);
    const Line l = line_at(s, pos);
    return store_item(v, split(s.substr(size_t(l.start), size_t(l.end - l.start))), record, nullptr, nullptr, 1) ? 1 : 0;
}

namespace {

// A "histid:" item's value on top of its history list; true when added.
bool item_to_history(const Fields& f) {
    std::optional<std::string> h = tag(f, TAG_HISTID);
    if (!h || f.size() < 4 || f[3].empty()) return false;
    const uint32_t id = id_ofstr(h->c_str());
    HTEXT list = id ? hist_open(id, HO_CHANGE) : nullptr;
    if (!list) return false;
    hist_add(list, f[3].c_str());
    text_free(list);
    return true;
}

}  // namespace

int prop_commit(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return 0;
    const int64_t cur = text_getcur(t);
    prop_store_all(v);
    for (const std::string& raw : raw_lines(contents(t))) item_to_history(split(strip_eol(raw)));
    text_setcur(t, std::min(cur, text_len(t)));
    return 1;
}

int prop_item_history_add(HVIEW v) {
    HTEXT t = work(v);
    if (!t) return 0;
    cursor_to_caret(v);
    const std::string s = contents(t);
    const Line l = line_at(s, text_getcur(t));
    return item_to_history(split(strip_eol(s.substr(size_t(l.start), size_t(l.end - l.start))))) ? 1 : 0;
}

int prop_paste_colour(HVIEW v, uint32_t type, const void* text) {
    if (type != T_RGB && type != T_RGBHTM) return 0;
    const std::string s = first_field(text);
    if (s.empty()) return 0;
    uint32_t c = 0;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) {
        c = uint32_t(std::strtoul(s.c_str(), nullptr, 10)) & 0xFFFFFF;
    } else if (s[0] == '#') {
        std::string h = s.substr(1);
        size_t n = 0;
        while (n < h.size() && std::isxdigit(static_cast<unsigned char>(h[n]))) n++;
        if (n != 6 && n != 3) return 0;
        if (n == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
        uint32_t rgb = uint32_t(std::strtoul(h.substr(0, 6).c_str(), nullptr, 16));
        c = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    } else {
        html_color_table_init();
        size_t n = 0;
        while (n < s.size() && std::isalnum(static_cast<unsigned char>(s[n]))) n++;
        if (!n || !html_color_name(s.data(), int64_t(n), &c)) return 0;
    }
    char buf[16];
    if (type == T_RGB) std::snprintf(buf, sizeof buf, "%u", c);
    else std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    HTEXT t = work(v);
    if (!t) return 0;
    cursor_to_caret(v);
    Line l;
    Fields f = fields_at(t, text_getcur(t), &l);
    if (f.size() < 4) return 0;
    f[3] = buf;
    replace_line(t, l, f);
    prop_post_cmd(v, PROPEV_CHANGED);
    return 1;
}
