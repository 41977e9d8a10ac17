#include "view/font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "base/code.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "host/gdi.h"
#include "host/textout.h"
#include "view/fontslot.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textchr.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/fontmetrics.h"

namespace {

// Faces in the internal code.
constexpr char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
constexpr char kMincho[] = "\x96\xBE\x92\xA9";                                       // 明朝
constexpr char kIdeoSpace[] = "\x81\x40";                                           // 　

constexpr uint32_t kSysUiFace = 299900;  // system record: the user's interface face

int g_gdi_resets = 0;

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

void copyFace(char* dst, size_t size, const char* src) {
    size_t n = std::min(std::strlen(src), size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// The PDF face of a face, "@" kept in front.
void standardFace(char* out, size_t size, const char* face, uint32_t flags) {
    bool at = face && *face == '@';
    std::string s = at ? "@" : "";
    s += pdf_font_face(face, flags);
    copyFace(out, size, s.c_str());
}

// The window layer counts a face as Japanese when its name is; Latin names of Japanese faces
// begin "MS ".
bool japaneseFace(const char* face) {
    if (*face == '@') face++;
    if (startsWith(face, "MS ")) return true;
    for (const char* p = face; *p; p++)
        if (static_cast<unsigned char>(*p) >= 0x80) return true;
    return false;
}

// The face in UTF-16, at most 31 units and a 0.
void setFace(LOGFONT* lf, const char* face) {
    std::vector<uint16_t> w(std::strlen(face) + 1, 0);
    int64_t n = code_mbtow(face, int64_t(std::strlen(face)), w.data(), int64_t(w.size()));
    std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
    for (int64_t i = 0; i < n && i < 31; i++) lf->lfFaceName[i] = w[size_t(i)];
}

int32_t nonzero(int32_t v, int32_t dflt) { return v ? v : dflt; }

// Width in px of one character measured on dc.
int32_t pxWidth(HDC dc, const char* s) {
    SIZE sz{};
    if (!dc || !GetTextExtentPoint(dc, s, int(std::strlen(s)), &sz)) return 0;
    return sz.cx / (dc->posscale ? dc->posscale : 1);
}

HDC paintContext(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }

void unlink(HVIEW v, VIEWFONT* f) {
    if (f->prev) f->prev->next = f->next;
    else if (v->fontlist == f) v->fontlist = f->next;
    if (f->next) f->next->prev = f->prev;
    f->prev = f->next = nullptr;
}

void pushHead(HVIEW v, VIEWFONT* f) {
    f->next = v->fontlist;
    if (v->fontlist) v->fontlist->prev = f;
    v->fontlist = f;
}

FONTMETRICS* pdfMetrics(uint32_t id, int32_t height) {
    auto* m = static_cast<FONTMETRICS*>(mem_zalloc(sizeof(FONTMETRICS)));
    font_metrics_pdf(m, id, height);
    return m;
}

}  // namespace

int font_pref_uifont() { return int(cfg_prefs.sfont & 1); }
void font_set_pref_uifont(int on) { cfg_prefs.sfont = on ? cfg_prefs.sfont | 1 : cfg_prefs.sfont & ~1u; }

void view_reset_gdi_objects(HVIEW, HDC) { g_gdi_resets++; }
int view_gdi_resets() { return g_gdi_resets; }

const char* font_ui_face() { return "MS UI Gothic"; }

int font_text_metrics(HDC dc, TEXTMETRIC* tm) {
    int ok = GetTextMetrics(dc, tm);
    if (tm) tm->rest[2] = 0;  // the average width
    return ok;
}

void font_make_logfont(HVIEW v, LOGFONT* lf, const char* face, int32_t size, HDC dc) {
    if (!lf) return;
    std::memset(lf, 0, sizeof *lf);
    if (!face) face = "";
    char mapped[64];
    if (v && v->pdfout && v->printlayout) {
        standardFace(mapped, sizeof mapped, face, PDF_FACE_LATIN);
        face = mapped;
    }
    setFace(lf, face);
    lf->lfHeight = -(size / 10);
    lf->lfCharSet = japaneseFace(face) ? 128 : 1;
    if (v && v->printdc) {
        if (v->pdfout) {
            lf->lfHeight = int32_t(int64_t(size) * -120 / 10);
            lf->lfFlags |= LF_PDFDEVICE;
        } else {
            lf->lfHeight = -(size / 10);
        }
    }
}

VIEWFONT* font_select(HVIEW v, const char* face, int32_t size, int32_t id, uint32_t flags) {
    if (!v) return nullptr;
    char work[256] = "";
    if (face) copyFace(work, sizeof work, *face == '@' ? face + 1 : face);  // only the view makes vertical faces

    if (id == FONT_ID_UI) {
        work[0] = 0;
        if (font_pref_uifont()) {
            HTEXT sys = cfg_sys_record();
            if (char* s = rec_getdup(sys, kSysUiFace)) {
                copyFace(work, 32, s);
                mem_free(s);
            }
            text_free(sys);
        } else {
            copyFace(work, sizeof work, font_ui_face());
        }
        size = win_ui_size();
        id = 0;
    }
    if (v->smalltext) id = 0;
    if (!work[0]) copyFace(work, sizeof work, id ? font_ui_face() : v->printlayout ? kMincho : kGothic);

    bool vertical = (flags & FS_VERTICAL) || (v->vertical && !(flags & FS_HORIZONTAL));
    uint32_t fw = flags & 0xFFFF00;
    if (v->printdc) {
        fw |= VF_PRINTER;
        if (v->pdfout) fw |= VF_PDF;
    }
    if (vertical) fw |= VF_VERTICAL;
    if (!(fw & VF_VARIANT)) fw |= uint32_t(v->fontvariant) << 20;

    if (((fw & (VF_PRINTER | VF_PDF)) || v->smalltext) && !strcasecmp(work, "FixedSys")) copyFace(work, sizeof work, kGothic);
    if (vertical) {
        if (!std::strcmp(work, "FixedSys")) copyFace(work, sizeof work, kGothic);
        if (v->vertmode != 2) {
            std::string at = std::string("@") + work;
            copyFace(work, 32, at.c_str());
        }
    }
    if ((flags & FS_OSAKA) && !std::strcmp(work, "Osaka")) copyFace(work, sizeof work, kGothic);
    if (v->smalltext) size = std::max(size * 3 / 4, 50);

    if (flags & FS_CURRENT)
        for (VIEWFONT* f = v->fontlist; f; f = f->next) f->current = 0;

    char key[32];
    copyFace(key, sizeof key, work);
    for (VIEWFONT* f = v->fontlist; f; f = f->next) {
        bool hit = id ? f->fontid == id
                      : !std::strcmp(f->face, key) && f->size == size && f->flags == fw && f->vertmode == v->vertmode &&
                            f->unitscale == uint32_t(v->unitscale) && (f->flags & VF_VARIANT) == (fw & VF_VARIANT);
        if (!hit) continue;
        if (flags & FS_CURRENT) font_apply_to_view(v, f, nullptr);
        unlink(v, f);
        pushHead(v, f);
        return f;
    }

    auto* f = static_cast<VIEWFONT*>(mem_zalloc(sizeof(VIEWFONT)));
    if (!f) return nullptr;
    HDC dc = v->printdc ? v->printdc : GetDC(v->hwnd);
    bool windowdc = !v->printdc;
    f->vertmode = v->vertmode;
    f->unitscale = uint32_t(v->unitscale);
    if (!v->logpixels && dc) v->logpixels = GetDeviceCaps(dc, 90);
    std::memcpy(f->face, key, sizeof key);
    f->size = f->reqsize = size;
    f->fontid = id;

    bool pdf = fw & VF_PDF;
    if (pdf) {
        uint32_t western = pdf_font_slot(work, fw | PDF_FACE_LATIN), japanese = pdf_font_slot(work, fw);
        f->pdfids[0] = western;
        if (japanese != western) f->pdfids[1] = japanese;
    } else if (v->printlayout || (fw & VF_PRINTER)) {
        // "fallback,face" names a face for the printer; the fallback is only for PDF fonts.
        if (char* comma = std::strchr(work, ',')) {
            std::string after = pdf_font_screen_face(comma + 1);
            copyFace(work, sizeof work, after.c_str());
        } else {
            std::string mapped = pdf_font_screen_face(work);
            copyFace(work, sizeof work, mapped.c_str());
        }
    }

    LOGFONT lf;
    font_make_logfont(v, &lf, work, size, dc);
    if (pdf) {
        int32_t height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        lf.lfHeight = height;
        f->metrics = pdfMetrics(f->pdfids[0], height);
        if (f->pdfids[1]) f->metrics2 = pdfMetrics(f->pdfids[1], height);
        char sface[64];
        standardFace(sface, sizeof sface, work, fw | PDF_FACE_LATIN);
        setFace(&lf, sface);
    }
    if (vertical) lf.lfEscapement = 2700;
    if (pdf) {
        uint32_t style = pdf_font_style_bits(f->pdfids[0]);
        if (style & VF_BOLD) lf.lfWeight = 700;
        if (style & VF_ITALIC) lf.lfItalic = 1;
    }
    if (fw & VF_BOLD) lf.lfWeight = 700;
    if (fw & VF_UNDERLINE) lf.lfUnderline = 1;
    if (fw & VF_ITALIC) lf.lfItalic = 1;
    if (fw & VF_ROTATE) lf.lfEscapement = 2700;
    lf.lfQuality = 5;

    f->handle = CreateFontIndirect(&lf);
    f->flags = fw;
    HGDIOBJ old = dc && f->handle ? SelectObject(dc, f->handle) : nullptr;

    TEXTMETRIC tm;
    font_text_metrics(dc, &tm);
    if (pdf) {
        VIEWFONT* before = view_use_font(v, f);
        int32_t w = font_char_width(dc, f, kIdeoSpace, v);
        f->halfspace = nonzero(w / 2, 8);
        if (w) {
            f->halfwidth = w / 2;
            f->fullwidthpx = f->fullwidth = w;
            f->digitwidth = f->spacewidth = f->figurewidth = f->halfwidth;
        }
        f->lineheight = f->metrics ? f->metrics->height : 0;
        f->ascent = f->lineheight * pdf_font_kind(f->pdfids[0]) / 100;
        f->textascent = tm.tmAscent;
        view_use_font(v, before);
    } else {
        f->metrics = font_metrics_find(f, dc, v->printjob ? 1 : 0, v, nullptr);
        f->halfwidth = font_full_width(dc, v) / 2;
        f->fullwidth = f->metrics ? f->metrics->fullwidth : 0;
        f->fullwidthpx = f->fullwidth / (v->unitscale ? v->unitscale : 1);
        f->digitwidth = nonzero(pxWidth(dc, "0"), 8);
        f->spacewidth = nonzero(pxWidth(dc, " "), 8);
        f->figurewidth = f->metrics && f->metrics->fixedpitch ? f->metrics->halfwidth : f->digitwidth;
        f->lineheight = tm.tmHeight;
        f->ascent = tm.tmAscent;
        f->maxwidth = tm.rest[3];
    }
    f->lineheight = nonzero(f->lineheight, 18);
    f->halfwidth = nonzero(f->halfwidth, 8);
    // The visible-space marks would be made here; the window layer makes no bitmaps from bits.

    if (old) SelectObject(dc, old);
    if (flags & FS_CURRENT) font_apply_to_view(v, f, dc);
    pushHead(v, f);
    if (windowdc && dc) ReleaseDC(v->hwnd, dc);
    return f;
}

void font_apply_to_view(HVIEW v, VIEWFONT* f, HDC dc) {
    if (!v || !f) return;
    bool own = !dc;
    if (own) dc = GetDC(v->hwnd);
    f->current = 1;
    v->curfont = f;
    v->hfont = f->handle;
    v->digitwidth = f->digitwidth;
    v->figurewidth = f->figurewidth;
    v->spacewidth = f->spacewidth;
    int32_t c = f->fullwidthpx ? f->fullwidthpx / 2 : nonzero(f->halfwidth, 8);
    v->halfwidth = v->halfwidth2 = c;
    v->fullwidth = f->fullwidthpx ? f->fullwidthpx : 2 * c;
    int32_t l = f->lineheight;
    if (v->minlineheight > l) l = v->minlineheight;
    v->lineheight = v->lineheight2 = l;
    v->ascent = f->ascent;
    v->digitwidth2 = f->digitwidth;
    v->maxwidth = f->maxwidth;
    if (dc && f->handle) SelectObject(dc, f->handle);
    view_reset_gdi_objects(v, dc);
    if (own && dc) ReleaseDC(v->hwnd, dc);
}

VIEWFONT* view_use_font(HVIEW v, VIEWFONT* f) {
    if (!v) return nullptr;
    if (v->hwnd) mac_textout_batch(v->hwnd, TOB_FLUSHNOW);
    VIEWFONT* prev = v->measurefont;
    v->measurefont = f;
    bool selects = f && !(v->printdc && v->pdfout && !(v->drawflags & 0x80)) && !v->showspdf;
    HDC pdc = paintContext(v);
    if (selects && pdc && f->handle && f->handle != v->paintfont) {
        SelectObject(pdc, f->handle);
        v->paintfont = f->handle;
    }
    return prev;
}

VIEWFONT* view_set_measure_font(HVIEW v, VIEWFONT* f) {
    if (!v) return nullptr;
    VIEWFONT* prev = v->measurefont;
    v->measurefont = f;
    return prev;
}

void font_free(HVIEW v, VIEWFONT* f) {
    if (!v || !f) return;
    if (HGDIOBJ stock = GetStockObject(1021)) {
        if (HDC pdc = paintContext(v)) {
            SelectObject(pdc, stock);
            // Remembered so that the next view_use_font selects its font again: handles are
            // cached, and a later font may get this font's handle.
            v->paintfont = static_cast<HFONT>(stock);
        }
        if (v->printdc) SelectObject(v->printdc, stock);
    }
    if (v->measurefont == f) v->measurefont = nullptr;
    if (v->curfont == f) v->curfont = nullptr;
    if (!f->fontid && f->handle) DeleteObject(f->handle);
    unlink(v, f);
    for (tagBITMAP*& b : f->marks)
        if (b) DeleteObject(b), b = nullptr;
    font_metrics_release(f->metrics);
    font_metrics_release(f->metrics2);
    font_metrics_release(f->printmetrics);
    mem_free(f);
}

HVIEW font_free_all(HVIEW v) {
    if (!v) return v;
    while (v->fontlist) font_free(v, v->fontlist);
    v->curfont = v->measurefont = nullptr;
    v->hfont = nullptr;
    return v;
}

int32_t font_char_width(HDC dc, VIEWFONT* f, const char* p, HVIEW v) {
    if (!f) return 8;
    FONTMETRICS* m = v && v->pagelayout ? font_metrics_get(v, f, 1) : f->metrics;
    if (!m) return 8;
    return chr_width(p, m, dc, f->handle);
}

int font_range_width(HVIEW v, HTEXT, const char* p, int64_t len, SIZE* out) {
    if (!out) return 0;
    VIEWFONT* f = v ? v->measurefont : nullptr;
    HDC dc = !v ? nullptr : v->pagelayout && v->printdc ? v->printdc : v->hwnd;
    int64_t sum = 0;
    for (int64_t i = 0; p && i < len;) {
        int n = std::max(1, text_chrlen(p + i));
        if (i + n > len) break;  // a character cut off by the range
        sum += font_char_width(dc, f, p + i, v);
        i += n;
    }
    out->cx = int32_t(std::min<int64_t>(sum, INT32_MAX));
    out->cy = f ? f->lineheight : 16;
    return 1;
}

int32_t view_dev_to_screen(HVIEW, int32_t n) { return n; }
int32_t view_screen_to_dev(HVIEW, int32_t n) { return n; }
int32_t view_dev_to_screen_ex(HVIEW, int32_t n) { return n; }
int32_t view_screen_to_dev_ex(HVIEW, int32_t n) { return n; }

int chr_is_narrow_unit(uint16_t u) { return u < 128 || (u >= 0xFF61 && u <= 0xFF9F) ? 1 : 0; }

int32_t bitmap_row_bytes(int32_t n) { return n > 0 ? int32_t((int64_t(n) + 7) / 8) : 0; }
