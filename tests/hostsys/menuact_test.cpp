// File drops and the standard menu actions of view windows: the drop's WM_DROPPATHS text, the
// routes of the menu commands, and Close in its four situations.
#include <string>

#include "frame/frame.h"
#include "frame/AppDelegate.h"
#include "frame/menuact.h"
#include "host/modal.h"
#include "host/winmsg.h"
#include "queuefixture.h"
#include "text/text.h"
#include "view/dizaro.h"

namespace {

using namespace wndtest;

HWND g_frame = nullptr;
EDITFRAME* findFrame(HWND w) { return w && w == g_frame ? reinterpret_cast<EDITFRAME*>(w) : nullptr; }

// The answers the frame's procedure gives to the close protocol.
int64_t g_closeAnswer = 0, g_closeValue = 0;
int64_t frameProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    if (msg == WM_CLOSE) {  // recorded, and the frame stays
        log().all.push_back({w, msg, wp, lp, posted});
        return 0;
    }
    int64_t r = probeProc(w, msg, wp, lp, posted);
    if (msg == WM_DOCOMMAND && wp == 793202995 && lp == 22540080) return g_closeAnswer;
    if (msg == WM_GETVAL && wp == 16004896 && lp == 309495726) return g_closeValue;
    return r;
}

class MenuAct : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = W(u"Frame");
        RegisterClass(&wc);
        frame = CreateWindowEx(0, W(u"Frame"), W(u"frame"), WND_STYLE_TOPLEVEL, 0, 0, 400, 300, nullptr, 0, nullptr,
                               nullptr);
        pane = child(frame);
        view = child(pane);
        v.hwnd = view;
        view->view = &v;
        g_frame = nullptr;
        g_closeAnswer = g_closeValue = 0;
        frame_setfind(findFrame);
        mac_modal_started = mac_modal_cancelled = mac_modal_ended = 0;
    }
    void TearDown() override {
        view->view = nullptr;
        frame_setfind(nullptr);
        mac_first_frame = nullptr;
        QueueTest::TearDown();
    }
    // The messages dispatched out of the queue, after draining it.
    std::vector<Received> posted() {
        log().all.clear();
        mac_drain_queue();
        std::vector<Received> out;
        for (const Received& r : log().all)
            if (r.posted) out.push_back(r);
        return out;
    }

    // Exactly that one message was posted (to null: none at all).
    void expectPosted(HWND to, uint32_t msg, uint64_t wp, int64_t lp) {
        std::vector<Received> got = posted();
        if (!to) {
            EXPECT_TRUE(got.empty());
            return;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].w, to);
        EXPECT_EQ(got[0].msg, msg);
        EXPECT_EQ(got[0].wp, wp);
        EXPECT_EQ(got[0].lp, lp);
    }

    HWND frame = nullptr, pane = nullptr, view = nullptr;
    tagDIZARO v{};
};

TEST_F(MenuAct, DropSendsOnePathsTextInTheInternalCode) {
    std::string got;
    int drops = 0;
    log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t) {
        if (w != view || msg != WM_DROPPATHS) return;
        drops++;
        HTEXT t = reinterpret_cast<HTEXT>(wp);
        got.assign(text_cstr(t), size_t(text_len(t)));
    };
    // Until window option 210508 registers the view, no drop reaches it.
    EXPECT_FALSE(h().dropFiles(*view->nsview, {"/tmp/a.txt"}));
    mac_set_window_option(view, 210508, 1);
    EXPECT_TRUE(view->bits2 & WND2_DROPTARGET);
    ASSERT_TRUE(h().dropFiles(*view->nsview, {"/tmp/a.txt", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"}));
    EXPECT_EQ(drops, 1);
    // 日本語 in CP932 (iconv -t CP932): 93 FA 96 7B 8C EA.
    EXPECT_EQ(got, "/tmp/a.txt\r\n/tmp/\x93\xFA\x96\x7B\x8C\xEA.txt\r\n");
    // A drop without file names sends an empty text.
    ASSERT_TRUE(h().dropFiles(*view->nsview, {}));
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(got, "");
}

TEST_F(MenuAct, CommandsTakeTheirRoutes) {
    struct Case {
        const char* name;
        pf::StandardAction action;
        bool inFrame, hasView;
        HWND to;  // null: nothing is posted
        uint32_t msg;
        uint32_t cmd;
        bool windowAsLparam;
    };
    const Case cases[] = {
        {"copy goes to the view itself", pf::StandardAction::Copy, true, true, view, WM_DOCOMMAND, 160009, false},
        {"select all, no frame", pf::StandardAction::SelectAll, false, true, view, WM_DOCOMMAND, 1157817036, false},
        {"save goes to the parent", pf::StandardAction::SaveDocument, true, true, pane, WM_CHILDCMD, 888557, true},
        {"find goes to the parent", pf::StandardAction::FindPanel, true, true, pane, WM_CHILDCMD, 1157325530, true},
        {"save without a frame: only a tip", pf::StandardAction::SaveDocument, false, true, nullptr, 0, 0, false},
        {"copy without a view record", pf::StandardAction::Copy, true, false, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_frame = c.inFrame ? frame : nullptr;
        view->view = c.hasView ? &v : nullptr;
        h().standardAction(*view->nsview, c.action);
        expectPosted(c.to, c.msg, c.cmd, c.windowAsLparam ? reinterpret_cast<int64_t>(view) : 0);
    }
    EXPECT_EQ(mac_menu_command(pf::StandardAction::Print), 943219208u);
    EXPECT_EQ(mac_menu_command(pf::StandardAction::Close), 0u);
}

TEST_F(MenuAct, CloseAsksTheFrameUnlessItIsTheFirstOne) {
    struct Case {
        const char* name;
        bool firstFrame;
        int64_t answer, value;
        HWND to;
        uint32_t msg;
    };
    const Case cases[] = {
        {"the first frame's windows: nothing", true, 0, 0, nullptr, 0},
        {"the frame refuses at once", false, 2, 0, nullptr, 0},
        {"the frame closes", false, 0, 0, frame, WM_CLOSE},
        {"the frame hands it back to the window", false, 0, 2, view, WM_DOCOMMAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_frame = frame;
        mac_first_frame = c.firstFrame ? frame : nullptr;
        g_closeAnswer = c.answer;
        g_closeValue = c.value;
        log().all.clear();
        h().standardAction(*view->nsview, pf::StandardAction::Close);
        // The frame is asked first, directly, unless it is the first frame.
        EXPECT_EQ(log().count(WM_DOCOMMAND, frame), c.firstFrame ? 0 : 1);
        expectPosted(c.to, c.msg, c.msg == WM_DOCOMMAND ? 793202995 : 0, 0);
    }
}

TEST_F(MenuAct, CloseInsideAModalDialogEndsItAsClosed) {
    HWND dialog = top(0, u"dialog");
    HWND field = child(dialog);
    for (bool closeOk : {false, true}) {
        SCOPED_TRACE(closeOk ? "closing counts as OK" : "plain");
        mac_modal_cancelled = 0;
        if (closeOk)
            dialog->bits2 |= WND2_CLOSEOK;
        else
            dialog->bits2 &= ~WND2_CLOSEOK;
        h().modalStep([&] { h().standardAction(*field->nsview, pf::StandardAction::Close); });
        // The platform's close code 5618849 becomes OK or cancel by the window's bit.
        EXPECT_EQ(mac_run_modal(dialog), closeOk ? MODAL_OK : MODAL_CANCEL);
        EXPECT_EQ(mac_modal_cancelled, 1);
        EXPECT_EQ(mac_modal_flag(dialog), 0);
        EXPECT_TRUE(posted().empty());
    }
}

}  // namespace
