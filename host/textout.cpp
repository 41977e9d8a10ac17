#include "host/textout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "host/winview.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textadd.h"
#include "host/viewhost.h"

namespace {

bool usable(HWND w) { return w && !(w->bits2 & WND2_DESTROYED); }
bool painting(HWND w) { return usable(w) && (w->bits1 & WND1_PAINTSTATE) != 0; }
bool vertical(HWND w) { return (w->bits2 & WND2_VERTICAL) != 0; }
bool band(HWND w) { return (w->bits1 & WND1_BANDDRAW) != 0; }
// Top-level windows keep a position scale of 0; they measure and draw in whole pixels.
int32_t scaleOf(HWND w) { return w->posscale ? w->posscale : 1; }
int32_t zoomed(HWND w, int32_t v) { return w->zoom ? int32_t(int64_t(v) * w->zoom / 1000) : v; }

pf::Color colorOf(uint32_t c) { return *mac_nscolor(c); }

const pf::Font* defaultFont(HWND w) { return w->font; }

void fill(double x, double y, double width, double height, uint32_t color) {
    if (pf::Graphics* g = pf::Graphics::current()) g->fillRect({x, y, width, height}, colorOf(color));
}

struct RunLine {
    int64_t count;
    uint32_t color;
    bool hasbk;
    uint32_t bk;
};

std::vector<RunLine> parseRuns(HTEXT t) {
    std::vector<RunLine> out;
    std::string s(text_cstr(t), size_t(text_len(t)));
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string line = s.substr(i, e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        RunLine r{0, 0, false, 0};
        char* p = line.data();
        char* q = nullptr;
        r.count = std::strtoll(p, &q, 10);
        if (q && *q == '\t') {
            r.color = uint32_t(std::strtoul(q + 1, &q, 10));
            if (q && *q == '\t') {
                r.hasbk = true;
                r.bk = uint32_t(std::strtoul(q + 1, &q, 10));
            }
        }
        out.push_back(r);
        i = e + 1;
    }
    return out;
}

void flush(HWND w) {
    if (!w->batchtext || !w->batchruns || text_len(w->batchtext) == 0) return;
    pf::Graphics* g = pf::Graphics::current();
    if (g) {
        int64_t bytes = text_len(w->batchtext);
        const char* raw = text_cstr(w->batchtext);
        pf::TextLine line;
        line.text.resize(size_t(bytes / 2));
        std::memcpy(line.text.data(), raw, line.text.size() * 2);
        if (!line.text.empty()) {
            const pf::Font* f = w->zoomedfont ? w->zoomedfont : mac_selected_nsfont(w);
            if (f) line.font = *f;
            line.foreground = colorOf(w->textcolor);
            size_t s = 0, n = line.text.size();
            bool first = true;
            for (const RunLine& r : parseRuns(w->batchruns)) {
                size_t c = size_t(std::max<int64_t>(0, r.count));
                line.foregroundRuns.push_back({s, c, colorOf(r.color)});
                if (r.hasbk && r.bk != w->bkcolor) {
                    line.backgroundRuns.push_back({s, c, colorOf(r.bk)});
                    if (first && s + c < n) line.backgroundRuns.push_back({s + c, n - (s + c), colorOf(w->bkcolor)});
                }
                first = false;
                s += c;
            }
            int32_t L = w->zoom ? w->zoomedlineheight : mac_line_height(w);
            double sc = scaleOf(w);
            pf::Point at;
            pf::TextMode mode;
            if (w->bits2 & WND2_ROTATED) {
                double o = double(w->bandend - w->bandstart) / 2 / sc;
                if (w->zoom) o = o * w->zoom / 1000;
                at = {o - w->batchy - L * 135.0 / 100, w->batchx / sc + L * 2.0 / 5};
                mode = pf::TextMode::RotatedRun;
            } else if (vertical(w)) {
                at = {w->batchx / sc, double(mac_baseline(w) + w->batchy)};
                mode = pf::TextMode::VerticalUpright;
            } else {
                at = {w->batchx / sc, w->height - w->batchy - L * 4.0 / 5};
                mode = pf::TextMode::Horizontal;
            }
            g->drawTextLine(line, at, mode);
        }
    }
    text_clear(w->batchtext);
    text_clear(w->batchruns);
}

// Width caches are shared by every window that selects the font, whatever its position scale, so
// they hold thousandths of a pixel and each window converts to its own units. In whole pixels
// (scale 1) the truncated thousandths truncate to the truncated pixel width.
constexpr int32_t kCacheScale = 1000;

int32_t measureThousandths(HWND w, const pf::Font* f, char16_t unit, bool byte) {
    if (f) return int32_t(f->measure(std::u16string(1, unit), 0).w * kCacheScale);
    int32_t h = w->selfont ? std::abs(w->selfont->height) : 0;
    if (!h) h = 8;
    return byte ? int32_t(int64_t(h) * kCacheScale * 70 / 100) : h * kCacheScale;
}

int64_t inWindowUnits(HWND w, int32_t thousandths) {
    int32_t sc = scaleOf(w);
    return sc == kCacheScale ? thousandths : int64_t(thousandths) * sc / kCacheScale;
}

}  // namespace

// ---------------- measuring ----------------

int32_t mac_line_height(HDC dc) {
    if (!usable(dc)) return 0;
    if (tagHFONT* f = dc->selfont) {
        if (!f->lineheight && f->font) f->lineheight = mac_font_height(*f->font);
        return f->lineheight;
    }
    if (!dc->lineheight && dc->font) dc->lineheight = mac_font_height(*dc->font);
    return dc->lineheight;
}

int GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    int32_t h = mac_line_height(dc);
    if (!tm) return 0;
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = h;
    tm->tmAscent = h * 3 / 4;
    tm->tmDescent = h - tm->tmAscent;
    return 1;
}

const pf::Font* mac_selected_nsfont(HDC dc) {
    if (!dc) return nullptr;
    if (dc->selfont && dc->selfont->font) return dc->selfont->font;
    return defaultFont(dc);
}

int32_t mac_baseline(HDC dc) {
    if (!dc) return 0;
    return (dc->zoom ? dc->zoomedlineheight : mac_line_height(dc)) * 55 / 100;
}

int GetTextExtentPoint(HDC dc, const char* s, int len, SIZE* size) {
    if (!size) return 0;
    size->cx = 0;
    size->cy = mac_line_height(dc);
    if (!usable(dc) || !s || len <= 0) return 1;
    tagHFONT* f = dc->selfont;
    const pf::Font* nf = mac_selected_nsfont(dc);
    int64_t total = 0;
    int64_t i = 0;
    while (i < len) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            int32_t v = f && f->bytewidths ? f->bytewidths[b] : 0;
            if (!v) {
                v = measureThousandths(dc, nf, char16_t(b), true);
                if (f && f->bytewidths) f->bytewidths[b] = v;
            }
            total += inWindowUnits(dc, v);
            i++;
            continue;
        }
        // Looked at through a padded copy: the length may end inside a character.
        char ch[4] = {};
        for (int k = 0; k < 3 && i + k < len; k++) ch[k] = s[i + k];
        int64_t cl = std::max(1, code_charlen(ch));
        if (cl > len - i) break;  // a character cut off by the length
        uint16_t u = 0;
        int64_t n = code_mbtow(ch, cl, &u, 1);
        i += cl;
        if (n != 1 || u == 0x3099 || u == 0x309A) continue;
        if (u >= 0xD800 && u < 0xDC00 && i + 3 <= len) {
            // A surrogate pair is two three-byte forms: measured together, since each half
            // alone is an unknown character. Pairs are not cached (the cache is per unit).
            uint16_t lo = 0;
            if (code_charlen(s + i) == 3 && code_mbtow(s + i, 3, &lo, 1) == 1 && lo >= 0xDC00 && lo < 0xE000) {
                i += 3;
                const char16_t pair[] = {char16_t(u), char16_t(lo), 0};
                int32_t v = nf ? int32_t(nf->measure(pair, 0).w * kCacheScale)
                               : measureThousandths(dc, nf, char16_t(u), false);
                total += inWindowUnits(dc, v);
                continue;
            }
        }
        int32_t v = f && f->widewidths ? f->widewidths[u] : 0;
        if (!v) {
            v = measureThousandths(dc, nf, char16_t(u), false);
            if (f && f->widewidths) f->widewidths[u] = v;
        }
        total += inWindowUnits(dc, v);
    }
    size->cx = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    return 1;
}

// ---------------- text output ----------------

void mac_textout_batch(HDC dc, uint32_t op) {
    if (!usable(dc)) return;
    if (op == TOB_OPEN) {
        dc->bits2 |= WND2_BATCH;
        if (!dc->batchtext) dc->batchtext = text_new();
        if (!dc->batchruns) dc->batchruns = text_new();
        return;
    }
    if (op != TOB_FLUSH && op != TOB_END && op != TOB_ENDROTATED && op != TOB_FLUSHNOW) return;
    if (!(dc->bits2 & WND2_BATCH)) return;
    flush(dc);
    if (op == TOB_END) {
        dc->bits2 &= ~WND2_BATCH;
        text_free(dc->batchtext);
        text_free(dc->batchruns);
        dc->batchtext = dc->batchruns = nullptr;
    } else if (op == TOB_ENDROTATED) {
        dc->bits2 &= ~WND2_ROTATED;
    }
}

int TextOut(HDC dc, int x, int y, uint32_t, const RECT*, const uint16_t* s, int count) {
    if (!painting(dc) || !(dc->bits2 & WND2_BATCH) || !dc->batchtext || !dc->batchruns) return 0;
    if (count < 0 || (!s && count)) return 0;
    if (text_len(dc->batchtext) == 0) {
        dc->batchx = zoomed(dc, x) + (dc->insetl + dc->vpx) * scaleOf(dc);
        dc->batchy = zoomed(dc, y) + dc->insett + dc->vpy;
    }
    if (count) text_addbytes(dc->batchtext, s, int64_t(count) * 2);
    char run[64];
    int n;
    if ((dc->bits2 & WND2_OPAQUEBK) && dc->textbkcolor != dc->bkcolor)
        n = std::snprintf(run, sizeof run, "%d\t%u\t%u\n", count, dc->textcolor, dc->textbkcolor);
    else
        n = std::snprintf(run, sizeof run, "%d\t%u\n", count, dc->textcolor);
    text_addbytes(dc->batchruns, run, n);
    if (dc->view && view_host(dc->view)->caretshift) mac_textout_batch(dc, TOB_FLUSHNOW);
    return 1;
}

double* mac_set_floats6(double* rec, double a, double b, double c, double d, double e, double f) {
    if (!rec) return rec;
    rec[0] = a, rec[1] = b, rec[2] = c, rec[3] = d, rec[4] = e, rec[5] = f;
    return rec;
}

// ---------------- shapes ----------------

int MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!usable(dc)) return 0;
    if (previous) *previous = {dc->penx, dc->peny};
    dc->penx = x;
    dc->peny = band(dc) ? y - 12 : y;
    return 1;
}

int LineTo(HDC dc, int x, int y) {
    if (!painting(dc)) return 0;
    if (band(dc)) y -= 12;
    uint32_t own = (dc->bits2 & WND2_OWNLINECOLOR) ? dc->linecolor : dc->selpen ? dc->selpen->color : 0;
    bool vert = vertical(dc);
    if (x == dc->penx) {
        uint32_t color = band(dc) ? dc->textcolor : own;
        int32_t y0 = std::min(dc->peny, y), y1 = std::max(dc->peny, y);
        int32_t sx = zoomed(dc, x) + dc->vpx;
        y0 = zoomed(dc, y0) + dc->vpy;
        y1 = zoomed(dc, y1) + dc->vpy;
        double vy = vert ? y0 + dc->insett : dc->height - y1 - dc->insett;
        fill(sx + dc->insetl, vy, 1, y1 - y0, color);
        dc->peny = y;
        return 1;
    }
    if (y == dc->peny) {
        int32_t x0 = std::min(dc->penx, x), x1 = std::max(dc->penx, x);
        x0 = zoomed(dc, x0) + dc->vpx;
        x1 = zoomed(dc, x1) + dc->vpx;
        int32_t sy = zoomed(dc, y) + dc->vpy;
        double vy = vert ? sy + dc->insett : dc->height - sy - 1 - dc->insett;
        fill(x0 + dc->insetl, vy, x1 - x0, 1, own);
        dc->penx = x;
        return 1;
    }
    return 0;  // slanted lines are not drawn
}

int Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!painting(dc) || (dc->view && view_host(dc->view)->caretshift) || (dc->bits2 & WND2_NOFILL)) return 0;
    if (right - left < 1 || bottom - top < 1) return 0;
    // A hollow brush fills nothing: drawn black it would hide what lies under an outline-only shape.
    if (dc->selbrush && (dc->selbrush->flags & BRUSH_HOLLOW)) return 0;
    int t = dc->selpen && dc->selpen->width == 0 ? 1 : 0;
    uint32_t color = dc->selbrush ? dc->selbrush->color : 0;
    double x = left + t + dc->insetl + dc->vpx;
    double y = vertical(dc) ? bottom + dc->insett + dc->vpy - t - 1 : dc->height - bottom - dc->insett - dc->vpy + t + 1;
    fill(x, y, right - left, bottom - top, color);
    return 1;
}

int ScrollWindow(HDC dc, int dx, int dy, const RECT* rect, const RECT*) {
    if (!usable(dc) || !dc->nsview) return 1;
    if (rect || vertical(dc)) {
        dc->nsview->setNeedsDisplay();
        return 1;
    }
    int d = std::abs(dy), c = -dy;
    double cw = dc->width - dc->ncwidth;
    dc->nsview->scrollRect({double(dc->insetl), double(dc->insetb + (c < 0 ? d : 0)), cw,
                            double(dc->height - dc->ncheight - d)},
                           {double(dx), double(c)});
    if (dy > 0)
        dc->nsview->setNeedsDisplayInRect({double(dc->insetl), double(dc->height - dy - dc->insett), cw, double(dy)});
    else if (dy < 0)
        dc->nsview->setNeedsDisplayInRect({double(dc->insetl), double(dc->insetb), cw, double(-dy)});
    return 1;
}

void mac_draw_symbol(HVIEW v, HDC dc, int32_t id, int x, int y, int width, int height, uint32_t color) {
    pf::Graphics* g = pf::Graphics::current();
    if (!usable(dc) || !g) return;
    bool bandv = band(dc);
    if (bandv) y -= 12;
    bool vert = vertical(dc);
    char16_t ch;
    if (id < 0)
        ch = char16_t(id & 0xFFFF);
    else if (id >= 680895 && id <= 680904)
        ch = char16_t((vert ? 0xFF10 : u'0') + (id - 680895));
    else if (id == 25958)
        ch = u'\u25B6';
    else if (id == 7026)
        ch = u'\u25C0';
    else if (id == 163734)
        ch = vert ? u'\u25B2' : u'\u2193';
    else if (id == 8018)
        ch = vert ? u'\u25BC' : u'\u25B2';
    else if (id == 32660609)
        ch = vert ? u'\u0346' : u'\u02FD';
    else
        ch = vert ? u'\u25B3' : u'\u25BD';
    double size = id < 0 ? 10 : (id >= 680895 && id <= 680904) ? 7 : v ? view_host(v)->basesize / 2.0 : 12;
    pf::TextLine line;
    line.text = std::u16string(1, ch);
    line.font = pf::Font::boldSystem(size);
    line.foreground = colorOf(color);
    line.backgroundRuns.push_back({0, 1, colorOf(dc->textbkcolor)});
    pf::Size ts = line.measure();
    double px = x + dc->insetl + dc->vpx + (width - ts.w) / 2;
    double q = y + height - (height - ts.h) / 2 + dc->insett + dc->vpy;
    bool upright = vert && bandv;
    double py = vert ? q - mac_baseline(dc) : dc->height - q;
    g->drawTextLine(line, {px, py}, upright ? pf::TextMode::VerticalUpright : pf::TextMode::Horizontal);
}
