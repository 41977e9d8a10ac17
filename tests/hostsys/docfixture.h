// A view window over a document text on the headless platform: the window procedure keeps the
// text and answers the view's insert operations itself (at the text cursor, one undo step
// each), so the host's mouse and input-method bridge can be tested before the editing view.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "host/ime.h"
#include "host/key.h"
#include "host/mouse.h"
#include "host/nonclient.h"
#include "queuefixture.h"
#include "text/text.h"
#include "text/undo.h"
#include "view/dizaro.h"

namespace doctest {

using namespace wndtest;

struct Msg {
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
    bool operator==(const Msg&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Msg& m) {
    return o << "{" << m.msg << ", " << m.wp << ", " << m.lp << "}";
}

class DocTest : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        mac_key_reset();
        mac_nc_reset();
        mac_ime_options = 0;
        frame = top(0, u"frame");
        SetWindowPos(frame, HWND_TOP, 100, 50, 400, 300, SWP_NOZORDER);
        ShowWindow(frame, 1);
        h().activate(*frame->nswindow);
        log().hook = [this](HWND w, uint32_t msg, uint64_t wp, int64_t lp) { answer(w, msg, wp, lp); };
    }
    void TearDown() override {
        for (auto& d : docs) d.w->view = nullptr;
        QueueTest::TearDown();
        for (auto& d : docs) {
            text_free(d.v->text);
            delete d.v;
        }
        mac_nc_reset();
        mac_ime_options = 0;
        mac_key_reset();
    }

    struct Doc {
        HWND w;
        tagDIZARO* v;
    };
    // A view window at the client rectangle of the frame with a view record over a document
    // text holding `text` (cursor at its end).
    HWND docView(int x, int y, int cx, int cy, uint32_t style = 0, const char* text = "") {
        HWND w = placed(frame, x, y, cx, cy, style);
        auto* v = new tagDIZARO{};
        v->hwnd = w;
        v->text = text_newdoc();
        undo_new(v->text);
        text_insert(v->text, text, 0);
        text_gotoend(v->text);
        undo_reset(v->text);
        v->text->modified = 0;
        v->lineheight = 16;
        v->advance = 12;
        v->unitscale = 1000;
        w->view = v;
        mac_update_client_area(w, 0);
        docs.push_back({w, v});
        return w;
    }
    HTEXT text(HWND w) { return w->view->text; }
    std::string bytes(HWND w) { return text_cstr(text(w)); }
    int64_t undoLog(HWND w) { return text(w)->undo && text(w)->undo->log ? text_len(text(w)->undo->log) : 0; }

    // The procedure's answers: the insert operations type their string at the text cursor.
    void answer(HWND w, uint32_t msg, uint64_t wp, int64_t lp) {
        if (msg == WM_VIEWOP && lp && (wp == VIEWOP_INSERT_IME || wp == VIEWOP_INSERT_TYPED)) {
            kept.emplace_back(reinterpret_cast<const char*>(lp));
            log().all.back().lp = reinterpret_cast<int64_t>(kept.back().c_str());
            if (w->view && !kept.back().empty()) {
                HTEXT t = w->view->text;
                undo_group(t, 0);
                int64_t at = text_getcur(t);
                int64_t n = text_insert(t, kept.back().c_str(), 0);
                text_setcur(t, at + n);
                undo_group(t, 1);
            }
        }
    }
    // Messages of these kinds the window received since the last call, in order.
    std::vector<Msg> got(HWND w, std::vector<uint32_t> kinds) {
        h().pump();
        std::vector<Msg> out;
        for (const Received& r : log().all)
            if (r.w == w && std::find(kinds.begin(), kinds.end(), r.msg) != kinds.end())
                out.push_back({r.msg, r.wp, r.msg == WM_VIEWOP ? 0 : r.lp});
        log().all.clear();
        return out;
    }
    std::vector<std::string> viewops(HWND w) {
        std::vector<std::string> out;
        for (const Received& r : log().all)
            if (r.w == w && r.msg == WM_VIEWOP && r.lp && (r.wp == VIEWOP_INSERT_IME || r.wp == VIEWOP_INSERT_TYPED))
                out.emplace_back(reinterpret_cast<const char*>(r.lp));
        return out;
    }
    // A point of the view (its own coordinates) in the window's base coordinates.
    pf::Point inWindow(HWND w, double x, double y) { return w->nsview->convertToWindow(pf::Point{x, y}); }
    // A device point of the view (top left origin, y downward) in window coordinates.
    pf::Point device(HWND w, double x, double y) {
        pf::Rect f = w->nsview->frame();
        return inWindow(w, x, f.h - y);
    }
    pf::Window& win() { return *frame->nswindow; }

    HWND frame = nullptr;
    std::vector<Doc> docs;
    std::deque<std::string> kept;
};

}  // namespace doctest
