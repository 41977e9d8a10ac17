#include "draw/drawchar.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/code.h"
#include "base/code0213.h"
#include "base/mem.h"
#include "text/textmem.h"
#include "draw/drawprim.h"
#include "host/ime.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"

namespace {

constexpr char kLevel[] = "\x81\x41\x91\xE6";  // 、第
constexpr char kStandard[] = "\x90\x85\x8F\x80";  // 水準
constexpr char kMark[] = "\x81\xA6";  // ※
constexpr int64_t kMaxNote = 256;  // a note longer than this names no character

// A decimal number at p within [p, end); -1 when none starts there.
int64_t number(const char*& p, const char* end) {
    int64_t n = -1;
    while (p < end && *p >= '0' && *p <= '9' && n < 1000) n = (n < 0 ? 0 : n * 10) + (*p++ - '0');
    return n;
}

}  // namespace

int draw_wtext(HVIEW v, int32_t x, int32_t y, const uint16_t* s, int count, int32_t* out) {
    if (out) *out = 0;
    if (!v || !s || count <= 0) return 0;
    if (v->rd.cellclip == CELLCLIP_HIDDEN || v->rd.hiddenrun) return 0;
    if (v->rd.capture) {
        if (v->rd.secondpass) return 0;
        if (char* mb = code_wtombdupn(s, count)) {
            text_gotoend(v->rd.capture);
            if (size_t n = std::strlen(mb)) text_insert(v->rd.capture, mb, TI_BYTES | uint32_t(n));
            text_gotoend(v->rd.capture);
            mem_free(mb);
        }
        return 0;
    }
    // A smaller font than the line's stands on the line's baseline: only where fonts mix (a
    // structured text or a view of mixed fonts), never in the special passes.
    VIEWFONT* f = v->measurefont ? v->measurefont : v->curfont;
    const bool special = v->rd.secondpass || v->smalltext;
    const bool vertical = f && (f->vertmode || (f->face[0] == '@'));
    if (f && !special && f->ascent < v->rd.ascent && !v->rd.noshift) {
        if (vertical || layout_text_styled(v->text) || v->rd.mixedfonts) y += v->rd.ascent - f->ascent;
    }
    return draw_textout(v, nullptr, x, y, s, count, out, 0);
}

uint32_t gaiji_notation_char(const char* note, int64_t len) {
    if (!note || len <= 0) return 0;
    const char* end = note + len;
    auto* at = static_cast<const char*>(mem_find(note, size_t(len), kLevel, 4));
    if (!at) return 0;
    const char* p = at + 4;
    if (end - p < 5 || (*p != '3' && *p != '4') || std::memcmp(p + 1, kStandard, 4) != 0) return 0;
    p += 5;
    if (p >= end || *p < '0' || *p > '9') return 0;
    const int plane = *p - '0';
    if (number(p, end) < 0 || p >= end || *p++ != '-') return 0;
    const int64_t row = number(p, end);
    if (row < 0 || p >= end || *p++ != '-') return 0;
    const int64_t cell = number(p, end);
    if (cell < 0) return 0;
    return code_specialchar(plane, int(row), int(cell));
}

char* code_to_internal(uint32_t code, char* buf) {
    if (!buf) return nullptr;
    uint16_t u[2];
    int n = 0;
    if (code < 0x10000) {
        u[n++] = uint16_t(code);
    } else {
        u[n++] = uint16_t(code >> 16);
        u[n++] = uint16_t(code);
    }
    int64_t k = code_wtomb(u, n, buf, 7);
    buf[k] = 0;
    return buf + k;
}

int64_t draw_gaiji_at(HTEXT t, const char* p, const char* end, char* buf) {
    if (!t || !p || end - p < 4 || std::memcmp(p, kMark, 2) != 0) return 0;
    int64_t n = 0;
    if (!layout_tag_at(t, p + 2, &n, nullptr) || n <= 0) return 0;
    n = std::min<int64_t>({n, end - (p + 2), kMaxNote});
    uint32_t c = gaiji_notation_char(p + 2, n);
    if (!c) return 0;
    return code_to_internal(c, buf) - buf;
}

int view_in_search_highlight(HVIEW v, int64_t pos) {
    if (!v || !v->cb.hllen) return 0;
    return pos >= v->cb.hlpos && pos < v->cb.hlpos + int64_t(v->cb.hllen) ? 1 : 0;
}

int view_in_composition(HVIEW v, const char* p) {
    if (!v || !p || !v->text || !(v->sysimebits & SYSIME_SHOWN) || v->sysimelen <= 0) return 0;
    const char* a = text_posptr(v->text, v->sysimestart);
    const char* b = text_posptr(v->text, v->sysimestart + v->sysimelen);
    if (!a) return 0;
    if (!b || b < a) b = a + v->sysimelen;
    return p >= a && p < b ? 1 : 0;
}

int32_t draw_max_lead_width(HVIEW v) { return v ? 25 * v->halfwidth : 0; }

int32_t draw_lead_clip_right(HVIEW v, const DISPLINE* rec, int64_t textx) {
    const int32_t cap = draw_max_lead_width(v);
    if (!v || !v->iconmode || !rec || cap <= 0 || rec->tabx < cap) return 0;
    // The lead holds the caption with a character's room on either side and, in mode 2, the icon.
    const int64_t cw = v->halfwidth > 0 ? v->halfwidth : 8;
    const int64_t room = cap - 2 * cw - (v->iconmode == 2 ? v->iconsize * 2 / 3 : 0);
    const int64_t scale = v->unitscale > 0 ? v->unitscale : 1;
    return room > 0 ? int32_t(std::clamp<int64_t>(textx + room * scale, 1, INT32_MAX)) : 0;
}
