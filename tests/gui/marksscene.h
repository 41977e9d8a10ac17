// The scene of readings and emphasis marks, drawn by both backends through the host: a horizontal
// and a vertical-writing view of the same text with ruby (｜base《reading》, the marks hidden),
// emphasis marks of several kinds and word ticks, from segment records made by hand. Each view's
// rows are drawn by draw_line on WM_PAINT, then its marks pass.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gui/selfrender.h"
#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawmarks.h"
#include "draw/drawprim.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "ime/ime.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"
#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/caretrect.h"
#include "edit/statusfield.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vmail.h"
#include "edit/viewscroll.h"

namespace marksscene {

constexpr int kScreenW = 1280, kScreenH = 800;
constexpr int kX = 120, kY = 140, kW = 720, kH = 300;  // the window's client area on the screen
constexpr int kAcrossW = 440, kDownX = 444;
constexpr int kTop = 24;  // room above the first row for its readings

inline std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

// ｜ 《 》 make ruby and are hidden.
inline uint32_t tags(HTEXT, const char* p, int64_t* len, uint8_t*) {
    if (p[0] != '\x81') return 0;
    switch (uint8_t(p[1])) {
    case 0x62: return *len = 2, TAG_RUBYBASE;
    case 0x73: return *len = 2, TAG_RUBY;
    case 0x74: return *len = 2, tag_close(TAG_RUBY);
    default: return 0;
    }
}

// One paragraph's hand-made record.
struct Para {
    std::vector<WORDSEG> words, marks;
};
inline std::vector<Para>& paras() {
    static std::vector<Para> p;
    return p;
}
inline int source(HVIEW, int64_t para, int64_t start, SEGRECORD* out) {
    if (para < 1 || para > int64_t(paras().size())) return 0;
    Para& p = paras()[size_t(para - 1)];
    *out = SEGRECORD{p.words.data(), int32_t(p.words.size()), p.marks.data(), int32_t(p.marks.size()), nullptr, 0, start, 0};
    return 1;
}

inline WORDSEG seg(size_t start, uint16_t flags, uint8_t kind, size_t readlen, uint32_t arg, size_t readofs = 0) {
    WORDSEG e;
    seg_set(&e, uint16_t(start), flags, kind, uint8_t(readlen), arg, uint16_t(readofs));
    return e;
}

// The text's paragraphs and their records: ruby over 漢字語 (a reading narrower than its base, spread
// over it) and over 東京 (wider), emphasis marks of eight kinds, and ticks at the words of a line.
inline std::string build_text() {
    paras().clear();
    const std::string bar = sjis("｜"), open = sjis("《"), close = sjis("》");
    std::string text;
    auto ruby = [&](Para& p, std::string& line, const char* base, const char* reading) {
        line += bar;
        const size_t b = line.size();
        line += sjis(base);
        const size_t bl = line.size() - b;
        line += open;
        const size_t r = line.size();
        line += sjis(reading);
        p.marks.push_back(seg(b, SEGF_READING, SEGK_WORD, line.size() - r, uint32_t(bl), r));
        line += close;
    };
    {
        Para p;
        std::string line = sjis("これは");
        ruby(p, line, "漢字語", "かんじ");
        line += sjis("と");
        ruby(p, line, "東京", "とうきょう");
        line += sjis("です。");
        text += line + "\n";
        paras().push_back(p);
    }
    {
        Para p;
        std::string line = sjis("傍点");
        const uint32_t kinds[] = {EMPH_DOT, EMPH_CIRCLE, EMPH_DOTCIRCLE, EMPH_DOUBLECIRCLE,
                                  EMPH_TRIANGLE, EMPH_WHITETRIANGLE, EMPH_COMMA, 1};
        for (uint32_t k : kinds) {
            p.marks.push_back(seg(line.size(), 0, SEGK_EMPHASIS, 0, k));
            line += sjis("字");
        }
        line += sjis("と");
        for (uint32_t k : {EMPH_LINE, EMPH_DOUBLELINE}) {
            p.marks.push_back(seg(line.size(), 0, SEGK_EMPHASIS, 0, k));
            p.marks.push_back(seg(line.size() + 2, 0, SEGK_EMPHASIS, 0, k));
            line += sjis("線引");
        }
        text += line + "\n";
        paras().push_back(p);
    }
    {
        Para p;
        const char* words[] = {"今日は", "よい", "天気", "です"};
        std::string line;
        for (const char* w : words) {
            const size_t s = line.size();
            line += sjis(w);
            p.words.push_back(seg(s, 0, SEGK_WORD, 0, uint32_t(line.size() - s)));
        }
        text += line + "\n";
        paras().push_back(p);
    }
    return text;
}

inline void paint(HVIEW v, HDC dc) {
    RECT r{};
    GetClientRect(v->hwnd, &r);
    if (!v->colorsok) draw_setup_colors(v);
    v->paintdc = dc;
    draw_get_dc(v);
    HBRUSH back = CreateSolidBrush(v->textbg);
    HGDIOBJ old = SelectObject(dc, back);
    const int32_t u = v->unitscale;
    const int32_t along = r.right - r.left, across = r.bottom - r.top;
    draw_view_rect(v, 0, 0, along * u, across, DVR_ALWAYS);
    int32_t y = kTop;
    for (int64_t n = 1; y < across; n++) {
        const DISPLINE* d = view_line(v, n, 1);
        if (!d) break;
        if (!d->height) continue;
        DISPLINE copy = *d;
        const int64_t p = text_physpos(v->text, int64_t(copy.pos));
        v->drawtop = y;
        v->drawheight = copy.height;
        draw_line(v, p, text_linestart(v->text, p), DRAWOP_DRAW, n, &copy, 12 * u);
        draw_line(v, p, text_linestart(v->text, p), DRAWOP_MARKS, n, &copy, 12 * u);
        y += copy.height;
    }
    if (old) SelectObject(dc, old);
    DeleteObject(back);
    draw_release_dc(v);
    v->paintdc = nullptr;
}

inline int64_t proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg == WM_PAINT && w->view) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(w, &ps);
        if (dc) paint(w->view, dc);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}

struct Scene {
    HWND top = nullptr;
    HVIEW across = nullptr, down = nullptr;
    SEGSOURCE keep = nullptr;

    HVIEW view(HWND parent, int x, int w, bool vertical, const std::string& s) {
        HVIEW v = selfrender::bare_view(parent, u"VVMARKS", x, w, kH, vertical);
        v->linepitch = v->lineheight * 2;
        v->wrapwidth = (vertical ? kH : w) - 24;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        text_linetabinit(v->text);
        v->text->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
        v->markup = 1;
        v->readings = 1;  // ticks at every word, ruby at half size
        v->mk.clausestyle = 1;
        v->mk.clausecolor = 0x008000;
        v->mk.linerules = 1;
        v->mk.rubyspread = 1;
        v->rd.markmode = 1;
        v->rd.markcount = 1;
        draw_setup_colors(v);
        view_layout_reset(v);
        return v;
    }

    bool build() {
        chr_init();
        layout_set_tag_proc(tags);
        keep = draw_segment_source;
        draw_segment_source = source;
        const std::string s = build_text();
        top = selfrender::sized_top(u"VVMARKS", u"vorevovo marks", proc, kX, kY, kW, kH);
        if (!top) return false;
        across = view(top, 0, kAcrossW, false, s);
        down = view(top, kDownX, kW - kDownX, true, s);
        ShowWindow(top, SW_SHOW);
        return across->curfont && down->curfont;
    }

    void free_all() {
        for (HVIEW v : {across, down}) {
            if (!v) continue;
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
        draw_segment_source = keep;
        layout_set_tag_proc(nullptr);
    }
};

}  // namespace marksscene
