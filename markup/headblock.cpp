#include "markup/headblock.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "text/rec.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "markup/headrule.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/viewkind.h"

namespace {

constexpr int kMaxMarks = 256;  // marks written at once
constexpr uint32_t kBlockSelMode = 26943879;

// A heading as the block operations see it: the title relative to the line start.
struct Head {
    int level = 0;
    int64_t tstart = 0, tlen = 0;
    uint8_t flags = 0, kind = 0;
};

// Every heading test of this module goes through here: ls is the logical start of a line.
Head head_at(HTEXT t, int64_t ls) {
    Head h;
    HEADRANGE r{};
    h.level = outline_heading_level(t, text_physpos(t, ls), &r);
    if (h.level <= 0) return Head{};
    h.tstart = int64_t(r.start);
    h.tlen = int64_t(r.len);
    h.flags = r.flags;
    h.kind = r.kind;
    return h;
}
int level_at(HTEXT t, int64_t ls) { return outline_heading_level(t, text_physpos(t, ls), nullptr); }
bool has_children(HTEXT t, int64_t ls, int level) {
    return outline_section_end(t, text_physpos(t, ls), level) != 0;
}

char byte_at(HTEXT t, int64_t log) { return t->buf[text_physpos(t, log)]; }
// The logical end of the line's content (before its break).
int64_t line_end(HTEXT t, int64_t log) {
    int64_t e = text_eolpos(t, log);
    return e < 0 ? text_len(t) : e;
}
// The logical start of the next line, -1 after the last.
int64_t next_line(HTEXT t, int64_t log) { return text_nextlinelog(t, log); }
int64_t prev_line(HTEXT t, int64_t log) { return text_prevlinelog(t, log); }

std::string bytes(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    if (to <= from) return s;
    s.reserve(size_t(to - from));
    for (int64_t i = from; i < to; i++) s += byte_at(t, i);
    return s;
}

// Inserts at the logical position; false unless every byte went in.
bool put(HTEXT t, int64_t at, const char* p, size_t n) {
    if (!n) return true;
    if (!text_setcur(t, at) && at != text_getcur(t)) return false;
    size_t done = 0;
    while (done < n) {
        size_t k = n - done > size_t(TI_LENMASK) ? size_t(TI_LENMASK) : n - done;
        int64_t before = text_len(t);
        text_setcur(t, at + int64_t(done));
        text_insert(t, p + done, TI_BYTES | uint32_t(k));
        if (text_len(t) - before != int64_t(k)) return false;
        done += k;
    }
    return true;
}
bool put(HTEXT t, int64_t at, const std::string& s) { return put(t, at, s.data(), s.size()); }
bool cut(HTEXT t, int64_t at, int64_t n) {
    if (n <= 0) return true;
    text_setcur(t, at);
    return text_delete(t, n) == n;
}

int64_t to_log(HTEXT t, int64_t phys) { return phys < 0 ? -1 : text_logpos(t, phys); }
int64_t to_phys(HTEXT t, int64_t log) { return log < 0 ? -1 : text_physpos(t, log); }

// Logical line start of a pointer into the buffer, -1 when it is none.
int64_t line_of_ptr(HTEXT t, const char* p) {
    if (!t || !t->buf || !p) return -1;
    int64_t phys = text_ptrphys(t, p);
    if (phys < 0) return -1;
    return text_bol(t, text_logpos(t, phys));
}

// find_next over logical positions.
int64_t next_heading(HTEXT t, int64_t pos, int limit, int flags) {
    if (!t || !t->buf || limit <= 0 || pos < 0) return -1;
    int64_t len = text_len(t);
    if (pos >= len) return -1;
    bool html = t->dockind == TEXTK_HTML;
    bool pdf = t->pdf != nullptr;
    int64_t vend = pdf ? text_viewend(t) : len;
    for (int64_t q = next_line(t, text_bol(t, pos)); q >= 0 && q < len; q = next_line(t, q)) {
        if (pdf && q >= vend) break;
        int c = level_at(t, q);
        if (c > 0 && c <= limit) return q;
        if ((flags & 8) && c > limit && has_children(t, q, c)) return q;
    }
    if ((flags & 1) || html) return -1;
    if (!pdf) return len;
    // A PDF text ends its last part with an empty line: that line is where a new block goes.
    int64_t e = vend > len ? len : vend;
    int64_t ls = text_bol(t, e);
    int64_t before = ls == e ? prev_line(t, ls) : ls;
    if (before >= 0 && before < e && (byte_at(t, before) == '\r' || byte_at(t, before) == '\n')) return before;
    return -1;
}

int64_t prev_heading(HTEXT t, int64_t pos, int limit, int flags) {
    if (!t || !t->buf || limit <= 0 || pos < 0 || pos > text_len(t)) return -1;
    int64_t floor = 0;
    if (t->recform) {
        int64_t b = rec_bodypos(t);
        if (b > 0) floor = text_logpos(t, b);
    }
    for (int64_t q = prev_line(t, text_bol(t, pos)); q >= 0 && q >= floor; q = prev_line(t, q)) {
        int c = level_at(t, q);
        if (c <= 0) continue;
        if (flags & 4) {
            if (c < limit) return -1;
            if (c == limit && has_children(t, q, c)) return q;
            continue;
        }
        if (c <= limit) return q;
        if (q == 0) break;
    }
    return -1;
}

// The previous block of exactly the level, stopping at a higher heading: the target of a move
// up among headings of the same level.
int64_t prev_same_level(HTEXT t, int64_t pos, int level) {
    for (int64_t q = prev_line(t, text_bol(t, pos)); q >= 0; q = prev_line(t, q)) {
        int c = level_at(t, q);
        if (c <= 0) continue;
        if (c < level) return -1;
        if (c == level) return q;
    }
    return -1;
}

// The line break ending the line before ls (ls > 0).
std::string break_before(HTEXT t, int64_t ls) {
    if (ls >= 2 && byte_at(t, ls - 2) == '\r' && byte_at(t, ls - 1) == '\n') return "\r\n";
    return std::string(1, byte_at(t, ls - 1));
}

int count_run(HTEXT t, int64_t at, int64_t end, char c) {
    int n = 0;
    while (at + n < end && byte_at(t, at + n) == c) n++;
    return n;
}

int64_t skip_quotes(HTEXT t, int64_t at, int64_t end) {
    for (;;) {
        if (at < end && byte_at(t, at) == '>') at++;
        else if (at + 1 < end && uint8_t(byte_at(t, at)) == 0x81 && uint8_t(byte_at(t, at + 1)) == 0x84) at += 2;  // "＞"
        else return at;
    }
}

const char* const kTexWords[6] = {"title", "part", "chapter", "section", "subsection", "subsubsection"};

// Headings written as inline heading tags: the compiled type's tag mode 3.
bool inline_tags(HTEXT t) { return t->style && ((t->style->flags & STYLEF_SYNTAX) >> STYLEF_SYNTAX_SHIFT) == 3; }

int set_html(HTEXT t, int64_t ls, int c, int level) {
    if (level > 6) return 0;
    text_setcur(t, ls);
    if (!outline_html_tag(t, c, level, 0)) return 0;
    text_setcur(t, ls);
    return outline_html_tag(t, c, level, 1);
}

int set_tex(HTEXT t, int64_t ls, const Head& h, int level) {
    // The end-of-document line has no word of its level; levels beyond 6 have none at all.
    if (h.kind == HEADK_TEXEND || level > 6 || h.level > 6) return 0;
    if (h.level) {
        int64_t w = int64_t(strlen(kTexWords[h.level - 1]));
        int64_t tstart = ls + h.tstart;
        if (tstart - w - 2 < ls) return 0;
        if (level) {
            if (!cut(t, tstart - w - 1, w)) return 0;
            text_setcur(t, tstart - w - 1);
            return outline_tex_command(t, level);
        }
        int64_t tend = tstart + h.tlen;
        if (tend < text_len(t) && byte_at(t, tend) == '}' && !cut(t, tend, 1)) return 0;
        return cut(t, tstart - w - 2, w + 2) ? 1 : 0;
    }
    if (!level) return 1;
    if (!put(t, line_end(t, ls), "}", 1)) return 0;
    int64_t at = ls;
    while (byte_at(t, at) == ' ' || byte_at(t, at) == '\t') at++;
    if (!put(t, at, "\\{", 2)) return 0;
    text_setcur(t, at + 1);
    return outline_tex_command(t, level);
}

int set_tags(HTEXT t, int64_t ls, const Head& h, int level) {
    if (h.level && !cut(t, ls, h.tstart)) return 0;
    if (!level) return 1;
    char buf[32];
    int n = snprintf(buf, sizeof buf, "\x1F#!H\x1D=%d\x1E", level);
    return put(t, ls, buf, size_t(n)) ? 1 : 0;
}

// The rule of the new level writes its own mark; an expression, a macro or a recogniser that
// reads no mark of its own cannot, and nothing changes then.
int set_rule(HTEXT t, int64_t ls, const Head& h, int level) {
    const HEADRULE* rules = outline_head_rules(t);
    const HEADRULE* r = nullptr;
    if (level) {
        if (level > 6 || !rules) return 0;
        r = &rules[level - 1];
        if (!r->text || !r->len || r->sort == HRS_REGEX || r->sort == HRS_MACRO) return 0;
        if (r->sort == HRS_NAMED && !(r->flags & (HR_MSGHDR | HR_C | HR_SCENARIO))) return 0;
    }
    if (h.level) {
        // A marker line's title is the marker itself: what follows it is kept instead.
        int64_t from = ls + h.tstart, to = from + h.tlen;
        if (h.kind == HEADK_RECORD) from = to, to = line_end(t, ls);
        std::string title = bytes(t, from, to);
        if (!cut(t, ls, line_end(t, ls) - ls) || !put(t, ls, title)) return 0;
    }
    if (!r) return 1;
    if (r->sort != HRS_NAMED) return put(t, ls, r->text, size_t(r->len)) ? 1 : 0;
    if (r->flags & HR_MSGHDR) {
        static const char kMarker[] = "\x08<mh>";
        return put(t, ls, kMarker, sizeof kMarker - 1) ? 1 : 0;
    }
    if (r->flags & HR_C) {
        static const char kType[] = "static int ", kArgs[] = "(void)";
        if (!put(t, ls, kType, sizeof kType - 1)) return 0;
        return put(t, line_end(t, ls), kArgs, sizeof kArgs - 1) ? 1 : 0;
    }
    static const char kScene[] = "\x81\x9B";  // "○"
    return put(t, ls, kScene, 2) ? 1 : 0;
}

int set_hash(HTEXT t, int64_t ls, const Head& h, int level) {
    if (level > kMaxMarks) return 0;
    int64_t end = line_end(t, ls);
    int64_t at = ls;
    int c = 0;
    if (h.level) {
        at = skip_quotes(t, ls, end);
        c = count_run(t, at, end, '#');
    }
    if (level < c) {
        if (!cut(t, at, c - level)) return 0;
    } else if (level > c) {
        std::string marks(size_t(level - c), '#');
        if (!put(t, at, marks)) return 0;
    }
    int64_t after = at + level;
    bool space = after < text_len(t) && byte_at(t, after) == ' ';
    if (level && !space) return put(t, after, " ", 1) ? 1 : 0;
    if (!level && space) return cut(t, after, 1) ? 1 : 0;
    return 1;
}

int set_dots(HTEXT t, int64_t ls, int level) {
    int64_t end = line_end(t, ls);
    int64_t at = ls;
    // Only a type whose dots may be indented reads them after tabs.
    if (t->headopt)
        while (at < end && byte_at(t, at) == '\t') at++;
    // The real count: a reported level may be capped.
    int c = count_run(t, at, end, '.');
    if (level < c) return cut(t, at, c - level) ? 1 : 0;
    if (level - c > kMaxMarks) return 0;
    std::string dots(size_t(level - c), '.');
    return put(t, at, dots) ? 1 : 0;
}

int set_level_line(HTEXT t, int64_t ls, int level) {
    if (!t || !t->buf || ls < 0 || level < 0) return 0;
    text_setcur(t, ls);
    Head h = head_at(t, ls);
    if (t->dockind == TEXTK_HTML) return set_html(t, ls, h.level, level);
    if (t->dockind == TEXTK_TEX) return set_tex(t, ls, h, level);
    if (inline_tags(t)) return set_tags(t, ls, h, level);
    if (outline_uses_rules(t)) return set_rule(t, ls, h, level);
    if (h.level ? h.kind == HEADK_HASH : t->dockind == TEXTK_MARKDOWN || t->dockind == TEXTK_MARKDOWN2) return set_hash(t, ls, h, level);
    return set_dots(t, ls, level);
}

}  // namespace

int outline_section_end(HTEXT t, int64_t pos, int level) { return outline_has_children(t, pos, level); }

int64_t outline_find_next(HTEXT t, int64_t pos, int limit, int flags) {
    if (!t || !t->buf || pos < 0) return -1;
    return to_phys(t, next_heading(t, to_log(t, pos), limit, flags));
}

int64_t outline_find_prev(HTEXT t, int64_t pos, int limit, int flags) {
    if (!t || !t->buf || pos < 0) return -1;
    return to_phys(t, prev_heading(t, to_log(t, pos), limit, flags));
}

int outline_move_block(HTEXT t, const char* ptr, int flags) {
    int64_t p = line_of_ptr(t, ptr);
    if (p < 0) return 0;
    int n = level_at(t, p);
    if (n <= 0) return 0;
    int64_t q = next_heading(t, p, n, 0);
    if (q < 0) return 0;
    int64_t a;
    if (flags & OMB_UP) {
        a = flags & OMB_SAMELEVEL ? prev_same_level(t, p, n) : prev_heading(t, p, n, 0);
    } else {
        int nq = q < text_len(t) ? level_at(t, q) : 0;
        if ((flags & OMB_SAMELEVEL) && nq > 0 && nq < n) return 0;
        a = next_heading(t, q, n, 0);
    }
    if (a < 0) return 0;
    if (flags & OMB_TEST) return 1;

    int64_t len = text_len(t);
    std::string block = bytes(t, p, q);
    int64_t from = p, count = q - p;
    // A last line without a break travels with one; the line before it gives its break up.
    if (q == len && (block.empty() || (block.back() != '\n' && block.back() != '\r'))) {
        if (p == 0) return 0;
        std::string brk = break_before(t, p);
        block += brk;
        from -= int64_t(brk.size());
        count += int64_t(brk.size());
    }
    std::string orig = bytes(t, from, from + count);
    if (!cut(t, from, count)) return 0;
    int64_t at = a > p ? a - count : a;
    int64_t nlen = text_len(t);
    std::string ins = block;
    int64_t head = 0;  // where the heading line starts in what goes in
    if (at == nlen && nlen > 0 && byte_at(t, nlen - 1) != '\n' && byte_at(t, nlen - 1) != '\r') {
        // After a last line without a break: the break goes before the block instead.
        size_t k = ins.size();
        while (k > 0 && (ins[k - 1] == '\n' || ins[k - 1] == '\r')) k--;
        ins = ins.substr(k) + ins.substr(0, k);
        head = int64_t(ins.size() - k);
    }
    if (!put(t, at, ins)) {
        // The block is out of the text: it goes back where it was.
        int64_t got = text_len(t) - nlen;
        if (got > 0) cut(t, at, got);
        put(t, from, orig);
        text_setcur(t, p);
        return 0;
    }
    text_setcur(t, at + head);
    return 1;
}

int outline_shift_block(HTEXT t, const char* ptr, int flags) {
    int64_t p = line_of_ptr(t, ptr);
    if (p < 0) return 0;
    int n = level_at(t, p);
    if (n <= 0) return 0;
    int64_t q = next_heading(t, p, n, 0);
    if (q < 0) return 0;
    int ok = 1;
    for (int64_t ls = p; ls >= 0 && ls < q;) {
        Head h = head_at(t, ls);
        if (h.level) {
            int nl = flags & OSB_RAISE ? h.level - 1 : h.level + 1;
            if (nl <= 0 || (nl > 6 && !(h.flags & HEADF_DOTS))) {
                ok = 0;
                break;
            }
            if (!(flags & OSB_TEST)) {
                int64_t before = text_len(t);
                if (!set_level_line(t, ls, nl)) {
                    ok = 0;
                    break;
                }
                q += text_len(t) - before;
            }
        }
        ls = next_line(t, ls);
    }
    text_setcur(t, p);
    return ok;
}

int outline_set_level_at(HTEXT t, const char* ptr, int level) {
    int64_t ls = line_of_ptr(t, ptr);
    if (ls < 0) return 0;
    return set_level_line(t, ls, level);
}

int outline_set_level(HTEXT t, int level) {
    if (!t || !t->buf || level < 0) return 0;
    int64_t cur = text_getcur(t);
    int64_t ls = text_bol(t, cur);
    if (ls < 0) return 0;
    Head before = head_at(t, ls);
    int64_t tail = line_end(t, ls) - cur;  // bytes from the cursor to the line end
    int64_t intitle = cur - (ls + before.tstart);
    int r = set_level_line(t, ls, level);
    Head after = head_at(t, ls);
    int64_t end = line_end(t, ls);
    int64_t tstart = ls + after.tstart;
    int64_t at = intitle < 0 ? tstart : tstart + intitle;
    // A title whose tail changed (a closing tag) keeps the cursor's distance from what follows.
    if (at > end) at = end - tail < tstart ? end : end - tail;
    text_setcur(t, at < ls ? ls : at);
    return r;
}

int outline_html_tag(HTEXT t, int cur, int nw, int closing) {
    if (!t || !t->buf) return 0;
    int64_t ls = text_bol(t, text_getcur(t));
    if (ls < 0) return 0;
    int64_t end = line_end(t, ls);
    int64_t at = -1, tagend = -1;
    if (cur) {
        for (int64_t i = ls; i < end && at < 0; i++) {
            if (byte_at(t, i) != '<') continue;
            int64_t j = i + 1;
            if (closing) {
                if (j >= end || byte_at(t, j) != '/') continue;
                j++;
            }
            if (j + 1 >= end || (byte_at(t, j) != 'h' && byte_at(t, j) != 'H')) continue;
            if (byte_at(t, j + 1) < '0' || byte_at(t, j + 1) > '9') continue;
            for (int64_t k = j + 2; k < end; k++)
                if (byte_at(t, k) == '>') {
                    at = i;
                    tagend = k + 1;
                    break;
                }
        }
    }
    if (at >= 0) {
        if (!cut(t, at, tagend - at)) return 0;
    } else {
        at = closing ? end : ls;
    }
    text_setcur(t, at);
    if (!nw) return 1;
    char buf[32];
    int n = snprintf(buf, sizeof buf, "<%sh%d>", closing ? "/" : "", nw);
    if (!put(t, at, buf, size_t(n))) return 0;
    text_setcur(t, at + n);
    return 1;
}

int outline_tex_command(HTEXT t, int level) {
    if (!t || level < 1 || level > 6) return 0;
    int64_t at = text_getcur(t);
    const char* w = kTexWords[level - 1];
    if (!put(t, at, w, strlen(w))) return 0;
    text_setcur(t, at + int64_t(strlen(w)));
    return 1;
}

int outline_view_block_mode(HVIEW v) {
    return v && view_is_outline_kind(v) && v->selmode == kBlockSelMode ? 1 : 0;
}
