#include "mail/addrbook.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "mail/mimeint.h"
#include "settings/cfg.h"
#include "text/load.h"
#include "text/save.h"
#include "text/search.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"

using namespace mime_detail;

namespace {

// "アドレス帳を更新できませんでした"
const char kCantUpdate[] = "\x83\x41\x83\x68\x83\x8C\x83\x58\x92\xA0\x82\xF0\x8D\x58\x90\x56\x82\xC5\x82\xAB\x82\xDC"
                           "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";
// "(削除)"
const char kDeleted[] = "(\x8D\xED\x8F\x9C)";
const char* const kFields[] = {"FLAG", "NAME", "NAMEJ", "NAMEA", "EMAIL", "EMAIL2", "EMAIL3"};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t i = 0;
    for (size_t j; (j = s.find(sep, i)) != std::string::npos; i = j + 1) out.push_back(s.substr(i, j - i));
    out.push_back(s.substr(i));
    return out;
}

std::string join(const std::vector<std::string>& v, size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to; k++) s += (k > from ? "\t" : "") + (k < v.size() ? v[k] : std::string());
    return s;
}

// The lines of a text without their line breaks, and the break the text uses.
std::vector<std::string> lines_of(HTEXT t, std::string* eol = nullptr) {
    std::vector<std::string> out;
    Bytes b = bytes(t);
    if (eol) *eol = "\r\n";
    bool seen = false;
    for (int64_t i = 0; i < b.n; i = nextline(b, i)) {
        const int64_t e = lineend(b, i), n = nextline(b, i);
        if (eol && !seen && n > e) {
            *eol = std::string(b.p + e, size_t(n - e));
            seen = true;
        }
        out.emplace_back(b.p + i, size_t(e - i));
    }
    return out;
}

void set_content(HTEXT t, const std::string& s) { replace_range(t, 0, text_len(t), s.data(), int64_t(s.size())); }

// The current line's start and end (without its break) and the next line's start.
struct Cur {
    int64_t start, end, next;
};
Cur current(HTEXT t) {
    Bytes b = bytes(t);
    const int64_t s = linestart(b, text_getcur(t));
    return {s, lineend(b, s), nextline(b, s)};
}

std::string current_line(HTEXT t) {
    Cur c = current(t);
    return std::string(bytes(t).p + c.start, size_t(c.end - c.start));
}

void replace_current(HTEXT t, const std::string& line) {
    Cur c = current(t);
    replace_range(t, c.start, c.end, line.data(), int64_t(line.size()));
    text_setcur(t, c.start);
}

// Removes one leading mark letter.
void drop_mark(std::string& line, char mark) {
    if (!line.empty() && line[0] == mark) line.erase(0, 1);
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// Stable sort of the lines by a TAB field; the modified flag stays as it was.
void sort_by(HTEXT t, size_t field) {
    const unsigned modified = t->modified;
    std::string eol;
    std::vector<std::string> lines = lines_of(t, &eol);
    auto key = [&](const std::string& l) {
        std::vector<std::string> f = split(l, '\t');
        return field - 1 < f.size() ? f[field - 1] : std::string();
    };
    std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    std::string s;
    for (const std::string& l : lines) s += l + eol;
    const int64_t kept = text_getcur(t);
    if (s != text_string(t)) set_content(t, s);
    text_setcur(t, std::min<int64_t>(kept, text_len(t)));
    t->modified = modified;
}

HTEXT book_path() { return cfg_file_path(ADRBK_ID, CFGFILE_CFG); }

}  // namespace

uint32_t addr_checksum(const char* p, int64_t n) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < n; i++)
        if (static_cast<unsigned char>(p[i]) >= 32) sum += static_cast<unsigned char>(p[i]);
    return sum;
}

HTEXT addr_load_file() {
    HTEXT t = text_new();
    HTEXT path = book_path();
    if (t && path) text_loadfile(t, text_cstr(path), TL_MAYBEMISSING);
    text_free(path);
    if (t) text_rewind(t);
    return t;
}

HTEXT addr_load_list() {
    HTEXT file = addr_load_file();
    if (!file) return nullptr;
    std::string out;
    int n = 1;
    for (const std::string& l : lines_of(file)) {
        char num[16];
        snprintf(num, sizeof num, "\t%05d", n++);
        out += std::to_string(addr_checksum(l.data(), int64_t(l.size()))) + "\t" + l + num + "\r\n";
    }
    text_free(file);
    HTEXT list = text_new();
    if (!list) return nullptr;
    if (!out.empty()) text_addbytes(list, out.data(), int64_t(out.size()));
    text_rewind(list);
    return list;
}

HTEXT addr_line_to_record(const void* line) {
    int64_t n = 0;
    const char* p = line ? text_line(line, &n) : nullptr;
    std::string l = p ? std::string(p, size_t(n)) : std::string();
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    std::vector<std::string> f = split(l, '\t');
    // An empty header: the fields are the record's body, where fields by identifier live.
    std::string rec = "\r\n";
    for (size_t k = 0; k < 7; k++) rec += std::string(kFields[k]) + ":" + (k < f.size() ? f[k] : "") + "\r\n";
    for (size_t k = 7; k < f.size(); k++) rec += "EXT:\t" + f[k] + "\r\n";
    HTEXT r = text_new();
    if (!r) return nullptr;
    text_addbytes(r, rec.data(), int64_t(rec.size()));
    text_rewind(r);
    return r;
}

HTEXT addr_record_to_line(HTEXT rec) {
    std::vector<std::string> v;
    for (const char* name : kFields) v.push_back(rec_has(rec, id_pack(name)) ? rec_getstring(rec, id_pack(name)) : "");
    std::string line = join(v, 0, v.size());
    Bytes b = bytes(rec);
    for (int64_t i = 0; i < b.n; i = nextline(b, i)) {
        const int64_t e = lineend(b, i);
        if (e - i >= 4 && std::string(b.p + i, 4) == "EXT:") {
            int64_t s = i + 4;
            if (s < e && (b.p[s] == '\t' || b.p[s] == ' ')) s++;
            line += "\t" + std::string(b.p + s, size_t(e - s));
        }
    }
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!line.empty()) text_addbytes(t, line.data(), int64_t(line.size()));
    text_rewind(t);
    return t;
}

int addr_put_record(HTEXT list, HTEXT rec, uint32_t op) {
    if (!list || !rec) return 0;
    HTEXT lt = addr_record_to_line(rec);
    if (!lt) return 0;
    std::string line = text_string(lt);
    text_free(lt);
    Cur c = current(list);
    int64_t at;
    if (op == ADRBK_OP_EDIT) {
        replace_range(list, c.start, c.next, "", 0);
        at = c.start;
    } else {
        at = c.next;
        // A last line without its break gets one first.
        if (c.next == c.end && c.end > c.start) {
            insert_at(list, c.end, "\r\n");
            at = c.end + 2;
        }
    }
    if (op == ADRBK_OP_EDIT) {
        drop_mark(line, 'D');
        drop_mark(line, 'E');
        if (!line.empty() && digit(line[0])) line.insert(0, "E");
    }
    insert_at(list, at, line + "\r\n");
    text_setcur(list, at);
    return 1;
}

int addr_write_line(HTEXT file, const void* line) {
    if (!file || !line) return 0;
    int64_t n = 0;
    const char* p = text_line(line, &n);
    std::string l = p ? std::string(p, size_t(n)) : std::string();
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    std::vector<std::string> f = split(l, '\t');
    std::string eol;
    lines_of(file, &eol);
    const int64_t at = linestart(bytes(file), text_getcur(file));
    insert_at(file, at, join(f, 1, 7) + eol);
    return 1;
}

int addr_update_file(HTEXT list) {
    if (!list) return 0;
    sort_by(list, 8);
    HTEXT file = addr_load_file();
    if (!file) return 0;
    std::string eol;
    std::vector<std::string> lines = lines_of(file, &eol);
    const std::string before = text_string(file);
    int deleted = 0;
    bool ok = true;
    for (const std::string& l : lines_of(list)) {
        if (l.empty() || digit(l[0])) continue;
        std::vector<std::string> f = split(l, '\t');
        std::string entry = join(f, 1, 7);
        if (f.size() >= 8 && !f[7].empty()) {
            const char mark = l[0];
            const long n = std::strtol(f[7].c_str(), nullptr, 10) - deleted;
            if ((mark != 'E' && mark != 'D') || n < 1 || size_t(n) > lines.size() ||
                std::to_string(addr_checksum(lines[size_t(n - 1)].data(), int64_t(lines[size_t(n - 1)].size()))) !=
                    f[0].substr(1)) {
                ok = false;
                break;
            }
            if (mark == 'E') {
                lines[size_t(n - 1)] = entry;
            } else {
                lines.erase(lines.begin() + (n - 1));
                deleted++;
            }
        } else {
            lines.push_back(entry);
        }
    }
    std::string s;
    for (const std::string& l : lines) s += l + eol;
    if (s != before) {
        set_content(file, s);
        // A write that fails keeps the list and its marks, so nothing the user changed is lost.
        if (!text_saveifdirty(file)) ok = false;
    }
    text_free(file);
    if (!ok) {
        statmsg_show(kCantUpdate);
        return 0;
    }
    // The list starts again from the file as written, so the next write-back finds its lines.
    HTEXT fresh = addr_load_list();
    if (fresh) {
        set_content(list, text_string(fresh));
        text_free(fresh);
    }
    text_rewind(list);
    list->modified = 0;
    return 1;
}

int addr_command(HTEXT t, uint32_t cmd) {
    if (!t) return 0;
    switch (cmd) {
        case ADRBK_C_SORTNAME: sort_by(t, 2); return 1;
        case ADRBK_C_SORTMAIL: sort_by(t, 5); return 1;
        case ADRBK_C_DELETE: {
            std::string line = current_line(t);
            drop_mark(line, 'E');
            drop_mark(line, 'D');
            if (!line.empty() && digit(line[0])) {
                std::vector<std::string> f = split("D" + line, '\t');
                if (f.size() < 2) f.resize(2);
                f[1] = kDeleted;
                replace_current(t, join(f, 0, f.size()));
            } else {
                Cur c = current(t);
                replace_range(t, c.start, c.next, "", 0);
                text_setcur(t, std::min(c.start, text_len(t)));
            }
            return 1;
        }
    }
    return 0;
}

intptr_t addr_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    auto* arg = reinterpret_cast<HTEXT>(lparam);
    if (msg == TM_SAVE || msg == TM_COMMAND) {
        if (msg == TM_SAVE || wparam == TM_SAVE) {
            return t->modified ? addr_update_file(t) : 1;
        }
        return addr_command(t, uint32_t(wparam));
    }
    if (msg == TM_QUERY) {
        switch (wparam) {
            case ADRBK_Q_ADD: {
                if (!arg) return 0;
                HTEXT dup = text_dup(arg);
                if (!dup) return 0;
                rec_delete(dup, ADRBK_F_FLAG);
                for (int guard = 0; guard < 1000 && rec_has(dup, ADRBK_F_EXT); guard++) rec_delete(dup, ADRBK_F_EXT);
                addr_put_record(t, dup, ADRBK_OP_ADD);
                text_free(dup);
                return 1;
            }
            case ADRBK_Q_GET: {
                if (!arg) return 0;
                HTEXT rec = addr_line_to_record(current_line(t).c_str());
                if (!rec) return 0;
                set_content(arg, text_string(rec));
                text_rewind(arg);
                text_free(rec);
                return 1;
            }
            case ADRBK_Q_SET: return arg ? addr_put_record(t, arg, ADRBK_OP_EDIT) : 0;
            case ADRBK_Q_SEARCH: {
                if (!arg || !rec_has(arg, ADRBK_F_PATTERN)) return 0;
                const std::string pat = rec_getstring(arg, ADRBK_F_PATTERN);
                int64_t mlen = 0;
                const int64_t at = text_find(t, 0, text_len(t), pat.c_str(), 2170885, &mlen);
                if (at < 0) return 0;
                text_setcur(t, linestart(bytes(t), at));
                return 1;
            }
        }
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

HTEXT addr_obj_new() {
    HTEXT t = addr_load_list();
    if (!t) return nullptr;
    Bytes b = bytes(t);
    if (b.n && b.p[b.n - 1] != '\n') insert_at(t, text_len(t), "\r\n");
    text_rewind(t);
    t->modified = 0;
    tobj_setproc(t, addr_obj_proc);
    return t;
}
