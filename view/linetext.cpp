#include "view/linetext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawpaint.h"
#include "edit/sel.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"
#include "view/viewtimer.h"

namespace {

// " プラス" and " マイナス" in the internal code.
const char kPlus[] = "\x20\x83\x76\x83\x89\x83\x58";
const char kMinus[] = "\x20\x83\x7D\x83\x43\x83\x69\x83\x58";

// Byte i (logical) of the text, across its gap.
char byte_at(HTEXT t, int64_t i) {
    uint64_t p = uint64_t(i) < t->gapstart ? uint64_t(i) : uint64_t(i) + (t->gapend - t->gapstart);
    return t->buf[p];
}

// The row's bytes, with padding so that a character scan never runs past them.
std::string row_bytes(HTEXT t, const DISPLINE* r) {
    int64_t end = std::min<int64_t>(int64_t(r->pos + r->len), text_len(t));
    std::string s;
    for (int64_t i = int64_t(r->pos); i < end; i++) s += byte_at(t, i);
    return s;
}

// Row offsets of the bytes that separate cells, in order: TABs, and "|" where cells are
// divided by it.
std::vector<int64_t> cell_separators(HVIEW v, const std::string& row) {
    std::vector<int64_t> at;
    std::string pad = row + std::string(4, '\0');
    for (size_t i = 0; i < row.size();) {
        char c = pad[i];
        if (c == '\t' || (c == '|' && v->alignmode == 4)) at.push_back(int64_t(i));
        i += size_t(std::max(1, text_chrlen(pad.data() + i)));
    }
    return at;
}

// The renderer separates cells by a TAB and ends a row that holds its break with CR LF; the
// capture bits decide what the caller gets instead.
std::string shape(HVIEW v, int64_t q, int64_t ls, int64_t n, const DISPLINE* line, std::string s) {
    if (!v->capbreak && s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
    if (v->capplain && !v->capsingle) return s;
    std::vector<int64_t> seps;
    if (!v->capsingle) seps = cell_separators(v, row_bytes(v->text, line));
    std::string out;
    size_t k = 0;
    const int32_t sw = v->spacewidth > 0 ? v->spacewidth : 8;
    std::string pad = s + std::string(4, '\0');
    for (size_t i = 0; i < s.size();) {
        int len = std::max(1, text_chrlen(pad.data() + i));
        if (s[i] != '\t') {
            out.append(s, i, size_t(len));
        } else if (v->capsingle) {
            if (out.empty() || out.back() != ' ') out += ' ';
        } else {
            // As many whole spaces as fill the gap to the next cell's x; one where the row cannot
            // be measured.
            int64_t spaces = 1;
            if (k < seps.size()) {
                int64_t x0 = draw_line(v, q, ls, DRAWOP_OFFSET_X, n, line, seps[k]);
                int64_t x1 = draw_line(v, q, ls, DRAWOP_OFFSET_X, n, line, seps[k] + 1);
                spaces = std::clamp<int64_t>((x1 - x0) / sw, 0, 4096);
            }
            out.append(size_t(spaces), ' ');
            k++;
        }
        i += size_t(len);
    }
    return out;
}

// The expand/collapse mark of a line when the renderer left none: a folded heading shows plus,
// an open heading with children minus.
uint32_t sign_of(HVIEW v, int64_t n, const DISPLINE* line) {
    if (line->flags & DLF_FOLDED) return CAPSIGN_PLUS;
    if (line->level && (line->flags & DLF_HEAD) && view_has_children(v, n)) return CAPSIGN_MINUS;
    return CAPSIGN_NONE;
}

}  // namespace

int draw_line_as_text(HVIEW v, int64_t n, const DISPLINE* line, HTEXT out, int flags) {
    if (!v || !v->text || !out) return 0;
    if (!line) line = view_line(v, n, 1);
    if (!line) return 0;
    HTEXT t = v->text;
    int64_t q = text_physpos(t, int64_t(line->pos));
    int64_t ls = text_linestart(t, q);
    int64_t start = text_len(out);
    HTEXT keep = v->rd.capture;
    v->rd.capture = out;
    v->capsign = CAPSIGN_NONE;
    v->capplain = (flags & (DLT_PLAIN | DLT_SINGLE)) ? 1 : 0;
    v->capsingle = (flags & DLT_SINGLE) ? 1 : 0;
    v->capbreak = (flags & DLT_BREAK) ? 1 : 0;
    v->capraw = v->capplain ? 0 : 1;
    v->capresult = 0;
    const uint32_t margin = v->mg.capture;
    v->mg.capture = (flags & DLT_MARGIN) ? 1 : 0;
    draw_get_dc(v);
    draw_line(v, q, ls, DRAWOP_DRAW, n, line, 0);
    v->rd.capture = keep;
    v->mg.capture = margin;
    // Shape what the renderer appended.
    int64_t added = text_len(out) - start;
    if (added > 0) {
        std::string s(text_cstr(out) + start, size_t(added));
        std::string shaped = shape(v, q, ls, n, line, s);
        if (shaped != s) {
            text_setcur(out, start);
            text_delete(out, added);
            if (!shaped.empty()) text_insert(out, shaped.data(), TI_BYTES | uint32_t(shaped.size()));
        }
    }
    draw_release_dc(v);
    if (!v->capsign) v->capsign = sign_of(v, n, line);
    if ((flags & DLT_SIGN) && v->capsign) {
        const char* w = v->capsign == CAPSIGN_PLUS ? kPlus : kMinus;
        text_gotoend(out);
        text_insert(out, w, TI_BYTES | uint32_t(strlen(w)));
    }
    text_gotoend(out);
    v->capplain = 0;
    v->capbreak = 0;
    v->capraw = 0;
    return 1;
}

HTEXT view_displayed_text(HTEXT t) {
    if (!t || !t->view) return nullptr;
    HVIEW v = t->view;
    HTEXT result = text_new();
    HTEXT scratch = text_new();
    if (!result || !scratch) {
        text_free(result);
        text_free(scratch);
        return nullptr;
    }
    result->lfmode = t->lfmode;
    draw_get_dc(v);
    int64_t first = 1, stop = INT64_MAX;
    if (sel_is_partial(v)) {
        first = view_line_of_pos(v, sel_start(v));
        stop = view_line_of_pos(v, sel_end(v));
        if (first < 1) first = stop = 1;
    }
    for (int64_t n = first; n < stop; n++) {
        const DISPLINE* line = view_line(v, n, !v->largedoc);
        if (!line) break;
        // What the fold or a filter hides is not displayed, and the empty row after the last
        // line break is no line of its own.
        if (line->flags & (DLF_HIDDEN | DLF_INFOLD)) continue;
        if (!line->len && int64_t(line->pos) >= text_len(t)) break;
        text_clear(scratch);
        draw_line_as_text(v, n, line, scratch, 0);
        text_gotoend(result);
        if (text_len(scratch)) text_insert(result, text_cstr(scratch), TI_BYTES | uint32_t(text_len(scratch)));
        text_gotoend(result);
        text_addnl(result);
    }
    text_free(scratch);
    draw_release_dc(v);
    text_setcur(result, 0);
    return result;
}

int64_t draw_line_width(HVIEW v, int64_t n) {
    if (!v || !v->text || n < 1) return 0;
    const DISPLINE* line = view_line(v, n, !v->largedoc);
    if (!line) return 0;
    int64_t q = text_physpos(v->text, int64_t(line->pos));
    draw_get_dc(v);
    int64_t x = draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, n, line, int64_t(line->len));
    draw_release_dc(v);
    return x;
}

void view_align_lines_now(HVIEW v, int64_t first, int64_t last) {
    if (!v) return;
    view_mark_align(v, first, last);
    view_timer(v, VT_ALIGN);
}

void draw_repaint_top(HVIEW v) {
    if (!v) return;
    uint32_t kept = v->rd.suppress;
    v->rd.suppress = 1;
    draw_paint(v, PAINT_LINES, v->toprow, -1);
    v->rd.suppress = kept;
}
