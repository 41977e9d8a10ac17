// View records for the layout without a window: a grid font whose half-width characters are 8 px
// and whose full-width ones are 16 px, a line pitch of 20 px, a document text of given internal
// bytes and an empty display-line table. Texts are made in one insert with the gap moved to their
// end, so that every text line is one piece.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "markup/textstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/fontmetrics.h"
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
#include "view/linebreak.h"

namespace layouttest {

constexpr int32_t kHalf = 8, kFull = 16, kPitch = 20;

// Internal code of UTF-8 text.
inline std::string sjis(const std::string& utf8) {
    HTEXT t = code_decode(utf8.data(), int64_t(utf8.size()), CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

// Character starts of internal-code bytes.
inline std::vector<bool> char_starts(const std::string& s) {
    std::vector<bool> at(s.size() + 1, false);
    std::string pad = s + std::string(10, '\0');
    for (size_t i = 0; i < s.size();) {
        at[i] = true;
        i += size_t(std::max(1, text_chrlen(pad.data() + i)));
    }
    at[s.size()] = true;
    return at;
}

struct GridFont {
    FONTMETRICS m{};
    VIEWFONT f{};
    GridFont() {
        for (int i = 0; i < 96; i++) m.widths[FM_BYTES + i] = kHalf * 1000;
        for (int i = FM_SJIS; i < FM_KANA; i++) m.widths[i] = kFull * 1000;
        for (int i = FM_KANA; i < FM_WIDTHS; i++) m.widths[i] = kHalf * 1000;
        m.fullwidth = kFull * 1000;
        m.fullwidthpx = kFull;
        m.defwidth = kHalf * 1000;
        m.height = kPitch;
        m.unitscale = 1000;
        f.metrics = &m;
        f.unitscale = 1000;
    }
};

class LayoutTest : public ::testing::Test {
protected:
    GridFont grid;
    std::vector<HVIEW> views;

    static void SetUpTestSuite() { chr_init(); }
    void TearDown() override {
        layout_set_tag_proc(nullptr);
        layout_set_heading_proc(nullptr);
        for (HVIEW v : views) release(v, true);
        views.clear();
    }
    // Frees a view record; a view that shares its text leaves the text's style alone.
    static void release(HVIEW v, bool ownstext) {
        layout_drop_lines(v, 1);
        mem_free(v->hexring);
        mem_free(v->nostart);
        mem_free(v->noend);
        mem_free(v->hanging);
        if (v->text && ownstext) unstyle(v);
        text_free(v->text);
        mem_free(v);
    }
    static HTEXT doc(const std::string& bytes) {
        HTEXT t = text_newbigdoc();
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(t);  // the gap to the end
        text_rewind(t);
        return t;
    }
    // A document view of the bytes, wrapped at wrap px (0: no wrapping), with an empty table.
    HVIEW view(const std::string& bytes, int32_t wrap = 0) {
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->measurefont = &grid.f;
        v->lineheight = v->linepitch = kPitch;
        v->ascent = 15;
        v->fullwidth = kFull;
        v->wrapwidth = wrap;
        v->text = doc(bytes);
        views.push_back(v);
        view_layout_reset(v);
        return v;
    }
    static void set_string(char** field, const std::string& s) {
        mem_free(*field);
        *field = static_cast<char*>(mem_dup(s.c_str(), s.size() + 1));
    }
    // Line rules with the usual options: closing characters hang, no opening character ends a
    // line, punctuation joins the line, numbers and dash runs stay whole.
    void line_rules(HVIEW v, uint32_t opts = LBO_HANGCLOSE | LBO_KEEPOPEN | LBO_PUNCTIN | LBO_KEEPRUNS) {
        v->linerules = 1;
        v->breakopts = opts;
        v->hangmode = 0;
    }
    // A zero-filled compiled style, so that the text counts as styled.
    static void styled(HVIEW v) { v->text->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE))); }
    static void unstyle(HVIEW v) {
        free(v->text->style);
        v->text->style = nullptr;
    }

    // Lays out the whole text.
    static int64_t all(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        return view_line_total(v);
    }
    // The text of row n.
    static std::string row(HVIEW v, int64_t n) {
        DISPLINE* r = view_line(v, n, 0);
        if (!r) return "<none>";
        std::string s(text_cstr(v->text), size_t(text_len(v->text)));
        return s.substr(size_t(r->pos), size_t(r->len));
    }
    static std::vector<std::string> rows(HVIEW v) {
        std::vector<std::string> out;
        for (int64_t n = 1, total = all(v); n <= total; n++) out.push_back(row(v, n));
        return out;
    }
};

}  // namespace layouttest
