// Frames by kind: the kind table, per-instance classes, the hook of frame_new, measures, the
// frames of the thread, and showing.
#include <gtest/gtest.h>

#include <string>

#include "text/recfield.h"
#include "text/text.h"
#include "uifixture.h"

namespace {

using namespace uitest;

class FrameNew : public UiTest {};

TEST_F(FrameNew, KindTable) {
    HWND main = frame();
    win_set_owner(main);
    struct Case {
        uint32_t kind;
        uint32_t style;
        bool owned;        // the first frame is its owner
        bool ownerframe;   // owner_frame is the first frame
        uint32_t flags;    // of FI_DOCFRAME, FI_KIND1888, FI_SEPARATORS
    };
    const Case cases[] = {
        {0, 0x20860000, true, true, FI_DOCFRAME | FI_SEPARATORS},
        {1888, 0x20870000, false, false, FI_DOCFRAME | FI_KIND1888},
        {626117, 0x860000, true, false, FI_SEPARATORS},
        {897395, 0x20860000, false, true, FI_DOCFRAME | FI_SEPARATORS},
        {4061020, 0x20860000, false, true, FI_DOCFRAME | FI_SEPARATORS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND w = frame_new(c.kind);
        ASSERT_NE(w, nullptr);
        FRAMEINFO* r = win_get_framerec(w);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(w->style, c.style);
        EXPECT_EQ(GetWindow(w, GW_OWNER), c.owned ? main : nullptr);
        EXPECT_EQ(r->owner_frame, c.ownerframe ? main : nullptr);
        EXPECT_EQ(r->flags & (FI_BY_KIND | FI_DOCFRAME | FI_KIND1888 | FI_SEPARATORS), FI_BY_KIND | c.flags);
        EXPECT_EQ(win_hook_find(w, frame_new_hook), 1);
        EXPECT_TRUE(win_is_frame_class(w));
    }
    EXPECT_EQ(frame_new(4711), nullptr);
    HTEXT cls = frame_new_class(1888);
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(text_cstr(cls), "Vu64ZO10:APP");
    text_free(cls);
}

TEST_F(FrameNew, EditorClassesAreNumbered) {
    HTEXT a = frame_new_class(1158106944), b = frame_new_class(1158106944);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(text_cstr(a), "Vu64ZO10:0:1");
    EXPECT_STREQ(text_cstr(b), "Vu64ZO10:0:2");
    HWND w = win_frame_create(b);
    EXPECT_TRUE(win_is_frame_class(w));
    EXPECT_NE(win_get_framerec(w), nullptr);
    text_free(a);
    text_free(b);
}

TEST_F(FrameNew, TheDialogHook) {
    HWND m = frame_new(0);  // first, so that it is not owned by the dialog
    HWND d = frame_new(KIND_DIALOG);
    SendMessage(m, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(frame_active_dialog, nullptr);  // a document frame is no dialog
    SendMessage(d, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(frame_active_dialog, d);
    SendMessage(d, WM_ACTIVATE, 0, 0);
    EXPECT_EQ(frame_active_dialog, nullptr);
    SendMessage(d, WM_ACTIVATE, 1, 0);
    DestroyWindow(d);
    EXPECT_EQ(frame_active_dialog, nullptr);
    EXPECT_EQ(frame_count, 1);  // the hook let the frame's own teardown run
}

TEST_F(FrameNew, Measures) {
    EXPECT_EQ(frame_measure_text("12C", 7, 16), -84);
    EXPECT_EQ(frame_measure_text("12", 7, 16), 12);
    EXPECT_EQ(frame_measure_text("12L", 8, 16), -192);  // the fallbacks when no view is made
    EXPECT_EQ(frame_measure_text("60%", 8, 16), 60);
    EXPECT_EQ(frame_measure_text("-640", 8, 16), -640);
    HTEXT rec = text_new();
    rec_settext(rec, 171126, "12");
    rec_settext(rec, 172422, "3c");
    EXPECT_EQ(frame_measure(rec, 171126), 12);
    EXPECT_EQ(frame_measure(rec, 4711), 0);  // missing
    int32_t c = frame_measure(rec, 172422);  // with the measuring view's own character width
    EXPECT_LT(c, 0);
    EXPECT_EQ(c % 3, 0);
    text_free(rec);
}

TEST_F(FrameNew, FramesOfTheThreadAndTools) {
    HWND a = frame();
    HWND pane = win_create_child("textpane", a, 0, 30000);
    HWND b = frame_new(KIND_TOOL);
    win_get_framerec(b)->tool_kind = 27725852;
    std::vector<HWND> walk;
    for (HWND w = frame_of_thread(nullptr); w; w = frame_of_thread(w)) walk.push_back(w);
    EXPECT_EQ(walk, (std::vector<HWND>{a, b}));  // the pane inside a frame is no top-level window
    win_set_owner(a);
    EXPECT_EQ(frame_find_tool(27725852, 0), b);
    EXPECT_EQ(frame_find_tool(4711, 0), nullptr);
    EXPECT_EQ(frame_tool_in_main(0), nullptr);  // the main frame shows no documents
    EXPECT_EQ(frame_pane_id(a), 30020);
    EXPECT_EQ(frame_pane_id(pane), 30000);
}

TEST_F(FrameNew, ShowingFrames) {
    // The first frame is a frame of the class in its default place, marked placed.
    HWND first = win_open_first_frame();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(win_get_framerec(first)->flags & FI_PLACED);
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_EQ(r, (RECT{0, 90, 864, 810}));

    // Flags 3 only focus the active split pane and close a guide tip.
    frame_cmd(first, SPLIT_SIDE, 0);
    HWND p1 = GetDlgItem(first, 30021);
    ASSERT_NE(p1, nullptr);
    frame_focus_pane(p1, 3);
    SetFocus(nullptr);
    HWND tip = top(0, u"tip");
    tip_window = tip;
    mac_msg_reset();
    frame_show(first, 3);
    tip_window = nullptr;
    EXPECT_FALSE(IsWindowVisible(first));
    RECT after{};
    GetWindowRect(first, &after);
    EXPECT_EQ(after, r);
    EXPECT_EQ(GetFocus(), p1);
    EXPECT_EQ(mac_msg_count(tip), 1);
    mac_msg_reset();

    // A dialog-style frame is centred on its visible owner.
    HWND owner = frame();
    RECT orect{100, 100, 700, 500};
    frame_place(owner, &orect);
    ShowWindow(owner, SW_SHOWNORMAL);
    win_set_owner(owner);
    HWND d = frame_new(KIND_DIALOG);
    SIZE s{200, 100};
    win_show_placed(d, &s);
    frame_set(d, 190475910, 0);
    frame_show(d, 0);
    EXPECT_TRUE(IsWindowVisible(d));
    GetWindowRect(d, &r);
    EXPECT_EQ(r, (RECT{300, 250, 500, 350}));
}

}  // namespace
