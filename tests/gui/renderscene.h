// The renderer's scene, drawn by both backends through the host: a top-level window with a
// horizontal and a vertical-writing view of the same Japanese text, coloured by a rule (the word
// "ABC" red), with a search-match highlight and a ruled table. Each view's rows are drawn
// by draw_line on WM_PAINT.
#pragma once
#include <cstdlib>
#include <string>

#include "tests/gui/selfrender.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "tests/draw/rowpaint.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/font.h"
#include "view/fontmetrics.h"
#include "view/layout.h"

namespace renderscene {

constexpr int kScreenW = 1280, kScreenH = 800;
constexpr int kX = 120, kY = 140, kW = 640, kH = 300;  // the window's client area on the screen
constexpr int kAcrossW = 400, kDownX = 404;

inline std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

inline const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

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

struct Scene {
    HWND top = nullptr;
    HVIEW across = nullptr, down = nullptr;
    HTEXT rules = nullptr;
    SYNTHEME theme{};
    int painted = 0;

    HVIEW view(HWND parent, int x, int w, bool vertical) {
        HVIEW v = selfrender::bare_view(parent, u"VVRENDER", x, w, kH, vertical);
        v->linepitch = v->lineheight + 6;
        v->frameline = 1;
        v->wrapwidth = (vertical ? kH : w) - 12;
        v->rulecolor = 0x404040;
        std::string s = sjis("縦書きと横書きの「日本語」、ABCは赤。長音ー、12月3日!?\n"
                             "検索語の強調と（括弧）の向き。\n"
                             "┏表\t┳組\t┓\n┣横\t╋縦\t┫\n┗　\t┻　\t┛\n");
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        v->coloring = 1;
        syn_view_colours(v, nullptr, &theme);
        v->rules = v->currules = syn_parse_rules(v, rules);
        syn_set_highlight(v, sjis("強調").c_str(), 0);
        draw_setup_colors(v);
        v->hlbg = 0x80FFFF;
        view_layout_reset(v);
        return v;
    }

    bool build() {
        chr_init();
        rules = text_newstr("Subject: rules\r\n\r\n"
                            "USE=\"1\" colsty=\"0\" COL=\"255\" OP=\"words\" ATR=\"0\" S1=\"ABC\" \r\n"
                            "USE=\"1\" colsty=\"1157325524\" COL=\"0\" OP=\"search\" ATR=\"0\" \r\n");
        top = selfrender::sized_top(u"VVRENDER", u"vorevovo render", proc, kX, kY, kW, kH);
        if (!top) return false;
        across = view(top, 0, kAcrossW, false);
        down = view(top, kDownX, kW - kDownX, true);
        ShowWindow(top, SW_SHOW);
        return across->curfont && down->curfont;
    }

    void free_all() {
        for (HVIEW v : {across, down}) {
            if (!v) continue;
            syn_reset(v);
            layout_drop_lines(v, 1);
            text_free(v->text);
            font_free_all(v);
            if (v->hwnd) v->hwnd->view = nullptr;
            mem_free(v);
        }
        across = down = nullptr;
        text_free(rules);
        if (top) DestroyWindow(top);
        top = nullptr;
    }
};

}  // namespace renderscene
