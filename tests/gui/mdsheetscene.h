// A Markdown document drawn with a style sheet by both backends through the host: a horizontal
// and a vertical-writing view of headings, a quote, nested bullet and numbered lists, code, a
// table, a rule and bold and italic spans, each row drawn by draw_line on WM_PAINT with the
// sheet's boxes, markers and fonts.
#pragma once
#include <cstdlib>
#include <string>

#include "markdown/css.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "tests/gui/renderscene.h"
#include "tests/gui/selfrender.h"
#include "text/linetab.h"

namespace mdsheetscene {

constexpr int kX = 120, kY = 140, kW = 720, kH = 420;
constexpr int kAcrossW = 440, kDownX = 444;

// The built-in sheet's rules for these elements.
constexpr const char* kSheet =
    "html { color: #222222; background-color: #ffffff; }\n"
    "body { font-family: \"Noto Sans CJK JP\", sans-serif; line-height: 1.6; }\n"
    "h1 { font-size: 180%; font-weight: bold; margin-top: 1em; margin-bottom: 0.4em; border-bottom: 2px solid #48b748; }\n"
    "h2 { font-size: 150%; font-weight: bold; margin-top: 0.9em; margin-bottom: 0.4em; }\n"
    "p { margin-top: 0.2em; margin-bottom: 0.2em; }\n"
    "blockquote { margin-left: 0.5em; border-left: 4px solid #b0b0b0; padding-left: 0.8em; "
    "background-color: #f2f2f2; color: #555555; }\n"
    "ul, ol { margin-left: 1.8em; }\nli { margin-top: 0.1em; }\n"
    "pre { margin-left: 0.5em; padding-left: 0.5em; background-color: #f6f8fa; "
    "font-family: \"Noto Sans Mono CJK JP\", monospace; }\n"
    "table { margin-left: 0.5em; border: 1px solid #c0c0c0; }\n"
    "code { background-color: #eeeeee; font-family: \"Noto Sans Mono CJK JP\", monospace; }\n"
    "strong { font-weight: bold; }\nem { font-style: italic; }\n";

struct Scene {
    HWND top = nullptr;
    HVIEW across = nullptr, down = nullptr;

    HVIEW view(HWND parent, int x, int w, bool vertical) {
        HVIEW v = selfrender::bare_view(parent, u"VVMDSHEET", x, w, kH, vertical);
        v->linepitch = v->lineheight + 4;
        v->wrapwidth = (vertical ? kH : w) - 12;
        std::string s = renderscene::sjis(
            "# 見出し\n\n本文の**強調**と*斜体*、`code`。\n\n> 引用の段落\n\n- 項目一\n    - 入れ子\n- 項目二\n\n"
            "1. 番号一\n2. 番号二\n\n```\nコード\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n---\n\n## 小見出し\n");
        std::string crlf;
        for (char c : s) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        v->text = text_newbigdoc();
        text_insert(v->text, crlf.data(), TI_BYTES | uint32_t(crlf.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        v->text->dockind = 14;
        v->text->mddialect = 2;
        v->text->notypeauto = 1;
        TEXTSTYLE st{};
        st.notation = NOTATION_MARKDOWN;
        st.flags = 2u << STYLEF_MDDIALECT_SHIFT;
        v->text->style = style_copy(&st);
        text_linetabinit(v->text);
        v->csslayout = 2;
        v->cssdraw = CSSD_ON;
        v->csssheet = css_normalize(kSheet);
        md_css_parse(v, -1, 0, nullptr);  // the page record, as applying the settings makes it
        draw_setup_colors(v);
        view_layout_reset(v);
        return v;
    }

    bool build() {
        chr_init();
        top = selfrender::sized_top(u"VVMDSHEET", u"vorevovo markdown sheet", renderscene::proc, kX, kY, kW, kH);
        if (!top) return false;
        across = view(top, 0, kAcrossW, false);
        down = view(top, kDownX, kW - kDownX, true);
        ShowWindow(top, SW_SHOW);
        return across->curfont && down->curfont;
    }

    void free_all() {
        for (HVIEW v : {across, down}) {
            if (!v) continue;
            view_css_free(v, 1);
            layout_drop_lines(v, 1);
            free(v->text->style);
            v->text->style = nullptr;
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

}  // namespace mdsheetscene
