#include "draw/drawseam.h"

#include <string>

#include "host/textout.h"
#include "text/text.h"
#include "view/dizaro.h"

int draw_view_rect(HVIEW v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags) {
    if (!v || !v->hwnd) return 0;
    if (v->printjob && !(flags & DVR_PRINTJOB)) return 0;
    int32_t u = v->unitscale > 0 ? v->unitscale : 1;
    int32_t l = x1 / u, r = x2 / u, t = y1, b = y2;
    if (flags & DVR_INCLUSIVE) {
        r++;
        b++;
    }
    return Rectangle(v->hwnd, l, t, r, b);
}

int view_line_unaligned(HVIEW v, int64_t pos, int) {
    if (!v || !v->text || pos < 0 || pos > text_len(v->text)) return 1;
    HTEXT t = v->text;
    int64_t cur = text_getcur(t), len = 0;
    text_setcur(t, pos);
    const char* p = text_line(t, &len);
    std::string line(p ? p : "", p ? size_t(len) : 0);
    text_setcur(t, cur);
    switch (v->alignmode) {
    case 0: return 1;
    case 2: return 0;
    case 4: return line.find('|') == std::string::npos;
    default: {
        size_t k = line.find_first_not_of('\t');
        return k == std::string::npos || line.find('\t', k) == std::string::npos;
    }
    }
}

namespace {
int g_realigns = 0;
int64_t g_first = 0, g_last = 0;
}  // namespace

void view_realign_lines(HVIEW v, int64_t first, int64_t last) {
    if (!v) return;
    g_realigns++;
    g_first = first;
    g_last = last;
}

int drawseam_realign_count() { return g_realigns; }

void drawseam_realign_last(int64_t* first, int64_t* last) {
    if (first) *first = g_first;
    if (last) *last = g_last;
}

void drawseam_clear() { g_realigns = 0, g_first = g_last = 0; }
