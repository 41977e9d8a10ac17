// Document views in headless windows for the renderer's drawing and hit operations: a real font
// of the host, a tag recogniser for hidden tags and ruby, rows drawn inside WM_PAINT.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "base/mem.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "host/geom.h"
#include "markup/syncolor.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "tests/view/viewfixture.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "view/displine.h"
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

namespace drawtest {

using namespace viewtest;

// "\x1F" "b" "\x1E" is a hidden tag (bold); ｜ 《 》 make ruby.
inline uint32_t fixture_tags(HTEXT, const char* p, int64_t* len, uint8_t*) {
    if (p[0] == '\x1F' && p[1] == 'b' && p[2] == '\x1E') return *len = 3, TAG_BOLD;
    if (p[0] != '\x81') return 0;
    switch (uint8_t(p[1])) {
    case 0x62: return *len = 2, TAG_RUBYBASE;
    case 0x73: return *len = 2, TAG_RUBY;
    case 0x74: return *len = 2, tag_close(TAG_RUBY);
    default: return 0;
    }
}

class DrawTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        layout_set_tag_proc(fixture_tags);
    }
    void TearDown() override {
        layout_set_tag_proc(nullptr);
        for (HVIEW v : views) {
            layout_drop_lines(v, 1);
            if (v->styleruns) text_free(v->styleruns);
            if (v->rd.capture) text_free(v->rd.capture);
            free(v->text ? v->text->style : nullptr);
            if (v->text) v->text->style = nullptr;
            text_free(v->text);
            v->text = nullptr;
        }
        ViewTest::TearDown();
    }
    // A styled document view (hidden tags) of the bytes in a 300 x 200 window, in a proportional
    // face; wrap px, 0 none.
    HVIEW doc(const std::string& bytes, int32_t wrap = 0, bool vertical = false, uint8_t zoom = 0) {
        HVIEW v = view();
        if (vertical) {
            mac_set_window_option(v->hwnd, 1033580, 1);
            mac_update_client_area(v->hwnd, 0);
        }
        v->vertical = vertical;
        v->zoom = zoom;
        v->measurefont = font_select(v, "MS UI Gothic", 120, 0, FS_CURRENT);
        v->linepitch = v->lineheight;
        v->wrapwidth = wrap;
        v->text = text_newbigdoc();
        if (!bytes.empty()) text_insert(v->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        v->text->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
        v->markup = 1;
        view_layout_reset(v);
        return v;
    }
    static int64_t rows(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        return view_line_total(v);
    }
    static int64_t op(HVIEW v, int64_t n, int code, intptr_t arg = 0, const DISPLINE* rec = nullptr) {
        DISPLINE copy = rec ? *rec : *view_line(v, n, 1);
        int64_t p = text_physpos(v->text, int64_t(copy.pos));
        return draw_line(v, p, text_linestart(v->text, p), code, n, &copy, arg);
    }
    // Draws rows first..last of the view inside one paint of its window, one below the other from
    // y 0, their text at x (x units); what the paint recorded.
    std::vector<pf::DrawRecord> draw_rows(HVIEW v, int64_t first, int64_t last, int32_t x = 0, int code = DRAWOP_DRAW,
                                          const DISPLINE* rec = nullptr) {
        win = v->hwnd;
        return paintWith([&](HWND dc) {
            v->paintdc = dc;
            int32_t y = 0;
            for (int64_t n = first; n <= last; n++) {
                v->drawtop = y;
                v->drawheight = v->linepitch;
                op(v, n, code, x, rec);
                y += v->linepitch;
            }
            v->paintdc = nullptr;
        });
    }
    static std::vector<pf::DrawRecord> texts(const std::vector<pf::DrawRecord>& recs) {
        std::vector<pf::DrawRecord> out;
        for (const auto& r : recs)
            if (r.kind == pf::DrawRecord::TextLine) out.push_back(r);
        return out;
    }
};

// A run block as a row holds it: a 32-byte head (count at 8), then the runs.
inline void* run_block(const std::vector<SYNRUN>& runs) {
    auto* b = static_cast<char*>(mem_zalloc(uint32_t((runs.size() + 1) * sizeof(SYNRUN))));
    mem_put64(b + 8, runs.size());
    for (size_t i = 0; i < runs.size(); i++) memcpy(b + (i + 1) * sizeof(SYNRUN), &runs[i], sizeof(SYNRUN));
    return b;
}

}  // namespace drawtest
