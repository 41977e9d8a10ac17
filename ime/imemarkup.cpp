#include "ime/imemarkup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "draw/drawmarks.h"
#include "markup/htmltag.h"
#include "ime/ime.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "markup/linerule.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

constexpr size_t WORK_RECORDS = 10000;

// Tag kinds of the walk.
constexpr uint32_t TAG_BASEAT = 23403;       // an explicit base that starts at the tag itself
constexpr uint32_t TAG_RUBYATTR = 867121;    // ruby as one tag with its text in an attribute
constexpr uint32_t EMPHASIS_OPEN[] = {119386, 119396, 119405, 119658, 120064, 120090, 92, 3335};

// Mark of an emphasis by its close tag, in a style with bracket annotations.
struct CLOSEMARK {
    uint32_t open;
    uint32_t mark;
};
constexpr CLOSEMARK CLOSE_MARKS[] = {
    {3335, MARK_TAG3335},       {119386, MARK_JANOME},     {119396, MARK_MARU},  {119405, MARK_NIJUUMARU},
    {119658, MARK_KUROSANKAKU}, {120064, MARK_SHIROMARU}, {120090, MARK_SHIROSANKAKU},
};

// The renderer's mark names.
struct MARKNAME {
    const char* name;
    uint32_t mark;
};
constexpr MARKNAME MARK_NAMES[] = {
    {"\x96\x54\x93\x5F", MARK_BOUTEN},                          // 傍点
    {"\x94\x92\x8A\xDB\x96\x54\x93\x5F", MARK_SHIROMARU},       // 白丸傍点
    {"\x8A\xDB\x96\x54\x93\x5F", MARK_MARU},                    // 丸傍点
    {"\x8D\x95\x8E\x4F\x8A\x70\x96\x54\x93\x5F", MARK_KUROSANKAKU},  // 黒三角傍点
    {"\x94\x92\x8E\x4F\x8A\x70\x96\x54\x93\x5F", MARK_SHIROSANKAKU},  // 白三角傍点
    {"\x93\xF1\x8F\x64\x8A\xDB\x96\x54\x93\x5F", MARK_NIJUUMARU},  // 二重丸傍点
    {"\x8E\xD6\x82\xCC\x96\xDA\x96\x54\x93\x5F", MARK_JANOME},  // 蛇の目傍点
    {"\x96\x54\x90\xFC", MARK_BOUSEN},                          // 傍線
    {"\x93\xF1\x8F\x64\x96\x54\x90\xFC", MARK_NIJUUBOUSEN},     // 二重傍線
};

uint32_t mark_of_name(std::string_view s) {
    for (const MARKNAME& m : MARK_NAMES)
        if (s == m.name) return m.mark;
    return 0;
}

uint16_t code2(const char* p, const char* end) {
    return end - p >= 2 ? uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1])) : 0;
}

int charlen(const char* p, const char* end) { return int(std::clamp<int64_t>(text_chrlen(p), 1, end - p)); }

// Class of a character for the base runs: the character kind, with the iteration marks, 〆
// and ヶ among the kanji.
uint32_t run_class(const char* p, const char* end) {
    uint16_t c = code2(p, end);
    if ((c >= 0x8157 && c <= 0x815A) || c == 0x8396) return CK_KANJI;
    return text_chrclass(p);
}

struct Builder {
    HTEXT t;
    const TEXTSTYLE* s;
    const char* para;
    const char* end;
    std::vector<WORDSEG> recs;
    std::vector<const char*> chars;  // starts of the characters walked, for annotations

    void add(const WORDSEG& w) {
        if (recs.size() < WORK_RECORDS) recs.push_back(w);
    }
    // Offsets are 16 bits and lengths 8: a record that does not fit is not written.
    bool fits(const char* p, int64_t n) const { return p - para <= 0xFFFF && n >= 0 && n <= 0xFF; }
    void ruby(const char* b, const char* be, const char* r, const char* re, uint16_t flags) {
        if (!fits(b, be - b) || !fits(r, re - r)) return;
        WORDSEG w{};
        w.offset = uint16_t(b - para);
        w.len = uint8_t(be - b);
        w.kind = MARK_KIND_RUBY;
        w.flags = flags;
        w.reading = uint16_t(r - para);
        w.wordlen = uint8_t(re - r);
        add(w);
    }
    void emphasis(const char* c, uint32_t mark) {
        if (!fits(c, 0)) return;
        WORDSEG w{};
        w.offset = uint16_t(c - para);
        w.kind = MARK_KIND_EMPHASIS;
        std::memcpy(reinterpret_cast<char*>(&w) + 6, &mark, 4);
        add(w);
    }
    void emphasis_run(const char* from, const char* to, uint32_t mark) {
        for (const char* c = from; c < to; c += charlen(c, to)) emphasis(c, mark);
    }
    // The first character run of [p, line end): the characters the walk passes as one.
    const char* run_end(const char* p) const {
        const uint32_t k = text_chrclass(p);
        auto ascii_digit = [](char c) { return c >= '0' && c <= '9'; };
        auto ascii_word = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        };
        const char* q = p + charlen(p, end);
        if (k == CK_KATA) {
            while (q < end && (text_chrclass(q) == CK_KATA || code2(q, end) == 0x815B)) q += charlen(q, end);
        } else if (ascii_digit(*p)) {
            while (q < end && ascii_digit(*q)) q++;
        } else if (ascii_word(*p)) {
            while (q < end && ascii_word(*q)) q++;
        }
        return q;
    }

    void heading();
    void walk();
    // The ruby close from r on to the line end: its position and length; null when none.
    const char* ruby_close(const char* r, int64_t* n) const;
    void annotation(const char* p, int64_t n);
};

void Builder::heading() {
    HEADRANGE hr{};
    int64_t phys = text_ptrphys(t, para);
    if (phys < 0 || !outline_heading_level(t, phys, &hr)) return;
    s = t->style;
    const char* a = para + std::min<int64_t>(int64_t(hr.start), end - para);
    const char* b = std::min(a + hr.len, end);
    if (s) {
        tag_scan_to(t, nullptr);
        for (const char* q = a; q < b; q += charlen(q, b)) {
            int64_t n = 0;
            if (tag_scan(t, q, &n)) {
                b = q;
                break;
            }
        }
    }
    if (a >= b) return;
    uint32_t k = run_class(a, b);
    uint8_t kind = k == CK_HIRA ? 6 : k == CK_KATA ? 3 : k == CK_KANJI ? 2 : 0;
    if (!kind && ((*a >= '0' && *a <= '9') || (*a >= 'a' && *a <= 'z') || (*a >= 'A' && *a <= 'Z') || *a == '_'))
        kind = 1;
    if (!fits(a, 0)) return;
    WORDSEG w{};
    w.offset = uint16_t(a - para);
    w.len = uint8_t(b - a);  // kept modulo 256
    w.kind = kind;
    if (w.kind && w.len) add(w);
}

const char* Builder::ruby_close(const char* r, int64_t* n) const {
    const char* le = r;
    while (le < end && !text_iseolstr(t, le)) le += charlen(le, end);
    for (const char* q = r; q < le;) {
        int64_t m = 0;
        uint32_t k = tag_scan(t, q, &m);
        if (k == tag_close(TAG_RUBY) || (s->notation == NOTATION_JIS && k == tag_close(TAG_RUBYBASE))) {
            *n = std::max<int64_t>(m, 1);
            return q;
        }
        q += k && m > 0 ? m : charlen(q, le);
    }
    return nullptr;
}

// ［＃「quoted」にmark］: the quoted text's characters just before the tag get the mark.
void Builder::annotation(const char* p, int64_t n) {
    if (n < 12) return;
    const char* a = p + 4;
    const char* e = p + n - 2;  // before "］"
    if (code2(a, e) != 0x8175) return;  // 「
    const char* q0 = a + 2;
    for (const char* q = q0; q + 4 <= e; q += charlen(q, e)) {
        if (code2(q, e) != 0x8176 || code2(q + 2, e) != 0x82C9) continue;  // 」に
        if (q == q0) return;
        uint32_t mark = mark_of_name(std::string_view(q + 4, size_t(e - q - 4)));
        if (!mark) return;
        size_t count = 0;
        for (const char* c = q0; c < q; c += charlen(c, q)) count++;
        if (count > chars.size()) return;
        for (size_t i = chars.size() - count; i < chars.size(); i++) emphasis(chars[i], mark);
        return;
    }
}

void Builder::walk() {
    TEXTSTYLE* st = t->style;
    tag_scan_to(t, nullptr);
    if (t->dockind == 21 && outline_fence_rule(t, text_ptrphys(t, para), nullptr) == 21389) st->scanflags |= 1;
    const bool jis = s->notation == NOTATION_JIS;
    const char* base = nullptr;
    const char* base_end = nullptr;
    const char* run = nullptr;
    uint32_t cls = 0;
    bool has_cls = false;
    const char* emph = nullptr;
    const char* emph_tag = nullptr;
    int64_t emph_len = 0;
    bool in_base = false;
    for (const char* p = para; p < end;) {
        int64_t n = 0;
        uint32_t k = tag_scan(t, p, &n);
        if (k && jis && !in_base && (k == TAG_RUBY || k == tag_close(TAG_RUBY)) && !style_is_ruby_mark(s, p)) k = 0;
        if (k && n <= 0) n = charlen(p, end);
        if (!k) {
            uint32_t c = run_class(p, end);
            if (!has_cls || c != cls) run = p, cls = c, has_cls = true;
            const char* q = run_end(p);
            for (const char* c2 = p; c2 < q; c2 += charlen(c2, q)) chars.push_back(c2);
            p = q;
            continue;
        }
        const char* after = p + n;
        if (k == TAG_RUBYBASE) {
            in_base = true;
            base = after;
            base_end = nullptr;
        } else if (k == TAG_BASEAT) {
            in_base = true;
            base = p;
            base_end = nullptr;
        } else if (k == tag_close(TAG_RUBYBASE)) {
            // The base keeps its start: its end is only of use with it.
            in_base = false;
            base_end = p;
        } else if (k == TAG_RUBY) {
            int64_t cn = 0;
            const char* close = ruby_close(after, &cn);
            if (close) {
                const bool quoted = close > after && *after == '`';
                bool write = base || (run && (((s->flags & STYLEF_RUBY) && !quoted) || s->notation == NOTATION_PARENRUBY));
                if (write) {
                    const char* b = base ? base : run;
                    const char* be = base ? (base_end ? base_end : p) : p;
                    if (be > b) ruby(b, be, after, close, quoted ? MARK_RUBY_LINK : MARK_RUBY);
                }
                base = base_end = nullptr;
                in_base = false;
                if (jis && !style_is_ruby_mark(s, close)) base = close + cn;
                after = close + cn;
            } else {
                base = base_end = nullptr;
                in_base = false;
                const char* le = after;
                while (le < end && !text_iseolstr(t, le)) le += charlen(le, end);
                after = le;
            }
        } else if (std::find(std::begin(EMPHASIS_OPEN), std::end(EMPHASIS_OPEN), k) != std::end(EMPHASIS_OPEN)) {
            emph = after;
            emph_tag = p;
            emph_len = n;
        } else if (emph && std::find(std::begin(EMPHASIS_OPEN), std::end(EMPHASIS_OPEN), k - TAG_CLOSEBASE) !=
                               std::end(EMPHASIS_OPEN)) {
            uint32_t mark = MARK_BOUTEN;
            if (s->flags & STYLEF_ANNOTATIONS) {
                for (const CLOSEMARK& c : CLOSE_MARKS)
                    if (tag_close(c.open) == k) mark = c.mark;
            } else if (emph_len > 4) {
                uint16_t m1 = code2(emph_tag + 4, emph_tag + emph_len), m2 = code2(emph_tag + 6, emph_tag + emph_len);
                auto dbl = [](uint16_t c) { return c == 0x8173 || c == 0x81E1; };
                if (dbl(m1) && dbl(m2)) {
                    switch (code2(emph_tag + 8, emph_tag + emph_len)) {
                        case 0x819B: mark = MARK_SHIROMARU; break;       // ○
                        case 0x819C: mark = MARK_MARU; break;            // ●
                        case 0x819D: mark = MARK_NIJUUMARU; break;       // ◎
                        case 0x81A2: mark = MARK_SHIROSANKAKU; break;    // △
                        case 0x81A3: mark = MARK_KUROSANKAKU; break;     // ▲
                    }
                }
            }
            emphasis_run(emph, p, mark);
            emph = nullptr;
        } else if (k == TAG_ANNOT) {
            annotation(p, n);
        } else if (k == TAG_RUBYATTR) {
            int64_t vl = 0;
            const char* v = html_tagged_attr(p, nullptr, &vl);
            if (v && vl >= 0) {
                const char* be = after;
                while (be < end && !text_iseolstr(t, be)) {
                    int64_t m = 0;
                    uint32_t k2 = tag_scan(t, be, &m);
                    if (k2 == tag_close(TAG_RUBYATTR)) break;
                    be += k2 && m > 0 ? m : charlen(be, end);
                }
                ruby(after, be, v, v + vl, MARK_RUBY);
                after = be;
            }
        }
        p = after;
        run = p;
        has_cls = false;
    }
    st->scanflags &= uint8_t(~1u);
}

}  // namespace

void ime_build_markup(HTEXT t, LINEREC* rec) {
    LINEANA* a = t && rec ? text_linerec_attr(t, rec) : nullptr;
    if (!a || a->marks) return;
    int64_t len = linerec_len(rec);
    char* para = len > 0 ? text_posptr(t, rec->start) : nullptr;
    Builder b{t, nullptr, para, para ? para + len : nullptr, {}, {}};
    if (para) {
        b.heading();
        // The heading detection may assign the text its type, and with it a new style.
        b.s = t->style;
        if (b.s) b.walk();
    }
    size_t count = b.recs.size();
    a->nmarks = uint16_t(count);
    a->marks = static_cast<WORDSEG*>(calloc(count + 1, sizeof(WORDSEG)));
    if (!a->marks) {
        a->nmarks = 0;
        return;
    }
    if (count) std::memcpy(a->marks, b.recs.data(), count * sizeof(WORDSEG));
}

LINEREC* ime_para_markup(HTEXT t, int64_t para) {
    if (!t || para <= 0) return nullptr;
    TextLocked lock(t);
    if (!t->ltattr) return nullptr;
    LINEREC* r = text_linerec(t, para, 1);
    if (!r) return nullptr;
    LINEANA* a = text_linerec_attr(t, r);
    if (a && !a->marks) ime_build_markup(t, r);
    return r;
}

uint32_t ime_mark_id(const WORDSEG* e) {
    uint32_t m = 0;
    if (e) std::memcpy(&m, reinterpret_cast<const char*>(e) + 6, 4);
    return m;
}

int ime_para_segments(HVIEW v, int64_t para, int64_t, SEGRECORD* out) {
    HTEXT t = v ? v->text : nullptr;
    if (!out || !t) return 0;
    LINEREC* r = ime_para_markup(t, para);
    if (!r) return 0;
    LINEANA* a = text_linerec_attr(t, r);
    *out = SEGRECORD{};
    out->marks = a->marks;
    out->nmarks = a->nmarks;
    if (a->segs && a->nsegs) {
        out->words = a->segs;
        out->nwords = a->nsegs;
        out->pool = a->pool;
        out->poollen = a->poolused;  // readings stand only in the bytes written
    }
    out->start = r->start;
    out->len = linerec_len(r);
    return out->nmarks || out->nwords ? 1 : 0;
}
