// Content types, transfer encodings, message kinds and the multipart navigator.
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "text/charset.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "mail/mime.h"
#include "mail/mimeint.h"
#include "text/textadd.h"
#include "text/textstr.h"

using namespace mime_detail;

namespace {

struct TypeName {
    uint32_t id;
    const char* name;
};
constexpr TypeName kTypes[] = {
    {MIME_HTML, "text/html"},
    {MIME_MIX, "multipart/mixed"},
    {MIME_ALT, "multipart/alternative"},
    {MIME_PLAIN, "text/plain"},
    {MIME_STREAM, "application/octet-stream"},
    {MIME_IMAGE, "image"},
    {MIME_JPEG, "image/jpeg"},
    {MIME_GIF, "image/gif"},
};

// The main value of the Content-Type, up to its first ";".
std::string main_type(HTEXT rec) {
    std::string s = hdr_or(rec, REC_HDR_CTYPE);
    size_t semi = s.find(';');
    if (semi != std::string::npos) s.resize(semi);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The boundary list as lines, kept in step with the list text while the navigator adds.
struct BList {
    HTEXT text;
    std::vector<std::string> lines;
    explicit BList(HTEXT t) : text(t), lines(list_lines(t)) {}
    bool has(const std::string& b) const {
        for (const std::string& l : lines)
            if (l == b) return true;
        return false;
    }
    void add(HTEXT rec) {
        std::string b = boundary_of(rec);
        if (b.empty() || has(b)) return;
        if (mime_add_boundary(text, rec)) lines.push_back(b);
    }
    // +i, -i or 0 for the line at i.
    int at(const Bytes& t, int64_t i) const {
        if (t.n - i < 2 || t.p[i] != '-' || t.p[i + 1] != '-') return 0;
        const char* s = t.p + i + 2;
        const int64_t avail = t.n - i - 2;
        for (size_t k = 0; k < lines.size(); k++) {
            const std::string& b = lines[k];
            if (b.empty() || int64_t(b.size()) > avail || std::memcmp(s, b.data(), b.size()) != 0) continue;
            const int64_t r = avail - int64_t(b.size());
            const char* q = s + b.size();
            if (r == 0 || *q == '\r' || *q == '\n') return int(k + 1);
            if (r >= 2 && q[0] == '-' && q[1] == '-' && (r == 2 || q[2] == '\r' || q[2] == '\n')) return -int(k + 1);
        }
        return 0;
    }
};

// The header block at i as a record; adds its boundary when the part is multipart.
void note_part(HTEXT m, int64_t i, BList& bl) {
    const int64_t kept = text_getcur(m);
    text_setcur(m, i);
    HTEXT h = mime_part_header(m);
    text_setcur(m, kept);
    if (h && mime_ismultipart(h)) bl.add(h);
    text_free(h);
}

}  // namespace

namespace mime_detail {

int replace_range(HTEXT t, int64_t from, int64_t to, const char* p, int64_t n) {
    if (!t || from < 0 || to < from || to > text_len(t)) return 0;
    text_setcur(t, from);
    if (to > from && text_delete(t, to - from) != to - from) return 0;
    if (n > 0) {
        // Bytes that point into the text itself would move under the insert.
        std::string own(p, size_t(n));
        if (text_insert(t, own.data(), TI_BYTES | uint32_t(own.size())) != n) return 0;
        text_setcur(t, from + n);
    }
    return 1;
}

int insert_at(HTEXT t, int64_t at, const std::string& s) {
    return replace_range(t, at, at, s.data(), int64_t(s.size()));
}

bool hdr(HTEXT rec, uint32_t id, std::string* out) {
    char* v = rec ? rec_gethdrdup(rec, id) : nullptr;
    if (!v) return false;
    out->assign(v);
    mem_free(v);
    return true;
}

std::string param(HTEXT params, const char* name) {
    char* v = params ? rec_getdupbyname(params, name) : nullptr;
    std::string s = v ? v : "";
    mem_free(v);
    return s;
}

void jis_to_ascii_escapes(std::string& s) {
    for (size_t i = s.find("\x1B(J"); i != std::string::npos; i = s.find("\x1B(J", i + 3)) s[i + 2] = 'B';
}

void each_chunk(HTEXT m, HTEXT list, const std::function<bool(HTEXT, int)>& f) {
    // The message stays as it is while its chunks are handed out and the result is put
    // together beside it: putting each chunk back into the whole text moved all behind it.
    std::string out;
    int64_t copied = 0;
    bool changed = false;
    text_setcur(m, 0);
    for (int count = 0;; count++) {
        const int64_t start = text_getcur(m);
        if (!mime_find_boundary(m, list, 1)) break;
        const int64_t end = text_getcur(m);
        if (end > start) {
            HTEXT chunk = text_new();
            if (!chunk) break;
            text_addbytes(chunk, bytes(m).p + start, end - start);
            text_rewind(chunk);
            if (f(chunk, count)) {
                out.append(bytes(m).p + copied, size_t(start - copied));
                out += text_string(chunk);
                copied = end;
                changed = true;
            }
            text_free(chunk);
            text_setcur(m, end);
        }
        if (!mime_find_boundary(m, list, 16)) break;
    }
    if (!changed) return;
    const Bytes b = bytes(m);
    out.append(b.p + copied, size_t(b.n - copied));
    replace_range(m, 0, b.n, out.data(), int64_t(out.size()));
}

std::vector<std::string> list_lines(HTEXT list) {
    std::vector<std::string> out;
    Bytes b = bytes(list);
    for (int64_t i = 0; i < b.n; i = nextline(b, i)) out.emplace_back(b.p + i, size_t(lineend(b, i) - i));
    return out;
}

std::string boundary_of(HTEXT rec) {
    HTEXT params = rec ? rec_gethdrparams(rec, REC_HDR_CTYPE) : nullptr;
    if (!params) return {};
    std::string b = param(params, "boundary:");
    text_free(params);
    return b;
}

}  // namespace mime_detail

const char* mime_typename(uint32_t id) {
    for (const TypeName& t : kTypes)
        if (t.id == id) return t.name;
    return nullptr;
}

uint32_t mime_typeid(HTEXT rec) {
    std::string v = main_type(rec);
    return v.empty() ? 0 : code_mimetypeid(v.c_str());
}

int mime_settype(HTEXT rec, uint32_t id) {
    const char* name = mime_typename(id);
    if (!rec || !name) return 0;
    HTEXT params = rec_gethdrparams(rec, REC_HDR_CTYPE);
    if (!params) return rec_sethdrtext(rec, REC_HDR_CTYPE, name) ? 1 : 0;
    int ok = rec_sethdrtext(params, 0, name) && rec_sethdrparams(rec, REC_HDR_CTYPE, params);
    text_free(params);
    return ok ? 1 : 0;
}

int mime_ismultipart(HTEXT rec) {
    std::string v = main_type(rec);
    static const char kWord[] = "multipart";
    const size_t n = sizeof kWord - 1;
    for (size_t i = 0; i + n <= v.size(); i++) {
        if (!lower_eq(v.data() + i, kWord, n)) continue;
        if ((i == 0 || !is_alnum(v[i - 1])) && (i + n == v.size() || !is_alnum(v[i + n]))) return 1;
    }
    return 0;
}

const char* mime_encname(uint32_t id) {
    switch (id) {
        case TENC_SEVEN: return "7bit";
        case TENC_BASE: return "base64";
        case TENC_QP: return "quoted-printable";
        case TENC_UU: return "x-uuencode";
        case TENC_EIGHT: return "8bit";
        default: return "";
    }
}

uint32_t mime_msgkind(HTEXT rec) {
    if (rec_hashdr(rec, MIME_HDR_NEWS)) return MIME_KIND_NEWS;
    const std::string to = hdr_or(rec, MIME_HDR_TO);
    if (to.size() >= 7 && lower_eq(to.data(), "http://", 7)) return MIME_KIND_WEB;
    if (rec_hashdr(rec, MIME_HDR_TO)) return MIME_KIND_MAIL;
    return MIME_KIND_NOTE;
}

int mime_add_boundary(HTEXT list, HTEXT rec) {
    if (!list || !rec) return 0;
    std::string b = boundary_of(rec);
    if (b.empty()) return 0;
    for (const std::string& l : list_lines(list))
        if (l == b) return 0;
    Bytes cur = bytes(list);
    std::string line = (cur.n && cur.p[cur.n - 1] != '\n' ? "\r\n" : "") + b + "\r\n";
    return insert_at(list, text_len(list), line);
}

int mime_boundary_at(HTEXT t, HTEXT list) {
    if (!t || !list) return 0;
    BList bl(list);
    Bytes b = bytes(t);
    return bl.at(b, linestart(b, text_getcur(t)));
}

HTEXT mime_part_header(HTEXT t) {
    if (!t) return nullptr;
    Bytes b = bytes(t);
    const int64_t s = linestart(b, text_getcur(t));
    const int64_t e = headerend(b, s);
    HTEXT h = text_new();
    if (!h) return nullptr;
    if (e > s) text_addbytes(h, b.p + s, e - s);
    text_rewind(h);
    return h;
}

int mime_find_boundary(HTEXT m, HTEXT list, uint32_t flags) {
    if (!m) return 0;
    HTEXT own = nullptr;
    if (!list) list = own = text_new();
    if (!list) return 0;
    BList bl(list);
    auto done = [&](int r) {
        text_free(own);
        return r;
    };
    Bytes b = bytes(m);
    int64_t i = linestart(b, text_getcur(m));
    int count = 0;
    if (flags & (0x80 | 0x08)) {
        bl.add(m);
        for (int64_t k = 0; k < b.n; k = nextline(b, k))
            if (bl.at(b, k) > 0) {
                k = nextline(b, k);
                if (k >= b.n) break;
                note_part(m, k, bl);
                b = bytes(m);
            }
        if (flags & 0x04) count = bl.at(b, i) > 0 ? 3 : 2;
    } else {
        if (text_getcur(m) == 0) bl.add(m);
        if (flags & 0x04) count = 2;
    }
    b = bytes(m);
    if (flags & 0x08) {
        while (i > 0) {
            i = linestart(b, i - 1);
            const int r = bl.at(b, i);
            if (r < 0) return done(0);
            if (r > 0) {
                text_setcur(m, i);
                return done(1);
            }
        }
        return done(0);
    }
    while (i < b.n) {
        const int r = bl.at(b, i);
        if ((flags & 0x01) && r) {
            text_setcur(m, i);
            return done(1);
        }
        if ((flags & 0x02) && r == -1) {
            text_setcur(m, i);
            return done(1);
        }
        if (count && r < 0) {
            if (count == 1) text_setcur(m, i);
            return done(count == 1 ? 1 : 0);
        }
        if (r > 0) {
            if (count && --count == 0) {
                text_setcur(m, i);
                return done(1);
            }
            i = nextline(b, i);
            if (i >= b.n) return done(0);
            note_part(m, i, bl);
            b = bytes(m);
            if (flags & (0x01 | 0x10)) {
                text_setcur(m, i);
                return done(1);
            }
        }
        i = nextline(b, i);
    }
    return done(0);
}
