// Frame and pane records: which windows have one, the frame_get and frame_set keys, and the
// split modes.
#include <gtest/gtest.h>

#include "ui/dlg.h"
#include "uifixture.h"

namespace {

using namespace uitest;

class FrameRec : public UiTest {};

TEST_F(FrameRec, FramesAndPanes) {
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    ASSERT_NE(win_get_framerec(f), nullptr);
    EXPECT_EQ(win_get_panerec(f), nullptr);
    ASSERT_NE(win_get_panerec(p), nullptr);
    EXPECT_EQ(win_get_framerec(p), nullptr);
    EXPECT_EQ(win_get_framerec(f)->hwnd, f);
    EXPECT_EQ(win_get_panerec(p)->hwnd, nullptr);  // a pane's record stays empty
    // A torn-off pane (its procedure the frame procedure) counts as a frame.
    SetWindowLongPtr(p, GWL_WNDPROC, reinterpret_cast<int64_t>(win_frame_proc_entry));
    EXPECT_NE(win_get_framerec(p), nullptr);
    EXPECT_EQ(win_get_panerec(p), nullptr);
    EXPECT_EQ(dlg_get_panerec(p), nullptr);
    SetWindowLongPtr(p, GWL_WNDPROC, 0);
    EXPECT_EQ(dlg_get_panerec(p), nullptr);  // a plain pane hosts no tool body
    frame_set(p, 626117, 1888);
    EXPECT_EQ(dlg_get_panerec(p), win_get_panerec(p));
}

TEST_F(FrameRec, GetKeys) {
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    FRAMEINFO* r = win_get_framerec(f);
    r->frame_id = 4711;
    struct Case {
        HWND w;
        uint32_t key;
        int64_t want;
    };
    const Case cases[] = {
        {f, 32675096, 1098316},  // never split: the single pane
        {f, 23891, 0},
        {f, 24777, 0},
        {f, 27731018, 1},
        {f, 32847863, 0},  // no output pane
        {f, 257044003, 4711},
        {p, 257044003, 0},
        {f, 171237, 5},
        {f, 16908, 0},
        {f, 15730106, 0},
        {f, 12345, 0},
        {nullptr, 23891, 0},
        {p, 626117, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_get(c.w, c.key), c.want) << c.key;
    frame_set(p, 257044003, 1);
    EXPECT_EQ(frame_get(p, 257044003), 1);
    r->flags |= FI_NOMENUBAR;
    EXPECT_EQ(frame_get(f, 27731018), 0);
    // A window without width is hidden or off screen.
    SetWindowPos(p, nullptr, 0, 0, 0, 50, SWP_NOZORDER);
    EXPECT_EQ(frame_get(p, 385061), 1);
    SetWindowPos(f, nullptr, 10, 10, 300, 200, SWP_NOZORDER);
    EXPECT_EQ(frame_get(f, 385061), 0);
    SetWindowPos(f, nullptr, -400, 10, 300, 200, SWP_NOZORDER);
    EXPECT_EQ(frame_get(f, 385061), 1);
}

TEST_F(FrameRec, SetKeys) {
    HWND f = frame();
    HWND p = win_create_child("textpane", f, 0, 30000);
    HWND bare = win_create_child("DIZARO", f, 0, 30200);
    FRAMEINFO* r = win_get_framerec(f);
    FRAMEINFO* pr = win_get_panerec(p);
    EXPECT_EQ(frame_set(nullptr, 217535454, 5), 0);
    EXPECT_EQ(frame_set(bare, 217535454, 5), 0);  // no record
    EXPECT_EQ(frame_set(f, 12345, 5), 0);
    const uint32_t before = r->flags;
    EXPECT_EQ(frame_set(f, 24226601, 0), 1);  // does nothing
    EXPECT_EQ(r->flags, before);
    EXPECT_EQ(frame_set(f, 24226601, 1), 1);  // remembered; not the kana mode
    EXPECT_EQ(r->flags & (FI_IME_SAVED | FI_IME_KANA), FI_IME_SAVED);
    EXPECT_EQ(frame_set(f, 899069, 1), 0);
    EXPECT_EQ(frame_set(f, 217535454, 74607), 1);
    EXPECT_EQ(r->place_cmd, 74607u);
    frame_set(f, 5286589, 0);
    frame_set(f, 10782199, 0);
    EXPECT_EQ(r->flags & (FI_NONAV | FI_NOFOCUS), FI_NONAV | FI_NOFOCUS);
    frame_set(f, 5286589, 1);
    EXPECT_EQ(r->flags & FI_NONAV, 0u);
    frame_set(f, 190475910, 0);
    EXPECT_TRUE(r->flags & FI_DIALOGSTYLE);
    EXPECT_TRUE(f->style & 0x40000);
    frame_set(f, 1153250156, 1);
    frame_set(f, 1152609938, 1);
    EXPECT_EQ(f->style & WND_STYLE_SCROLLBARS, WND_STYLE_SCROLLBARS);
    frame_set(f, 1153250156, 0);
    EXPECT_EQ(f->style & WND_STYLE_SCROLLBARS, WND_STYLE_HSCROLL);
    EXPECT_EQ(frame_set(p, 257044003, 7), 1);
    EXPECT_TRUE(pr->flags & FI_SELFCMD);
    EXPECT_EQ(frame_set(p, 257044003, 0), 0);
    EXPECT_FALSE(pr->flags & FI_SELFCMD);
    EXPECT_EQ(frame_set(f, 257044003, 99), 1);
    EXPECT_EQ(r->frame_id, 99u);
    frame_set(p, 81467984, 3);
    EXPECT_TRUE(pr->flags3 & FI3_FITSIZE);
    frame_set(p, 81467984, 2);
    EXPECT_FALSE(pr->flags3 & FI3_FITSIZE);
    frame_set(f, 24777, 5);
    EXPECT_EQ(frame_get(f, 24777), 1);
    // The hook message's forced result: 1, the chain is made for it.
    EXPECT_EQ(frame_set(f, 14156622, 42), 1);
    EXPECT_NE(r->hooks, nullptr);
}

TEST_F(FrameRec, SplitModes) {
    HWND f = frame();
    FRAMEINFO* r = win_get_framerec(f);
    frame_set(f, 32675096, 4711);  // unknown: stored as 0, one pane
    EXPECT_EQ(r->split_mode, 0u);
    EXPECT_EQ(GetDlgItem(f, 30021), nullptr);
    EXPECT_EQ(r->active_pane, 0);
    r->split_pct[1] = 40;
    frame_set(f, 32675096, SPLIT_SIDE);
    EXPECT_EQ(r->split_mode, uint32_t(SPLIT_SIDE));
    EXPECT_NE(GetDlgItem(f, 30021), nullptr);
    EXPECT_EQ(GetDlgItem(f, 30022), nullptr);
    EXPECT_EQ(r->split_pct[1], 0);  // cleared
    EXPECT_EQ(r->active_pane, 1);
    EXPECT_EQ(r->text_pane, 1);
    // From a split mode into four panes: pane 2 becomes active.
    r->zoom_pane = 2;
    frame_set(f, 32675096, SPLIT_FOUR);
    EXPECT_NE(GetDlgItem(f, 30023), nullptr);
    EXPECT_EQ(r->active_pane, 2);
    EXPECT_EQ(r->zoom_pane, 0);
    // Shares restored from a session stay.
    r->flags |= FI_SPLIT_RESTORED;
    r->split_pct[1] = 33;
    frame_set(f, 32675096, SPLIT_STACKED);
    EXPECT_EQ(r->split_pct[1], 33);
    EXPECT_EQ(frame_get(f, 23891), SPLIT_STACKED);
    frame_set(f, 32675096, 0);
    EXPECT_EQ(r->active_pane, 0);
}

}  // namespace
