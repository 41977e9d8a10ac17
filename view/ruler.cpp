#include "view/ruler.h"

#include <cstdio>

#include "draw/draw.h"
#include "draw/pagegeom.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t kWideDigits = 1033580;

// x runs along the line and y across it in both directions: a vertical window turns the
// strokes at the device, so that vertical writing gets horizontal ticks.
void tick(HDC dc, int32_t at, int32_t from, int32_t to) {
    MoveToEx(dc, at, from, nullptr);
    LineTo(dc, at, to);
}

int32_t along_extent(HDC dc, bool vertical) {
    RECT r{};
    if (!GetClientRect(dc, &r)) return 0;
    // The client rectangle of a vertical window is in the device's terms.
    return vertical ? r.bottom - r.top : r.right - r.left;
}

}  // namespace

void ruler_digit(HVIEW v, HDC dc, int32_t digit_symbol, int x, int y) {
    mac_draw_symbol(v, dc, digit_symbol, x, y, RULER_DIGIT_W, RULER_DIGIT_H, GetTextColor(dc));
}

void ruler_draw(HVIEW v, HDC dc, int column, const RECT* band) {
    // 1.
    if (!v || !dc || !band) return;
    const int32_t settings = style_view_int(v, RULER_STYLE);
    const int interval = settings & RULER_INTERVAL;
    // Positions are thousandths of a pixel, so that half a character width does not round.
    const int32_t scale = v->unitscale > 0 ? v->unitscale : 1000;
    const int64_t unit = int64_t(v->fullwidth + 2 * v->charspacing) * scale / 2;
    if (!v->fullwidth || !interval || unit <= 0) return;
    const bool minor = (settings & RULER_MINOR) != 0;
    const bool zero = minor || (settings & RULER_TICK0);
    const bool vertical = v->vertical != 0;
    // 2.
    const int32_t width = along_extent(dc, vertical);
    // Without a line length in characters the scale runs to the view's edge.
    const int64_t length = v->wrapchars > 0 ? int64_t(v->wrapchars) * unit : int64_t(width + 1) * scale;
    const int32_t start = draw_column_x(v, column) + v->rd.leftmargin + draw_number_width(v) / scale + v->scrollx;
    const int32_t from = band->top, to = band->bottom;
    const int digit_step = !vertical && mac_get_window_option(dc, kWideDigits) ? 8 : 5;
    // 3.
    const int pages = !vertical && v->spread ? 2 : 1;
    for (int page = 0; page < pages; page++) {
        const int32_t offset = view_lineheight_n(v, page);
        for (int pass = 0; pass < 2; pass++) {
            for (int64_t p = 0; p <= length; p += unit) {
                const int64_t n = p / unit;
                const int64_t at = p / scale + start + offset;
                if (at <= 2) continue;
                if (at > width) break;
                // 4.
                if (n == 0 && !zero) continue;
                const bool major = n % interval == 0;
                const int32_t x = int32_t(at);
                if (pass == 0) {
                    // 5.
                    if (major) tick(dc, x, from, to);
                    else if (minor) tick(dc, x, from, from + RULER_MINOR_LEN);
                    continue;
                }
                // 6.
                if (!major || n == 0) continue;
                char digits[24];
                const int count = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
                for (int i = 0; i < count; i++) {
                    const int32_t symbol = RULER_DIGIT0 + (digits[i] - '0');
                    if (vertical) {
                        // Across the band the device runs against y: the first digit goes furthest.
                        ruler_digit(v, dc, symbol, x + 5, band->top + (count - 1 - i) * 5 + (count == 1 ? 2 : 0));
                    } else {
                        const int dx = x + 5 + i * digit_step;
                        if (dx + RULER_DIGIT_W > width) break;
                        ruler_digit(v, dc, symbol, dx, band->top + 1);
                    }
                }
                tick(dc, x, from, to);
            }
        }
    }
}
