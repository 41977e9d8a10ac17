#include "markup/tagunit.h"

#include <cstring>
#include <string>

#include "markup/tagbytes.h"
#include "markup/tagnote.h"
#include "markup/tagopt.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"

using namespace tagb;

namespace {

constexpr uint32_t C_RUBYO = 0x8173;  // 《
constexpr uint32_t C_RUBYC = 0x8174;  // 》
constexpr uint32_t kMenuWord = 613533;
constexpr uint32_t kTagHidden1 = 1, kTagHidden13 = 13, kTagHidden16 = 16, kTagHidden8296 = 8296;
constexpr uint32_t kTagDecor = 17287;

bool hides_content(uint32_t k) {
    return k == TAG_RUBY || k == kTagHidden1 || k == kTagHidden13 || k == kTagHidden16 || k == kTagHidden8296;
}

// A step of the walks: a tag's length, or one character where there is none or it is empty.
const char* advance(const char* p, uint32_t k, int64_t len) { return p + ((k && len > 0) ? len : step(p)); }

// The ".menu.name." form after a decoration tag; its end, or null.
const char* menu_form(const char* p) {
    if (*p != '.') return nullptr;
    const char* w = p + 1;
    for (int i = 0; i < 4; i++)
        if (!alpha(w + i)) return nullptr;
    if (w[4] != '.' || packn(w, 4) != kMenuWord) return nullptr;
    const char* q = w + 5;
    const char* name = q;
    while (alnum(q) || *q == '_') q++;
    if (q == name) return nullptr;
    if (*q == '.') q++;
    return q;
}

// The scan fields of a style, kept across a look at one position.
struct ScanState {
    uint32_t lastkind;
    uint64_t laststart, lastend;
    uint32_t openregion;
    uint8_t scanflags;
    explicit ScanState(const TEXTSTYLE* s)
        : lastkind(s->lastkind), laststart(s->laststart), lastend(s->lastend), openregion(s->openregion), scanflags(s->scanflags) {}
    void restore(TEXTSTYLE* s) const {
        s->lastkind = lastkind;
        s->laststart = laststart;
        s->lastend = lastend;
        s->openregion = openregion;
        s->scanflags = scanflags;
    }
};

}  // namespace

int style_in_ruby_base(HVIEW v, const char* p) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !p) return 0;
    TEXTSTYLE* s = t->style;
    if (s && s->notation == NOTATION_JIS && !v->pairing) {
        const char* q = text_bolptr(t, p);
        if (q && q <= p) {
            tag_scan_to(t, nullptr);
            int inside = 0;
            while (q <= p && !eol(q)) {
                int64_t len = 0;
                if (q == p) {
                    // The tag at the position is looked at, but the scan stays primed up to it
                    // for the caller's own scan from there.
                    const ScanState keep(s);
                    uint32_t k = tag_scan(t, q, &len);
                    keep.restore(s);
                    return k == TAG_RUBYBASE ? 1 : k == tag_close(TAG_RUBYBASE) ? 0 : inside;
                }
                uint32_t k = tag_scan(t, q, &len);
                if (k == TAG_RUBYBASE) inside = 1;
                else if (k == tag_close(TAG_RUBYBASE)) inside = 0;
                q = advance(q, k, len);
            }
            if (q > p) return inside;
        }
    }
    tag_scan_to(t, p);
    return 0;
}

int64_t tag_unit_length(HVIEW v, const char* p, int follow) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !t->style || !p) return 0;
    const TEXTSTYLE* s = t->style;
    const bool rubyrules = s->notation == NOTATION_JIS || (s->flags & STYLEF_ANNOTATIONS);
    const char* start = p;
    uint32_t last = 0;
    int inside = style_in_ruby_base(v, p);
    // A reading tag where the notation reads one: at its bracket or inside a ruby base.
    auto reading_here = [&](const char* q) { return is2(q, C_RUBYO) || is2(q, C_RUBYC) || inside; };
    while (!eol(p)) {
        int64_t len = 0;
        uint32_t k = tag_scan(t, p, &len);
        if (rubyrules && k) {
            if (last == TAG_RUBY && k == tag_close(TAG_RUBYBASE)) break;
            if ((k == TAG_RUBY || k == tag_close(TAG_RUBY)) && !reading_here(p)) k = 0;
            else if (k == TAG_RUBYBASE) inside = 1;
            else if (k == tag_close(TAG_RUBYBASE)) inside = 0;
        }
        if (!k) {
            if (!last) break;
            p += step(p);
            continue;
        }
        if (tag_is_line_kind(k) && k != TAG_ANNOT) break;
        p = advance(p, k, len);
        if (hides_content(k)) {
            last = k;
            continue;
        }
        if (k == kTagDecor) {
            if (const char* e = menu_form(p)) p = e;
            else last = k;
            continue;
        }
        if (k == TAG_LINKMARK) {
            // The options run up to the close form in the same line.
            const char* close = tag_notation_of(v, tag_close(TAG_LINKMARK));
            const char* c = close && *close ? tag_find_inline(p, close) : nullptr;
            if (c) {
                p = c;
                continue;
            }
        }
        if (!follow || eol(p)) break;
        int64_t n = 0;
        if (tag_at(t, p, &n) != TAG_RUBY || !reading_here(p)) break;
    }
    return p - start;
}

int64_t tag_put_fw_number(HTEXT t, int64_t number, int pad) {
    if (!t) return 0;
    std::string s;
    uint64_t n = number < 0 ? uint64_t(0) - uint64_t(number) : uint64_t(number);
    do {
        s.insert(0, 1, char(0x4F + n % 10));
        s.insert(0, 1, char(0x82));
        n /= 10;
    } while (n);
    if (pad && number >= 0 && number < 10) s.insert(0, "\x82\x4F");
    if (number < 0) s.insert(0, "\x81\x7C");  // －
    return text_addbytes(t, s.data(), int64_t(s.size()));
}
