// Start-up, the event entry, files from the system, the process arguments and termination.
#include <cstring>
#include <string>

#include "base/chr.h"
#include "frame/app.h"
#include "host/modal.h"
#include "queuefixture.h"
#include "text/textstr.h"

using namespace wndtest;

namespace {

// What each start-up step found when it began: the steps before it must have run.
struct Seen {
    std::string step;
    bool ok;
};
std::vector<Seen> g_steps;
AppDelegate* g_delegate = nullptr;

bool state_before(const std::string& step) {
    if (step == "queue lock") return mac_app_delegate == g_delegate && pthread_equal(mac_ui_thread, pthread_self());
    if (step == "chr_init") return (cfg_program_flags & CFG_PF_USERCFG) && !(chr_class['5'] & CHR_DIGIT);
    if (step == "text_poolinit") return chr_class['5'] & CHR_DIGIT;
    if (step == "status and trace texts") return mac_find_class(W(u"DIZARO")) && !win_trace_text;
    if (step == "app_setup")
        return win_trace_text && win_status_text && win_trace_text->filename &&
               std::strcmp(win_trace_text->filename, "qkcfg://idREPORT.txt") == 0;
    if (step == "tick timer") return pf::headless()->timerCount() == 0;
    if (step == "command line") return pf::headless()->timerCount() == 1;
    if (step == "first frame") return !mac_first_frame && !mac_launch_done;
    if (step == "launch done") return mac_first_frame && !mac_launch_done;
    return true;
}

void record_step(const char* step) { g_steps.push_back({step, state_before(step)}); }

class App : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        g_steps.clear();
        g_delegate = &delegate;
        mac_first_frame = nullptr;
        mac_launch_done = 0;
        mac_app_delegate = nullptr;
        win_mtimer_window = nullptr;
        if (win_status_text) text_free(win_status_text);
        win_status_text = nullptr;
    }
    void TearDown() override {
        mac_startup_trace = nullptr;
        win_mtimer_window = nullptr;
        mac_first_frame = nullptr;
        mac_left_button_down = 0;
        mac_app_delegate = nullptr;
        QueueTest::TearDown();
    }
    // Launches the application with these arguments after the executable.
    void launch(std::vector<std::string> args = {}) {
        args.insert(args.begin(), "vorevovo");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(pf::App::shared().run(int(args.size()), argv.data()), 0);
    }
    std::string commandLine() {
        HTEXT t = mac_command_line();
        if (!t) return "(null)";
        std::string s = text_cstr(t);
        text_free(t);
        return s;
    }
};

pf::AppEvent outside(double x, double yTopDown, double seconds) {
    pf::AppEvent e;
    e.kind = pf::AppEvent::OutsideMouseButton;
    e.screenLocation = {x, pf::mainScreen().frame.h - yTopDown};
    e.timestamp = seconds;
    return e;
}

}  // namespace

TEST_F(App, StartUpRunsItsStepsInOrder) {
    mac_startup_trace = record_step;
    chr_class['5'] = 0;  // so the trace can see chr_init run in its place
    HWND mtimer = top(0, u"YXMAINTIMER stand-in");
    win_mtimer_window = mtimer;
    launch();
    std::vector<std::string> names;
    for (const Seen& s : g_steps) {
        names.push_back(s.step);
        EXPECT_TRUE(s.ok) << "before " << s.step;
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "record delegate and UI thread", "queue lock", "hide template window",
                         "configuration location", "chr_init", "time_init", "text_poolinit", "ime_module_init",
                         "view_register_class", "status and trace texts", "app_setup", "mtimer_start", "tick timer",
                         "command line", "main timer start-up operation", "start command", "mouse-moved monitor",
                         "first frame", "launch done"}));
    EXPECT_EQ(mac_launch_done, 1);
    ASSERT_NE(mac_first_frame, nullptr);
    EXPECT_TRUE(win_is_frame_class(mac_first_frame));
    pf::WindowRecord r = record(mac_first_frame);
    // Untitled and never shown, in the default frame size (60 by 80 percent of the 1440 x 900
    // screen, centred in the height): editor frames open from the launch commands.
    EXPECT_EQ(r.title, "");
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.frame, (pf::Rect{0, 90, 864, 720}));

    // The main timer window gets its start-up operation; the tick runs from the 10 ms timer.
    EXPECT_EQ(mac_msg_count(mtimer), 1);
    h().advance(100);
    ASSERT_EQ(log().count(WM_VIEWOP, mtimer), 1);
    EXPECT_EQ(log().all[log().index(WM_VIEWOP, mtimer)].wp, 425525u);
    EXPECT_EQ(mac_msg_count(nullptr), 0);
    EXPECT_FALSE(record(mac_first_frame).visible);  // its start-up commands ran without a show
    EXPECT_EQ(h().timerCount(), 1u);
}

TEST_F(App, ClosingTheFirstFrameQuitsTheApplication) {
    launch();
    ASSERT_NE(mac_first_frame, nullptr);
    HWND frame = mac_first_frame;
    h().closeButton(*frame->nswindow);
    EXPECT_TRUE(IsWindow(frame));  // WM_CLOSE is posted
    h().advance(20);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(h().terminated());
    EXPECT_EQ(mac_sync_delivery.load(), 1);
}

TEST_F(App, TerminationClosesEveryFrameOrCancels) {
    launch();
    HWND second = win_open_first_frame();
    ASSERT_NE(second, nullptr);
    // A frame that handles WM_CLOSE without closing refuses.
    SetWindowLongPtr(second, GWL_WNDPROC, reinterpret_cast<int64_t>(+[](HWND, uint32_t, uint64_t, int64_t, int) -> int64_t {
                         return 0;
                     }));
    pf::App::shared().terminate();
    EXPECT_FALSE(h().terminated());
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(mac_sync_delivery.load(), 0);

    SetWindowLongPtr(second, GWL_WNDPROC, 0);  // back to the class's procedure
    pf::App::shared().terminate();
    EXPECT_TRUE(h().terminated());
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(IsWindow(mac_first_frame));
    EXPECT_EQ(mac_sync_delivery.load(), 1);
}

TEST_F(App, TheCommandLineJoinsTheArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "(null)"},
        {{"a.txt"}, "a.txt"},
        {{"a.txt", "my file.txt", "-x"}, "a.txt \"my file.txt\" -x"},
        {{"tab\there"}, "\"tab\there\""},
        {{"\xe6\x97\xa5\xe6\x9c\xac.txt"}, "\x93\xfa\x96\x7b.txt"},  // UTF-8 in, internal code out
        {{""}, "(null)"},
    };
    for (const Case& c : cases) {
        launch(c.args);
        EXPECT_EQ(commandLine(), c.line);
        mac_windows_reset();
        mac_msg_reset();
    }
}

TEST_F(App, FilesFromTheSystemArriveAsOneRunCommandLines) {
    launch({"given.txt"});
    h().pump();
    mac_launch_done = 0;  // the platform hands the launch's files over too: the command line has them
    delegate.openFiles({"given.txt"});
    EXPECT_EQ(mac_msg_count(nullptr), 0);

    mac_launch_done = 1;
    delegate.openFiles({"/tmp/a b.txt", "/tmp/\xe6\x97\xa5\xe6\x9c\xac.txt"});
    ASSERT_EQ(mac_msg_count(nullptr), 1);
    MSGNODE* n = mac_msg_queue;
    EXPECT_EQ(n->window, nullptr);
    EXPECT_EQ(n->message, WM_RUNCMDLINES);
    EXPECT_EQ(n->input, 1);
    HTEXT t = reinterpret_cast<HTEXT>(n->lParam);
    ASSERT_TRUE(text_ishandle(t));
    EXPECT_STREQ(text_cstr(t), "/tmp/a b.txt\n/tmp/\x93\xfa\x96\x7b.txt\n");
    EXPECT_EQ(t->refcount, 1);  // the receiver's
    h().pump();
    EXPECT_FALSE(t->inuse);  // the dispatcher released it

    delegate.openFiles({});
    EXPECT_EQ(mac_msg_count(nullptr), 0);
}

TEST_F(App, ClicksOutsideTheApplicationReachTheOpenPopup) {
    launch();
    h().pump();
    HWND popup = top(WND_STYLE_POPUP, u"popup");
    SetWindowPos(popup, nullptr, 100, 100, 200, 150, SWP_NOZORDER);
    WNDCLASSW wc{};
    wc.lpfnWndProc = probeProc;
    wc.lpszClassName = W(u"TEXTMENUBASE");
    RegisterClass(&wc);
    HWND menu = CreateWindowEx(0, W(u"TEXTMENUBASE"), nullptr, WND_STYLE_TOPLEVEL | WND_STYLE_POPUP, 0, 0, 100, 100,
                               popup, 0, nullptr, nullptr);
    ASSERT_EQ(menu->owner, popup);
    SetWindowPos(menu, nullptr, 400, 100, 100, 100, SWP_NOZORDER);
    win_popup = popup;
    MyApplication& app = MyApplication::shared();
    struct Case {
        double x, y;
        uint32_t sinceShown;
        bool consumed;
        bool closes;
    } cases[] = {
        {700, 500, 1000, false, true},   // far from every popup
        {700, 500, 400, false, false},   // the popup was shown less than 500 ms ago
        {150, 150, 1000, false, false},  // on the popup itself: goes on normally
        {450, 150, 1000, true, false},   // on one of its menus: delivered there
    };
    double seconds = 100;
    for (const Case& c : cases) {
        mac_popup_show_time = GetTickCount() - c.sinceShown;
        seconds += 10;  // never taken for the release of the previous case's press
        EXPECT_EQ(app.sendEvent(outside(c.x, c.y, seconds)), c.consumed) << c.x;
        EXPECT_EQ(mac_msg_count(popup), c.closes ? 1 : 0) << c.x;
        if (c.closes) {
            EXPECT_EQ(mac_msg_queue->message, WM_CLOSEPOPUP);
            EXPECT_EQ(mac_msg_queue->input, 1);
        }
        h().pump();
    }
    win_popup = nullptr;
}

TEST_F(App, AnOutsideReleaseIsTheSecondEventAtThePressPlace) {
    MyApplication& app = MyApplication::shared();
    mac_click_type = 0;
    app.sendEvent(outside(10, 10, 50.2));
    EXPECT_EQ(mac_click_type, 14);  // a press
    app.sendEvent(outside(10, 10, 52.9));
    EXPECT_EQ(mac_click_type, 0);  // its release: same place, within 2 whole seconds
    app.sendEvent(outside(10, 10, 53));
    EXPECT_EQ(mac_click_time, 53);  // a press again
    app.sendEvent(outside(11, 10, 53));
    EXPECT_EQ(mac_click_x, 11);  // elsewhere: a new press
    app.sendEvent(outside(11, 10, 56));
    EXPECT_EQ(mac_click_time, 56);  // too late for a release
    mac_left_button_down = 1;  // the application's own button: not an outside click
    app.sendEvent(outside(30, 30, 57));
    EXPECT_EQ(mac_click_x, 11);
}

TEST_F(App, MouseMovesKeepTheCursorPosition) {
    pf::AppEvent e;
    e.kind = pf::AppEvent::MouseMoved;
    e.screenLocation = {12.7, 34.9};
    mac_mouse_monitoring = 1;
    EXPECT_FALSE(MyApplication::shared().sendEvent(e));
    EXPECT_EQ(mac_cursor_x, 12);
    EXPECT_EQ(mac_cursor_y, 34);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 900 - 34);
}

// A save prompt open for longer than destroyed records are kept: the tick frees the windows closed
// before and during it, and termination goes on without reading them.
namespace {
HWND g_closedMeanwhile = nullptr;
HWND g_prompt = nullptr;
// Closes itself and another frame, then asks: its own record too is freed before it returns.
int64_t promptingProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    if (msg != WM_CLOSE) return w->cls->lpfnWndProc(w, msg, wp, lp, posted);
    DestroyWindow(g_closedMeanwhile);
    DefWindowProc(w, msg, wp, lp);
    mac_run_modal(g_prompt);
    return 0;
}
}  // namespace

TEST_F(App, TerminationOutlastsASavePromptLongerThanTheRecordsAreKept) {
    launch();
    HWND first = mac_first_frame;
    HWND prompting = win_open_first_frame();
    g_closedMeanwhile = win_open_first_frame();
    g_prompt = top(0, u"save?");
    ASSERT_TRUE(first && prompting && g_closedMeanwhile && g_prompt);
    SetWindowLongPtr(prompting, GWL_WNDPROC, reinterpret_cast<int64_t>(promptingProc));
    // Closed in list order: the frames before it (the first frame and the start-up's document
    // frame), the prompting one, then the one it destroys.
    HWND at = app_first_window();
    while (at && at != prompting) at = app_next_window(at);
    ASSERT_EQ(at, prompting);
    ASSERT_EQ(app_next_window(prompting), g_closedMeanwhile);
    h().modalStep(nullptr, WND_FREE_DELAY + 10000);
    h().modalStep([] { mac_end_modal(g_prompt, MODAL_OK); });

    pf::App::shared().terminate();
    EXPECT_TRUE(h().terminated());
    EXPECT_EQ(h().modalStepsLeft(), 0u);
    for (HWND w : {first, prompting, g_closedMeanwhile}) {
        EXPECT_FALSE(IsWindow(w));
        EXPECT_FALSE(mac_is_destroyed_record(w));  // freed by the tick during the prompt
    }
    DestroyWindow(g_prompt);
    g_closedMeanwhile = g_prompt = nullptr;
}
