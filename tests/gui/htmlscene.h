// An HTML view of a form, drawn by both backends through the host: text and password boxes,
// check boxes and radio buttons, a drop-down select, a submit button and the form's send button,
// each row drawn by draw_line on WM_PAINT with tag display on.
#pragma once
#include <string>

#include "tests/gui/renderscene.h"
#include "tests/gui/selfrender.h"

namespace htmlscene {

constexpr int kX = 120, kY = 140, kW = 560, kH = 260;
constexpr uint32_t kBoxColor = 0x0000C0;   // 0x00BBGGRR: the field boxes in red
constexpr uint32_t kLinkColor = 0xC00000;  // buttons and links in blue

// Paints the rows in the normal colour state, as the view's painting sets it before its lines.
inline int64_t proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_PAINT && w->view) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (dc) {
            if (!w->view->colorsok) draw_setup_colors(w->view);
            draw_apply_color_state(w->view, dc, CS_NORMAL, 0);
            rowpaint::paint_rows(w->view, dc);
        }
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

struct Scene {
    HWND top = nullptr;
    HVIEW view = nullptr;

    bool build() {
        chr_init();
        top = selfrender::sized_top(u"VVHTMLFORM", u"vorevovo html form", proc, kX, kY, kW, kH);
        if (!top) return false;
        HVIEW v = selfrender::bare_view(top, u"VVHTMLFORM", 0, kW, kH, false);
        v->linepitch = v->lineheight + 8;
        v->drawgap = 8;  // what the view's painting sets for the pitch: the text sits mid-gap
        v->rd.textofs = 4;
        v->wrapwidth = kW - 12;
        std::string s = renderscene::sjis(
            "<form action=\"/q\">名前 <input type=text name=n value=\"山田\" size=12>\n"
            "暗証 <input type=password name=p value=\"secret-word\">\n"
            "<input type=checkbox name=a checked> 通知 <input type=checkbox name=b> 広告\n"
            "<input type=radio name=r checked> 縦 <input type=radio name=r> 横\n"
            "大きさ <select name=s><option value=1>小<option value=2 selected>大きい</select>\n"
            "<input type=submit value=\"検索する\"> <a href=\"help.html\">説明</a></form>\n");
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        v->tagdisp = 1;
        v->htmlrender = 1;
        draw_setup_colors(v);
        v->rd.markcolor = kBoxColor;
        v->colors[0] = kLinkColor;
        view_layout_reset(v);
        view = v;
        ShowWindow(top, SW_SHOW);
        return v->curfont != nullptr;
    }

    void free_all() {
        if (HVIEW v = view) {
            layout_drop_lines(v, 1);
            text_free(v->text);
            font_free_all(v);
            if (v->hwnd) v->hwnd->view = nullptr;
            mem_free(v);
        }
        view = nullptr;
        if (top) DestroyWindow(top);
        top = nullptr;
    }
};

}  // namespace htmlscene
