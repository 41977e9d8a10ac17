// A property list of the settings kind drawn by both backends through the host: two check boxes,
// an edit box, a drop-down field, a colour swatch, an item with its "設定" button, one with "参照"
// and one greyed out. Each row is drawn by draw_line on WM_PAINT.
#pragma once
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "draw/drawprop.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "renderscene.h"
#include "selfrender.h"
#include "tests/draw/rowpaint.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/font.h"
#include "view/layout.h"
#include "view/viewkind.h"

namespace propscene {

constexpr int kX = 140, kY = 160, kW = 560, kH = 280;

inline int64_t proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_PAINT && w->view) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (dc) rowpaint::paint_rows(w->view, dc);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

inline std::string word(uint32_t id) {
    char b[16];
    return id_name(id, b);
}

struct Scene {
    HWND top = nullptr;
    HVIEW list = nullptr;

    bool build() {
        chr_init();
        top = selfrender::sized_top(u"VVPROPS", u"vorevovo props", proc, kX, kY, kW, kH);
        if (!top) return false;
        HVIEW v = list = selfrender::bare_view(top, u"VVPROPS", 0, kW, kH, false);
        v->kind = int32_t(VIEWKIND_PROPLIST);
        v->linepitch = v->lineheight + 10;
        v->halfwidth = 8;
        v->caretline = -1;
        using renderscene::sjis;
        const std::string lines = sjis("check\tWRAP\t右端で折り返す\t1\n"
                                       "chkinv\tRULER\tルーラーを隠す\t1\n"
                                       "str\tTITLE\t題名\t縦書きの日本語\t文字\n"
                                       "font\tFACE\t書体\tYuMincho\n"
                                       "rgb\tCOLOR\t文字の色\t255\n") +
                                  word(PROPKIND_MESSAGE) + sjis("\tSTYLE\t表示の設定\t\n") +
                                  sjis("findh\tFIND\t検索の条件\t\n"
                                       "str\tOLD\t古い設定\t使えません\t\t") +
                                  word(PROPOPT_ENABLED) + ":0\n";
        v->text = text_newbigdoc();
        text_insert(v->text, lines.data(), TI_BYTES | uint32_t(lines.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        draw_setup_colors(v);
        view_layout_reset(v);
        ShowWindow(top, SW_SHOW);
        return v->curfont != nullptr;
    }

    void free_all() {
        if (HVIEW v = list) {
            layout_drop_lines(v, 1);
            text_free(v->text);
            font_free_all(v);
            if (v->hwnd) v->hwnd->view = nullptr;
            mem_free(v);
        }
        list = nullptr;
        if (top) DestroyWindow(top);
        top = nullptr;
    }
};

}  // namespace propscene
