// The frame window: creation and the quit rule, state requests, splitter drags, data handed
// over with WM_COPYDATA (read only inside its block), and the smaller messages of its table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "ui/mtimer.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"
#include "text/text.h"
#include "uifixture.h"

namespace {

using namespace uitest;

const MSGNODE* queued(uint32_t msg, HWND w = nullptr, uint64_t wp = ~0ull) {
    for (const MSGNODE* n = mac_msg_queue; n; n = n->next)
        if (n->message == msg && (!w || n->window == w) && (wp == ~0ull || n->wParam == wp)) return n;
    return nullptr;
}

class FrameWnd : public UiTest {
protected:
    static RECT rect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(FrameWnd, CreationAndTheQuitRule) {
    HWND f = frame();
    ASSERT_NE(win_get_framerec(f), nullptr);
    EXPECT_EQ(frame_count, 1);
    // Its hooks learn that it exists, through its own queue.
    const MSGNODE* n = queued(WM_CHILDNOTIFY, f, 211866917);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->lParam, reinterpret_cast<int64_t>(f));
    mac_drain_queue();  // reaches the default procedure: nothing happens
    DestroyWindow(f);
    EXPECT_EQ(frame_count, 0);
    EXPECT_EQ(queued(WM_QUITAPP), nullptr);  // the quit option is off

    struct Case {
        const char* name;
        uint32_t kind;  // 1 an ordinary frame, else a frame_new kind
        int others;     // frames left open
        int quit;
    };
    const Case cases[] = {
        {"the last ordinary frame", 1, 0, 1},
        {"an ordinary frame while another is open", 1, 1, 0},
        {"the last frame of kind 0", 0, 0, 1},
        {"the last dialog frame", KIND_DIALOG, 0, 0},
    };
    win_uiset.quitlast = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mac_msg_reset();
        frame_count = 0;
        std::vector<HWND> others;
        for (int i = 0; i < c.others; i++) others.push_back(frame());
        HWND w = c.kind == 1 ? frame() : frame_new(c.kind);
        ASSERT_NE(w, nullptr);
        DestroyWindow(w);
        EXPECT_EQ(queued(WM_QUITAPP) != nullptr, c.quit != 0);
        for (HWND o : others) DestroyWindow(o);
    }
    mac_msg_reset();
}

TEST_F(FrameWnd, StateRequests) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    const RECT normal{100, 100, 500, 400};
    frame_place(f, &normal);
    auto request = [&](int64_t state) { SendMessage(f, WM_ASYNCNOTIFY, 1231926319, state); };
    auto answer = [&] { return SendMessage(f, WM_GETVAL, 1231926319, 0); };
    EXPECT_EQ(answer(), 1);
    f->style |= 0x800000;
    request(16908);
    EXPECT_EQ(answer(), 16908);
    EXPECT_EQ(r->restore_rect, normal);
    EXPECT_FALSE(f->style & 0x800000);
    // A second full-screen request first leaves the first one (the border comes back for the
    // moment), then takes the rectangle again.
    request(4041);
    EXPECT_EQ(answer(), 4041);
    EXPECT_FALSE(f->style & 0x800000);
    const RECT elsewhere{0, 0, 1440, 900};
    frame_place(f, &elsewhere);
    request(0);
    EXPECT_EQ(answer(), 1);
    EXPECT_EQ(rect(f), normal);
    EXPECT_TRUE(f->style & 0x800000);
    // Another state keeps the normal rectangle and answers itself plus one.
    request(2);
    EXPECT_EQ(answer(), 3);
    // Close on restore: request 0 closes the frame instead of restoring it.
    request(22831065);
    mac_msg_reset();
    request(0);
    EXPECT_NE(queued(WM_CLOSE, f), nullptr);
    mac_msg_reset();
}

TEST_F(FrameWnd, SplitterDrags) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    HVIEW tool = views.add(f, ID_TOOLPANE);
    HVIEW panel = views.add(f, ID_PANEL);
    struct Case {
        uint32_t msg;
        HVIEW v;
        int first, last, pos;
        int pct;
    };
    // The layout after each drag tells the views their ranges again: each case sets its own.
    const Case cases[] = {
        {WM_EDGEDRAG1, tool, 100, 300, 100, 100},  // vertical, at the first position of the range
        {WM_EDGEDRAG1, tool, 100, 300, 300, 0},    // at the last
        {WM_EDGEDRAG1, tool, 100, 300, 150, 75},
        {WM_EDGEDRAG2, tool, 0, 400, 100, 25},     // horizontal: from the left
        {WM_EDGEDRAG1, panel, 200, 600, 520, 20},  // the bottom panel: its share from the bottom
        {WM_EDGEDRAG1, panel, 200, 200, 150, 20},  // an empty range changes nothing
        {WM_EDGEDRAG2, tool, 50, 50, 10, 20},
    };
    for (const Case& c : cases) {
        const bool horizontal = c.msg == WM_EDGEDRAG2;
        view_pane_set_info(c.v, horizontal ? VI_RANGE_XFIRST : VI_RANGE_YFIRST, c.first);
        view_pane_set_info(c.v, horizontal ? VI_RANGE_XLAST : VI_RANGE_YLAST, c.last);
        SendMessage(f, c.msg, c.pos, reinterpret_cast<int64_t>(c.v->hwnd));
        EXPECT_EQ(r->panel_pct, c.pct) << c.pos;
        EXPECT_EQ(frame_panel_default, c.pct);
    }
    EXPECT_EQ(cfg_sys_int(224301368), 20);
}

int64_t answer_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_GETVAL) return 0;
    if (wp == 16024402) return 2;
    if (wp == 576829420) return text_len(reinterpret_cast<HTEXT>(lp)) + 100;
    return 0;
}

TEST_F(FrameWnd, DataHandedOver) {
    HWND f = frame();
    win_hook_add(f, answer_hook, nullptr);
    mac_msg_reset();
    auto copy = [&](uint32_t id, const void* data, uint32_t size) {
        COPYDATA cd{id, size, data};
        return SendMessage(f, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&cd));
    };
    // A command line: the copy ends at the byte count when there is no NUL.
    const char16_t line[] = {u'a', u'b', u'c', u'x'};
    EXPECT_EQ(copy(264567, line, 6), 2);
    const MSGNODE* n = queued(WM_ASYNCNOTIFY, f, 264567);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(n->lParam)), u"abc");
    EXPECT_EQ(copy(9524440, u"open", 10), 2);
    EXPECT_NE(queued(WM_ASYNCNOTIFY, f, 9524440), nullptr);
    mac_drain_queue();  // run and free both lines
    EXPECT_EQ(copy(16024402, "path", 5), 2);
    EXPECT_EQ(copy(576829420, "12345", 5), 105);
    EXPECT_EQ(copy(210508, nullptr, 0), 1);  // no frame takes documents yet
    EXPECT_EQ(copy(4711, "x", 1), 1);
    EXPECT_EQ(SendMessage(f, WM_COPYDATA, 0, 0), 1);
}

// What the frame was asked for a path or record id: the key and the bytes up to the NUL (the
// record id: its sixteen bytes); "<null>" for no data.
std::vector<std::pair<uint64_t, std::string>> g_asked;
int64_t path_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_GETVAL) return 0;
    const char* p = reinterpret_cast<const char*>(lp);
    if (!p) g_asked.push_back({wp, "<null>"});
    else if (wp == 801389419) g_asked.push_back({wp, std::string(p, 16)});
    else g_asked.push_back({wp, std::string(p)});  // reads to the NUL, as the frame does
    return 2;
}

TEST_F(FrameWnd, PathsAndRecordIdsAreReadOnlyInsideTheirBlock) {
    HWND f = frame();
    win_hook_add(f, path_hook, nullptr);
    const std::string id16 = "0123456789abcdef";
    struct Case {
        uint32_t id;
        std::string bytes;  // the block, exactly this long on the heap
        bool null;
        int64_t want;
        std::string asked;  // "-": not asked
    } cases[] = {
        {576829058, "/a/path", false, 2, "/a/path"},      // no NUL in the block
        {546595970, std::string("/b\0tail", 7), false, 2, "/b"},
        {16024402, "", false, 2, ""},                      // an empty block: an empty path
        {576829058, "", true, 2, "<null>"},
        {801389419, id16, false, 2, id16},
        {801389419, id16.substr(0, 15), false, 1, "-"},   // shorter than a record id: no
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_asked.clear();
        auto block = std::make_unique<char[]>(c.bytes.size() + (c.bytes.empty() ? 1 : 0));
        std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
        COPYDATA cd{c.id, uint32_t(c.bytes.size()), c.null ? nullptr : block.get()};
        EXPECT_EQ(SendMessage(f, WM_COPYDATA, 0, reinterpret_cast<int64_t>(&cd)), c.want);
        if (c.asked == "-") {
            EXPECT_TRUE(g_asked.empty());
        } else {
            ASSERT_EQ(g_asked.size(), 1u);
            EXPECT_EQ(g_asked[0], (std::pair<uint64_t, std::string>{c.id, c.asked}));
        }
    }
}

TEST_F(FrameWnd, SmallerMessages) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    EXPECT_EQ(SendMessage(f, 4913, 0, 3), 0x20000);  // only bit 0 counts
    EXPECT_TRUE(app_state & 0x20000);
    EXPECT_EQ(SendMessage(f, 4913, 0, 2), 0);
    SendMessage(f, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(app_state & 0x80000);
    SendMessage(f, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(app_state & 0x80000);

    h().clock().jump(5000);
    SendMessage(f, WM_ACTIVATE, 2, 0);  // by a click
    EXPECT_TRUE(app_state & 0x20);
    EXPECT_EQ(win_prefilter_keyinput, 0);
    EXPECT_EQ(SendMessage(f, WM_GETVAL, 66468685, 0), int64_t(GetTickCount()));
    SendMessage(f, WM_ACTIVATE, 1, 0);
    EXPECT_FALSE(app_state & 0x20);
    EXPECT_EQ(win_prefilter_keyinput, 1);
    EXPECT_EQ(SendMessage(f, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessage(f, WM_GETVAL, 4711, 0), 0);

    // A tool frame closes itself when no editor frame is left; others stay.
    mac_msg_reset();
    SendMessage(f, WM_TIMER, 13, 0);
    EXPECT_EQ(queued(WM_CLOSE, f), nullptr);
    r->tool_kind = 27725852;
    SendMessage(f, WM_TIMER, 13, 0);
    EXPECT_NE(queued(WM_CLOSE, f), nullptr);
    mac_msg_reset();
}

// A frame hands the settings-change notices to every view below it, and the main timer's
// settings timer delivers what was queued.
TEST_F(FrameWnd, SettingsChangeNoticesReachTheViewsBelow) {
    HWND f = frame();
    HWND pane = win_create_child("TESTVIEW", f, 0, 30000);
    HVIEW top = view_create(nullptr, f, 0, 30001, 0);
    HVIEW inner = view_create(nullptr, pane, 0, 30002, 0);
    ASSERT_TRUE(pane && top && inner);
    SendMessage(f, CFGMSG_CHANGED1, 7, 9);
    for (HVIEW v : {top, inner}) {
        EXPECT_EQ(v->pendingid[0], 7u);
        EXPECT_EQ(v->pendingid[1], 9u);
    }

    win_mtimer_window = nullptr;
    mtimer_start();
    ASSERT_NE(win_mtimer_window, nullptr);
    RECID id{1, 2, 3, 4};
    cfg_note_change(nullptr, &id);
    ASSERT_NE(std::string(cfg_pending_changes()), "");
    SendMessage(win_mtimer_window, WM_TIMER, MT_SETTINGS, 0);
    EXPECT_EQ(std::string(cfg_pending_changes()), "");
    DestroyWindow(win_mtimer_window);
    win_mtimer_window = nullptr;
    mac_msg_reset();
}

}  // namespace
