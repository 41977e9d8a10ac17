// "DIZARO" views in a plain top-level window on the headless platform, with a temporary
// configuration folder whose view style the test may replace, and the rows of a view compared
// with a fresh layout of the same view.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/recfield.h"
#include "frame/AppDelegate.h"
#include "host/geom.h"
#include "markup/styleview.h"
#include "settings/stylefixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fontmetrics.h"
#include "view/keymap.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace viewwndtest {

// What a row is, as the comparisons see it.
struct Row {
    uint64_t pos, len;
    uint32_t flags;
    uint16_t height;
    uint32_t style;
    bool operator==(const Row&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << "{pos " << r.pos << " len " << r.len << " flags " << r.flags << " h " << r.height << "}";
}

inline Row row_of(const DISPLINE* d) { return {d->pos, d->len, d->flags, d->height, d->style}; }

// Every row of the view, laid out to the text's end.
inline std::vector<Row> all_rows(HVIEW v) {
    while (layout_extend(v, 0) > 0) {
    }
    std::vector<Row> out;
    for (int64_t n = 1, total = view_line_total(v); n <= total; n++) out.push_back(row_of(view_line(v, n, 0)));
    return out;
}

// The rows a fresh layout of the view gives: a copy of the record, sharing its fonts and
// settings, with a table of its own and no window.
inline std::vector<Row> fresh_rows(HVIEW v) {
    auto* f = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    memcpy(static_cast<void*>(f), v, sizeof(tagDIZARO));
    f->hwnd = nullptr;
    f->displines = nullptr;
    f->hexring = nullptr;
    f->listgeom = nullptr;
    f->nextview = nullptr;
    f->notimers = 1;
    int64_t cur = text_getcur(v->text);
    view_layout_reset(f);
    std::vector<Row> rows = all_rows(f);
    layout_drop_lines(f, 1);
    mem_free(f);
    text_setcur(v->text, cur);
    return rows;
}

class ViewWndTest : public styletest::StyleTest {
protected:
    HWND frame = nullptr;

    void SetUp() override {
        StyleTest::SetUp();
        font_metrics_free_all(0);
        view_keymap_drop();
        frame = top();
        SetWindowPos(frame, HWND_TOP, 0, 0, 800, 600, SWP_NOZORDER);
    }
    void TearDown() override {
        mac_windows_reset();
        view_keymap_drop();
        font_metrics_free_all(0);
        StyleTest::TearDown();
    }
    // A document text of internal-code bytes named name (its extension picks the text type).
    static HTEXT doc(const std::string& bytes, const char* name = "a.txt") {
        HTEXT t = text_newdoc();
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        tobj_setstr(t, TP_NAME, name);
        text_rewind(t);
        return t;
    }
    // A view of the text in a child window of the frame, width x height px.
    HVIEW make(HTEXT t, int width = 400, int height = 300) {
        HVIEW v = view_create(t, frame, 0, 1, 0);
        if (v) SetWindowPos(v->hwnd, HWND_TOP, 0, 0, width, height, SWP_NOZORDER);
        return v;
    }
    // The view's own value of a display setting, then its settings applied again.
    static void own(HVIEW v, uint32_t key, int32_t value) {
        rec_setint(v->stylechoice, key, value);
        view_reload(v);
    }
    // A view wrapping at chars half-width characters.
    HVIEW wrapped(HTEXT t, int chars) {
        HVIEW v = make(t);
        rec_setint(v->stylechoice, VSET_WRAPMODE, 1);
        own(v, VSET_WRAPCHARS, chars);
        return v;
    }
};

// The same with the frame shown and the application's delegate set, so that views paint.
class ShownViewWndTest : public ViewWndTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        ViewWndTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        ShowWindow(frame, SW_SHOW);
    }
    void TearDown() override {
        pf::App::shared().setDelegate(nullptr);
        ViewWndTest::TearDown();
    }
};

}  // namespace viewwndtest
