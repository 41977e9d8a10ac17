// Text panes: string commands in posted chunks, the pane's own messages and command routes,
// and floating a pane as a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/text.h"
#include "uifixture.h"

namespace {

using namespace uitest;

std::vector<std::pair<uint64_t, std::string>> g_strcmds;

int64_t strcmd_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_STRCMD) return 0;
    g_strcmds.push_back({wp, reinterpret_cast<const char*>(lp)});
    return 1;
}

std::vector<std::pair<HWND, uint64_t>> g_seen;
int64_t seen_hook(HWND w, uint32_t msg, uint64_t wp, int64_t, void*) {
    if (msg == WM_CHILDCMD || msg == WM_DOCOMMAND) g_seen.push_back({w, wp});
    return 0;
}

class TextPane : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_strcmds.clear();
        g_seen.clear();
        win_trace_clear();
    }
};

TEST_F(TextPane, WordsOfChunks) {
    struct Case {
        uint64_t word;
        std::string bytes;
    };
    const Case cases[] = {{0x00414243, "ABC"}, {0, ""}, {0x41424344, "ABCD"}, {0x100000041, "A"}, {0x6F, "o"}};
    for (const Case& c : cases) {
        HTEXT t = text_new();
        EXPECT_EQ(strchunk_add_word(t, c.word), int(c.bytes.size()));
        EXPECT_EQ(std::string(text_cstr(t)), c.bytes);
        text_free(t);
    }
}

TEST_F(TextPane, StringCommandsFromChunks) {
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    for (HWND w : {f, p}) win_hook_add(w, strcmd_hook, nullptr);
    // "hello": a start word, one pair of words (the zero word adds nothing), the end.
    SendMessage(p, WM_STRCHUNK, 77, 0x68656C6C);
    SendMessage(p, WM_STRCHUNK2, 0x6F, 0);
    SendMessage(p, WM_STRCHUNK, 0, 0);
    // An empty command; then one on the frame, whose unfinished forerunner a new start drops.
    SendMessage(f, WM_STRCHUNK, 78, 0);
    SendMessage(f, WM_STRCHUNK, 0, 0);
    SendMessage(f, WM_STRCHUNK, 80, 0x78);
    SendMessage(f, WM_STRCHUNK, 79, 0x616263);
    SendMessage(f, WM_STRCHUNK, 0, 0);
    ASSERT_EQ(g_strcmds.size(), 3u);
    EXPECT_EQ(g_strcmds[0], (std::pair<uint64_t, std::string>{77, "hello"}));
    EXPECT_EQ(g_strcmds[1], (std::pair<uint64_t, std::string>{78, ""}));
    EXPECT_EQ(g_strcmds[2], (std::pair<uint64_t, std::string>{79, "abc"}));
    EXPECT_EQ(win_trace_contents(), "");
    // Stray chunks: one trace line each, nothing sent.
    SendMessage(p, WM_STRCHUNK2, 0x41, 0x42);
    SendMessage(p, WM_STRCHUNK, 0, 0);
    EXPECT_EQ(win_trace_contents(), "16651,window\n16642,window\n");
    EXPECT_EQ(g_strcmds.size(), 3u);
}

TEST_F(TextPane, MessagesAndRoutes) {
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    FRAMEINFO* r = win_get_panerec(p);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SendMessage(p, WM_GETVAL, 579431, 0), 0);
    r->flags3 |= FI3_LOCKED;
    EXPECT_EQ(SendMessage(p, WM_GETVAL, 579431, 0), 1);
    // Its preferred size through WM_GETLAYOUT: an empty pane fits the first try, 60 x 8 points.
    PANELAYOUT pl{};
    EXPECT_EQ(SendMessage(p, WM_GETLAYOUT, 0, reinterpret_cast<int64_t>(&pl)), 1);
    EXPECT_EQ(pl.width, 300);
    EXPECT_EQ(pl.height, 40);

    // A plain pane passes commands to its parent; a tool-body pane routes them through the bar
    // commands and back to the child (which records what it gets).
    HWND c = child(p, 30200);
    win_hook_add(f, seen_hook, nullptr);
    SendMessage(p, WM_CHILDCMD, 4711, reinterpret_cast<int64_t>(c));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], (std::pair<HWND, uint64_t>{f, 4711}));
    EXPECT_EQ(wndtest::log().count(WM_DOCOMMAND, c), 1);  // the frame sends it back
    g_seen.clear();
    frame_set(p, 626117, 1888);
    SendMessage(p, WM_CHILDCMD, 4712, reinterpret_cast<int64_t>(c));
    EXPECT_TRUE(g_seen.empty());  // routed from the pane on the top-level window, not sent to it
    EXPECT_EQ(wndtest::log().count(WM_DOCOMMAND, c), 2);
    // A child argument that is no window gets nothing back, by either route (the plain pane's
    // parent frame, the tool-body pane's top-level window).
    auto junk = std::make_unique<char[]>(2);
    for (uint32_t kind : {1888u, 0u}) {
        frame_set(p, 626117, kind);
        SendMessage(p, WM_CHILDCMD, 4713, reinterpret_cast<int64_t>(junk.get()));
    }
    EXPECT_EQ(wndtest::log().count(WM_DOCOMMAND, c), 2);
    frame_set(p, 626117, 1888);
    // Notifications stop at a tool-body pane.
    EXPECT_EQ(SendMessage(p, WM_CHILDNOTIFY, 4711, 0), 1);
    // Command 793202995 closes the pane later.
    mac_msg_reset();
    SendMessage(p, WM_DOCOMMAND, 793202995, 0);
    EXPECT_EQ(mac_msg_count(p), 1);
    mac_msg_reset();
}

uint32_t g_destroy_on = 0;
int64_t destroy_hook(HWND w, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg == g_destroy_on) DestroyWindow(w);
    return 0;
}

TEST_F(TextPane, HookThatDestroysThePane) {
    // The hook passes the message on after taking the pane down: the pane's own handling must not
    // reach the record freed with it.
    for (uint32_t msg : {uint32_t(WM_GETVAL), uint32_t(WM_DOCOMMAND)}) {
        SCOPED_TRACE(msg);
        HWND f = frame();
        HWND p = win_create_child("textpane", f, 0, 30000);
        frame_set(p, 626117, 1888);
        win_get_panerec(p)->flags3 |= FI3_LOCKED;
        win_hook_add(p, destroy_hook, nullptr);
        g_destroy_on = msg;
        EXPECT_EQ(SendMessage(p, msg, msg == WM_GETVAL ? 579431 : 4711, 0), 0);
        g_destroy_on = 0;
        EXPECT_FALSE(IsWindow(p));
        DestroyWindow(f);
    }
}

TEST_F(TextPane, FloatingAPane) {
    HWND f = frame();
    HWND bar = win_create_child("texttabpane", f, 0x1010000, 30001);
    HWND p = win_create_child("textpane", bar, 0x1010000, 40000);
    ASSERT_TRUE(bar && p);
    EXPECT_EQ(pane_float(f), 0);  // no pane record: nothing happens
    const int before = frame_count;
    SendMessage(p, WM_DOCOMMAND, 24777, 0);  // a plain pane passes it to its parent
    EXPECT_EQ(frame_count, before);
    frame_set(p, 626117, 1888);
    SendMessage(p, WM_DOCOMMAND, 24777, 0);
    EXPECT_EQ(frame_count, before + 1);
    FRAMEINFO* r = win_get_framerec(p);
    ASSERT_NE(r, nullptr);  // it is a frame now
    EXPECT_EQ(r->hwnd, p);
    EXPECT_TRUE(r->flags2 & FI2_FLOATING);
    EXPECT_EQ(GetParent(p), nullptr);
    // Docked back as a tab it is a pane again: no frame record, the tab bar its parent.
    frame_dock_as_tab(p, f);
    EXPECT_EQ(win_get_framerec(p), nullptr);
    EXPECT_NE(GetParent(p), nullptr);
    EXPECT_EQ(frame_count, before);
    DestroyWindow(p);
    EXPECT_EQ(frame_count, before);
}

}  // namespace
