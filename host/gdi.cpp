#include "host/gdi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/code.h"
#include "base/mem.h"
#include "base/wstr.h"
#include "host/iconres.h"
#include "host/roads.h"
#include "text/roads.h"
#include "host/wnd.h"
#include "platform/platform.h"

tagHFONT* mac_font_list = nullptr;

namespace {

bool usable(HWND w) { return w && !(w->bits2 & WND2_DESTROYED); }
bool painting(HWND w) { return usable(w) && (w->bits1 & WND1_PAINTSTATE) != 0; }

uint32_t tagOf(HGDIOBJ o) { return o ? *static_cast<const uint32_t*>(o) : 0; }

// UTF-8 of at most max units of a 0-terminated UTF-16 string; a lone surrogate becomes U+FFFD.
pf::Utf8 utf8Of(const uint16_t* w, int max = 32) {
    pf::Utf8 out;
    for (int i = 0; w && i < max && w[i]; i++) {
        char32_t c = w[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < max && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool faceEq(const uint16_t* a, const uint16_t* b) {
    for (int i = 0; i < 32; i++) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

void faceCopy(uint16_t* dst, const uint16_t* src) {
    int i = 0;
    for (; i < 31 && src[i]; i++) dst[i] = src[i];
    for (; i < 32; i++) dst[i] = 0;
}

bool faceHas(const uint16_t* face, char16_t unit) {
    for (int i = 0; i < 32 && face[i]; i++)
        if (face[i] == unit) return true;
    return false;
}

}  // namespace

// ---------------- device context ----------------

HDC GetDC(HWND w) { return w; }
int ReleaseDC(HWND, HDC) { return 1; }
int DeleteDC(HDC) { return 0; }
HDC mac_identity(HDC dc) { return dc; }

HDC BeginPaint(HWND w, PAINTSTRUCT* ps) {
    if (ps) {
        std::memset(ps, 0, sizeof *ps);
        ps->hdc = w;
        if (w) {
            ps->rcPaint = w->paint;
            ps->fErase = (w->bits1 & WND1_WHOLEPAINT) ? 1 : 0;
        }
    }
    return w;
}

int EndPaint(HWND, const PAINTSTRUCT*) { return 0; }

int mac_has_view(HWND w) { return usable(w) && w->nsview ? 1 : 0; }

int mac_set_update_rect(HWND w, const RECT* r) {
    if (!mac_has_view(w)) return 0;
    if (w->update.left == w->update.right && r)
        w->update = *r;
    else
        w->update = w->full;
    return 1;
}

int GetDeviceCaps(HDC, int index) { return index == 88 || index == 90 ? 72 : 0; }

int SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return 0;
    if (previous) *previous = {dc->vpx, dc->vpy};
    dc->vpx = x;
    dc->vpy = y;
    return 1;
}

int mac_reset_view_scale(HDC dc) {
    if (!dc) return 0;
    dc->zoom = 0;
    dc->vpx = dc->vpy = 0;
    return 1;
}

int SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r) return 0;
    *r = {left, top, right, bottom};
    return 1;
}

int StartPage(HDC) { return 1; }
int EndPage(HDC) { return 1; }
int EndDoc(HDC) { return 1; }

// ---------------- colours and modes ----------------

uint32_t SetTextColor(HDC dc, uint32_t c) {
    if (!dc) return 0;
    uint32_t old = dc->textcolor;
    dc->textcolor = c;
    return old;
}
uint32_t GetTextColor(HDC dc) { return dc ? dc->textcolor : 0; }

uint32_t SetBkColor(HDC dc, uint32_t c) {
    if (!dc) return 0;
    uint32_t old = dc->textbkcolor;
    dc->textbkcolor = c;
    return old;
}
uint32_t GetBkColor(HDC dc) { return dc ? dc->textbkcolor : 0; }

int SetBkMode(HDC dc, int mode) {
    if (dc) {
        if (mode == 2)
            dc->bits2 |= WND2_OPAQUEBK;
        else
            dc->bits2 &= ~WND2_OPAQUEBK;
    }
    return mode;
}
int GetBkMode(HDC dc) { return dc && (dc->bits2 & WND2_OPAQUEBK) ? 2 : 1; }

namespace {
uint32_t sys_color(int i) { return host_roads.sys_color ? host_roads.sys_color(i) : 0; }
}  // namespace

uint32_t GetSysColor(int index) {
    switch (index) {
    case 1: return sys_color(0);
    case 2: return sys_color(1);
    case 4: return sys_color(2);
    case 9: return sys_color(3);
    case 5:
    case 8:
    case 10: return 0xFFFFFF;
    case 7:
    case 11: return 0x00DCAA5A;
    default: return 0;
    }
}

// ---------------- objects ----------------

HPEN CreatePen(int, int width, uint32_t color) {
    auto* p = static_cast<tagPEN*>(mem_zalloc(sizeof(tagPEN)));
    if (!p) return nullptr;
    *p = {GDI_PEN, width, color};
    return p;
}

HBRUSH CreateSolidBrush(uint32_t color) {
    auto* b = static_cast<tagBRUSH*>(mem_zalloc(sizeof(tagBRUSH)));
    if (!b) return nullptr;
    *b = {GDI_BRUSH, 0, color};
    return b;
}

namespace {

HGDIOBJ makeStock(int id) {
    switch (id) {
    case 1001: return CreatePen(0, 0, 0);
    case 1002: return CreatePen(0, 1, 0);
    case 1011: return CreateSolidBrush(0xFFFFFF);
    case 1012: {
        HBRUSH b = CreateSolidBrush(0);
        if (b) b->flags |= BRUSH_HOLLOW;
        return b;
    }
    case 1013: return CreateSolidBrush(0x808080);
    case 1021:
    case 1022:
    case 1023: {
        LOGFONT lf{};
        lf.lfHeight = 9;
        return CreateFontIndirect(&lf);
    }
    default: return nullptr;
    }
}

constexpr int kStockIds[] = {1001, 1002, 1011, 1012, 1013, 1021, 1022, 1023};
HGDIOBJ g_stock[std::size(kStockIds)];

bool isStock(HGDIOBJ o) {
    for (HGDIOBJ s : g_stock)
        if (s && s == o) return true;
    return false;
}

}  // namespace

// Stock objects are made once and shared; deleting one does nothing, as callers may well try.
HGDIOBJ GetStockObject(int id) {
    for (size_t i = 0; i < std::size(kStockIds); i++) {
        if (kStockIds[i] != id) continue;
        if (!g_stock[i]) g_stock[i] = makeStock(id);
        return g_stock[i];
    }
    return nullptr;
}

std::optional<pf::Font> mac_nsfont_for_face(const uint16_t* face, double size, uint32_t flags) {
    if (size == 0) size = 1;
    if (size < 0) size = -size;
    static const uint16_t empty[1] = {0};
    if (!face) face = empty;
    pf::Utf8 name = utf8Of(face);
    if (flags & 1) {
        if (faceHas(face, u'\u660E') || name.find("Mincho") != pf::Utf8::npos)
            name = "YuMincho";
        else if (flags & 0x10)
            name = "YuGothic";
        else
            name = "Andale Mono";
    }
    // An unknown face takes the face views use by default, vertical when it asked so.
    const char* fallback = !name.empty() && name[0] == '@' ? "@ＭＳ ゴシック" : "ＭＳ ゴシック";
    for (const char* n : {name.c_str(), fallback, "HiraKakuProN-W6", "Times-Roman", "Helvetica-BoldOblique"})
        if (std::optional<pf::Font> f = pf::Font::named(n, size)) return f;
    return std::nullopt;
}

namespace {

bool boldOf(const tagHFONT* f) { return f->reserved[3] >= 600; }  // lfWeight
bool italicOf(const tagHFONT* f) { return f->bytes[0] != 0; }     // lfItalic
bool verticalOf(const tagHFONT* f) { return f->reserved[1] == 2700 || f->reserved[1] == 900; }  // lfEscapement

// The platform font of the record at a size, with its weight and slant.
std::optional<pf::Font> platformFont(const tagHFONT* f, double size, uint32_t flags) {
    std::optional<pf::Font> nf = mac_nsfont_for_face(f->face, size, flags | (verticalOf(f) ? 0x10 : 0));
    if (nf && (boldOf(f) || italicOf(f))) nf = nf->withTraits(boldOf(f), italicOf(f));
    return nf;
}

// Every field of a request that changes the font it gives.
bool sameRequest(const tagHFONT* f, const LOGFONT* rq) {
    return faceEq(f->keyface, rq->lfFaceName) && f->height == rq->lfHeight &&
           std::memcmp(f->reserved, &rq->lfWidth, sizeof f->reserved) == 0 &&
           std::memcmp(f->bytes, &rq->lfItalic, 3) == 0 && f->flags == (rq->lfFlags & LF_SUBSTITUTE);
}

}  // namespace

int32_t mac_font_height(const pf::Font& font) {
    return int32_t(font.measure(u"\u25A1gM", 0).h + 1);
}

HFONT CreateFontIndirect(const LOGFONT* rq) {
    if (!rq) return nullptr;
    for (tagHFONT* f = mac_font_list; f; f = f->next)
        if (sameRequest(f, rq)) return f;
    auto* f = static_cast<tagHFONT*>(mem_zalloc(sizeof(tagHFONT)));
    if (!f) return nullptr;
    f->bytewidths = static_cast<int32_t*>(std::calloc(256, sizeof(int32_t)));
    f->widewidths = static_cast<int32_t*>(std::calloc(65536, sizeof(int32_t)));
    if (!f->bytewidths || !f->widewidths) {
        std::free(f->bytewidths);
        std::free(f->widewidths);
        mem_free(f);
        return nullptr;
    }
    faceCopy(f->face, rq->lfFaceName);
    f->tag = GDI_FONT;
    f->height = rq->lfHeight;
    f->flags = rq->lfFlags & LF_SUBSTITUTE;
    std::memcpy(f->reserved, &rq->lfWidth, sizeof f->reserved);
    std::memcpy(f->bytes, &rq->lfItalic, sizeof f->bytes);
    if (std::optional<pf::Font> nf = platformFont(f, f->height, (f->flags & LF_SUBSTITUTE) ? 1 : 0))
        f->font = new pf::Font(*nf);
    faceCopy(f->keyface, f->face);
    f->lineheight = 0;
    f->next = mac_font_list;
    if (mac_font_list) mac_font_list->prev = f;
    mac_font_list = f;
    return f;
}

int mac_font_count() {
    int n = 0;
    for (tagHFONT* f = mac_font_list; f; f = f->next) n++;
    return n;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ o) {
    if (!dc || !o) return nullptr;
    HGDIOBJ old = nullptr;
    switch (tagOf(o)) {
    case GDI_BRUSH:
        old = dc->selbrush;
        dc->selbrush = static_cast<tagBRUSH*>(o);
        return old;
    case GDI_PEN:
        old = dc->selpen;
        dc->selpen = static_cast<tagPEN*>(o);
        return old;
    case GDI_BITMAP:
        old = dc->selbitmap;
        dc->selbitmap = static_cast<tagBITMAP*>(o);
        return old;
    case GDI_FONT: {
        old = dc->selfont;
        auto* f = static_cast<tagHFONT*>(o);
        dc->selfont = f;
        delete dc->zoomedfont;
        dc->zoomedfont = nullptr;
        dc->zoomedlineheight = 0;
        if (dc->zoom) {
            uint32_t flags = ((f->flags & LF_SUBSTITUTE) ? 1 : 0) | ((dc->bits2 & WND2_VERTICAL) ? 0x10 : 0);
            if (std::optional<pf::Font> z = platformFont(f, double(int64_t(f->height) * dc->zoom / 1000), flags)) {
                dc->zoomedfont = new pf::Font(*z);
                dc->zoomedlineheight = mac_font_height(*z);
            }
        }
        return old;
    }
    default: return nullptr;
    }
}

int DeleteObject(HGDIOBJ o) {
    if (!o) return 0;
    if (isStock(o)) return 1;
    // An object still selected somewhere is deselected first, so no context draws with freed memory.
    for (HWND p = mac_window_list; p; p = p->next) {
        if (p->selbrush == o) p->selbrush = nullptr;
        if (p->selpen == o) p->selpen = nullptr;
        if (p->selbitmap == o) p->selbitmap = nullptr;
    }
    switch (tagOf(o)) {
    case GDI_FONT: return 1;  // fonts stay in the cache
    case GDI_BITMAP:
        delete static_cast<tagBITMAP*>(o)->image;
        mem_free(static_cast<tagBITMAP*>(o)->bits);
        break;
    default: break;
    }
    mem_free(o);
    return 1;
}

int GetObject(HGDIOBJ o, int size, void* out) {
    if (!o || tagOf(o) != GDI_BITMAP || size != 32 || !out) return 0;
    auto* b = static_cast<tagBITMAP*>(o);
    unsigned char rec[32] = {};
    uint32_t magic = 0x082A7004;
    int32_t w = 0, h = 0;
    if (b->image) {
        pf::Size s = b->image->size();
        w = int32_t(s.w), h = int32_t(s.h);
    }
    uint16_t four = 4;
    std::memcpy(rec, &magic, 4);
    std::memcpy(rec + 8, &w, 4);
    std::memcpy(rec + 12, &h, 4);
    std::memcpy(rec + 20, &four, 2);
    std::memcpy(out, rec, 32);
    return 1;
}

// ---------------- bitmaps ----------------

namespace {

// A "qk://" path names a file of the bundle resources; one that is not there stays as it is
// and reads as no image.
pf::Utf8 resolved(const pf::Utf8& path) {
    constexpr char kBundle[] = "qk://";
    if (path.rfind(kBundle, 0) != 0) return path;
    const pf::Utf8 rest = path.substr(sizeof kBundle - 1);
    const size_t dot = rest.rfind('.');
    const size_t slash = rest.rfind('/');
    const bool typed = dot != pf::Utf8::npos && dot > 0 && (slash == pf::Utf8::npos || dot > slash);
    std::optional<pf::Utf8> file = pf::paths::resource(typed ? rest.substr(0, dot) : rest, typed ? rest.substr(dot + 1) : "");
    return file ? *file : path;
}

}  // namespace

HBITMAP mac_load_image_file(const char* path) {
    auto* b = static_cast<tagBITMAP*>(mem_zalloc(sizeof(tagBITMAP)));
    if (!b) return nullptr;
    b->tag = GDI_BITMAP;
    uint16_t* wide = path ? code_mbtowdup(path) : nullptr;
    if (wide) {
        std::optional<pf::Image> im = pf::Image::fromFile(resolved(utf8Of(wide, INT32_MAX)));
        mem_free(wide);
        if (im) {
            b->image = new pf::Image(*im);
            pf::Size s = im->size();
            b->width = int32_t(s.w);
            b->height = int32_t(s.h);
        }
    }
    return b;
}

HBITMAP LoadBitmap(HINSTANCE, int id) { return mac_load_icon_resource(id, 0); }

namespace {

int drawBitmap(HDC dc, int x, int y, int width, int height, HDC src, int sx, int sy, uint32_t op, bool scale) {
    if (!painting(dc) || !src || !src->selbitmap || !src->selbitmap->image) return 0;
    pf::Graphics* g = pf::Graphics::current();
    if (!g) return 0;
    double fraction = op == 3 ? 0.3 : op == 4 ? 0.8 : 1.0;
    const pf::Image& image = *src->selbitmap->image;
    std::optional<pf::Image> scaled;
    if (scale) {
        scaled = image.scaled({double(width), double(height)});
        if (!scaled) return 0;
    }
    int h = scale ? height : src->selbitmap->height;
    pf::Point at{double(x + dc->insetl + dc->vpx), double(dc->height - (y + h) - dc->insett - dc->vpy)};
    g->drawImage(scaled ? *scaled : image, at, {double(sx), double(sy), double(width), double(height)}, fraction);
    return 0;
}

}  // namespace

int BitBlt(HDC dc, int x, int y, int width, int height, HDC src, int sx, int sy, uint32_t op) {
    return drawBitmap(dc, x, y, width, height, src, sx, sy, op, false);
}

int mac_draw_bitmap_alpha(HDC dc, int x, int y, int width, int height, HDC src, int sx, int sy, int, int, int kind) {
    return drawBitmap(dc, x, y, width, height, src, sx, sy, uint32_t(kind), true);
}

void mac_test_icon() {
    std::optional<pf::Utf8> path = pf::paths::resource("icon", "bmp");
    HBITMAP b = path ? mac_load_image_file(path->c_str()) : nullptr;
    text_message(b && b->image ? "icon.bmp: loaded" : "icon.bmp: cannot be loaded");
    if (b) DeleteObject(b);
}

int mac_bitmap_bits(HBITMAP b, BITMAPBITS* out) {
    if (!b || !out) return 0;
    if (!b->bits && b->image) {
        std::vector<uint32_t> px = b->image->pixels();
        pf::Size s = b->image->size();
        const int32_t w = int32_t(s.w), h = int32_t(s.h);
        if (px.empty() || size_t(w) * size_t(h) != px.size()) return 0;
        // 32-bit rows from the bottom up, blue first, as the window system keeps them.
        const int64_t n = int64_t(w) * 4 * h;
        auto* bits = static_cast<unsigned char*>(mem_zalloc(size_t(n)));
        if (!bits) return 0;
        for (int32_t y = 0; y < h; y++) {
            unsigned char* row = bits + int64_t(h - 1 - y) * w * 4;
            for (int32_t x = 0; x < w; x++) {
                uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
                row[x * 4] = uint8_t(p);
                row[x * 4 + 1] = uint8_t(p >> 8);
                row[x * 4 + 2] = uint8_t(p >> 16);
                row[x * 4 + 3] = uint8_t(p >> 24);
            }
        }
        b->bits = bits;
        b->nbytes = n;
        b->widthbytes = w * 4;
        b->planes = 1;
        b->bitspixel = 32;
    }
    if (!b->bits) return 0;
    *out = {b->width, b->height, b->widthbytes, b->planes, b->bitspixel, b->bits, b->nbytes};
    return 1;
}

HBITMAP mac_create_bitmap(int32_t width, int32_t height, int planes, int bitspixel, int32_t widthbytes,
                          const void* bits, int64_t n) {
    if (n < 0 || (n && !bits)) return nullptr;
    auto* b = static_cast<tagBITMAP*>(mem_zalloc(sizeof(tagBITMAP)));
    if (!b) return nullptr;
    b->tag = GDI_BITMAP;
    b->bits = static_cast<unsigned char*>(mem_zalloc(size_t(n ? n : 1)));
    if (!b->bits) {
        mem_free(b);
        return nullptr;
    }
    if (n) std::memcpy(b->bits, bits, size_t(n));
    b->nbytes = n;
    b->width = width;
    b->height = height;
    b->widthbytes = widthbytes;
    b->planes = uint16_t(planes);
    b->bitspixel = uint16_t(bitspixel);
    return b;
}
