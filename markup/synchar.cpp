#include "markup/synchar.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/code.h"
#include "edit/caret.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"

namespace {

constexpr intptr_t kTexDocKind = 26124;
constexpr int64_t kNotationShown = 1211348640;
constexpr int kMaxLineChars = 1000;
constexpr int kQuietLines = 50;
// 対括弧が見つかりません
constexpr const char* kNotFound = "\x91\xce\x8a\x87\x8c\xca\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

inline unsigned ub(const char* p, int i = 0) { return static_cast<unsigned char>(p[i]); }

int64_t put(HTEXT out, const std::string& s) { return text_addbytes(out, s.data(), int64_t(s.size())); }

std::string fmt(const char* f, unsigned long v) {
    char b[32];
    snprintf(b, sizeof b, f, v);
    return b;
}

// The first UTF-16 unit of the one- or two-byte character at p.
uint16_t first_unit(const char* p, int n) {
    uint16_t w[4] = {};
    return code_mbtow(p, n, w, 4) > 0 ? w[0] : 0;
}

std::string code_text(HVIEW v, HTEXT t, const char* p) {
    const uint32_t c = text_chrcode(p);
    if (c < 128) {
        const bool tex = tobj_getint(t, TP_DOCKIND) == kTexDocKind &&
                         (view_get_info(v, VI_NOTATION) == kNotationShown || view_get_info(v, VI_CHARRV));
        if (tex && c == '$') return "$";
        if (tex && c == '\\') return "\\...";
        return fmt("%02x", c);
    }
    if (c <= 0xFFFF) {
        const intptr_t code = tobj_getint(t, TP_CODE);
        if (c == 0x0D0A) {
            const intptr_t nl = tobj_getint(t, TP_NEWLINE);
            return nl == 126 ? "0d" : nl == 438 ? "0a" : "0d0a";
        }
        if (code == CODE_NONE || code == CODE_SJIS || code == CODE_SJISEX) return fmt(c >= 256 ? "%04x" : "%02x", c);
        if (code == CODE_JIS) return c >= 256 ? fmt("%04x", code_sjistojis(uint16_t(c))) : fmt("%02x", c);
        const uint16_t u = first_unit(p, c >= 256 ? 2 : 1);
        if (text_chrlen(p) == 8) {
            // An ideographic variation selector (U+E0100 to U+E01EF) after a two-byte character.
            const uint32_t sel = text_chrcode(p + 2);
            if ((sel >> 8) == 0xDB40DD) {
                char b[32];
                snprintf(b, sizeof b, "%04X[%u]", unsigned(u), unsigned(sel & 0xFF));
                return b;
            }
        }
        return fmt("U+%04X", u);
    }
    if (c <= 0xFFFFFF) {
        unsigned u = ub(p, 1) * 188u + ub(p, 2) - 12096u;
        if (ub(p) == 0xA0) u += 0x8000;
        return fmt("U+%04X", u & 0xFFFF);
    }
    return fmt("U+%X", 0x10000ul + ((c >> 16) & 0x3FF) * 1024ul + (c & 0x3FF));
}

int64_t cursor_pos(HTEXT t) { return text_getcur(t); }

}  // namespace

int64_t syn_char_code(HTEXT out, HVIEW v, const char* p) {
    if (!out || !p || !v || !v->text) return 0;
    return put(out, code_text(v, v->text, p));
}

HTEXT syn_bracket_list(HTEXT t, uint32_t b, uint32_t p, int64_t from, int64_t to, int backward, int64_t check, int brace) {
    if (!t || !t->buf) return nullptr;
    HTEXT list = text_new();
    if (!list) return nullptr;
    const char* q = text_lineptr(t);
    if (!q) return list;
    int64_t pos = text_logpos(t, q - t->buf);
    uint32_t state = 0;
    bool escape = false;
    for (int n = 0; n < kMaxLineChars && !text_isnlptr(t, q) && !text_isendptr(t, q); n++) {
        const int len = std::max(1, text_chrlen(q));
        const uint32_t c = text_chrcode(q);
        int skip = len;
        if (escape) {
            escape = false;
        } else if (state == SBL_COMMENT) {
            if (c == '*' && q[1] == '/') {
                state = 0;
                skip = 2;
                n++;
            }
        } else {
            if ((state == SBL_STRING && c == '"') || (state == SBL_CHAR && c == '\'')) {
                state = 0;
            } else {
                if (c == '\\') escape = true;
                if (state && check != -1 && pos == check) {
                    text_free(list);
                    return nullptr;
                }
                if (!state && brace) {
                    if (c == '/' && q[1] == '/') break;
                    if (c == '/' && q[1] == '*') {
                        state = SBL_COMMENT;
                        skip = 2;
                        n++;
                    } else if (c == '"') {
                        state = SBL_STRING;
                    } else if (c == '\'') {
                        state = SBL_CHAR;
                    }
                }
                if (!state && (c == b || c == p) && uint64_t(pos) >= uint64_t(from) && uint64_t(pos) <= uint64_t(to)) {
                    if (backward) text_rewind(list);
                    std::string line(q, size_t(len));
                    line += "\t" + std::to_string(pos) + "\n";
                    if (backward) text_insbytes(list, line.data(), int64_t(line.size()));
                    else text_addbytes(list, line.data(), int64_t(line.size()));
                }
            }
        }
        q += skip;
        pos += skip;
    }
    text_rewind(list);
    return list;
}

namespace {

// Walks a list from its top: brackets deepen, partners close; the position of the match or -1.
int64_t walk(HTEXT list, uint32_t b, uint32_t p, int& depth, bool inside) {
    const char* s = text_cstr(list);
    while (s && *s) {
        const uint32_t c = text_chrcode(s);
        const char* tab = strchr(s, '\t');
        if (!tab) break;
        const int64_t at = strtoll(tab + 1, nullptr, 10);
        if (c == b) {
            depth++;
        } else if (c == p) {
            depth--;
            if (depth == (inside ? -1 : 0)) return at;
        }
        const char* nl = strchr(tab, '\n');
        if (!nl) break;
        s = nl + 1;
    }
    return -1;
}

}  // namespace

int syn_match_bracket(HVIEW v, uint32_t b, uint32_t p, uint32_t flags) {
    if (!v || !v->text || view_get_info(v, VI_HEXBYTES)) return 0;
    HTEXT t = v->text;
    const int64_t saved = cursor_pos(t);
    if (flags & SMB_BEFORE) text_prevchar(t);
    const int64_t s = cursor_pos(t);
    const bool backward = flags & SMB_BACKWARD;
    const int brace = (flags & SMB_BRACE) && (b == '{' || b == '}');
    const bool inside = flags & SMB_INSIDE;
    int64_t match = -1;
    HTEXT list = syn_bracket_list(t, b, p, backward ? 0 : s, backward ? s : -1, backward, s, brace);
    if (list) {
        int depth = 0;
        match = walk(list, b, p, depth, inside);
        text_free(list);
        // Further lines: without limit when jumping, 50 when quiet, else none.
        int more = (flags & SMB_JUMP) ? -1 : (flags & SMB_QUIET) ? kQuietLines : 0;
        while (match < 0 && more != 0) {
            if (more > 0) more--;
            if (!(backward ? text_lineup(t) : text_linedown(t))) break;
            list = syn_bracket_list(t, b, p, 0, -1, backward, -1, brace);
            if (!list) break;
            match = walk(list, b, p, depth, inside);
            text_free(list);
        }
    }
    if (match >= 0) {
        if (flags & SMB_JUMP) {
            text_setcur(t, match);
            caret_sync(v);
            return 1;
        }
        vcmd_do(v, VDO_MARK_OFFSET, s);
        vcmd_do(v, VDO_MARK_OFFSET, match);
        if (flags & SMB_QUIET) view_redraw(v);
        else vcmd_do0(v, VDO_REDRAW_LOGLINE);
        text_setcur(t, saved);
        return 1;
    }
    if (!(flags & SMB_QUIET) && b != '<' && b != '>') statmsg_printf("%s", kNotFound);
    text_setcur(t, saved);
    return 0;
}
