// Ruled paper drawn by both backends through the host: a horizontal and a vertical-writing view of
// the same lines in two text columns, with dotted horizontal rules, a grid at the listed columns 4
// and 8 and the caret-line underline, each painted by draw_paint on WM_PAINT.
#pragma once
#include <string>

#include "tests/gui/selfrender.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "draw/drawpaint.h"
#include "draw/drawprim.h"
#include "draw/pagegeom.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"

namespace rulesscene {

constexpr int kScreenW = 1280, kScreenH = 800;
constexpr int kX = 140, kY = 120, kW = 720, kH = 300;  // the window's client area on the screen
constexpr int kAcrossW = 420, kDownX = 424;              // the vertical view fills the rest
constexpr int kPitchGap = 8;                             // line pitch = font line height + this
constexpr int kWrap = 400, kGap = 20;                    // two columns of 190 px
constexpr uint32_t kRule = 0x0000FF, kUnder = 0xFF0000;  // red rules, a blue underline (0x00BBGGRR)
constexpr int kCaretLine = 2;

inline const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

inline std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}


struct Scene {
    HWND top = nullptr;
    HVIEW across = nullptr, down = nullptr;

    HVIEW view(HWND parent, int x, int w, bool vertical) {
        HVIEW v = selfrender::bare_view(parent, u"VVRULES", x, w, kH, vertical);
        v->linepitch = v->lineheight + kPitchGap;
        v->fullwidth = v->curfont ? v->curfont->fullwidthpx : 16;
        v->columns = 2;
        v->columngap = kGap;
        v->wrapwidth = kWrap;
        v->rulecolor = kRule;
        v->rd.hrule = 1;  // dotted
        v->rd.vrule = 2;  // solid, at the listed columns
        v->rd.listedcols = 1;
        v->rd.cols = "4,8";
        v->rd.caretunder = 1;
        v->rd.undercolor = kUnder;
        std::string s;
        for (int k = 1; k <= 18; k++) s += sjis(("罫線の" + std::to_string(k) + "行目\n").c_str());
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        draw_setup_colors(v);
        v->textbg = 0xFFFFFF;
        v->textfg = 0;
        view_layout_reset(v);
        v->toprow = 1;
        v->caretdisp = kCaretLine;
        return v;
    }

    bool build() {
        chr_init();
        top = selfrender::sized_top(u"VVRULES", u"vorevovo rules", selfrender::paint_view_proc, kX, kY, kW, kH);
        if (!top) return false;
        across = view(top, 0, kAcrossW, false);
        down = view(top, kDownX, kW - kDownX, true);
        ShowWindow(top, SW_SHOW);
        return across->curfont && down->curfont;
    }

    void free_all() {
        for (HVIEW v : {across, down}) {
            if (!v) continue;
            layout_drop_lines(v, 1);
            text_free(v->text);
            font_free_all(v);
            if (v->hwnd) v->hwnd->view = nullptr;
            mem_free(v);
        }
        across = down = nullptr;
        if (top) DestroyWindow(top);
        top = nullptr;
    }
};

}  // namespace rulesscene
