// A clean window system on the headless platform for each test, and a window class whose
// procedure records every message it receives.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"

namespace wndtest {

inline const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

struct Received {
    HWND w;
    uint32_t msg;
    uint64_t wp;
    int64_t lp;
    int posted;
};

struct Log {
    std::vector<Received> all;
    std::vector<CREATESTRUCT> creates;
    // Runs inside the procedure, before DefWindowProc.
    std::function<void(HWND, uint32_t, uint64_t, int64_t)> hook;

    int count(uint32_t msg, HWND w = nullptr) const {
        int n = 0;
        for (const auto& r : all) n += r.msg == msg && (!w || r.w == w);
        return n;
    }
    // Position of the first such message, -1 when none.
    int index(uint32_t msg, HWND w) const {
        for (std::size_t i = 0; i < all.size(); i++)
            if (all[i].msg == msg && all[i].w == w) return int(i);
        return -1;
    }
};

inline Log& log() {
    static Log l;
    return l;
}

inline int64_t probeProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    log().all.push_back({w, msg, wp, lp, posted});
    if (msg == WM_CREATE) log().creates.push_back(*reinterpret_cast<const CREATESTRUCT*>(lp));
    if (log().hook) log().hook(w, msg, wp, lp);
    return DefWindowProc(w, msg, wp, lp);
}

class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        mac_msg_init();
        mac_msg_reset();
        mac_windows_reset();
        log() = Log{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = probeProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = W(u"Probe");
        RegisterClass(&wc);
    }
    void TearDown() override {
        log().hook = nullptr;
        mac_windows_reset();
        mac_msg_reset();
    }
    pf::Headless& h() { return *pf::headless(); }

    HWND top(uint32_t style = 0, const char16_t* name = u"top") {
        return CreateWindowEx(0, W(u"Probe"), W(name), WND_STYLE_TOPLEVEL | style, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                              nullptr, 0, nullptr, nullptr);
    }
    HWND child(HWND parent, int id = 0, uint32_t style = 0) {
        return CreateWindowEx(0, W(u"Probe"), nullptr, style, 0, 0, 10, 10, parent, uint64_t(id), nullptr, nullptr);
    }
    // Child placed at a client rectangle of its parent (Windows terms: x, y from the top left).
    HWND placed(HWND parent, int x, int y, int cx, int cy, uint32_t style = 0) {
        HWND c = child(parent, 0, style);
        SetWindowPos(c, HWND_TOP, x, y, cx, cy, SWP_NOZORDER);
        return c;
    }
    // The platform window record of a top-level window.
    pf::WindowRecord record(HWND w) {
        for (const auto& r : h().windows())
            if (r.window == w->nswindow) return r;
        return {};
    }
};

}  // namespace wndtest

// Beside tagRECT, where lookup finds them.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
