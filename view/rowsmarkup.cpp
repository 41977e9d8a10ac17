#include "view/rowsmarkup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/str.h"
#include "base/htmlscan.h"
#include "markup/htmltag.h"
#include "markup/tagrec.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/layout.h"
#include "view/linefilter.h"
#include "view/viewkind.h"

namespace {

constexpr char kGenerator[] = "<meta name=\"generator\" content=\"VoveRedoRuza\"";
constexpr char kOptionLine[] = "<meta name=\"htf-option\" content=\"tablelf=1\" />";
static_assert(sizeof kGenerator - 1 == 45 && sizeof kOptionLine - 1 == 46);

// Tags that hold content of their own: a line holding one is no tag-only line.
constexpr uint32_t kContentOpen[] = {12139, 15791240, 70165, 555114857, 16, 724};  // img input area iframe p td
constexpr uint32_t kContentClose = 300037;                                          // form
constexpr uint32_t kAnnotKinds[] = {4130, 8018, 26162};
constexpr uint16_t kPilcrow = 0x81F7, kOpenBracket = 0x816D;  // "¶" "［"

uint16_t pitch(HVIEW v) {
    return uint16_t(std::clamp(v->linepitch ? v->linepitch : v->lineheight ? v->lineheight : 16, 0, 0xFFFF));
}

bool starts(const char* p, int64_t len, const char* lit) {
    size_t n = strlen(lit);
    return len >= int64_t(n) && memcmp(p, lit, n) == 0;
}

enum Token { NEUTRAL, OPENS, CLOSES };

// The next token of a line copy from i: its start and length, or false.
bool next_token(const std::string& s, size_t whole, bool tex, size_t& i, size_t& len, Token& kind) {
    while (i < whole) {
        const char* c = s.c_str() + i;
        if (tex && *c == '\\') {
            bool open = strncmp(c + 1, "begin{", 6) == 0, close = !open && strncmp(c + 1, "end{", 4) == 0;
            if (open || close) {
                const char* brace = strchr(c + (open ? 7 : 5), '}');
                size_t e = brace && size_t(brace - s.c_str()) < whole ? size_t(brace - s.c_str()) + 1 : whole;
                len = e - i;
                kind = open ? OPENS : CLOSES;
                return true;
            }
            i++;
            continue;
        }
        if (!tex && *c == '<') {
            int n = html_tag_len(c);
            len = n > 0 ? size_t(n) : whole - i;
            kind = c[1] == '/' ? CLOSES : (c[1] == '!' || c[1] == '?' || html_tag_is_empty(nullptr, c)) ? NEUTRAL : OPENS;
            return true;
        }
        i += size_t(std::max(1, text_chrlen(c)));
    }
    return false;
}

// The depth the first token of a line takes from the nearest structure row before it.
int first_depth(HVIEW v) {
    for (DISPLINE* q = view_row_before_cursor(v); q; q = layout_prev_rec(v, q)) {
        if (!(q->markup & 1)) continue;
        int d = int(q->level);
        if (q->flags & DLF_OPEN) d = std::min(d + 1, 255);
        if (q->flags & DLF_CLOSE) d = std::max(d - 1, 1);
        return d;
    }
    v->minheading = 1;
    return 1;
}

// Whether the bytes from the row's start are tags and spaces only, up to a line break.
bool tags_only(const std::string& s, bool textend) {
    for (size_t i = 0; i < s.size();) {
        const char* c = s.c_str() + i;
        if (*c == ' ') {
            i++;
        } else if (*c == '\r' || *c == '\n') {
            return true;
        } else if (*c == '<') {
            int n = html_tag_len(c);
            if (n <= 0) return false;
            uint32_t id = html_tag_id(c, 0);
            for (uint32_t k : kContentOpen)
                if (id == k) return false;
            if (html_tag_id(c, 1) == kContentClose || html_tag_is(c, "textarea") == 1) return false;
            i += size_t(n);
        } else {
            return false;
        }
    }
    return textend;
}

}  // namespace

ROWSTEP layout_structure_line(HVIEW v, int64_t p, int64_t whole) {
    ROWSTEP st{};
    if (!v || !v->text || whole <= 0) return st;
    HTEXT t = v->text;
    const std::string s(t->buf + p, size_t(whole));
    const bool tex = t->dockind == TEXTK_TEX;
    int64_t at = p;
    auto add = [&](DISPLINE& r) {
        if (r.len && t->buf[at + int64_t(r.len) - 1] == '\n') r.flags |= DLF_EOL;
        if (view_line_append(v, &r, text_logpos(t, at))) st.rows++;
        else layout_line_release(v, &r);
        at += int64_t(r.len);
        st.taken += int64_t(r.len);
    };
    auto stretch = [&](size_t upto) {
        if (int64_t(upto) <= at - p) return;
        DISPLINE r{};
        r.len = upto - size_t(at - p);
        r.flags = DLF_HIDDEN;
        add(r);
    };
    int depth = 0;
    size_t i = 0, len = 0;
    Token kind = NEUTRAL;
    while (next_token(s, size_t(whole), tex, i, len, kind)) {
        stretch(i);
        if (!depth) depth = first_depth(v);
        DISPLINE r{};
        r.len = len;
        r.level = uint32_t(depth);
        r.markup = 1;
        if (v->filterpat && layout_line_match(v, t, at, at + int64_t(len)) < 0) r.flags |= DLF_HIDDEN;
        else r.height = pitch(v);
        if (kind == CLOSES) r.flags |= DLF_CLOSE, depth = std::max(depth - 1, 1);
        if (kind == OPENS) r.flags |= DLF_OPEN, depth = std::min(depth + 1, 255);
        add(r);
        i += len;
    }
    stretch(size_t(whole));
    st.stop = s.back() != '\n' && p + whole >= int64_t(t->buffsize);
    return st;
}

int layout_htmlfile_line(HVIEW v, int64_t p, int64_t whole, uint32_t* part) {
    if (part) *part = 0;
    if (!v || !v->text || whole <= 0 || v->largedoc) return HTF_NONE;
    HTEXT t = v->text;
    const char* c = t->buf + p;
    if (((v->layoutstate & LS_HTMLPART) || view_is_mail_message(v, 0)) && view_allows_html(v)) {
        if (!(v->layoutstate & LS_HTMLFILE) && starts(c, whole, kGenerator)) {
            if (!v->astext) {
                // What came before the generator line is the file's head: hidden, and uncounted.
                for (DISPLINE* q = view_row_before_cursor(v); q; q = layout_prev_rec(v, q)) {
                    q->kindbits = (q->kindbits & ~DLK_PART) | 1;
                    if (!(q->flags & DLF_HIDDEN) && q->height && v->layout.shownrows > 0) v->layout.shownrows--;
                    q->flags |= DLF_HIDDEN;
                    q->height = 0;
                }
            }
            v->layoutstate |= LS_HTMLFILE;
            // The text's markup flags are its compiled style.
            if (layout_text_styled(t) || v->markupreq) v->markup = 1, v->markup2 = 1, v->annotation = 1;
        }
        if ((v->layoutstate & LS_HTMLFILE) && !v->tablelffixed && starts(c, whole, kOptionLine)) v->tablelf = 1;
        if ((v->layoutstate & LS_HTMLFILE) && !v->astext) {
            DISPLINE* prev = view_row_before_cursor(v);
            if (starts(c, whole, "<body") && !(whole > 5 && (chr_class[uint8_t(c[5])] & CHR_IDENT))) return HTF_HIDE;
            if (starts(c, whole, "</body>") || (prev && (prev->kindbits & DLK_PART))) {
                if (part) *part = 1;
                return HTF_HIDE;
            }
        }
    }
    if ((v->layoutstate & LS_HTMLFILE) && v->markup && whole > 1 && c[0] == '<') {
        const std::string s(c + 1, size_t(whole - 1));
        if (str_startword(s.c_str(), "script") || str_startword(s.c_str(), "style")) return HTF_SCRIPT;
    }
    return HTF_NONE;
}

void layout_markup_row(HVIEW v, int64_t p, int64_t linestart, DISPLINE* rec) {
    if (!v || !v->text || !rec || !rec->len || !v->markup) return;
    HTEXT t = v->text;
    const char* c = t->buf + p;
    if ((v->layoutstate & LS_HTMLFILE) && (c[0] == '<' || c[0] == ' ')) {
        bool textend = p + int64_t(rec->len) >= int64_t(t->buffsize);
        if (tags_only(std::string(c, size_t(rec->len)), textend)) {
            DISPLINE* prev = view_row_before_cursor(v);
            int32_t leading = std::max(0, (v->linepitch ? v->linepitch : v->lineheight) - v->lineheight);
            uint16_t h = uint16_t(std::clamp(v->rowheight / 3 + leading, 0, 0xFFFF));
            rec->kindbits = (rec->kindbits & ~DLK_SPECIAL) | (3u << DLK_SPECIAL_SHIFT);
            if (!prev || !prev->height || prev->height == h) {
                rec->height = 0;
                rec->flags |= DLF_HIDDEN;
            } else {
                rec->height = h;
            }
            return;
        }
    }
    if (v->annotation && p == linestart && rec->len >= 2) {
        uint16_t first = uint16_t(uint8_t(c[0]) << 8 | uint8_t(c[1]));
        if (first != kPilcrow && first != kOpenBracket) return;
        tag_scan_to(t, c);
        int64_t n = 0;
        uint32_t kind = tag_scan(t, c, &n);
        bool annot = false;
        for (uint32_t k : kAnnotKinds) annot = annot || kind == k;
        if (!annot || n <= 0 || p + n >= int64_t(t->buffsize)) return;
        char after = t->buf[p + n];
        if (after != '\r' && after != '\n') return;
        rec->height = 0;
        rec->flags |= DLF_HIDDEN;
        rec->kindbits = (rec->kindbits & ~DLK_SPECIAL) | (3u << DLK_SPECIAL_SHIFT);
    }
}
