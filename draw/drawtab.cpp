#include "draw/drawtab.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "draw/draw.h"
#include "draw/drawcell.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "draw/drawwalk.h"
#include "edit/viewstr.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/mdroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewkind.h"

namespace {

constexpr int32_t kKindOutline = 943213586, kKindMenu = 613533, kKindStatusBar = 912440, kKindOneCell = 741623592;

int64_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t clamp32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }

// The text area's width (px): the column's, else the window's client width after the margin.
int64_t text_width_px(HVIEW v) {
    int64_t w = view_column_width(v);
    if (w > 0) return w;
    if (!v->hwnd) return 0;
    RECT r{};
    GetClientRect(v->hwnd, &r);
    w = int64_t(r.right) - r.left - v->rd.leftmargin - draw_left_gap(v) - draw_number_width(v) / scale_of(v);
    return std::max<int64_t>(w, 0);
}

// A list column's own width (px): pixels or half-width characters; -1 for one that takes the rest.
int64_t column_px(HVIEW v, int32_t column) {
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!c || column < 1 || column > c->count) return 0;
    const VIEWCOLUMN& col = c->col[column - 1];
    if (col.width < 0) return -1;
    return (col.flags & VCOL_PIXELS) ? col.width : int64_t(col.width) * (v->halfwidth > 0 ? v->halfwidth : 8);
}

// Whether the bytes of the display line after the boundary hold another TAB (within the piece).
bool more_tabs(HVIEW v, int64_t at) {
    HTEXT t = v->text;
    if (!t || !t->buf) return false;
    const int64_t end = layout_piece_end(t, at);
    for (int64_t q = at + 1; q < end; q++) {
        char c = t->buf[q];
        if (c == '\t') return true;
        if (c == '\n' || c == '\r' || !c) break;
    }
    return false;
}

// Whether a Markdown row holds more than blanks after its bar at `bar`: its last cell is open.
bool open_after(const std::string& line, int64_t bar) {
    for (size_t k = size_t(bar) + 1; k < line.size(); k++)
        if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r' && line[k] != '\n') return true;
    return false;
}

// The columns of the Markdown table a row belongs to, as its rows' contents measure without the
// table: one table at a time, made again when the text, the font or the table changes.
struct TableGeom {
    HVIEW v = nullptr;
    HTEXT t = nullptr;
    int32_t mod = 0;
    int64_t len = 0;
    FONTMETRICS* m = nullptr;
    int64_t scale = 0, spacing = 0, first = 0, last = 0;
    std::vector<int32_t> widths;             // per column: its widest content
    std::vector<std::vector<int32_t>> cells; // per line: its cells' content widths
    std::vector<MDTABLEROW> rows;            // per line: its bars
    std::vector<uint8_t> align;              // per column, from the rule row
    bool html = false;                       // an HTML table: its tags are not shown
};
TableGeom g_table;
bool g_measuring = false;  // rows are walked for the table's widths: they take no table stops

const TableGeom* table_geometry(HVIEW v, int64_t n) {
    HTEXT t = v->text;
    FONTMETRICS* m = font_metrics_get(v, v->measurefont ? v->measurefont : v->curfont, 1);
    TableGeom& g = g_table;
    if (g.v == v && g.t == t && g.mod == t->modcount && g.len == text_len(t) && g.m == m && g.scale == scale_of(v) &&
        g.spacing == v->charspacing && n >= g.first && n <= g.last)
        return &g;
    int64_t first = 0, last = 0;
    const int kind = text_road_or(0, md_roads.table_of_line, t, n, &first, &last);
    if (!kind) return nullptr;
    g = TableGeom{};
    g.html = kind == 2;
    g_measuring = true;
    for (int64_t k = first; k <= last; k++) {
        const LINEREC* r = text_linerec(t, k, 0);
        MDTABLEROW row;
        std::vector<int32_t> w;
        if (r) {
            const int64_t len = linerec_len(r);
            const std::string line = text_range_string(t, r->start, r->start + len);
            const int64_t phys = text_physpos(t, r->start);
            drawwalk::Meter ms(v, phys);
            const int64_t to = std::min(ms.end, phys + len);
            if (g.html) {
                // A cell's content is its characters outside tags.
                text_road_or(false, md_roads.table_html_scan, line.data(), int64_t(line.size()), &row);
                size_t tag = 0;
                for (size_t i = 0; i + 1 < row.bars.size(); i++) {
                    int64_t cw = 0;
                    for (int64_t q = row.bars[i]; phys + q < to && q < row.bars[i + 1];) {
                        while (tag < row.tags.size() && row.tags[tag] + row.taglens[tag] <= q) tag++;
                        if (tag < row.tags.size() && row.tags[tag] <= q) {
                            q = row.tags[tag] + row.taglens[tag];
                            continue;
                        }
                        cw += ms.width(phys + q);
                        q += ms.clen(phys + q);
                    }
                    w.push_back(clamp32(cw));
                }
            } else {
                text_road_or(false, md_roads.table_row_scan, line.data(), int64_t(line.size()), &row);
                // x before and after each bar, as the row measures without the table.
                std::vector<int64_t> before(row.bars.size(), -1), after(row.bars.size(), -1);
                size_t b = 0;
                const int64_t endx = drawwalk::walk_row(ms, phys, phys, nullptr, to, [&](int64_t q, const drawwalk::Unit& u, int64_t x) {
                    while (b < row.bars.size() && phys + row.bars[b] < q) b++;
                    if (b < row.bars.size() && phys + row.bars[b] == q) {
                        before[b] = x;
                        after[b] = x + u.w;
                    }
                });
                int64_t from = 0;
                size_t i = 0;
                for (; i < row.bars.size() && before[i] >= 0; i++) {
                    if (i > 0 || !row.lead) w.push_back(clamp32(std::max<int64_t>(before[i] - from, 0)));
                    from = after[i];
                }
                // A last cell without its closing bar is a cell too.
                if (i == row.bars.size() && open_after(line, row.bars.back()))
                    w.push_back(clamp32(std::max<int64_t>(endx - from, 0)));
            }
        }
        if (g.align.empty() && row.rule) g.align = row.align;
        for (size_t c = 0; c < w.size(); c++) {
            if (c >= g.widths.size()) g.widths.push_back(0);
            g.widths[c] = std::max(g.widths[c], w[c]);
        }
        g.cells.push_back(std::move(w));
        g.rows.push_back(std::move(row));
    }
    g_measuring = false;
    g.v = v;
    g.t = t;
    g.mod = t->modcount;
    g.len = text_len(t);
    g.m = m;
    g.scale = scale_of(v);
    g.spacing = v->charspacing;
    g.first = first;
    g.last = last;
    return &g;
}

}  // namespace

namespace drawtab {

bool has_columns(HVIEW v) { return v && v->columnlayout && v->columnlayout->count > 0; }

Stop next_stop(HVIEW v, int64_t dlstart, int64_t lstart, const int32_t* widths, int64_t index, int32_t x, DRAWSTATE* ds,
               uint32_t flags) {
    Stop s;
    const int64_t scale = scale_of(v);
    const int64_t at = dlstart + index;
    const int64_t fromline = lstart >= 0 ? at - lstart : index;
    const int64_t spacing = int64_t(v->charspacing) * scale;
    const int64_t textx = ds->textx;

    // Preparation.
    bool row = false;
    // A row of a table the view renders is a rendered-markup row whatever the display mode.
    const bool rendered = v->markdown || (ds->cell_bits & 0x3);
    if (!(flags & NC_CSV) && (v->tabs.tablerows || rendered))
        row = rendered ? uint64_t(std::max<int64_t>(fromline, 0)) < ds->row_prefix : ds->starts_with_tab != 0;
    const int64_t minadv = (ds->tab_bits & 0x10) && !row ? 0 : ds->space_width + spacing;
    const int64_t minend = x + minadv;
    if (fromline >= 65536) ds->line_bits |= 0x2;
    bool eligible = !(ds->line_bits & 0x2) && !(ds->align_bits & 0x1);
    if (eligible) {
        if (v->markdown)
            eligible = !row;
        else
            eligible = lstart < 0 || dlstart == lstart || v->alignall || v->kind == kKindOutline || v->kind == kKindMenu;
    }
    bool aligned = (v->alignmode || has_columns(v)) && !row && eligible;
    if (aligned) {
        const uint32_t kinds = flags & (NC_CSV | NC_USERSEP | NC_BAR);
        switch (v->alignmode) {
        case 2: aligned = (flags & NC_CSV) != 0; break;
        case 3: aligned = (flags & NC_USERSEP) != 0; break;
        case 4: aligned = (flags & NC_BAR) != 0; break;
        default: aligned = kinds == 0; break;
        }
    }
    ds->tab_count++;

    // The next stop: the first rule that matches.
    const int64_t cw = v->halfwidth > 0 ? int64_t(v->halfwidth) * scale : std::max<int64_t>(ds->space_width, 1);
    const uint8_t kind = v->text ? v->text->dockind : 0;
    int64_t stop = minend;
    bool rule8 = false;
    if (kind == 7) {
        ds->cell_index++;
        stop = std::max<int64_t>(textx + 17 * cw + (ds->cell_index > 1 ? 20 * cw : 0), minend);
    } else if (kind == 103) {
        const bool first = ds->cell_index == 0;
        ds->cell_index++;
        stop = std::max<int64_t>(first ? textx + 26 * cw : x, minend);
    } else if (ds->line_bits & 0x100) {
        stop = minend;
    } else if (row && (ds->cell_bits & 0x3)) {
        stop = x;
    } else if (ds->tab_limit == -1) {
        int32_t w[2] = {0, 0};
        if (ds->tab_text) draw_text_width(v, ds->tab_text, int64_t(strlen(ds->tab_text)), w);
        stop = x + w[0];
    } else if (v->tabs.spread && ds->line_tab_count) {
        ds->cell_index++;
        stop = textx + ds->cell_index * (text_width_px(v) * scale / (ds->line_tab_count + 1));
    } else if ((!aligned && !(flags & NC_VIRTUAL)) || (v->tabs.alignfirst && ds->tab_count > v->tabs.alignfirst)) {
        const int64_t rel = x - textx;
        int64_t w = minadv;
        if (!(row && (ds->align_bits & 0xE))) {
            w = v->tabs.onespace ? minadv : int64_t(v->tabwidth ? v->tabwidth : 8) * minadv;
            if (v->pagelayout && ds->full_tab_end && v->text && v->text->buf + at < ds->full_tab_end) w = minadv;
        }
        if (w <= 0) w = 8;
        int64_t st = (rel / w + 1) * w;
        const int64_t sym = int64_t(v->tabs.symbolwidth) * scale;
        const int64_t gap = st - rel;
        if (gap < sym && (v->printdc || gap * 10 < sym * 9)) st += w;
        stop = st + textx;
        if (ds->tab_limit > 0) {
            const int64_t three = 3 * int64_t(ds->space_width);
            stop = std::min<int64_t>(stop, textx + ds->tab_limit - (ds->tab_limit > three ? three : 0));
        }
    } else {
        rule8 = true;
        stop = minend;
        if (eligible) {
            const int32_t* table = v->tabs.colx ? v->tabs.colx : widths;
            if (table) {
                if (ds->cell_index < table[0]) stop = std::max<int64_t>(minend, int64_t(ds->cellx) + table[1 + ds->cell_index]);
                if (!v->tabs.colx && ds->cell_index == 0 && !(ds->pass_bits & 0x1) && ds->tab_limit && stop < minend) {
                    stop = minend;
                    ds->cell_bits |= 0x20;
                }
            } else if (has_columns(v) && ds->cell_index < v->columnlayout->count) {
                stop = draw_list_column_right(v, ds->cellx, ds->cell_index + 1, 0);
                if (v->kind == kKindMenu && stop < x) stop = x + ds->space_width / 2;
            }
        }
    }
    // Tables of rendered markup: the bar before the first cell takes one gap; every other bar ends
    // its cell at the column's right edge and takes the gap after it, where the frame stands.
    if ((ds->cell_bits & 0x3) && (flags & NC_BAR) && ds->tab_limit != -1) {
        const int64_t sp = ds->space_width;
        if (row) {
            stop = int64_t(x) + sp;
            ds->cell_end_x = clamp32(stop - sp);
        } else if (ds->cell_bits & 0x18) {
            const int64_t edge = textx + (ds->tab_limit ? ds->tab_limit : ds->cell_content);
            stop = std::max({stop, edge + sp, minend});
            ds->cell_end_x = clamp32(stop - sp);
        } else {
            stop = std::max({stop, textx + ds->tab_limit, int64_t(x)});
            ds->cell_end_x = clamp32(stop);
            stop += sp;
        }
        ds->row_bits = uint8_t((ds->row_bits & ~0x16) | MDR_CELL | ((ds->cell_bits & MDT_RULE) << 2));
    }
    s.stop = clamp32(stop);
    s.minend = clamp32(minend);
    s.aligned = rule8 && eligible;
    s.eligible = eligible;
    s.row = row;
    return s;
}

void draw_gap(HVIEW v, int64_t, const DISPLINE* rec, int32_t x, const Stop& s, DRAWSTATE* ds, uint32_t flags) {
    // In ruled-table mode the aligned cells of a table text stand in a grid: a rule between
    // cells and one under each.
    if (v->ruledtable && s.aligned) {
        ds->border_bits |= 0x2 | 0x10;
        flags |= NC_LEFT;
    }
    const int64_t scale = scale_of(v);
    const int64_t spacing = int64_t(v->charspacing) * scale;
    const bool minimum = !((ds->tab_bits & 0x10) && !s.row) && ds->space_width + spacing > 0;
    v->drawcurx = x;
    if (has_columns(v) && !v->rd.capture) {
        const int32_t next = ds->cell_index + 1;
        if (next <= v->columnlayout->count && (v->columnlayout->col[next - 1].flags & VCOL_DROPDOWN)) {
            int32_t px = draw_run(v, v->drawcurx, nullptr, CELL_HALF);
            draw_run(v, px, nullptr, CELL_DROPDOWN);
        }
    }
    if (!(flags & NC_VIRTUAL)) {
        // While capturing, the gap's text below stands for the boundary.
        if (ds->tab_limit == -1 && ds->tab_text) {
            if (!v->rd.capture) draw_text(v, v->drawcurx, ds->tab_text, -1);
        } else if (flags & NC_CSV) {
            if (!v->rd.capture) draw_text(v, v->drawcurx, ",", 1);
        } else if (!(flags & (NC_USERSEP | NC_BAR)) && v->tabs.markmode == 1 && minimum && !v->rd.capture &&
                   (!s.row || !((ds->align_bits & 0xE) || (ds->cell_bits & 0x3)))) {
            // The tab symbol, as wide as the symbol width, over the base line height.
            HDC dc = v->paintdc ? v->paintdc : v->hwnd;
            const uint32_t fg = dc ? GetTextColor(dc) : 0;
            if (dc) SetTextColor(dc, v->tabs.linecolor ? v->tabs.linecolor : 0x808080);
            draw_icon(v, nullptr, v->tabs.symbolwidth, v->lineheight ? v->lineheight : 16, ICONKIND_TAB, 0);
            if (dc) SetTextColor(dc, fg);
        }
    }
    if (v->rd.capture) {
        if (!(flags & NC_USERSEP)) {
            HTEXT out = v->rd.capture;
            text_gotoend(out);
            if (flags & NC_CSV) {
                text_insert(out, ",", TI_BYTES | 1);
            } else if (!v->capsingle) {
                if (v->capplain)
                    text_insert(out, "\t", TI_BYTES | 1);
                else
                    draw_capture_spaces(v, x, s.stop);
            } else {
                int64_t n = text_len(out);
                if (n == 0 || text_cstr(out)[n - 1] != ' ') text_insert(out, " ", TI_BYTES | 1);
            }
            text_gotoend(out);
        }
    } else if (v->tabs.markmode == 2 && minimum) {
        draw_tab_line(v, s.stop);
    }
    v->drawcurx = s.stop;
    if ((v->markdown || (ds->cell_bits & 0x3)) && !v->rd.capture) text_road(md_roads.table_frame, v, ds, 0);

    // Borders of table cells.
    if ((ds->border_bits & 0x2) && ((flags & (NC_LEFT | NC_BOTTOM)) || (ds->border_bits & 0x4)) && !v->rd.capture) {
        HDC dc = v->paintdc ? v->paintdc : v->hwnd;
        if (!dc) return;
        HPEN pen = CreatePen(0, 1, v->rulecolor);
        HGDIOBJ old = SelectObject(dc, pen);
        // Without a tab symbol the grid's rule stands in the middle of the cell gap.
        const int64_t sym = int64_t(v->tabs.symbolwidth) * scale;
        const int32_t half = int32_t((sym ? sym : (v->ruledtable && s.aligned ? ds->space_width : 0)) / 2);
        const int32_t bx = v->drawcurx - half;
        const int32_t top = v->drawtop, bottom = v->drawtop + v->drawheight;
        const int32_t mid = top - v->drawgap / 2;
        const bool first = !rec || (rec->flags & DLF_HEAD);
        if (flags & NC_LEFT) draw_view_segment(v, bx, (ds->border_bits & 0x4) && ds->cell_index ? mid : top, bx, bottom);
        if (first && (ds->border_bits & 0x10)) draw_view_segment(v, ds->cellx - half, bottom - 1, bx, bottom - 1);
        if (first && (ds->border_bits & 0x4) && ds->cell_index) draw_view_segment(v, ds->cellx - half, mid, bx, mid);
        SelectObject(dc, old);
        DeleteObject(pen);
        if ((ds->border_bits & 0x4) && !ds->cell_index && first) {
            HPEN accent = CreatePen(0, 1, v->hlbg);
            HGDIOBJ o2 = SelectObject(dc, accent);
            draw_view_segment(v, draw_number_width(v), mid, bx, mid);
            SelectObject(dc, o2);
            DeleteObject(accent);
        }
    }
}

void close(HVIEW v, int64_t dlstart, int64_t index, int32_t limit, const Stop& s, DRAWSTATE* ds, uint32_t flags,
           int64_t shift, bool effects) {
    if (s.stop < limit || (s.row && (ds->cell_bits & 0x3))) {
        if (s.aligned) {
            ds->cell_index++;
            if (ds->cell_widths) {
                int32_t w = s.minend - ds->cellx;
                text_gotoend(ds->cell_widths);
                text_insert(ds->cell_widths, reinterpret_cast<const char*>(&w), TI_BYTES | 4);
                text_gotoend(ds->cell_widths);
            }
            ds->cellx = s.stop;
        }
        if ((ds->cell_bits & 0x3) && (flags & NC_BAR)) {
            ds->frame_x = clamp32(int64_t(ds->cell_end_x) + ds->space_width / 2);
            ds->row_bits |= MDR_FRAMED;
        }
        if (v->tabs.borderask) ds->border_bits = uint8_t((ds->border_bits & ~0x10) | ((flags & NC_BOTTOM) ? 0x10 : 0));
        if (effects && has_columns(v) && v->kind != kKindStatusBar) {
            v->rd.cellclip = CELLCLIP_NONE;
            const bool lone = v->kind == kKindOneCell && ds->cell_index == 1 && !more_tabs(v, dlstart + index);
            if (!lone) {
                if (ds->cell_index < v->columnlayout->count) {
                    const int32_t keep = v->tabs.origin;
                    v->tabs.origin = clamp32(ds->textx + shift);
                    draw_column_begin(v, clamp32(ds->cellx + shift), ds->cell_index + 1);
                    v->tabs.origin = keep;
                } else {
                    v->rd.cellclip = CELLCLIP_HIDDEN;
                }
            }
        }
    } else {
        ds->overflow = 1;
        ds->overflow_index = int32_t(std::min<int64_t>(index + 1, INT32_MAX));
    }
}

void RowCells::start(HVIEW view, const char* buf, int64_t end, int64_t rowstart, int64_t linestart, const int32_t* w,
                     int64_t space) {
    v = view;
    p = rowstart;
    ls = linestart;
    widths = w;
    ds = DRAWSTATE{};
    ds.space_width = clamp32(space);
    ds.starts_with_tab = rowstart < end && buf[rowstart] == '\t';
    if (v->tabs.spread) {
        int64_t n = 0;
        for (int64_t q = linestart >= 0 ? linestart : rowstart; q < end && buf[q] != '\n' && buf[q] != '\r'; q++)
            n += buf[q] == '\t';
        ds.line_tab_count = int32_t(std::min<int64_t>(n, INT32_MAX));
    }
    // '|' and ',' are boundaries where the row aligns them.
    const bool eligible = ls < 0 || p == ls || v->alignall || v->kind == kKindOutline || v->kind == kKindMenu;
    sep = 0;
    if (eligible && v->alignmode == 4) sep = '|', sepflags = NC_MARK | NC_BAR;
    if (eligible && v->alignmode == 2) sep = ',', sepflags = NC_MARK | NC_CSV;
    table = html = open = false;
    lead = 0;
    before = 0;
    bars.clear();
    tagat.clear();
    taglen.clear();
    edges.clear();
    offsets.clear();
    taken = 0;
    start_table(buf, end, space);
}

void RowCells::start_table(const char* buf, int64_t end, int64_t space) {
    if (g_measuring || !text_road_or(0, md_roads.renders_tables, v)) return;
    HTEXT t = v->text;
    if (!t->linetab) text_linetabinit(t);
    // A row that continues a wrapped line goes on with the cells of its line.
    const int64_t line = ls >= 0 ? ls : p;
    const int64_t n = text_linenumof(t, text_logpos(t, line));
    const TableGeom* g = n > 0 ? table_geometry(v, n) : nullptr;
    if (!g) return;
    const size_t k = size_t(n - g->first);
    const MDTABLEROW& row = g->rows[k];
    html = g->html;
    for (size_t i = 0; html && i < row.tags.size(); i++)
        if (line + row.tags[i] >= p && line + row.tags[i] + row.taglens[i] <= end)
            tagat.push_back(line + row.tags[i]), taglen.push_back(row.taglens[i]);
    before = 0;
    for (int64_t b : row.bars) {
        if (line + b >= end || buf[line + b] != (html ? '<' : '|')) continue;
        if (line + b < p) before++;
        else bars.push_back(line + b);
    }
    table = html || !bars.empty() || before;
    if (!table || (bars.empty() && !before)) return;
    open = !html && g->cells[k].size() > row.bars.size() - (row.lead ? 1 : 0);
    sep = '|';
    sepflags = NC_MARK | NC_BAR;
    ds.cell_bits = uint8_t(MDT_ROW | MDT_FIXED | (row.rule ? MDT_RULE : 0));
    ds.align_bits |= 0x2;
    ds.row_prefix = row.lead ? uint64_t(row.bars[0] + 1) : 0;
    ds.space_width = clamp32(space);
    size_t top = 0;
    while (top < g->rows.size() && g->rows[top].bars.empty()) top++;
    const bool ruled = k + 1 < g->rows.size() && g->rows[k + 1].rule;
    ds.row_bits = uint8_t((k == top && p == line ? MDR_TOP : 0) | (ruled ? MDR_OPEN | MDR_HEAD : 0) |
                          (row.head ? MDR_HEAD : 0));
    // An HTML cell's content has no blanks of its own around it: it is given a space's room.
    const int64_t pad = html ? space : 0;
    int64_t x = row.lead ? space : 0;
    const std::vector<int32_t>& own = g->cells[k];
    std::vector<int64_t> lefts;
    for (size_t c = 0; c < g->widths.size(); c++) {
        const int32_t w = g->widths[c];
        const int32_t mine = c < own.size() ? own[c] : w;
        const uint8_t a = c < g->align.size() ? g->align[c] : 0;
        offsets.push_back(clamp32(pad / 2 + (row.rule ? 0 : a == 1 ? (w - mine) / 2 : a == 2 ? w - mine : 0)));
        edges.push_back(clamp32(x + w + pad));
        lefts.push_back(x);
        x += int64_t(w) + pad + space;
    }
    // The table is no wider than the rows wrap: the last column takes the room that is left,
    // and its longer cells wrap inside it.
    if (v->wrapwidth && !edges.empty()) {
        const int64_t room = int64_t(view_column_width(v)) * scale_of(v) - space;
        const int64_t least = lefts.back() + 4 * space;
        if (edges.back() > room && room > least) {
            edges.back() = clamp32(room);
            offsets.back() = clamp32(std::min<int64_t>(offsets.back(), pad / 2));
        }
    }
    taken = before;
    // The continuation starts in the cell where the row before it broke, at its left.
    const size_t lead_bars = row.lead ? 1 : 0;
    if (before >= lead_bars && p != line) {
        const size_t c = before - lead_bars;
        lead = c < lefts.size() ? clamp32(lefts[c] + pad / 2) : 0;
        ds.frame_x = clamp32(int64_t(c ? edges[c - 1] : 0) + space / 2);
        if (c || row.lead) ds.row_bits |= MDR_FRAMED;
    }
}

void RowCells::frame_cells(size_t from, size_t to, const DISPLINE* rec) {
    if (!table || v->rd.capture) return;
    const bool last = !rec || (rec->flags & DLF_EOL);
    DRAWSTATE d = ds;
    d.row_bits = uint8_t((d.row_bits & ~0x16) | MDR_CELL | ((ds.cell_bits & MDT_RULE) << 2) | (last ? 0 : MDR_OPEN));
    const size_t lead_bars = ds.row_prefix ? 1 : 0;
    if (from == 0 && lead_bars) {
        // The frame's left line, where the lead bar draws it.
        d.cell_end_x = clamp32(shift);
        d.row_bits = uint8_t(d.row_bits & ~MDR_FRAMED);
        text_road(md_roads.table_frame, v, &d, 0);
    }
    for (size_t c = from; c < to && c < edges.size(); c++) {
        d.frame_x = clamp32(shift + (c ? edges[c - 1] : 0) + ds.space_width / 2);
        d.row_bits = uint8_t(d.row_bits | ((c || lead_bars) ? MDR_FRAMED : 0));
        d.cell_end_x = clamp32(shift + edges[c]);
        text_road(md_roads.table_frame, v, &d, 0);
    }
}

void RowCells::frame_before(const DISPLINE* rec) {
    if (!table || p == (ls >= 0 ? ls : p)) return;
    const size_t lead_bars = ds.row_prefix ? 1 : 0;
    if (taken < lead_bars) return;
    frame_cells(0, taken - lead_bars, rec);
}

void RowCells::frame_after(const DISPLINE* rec) {
    if (!table || !rec || (rec->flags & DLF_EOL)) return;
    const size_t lead_bars = ds.row_prefix ? 1 : 0;
    // The cell the row broke in and those after it: their lines go on down to the next row.
    frame_cells(taken >= lead_bars ? taken - lead_bars : 0, edges.size(), rec);
}

int64_t RowCells::tag_at(int64_t q) const {
    auto it = std::lower_bound(tagat.begin(), tagat.end(), q);
    return it != tagat.end() && *it == q ? taglen[size_t(it - tagat.begin())] : 0;
}

int64_t RowCells::stop(int64_t q, int64_t x, uint32_t flags) {
    const Counters was{ds.tab_count, ds.cell_index, ds.line_bits, ds.cell_bits};
    const int32_t keep = v->tabs.origin;
    v->tabs.origin = 0;
    // A bar of a table row ends the cell it closes at that column's edge; the cell after it starts
    // where its column's alignment puts it.
    size_t next_cell = SIZE_MAX;
    if (table) {
        ds.tab_limit = 0;
        if (flags & NC_BAR) {
            const bool lead = ds.row_prefix > 0;
            if (lead && taken == 0) {
                next_cell = 0;
            } else {
                const size_t c = taken - (lead ? 1 : 0);
                if (c < edges.size()) ds.tab_limit = edges[c];
                next_cell = c + 1;
            }
        }
    }
    last = next_stop(v, p, ls, widths, q - p, clamp32(x), &ds, flags & ~NC_MARK);
    if (next_cell < offsets.size()) last.stop = clamp32(int64_t(last.stop) + offsets[next_cell]);
    v->tabs.origin = keep;
    next = {ds.tab_count, ds.cell_index, ds.line_bits, ds.cell_bits};
    ds.tab_count = was.tab_count;
    ds.cell_index = was.cell_index;
    ds.line_bits = was.line_bits;
    ds.cell_bits = was.cell_bits;
    lastflags = flags & ~NC_MARK;
    lastq = q;
    pending = true;
    return last.stop;
}

void RowCells::take() {
    if (!pending) return;
    pending = false;
    ds.tab_count = next.tab_count;
    ds.cell_index = next.cell_index;
    ds.line_bits = next.line_bits;
    ds.cell_bits = next.cell_bits;
    if (table && (lastflags & NC_BAR)) taken++;
    close(v, p, lastq - p, INT32_MAX, last, &ds, lastflags, shift, effects);
}

void RowCells::draw(int64_t x, const DISPLINE* rec) {
    if (!pending) return;
    DRAWSTATE d = ds;
    d.tab_count = next.tab_count;
    d.cell_index = next.cell_index;
    d.line_bits = next.line_bits;
    d.cell_bits = next.cell_bits;
    d.cellx = clamp32(d.cellx + shift);
    d.textx = clamp32(d.textx + shift);
    d.cell_end_x = clamp32(d.cell_end_x + shift);
    if (d.row_bits & MDR_FRAMED) d.frame_x = clamp32(d.frame_x + shift);
    // A wrapped line's row: the line under the table row comes with its last row.
    if (table && rec && !(rec->flags & DLF_EOL)) d.row_bits |= MDR_OPEN;
    Stop s = last;
    s.stop = clamp32(s.stop + shift);
    s.minend = clamp32(s.minend + shift);
    draw_gap(v, ls, rec, clamp32(x + shift), s, &d, lastflags);
}

void RowCells::close_open_cell(int64_t q, int64_t x, const DISPLINE* rec) {
    if (!table || !open || taken != before + bars.size()) return;
    stop(q, x, NC_BAR);
    draw(x, rec);
    pending = false;
}

void RowCells::begin(int64_t origin) {
    effects = true;
    shift = origin;
    if (has_columns(v) && (ls < 0 || p == ls) && !v->rd.capture) {
        const int32_t keep = v->tabs.origin;
        v->tabs.origin = clamp32(origin);
        draw_column_begin(v, clamp32(origin), 1);
        v->tabs.origin = keep;
    }
}

int64_t RowCells::list_cell(const char* buf, int64_t end, int64_t q, bool first, int64_t* x) {
    const int64_t after = first ? q : q + 1;
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!has_columns(v) || (!effects && !v->rd.capture)) return after;
    bool ids = false, kinds = false;
    for (int i = 0; i < c->count; i++) {
        ids = ids || c->col[i].id;
        kinds = kinds || c->col[i].kind;
    }
    if (first ? !(c->col[0].kind || ids) : !kinds) return after;
    const int64_t line = ls >= 0 ? ls : p;
    int64_t e = q;
    while (e < end && buf[e] != '\n' && buf[e] != '\r') e++;
    if (first)
        ds.pass_bits &= uint8_t(~0x4);
    else
        ds.pass_bits |= 0x4;
    v->drawcurx = clamp32(*x + shift);
    int64_t r = draw_list_cell(v, &ds, buf + line, q - line, e - line, 0, v->rd.colorstate);
    if (effects) *x = int64_t(v->drawcurx) - shift;
    ds.pass_bits |= 0x4;
    return std::clamp<int64_t>(line + r, after, std::max(after, e));
}

int64_t RowCells::dropdown(const char* buf, int64_t end, int64_t q, int64_t x) {
    if (!(ds.pass_bits & 0x2) || buf[q] != '|') return q;
    ds.pass_bits &= uint8_t(~0x2);
    if (effects) {
        int32_t px = draw_run(v, clamp32(x + shift), nullptr, CELL_HALF);
        draw_run(v, px, nullptr, CELL_DROPDOWN);
    }
    int64_t e = q;
    while (e < end && buf[e] != '\t' && buf[e] != '\n' && buf[e] != '\r') e++;
    return e;
}

void RowCells::end() {
    if (effects) v->rd.cellclip = CELLCLIP_NONE;
}

}  // namespace drawtab

int32_t draw_next_column(HVIEW v, int64_t dlstart, int64_t lstart, const DISPLINE* rec, int64_t index, int32_t x,
                         int32_t limit, DRAWSTATE* ds, uint32_t flags) {
    if (!v || !ds) return x;
    const int32_t* widths = nullptr;
    if (rec && !v->largedoc && ((rec->flags & DLF_CELLS) >> DLF_CELLS_SHIFT) == 1)
        widths = reinterpret_cast<const int32_t*>(rec->extra);
    if (v->curwidths) widths = v->curwidths;
    const int32_t keep = v->tabs.origin;
    v->tabs.origin = ds->textx;
    drawtab::Stop s = drawtab::next_stop(v, dlstart, lstart, widths, index, x, ds, flags);
    if (v->rd.drawing || v->rd.capture) {
        if (!v->rd.capture) {
            if (drawtab::has_columns(v)) draw_flush_run(v, x, dlstart + index, ds->cellx < s.stop ? 1 : 0);
            const int32_t from = v->drawcurx > x ? v->drawcurx : x;
            if (s.stop > from) {
                DRAWBRUSH back(v);
                draw_view_rect(v, from, v->drawtop, s.stop, v->drawtop + v->drawheight, 0);
            }
        }
        drawtab::draw_gap(v, lstart, rec, x, s, ds, flags);
    }
    drawtab::close(v, dlstart, index, limit, s, ds, flags, 0, true);
    v->tabs.origin = keep;
    v->drawcurx = s.stop;
    return s.stop;
}

void draw_table_forget(HVIEW v) {
    if (g_table.v == v) g_table = TableGeom{};
}

void draw_capture_spaces(HVIEW v, int32_t from, int32_t to) {
    if (!v || !v->rd.capture || to <= from) return;
    int64_t sw = int64_t(v->spacewidth) * scale_of(v);
    if (sw <= 0) return;
    int64_t n = std::min<int64_t>((int64_t(to) - from) / sw, 4096);
    if (n <= 0) return;
    std::string sp(size_t(n), ' ');
    HTEXT out = v->rd.capture;
    text_gotoend(out);
    text_insert(out, sp.data(), TI_BYTES | uint32_t(n));
    text_gotoend(out);
}

void draw_tab_line(HVIEW v, int32_t x) {
    if (!v || v->rd.capture) return;
    HDC dc = v->paintdc ? v->paintdc : v->hwnd;
    if (!dc) return;
    HPEN pen = CreatePen(0, 1, v->tabs.linecolor ? v->tabs.linecolor : 0xC0C0C0);
    HGDIOBJ old = SelectObject(dc, pen);
    const int32_t lx = clamp32(int64_t(x) - int64_t(v->tabs.symbolwidth) * scale_of(v) / 2);
    const int32_t h = v->drawheight ? v->drawheight : v->lineheight;
    draw_view_segment(v, lx, v->drawtop, lx, v->drawtop + h);
    SelectObject(dc, old);
    DeleteObject(pen);
}

int32_t draw_list_column_right(HVIEW v, int32_t x, int32_t column, uint32_t flags) {
    if (!v) return x;
    const int64_t scale = scale_of(v);
    const int64_t end = int64_t(v->tabs.origin) + text_width_px(v) * scale;
    if (flags & 1) return clamp32(end);
    const VIEWCOLUMNS* c = v->columnlayout;
    if (!c || column < 1 || column > c->count) return clamp32(end);
    int64_t w = column_px(v, column);
    if (w == 0) return x;
    if (w < 0 || column == c->count) return clamp32(std::max<int64_t>(end, x));
    return clamp32(int64_t(x) + (w + v->columngap) * scale);
}
