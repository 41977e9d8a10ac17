// Tags, entities, escapes and URLs on texts: the in-place conversions build the new content
// and put it back whole, so a failure leaves the text as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/htmlchr.h"
#include "base/chr.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "text/str.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "markup/tagrec.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

inline bool eol(char c) { return chr_class[static_cast<unsigned char>(c)] & CHR_EOL; }
inline bool blank(char c) { return c == ' ' || c == '\t'; }
inline int clen(const char* p, const char* end) { return html_chrlen(p, end); }

// The new content goes in before the old goes out: a failed insert leaves the text as it was.
void put_back(HTEXT t, const std::string& s) {
    const int64_t old = text_len(t);
    text_setcur(t, 0);
    if (s.empty() || text_insbytes(t, s.data(), int64_t(s.size())) == int64_t(s.size())) {
        text_setcur(t, int64_t(s.size()));
        text_delete(t, old);
    }
    text_setcur(t, 0);
}

// The first field of a text (at its cursor) or string: up to TAB, CR, LF or NUL.
std::string first_field(const void* x) {
    if (!x) return {};
    char* d = text_fielddup(x);
    if (!d) return {};
    std::string s(d);
    mem_free(d);
    size_t e = s.find_first_of("\t\r\n");
    if (e != std::string::npos) s.resize(e);
    return s;
}

const char kGenerator[] = "<meta name=\"generator\" content=\"VoveRedoRuza\"";

}  // namespace

int html_comment_len(const char* p) {
    if (!p) return 0;
    for (int n = 0;; n++) {
        if (p[n] == '-' && p[n + 1] == '>') return n + 2;
        if (eol(p[n])) return n;
    }
}

int html_tag_selfclosed(const char* p) {
    const int n = html_tag_len(p);
    return n >= 2 && p[n - 2] == '/' ? 1 : 0;
}

const char* html_tag_attr(const char* p, const char* name, int64_t* len) {
    if (!p || !name) return nullptr;
    const size_t nl = strlen(name);
    const char* q = p;
    if (*q == '<') q++;
    if (*q == '/') q++;
    q += str_identlen(q);
    while (blank(*q)) q++;
    auto stop = [](char c) { return c == 0 || eol(c) || c == '>'; };
    while (!stop(*q)) {
        const bool wanted = nl && str_nicmp(q, name, nl) == 0 && !str_identlen(q + nl);
        int64_t step = wanted ? int64_t(nl) : str_identlen(q);
        if (step == 0 && !wanted) step = 1;  // a stray byte is no name
        q += step;
        while (blank(*q)) q++;
        const char* v = q;
        int64_t vl = 0;
        if (*q == '=') {
            q++;
            while (blank(*q)) q++;
            const char quote = *q == '"' || *q == '\'' ? *q : 0;
            if (quote) q++;
            v = q;
            while (!stop(*q) && (quote ? *q != quote : *q != ' ')) q++;
            vl = q - v;
            if (quote && *q == quote) q++;
        }
        if (wanted) {
            if (len) *len = vl;
            return v;
        }
        while (blank(*q)) q++;
    }
    return nullptr;
}

const char* html_find_tag(const char* p, int64_t n, const char* name, uint32_t flags, int* namelen) {
    if (!p || !name || n <= 0) return nullptr;
    const char* end = p + n;
    for (const char* q = p; q < end; q += clen(q, end)) {
        if (*q != '<') continue;
        const int k = html_tag_is(q, name, namelen);
        if (k == 2 && (flags & (HFT_CLOSING | HFT_BOTH))) return q;
        if (k == 1 && !(flags & HFT_CLOSING)) return q;
    }
    return nullptr;
}

const char* html_find_tag_line(HTEXT t, const char* name, uint32_t flags, int* namelen) {
    if (!t || !t->buf) return nullptr;
    const int64_t cur = text_getcur(t);
    const int64_t a = text_bol(t, cur), b = text_nextlinelog(t, a);
    const int64_t e = b > a ? b : text_len(t);
    char* p = text_posptr(t, a);
    // The line's bytes may cross the gap: look at a contiguous copy, answer in the buffer.
    const std::string line = text_range_string(t, a, e);
    const char* hit = html_find_tag(line.c_str(), int64_t(line.size()), name, flags, namelen);
    if (!hit || !p) return nullptr;
    return text_posptr(t, a + (hit - line.c_str()));
}

int64_t html_copy_plain(HTEXT dst, const char* p, int64_t n) {
    if (!dst || !p || n <= 0) return 0;
    const char* end = p + n;
    std::string out;
    const char* pend = p;  // start of the bytes not copied yet
    for (const char* q = p; q < end;) {
        if (*q == '<') {
            const int k = html_tag_len(q);
            if (k > 0) {
                if (q + k > end) break;
                out.append(pend, q);
                q += k;
                pend = q;
                continue;
            }
        } else if (*q == '&') {
            char ch[12];
            const int k = html_entity_decode(q, ch);
            if (k > 0) {
                if (q + k > end) break;
                out.append(pend, q);
                out += ch;
                q += k;
                pend = q;
                continue;
            }
        }
        q += clen(q, end);
    }
    out.append(pend, end);
    return out.empty() ? 0 : text_insbytes(dst, out.data(), int64_t(out.size())) > 0 ? int64_t(out.size()) : 0;
}

void html_text_unescape(HTEXT t) {
    if (!t) return;
    const std::string s = text_string(t);
    std::string out;
    out.reserve(s.size());
    bool changed = false;
    for (size_t i = 0; i < s.size();) {
        char ch[12];
        const int k = s[i] == '&' ? html_entity_decode(s.c_str() + i, ch) : 0;
        if (k > 0) {
            out += ch;
            i += size_t(k);
            changed = true;
        } else {
            out += s[i++];
        }
    }
    if (changed) put_back(t, out);
    text_setcur(t, 0);
}

void html_text_escape(HTEXT t, uint32_t flags) {
    if (!t || !t->buf) return;
    const int64_t n = text_len(t);
    // The tag recogniser reads the buffer: with it the content is made contiguous first.
    const char* s = flags & 1 ? text_contigat(t, 0) : nullptr;
    std::string copy;
    if (!s) {
        copy = text_string(t);
        s = copy.c_str();
    }
    std::string out;
    out.reserve(size_t(n) + 16);
    bool changed = false;
    for (int64_t i = 0; i < n;) {
        if (flags & 1) {
            int64_t len = 0;
            if (tag_at(t, s + i, &len) && len > 0) {
                out.append(s + i, size_t(len));
                i += len;
                continue;
            }
        }
        const char c = s[i];
        const char* rep = c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (rep) {
            out += rep;
            changed = true;
            i++;
            continue;
        }
        const int k = html_chrlen(s + i, s + n);
        out.append(s + i, size_t(k));
        i += k;
    }
    if (changed) put_back(t, out);
    text_setcur(t, 0);
}

int html_hexpair(const char* p) {
    if (!p) return -1;
    auto h = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const int a = h(p[0]);
    if (a < 0) return -1;
    const int b = h(p[1]);
    return b < 0 ? -1 : a * 16 + b;
}

int url_pct_decode_char(const char* p, char* out) {
    if (!p || !out || *p != '%') return 0;
    out[0] = 0;
    const int b = html_hexpair(p + 1);
    if (b < 0) return 0;
    if (b < 0x80) {
        out[0] = char(b);
        out[1] = 0;
        return 3;
    }
    const int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (!more) return 0;
    uint32_t cp = uint32_t(b) & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
    int used = 3;
    for (int i = 0; i < more; i++) {
        // A missing continuation counts as zero bits and takes no bytes.
        const int c = p[used] == '%' ? html_hexpair(p + used + 1) : -1;
        cp <<= 6;
        if (c >= 0) {
            cp |= uint32_t(c) & 0x3F;
            used += 3;
        }
    }
    std::string e = "&#" + std::to_string(cp) + ";";
    if (!html_entity_decode(e.c_str(), out)) out[0] = 0;
    return used;
}

void html_form_encode(HTEXT t) {
    if (!t) return;
    static const char kEscapes[] = "\t!\"#$%&'()+,/:;<=>?[\\]{}~";
    const std::string s = text_string(t);
    std::string out;
    out.reserve(s.size() * 2);
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;  // CR LF: the LF writes the break
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (c >= 0x80 || (c && strchr(kEscapes, c))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    put_back(t, out);
}

void html_form_decode(HTEXT t, uint32_t flags) {
    if (!t) return;
    const bool display = flags & 1;
    const std::string s = text_string(t);
    std::string out;
    int steps = 0;
    size_t i = 0;
    for (; i < s.size(); steps++) {
        if (display && steps >= 82) break;
        const char* p = s.c_str() + i;
        if (p[0] == '%' && html_hexpair(p + 1) == 0x0D && p[3] == '%' && html_hexpair(p + 4) == 0x0A) {
            out += display ? " " : "\r\n";
            i += 6;
        } else if (p[0] == '%' && html_hexpair(p + 1) >= 0) {
            const int b = html_hexpair(p + 1);
            out += display && b < 32 ? ' ' : char(b);
            i += 3;
        } else if (p[0] == '+') {
            out += ' ';
            i++;
        } else {
            const size_t k = size_t(html_chrlen(p, s.c_str() + s.size()));
            out.append(p, k);
            i += k;
        }
    }
    if (i < s.size()) out += "...";
    put_back(t, out);
}

HTEXT html_url_resolve(const void* base, const void* url) {
    if (!url) return nullptr;
    const std::string u = first_field(url);
    const int64_t id = str_identlen(u.c_str());
    if (u.compare(size_t(id), 3, "://") == 0 && id > 0) {
        HTEXT r = text_newstr(u.c_str());
        if (r) html_text_unescape(r);
        return r;
    }
    if (!base) return nullptr;
    std::string b = first_field(base), res;
    const size_t ss = b.find("//");
    if (u.rfind("//", 0) == 0) {
        res = ss == std::string::npos ? b + u : b.substr(0, ss) + u;
    } else if (u.rfind("/", 0) == 0) {
        // No host to keep: the base stays as it is.
        if (ss == std::string::npos) {
            res = b;
        } else {
            const size_t he = b.find('/', ss + 2);
            res = (he == std::string::npos ? b : b.substr(0, he)) + u;
        }
    } else {
        std::string rel = u.rfind("./", 0) == 0 ? u.substr(2) : u;
        const size_t he = ss == std::string::npos ? std::string::npos : b.find('/', ss + 2);
        if (ss != std::string::npos && he == std::string::npos) {
            res = b + "/" + rel;
        } else {
            HTEXT j = text_newstr(b.c_str());
            if (!j) return nullptr;
            text_setcur(j, 0);
            path_join(j, rel.c_str());
            res = text_string(j);
            text_free(j);
        }
    }
    HTEXT r = text_newstr(res.c_str());
    if (r) html_text_unescape(r);
    return r;
}

namespace {

constexpr uint32_t kBase = 27876, kResolve = 1444;

intptr_t html_obj_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    if (msg == TM_SETSTR && wparam == kResolve) {
        const char* base = tobj_getstr(t, kBase);
        HTEXT r = html_url_resolve(base, reinterpret_cast<const void*>(lparam));
        if (!r) return 0;
        const std::string s = text_string(r);
        text_free(r);
        return tobj_defproc(t, TM_SETSTR, kBase, reinterpret_cast<intptr_t>(s.c_str()));
    }
    return tobj_defproc(t, msg, wparam, lparam);
}

}  // namespace

HTEXT html_obj_new() {
    HTEXT t = text_new();
    if (t) tobj_setproc(t, html_obj_proc);
    return t;
}

int html_is_generated(HTEXT t) {
    if (!t || !t->buf) return 0;
    const std::string s = text_string(t);
    return s.find(kGenerator) != std::string::npos ? 1 : 0;
}

int html_view_is_web(HTEXT t, int file_state_only) {
    if (!t) return 0;
    if (file_state_only && t->openmode != 1) return 0;
    char* a = rec_gethdrdup(t, 303817);
    if (!a) return 0;
    const bool web = str_nicmp(a, "http://", 7) == 0 || str_nicmp(a, "https://", 8) == 0;
    std::free(a);
    return web ? 1 : 0;
}

const char* html_rec_field_decoded(HTEXT rec, const char* name) {
    if (!rec || !name) return nullptr;
    char* v = rec_getdupbyname(rec, name);
    if (!v) return nullptr;
    HTEXT w = text_newstr(v);
    mem_free(v);
    if (!w) return nullptr;
    html_text_unescape(w);
    if (text_string(w).find('%') != std::string::npos) html_form_decode(w, 0);
    const std::string s = text_string(w);
    text_free(w);
    rec_setrawbyname(rec, name, s.c_str());
    return rec_gettextbyname(rec, name);
}

int html_tag_set_attrs(const char* p, HTEXT t, HTEXT rec, uint32_t flags) {
    if (!p || !t || *p != '<') return 0;
    const int n = html_tag_len(p);
    if (n < 2) return 0;
    const int64_t at = text_ptrlog(t, p);
    if (at < 0) return 0;
    int64_t a = 1;
    if (p[1] == '/' || p[1] == '?') a = 2;
    a += str_identlen(p + a);
    int64_t b = n - 1;  // the ">"
    if (b >= 1 && p[b - 1] == '/') {
        b--;
        if (b >= 1 && p[b - 1] == ' ') b--;
    }
    if (b < a) b = a;
    const int64_t cur = text_getcur(t);
    std::string list;
    if (HTEXT l = rec ? rec_toattrs(rec, flags | REC_ATTR_XML) : nullptr) {
        list = text_string(l);
        text_free(l);
    }
    while (!list.empty() && (list.back() == '\n' || list.back() == '\r')) list.pop_back();
    text_setcur(t, at + a);
    text_delete(t, b - a);
    if (!list.empty()) {
        list.insert(0, " ");
        text_insert(t, list.data(), TI_BYTES | uint32_t(list.size()));
    }
    text_setcur(t, cur);
    return 1;
}
