#include "draw/drawimage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "text/recfield.h"
#include "draw/drawprim.h"
#include "draw/drawrule.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "draw/pagegeom.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "markup/tagrec.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/geom.h"
#include "view/viewkind.h"

namespace {

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
HDC dc_of(HVIEW v) { return v->paintdc ? v->paintdc : v->hwnd; }

int32_t clamp_px(int64_t a) { return int32_t(std::clamp<int64_t>(a, 0, IMG_MAX_PX)); }

bool printing(HVIEW v) { return v->printjob || v->printdc; }

// The view's resolution and the screen's, in dots per inch.
int32_t view_dpi(HVIEW v) { return v->devres > 0 ? v->devres : v->logpixels > 0 ? v->logpixels : 96; }
int32_t screen_dpi(HVIEW v) { return v->logpixels > 0 ? v->logpixels : 96; }

int32_t column_px(HVIEW v, const DRAWSTATE* st) {
    if (st && st->colwidth > 0) return st->colwidth;
    const int c = v->rd.colindex;
    int32_t w = draw_column_right(v, c) - draw_column_x(v, c);
    if (w <= 0) {
        RECT r{};
        view_text_area(v, &r);
        w = v->vertical ? r.bottom - r.top : r.right - r.left;
    }
    return std::max(w, 0);
}

// A width or height attribute in px; with '%' a percentage of base. -1 when absent or unreadable.
int64_t attr_px(HTEXT rec, uint32_t id, int64_t base) {
    char* s = rec_getdup(rec, id);
    if (!s) return -1;
    char* end = nullptr;
    long long n = strtoll(s, &end, 10);
    const bool ok = end != s && n >= 0, pct = strchr(s, '%');
    free(s);
    if (!ok) return -1;
    n = std::min<long long>(n, 1000000);
    return pct ? base * n / 100 : n;
}

// A greyed strip icon shows at 30 %, unless its strip is always copied.
bool greyed_strip(HVIEW v, uint32_t flags, int copyflag) {
    if (!(flags & IMGBLIT_STRIP) || copyflag) return false;
    (void)v;
    return flags & IMGBLIT_GREYED;
}

// The box (px) an image of W x H px takes by the view's rules and the record's attributes (which
// may get the percentage stored); own: no rule sized it, it is drawn at its own size. live: the
// drawing pass, where a thumbnail makes the pen a link.
void image_box(HVIEW v, const DRAWSTATE* st, HTEXT rec, int32_t W, int32_t H, int32_t* iw, int32_t* ih, bool* outown,
               bool live) {
    const bool prt = printing(v), screenrule = (!v->printlayout && !prt) || v->pagelayout;
    const int32_t colw = column_px(v, st);
    int64_t w = W, h = H;
    bool own = false;
    if (v->rd.pagedesc || v->pdfout) {
        int32_t p = rec_getint(rec, IMGATTR_PERCENT);
        if (p <= 0) rec_setint(rec, IMGATTR_PERCENT, p = prt ? 33 : 100);
        // Page units are 1/120 point: at 100 % one bitmap pixel is one point, as the page writer
        // places it, so the row holds what the page shows.
        const int64_t k = 120;
        w = int64_t(W) * p * k / 100;
        h = int64_t(H) * p * k / 100;
    } else {
        int64_t p = 0;
        if (screenrule) {
            const int32_t dpi = rec_getint(rec, IMGATTR_DPI);
            if (dpi > 0) {
                p = prt ? int64_t(view_dpi(v)) * 100 / dpi : rec_getint(rec, IMGATTR_PERCENT);
            } else {
                p = rec_getint(rec, IMGATTR_PERCENT);
                if (p <= 0 && rec_getint(rec, IMGATTR_THUMB)) {
                    p = 50;
                    if (live) v->rd.link = 1;
                }
                if (prt && colw >= 800) p = int64_t(colw) * 100 / 800;
                if (p <= 0 && view_is_outline_kind(v) && v->lineheight < H) p = int64_t(v->lineheight) * 100 / H;
                if (p <= 0 && prt) {
                    if (v->pagelayout) {
                        p = int64_t(view_dpi(v)) * 100 / screen_dpi(v);
                    } else {
                        const int64_t k = std::max(1, view_dpi(v) / screen_dpi(v));
                        p = k * 100;
                        if (W * k > colw) {
                            p = 0;
                            for (int64_t r = k - 1; r >= 1 && !p; r--)
                                if (W * r <= colw) p = r * 100;
                            if (!p) p = W / 2 <= colw ? 50 : int64_t(colw) * 100 / W;
                        }
                    }
                }
            }
            if (p > 0) {
                w = W * p / 100;
                h = H * p / 100;
            } else {
                const int64_t aw = attr_px(rec, IMGATTR_W, colw), ah = attr_px(rec, IMGATTR_H, v->lineheight);
                if (aw >= 0 && ah >= 0) w = aw, h = ah;
                else if (aw >= 0) w = aw, h = aw * H / W;
                else if (ah >= 0) h = ah, w = ah * W / H;
                else own = true;
            }
        } else {
            p = rec_getint(rec, IMGATTR_PERCENT);
            if (p <= 0) rec_setint(rec, IMGATTR_PERCENT, int32_t(p = 100));
            w = W * p * view_dpi(v) / 100 / screen_dpi(v);
            h = H * p * view_dpi(v) / 100 / screen_dpi(v);
        }
    }
    *iw = clamp_px(w);
    *ih = clamp_px(h);
    *outown = own;
}

// Sizes of the image files lines have measured, by path, with the file's time and length they
// were read at: measuring a row must not decode its pictures every time.
struct KnownSize {
    int64_t mtime, bytes;
    int32_t w, h;
};
std::mutex g_sizemu;
std::map<std::string, KnownSize> g_sizes;
constexpr size_t kMaxKnownSizes = 512;

bool bitmap_size(const char* file, int32_t* w, int32_t* h) {
    struct stat sb {};
    const bool stated = stat(file, &sb) == 0;
    const int64_t mtime = stated ? int64_t(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec : 0;
    if (stated) {
        std::lock_guard<std::mutex> lock(g_sizemu);
        auto it = g_sizes.find(file);
        if (it != g_sizes.end() && it->second.mtime == mtime && it->second.bytes == int64_t(sb.st_size)) {
            *w = it->second.w;
            *h = it->second.h;
            return *w > 0 && *h > 0;
        }
    }
    tagBITMAP* b = mac_load_image_file(file);
    *w = b && b->image ? b->width : 0;
    *h = b && b->image ? b->height : 0;
    if (b) DeleteObject(b);
    if (stated) {
        std::lock_guard<std::mutex> lock(g_sizemu);
        if (g_sizes.size() >= kMaxKnownSizes) g_sizes.clear();
        g_sizes[file] = KnownSize{mtime, int64_t(sb.st_size), *w, *h};
    }
    return *w > 0 && *h > 0;
}

}  // namespace

int draw_image_extent(HVIEW v, const char* tag, int32_t* along, int32_t* across) {
    if (along) *along = 0;
    if (across) *across = 0;
    if (!v || !tag || !along || !across || v->showspdf || v->pdftext) return 0;
    HTEXT rec = tag_link_text(v, tag);
    if (!rec) return 0;
    int32_t W = 0, H = 0;
    char* file = rec_getdup(rec, IMGATTR_FILE);
    const bool ok = file && *file && !draw_image_is_url(file) && bitmap_size(file, &W, &H);
    free(file);
    if (ok) {
        draw_image_default_percent(v, rec);
        bool own = false;
        int32_t iw = 0, ih = 0;
        image_box(v, nullptr, rec, W, H, &iw, &ih, &own, false);
        *along = v->vertical ? ih : iw;
        *across = v->vertical ? iw : ih;
    }
    text_free(rec);
    return ok && *along > 0 ? 1 : 0;
}

int draw_image_scaling(HVIEW v) { return v && (v->imagezoom || (v->zoom >= 1 && v->zoom <= 99)); }

int32_t draw_image_fit_percent(HVIEW v, const int32_t size[2]) {
    if (!v || !size || size[0] <= 0 || size[1] <= 0) return 100;
    RECT r{};
    view_text_area(v, &r);
    const int64_t cw = r.right - r.left, ch = r.bottom - r.top;
    const int64_t pw = cw * 100 / size[0], ph = ch * 100 / size[1];
    switch (v->imagefit) {
    case 2: return int32_t(std::min<int64_t>(pw, INT32_MAX));
    case 3: return int32_t(std::min<int64_t>(ph, INT32_MAX));
    case 4: return int32_t(std::min<int64_t>(std::min(pw, ph), INT32_MAX));
    default: return 100;
    }
}

void draw_image_default_percent(HVIEW v, HTEXT rec) {
    if (!v || !rec) return;
    if (!rec_getint(rec, IMGATTR_PERCENT)) {
        const int p = v->imagezoom == 1 ? 50 : v->imagezoom == 3 ? 33 : v->imagezoom == 4 ? 25 : 0;
        if (p) rec_setint(rec, IMGATTR_PERCENT, p);
    }
    if (v->zoom >= 1 && v->zoom <= 99) {
        const int32_t p = rec_getint(rec, IMGATTR_PERCENT);
        rec_setint(rec, IMGATTR_PERCENT, (p > 0 ? p : 100) * v->zoom / 100);
    }
}

int draw_image_is_url(const char* name) {
    if (!name) return 0;
    if (!strncmp(name, "qk://", 5)) return 0;
    const char* c = strstr(name, "://");
    if (!c || c == name) return 0;
    for (const char* p = name; p < c; p++)
        if (!(isalnum(uint8_t(*p)) || *p == '+' || *p == '-' || *p == '.')) return 0;
    return 1;
}

void draw_image_blit(HVIEW v, tagBITMAP* b, int32_t w, int32_t h, uint32_t flags, int kind, int32_t sw, int32_t sh,
                     int32_t index, int copyflag) {
    if (!v || !b || !b->image || w <= 0 || h <= 0) return;
    if (v->rd.capture || v->hidedraw || v->rd.cellclip == CELLCLIP_HIDDEN) return;
    HDC dc = dc_of(v);
    if (!dc) return;
    if (flags & IMGBLIT_VERTICAL) std::swap(w, h);
    const int32_t s = scale_of(v);
    int32_t xu = v->drawcurx;
    if (v->zoom) xu += 1;
    const bool strip = flags & IMGBLIT_STRIP;
    int32_t sx = 0;
    if (strip) {
        if (index < 1 || int64_t(index) * w > b->width) return;
        sx = (index - 1) * w;
    }
    const int32_t lh = v->drawheight;
    const int32_t top = v->drawtop + v->rd.textofs + v->rd.spaceabove;
    const int32_t area = lh - v->drawgap - v->rd.spaceabove - v->rd.spacebelow;
    const int32_t diff = area - h;
    int32_t ofs;
    if (h < lh) {
        ofs = (flags & IMGBLIT_TOP) ? 0 : (flags & IMGBLIT_CENTRE) ? diff / 2 : diff;
        if (ofs < 0) ofs = 0;
        // The text area beside the picture is background, across its width.
        DRAWBRUSH bg(v);
        const int32_t x2 = xu + w * s;
        if (ofs > 0) draw_view_rect(v, xu, top, x2, top + ofs, 0);
        if (top + ofs + h < top + area) draw_view_rect(v, xu, top + ofs + h, x2, top + area, 0);
    } else {
        ofs = strip ? (lh - h) / 2 - v->rd.textofs : diff;
    }
    const int32_t x = draw_zoom(v, xu / s), y = draw_zoom(v, top + ofs);
    HGDIOBJ old = SelectObject(dc, b);
    if (sw > 0 && sh > 0)
        mac_draw_bitmap_alpha(dc, x, y, draw_zoom(v, w), draw_zoom(v, h), dc, sx, 0, 0, 0, kind);
    else
        BitBlt(dc, x, y, w, h, dc, sx, 0, greyed_strip(v, flags, copyflag) ? 3 : 0);
    draw_unselect(dc, old, b);
}

void draw_image(HVIEW v, DRAWSTATE* st) {
    if (!v || !st) return;
    HTEXT rec = nullptr;
    if (st->image_name) {
        rec = rec_new();
        if (rec) {
            rec_settext(rec, IMGATTR_FILE, st->image_name);
            const char* base = st->image_name;
            for (const char* p = base; *p; p++)
                if (*p == '/' || *p == '\\') base = p + 1;
            rec_settext(rec, IMGATTR_NAME, base);
        }
    } else if (st->image_tag) {
        rec = tag_link_text(v, st->image_tag);
    }
    draw_image_record(v, st, rec);
}

void draw_image_record(HVIEW v, DRAWSTATE* st, HTEXT rec) {
    if (!v || !st) {
        if (rec) text_free(rec);
        return;
    }
    tagBITMAP* b = nullptr;
    if (rec) {
        if (v->showspdf || v->pdftext) {
            // PDF pages give no bitmap until a PDF reader exists.
            if (v->rd.drawing) rec_setint(rec, IMGATTR_RENDER, 1);
        } else {
            char* file = rec_getdup(rec, IMGATTR_FILE);
            if (file && *file && !draw_image_is_url(file)) b = mac_load_image_file(file);
            free(file);
        }
        draw_image_default_percent(v, rec);
    }
    const int32_t W = b && b->image ? b->width : 0, H = b && b->image ? b->height : 0;
    const int32_t s = scale_of(v);
    if (W > 0 && H > 0) {
        bool own = false;
        int32_t iw = 0, ih = 0;
        image_box(v, st, rec, W, H, &iw, &ih, &own, true);
        const int32_t along = v->vertical ? ih : iw, across = v->vertical ? iw : ih;
        if (v->rd.drawing) {
            const uint32_t flags = (v->vertical ? uint32_t(IMGBLIT_VERTICAL) : 0u) | (st->image_name ? uint32_t(IMGBLIT_NAMED) : 0u);
            if (!v->rd.pagedesc && !v->pdfout) {
                DRAWBRUSH bg(v);
                view_fill_text_band(v, v->drawcurx, v->drawcurx + int32_t(int64_t(along) * s));
            }
            if (draw_pdf_doc(v)) {
                // On the line's baseline: the picture's top is its height above it.
                const int32_t top = v->drawtop + std::max(0, v->rd.ascent - across);
                text_road(pdf_roads.draw_image, v, v->drawcurx / s, top, b, rec);
            } else if (!v->rd.pagedesc && !v->pdfout) {
                draw_image_blit(v, b, iw, ih, flags, 1, own ? 0 : W, own ? 0 : H);
            }
        } else {
            // The measuring passes make the line hold the picture: spacing out, grow, spacing back.
            const int32_t above = std::max(0, v->rd.spaceabove), below = std::max(0, v->rd.spacebelow);
            int32_t ascent = v->rd.ascent - above;
            if (ascent < across) {
                const int32_t descent = std::max(0, v->rd.descent), gap = std::max(0, v->drawgap);
                ascent = across;
                v->rd.ascent = ascent + above;
                v->drawheight = int32_t(std::min<int64_t>(int64_t(ascent) + descent + gap + above + below, UINT16_MAX));
            }
        }
        v->drawcurx += int32_t(std::min<int64_t>(int64_t(along) * s, INT32_MAX - int64_t(v->drawcurx)));
    }
    if (b) DeleteObject(b);
    if (rec) text_free(rec);
    st->image_tag = nullptr;
    st->image_at = nullptr;
}
