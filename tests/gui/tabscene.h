// Tab cells and list columns drawn by both backends through the host: a file list (name, size,
// count, status string with a bold and a coloured tag, a drop-down column and the date) above two
// documents with TABs, one with tab mark mode 1 (the tab symbol) and one with mode 2 (a vertical
// line at each stop), the second with a field box, a drop-down mark and a closed fold cell drawn
// after its text. Each view is painted by draw_paint on WM_PAINT.
#pragma once
#include <string>

#include "tests/gui/selfrender.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "draw/drawcell.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/drawrun.h"
#include "edit/viewstr.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"

namespace tabscene {

constexpr int kScreenW = 1280, kScreenH = 800;
constexpr int kX = 100, kY = 100, kW = 760, kH = 420;  // the window's client area on the screen
constexpr int kListH = 140, kDocH = 140;               // the list, then the two documents
constexpr int kSymbol = 12;                            // px of the tab symbol

inline std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

// The cells drawn after the second document's text: a field box around "欄", a drop-down mark
// and a closed fold cell, on its last line.
inline void extra_cells(HVIEW v) {
    v->drawtop = 3 * v->linepitch;
    v->drawheight = v->linepitch;
    v->rd.drawing = 1;
    int32_t x = 20 * v->unitscale;
    static const std::string field = sjis("欄");
    x = draw_run(v, x, nullptr, CELL_OPEN);
    x = draw_text(v, x, field.c_str(), int64_t(field.size()));
    x = draw_run(v, x, nullptr, CELL_CLOSE, 0);
    x = draw_run(v, x + 20 * v->unitscale, nullptr, CELL_HALF);
    x = draw_run(v, x, nullptr, CELL_DROPDOWN);
    draw_run(v, x + 20 * v->unitscale, nullptr, CELL_FOLD);
    v->rd.drawing = 0;
}

inline int64_t paint_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_PAINT && w->view) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (dc) {
            HVIEW v = w->view;
            v->paintdc = dc;
            draw_paint(v, PAINT_ALL);
            if (v->tabs.markmode == 2) extra_cells(v);
            v->paintdc = nullptr;
        }
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

struct Scene {
    HWND top = nullptr;
    HVIEW list = nullptr, mark1 = nullptr, mark2 = nullptr;

    HVIEW view(int y, int h, const std::string& text) {
        HVIEW v = selfrender::bare_view(top, u"VVTABS", 0, kW, h, false);
        SetWindowPos(v->hwnd, HWND_TOP, 0, y, kW, h, SWP_NOZORDER);
        v->curfont = v->measurefont = font_select(v, "Andale Mono", 140, 0, FS_CURRENT);
        if (v->curfont) SelectObject(v->hwnd, v->curfont->handle);
        v->lineheight = v->curfont ? v->curfont->lineheight : 20;
        v->linepitch = v->lineheight + 6;
        v->halfwidth = v->curfont && v->curfont->fullwidthpx ? v->curfont->fullwidthpx / 2 : 8;
        v->digitwidth = v->curfont ? v->curfont->digitwidth : 8;
        v->spacewidth = v->curfont ? v->curfont->spacewidth : 8;
        v->wrapwidth = kW - 10;
        v->tabwidth = 8;
        v->text = text_newbigdoc();
        text_insert(v->text, text.data(), TI_BYTES | uint32_t(text.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        draw_setup_colors(v);
        v->textbg = 0xFFFFFF;
        v->textfg = 0;
        return v;
    }

    bool build() {
        chr_init();
        static const SYSTEMTIME today{2026, 12, 1, 28, 0, 0, 0, 0};
        draw_list_set_today(&today);
        top = selfrender::sized_top(u"VVTABS", u"vorevovo tabs", paint_proc, kX, kY, kW, kH);
        if (!top) return false;
        // name, size (base 36 bytes), count, status, type (drop-down), date.
        std::string rows;
        rows += "readme.txt\tsg\t1234567\t\x1F" "b\x1E" "new\x1F/b\x1E ok\ttext|plain\t2024/05/06 07:08\n";
        // The colour's value is its unnamed attribute: 0x1D '=' base-36 (73 is 255, red).
        rows += "photo.jpg\txpmo\t42\t\x1F" "c\x1D=73\x1E" "red\x1F/c\x1E\timage|jpeg\t2026/12/28 09:30\n";
        rows += "archive.zip\t2ln6yo\t987654321\tdone\tzip|deflate\t2025/01/02 23:59\n";
        rows += "tiny\t-1\t0\t-\tnone|none\t2020/02/29 12:00\n";
        list = view(0, kListH, rows);
        // A list text carries tags the drawing hides: a text type of the control-tag syntax, a view
        // that interprets markup, and bold runs drawn once more.
        TEXTSTYLE tags{};
        tags.flags = 3u << STYLEF_SYNTAX_SHIFT;
        list->text->style = style_copy(&tags);
        list->markup = 1;
        list->rd.overdraw = 1;
        if (!vcmd_set_columns(list, "w=14,w=8,w=12,w=14,w=12,w=15")) return false;
        list->columnlayout->col[1].kind = COLKIND_FILESIZE;
        list->columnlayout->col[2].kind = COLKIND_NUMBER;
        list->columnlayout->col[4].flags |= VCOL_DROPDOWN;
        list->columnlayout->col[5].kind = COLKIND_DATE;
        list->columngap = 4;
        const std::string doc = "name\tsize\tdate\nfoo.c\t1024\t2024\n\tindented\tcell\n";
        mark1 = view(kListH, kDocH, doc);
        mark1->tabs.markmode = 1;
        mark1->tabs.symbolwidth = kSymbol;
        mark1->tabs.linecolor = 0xC08000;
        mark2 = view(kListH + kDocH, kH - kListH - kDocH, doc);
        mark2->tabs.markmode = 2;
        mark2->tabs.symbolwidth = kSymbol;
        mark2->tabs.linecolor = 0x0000FF;  // red lines (0x00BBGGRR)
        for (HVIEW v : {list, mark1, mark2}) {
            view_layout_reset(v);
            v->toprow = 1;
        }
        ShowWindow(top, SW_SHOW);
        return list->curfont && mark1->curfont && mark2->curfont;
    }

    void free_all() {
        draw_list_set_today(nullptr);
        for (HVIEW v : {list, mark1, mark2}) {
            if (!v) continue;
            vcmd_set_columns(v, nullptr);
            layout_drop_lines(v, 1);
            text_free(v->text);
            font_free_all(v);
            if (v->hwnd) v->hwnd->view = nullptr;
            mem_free(v);
        }
        list = mark1 = mark2 = nullptr;
        if (top) DestroyWindow(top);
        top = nullptr;
    }
};

}  // namespace tabscene
