#include "view/fontmetrics.h"

#include <cstring>

#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "view/fontslot.h"
#include "view/dizaro.h"
#include "view/font.h"

FONTMETRICS* font_metrics_list = nullptr;

const uint16_t font_pdf_times[96] = {
    110, 109, 138, 170, 170, 280, 260, 110, 113, 113, 160, 200, 85, 110, 85, 95,  //
    164, 164, 164, 164, 164, 164, 164, 164, 164, 164, 100, 90, 190, 190, 190, 150,  //
    310, 240, 221, 220, 240, 203, 184, 240, 240, 112, 130, 240, 202, 295, 240, 240,  //
    185, 240, 222, 187, 203, 240, 240, 314, 240, 242, 206, 110, 90, 110, 157, 180,  //
    130, 148, 167, 149, 167, 148, 112, 168, 165, 93, 95, 168, 93, 260, 183, 165,  //
    165, 168, 113, 131, 93, 170, 170, 240, 169, 169, 149, 158, 67, 158, 183, 0,
};
const uint16_t font_pdf_helvetica[96] = {
    110, 95, 122, 190, 190, 295, 230, 77, 110, 110, 140, 180, 95, 107, 95, 95,  //
    182, 180, 180, 180, 180, 180, 180, 180, 180, 182, 90, 110, 200, 200, 200, 190,  //
    340, 223, 223, 240, 245, 230, 205, 260, 240, 94, 170, 225, 188, 275, 245, 265,  //
    225, 260, 240, 227, 210, 240, 230, 310, 230, 223, 203, 95, 100, 95, 158, 190,  //
    60, 185, 183, 170, 182, 182, 92, 187, 182, 75, 75, 166, 75, 272, 190, 183,  //
    184, 190, 115, 170, 93, 185, 165, 240, 170, 165, 165, 115, 90, 115, 195, 0,
};

namespace {

constexpr char kFull[] = "\x88\x9F";  // 亜

int32_t scaleOf(uint32_t unitscale) { return unitscale ? int32_t(unitscale) : 1; }

// The width of n bytes on dc, with handle selected for the call when given; 0 when it cannot be
// measured. A context that had no font selected keeps the handle: there is nothing to put back.
int32_t measure(HDC dc, HFONT handle, const char* s, int n) {
    if (!dc) return 0;
    HGDIOBJ old = nullptr;
    bool swap = handle && dc->selfont != handle;
    if (swap) old = SelectObject(dc, handle);
    SIZE sz{};
    int ok = GetTextExtentPoint(dc, s, n, &sz);
    if (swap && old) SelectObject(dc, old);
    return ok && sz.cx > 0 ? sz.cx : 0;
}

int32_t pdf_width(const unsigned char* p, const FONTMETRICS* m) {
    unsigned b = p[0];
    uint32_t cls = chr_class[b];
    if (cls & CHR_KANA) return m->halfwidth;
    if ((cls & CHR_EXLEAD) && chr_seqlen(reinterpret_cast<const char*>(p), 1) >= 3) {
        uint16_t u = 0;
        if (code_mbtow(reinterpret_cast<const char*>(p), 3, &u, 1) == 1) return pdf_char_width(m, u);
        return m->fullwidthpx;
    }
    if (b >= 0x80) return m->fullwidthpx;
    return m->presetbytes && b > 0x1F ? m->widths[b - 0x20] : m->halfwidth;
}

bool sameKey(const FONTMETRICS* m, const VIEWFONT* f, uint32_t vmode, uint32_t vopt, uint32_t scale, uint32_t vview) {
    return std::strcmp(m->face, f->face) == 0 && m->size == f->size && m->style == f->flags && !m->priv &&
           m->vertmode == vmode && (!vmode || m->vertoption == vopt) && m->unitscale == scale && !m->fontid &&
           m->vertview == vview;
}

}  // namespace

FONTMETRICS* font_metrics_find(VIEWFONT* f, HDC dc, int mode, HVIEW v, HFONT handle) {
    if (!f) return nullptr;
    int priv = mode & 1;
    uint32_t vmode = priv || !v ? 0 : v->vertmode;
    uint32_t vopt = vmode ? v->vertoption : 0;
    uint32_t scale = v ? uint32_t(v->unitscale) : 1;
    uint32_t vview = v ? v->vertical : 0;
    if (!priv)
        for (FONTMETRICS* m = font_metrics_list; m; m = m->next)
            if (f->fontid ? m->fontid == f->fontid : sameKey(m, f, vmode, vopt, scale, vview)) {
                m->refs++;
                return m;
            }

    auto* m = static_cast<FONTMETRICS*>(mem_zalloc(sizeof(FONTMETRICS)));
    if (!m) return nullptr;
    HGDIOBJ old = handle && dc ? SelectObject(dc, handle) : nullptr;
    m->refs = 1;
    m->fontid = f->fontid;
    std::memcpy(m->face, f->face, sizeof m->face - 1);
    m->size = f->size;
    m->style = f->flags;
    m->priv = priv;
    m->vertmode = vmode;
    m->vertoption = vopt;
    m->vertview = vview;
    m->unitscale = scale;
    m->fixedpitch = (f->flags & VF_FIXEDPITCH) ? 1 : 0;
    m->allhalf = (f->flags & VF_ALLHALF) ? 1 : 0;

    TEXTMETRIC tm;
    font_text_metrics(dc, &tm);
    m->height = tm.tmHeight;
    m->halfwidth = 0;  // the window layer's text metrics carry no leading to take it from
    int32_t sc = scaleOf(scale);
    m->fullwidth = font_full_width(dc, v);
    m->fullwidthpx = m->fullwidth / sc;
    if (m->fixedpitch) {
        // Whole even pixels, so that two half-width characters fill one full-width cell exactly.
        if (m->fullwidth % sc) m->fullwidthpx++;
        if (m->fullwidthpx & 1) m->fullwidthpx++;
        m->fullwidth = m->fullwidthpx * sc;
        m->halfwidth = m->fullwidthpx / 2;
        m->defwidth = m->fullwidthpx / 2;
    } else {
        m->defwidth = measure(dc, nullptr, "0", 1);
    }
    if (old) SelectObject(dc, old);

    if (!priv) {
        m->next = font_metrics_list;
        if (font_metrics_list) font_metrics_list->prev = m;
        font_metrics_list = m;
    }
    return m;
}

FONTMETRICS* font_metrics_get(HVIEW v, VIEWFONT* f, int device) {
    if (!f) return nullptr;
    if (device && v && v->printdc && !v->pdfout && !v->showspdf) {
        if (!f->printmetrics) f->printmetrics = font_metrics_find(f, v->printdc, 1, v, f->handle);
        return f->printmetrics;
    }
    return f->metrics;
}

void font_metrics_release(FONTMETRICS* m) {
    if (!m) return;
    if (!m->fixedmetrics && !m->priv) {
        if (--m->refs > 0) return;
        if (m->prev) m->prev->next = m->next;
        else if (font_metrics_list == m) font_metrics_list = m->next;
        if (m->next) m->next->prev = m->prev;
    }
    mem_free(m);
}

void font_metrics_free_all(int keep) {
    if (keep) return;
    for (FONTMETRICS* m = font_metrics_list; m;) {
        FONTMETRICS* next = m->next;
        mem_free(m);
        m = next;
    }
    font_metrics_list = nullptr;
}

void font_metrics_pdf(FONTMETRICS* m, uint32_t fontid, int32_t size) {
    if (!m) return;
    m->fixedmetrics = 1;
    m->pdfid = fontid;
    m->pdfsize = size;
    m->halfwidth = m->defwidth = size / 2;
    m->fullwidthpx = m->fullwidth = 2 * (size / 2);
    m->height = size;
    if (const uint16_t* t = pdf_font_widths(fontid)) {
        m->presetbytes = 1;
        for (int i = 0; i < 96; i++) m->widths[i] = int32_t(int64_t(size) * t[i] / 330);
    } else if (fontid >= PDF_COURIER && fontid <= PDF_COURIER_OBLIQUE) {
        m->halfwidth = int32_t(int64_t(size) * 60 / 100);
    }
}

namespace {

// A three-byte internal-code character at p: its UTF-16 unit, or -1 when p starts none.
int32_t ex_code(const unsigned char* p) {
    if (!(chr_class[p[0]] & CHR_EXLEAD) || p[1] < 0x40 || p[2] < 0x40) return -1;
    return int32_t(((p[0] & 0x20u) << 10) | (p[1] * 188u + p[2] - 12096u));
}

// Every case of the width lookup; font_metrics_char_width answers the cached ones before it
// comes here.
__attribute__((noinline)) int32_t widthOf(const char* s, FONTMETRICS* m, HDC dc, HFONT handle) {
    if (m->fixedpitch && m->allhalf) return m->fullwidth / 2;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    if (m->fixedmetrics) return pdf_width(p, m);
    const unsigned b = p[0];
    const uint32_t cls = chr_class[b];
    auto cached = [&](int idx, int n, int32_t fail) {
        if (int32_t w = m->widths[idx]) return w;
        int32_t w = measure(dc, handle, s, n);
        if (!w) return fail;  // a failed measure is tried again next time
        m->widths[idx] = w;
        return w;
    };
    if (b < 0x80) {
        if (m->presetbytes && b > 0x1F) return m->widths[b - 0x20];
        if (m->fixedpitch) return m->fullwidth / 2;
        if (b > 0x1F) return cached(FM_BYTES + int(b - 0x20), 1, m->defwidth);
        return m->defwidth;
    }
    const int32_t code = ex_code(p);
    if (m->fixedpitch) {
        if (code >= 0) return font_code_width(m, uint32_t(code));
        return (cls & CHR_KANA) ? m->fullwidth / 2 : m->fullwidth;
    }
    if (code >= 0) {
        // Measured each time, never cached: a surrogate pair as its six bytes.
        int n = 3;
        if (code >= 0xD800 && code <= 0xDBFF) {
            int32_t low = ex_code(p + 3);
            if (low >= 0xDC00 && low <= 0xDFFF) n = 6;
        }
        int32_t w = measure(dc, handle, s, n);
        return w ? w : m->fullwidth;
    }
    if ((cls & CHR_SJISLEAD) && (chr_class[p[1]] & CHR_SJISTRAIL)) {
        // Kanji and kana above the table take the full width: they are never measured.
        const unsigned c = (b << 8) | p[1];
        if (c < 0x8100 || c > 0x87FF) return m->fullwidth;
        return cached(FM_SJIS + int(c - 0x8100), 2, m->fullwidth);
    }
    if (cls & CHR_KANA) return cached(FM_KANA + int(b - 0xA1), 1, m->defwidth);
    return m->defwidth;
}

}  // namespace

int32_t font_code_width(const FONTMETRICS* m, uint32_t code) {
    if (!m) return 8;
    if (code < 128) return m->presetbytes && code >= 32 ? m->widths[code - 32] : m->fullwidth / 2;
    if ((code >= 768 && code <= 879) || (code >= 0xFF61 && code <= 0xFF9F)) return m->fullwidth / 2;
    return m->fullwidth;
}

// The layout's inner loop: kanji and cached entries of a measured font are answered here, with
// nothing to save; everything else goes the long way.
int32_t font_metrics_char_width(const char* s, FONTMETRICS* m, HDC dc, HFONT handle) {
    if (!m) return 8;
    if (!m->fixedpitch && !m->fixedmetrics) {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        unsigned b = p[0];
        uint32_t cls = chr_class[b];
        int32_t w = 0;
        if ((cls & CHR_SJISLEAD) && (chr_class[p[1]] & CHR_SJISTRAIL))
            w = b > 0x87 ? m->fullwidth : m->widths[FM_SJIS + int(((b << 8) | p[1]) - 0x8100)];
        else if (b - 0x20 < 0x60)
            w = m->widths[FM_BYTES + int(b - 0x20)];
        else if (cls & CHR_KANA)
            w = m->widths[FM_KANA + int(b - 0xA1)];
        if (w) return w;
    }
    return widthOf(s, m, dc, handle);
}

int32_t font_full_width(HDC dc, HVIEW) { return measure(dc, nullptr, kFull, 2); }
