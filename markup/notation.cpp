#include "markup/notation.h"

#include <cstring>
#include <string>

#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "markup/htmltag.h"
#include "markup/htmlroads.h"
#include "text/textadd.h"
#include "markup/mdroads.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "edit/reload.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"

namespace {

constexpr char kDone[] = "\x8A\xAE\x97\xB9";  // 完了
// HTMLを含む変換はできません
constexpr char kNoHtml[] = "HTML\x82\xF0\x8A\xDC\x82\xDE\x95\xCF\x8A\xB7\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";

constexpr uint32_t KIND_HTML = 1, KIND_MARKDOWN = 14, KIND_DROP = 1;

// The text's bytes from its first one, the gap moved behind them.
const char* contiguous(HTEXT t) {
    const char* s = text_cstr(t);
    return t->buf ? t->buf : s;
}

uint32_t syntax_of(const TEXTSTYLE* s) { return s ? (s->flags & STYLEF_SYNTAX) >> STYLEF_SYNTAX_SHIFT : 0; }

// One conversion: the source S read through a contiguous buffer, the target T written at its
// end, except that ruby forms go in at remembered positions before it.
struct CONV {
    HVIEW view;
    HTEXT S, T;
    TEXTSTYLE* ts;  // the target's style
    bool ctrlsrc, jissrc, ruby, ctrlt, jist, angle;
    const char* b;  // S's bytes
    int64_t end;    // S's length

    const char* form(uint32_t kind) const { return tag_notation(ts, kind); }
    int64_t tlen() const { return text_len(T); }
    void put(const char* p, int64_t n) {
        if (n <= 0) return;
        text_gotoend(T);
        text_insert(T, p, TI_BYTES | uint32_t(n));
        text_gotoend(T);
    }
    void put(const char* s) {
        if (s) put(s, int64_t(strlen(s)));
    }
    // Inserts before the end; the length inserted.
    int64_t insert_at(int64_t at, const std::string& s) {
        if (s.empty()) return 0;
        text_setcur(T, at);
        text_insert(T, s.data(), TI_BYTES | uint32_t(s.size()));
        text_gotoend(T);
        return int64_t(s.size());
    }
    int step(int64_t p) const {
        int n = text_chrlen(b + p);
        return n > 0 ? n : 1;
    }
};

bool is_ctrl_kept(uint32_t k) {
    for (uint32_t c : {2u, 9u, 21u, 25382u, 25396u})
        if (k == c || k == tag_close(c)) return true;
    return k == TAG_CTRLTAB1 || k == TAG_CTRLTAB2;
}

// The end of the reading that starts at p: the position of its close tag (the close of 668, or
// of 650 from a JIS source) and that tag's length; the line end when there is none.
int64_t reading_end(CONV& c, int64_t p, int64_t le, int64_t* closelen) {
    const uint32_t want = c.jissrc ? tag_close(TAG_RUBYBASE) : tag_close(TAG_RUBY);
    *closelen = 0;
    for (int64_t q = p; q < le;) {
        int64_t n = 0;
        uint32_t k = tag_at(c.S, c.b + q, &n);
        if (k == want || (!c.jissrc && k == tag_close(TAG_RUBY))) {
            *closelen = n;
            return q;
        }
        q += n > 0 ? n : c.step(q);
    }
    return le;
}

// Only kanji and tags from p up to the next reading start of the line.
bool pure_kanji_base(CONV& c, int64_t p, int64_t le) {
    bool any = false;
    for (int64_t q = p; q < le;) {
        int64_t n = 0;
        uint32_t k = tag_at(c.S, c.b + q, &n);
        if (k == TAG_RUBY || (c.ctrlsrc && k == tag_close(TAG_CTRLRUBY))) return any;
        if (k && n > 0) {
            q += n;
            continue;
        }
        if (text_chrclass(c.b + q) != CK_KANJI) return false;
        any = true;
        q += c.step(q);
    }
    return false;
}

// Converts [ls, le) of S onto T's end.
void convert_range(CONV& c, int64_t ls, int64_t le) {
    tag_scan_to(c.S, nullptr);
    int64_t lit = ls;
    uint32_t lastclass = 0;
    int64_t kanjirun = -1;          // position in T of the pending kanji run
    std::string reading;            // a control-byte source's pending reading
    bool hasreading = false;
    int64_t basestart = -1, baseend = -1;
    bool inbase = false;
    auto flush = [&](int64_t p) {
        c.put(c.b + lit, p - lit);
        lit = p;
    };
    for (int64_t p = ls; p < le;) {
        int64_t len = 0;
        uint32_t k = tag_scan(c.S, c.b + p, &len);
        if (c.jissrc && (k == TAG_RUBY || k == tag_close(TAG_RUBY)) && !inbase) k = 0;
        if (!k) {
            if (c.angle && c.b[p] == '<' && p + 1 < le && c.b[p + 1] == '.') {
                flush(p);
                p++;
                lit = p;
                // Without an escaped form the "<" stays as it was.
                if (const char* esc = c.form(TAG_ESCLT)) c.put(esc);
                else c.put("<");
                continue;
            }
            const uint32_t cls = text_chrclass(c.b + p);
            if (cls != lastclass) {
                if (cls == CK_KANJI) {
                    flush(p);
                    kanjirun = c.tlen();
                } else {
                    kanjirun = -1;
                }
                lastclass = cls;
            }
            p += c.step(p);
            continue;
        }

        flush(p);
        const char* w = c.form(k);
        bool readingafter = false;  // the close of the control-byte ruby: reading and its close follow W
        if (c.ctrlsrc) {
            if (is_ctrl_kept(k)) {
            } else if (k == TAG_CTRLRUBY && c.form(TAG_RUBY)) {
                int64_t n = 0;
                const char* v = html_tagged_attr(c.b + p, nullptr, &n);
                reading.assign(v ? v : "", v ? size_t(n) : 0);
                hasreading = true;
                k = TAG_RUBYBASE;
                w = c.form(TAG_RUBYBASE);
            } else if (k == tag_close(TAG_CTRLRUBY) && c.form(TAG_RUBY)) {
                k = TAG_RUBY;
                w = c.form(TAG_RUBY);
                readingafter = true;
            } else {
                w = nullptr;
            }
        }

        bool done = false;
        int64_t next = p + (len > 0 ? len : c.step(p));
        if (k == tag_close(TAG_RUBYBASE)) {
            baseend = c.tlen();
            if (c.jist || c.jissrc) w = nullptr;
        } else if (k == KIND_DROP) {
            const char* q = tag_skip_to(c.view, c.b + p + (len > 0 ? len : 0), tag_close(KIND_DROP));
            int64_t to = q ? q - c.b : le;
            next = to > le ? le : to;
            done = true;
        } else if (k == TAG_RUBYBASE) {
            if (!c.ruby || kanjirun >= 0) {
                if (c.jist || c.ctrlt) {
                    basestart = c.tlen();
                    w = nullptr;
                }
            } else if (pure_kanji_base(c, next, le)) {
                w = nullptr;  // a pure kanji base needs no bar
            }
        } else if (k == TAG_RUBY) {
            const int64_t bs = basestart >= 0 ? basestart : kanjirun;
            if (c.ctrlt) {
                std::string text;
                int64_t closelen = 0, after = next;
                if (readingafter || (c.ctrlsrc && hasreading)) {
                    text = reading;
                } else {
                    int64_t re = reading_end(c, next, le, &closelen);
                    text.assign(c.b + next, size_t(re - next));
                    after = re + closelen;
                }
                // In a notation without a base end tag the base ends where its reading starts.
                const int64_t be = baseend >= 0 ? baseend : c.tlen();
                if (bs >= 0 && be >= bs) {
                    char buf[64];
                    std::string open = str_sprintf(buf, "%c%ID%c=", 0x1F, TAG_CTRLRUBY, 0x1D);
                    open += text;
                    open += char(0x1E);
                    std::string close = str_sprintf(buf, "%c/%ID%c", 0x1F, TAG_CTRLRUBY, 0x1E);
                    const int64_t shift = c.insert_at(bs, open);
                    c.insert_at(be + shift, close);
                }
                next = after;
                done = true;
            } else if (c.jist) {
                if (bs >= 0) c.insert_at(bs, c.form(TAG_RUBYBASE) ? c.form(TAG_RUBYBASE) : "");
            } else if (w) {
                if (inbase) {
                    c.put(c.form(tag_close(TAG_RUBYBASE)));
                } else if (kanjirun >= 0 && !c.ruby) {
                    c.insert_at(kanjirun, c.form(TAG_RUBYBASE) ? c.form(TAG_RUBYBASE) : "");
                    c.put(c.form(tag_close(TAG_RUBYBASE)));
                }
            } else {
                if (!readingafter) {
                    const char* q = tag_skip_to(c.view, c.b + next, tag_close(TAG_RUBY));
                    const int64_t to = q ? q - c.b : le;
                    next = to > le ? le : to;
                }
                done = true;
            }
        } else if (k == TAG_ESCLT) {
            w = "<";
        } else if (c.ctrlsrc && (k == TAG_CTRLTAB1 || k == TAG_CTRLTAB2)) {
            w = "\t";
        }

        if (!done) {
            c.put(w);
            if (k == TAG_RUBY && readingafter) {
                c.put(reading.data(), int64_t(reading.size()));
                c.put(c.form(tag_close(TAG_RUBY)));
                if (c.jist) c.put(c.form(tag_close(TAG_RUBYBASE)));
                hasreading = false;
            }
            if (k == tag_close(TAG_RUBY) && c.jist) c.put(c.form(tag_close(TAG_RUBYBASE)));
        }
        if (k == TAG_RUBYBASE) inbase = true;
        else if (k == tag_close(TAG_RUBYBASE)) inbase = false;
        if (k == TAG_RUBY) basestart = baseend = -1;
        // A tag ends a kanji run; the characters after it start their own.
        kanjirun = -1;
        lastclass = 0;
        // A tag of no length stands before a character, which stays text.
        lit = len > 0 || done ? next : p;
        p = next;
    }
    c.put(c.b + lit, le - lit);
}

// The visible part of S, unchanged, onto T's end.
void copy_visible(CONV& c) {
    const int64_t a = text_viewstart(c.S), e = text_viewend(c.S);
    if (e > a) c.put(c.b + a, e - a);
}

}  // namespace

const char* tag_skip_to(HVIEW view, const char* p, uint32_t kind) {
    HTEXT t = view ? view->text : nullptr;
    if (!t || !p) return p;
    while (!text_isendptr(t, p)) {
        int64_t n = 0;
        uint32_t k = tag_scan(t, p, &n);
        if (k && k == kind) return p + n;
        if (k && n > 0) {
            p += n;
        } else {
            int l = text_chrlen(p);
            p += l > 0 ? l : 1;
        }
    }
    return p;
}

int style_convert_notation(HVIEW view) {
    if (!view || !view->text) return 0;
    HTEXT rec = reinterpret_cast<HTEXT>(style_type_list_dialog(view, STYLELIST_RECORD));
    if (!rec || !text_ishandle(rec)) return 0;
    RECID id{};
    const bool ok = rec_getmsgid(rec, nullptr, &id) != nullptr;
    text_free(rec);
    return ok ? style_convert_notation_to(view, &id) : 0;
}

int style_convert_notation_to(HVIEW view, const RECID* target) {
    HTEXT S = view ? view->text : nullptr;
    if (!S || !target) return 0;
    HTEXT T = text_newbigdoc();
    if (!T) return 0;
    style_assign(T, target, nullptr);
    const TEXTSTYLE* ss = S->style;
    CONV c{};
    c.view = view;
    c.S = S;
    c.T = T;
    c.ts = T->style;
    c.ctrlsrc = syntax_of(ss) == 3;
    c.jissrc = ss && ss->notation == NOTATION_JIS;
    c.ruby = c.ts && (c.ts->flags & STYLEF_RUBY);
    c.angle = syntax_of(c.ts) == 2;
    c.ctrlt = syntax_of(c.ts) == 3;
    c.jist = c.ts && c.ts->notation == NOTATION_JIS;
    const bool htmlsrc = S->dockind == KIND_HTML, htmlt = T->dockind == KIND_HTML;

    if (htmlsrc || htmlt) {
        // Pages go through the format converter whole; a pair it does not handle leaves the
        // document as it is.
        const uint32_t from = htmlsrc ? uint32_t(HFMT_HTML) : c.ctrlsrc ? uint32_t(HFMT_TAGGED) : 0u;
        HTEXT r = text_road_or(nullptr, html_roads.convert, S, from, htmlt ? HFMT_HTMLNOGEN : HFMT_NOTATION);
        if (!r) {
            statmsg_printf("%s", kNoHtml);
            text_free(T);
            return 0;
        }
        text_gotoend(T);
        text_addtext(T, r);
        text_free(r);
        statmsg_printf("%s", kDone);
        const int done = text_reload_content(S, T, TRC_CONTENT, target);
        text_free(T);
        return done;
    }

    c.b = contiguous(S);
    c.end = text_len(S);
    const int64_t step = c.end / 100;
    text_rewind(S);
    if (S->recform) {
        text_rewindbody(S);
        c.put(c.b, text_getcur(S));
        T->recform = 1;
    }
    const int64_t from = text_getcur(S);
    text_restrict(S, 1);

    if (S->dockind == KIND_MARKDOWN || T->dockind == KIND_MARKDOWN) {
        if (S->dockind != KIND_MARKDOWN || T->dockind != KIND_MARKDOWN) {
            view_lock_redraw(view, VLR_BEGIN);
            text_road(md_roads.convert_breaks, view, 0, text_len(S), S->dockind == KIND_MARKDOWN ? 2u : 3u);
            view_lock_redraw(view, VLR_END);
            c.b = contiguous(S);
            c.end = text_len(S);
        }
        copy_visible(c);
    } else {
        int last = -1;
        for (int64_t ls = from; ls < c.end;) {
            int64_t eol = ls;
            while (eol < c.end && c.b[eol] != '\r' && c.b[eol] != '\n') eol++;
            int64_t nextline = eol;
            if (nextline < c.end && c.b[nextline] == '\r') nextline++;
            if (nextline < c.end && c.b[nextline] == '\n') nextline++;
            HEADRANGE hr{};
            const int level = outline_heading_level(S, ls, &hr);
            c.b = contiguous(S);
            int64_t a = ls, e = eol;
            if (level > 0) {
                a = ls + int64_t(hr.start);
                e = a + int64_t(hr.len);
                if (e > eol) e = eol;
            }
            const int pct = step ? int(ls / step) : 0;
            if (pct != last) {
                statmsg_printf("%d%%", pct);
                last = pct;
            }
            convert_range(c, a, e);
            if (level > 0) {
                text_gotoend(T);
                outline_set_level(T, level);
            }
            c.put(c.b + eol, nextline - eol);
            ls = nextline;
        }
    }

    text_restrict(S, 0);
    statmsg_printf("%s", kDone);
    const int r = text_reload_content(S, T, TRC_CONTENT, target);
    text_free(T);
    return r;
}
