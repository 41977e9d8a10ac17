// Encoding messages for sending: private lines dropped, address headers folded, encoded
// words for non-ASCII header text, bodies in ISO-2022-JP or UTF-8 Base64.
#include <cstring>
#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeb64.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "mail/mime.h"
#include "mail/mimeint.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

using namespace mime_detail;

namespace {


// Sorts of characters in a header line.
enum Sort { ASCII, JIS, UTF };

// The sort and the byte length of the character at i. Half-width kana and stray high bytes
// go with the ISO-2022-JP runs, whose converter widens the kana: no raw 8-bit byte stays.
Sort sort_at(const std::string& s, size_t i, size_t* len) {
    const auto c = static_cast<unsigned char>(s[i]);
    *len = 1;
    if (c < 0x80) return ASCII;
    if (c == 0x80 || c == 0xA0) {
        *len = std::min<size_t>(3, s.size() - i);
        return UTF;
    }
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) *len = std::min<size_t>(2, s.size() - i);
    return JIS;
}

std::string encoded_word(const char* p, size_t n, uint32_t code, bool* ok) {
    *ok = false;
    HTEXT enc = code_encode2(p, int64_t(n), code);
    if (!enc) return {};
    std::string bytes = text_string(enc);
    text_free(enc);
    if (code == CODE_JIS) jis_to_ascii_escapes(bytes);
    char* b64 = code_base64encodestr(bytes.data(), int64_t(bytes.size()));
    if (!b64) return {};
    std::string w = std::string("=?") + code_charsetname(code) + "?B?" + b64 + "?=";
    mem_free(b64);
    *ok = true;
    return w;
}

// The header line with its non-ASCII runs as encoded words. Blanks between two runs go into
// the first run's word: a decoder drops blanks between adjacent encoded words.
bool encode_line(std::string& line) {
    std::string out;
    bool changed = false;
    size_t i = 0;
    while (i < line.size()) {
        size_t len;
        Sort s = sort_at(line, i, &len);
        if (s == ASCII) {
            out += line[i++];
            continue;
        }
        size_t e = i + len;
        while (e < line.size()) {
            size_t l2;
            if (sort_at(line, e, &l2) != s) {
                size_t b = e;
                while (b < line.size() && blank(line[b])) b++;
                if (b == e || b >= line.size() || sort_at(line, b, &l2) == ASCII) break;
                e = b;
                if (sort_at(line, e, &l2) != s) break;
            }
            e += l2;
        }
        bool ok;
        std::string w = encoded_word(line.data() + i, e - i, s == UTF ? CODE_UTF : CODE_JIS, &ok);
        // A character no code can take (a cut-off lead byte) becomes "?".
        out += ok ? w : std::string("?");
        changed = true;
        i = e;
    }
    if (changed) line = out;
    return changed;
}

bool is_address_field(const char* p, int64_t n) {
    int64_t k = 0;
    while (k < n && p[k] != ':' && !blank(p[k])) k++;
    if (k == 0 || k >= n || p[k] != ':' || k > 6) return false;
    const std::string name(p, size_t(k));
    const uint32_t id = id_pack(name.c_str());
    return id == MIME_HDR_TO || id == MIME_HDR_CC || id == MIME_HDR_BCC;
}

// The address line with each address after the first on its own line, aligned.
std::string fold_addresses(const std::string& line) {
    size_t col = line.find(':') + 1;
    while (col < line.size() && blank(line[col])) col++;
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        out += line[i];
        if (line[i] == '"') quoted = !quoted;
        if (line[i] != ',' || quoted) continue;
        size_t j = i + 1;
        while (j < line.size() && blank(line[j])) j++;
        if (j >= line.size()) continue;
        out += "\r\n" + std::string(col, ' ');
        i = j - 1;
    }
    return out;
}

}  // namespace

int text_addspaces(HTEXT t, int64_t n) {
    if (!t || n < 0) return 0;
    if (n == 0) return 1;
    const int64_t at = text_getcur(t);
    std::string s(size_t(n), ' ');
    if (text_insert(t, s.data(), TI_BYTES | uint32_t(n)) != n) return 0;
    text_setcur(t, at + n);
    return 1;
}

int mime_encode_word(HTEXT t, int64_t start, int64_t len, uint32_t code) {
    if (!t || len <= 0 || start < 0 || start + len > text_len(t)) return 0;
    bool ok;
    std::string w = encoded_word(bytes(t).p + start, size_t(len), code, &ok);
    if (!ok) return 0;
    return replace_range(t, start, start + len, w.data(), int64_t(w.size()));
}

int mime_encode_words(HTEXT t) {
    if (!t) return 0;
    Bytes b = bytes(t);
    const int64_t s = linestart(b, text_getcur(t)), e = lineend(b, s);
    std::string line(b.p + s, size_t(e - s));
    if (!encode_line(line)) return 0;
    replace_range(t, s, e, line.data(), int64_t(line.size()));
    text_setcur(t, s);
    return 1;
}

int mime_encode_header(HTEXT rec) {
    if (!rec) return 0;
    rec_deleteprivate(rec, REC_MAILNAME);
    Bytes b = bytes(rec);
    for (int64_t i = 0; i < b.n && !emptyline(b, i);) {
        const int64_t e = lineend(b, i);
        if (is_address_field(b.p + i, e - i)) {
            std::string line(b.p + i, size_t(e - i));
            std::string f = fold_addresses(line);
            if (f != line) {
                replace_range(rec, i, e, f.data(), int64_t(f.size()));
                b = bytes(rec);
            }
        }
        i = nextline(b, i);
    }
    for (int64_t i = 0; i < b.n && !emptyline(b, i);) {
        text_setcur(rec, i);
        mime_encode_words(rec);
        b = bytes(rec);
        i = nextline(b, i);
    }
    text_rewind(rec);
    return 1;
}

int mime_encode_body(HTEXT rec) {
    if (!rec) return 0;
    std::string ev;
    if (hdr(rec, MIME_HDR_CTE, &ev) && code_transferencid(ev.c_str()) != TENC_EIGHT) return 0;
    rec_deletehdr(rec, MIME_HDR_CTE);
    bool utf = text_hasextchr(rec) != 0;
    if (!utf) {
        // Whole record to ISO-2022-JP; a record it cannot take goes as UTF-8 instead.
        Bytes all = bytes(rec);
        HTEXT jis = code_encode2(all.p, all.n, CODE_JIS);
        if (jis) {
            std::string s = text_string(jis);
            text_free(jis);
            jis_to_ascii_escapes(s);
            replace_range(rec, 0, text_len(rec), s.data(), int64_t(s.size()));
            code_setcharsetparam(rec, CODE_JIS);
            rec_sethdrtext(rec, MIME_HDR_CTE, "7bit");
            return 1;
        }
        utf = true;
    }
    HTEXT body = rec_getbody(rec);
    std::string raw = body ? text_string(body) : std::string();
    text_free(body);
    HTEXT u = code_encode2(raw.data(), int64_t(raw.size()), CODE_UTF);
    if (!u) return 0;
    std::string ub = text_string(u);
    text_free(u);
    int64_t n = 0;
    char* b64 = code_base64encode(ub.data(), int64_t(ub.size()), &n, nullptr);
    if (!b64) return 0;
    rec_setbody(rec, b64);
    mem_free(b64);
    code_setcharsetparam(rec, CODE_UTF);
    rec_sethdrtext(rec, MIME_HDR_CTE, "base64");
    return 1;
}

int mime_encode_message(HTEXT m) {
    if (!m) return 0;
    mime_encode_header(m);
    if (!mime_ismultipart(m)) {
        mime_encode_body(m);
        return 0;
    }
    HTEXT list = text_new();
    if (!list) return 1;
    each_chunk(m, list, [](HTEXT chunk, int) {
        mime_encode_header(chunk);
        if (!mime_ismultipart(chunk)) mime_encode_body(chunk);
        return true;
    });
    text_free(list);
    text_rewind(m);
    return 1;
}
