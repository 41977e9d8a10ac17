#include "mail/addr.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "mail/mimeint.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

using namespace mime_detail;

namespace {


void trim_right(std::string& s) {
    while (!s.empty() && blank(s.back())) s.pop_back();
}

void unquote_name(std::string& s) {
    if (s.empty() || s[0] != '"') return;
    s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
}

struct Line {
    std::string addr, name;
};

std::vector<Line> lines_of(HTEXT t) {
    std::vector<Line> out;
    Bytes b = bytes(t);
    for (int64_t i = 0; i < b.n; i = nextline(b, i)) {
        std::string l(b.p + i, size_t(lineend(b, i) - i));
        const size_t tab = l.find('\t');
        out.push_back({l.substr(0, tab), tab == std::string::npos ? std::string() : l.substr(tab + 1)});
    }
    return out;
}

// Line start offsets of t, and the address field of each.
struct Index {
    std::vector<int64_t> start;
    std::vector<std::string> addr;
};
Index index_of(HTEXT t) {
    Index x;
    Bytes b = bytes(t);
    for (int64_t i = 0; i < b.n; i = nextline(b, i)) {
        int64_t e = lineend(b, i), f = i;
        while (f < e && b.p[f] != '\t') f++;
        x.start.push_back(i);
        x.addr.emplace_back(b.p + i, size_t(f - i));
    }
    return x;
}

uint32_t& flag_word(HTEXT t) { return *static_cast<uint32_t*>(t->procdata); }

}  // namespace

HTEXT addr_parse(const void* value, int unquote) {
    if (!value) return nullptr;
    int64_t n = 0;
    const char* p = text_fieldptr(value, &n);
    std::string v = p ? std::string(p, size_t(n)) : std::string();
    size_t stop = v.find_first_of(std::string("\r\n\0", 3));
    if (stop != std::string::npos) v.resize(stop);
    std::vector<std::string> entries;
    std::string cur;
    bool quoted = false;
    for (char c : v) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            entries.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    entries.push_back(cur);
    std::string out;
    for (std::string e : entries) {
        size_t s = 0;
        while (s < e.size() && blank(e[s])) s++;
        e.erase(0, s);
        const size_t lt = e.find('<');
        if (lt != std::string::npos) {
            const size_t gt = e.find('>', lt + 1);
            std::string addr = e.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);
            std::string name = e.substr(0, lt);
            trim_right(name);
            if (unquote) unquote_name(name);
            out += addr + "\t" + name + "\r\n";
            continue;
        }
        size_t a = 0;
        while (a < e.size() && !blank(e[a]) && e[a] != '(') a++;
        if (a == 0) continue;
        size_t r = a;
        while (r < e.size() && blank(e[r])) r++;
        std::string name = e.substr(r);
        trim_right(name);
        if (unquote) unquote_name(name);
        out += e.substr(0, a) + "\t" + name + "\r\n";
    }
    HTEXT list = text_new();
    if (!list) return nullptr;
    if (!out.empty()) text_addbytes(list, out.data(), int64_t(out.size()));
    text_rewind(list);
    return list;
}

int addr_merge(HTEXT a, HTEXT b) {
    if (!a || !b) return 0;
    if (text_len(a) == 0) {
        Bytes bb = bytes(b);
        std::string all(bb.p, size_t(bb.n));
        insert_at(a, 0, all);
        text_rewind(a);
        return 1;
    }
    Index x = index_of(a);
    std::string add;
    for (const Line& l : lines_of(b)) {
        bool found = false;
        for (const std::string& have : x.addr)
            if (have == l.addr) found = true;
        if (found) continue;
        x.addr.push_back(l.addr);
        add += l.addr + "\t" + l.name + "\r\n";
    }
    if (!add.empty()) {
        Bytes ab = bytes(a);
        if (ab.n && ab.p[ab.n - 1] != '\n') add.insert(0, "\r\n");
        insert_at(a, text_len(a), add);
    }
    text_rewind(a);
    return 1;
}

int addr_remove(HTEXT a, HTEXT b) {
    if (!a || !b) return 0;
    int count = 0;
    for (const Line& l : lines_of(b)) {
        Index x = index_of(a);
        for (size_t k = 0; k < x.addr.size(); k++) {
            if (x.addr[k] != l.addr) continue;
            const int64_t end = k + 1 < x.start.size() ? x.start[k + 1] : text_len(a);
            replace_range(a, x.start[k], end, "", 0);
            count++;
            break;
        }
    }
    text_rewind(a);
    return count;
}

HTEXT addr_format(HTEXT list) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    std::string s;
    for (const Line& l : lines_of(list)) {
        if (l.addr.empty() && l.name.empty()) continue;
        if (!s.empty()) s += ", ";
        s += l.name.empty() ? "<" + l.addr + ">" : l.name + " <" + l.addr + ">";
    }
    if (!s.empty()) text_addbytes(out, s.data(), int64_t(s.size()));
    text_rewind(out);
    return out;
}

intptr_t addrlist_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    auto* arg = reinterpret_cast<HTEXT>(lparam);
    switch (msg) {
        case TM_QUERY:
            if (wparam == ADDR_Q_MERGE) return addr_merge(t, arg);
            if (wparam == ADDR_Q_REMOVE) return addr_remove(t, arg);
            if (wparam == ADDR_Q_FORMAT) {
                if (!arg) return 0;
                HTEXT f = addr_format(t);
                if (!f) return 0;
                Bytes fb = bytes(f);
                replace_range(arg, 0, text_len(arg), fb.p, fb.n);
                text_rewind(arg);
                text_free(f);
                return 1;
            }
            break;
        case TM_GETINT: return wparam == ADDR_P_UNQUOTE && t->procdata && (flag_word(t) & 1) ? -1 : 0;
        case TM_SETINT:
            if (wparam != ADDR_P_UNQUOTE || !t->procdata) return 0;
            flag_word(t) = (flag_word(t) & ~1u) | (uint32_t(lparam) & 1);
            return 1;
        case TM_SETSTR: {
            if (wparam != ADDR_P_VALUE) return 0;
            HTEXT l = addr_parse(reinterpret_cast<const void*>(lparam), t->procdata ? flag_word(t) & 1 : 0);
            if (!l) return 0;
            Bytes lb = bytes(l);
            replace_range(t, 0, text_len(t), lb.p, lb.n);
            text_rewind(t);
            text_free(l);
            return 1;
        }
        case TM_DESTROY:
            std::free(t->procdata);
            t->procdata = nullptr;
            return tobj_defproc(t, msg, wparam, lparam);
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

HTEXT addrlist_new() {
    HTEXT t = text_new();
    auto* flags = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    if (!t || !flags) {
        std::free(flags);
        text_free(t);
        return nullptr;
    }
    t->procdata = flags;
    tobj_setproc(t, addrlist_proc);
    return t;
}
