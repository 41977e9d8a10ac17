#include "view/justify.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/layout.h"
#include "view/linebreak.h"
#include "view/viewkind.h"

namespace {

struct Cell {
    int32_t off, w, one;  // byte offset, width, byte count when it holds exactly one character
    uint32_t code;
};

// Spreads amount over the cells the stage picks, widening them (dir 1) or narrowing them (dir -1):
// first in proportion, no cell past limit percent of its width (0: no limit), then one unit per
// cell. Answers what is left.
template <class Pick>
int64_t stage(std::vector<Cell>& c, int64_t amount, int dir, int limit, Pick pick) {
    int64_t sum = 0;
    for (size_t i = 0; i < c.size(); i++)
        if (pick(i)) sum += c[i].w;
    if (sum <= 0) return amount;
    int64_t pct = (sum + dir * amount) * 100 / sum;
    if (dir < 0) pct = std::max<int64_t>(pct, limit);
    else if (limit) pct = std::min<int64_t>(pct, limit);
    for (size_t i = 0; i < c.size() && amount > 0; i++) {
        if (!pick(i)) continue;
        int64_t d = std::min(std::abs(c[i].w * pct / 100 - c[i].w), amount);
        c[i].w += int32_t(dir * d);
        amount -= d;
    }
    for (size_t i = 0; i < c.size() && amount > 0; i++)
        if (pick(i) && (dir > 0 || c[i].w > 0)) c[i].w += dir, amount--;
    return amount;
}

}  // namespace

void layout_justify(HVIEW v, int64_t linestart, const DISPLINE* rec, WRAPSTATE* ws) {
    if (!v || !v->text || !v->text->buf || !rec || !ws || !ws->jcells || linestart < 0 || !rec->len) return;
    HTEXT t = v->text, list = ws->jcells;
    if (!v->printdc && !v->showspdf) return;
    if (!view_is_plain_kind(v) || v->filterpat) return;
    // The short record of large-document mode has no markup byte.
    if ((!v->largedoc && (rec->markup & 1)) || (rec->kindbits & DLK_SPECIAL) ||
        (rec->flags & (DLF_EOL | DLF_HIDDEN | DLF_PREFIX | DLF_DAY)))
        return;
    if (int64_t(rec->pos + rec->len) >= text_len(t)) return;
    int64_t end = layout_piece_end(t, linestart);
    if (linestart + int64_t(rec->len) > end) return;
    const char* line = t->buf + linestart;
    char lastbyte = line[rec->len - 1];
    if (lastbyte == '\r' || lastbyte == '\n' || lastbyte == '\f') return;
    if (ws->pstyle && ws->pstyleend >= linestart + int64_t(rec->len)) return;
    if (layout_text_styled(t)) {
        for (int64_t q = 0; q < int64_t(rec->len); q += std::max(1, text_chrlen(line + q))) {
            int64_t tl = 0;
            if (layout_tag_at(t, line + q, &tl, nullptr)) return;
        }
    }

    int64_t nrec = text_len(list) / 8;
    if (nrec < 3) return;
    const char* raw = text_cstr(list);
    std::vector<int32_t> off(static_cast<size_t>(nrec)), x(static_cast<size_t>(nrec));
    for (int64_t i = 0; i < nrec; i++) {
        off[size_t(i)] = mem_get32(raw + i * 8);
        x[size_t(i)] = mem_get32(raw + i * 8 + 4);
    }
    const int64_t scale = v->unitscale ? v->unitscale : 1;
    const int64_t width = int64_t(ws->width ? ws->width : v->wrapwidth) * scale;
    const size_t n = size_t(nrec - 1);
    std::vector<Cell> c(n);
    int64_t g = -1;
    for (size_t i = 0; i < n; i++) {
        int32_t o = off[i], bytes = off[i + 1] - o;
        c[i].off = o;
        c[i].w = x[i + 1] - x[i];
        c[i].code = o >= 0 && o < int64_t(rec->len) ? text_chrcode(line + o) : 0;
        c[i].one = o >= 0 && o < int64_t(rec->len) && text_chrlen(line + o) == bytes ? bytes : 0;
        if (g < 0 && o >= 0 && o < int64_t(rec->len) && (line[o] == '\t' || (ws->headpos >= 0 && o == ws->headpos))) g = int64_t(i);
    }
    const uint32_t o = v->breakopts;
    size_t count = n;
    int64_t reached = x[n];
    uint32_t lastcode = c[n - 1].code;
    bool overhang = (o & LBO_PUNCTIN) && !(o & LBO_HANGPUNCT) &&
                    (lastcode == 0x8142 || lastcode == 0x8144 || lastcode == 0x8141 || lastcode == 0x8143);
    if ((c[n - 1].one == 1 && lastcode == ' ') || overhang) {
        count = n - 1;
        reached = x[n - 1];
    }
    int64_t slack = width - (reached - x[0]);
    if (slack == 0) return;

    auto cls = [&](size_t i) { return layout_char_class(c[i].code); };
    auto space = [&](size_t i) { return c[i].one == 1 && c[i].code == ' '; };
    if (slack < 0) {
        int64_t need = -slack;
        int64_t from = (g >= 0 && !ws->notfirst) ? g : 0;
        auto in = [&](size_t i) { return int64_t(i) > from && i < count; };
        need = stage(c, need, -1, 75, [&](size_t i) { return in(i) && space(i); });
        if (need > 0) need = stage(c, need, -1, 50, [&](size_t i) { return in(i) && cls(i) == LBC_MIDDOT; });
        if (need > 0)
            need = stage(c, need, -1, 50, [&](size_t i) {
                uint32_t k = cls(i);
                return in(i) && (k == LBC_OPENB || k == LBC_CLOSEB || k == LBC_COMMA);
            });
        if (need > 0) stage(c, need, -1, 90, [&](size_t i) { return in(i) && i > 0 && layout_can_break(cls(i - 1), cls(i)); });
    } else {
        auto after = [&](size_t i) { return int64_t(i) > g && i < count; };
        auto gapcell = [&](size_t i) { return after(i) && c[i].one && i + 1 != count && !layout_is_punct_char(c[i].code); };
        slack = stage(c, slack, 1, 150, [&](size_t i) { return after(i) && space(i); });
        if (slack > 0) slack = stage(c, slack, 1, 0, gapcell);
        for (int pass = 0; pass < 10 && slack > 0; pass++) {
            int64_t k = 0;
            for (size_t i = 0; i < n; i++) k += gapcell(i);
            if (!k) break;
            int64_t each = pass == 0 ? std::max<int64_t>(slack / k, 1) : 1;
            for (size_t i = 0; i < n && slack > 0; i++)
                if (gapcell(i)) {
                    int64_t add = std::min(each, slack);
                    c[i].w += int32_t(add);
                    slack -= add;
                }
        }
    }
    // The x positions again, from the first, the line's end included.
    char* w = static_cast<char*>(mem_new(uint32_t(nrec * 8)));
    if (!w) return;
    int32_t at = x[0];
    for (size_t i = 0; i <= n; i++) {
        mem_put32(w + i * 8, uint32_t(off[i]));
        mem_put32(w + i * 8 + 4, uint32_t(at));
        if (i < n) at += c[i].w;
    }
    text_clear(list);
    text_insert(list, w, TI_BYTES | uint32_t(nrec * 8));
    mem_free(w);
}
