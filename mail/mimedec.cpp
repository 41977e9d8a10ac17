// Decoding received messages into the internal code: encoded words, transfer encodings,
// character codes and the internal-code mark.
#include <cstring>
#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeb64.h"
#include "text/textdecode.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "html/html.h"
#include "mail/mime.h"
#include "mail/mimeint.h"
#include "text/textadd.h"
#include "text/textstr.h"

using namespace mime_detail;

namespace {

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The decoded bytes of an encoded word's text.
std::string qdecode(const char* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i++) {
        int hi, lo;
        if (p[i] == '_') {
            out += ' ';
        } else if (p[i] == '=' && i + 2 < n && (hi = hexval(p[i + 1])) >= 0 && (lo = hexval(p[i + 2])) >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else if (p[i] == '=' && i + 2 < n && p[i + 1] == '\r' && p[i + 2] == '\n') {
            i += 2;
        } else {
            out += p[i];
        }
    }
    return out;
}

std::string bdecode(const char* p, size_t n) {
    int64_t len = 0;
    char* d = code_base64decodedup(p, int64_t(n), &len);
    std::string out = d ? std::string(d, size_t(len)) : std::string();
    mem_free(d);
    return out;
}

// The line's encoded words decoded; true when something was replaced.
bool decode_line(std::string& line) {
    bool changed = false;
    std::string out;  // the line up to copied, decoded
    size_t copied = 0;
    size_t i = 0;
    while (i < line.size()) {
        size_t a = line.find("=?", i);
        if (a == std::string::npos) break;
        size_t z = line.find("?=", a + 2);
        if (z == std::string::npos) break;
        size_t k = a + 2;
        const uint32_t code = code_charsetid(line.c_str() + k);
        while (k < line.size() && (is_alnum(line[k]) || line[k] == '-' || line[k] == '_')) k++;
        bool ok = code != 0 && k < line.size() && line[k] == '?';
        char letter = 0;
        if (ok && k + 2 < line.size()) {
            letter = line[k + 1];
            if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
            ok = (letter == 'B' || letter == 'Q') && line[k + 2] == '?';
        } else {
            ok = false;
        }
        if (ok && letter == 'Q') {
            z = line.find("?=", k + 3);
            ok = z != std::string::npos;
        }
        if (ok && z < k + 3) ok = false;
        if (!ok) {
            i = (z == std::string::npos ? a + 2 : z + 2);
            continue;
        }
        const char* enc = line.data() + k + 3;
        const size_t elen = z - (k + 3);
        std::string raw = letter == 'B' ? bdecode(enc, elen) : qdecode(enc, elen);
        HTEXT dec = code_decode(raw.data(), int64_t(raw.size()), code);
        if (!dec) {
            i = z + 2;
            continue;
        }
        std::string text;
        for (char c : text_string(dec))
            if (c != '\r' && c != '\n') text += c;
        text_free(dec);
        size_t after = z + 2;
        size_t b = after;
        while (b < line.size() && blank(line[b])) b++;
        if (b > after && line.compare(b, 2, "=?") == 0) after = b;
        out.append(line, copied, a - copied);
        out += text;
        copied = i = after;
        changed = true;
    }
    if (changed) line = out.append(line, copied, std::string::npos);
    return changed;
}

void copy_or_delete(HTEXT rec, uint32_t to, uint32_t from) {
    std::string v;
    if (hdr(rec, from, &v))
        rec_sethdrtext(rec, to, v.c_str());
    else
        rec_deletehdr(rec, to);
}

// Every header block of the message's parts joined, decoded and normalised. The message is
// read as it stands and written anew once, not changed block by block.
void header_pass(HTEXT m, HTEXT list) {
    std::string out;
    int64_t copied = 0;
    bool changed = false;
    int64_t i = 0;
    auto boundary_at = [&](int64_t at) {
        text_setcur(m, at);
        return mime_boundary_at(m, list);
    };
    while (true) {
        Bytes b = bytes(m);
        if (i >= b.n) break;
        if (boundary_at(i) > 0) {
            b = bytes(m);
            const int64_t k = nextline(b, i);
            if (k >= b.n) break;
            // The block ends at the first empty line, or at a boundary line of a malformed part.
            int64_t e = k;
            while (e < b.n && !emptyline(b, e) && !boundary_at(e)) {
                b = bytes(m);
                e = nextline(b, e);
            }
            HTEXT h = text_new();
            if (!h) return;
            b = bytes(m);
            text_addbytes(h, b.p + k, e - k);
            text_rewind(h);
            rec_unfold(h);
            text_rewind(h);
            mime_decode_header(h);
            if (mime_ismultipart(h)) mime_add_boundary(list, h);
            mime_normalise_params(h);
            std::string s = text_string(h);
            text_free(h);
            if (!s.empty() && s.back() != '\n') s += "\r\n";
            b = bytes(m);
            if (s.size() != size_t(e - k) || std::memcmp(s.data(), b.p + k, s.size()) != 0) {
                out.append(b.p + copied, size_t(k - copied));
                out += s;
                copied = e;
                changed = true;
            }
            i = e;
            continue;
        }
        i = nextline(bytes(m), i);
    }
    if (!changed) return;
    const Bytes b = bytes(m);
    out.append(b.p + copied, size_t(b.n - copied));
    replace_range(m, 0, b.n, out.data(), int64_t(out.size()));
}

void body_pass(HTEXT m, HTEXT list, int legacy) {
    each_chunk(m, list, [&](HTEXT chunk, int count) {
        int changed = mime_decode_part(chunk, legacy && count == 1);
        if (mime_typeid(chunk) == MIME_HTML) {
            html_to_text(chunk, nullptr);
            changed = 1;
        }
        return changed != 0;
    });
}

bool is_internal_code(uint32_t c) { return c == 0 || c == CODE_SJIS || c == CODE_ASCII || c == CODE_SJISEX; }

}  // namespace

int mime_decode_words(HTEXT t) {
    if (!t) return 0;
    Bytes b = bytes(t);
    const int64_t s = linestart(b, text_getcur(t)), e = lineend(b, s);
    std::string line(b.p + s, size_t(e - s));
    if (!decode_line(line)) return 0;
    const int64_t kept = s;
    replace_range(t, s, e, line.data(), int64_t(line.size()));
    text_setcur(t, kept);
    return 1;
}

int mime_decode_header(HTEXT t) {
    if (!t) return 0;
    const int64_t kept = text_getcur(t);
    Bytes b = bytes(t);
    int64_t i = linestart(b, kept);
    while (i < b.n && !emptyline(b, i)) {
        text_setcur(t, i);
        mime_decode_words(t);
        b = bytes(t);
        i = nextline(b, i);
    }
    text_setcur(t, std::min<int64_t>(kept, text_len(t)));
    return 1;
}

int mime_normalise_params(HTEXT rec) {
    if (!rec) return 0;
    for (uint32_t h : {uint32_t(REC_HDR_CTYPE), uint32_t(MIME_HDR_CDISP)}) {
        std::string raw;
        // Extended parameters (name*=, name*0=) have no form in the parameter record.
        if (!mime_detail::hdr(rec, h, &raw) || raw.find('*') != std::string::npos) continue;
        HTEXT params = rec_gethdrparams(rec, h);
        if (!params) continue;
        HTEXT list = rec_toattrs(params, REC_ATTR_PARAMS | REC_ATTR_LOWER);
        text_free(params);
        if (!list) continue;
        std::string v = text_string(list);
        text_free(list);
        if (!v.empty()) rec_sethdrtext(rec, h, v.c_str());
    }
    return 1;
}

int mime_mark_internal(HTEXT rec) {
    if (!rec) return 0;
    copy_or_delete(rec, MIME_HDR_OLDTYPE, REC_HDR_CTYPE);
    code_setcharsetparam(rec, CODE_SJISEX);
    copy_or_delete(rec, MIME_HDR_OLDENC, MIME_HDR_CTE);
    rec_sethdrtext(rec, MIME_HDR_CTE, "8bit");
    copy_or_delete(rec, MIME_HDR_OLDSUBJ, REC_HDR_SUBJECT);
    return 1;
}

int mime_stamp_received(HTEXT rec) {
    if (!rec) return 0;
    rec_sethdrint(rec, MIME_HDR_NEW, 1);
    rec_sethdrint(rec, MIME_HDR_RECVD, 1);
    rec_sethdrint(rec, REC_HDR_CREATED, int32_t(time_nowpacked()));
    rec_sethdrint(rec, REC_HDR_MODIFIED, 0);
    rec_sethdrint(rec, REC_HDR_REFERENCE, 0);
    return 1;
}

int mime_decode_part(HTEXT p, int legacy) {
    if (!p) return 0;
    uint32_t t = mime_typeid(p), c = CODE_NONE;
    if (t == 0 && !rec_hashdr(p, REC_HDR_CTYPE) && !legacy) {
        t = MIME_PLAIN;
        c = CODE_JIS;
    }
    if (t != MIME_PLAIN && t != MIME_HTML) return 0;
    std::string ev;
    uint32_t e = hdr(p, MIME_HDR_CTE, &ev) ? code_transferencid(ev.c_str()) : 0;
    if (e == 0) e = TENC_SEVEN;
    if (c == CODE_NONE) {
        HTEXT params = rec_gethdrparams(p, REC_HDR_CTYPE);
        if (params) c = code_getcharsetparam(params);
        text_free(params);
    }
    if (legacy && c == CODE_JIS && e == TENC_SEVEN) {
        c = CODE_SJISEX;
        e = TENC_EIGHT;
    }
    HTEXT body = nullptr;
    if (e == TENC_QP || e == TENC_BASE) {
        body = rec_getbody(p);
        if (body && (e == TENC_QP ? code_qpdecodetext(body) : code_base64decodetext(body))) e = TENC_EIGHT;
    }
    if (e != TENC_EIGHT && e != TENC_SEVEN) {
        text_free(body);
        return 0;
    }
    if (!is_internal_code(c)) {
        if (!body) body = rec_getbody(p);
        // A body the code cannot be read from stays as it came, unmarked.
        if (!body || !code_textdecode(body, c)) {
            text_free(body);
            return 0;
        }
    }
    int set = 1;
    if (body) set = rec_setbody(p, body);
    text_free(body);
    if (!set) return 0;
    mime_mark_internal(p);
    return 1;
}

void mime_decode_message(HTEXT m, uint32_t flags) {
    if (!m) return;
    const int legacy = flags & 1;
    text_rewind(m);
    rec_unfold(m);
    text_rewind(m);
    if (!legacy) {
        mime_decode_header(m);
        mime_stamp_received(m);
    }
    if (mime_ismultipart(m)) {
        HTEXT list = text_new();
        if (list) {
            mime_add_boundary(list, m);
            mime_normalise_params(m);
            header_pass(m, list);
            body_pass(m, list, legacy);
            text_free(list);
        }
    } else {
        mime_decode_part(m, legacy);
        if (mime_typeid(m) == MIME_HTML) html_to_text(m, nullptr);
    }
    if (!rec_hashdr(m, REC_HDR_MSGID)) {
        RECID id;
        if (rec_idnew(&id)) rec_setmsgid(m, nullptr, &id);
    }
    text_rewind(m);
}
