#include "macro/cclex.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "macro/ccerror.h"
#include "macro/cclist.h"
#include "macro/ccph.h"
#include "macro/compile.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

const char* const cc_token_names[74] = {
    "", "(", ")", "[", "]", ".", "->", "[*]", "[&]", "[-]", "!", "~", "++", "--", "sizeof", "*", "/", "%", "+",
    "-", ">>", "<<", "<", ">", "<=", ">=", "==", "!=", "&", "^", "|", "&&", "||", "?", ":", "=", "+=", "-=",
    "*=", "/=", "%=", ">>=", "<<=", "&=", "^=", "|=", ",", "end", "+=", "-=", "++", "--", "<", ">", "<=", ">=",
    "num", "numu", "str", "var", "{", "}", "eof", ";", "#", "cast", "lf", "", "", "", "", "", "", "wstr",
};

namespace {

CCSTATE& S = cc_state;

inline bool is_idstart(uint8_t c) { return c == '_' || (c < 0x80 && (chr_class[c] & CHR_ALPHA)); }
inline bool is_idchar(uint8_t c) { return c == '_' || (c < 0x80 && (chr_class[c] & CHR_ALNUM)); }
inline bool is_lead(uint8_t c) { return chr_class[c] & CHR_SJISLEAD; }
inline bool is_exlead(uint8_t c) { return chr_class[c] & CHR_EXLEAD; }
inline int hexval(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes of the character at p, never past the end.
int char_len(const char* p) {
    uint8_t c = uint8_t(*p);
    int n = is_lead(c) ? 2 : is_exlead(c) ? 3 : 1;
    int64_t room = S.ep - p;
    return n > room ? int(room > 0 ? room : 1) : n;
}

const char PH_MAGIC[] = "quorc-ph1 ";

void bind_input(CCINPUT& in) {
    const char* base = text_cstr(in.text);
    int64_t len = text_len(in.text);
    S.rp = base + in.at;
    S.ep = base + len;
    in.ph = len >= 10 && !memcmp(base, PH_MAGIC, 10);
    if (in.ph && in.at < 10) S.rp = base + 10;
}

CCINPUT* top() { return S.ninputs ? &S.inputs[S.ninputs - 1] : nullptr; }

// Ends a string literal that met a line end: one trace line, an empty string.
void unterminated(uint32_t pool) {
    win_trace("%s(%d): \x91\xCE\x89\x9E\x82\xB7\x82\xE9\"\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n",  // 対応する"がありません
              cc_cur_file(), cc_cur_line());
    cc_data_cut(pool);
}

// An escape of a character constant or string after the backslash; the byte is consumed.
// -1: a line end or 0x1A (unread); otherwise the value (0x0D0A for CR LF).
int64_t escape(bool instring) {
    const char* p = S.rp;
    if (p >= S.ep) return -1;
    uint8_t c = uint8_t(*p);
    bool ext = S.options & CCO_EXT;
    if (c == '\n' || c == 0x1A || (!instring && c == '\r')) return -1;
    S.rp++;
    switch (c) {
    case '0': return 0;
    case 'b': return 8;
    case 't': return 9;
    case 'f': return 12;
    case 'r': return 13;
    case 'n': return ext && !(S.options & CCO_LF) ? 0x0D0A : 10;
    case 'c': return ext ? 0x0D0A : 'c';
    case 's': return ext ? 32 : 's';
    case 'x': {
        int v = 0, n = 0;
        while (n < 2 && S.rp < S.ep && hexval(uint8_t(*S.rp)) >= 0) v = v * 16 + hexval(uint8_t(*S.rp++)), n++;
        return v;
    }
    default: return c;
    }
}

int lex_char(bool wide) {
    S.tok.code = 57;
    S.tok.value = 0;
    const char* p = S.rp;
    if (p >= S.ep) return 57;
    uint8_t c = uint8_t(*p);
    if (c == '\n' || c == 0x1A) return 57;
    if (c == '\\') {
        S.rp++;
        int64_t v = escape(false);
        S.tok.value = v < 0 ? 0 : v;
    } else if (is_lead(c) || is_exlead(c)) {
        int n = char_len(p);
        if (wide) {
            uint16_t w[2] = {0, 0};
            code_mbtow(p, n, w, 2);
            S.tok.value = w[0];
        } else if (is_lead(c)) {
            S.tok.value = n == 2 ? c * 256 + uint8_t(p[1]) : c;
        } else {
            S.tok.value = 63;
        }
        S.rp += n;
    } else {
        S.tok.value = c;
        S.rp++;
    }
    if (S.rp < S.ep && *S.rp == '\'') S.rp++;
    return 57;
}

// kind 0 ordinary, 1 raw, 2 raw block.
int lex_string(bool wide, int kind) {
    if (wide && !(S.flags & CCF_SYMLIST) && (S.data.size() & 1)) S.data.push_back('\0');
    uint32_t pool = uint32_t(S.data.size());
    S.tok.pool = pool;
    std::string buf;
    bool ext = S.options & CCO_EXT;
    if (kind == 2) {
        if (S.rp < S.ep && (*S.rp == '\r' || *S.rp == '\n')) {
            if (*S.rp == '\r') S.rp++;
            if (S.rp < S.ep && *S.rp == '\n') S.rp++;
        }
        while (S.rp < S.ep && *S.rp != '"') {
            int n = char_len(S.rp);
            buf.append(S.rp, n);
            S.rp += n;
        }
        if (S.rp < S.ep) {
            S.rp++;
        } else {
            unterminated(pool);  // reading stops at the input's end
        }
    } else {
        for (;;) {
            if (S.rp >= S.ep || *S.rp == '\n' || *S.rp == 0x1A) {
                unterminated(pool);
                buf.clear();
                break;
            }
            uint8_t c = uint8_t(*S.rp);
            if (c == '"') {
                S.rp++;
                break;
            }
            if (c == '\\' && kind == 0) {
                S.rp++;
                if (S.rp >= S.ep) continue;
                uint8_t e = uint8_t(*S.rp);
                if (e == '\n') { S.rp++; continue; }
                if (e == '\r') {
                    S.rp++;
                    if (S.rp < S.ep && *S.rp == '\n') S.rp++;
                    continue;
                }
                if (e == 0x1A) break;  // a NUL ends it; 0x1A stays unread
                if (e == 'm' && ext) {
                    S.rp++;
                    buf += cc_cur_file();
                    continue;
                }
                int64_t v = escape(true);
                if (v == 0x0D0A) buf += "\r\n";
                else buf.push_back(char(v));
                continue;
            }
            int n = char_len(S.rp);
            buf.append(S.rp, n);
            S.rp += n;
        }
    }
    if (S.flags & CCF_SYMLIST) {
        if (kind != 2) return wide ? 75 : 58;
    }
    if (wide) {
        int64_t n = code_mbtow(buf.c_str(), int64_t(buf.size()) + 1, nullptr, 0);
        std::u16string w(size_t(n > 0 ? n : 0), u'\0');
        if (n > 0) code_mbtow(buf.c_str(), int64_t(buf.size()) + 1, reinterpret_cast<uint16_t*>(w.data()), n);
        if (w.empty() || w.back() != 0) w.push_back(0);
        cc_data_add(w.data(), w.size() * 2);
        return 75;
    }
    buf.push_back('\0');
    cc_data_add(buf.data(), buf.size());
    return 58;
}

int lex_number() {
    const char* start = S.rp;
    uint64_t v = 0;
    S.tok.code = 56;
    if (start[0] == '0' && S.rp + 1 < S.ep && (start[1] == 'x' || start[1] == 'X')) {
        S.rp += 2;
        while (S.rp < S.ep && hexval(uint8_t(*S.rp)) >= 0) v = v * 16 + uint64_t(hexval(uint8_t(*S.rp++)));
        S.tok.code = 57;
    } else {
        while (S.rp < S.ep && *S.rp >= '0' && *S.rp <= '9') v = v * 10 + uint64_t(*S.rp++ - '0');
        if (S.rp < S.ep && (*S.rp == '.' || *S.rp == 'd' || *S.rp == 'D' || *S.rp == 'e' || *S.rp == 'E')) {
            if (*S.rp == '.') {
                S.rp++;
                while (S.rp < S.ep && *S.rp >= '0' && *S.rp <= '9') S.rp++;
            }
            if (S.rp < S.ep && (*S.rp == 'd' || *S.rp == 'D' || *S.rp == 'e' || *S.rp == 'E')) {
                S.rp++;
                if (S.rp < S.ep && (*S.rp == '+' || *S.rp == '-')) S.rp++;
                while (S.rp < S.ep && *S.rp >= '0' && *S.rp <= '9') S.rp++;
            }
            std::string text(start, size_t(S.rp - start));
            double d = atof(text.c_str());
            S.tok.pool = uint32_t(S.data.size());
            cc_data_add(&d, 8);
            S.tok.value = 0;
            S.tok.code = 76;
            return 76;
        }
    }
    while (S.rp < S.ep && (*S.rp == 'U' || *S.rp == 'u' || *S.rp == 'L' || *S.rp == 'l')) {
        if (*S.rp == 'U' || *S.rp == 'u') S.tok.code = 57;
        S.rp++;
    }
    S.tok.value = int64_t(v);
    return S.tok.code;
}

int lex_ident() {
    if (S.flags & CCF_SYMLIST)
        if (const char* end = cc_annotation_end(S.rp, S.ep)) {
            S.rp = end;
            memcpy(S.tok.name, "__in", 5);
            S.tok.namelen = 4;
            return 59;
        }
    int n = 0;
    while (S.rp < S.ep && is_idchar(uint8_t(*S.rp))) {
        if (n == 63) {
            S.tok.name[n] = 0;
            S.tok.namelen = uint8_t(n);
            cc_macro_error(20);
            return 59;
        }
        S.tok.name[n++] = *S.rp++;
    }
    S.tok.name[n] = 0;
    S.tok.namelen = uint8_t(n);
    return 59;
}

// Operators by their first byte: the longest match.
int lex_operator(uint8_t c) {
    const char* p = S.rp;
    auto at = [&](int i) -> uint8_t { return p + i < S.ep ? uint8_t(p[i]) : 0; };
    uint8_t c1 = at(1), c2 = at(2);
    bool sym = S.flags & CCF_SYMLIST;
    int code = 47, n = 1;
    switch (c) {
    case '(': code = 1; break;
    case ')': code = 2; break;
    case '[': code = 3; break;
    case ']': code = 4; break;
    case '.': code = 5; break;
    case '!': if (c1 == '=') code = 27, n = 2; else code = 10; break;
    case '~': code = 11; break;
    case '*': if (c1 == '=') code = 38, n = 2; else code = 15; break;
    case '/': if (c1 == '=') code = 39, n = 2; else code = 16; break;
    case '%': if (c1 == '=') code = 40, n = 2; else code = 17; break;
    case '+':
        if (c1 == '+') code = 12, n = 2;
        else if (c1 == '=') code = sym ? 35 : 36, n = 2;
        else code = 18;
        break;
    case '-':
        if (c1 == '-') code = 13, n = 2;
        else if (c1 == '=') code = sym ? 35 : 37, n = 2;
        else if (c1 == '>') code = 6, n = 2;
        else code = 19;
        break;
    case '>':
        if (c1 == '>' && c2 == '=') code = 41, n = 3;
        else if (c1 == '>') code = 20, n = 2;
        else if (c1 == '=') code = 25, n = 2;
        else code = 23;
        break;
    case '<':
        if (c1 == '<' && c2 == '=') code = 42, n = 3;
        else if (c1 == '<') code = 21, n = 2;
        else if (c1 == '=') code = 24, n = 2;
        else code = 22;
        break;
    case '=': if (c1 == '=') code = 26, n = 2; else code = 35; break;
    case '&':
        if (c1 == '&') code = 31, n = 2;
        else if (c1 == '=') code = 43, n = 2;
        else code = 28;
        break;
    case '^': if (c1 == '=') code = 44, n = 2; else code = 29; break;
    case '|':
        if (c1 == '|') code = 32, n = 2;
        else if (c1 == '=') code = 45, n = 2;
        else code = 30;
        break;
    case '?': code = 33; break;
    case ':': if (sym && c1 == ':') code = 77, n = 2; else code = 34; break;
    case ',': code = 46; break;
    case '#': code = 64; break;
    case '{': code = 60; break;
    case '}': code = 61; break;
    case ';': code = 63; break;
    default: break;
    }
    S.rp += n;
    return code;
}

// Counts the lines of the input up to its read position.
int line_of(CCINPUT& in, int64_t at) {
    const char* base = text_cstr(in.text);
    int64_t len = text_len(in.text);
    if (at > len) at = len;
    if (at < in.linepos) {
        in.linepos = 0;
        in.line = 1;
    }
    if (in.line == 0) in.line = 1;
    const char* p = base + in.linepos;
    const char* e = base + at;
    while (p < e) {
        const void* q = memchr(p, '\n', size_t(e - p));
        if (!q) break;
        in.line++;
        p = static_cast<const char*>(q) + 1;
    }
    in.linepos = p - base;
    return in.line;
}

int cur_index() {
    for (int i = S.ninputs - 1; i >= 0; i--)
        if (S.inputs[i].text && S.inputs[i].text->filename) return i;
    return -1;
}

}  // namespace

namespace {
// Source-annotation prefixes.
constexpr const char* ANNOTATIONS[] = {"__in", "_In_", "_Out_", "__out", "_Ret_", "_Must_", "_Inout_", "_Frees_",
                                       "_Check_", "_Outptr_", "_Return_", "__success", "_Success_", "_Reserved_",
                                       "__declspec", "__gdi_entry"};
}  // namespace

const char* cc_annotation_end(const char* p, const char* e) {
    if (!p || p >= e || *p != '_') return nullptr;
    const size_t left = size_t(e - p);
    const char* hit = nullptr;
    for (const char* a : ANNOTATIONS) {
        const size_t n = strlen(a);
        if (left >= n && memcmp(p, a, n) == 0) {
            hit = a;
            break;
        }
    }
    if (!hit) return nullptr;
    const char* q = p + strlen(hit);
    // "__in" is the word itself or "__inout": "__int64" and "__inline" are no annotations.
    if (!strcmp(hit, "__in") && q < e && is_idchar(uint8_t(*q)) && *q != '_' && !(e - q >= 3 && !memcmp(q, "out", 3)))
        return nullptr;
    while (q < e && (is_idchar(uint8_t(*q)) || *q == '$')) q++;
    const char* r = q;
    while (r < e && (*r == ' ' || *r == '\t')) r++;
    if (r < e && *r == '(') {
        while (r < e && *r != ')' && *r != '\n') r++;
        if (r < e && *r == ')') r++;
        q = r;
    }
    return q;
}


void cc_emit_int(int32_t v) { S.code.append(reinterpret_cast<const char*>(&v), 4); }

int cc_open_ph(HTEXT text) {
    if (!text) return 0;
    if (S.ninputs >= CC_MAXINPUT) {
        text_free(text);
        return 0;
    }
    if (CCINPUT* outer = top()) outer->at = S.rp - text_cstr(outer->text);
    CCINPUT& in = S.inputs[S.ninputs++];
    in = CCINPUT{};
    in.text = text;  // the caller's reference is taken over
    bind_input(in);
    return 1;
}

int cc_pop_input() {
    if (!S.ninputs) return 0;
    CCINPUT& in = S.inputs[--S.ninputs];
    HTEXT t = in.text;
    if (t && t->filename) {
        S.endfile = t->filename;
        int64_t end = text_len(t);
        if (end > 0 && text_cstr(t)[end - 1] == '\n') end--;  // the last line, not the empty one after it
        S.endline = line_of(in, end);
    }
    in = CCINPUT{};
    if (t) text_free(t);
    if (!S.ninputs) {
        S.rp = S.ep = nullptr;
        return 0;
    }
    bind_input(S.inputs[S.ninputs - 1]);
    if (S.flags & CCF_WANTTEXTH) {
        S.flags &= ~CCF_WANTTEXTH;
        cc_include("text.h", 0);
    }
    return 1;
}

HTEXT cc_cur_input() {
    int i = cur_index();
    if (i < 0) return nullptr;
    if (i == S.ninputs - 1 && S.rp) text_setcurptr(S.inputs[i].text, S.rp);
    return S.inputs[i].text;
}

int cc_cur_line() {
    int i = cur_index();
    if (i < 0) return S.endline;
    CCINPUT& in = S.inputs[i];
    int64_t at = i == S.ninputs - 1 && S.rp ? S.rp - text_cstr(in.text) : in.at;
    return line_of(in, at);
}

// The byte offset of the read position in the innermost file's bytes.
int64_t cc_cur_offset() {
    int i = cur_index();
    if (i < 0) return 0;
    return i == S.ninputs - 1 && S.rp ? S.rp - text_cstr(S.inputs[i].text) : S.inputs[i].at;
}

const char* cc_cur_file() {
    int i = cur_index();
    return i < 0 ? S.endfile.c_str() : S.inputs[i].text->filename;
}

int cc_lex() {
    CCINPUT* in = top();
    if (!in) return 62;
    if (in->ph) return cc_ph_next();
    int rawkind = 0;
    for (;;) {
        while (S.rp < S.ep) {
            uint8_t c = uint8_t(*S.rp);
            if (c == '\n') {
                if (S.phlf) {
                    S.phlf = 0;
                    S.tokstart = S.rp;
                    return 66;
                }
                if (S.flags & CCF_LINEMODE) {
                    S.tokstart = S.rp;
                    return 66;
                }
                S.rp++;
                S.blankbefore = 1;
                if (S.options & CCO_LINEREC) {
                    cc_emit_byte(232);
                    cc_emit_int(cc_cur_line());
                }
                continue;
            }
            if (c < 0x80 && (chr_class[c] & CHR_BLANK)) {
                S.rp++;
                S.blankbefore = 1;
                continue;
            }
            break;
        }
        S.tokstart = S.rp;
        rawkind = 0;
        if (S.rp < S.ep && *S.rp == '\\') {
            const char* p = S.rp;
            if (p + 1 < S.ep && p[1] == '"') rawkind = 1;
            else if (p + 2 < S.ep && p[1] == '\\' && p[2] == '"') rawkind = 2;
            if (!rawkind) {
                S.rp++;  // a stray backslash is skipped like a blank
                S.blankbefore = 1;
                continue;
            }
            S.rp += rawkind;
            if (!(S.options & CCO_EXT)) {
                cc_macro_error(75);
                rawkind = 0;
            }
        }
        break;
    }
    if (S.rp >= S.ep) return 62;
    uint8_t c = uint8_t(*S.rp);
    if (c == '"') {
        S.rp++;
        int kind = rawkind;
        if (!kind && (S.flags & CCF_RAWONE)) {
            S.flags &= ~CCF_RAWONE;
            kind = 1;
        }
        return lex_string(false, kind);
    }
    if (c >= '0' && c <= '9') return lex_number();
    if (c == 'L' && S.rp + 1 < S.ep && (S.rp[1] == '"' || S.rp[1] == '\'')) {
        S.rp += 2;
        return S.rp[-1] == '"' ? lex_string(true, 0) : lex_char(true);
    }
    if (is_idstart(c)) return lex_ident();
    if (c == '\'') {
        S.rp++;
        return lex_char(false);
    }
    if (c > 126) {
        S.rp += 1;
        return 47;
    }
    if (c == 0 || c == 0x1A) return 62;
    return lex_operator(c);
}

int cc_scan() {
    S.blankbefore = 0;
    if (++S.scans > S.scanlimit && S.scanlimit) return S.tok.code = 62;
    for (;;) {
        int code = cc_lex();
        if (code == 62) {
            CCINPUT* in = top();
            bool barrier = in && in->barrier;
            // A directive's line ends with its file; the file itself ends at the next fetch.
            if (in && (S.flags & CCF_LINEMODE) && !in->macro && !barrier) return S.tok.code = 66;
            if (!barrier && cc_pop_input()) continue;
            S.tok.code = 62;
            return 62;
        }
        if (code == 16 && !top()->ph && S.rp < S.ep && *S.rp == '/') {
            const char* p = ++S.rp;
            while (S.rp < S.ep && *S.rp != '\n' && *S.rp != 0 && *S.rp != 0x1A) S.rp++;
            if (S.flags & CCF_SYMLIST) cc_list_comment(p + 1, S.rp);
            if (S.desccount == 1 && S.descfn[0] && S.descriptions) {
                while (p < S.rp && (*p == ' ' || *p == '\t')) p++;
                const char* e = S.rp;
                if (e > p && e[-1] == '\r') e--;
                std::string line = std::string(S.descfn) + '\t' + std::string(p, size_t(e - p)) + "\r\n";
                text_setcur(S.descriptions, text_len(S.descriptions));
                text_addbytes(S.descriptions, line.data(), int64_t(line.size()));
                S.desccount++;
            }
            S.blankbefore = 1;
            continue;
        }
        if (code == 16 && !top()->ph && S.rp < S.ep && *S.rp == '*') {
            const char* from = ++S.rp;
            while (S.rp < S.ep && *S.rp != 0 && *S.rp != 0x1A) {
                if (*S.rp == '*' && S.rp + 1 < S.ep && S.rp[1] == '/') {
                    S.rp += 2;
                    break;
                }
                S.rp++;
            }
            if (S.flags & CCF_SYMLIST) cc_list_comment(from, S.rp);
            S.blankbefore = 1;
            continue;
        }
        if (code == 58 && (S.flags & CCF_SYMLIST)) code = 56;
        if (S.flags & CCF_SYMLIST) {
            if (code == 60 || code == 61 || code == 63) cc_list_boundary();
            else if (S.cmtexpire) S.cmtpending = S.cmtexpire = 0;
        }
        S.tok.code = code;
        return code;
    }
}
