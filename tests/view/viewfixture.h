// View records without the view window: zero-filled as the window's WM_CREATE will make them,
// on screen (unit scale 1000), shown in a child window of a headless frame when they need to
// measure, or with no window at all. Each test starts with an empty program-wide metrics list.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/yxpane.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "tests/host/gdifixture.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

namespace viewtest {

// A view record shown in w (null: none), linked both ways as the view window links them.
inline HVIEW view_record_new(HWND w) {
    auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->hwnd = w;
    v->unitscale = 1000;
    if (w) w->view = v;
    return v;
}

inline void view_record_free(HVIEW v) {
    if (!v) return;
    font_free_all(v);
    if (v->rd.fieldbrush) DeleteObject(v->rd.fieldbrush);
    if (v->hwnd && v->hwnd->view == v) v->hwnd->view = nullptr;
    // Its small windows (buttons, edge bars) must not find the record once it is gone.
    vcmd_buttons_free(v);
    mem_free(v);
}

// Internal code of UTF-8 text.
inline std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

class ViewTest : public gditest::GdiTest {
protected:
    std::vector<HVIEW> views;

    void SetUp() override {
        GdiTest::SetUp();
        font_metrics_free_all(0);
        font_set_pref_uifont(0);
    }
    void TearDown() override {
        for (HVIEW v : views) view_record_free(v);
        views.clear();
        font_metrics_free_all(0);
        font_set_pref_uifont(0);
        GdiTest::TearDown();
    }
    // A view in a new child window of the frame, or with no window.
    HVIEW view(bool window = true) {
        HVIEW v = view_record_new(window ? placed(frame, 0, 0, 300, 200) : nullptr);
        views.push_back(v);
        return v;
    }
};

}  // namespace viewtest
