// One paragraph of a styled text as XHTML: the inline tags its type recognises become elements,
// e-book class spans or plain ruby marks; the export form also escapes the characters.
#include "html/xhtml.h"
#include "html/htmlchr.h"

#include "html/htmlint.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "markup/synlink.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/linebreak.h"
#include <algorithm>

namespace {

enum : uint32_t {
    K_BOLD = 2, K_ITALIC = 9, K_UNDER = 21, K_SUB = 25382, K_SUP = 25396, K_SPAN = 907250, K_RUBY = 867121,
    K_FONTUP = 2923, K_FONTDOWN = 25104, K_INDR = 438210, K_IND2 = 438221, K_INDENT = 567903836,
    K_KUNTENOKURI = 533078, K_EXPB = 98, K_EXPI = 350, K_EXPU = 782, K_WEB = 20593862, K_COLS1 = 156016,
    K_COLS3 = 156018, K_ANGLE = 399648, K_PLAINWORD = 940484,
    F_RAW = 25963, F_EMPH_B = 2, F_EMPH_I = 9, F_EMPH_U = 21, F_COLS = 4333,
    KIND_JTEXT = 21,
};
constexpr uint32_t kIndentClose1 = 2239414326u, kIndentClose2 = 2806879952u;

// The character of n bytes at p as the line breaker reads codes: its bytes packed, three at most.
uint32_t code_at(const char* p, int n) {
    uint32_t c = 0;
    for (int k = 0; k < n && k < 3; k++) c = (c << 8) | static_cast<unsigned char>(p[k]);
    return c;
}
inline bool closing(uint32_t kind) { return kind >= TAG_FIRSTCLOSE; }
inline uint32_t opening(uint32_t kind) { return closing(kind) ? kind - TAG_CLOSEBASE : kind; }

void put(HTEXT out, const char* p, int64_t n) {
    if (n > 0) text_addbytes(out, p, n);
}
void put(HTEXT out, const std::string& s) { put(out, s.data(), int64_t(s.size())); }

// The first run of full-width digits in [p, e) as a number, 0 when there is none.
int fw_number(const char* p, const char* e) {
    for (; p + 1 < e; p += html_chrlen(p, e)) {
        if (static_cast<unsigned char>(p[0]) == 0x82 && static_cast<unsigned char>(p[1]) >= 0x4F &&
            static_cast<unsigned char>(p[1]) <= 0x58) {
            int n = 0;
            while (p + 1 < e && static_cast<unsigned char>(p[0]) == 0x82 && static_cast<unsigned char>(p[1]) >= 0x4F &&
                   static_cast<unsigned char>(p[1]) <= 0x58) {
                n = n * 10 + (static_cast<unsigned char>(p[1]) - 0x4F);
                p += 2;
            }
            return n;
        }
    }
    return 0;
}

// Where the first 、, 地 or 天 of [p, e) ends, or e.
const char* after_mark(const char* p, const char* e) {
    for (; p + 1 < e; p += html_chrlen(p, e)) {
        const unsigned a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
        if ((a == 0x81 && b == 0x41) || (a == 0x92 && b == 0x6E) || (a == 0x93 && b == 0x56)) return p + 2;
    }
    return e;
}
// The part of [p, e) before the first 天 or 地.
const char* before_heaven(const char* p, const char* e) {
    for (const char* q = p; q + 1 < e; q += html_chrlen(q, e)) {
        const unsigned a = static_cast<unsigned char>(q[0]), b = static_cast<unsigned char>(q[1]);
        if ((a == 0x92 && b == 0x6E) || (a == 0x93 && b == 0x56)) return q;
    }
    return e;
}

// The e-book forms of kind, "" for none that differs from the plain element.
std::string ebook_form(uint32_t kind) {
    static constexpr uint32_t kClosed[] = {2,      9,      84,     92,     2923,   3032,   3035,
                                           3047,   3053,   3335,   25104,  25382,  25396,  119386,
                                           119396, 119405, 119658, 120064, 120090};
    if (closing(kind)) {
        for (uint32_t k : kClosed)
            if (opening(kind) == k) return "</span>";
        return {};
    }
    switch (kind) {
    case 2: return "<span class=\"bold\">";
    case 9: return "<span class=\"italic\">";
    case 84:
    case 3032:
    case 3035:
    case 3047:
    case 3053: return "<span class=\"em-line\">";
    case 92: return "<span class=\"em-sesame\">";
    case 3335: return "<span class=\"em-sesame-open\">";
    case 25382: return "<span class=\"sub\">";
    case 25396: return "<span class=\"super\">";
    case 119386: return "<span class=\"em-double-circle\">";
    case 119396: return "<span class=\"em-dot\">";
    case 119405: return "<span class=\"em-circle\">";
    case 119658: return "<span class=\"em-triangle\">";
    case 120064: return "<span class=\"em-dot-open\">";
    case 120090: return "<span class=\"em-triangle-open\">";
    case 539810: return "<span class=\"kunten\">\x83\x8C</span>";
    case 540170: return "<span class=\"kunten\">\x88\xEA</span>";
    case 540206: return "<span class=\"kunten\">\x93\xF1</span>";
    case 19436786: return "<span class=\"kunten\">\x8F\xE3\x83\x8C</span>";
    case 19445858: return "<span class=\"kunten\">\x88\xEA\x83\x8C</span>";
    default: return {};
    }
}

int font_percent(uint32_t kind, int n) {
    static constexpr int kUp[] = {110, 115, 120, 130, 140, 150, 160, 170, 180, 190, 200, 250};
    static constexpr int kDown[] = {90, 85, 80, 75, 70, 60};
    if (kind == K_FONTUP) return n >= 1 && n <= 12 ? kUp[n - 1] : 300;
    return n >= 1 && n <= 6 ? kDown[n - 1] : 50;
}

// A class name: the identifier's own name in lower case.
std::string span_class(uint32_t id) {
    const std::string t = htmli::tag_of(id, false);
    return t.substr(1, t.size() - 2);
}

struct Walk {
    HTEXT out, text, state;
    uint32_t options;
    const TEXTSTYLE* style;
    const char* run;  // pending bytes start
    bool inbase = false;
    const char* kanji = nullptr;  // start of the open kanji run
    uint32_t prevcls = 0;

    bool exportmode() const { return options & 0x10; }
    void flush(const char* p) {
        if (p > run) put(out, run, p - run);
        run = p;
    }
    int field(uint32_t id) const { return state ? rec_getint(state, id) : 0; }
    void setfield(uint32_t id, int v) const {
        if (state) rec_setint(state, id, v);
    }
};

}  // namespace

int xhtml_inline_tag(uint32_t kind, char* buf) {
    if (!buf) return 0;
    buf[0] = 0;
    uint32_t k = opening(kind);
    if (k == TAG_RUBYBASE) k = K_RUBY;
    else if (k != K_BOLD && k != K_ITALIC && k != K_UNDER && k != TAG_RUBY && k != K_SUB && k != K_SUP && k != K_SPAN)
        return 0;
    const std::string t = htmli::tag_of(k, closing(kind));
    snprintf(buf, 32, "%s", t.c_str());
    return int(t.size());
}

void xhtml_mark(HTEXT out, uint32_t kind, uint32_t options) {
    if (!out) return;
    const uint32_t rbc = tag_close(TAG_RUBYBASE), rtc = tag_close(TAG_RUBY);
    if (options & 0x100) {
        if (kind == TAG_RUBYBASE) put(out, "\x81\x51\x81\x4F", 4);
        else if (kind == rbc) put(out, "\x81\x4F\x81\x51", 4);
        else if (kind == TAG_RUBY) put(out, "\x81\x69", 2);
        else if (kind == rtc) put(out, "\x81\x6A", 2);
        return;
    }
    if (options & 0x200) {
        if (kind == TAG_RUBYBASE) put(out, "\x81\x62", 2);
        else if (kind == TAG_RUBY) put(out, "\x81\x73", 2);
        else if (kind == rtc) put(out, "\x81\x74", 2);
        return;
    }
    if (options & 0x08) {
        const std::string f = ebook_form(kind);
        if (!f.empty()) {
            put(out, f);
            return;
        }
    }
    char buf[32];
    if (xhtml_inline_tag(kind, buf) > 0) put(out, buf, int64_t(strlen(buf)));
}

int xhtml_url_at(HTEXT t, int64_t pos, int64_t* len) {
    if (!t) return 0;
    int64_t n = 0;
    uint32_t kind = 0;
    const int64_t phys = text_physpos(t, pos);
    const char* p = syn_find_link(t, phys, &n, &kind, 0);
    const char* at = text_cstr(t) + pos;
    tag_scan_to(t, at);
    if (!p || kind != 27876 || p != at) return 0;
    if (len) *len = n;
    return 1;
}

void html_para_to_xhtml(HTEXT out, int64_t start, int64_t length, HTEXT text, uint32_t options, HTEXT state) {
    if (!out || !text || length <= 0 || start < 0 || start + length > text_len(text)) return;
    const char* buf = text_cstr(text);
    const char* p = buf + start;
    const char* end = p + length;
    if (!text->style && !(options & 0x10)) {
        put(out, p, length);
        return;
    }
    Walk w{out, text, state, options, text->style, p};
    const uint32_t rbc = tag_close(TAG_RUBYBASE), rtc = tag_close(TAG_RUBY);
    const bool bracketruby = w.style && (w.style->flags & STYLEF_RUBY);
    tag_scan_to(text, p);
    while (p < end) {
        // Raw HTML spans of a J-text: backquote, "<" ... ">", backquote.
        if (w.exportmode() && (w.field(F_RAW) == 1 || (text->dockind == KIND_JTEXT && p[0] == '`' && p + 1 < end &&
                                                       p[1] == '<'))) {
            int64_t tl = 0;
            const uint32_t k = w.field(F_RAW) == 1 ? 0 : tag_scan(text, p, &tl);
            if (k == 0 || k == K_ANGLE) {
                w.flush(p);
                const char* s = w.field(F_RAW) == 1 ? p : p + 1;
                const char* q = s;
                while (q + 1 < end && !(q[0] == '>' && q[1] == '`')) q++;
                if (q + 1 >= end) {
                    put(out, s, end - s);
                    if (w.field(F_RAW) != 1) w.setfield(F_RAW, 1);
                    text_addnl(out);
                    return;
                }
                const std::string word(s + 1, size_t(std::min<int64_t>(4, q - s)));
                const bool plainword = q - s > 5 && id_pack(word.c_str()) == K_PLAINWORD && s[5] == ':';
                if (!plainword) put(out, s, q + 1 - s);
                if (w.field(F_RAW)) w.setfield(F_RAW, 0);
                p = q + 2;
                w.run = p;
                if ((options & 0x02) && p == end) text_addnl(out);
                continue;
            }
        }
        // A hidden span: nothing until the tag of its closing kind.
        if (w.exportmode() && w.field(F_RAW) > 1) {
            int64_t tl = 0;
            const uint32_t k = tag_scan(text, p, &tl);
            if (k && tl > 0) {
                if (k == uint32_t(w.field(F_RAW))) w.setfield(F_RAW, 0);
                p += tl;
            } else {
                p += html_chrlen(p, end);
            }
            w.run = p;
            continue;
        }
        int64_t len = 0;
        uint32_t kind = tag_scan(text, p, &len);
        if (len <= 0) kind = 0;
        if (kind == TAG_RUBYBASE) {
            w.inbase = true;
        } else if (kind == rbc) {
            w.inbase = false;
        } else if ((kind == TAG_RUBY || kind == rtc) && !w.inbase) {
            // Outside a base a reading is a tag only as a bracket mark after a kanji run: the run
            // becomes the base.
            if (kind == TAG_RUBY && bracketruby && style_is_ruby_mark(w.style, p) && w.kanji && w.kanji >= w.run) {
                w.flush(w.kanji);
                w.inbase = true;
                if (!(options & 0x200)) xhtml_mark(out, TAG_RUBYBASE, options);
            } else {
                kind = 0;
            }
        }
        if (kind && (options & 0x01) && kind != TAG_RUBYBASE && kind != rbc && kind != TAG_RUBY && kind != rtc) {
            w.flush(p);
            p += len;
            w.run = p;
            w.kanji = nullptr;
            continue;
        }
        if (kind) {
            w.flush(p);
            const char* te = p + len;
            const bool aozora_base = (options & 0x200) && kind == TAG_RUBYBASE;
            if (aozora_base) {
                if (w.kanji) put(out, "\x81\x62", 2);
            } else if (options & 0x08) {
                if (kind == kIndentClose1 || kind == kIndentClose2) {
                    put(out, "</div>\r\n");
                } else if (kind == K_FONTUP || kind == K_FONTDOWN) {
                    char b[64];
                    snprintf(b, sizeof b, "<span class=\"font-%03dper\">", font_percent(kind, fw_number(p, te)));
                    put(out, b);
                } else if (kind == K_INDR) {
                    char b[64];
                    snprintf(b, sizeof b, "<div class=\"end-%dem\">\r\n", fw_number(after_mark(p, te), te));
                    put(out, b);
                } else if (kind == K_IND2) {
                    const int a = fw_number(p, before_heaven(p, te)), b2 = fw_number(after_mark(p, te), te);
                    char b[96];
                    if (a < b2) snprintf(b, sizeof b, "<div class=\"start-%dem h-indent-%dem\">\r\n", a, b2 - a);
                    else snprintf(b, sizeof b, "<div class=\"start-%dem\">\r\n", a);
                    put(out, b);
                } else if (kind == K_INDENT) {
                    char b[64];
                    snprintf(b, sizeof b, "<div class=\"start-%dem\">\r\n", fw_number(p, before_heaven(p, te)));
                    put(out, b);
                } else if (kind == K_KUNTENOKURI) {
                    put(out, "<span class=\"kunten-okuri\">");
                    if (len > 10) put(out, p + 6, len - 10);
                    put(out, "</span>");
                } else {
                    xhtml_mark(out, kind, options);
                }
            } else if (w.exportmode()) {
                const uint32_t ok = opening(kind);
                if (ok == K_EXPB || ok == K_EXPI || ok == K_EXPU) {
                    if (!closing(kind)) {
                        put(out, ok == K_EXPB ? "<b>" : ok == K_EXPI ? "<i>" : "<u>");
                        put(out, p, len);
                        put(out, ok == K_EXPB ? "</b>" : ok == K_EXPI ? "</i>" : "</u>");
                    }
                } else if (ok >= TAG_REGION1 && ok <= TAG_REGION9) {
                    // Without the preview's style record the tag's bytes stand beside the span.
                    char b[64];
                    snprintf(b, sizeof b, "<%sspan class=\"%s\">", closing(kind) ? "/" : "", span_class(ok + 3816).c_str());
                    if (!closing(kind)) {
                        put(out, p, len);
                        put(out, b);
                    } else {
                        put(out, b);
                        put(out, p, len);
                    }
                } else if (ok >= TAG_RULEREGION1 && ok <= TAG_RULEREGION9) {
                    char b[64];
                    snprintf(b, sizeof b, "<%sspan class=\"%s\">", closing(kind) ? "/" : "", span_class(ok - 900).c_str());
                    put(out, b);
                } else if (!closing(kind) && kind >= K_COLS1 && kind <= K_COLS3) {
                    if (w.field(F_COLS)) put(out, "</div>\r\n");
                    char b[64];
                    snprintf(b, sizeof b, "<div style=\"columns: %d;\">\r\n", int(kind - 156015));
                    put(out, b);
                    w.setfield(F_COLS, int(kind));
                } else if (kind == K_WEB) {
                    const std::string a(p, size_t(len));
                    put(out, "<a href=\"" + a + "\">" + a + "</a>");
                } else {
                    xhtml_mark(out, kind, options);
                }
            } else {
                xhtml_mark(out, kind, options);
            }
            if (state) {
                const uint32_t ok = opening(kind);
                if (ok == K_BOLD || ok == K_ITALIC || ok == K_UNDER) w.setfield(ok, closing(kind) ? 0 : 1);
            }
            if (!w.exportmode() && kind == rtc && bracketruby && style_is_ruby_mark(w.style, p)) {
                xhtml_mark(out, rbc, options);
                w.inbase = false;
            }
            p = te;
            w.run = p;
            w.prevcls = 0;
            w.kanji = nullptr;
            continue;
        }
        // Characters.
        const int n = html_chrlen(p, end);
        const uint32_t code = code_at(p, n);
        const uint32_t cls = layout_char_class(code);
        const bool kanji = code == 0x8158 || text_chrclass(p) == CK_KANJI;
        if (kanji) {
            if (!w.kanji) w.kanji = p;
        } else {
            w.kanji = nullptr;
        }
        if (*p == '\r' || *p == '\n') w.inbase = false;
        if ((options & 0x08) && *p == '\f') {
            w.flush(p);
            p++;
            w.run = p;
            continue;
        }
        if (w.exportmode()) {
            const char* rep = nullptr;
            if (*p == '"') rep = "&quot;";
            else if (*p == '&') rep = "&amp;";
            else if (*p == '<') rep = "&lt;";
            else if (*p == '>') rep = "&gt;";
            else if (*p == '\r' && !(p + 1 < end && p[1] == '\n')) rep = "<br>";
            if (rep) {
                w.flush(p);
                put(out, rep, int64_t(strlen(rep)));
                p++;
                w.run = p;
                w.prevcls = cls;
                continue;
            }
            if (*p == ' ' && p + 1 < end && p[1] == ' ') {
                w.flush(p);
                put(out, " &nbsp;", 7);
                p += 2;
                w.run = p;
                w.prevcls = cls;
                continue;
            }
            int64_t ul = 0;
            if ((*p == 'H' || *p == 'h') && w.prevcls != LBC_WORD && w.prevcls != LBC_DIGIT &&
                xhtml_url_at(text, p - buf, &ul) && ul > 0 && p + ul <= end) {
                w.flush(p);
                const std::string a(p, size_t(ul));
                std::string s;
                if (w.prevcls && !layout_class_no_space(w.prevcls)) s += ' ';
                s += "<a href=\"" + a + "\">" + a + "</a>";
                const char* q = p + ul;
                if (q < end) {
                    const uint32_t qc = code_at(q, html_chrlen(q, end));
                    if (!layout_class_no_space(layout_char_class(qc))) s += ' ';
                }
                put(out, s);
                p += ul;
                w.run = p;
                w.prevcls = 0;
                tag_scan_to(text, p);
                continue;
            }
        }
        w.prevcls = cls;
        p += n;
    }
    w.flush(end);
    if ((options & 0x02) && state) {
        for (uint32_t k : {uint32_t(K_BOLD), uint32_t(K_UNDER), uint32_t(K_ITALIC)}) {
            if (w.field(k)) {
                xhtml_mark(out, tag_close(k), options);
                w.setfield(k, 0);
            }
        }
    }
}
