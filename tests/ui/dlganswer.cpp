#include "dlganswer.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/AppDelegate.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "ui/dlg.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace dlganswer {

namespace {
// Ticks enough for posted keys to reach the dialog.
constexpr double kSettle = 20;

void rows_of(HWND w, std::vector<HWND>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) out.push_back(c);
        rows_of(c, out);
    }
}
}  // namespace

struct Live::State {
    AppDelegate delegate;
    HTHREAD saved_ui = 0;
};

Live::Live() : state_(new State) {
    state_->saved_ui = mac_ui_thread;
    mac_ui_thread = thr_self();
    mac_msg_reset();  // a wake-up an earlier test asked for went with its run loop
    pf::App::shared().setDelegate(&state_->delegate);
    pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
}

Live::~Live() {
    pf::App::shared().setDelegate(nullptr);
    mac_msg_reset();
    mac_ui_thread = state_->saved_ui;
    delete state_;
}

void keys(std::initializer_list<std::string> specs) {
    for (const std::string& s : specs)
        pf::headless()->modalStep([s] { EXPECT_TRUE(pf::headless()->key(s)) << "no view takes the key " << s; }, kSettle);
}

void type(const std::string& chars) {
    for (char c : chars) {
        std::string s = c == ' ' ? std::string("space") : std::string(1, c);
        pf::headless()->modalStep([s] { EXPECT_TRUE(pf::headless()->key(s)) << "no view takes the key " << s; }, kSettle);
    }
}

void button(uint32_t id) {
    pf::headless()->modalStep(
        [id] {
            std::vector<HWND> rows;
            if (HWND d = dlg_modal_owner()) rows_of(d, rows);
            for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
        },
        kSettle);
}

void list(int64_t line, uint32_t result) {
    for (int64_t i = 1; i < line; i++) keys({"Down"});
    if (result == DLG_OK)
        keys({"Return"});
    else if (result == DLG_CANCEL)
        keys({"Escape"});
    else
        button(result);
}

void step(std::function<void()> action) { pf::headless()->modalStep(std::move(action), kSettle); }

}  // namespace dlganswer
