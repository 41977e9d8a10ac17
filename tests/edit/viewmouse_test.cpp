// The mouse in a view, from the headless backend's events through the host's mouse messages:
// presses place the caret, drags select streams and boxes, Shift extends, a double click picks a
// word, the release and moves become view events with 16-bit points, the right button asks for
// the context menu, the wheels scroll and dropped paths reach the drop operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/viewop.h"
#include "frame/AppDelegate.h"
#include "host/mouse.h"
#include "host/timer.h"
#include "tests/edit/mousefixture.h"
#include "text/textadd.h"
#include "view/viewmouse.h"
#include "view/viewtimer.h"

using namespace edittest;

namespace {

class ViewMouse : public DelegateMouseTest {
protected:
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->hostflags |= VHF_OWNCMDS;
        return v;
    }
    std::vector<Event> only(std::initializer_list<uint32_t> ids) const {
        std::vector<Event> out;
        for (const Event& e : events)
            for (uint32_t id : ids)
                if (e.id == id) out.push_back(e);
        return out;
    }
    static std::string selected(HVIEW v) {
        if (!v->selmode) return "<none>";
        int64_t a = sel_start(v), b = sel_end(v);
        return std::string(text_cstr(v->text) + a, size_t(b - a));
    }
    static int32_t interval(HWND w, int32_t id) {
        for (TIMERNODE* t = mac_timer_list; t; t = t->next)
            if (t->window == w && t->id == id) return t->interval;
        return -1;
    }
};

}  // namespace

TEST_F(ViewMouse, PressesAndDragsPlaceTheCaretAndSelect) {
    struct Case {
        const char* name;
        std::function<void(ViewMouse&, HVIEW)> act;
        int64_t caret;
        const char* sel;  // the selected bytes, "<none>" without a selection
        uint32_t mode;
    } cases[] = {
        {"a click between two characters", [](ViewMouse& t, HVIEW v) { t.click(v, place(v, 2, 2)); }, 9, "<none>", 0},
        {"the right part of a character goes after it",
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 1, 3);
             t.click(v, POINT{p.x + 5, p.y});
         },
         4, "<none>", 0},
        {"the left part stays before it",
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 1, 3);
             t.click(v, POINT{p.x + 2, p.y});
         },
         3, "<none>", 0},
        {"past the end of a line",
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 1, 0);
             t.click(v, POINT{250, p.y});
         },
         6, "<none>", 0},
        {"below the last line",
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 4, 5);
             t.click(v, POINT{p.x, 150});
         },
         26, "<none>", 0},
        {"a drag over two lines selects a stream",
         [](ViewMouse& t, HVIEW v) { t.drag(v, place(v, 1, 1), place(v, 2, 2)); }, 9, "bcdef\ngh", SELMODE_CHAR},
        {"a drag backwards", [](ViewMouse& t, HVIEW v) { t.drag(v, place(v, 3, 2), place(v, 2, 4)); }, 11,
         "kl\nmn", SELMODE_CHAR},
        {"Shift with a click extends from the caret",
         [](ViewMouse& t, HVIEW v) {
             t.click(v, place(v, 1, 4));
             t.click(v, place(v, 3, 1), pf::kShift);
         },
         15, "ef\nghijkl\nm", SELMODE_CHAR},
        {"Shift extends a drawn selection further",
         [](ViewMouse& t, HVIEW v) {
             t.drag(v, place(v, 1, 1), place(v, 1, 3));
             t.click(v, place(v, 2, 1), pf::kShift);
         },
         8, "bcdef\ng", SELMODE_CHAR},
        {"a plain click ends a selection",
         [](ViewMouse& t, HVIEW v) {
             t.drag(v, place(v, 1, 1), place(v, 2, 2));
             t.click(v, place(v, 3, 3));
         },
         17, "<none>", 0},
        {"a press and release in one place selects nothing",
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 2, 3);
             t.down(v, p);
             t.move(v, POINT{p.x + 1, p.y});
             t.up(v, POINT{p.x + 1, p.y});
         },
         10, "<none>", 0},
        {"Alt with a drag selects a box", [](ViewMouse& t, HVIEW v) { t.drag(v, place(v, 1, 1), place(v, 3, 3), pf::kOption); },
         17, "abcdef\nghijkl\nmnopqr\n", SELMODE_BOX},  // a box runs over whole rows
        {"a double click selects the word",
         [](ViewMouse& t, HVIEW v) {
             t.click(v, place(v, 4, 1));
             t.dblclick(v, place(v, 4, 5));
         },
         -1, "bar", SELMODE_WORD},
        {"a double click on the last letter's right part", 
         [](ViewMouse& t, HVIEW v) {
             POINT p = place(v, 4, 2);
             t.dblclick(v, POINT{p.x + 6, p.y});
         },
         -1, "foo", SELMODE_WORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc("abcdef\nghijkl\nmnopqr\nfoo bar baz");
        c.act(*this, v);
        h().pump();
        if (c.caret >= 0) {
            EXPECT_EQ(caret_offset(v), c.caret);
        }
        EXPECT_EQ(selected(v), c.sel);
        EXPECT_EQ(v->selmode, c.mode);
        EXPECT_EQ(v->hostflags & VHF_DRAG, 0u);
        EXPECT_EQ(v->cb.flags & CB_HLKEEP, 0);
        EXPECT_EQ(GetFocus(), v->hwnd);
    }
}

TEST_F(ViewMouse, TheBoxCoversTheColumnsBetweenPressAndRelease) {
    HVIEW v = doc("abcdefghij\nklmnopqrst\nuvwxyzABCD\nEFGHIJKLMN\n");
    drag(v, place(v, 1, 2), place(v, 4, 5), pf::kOption);
    ASSERT_EQ(v->selmode, SELMODE_BOX);
    sel_normalise(v);
    BOXRANGES out{};
    ASSERT_EQ(sel_box_op(v, BOX_RANGES, nullptr, &out), 1);
    std::vector<std::string> got;
    for (int64_t i = 0; i < out.count; i++)
        got.emplace_back(text_cstr(v->text) + out.pieces[i].pos, size_t(out.pieces[i].len));
    std::free(out.pieces);
    EXPECT_EQ(got, (std::vector<std::string>{"cde", "mno", "wxy", "GHI"}));
}

TEST_F(ViewMouse, TheDragHoldsItsStateUntilTheRelease) {
    std::string s;
    for (int i = 0; i < 30; i++) s += "line " + std::to_string(i) + "\n";
    HVIEW v = doc(s);
    v->cb.flags = uint16_t(v->cb.flags | CB_HLKEEP1);  // held by somebody else as well
    down(v, place(v, 2, 1));
    EXPECT_EQ(v->hostflags & VHF_DRAG, VHF_DRAG_TEXT);
    EXPECT_EQ(v->cb.flags & CB_HLKEEP, 2 * CB_HLKEEP1);
    EXPECT_EQ(interval(v->hwnd, VT_AUTOSCROLL), view_autoscroll_period());
    EXPECT_EQ(v->selmode, 0u);
    // The first move off the pressed place starts the selection there, extending.
    move(v, place(v, 2, 3));
    EXPECT_EQ(v->selmode, SELMODE_CHAR);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    EXPECT_EQ(v->sel.flags & SELF_WHOLE, 0);
    EXPECT_EQ(selected(v), "in");
    // Across display lines the moving end goes by whole units.
    move(v, place(v, 3, 2));
    EXPECT_TRUE(v->sel.flags & SELF_WHOLE);
    EXPECT_EQ(selected(v), "ine 1\nli");
    up(v, place(v, 3, 2));
    EXPECT_EQ(v->hostflags & VHF_DRAG, 0u);
    EXPECT_EQ(v->cb.flags & CB_HLKEEP, CB_HLKEEP1);
    EXPECT_EQ(selected(v), "ine 1\nli");
    // A second press without a release between holds the counter once.
    down(v, place(v, 1, 0));
    down(v, place(v, 1, 1));
    up(v, place(v, 1, 1));
    EXPECT_EQ(v->cb.flags & CB_HLKEEP, CB_HLKEEP1);
    drag(v, place(v, 2, 1), place(v, 3, 2));
    // A move with the button after the release changes nothing.
    POINT later = place(v, 5, 0);
    PostMessage(v->hwnd, WM_MOUSEMOVE, 4, mac_mouse_lparam(later.x, later.y));
    h().pump();
    EXPECT_EQ(selected(v), "ine 1\nli");
}

TEST_F(ViewMouse, ReleaseDoubleClickAndMovesSendTheirEvents) {
    const uint32_t mouse[] = {VEV_MOUSE_UP, VEV_MOUSE_CLICK, VEV_DBLCLK, VEV_MOUSE_MOVE, VEV_HOVER, VEV_MARGIN_CLICK};
    auto seen = [&] {
        std::vector<Event> out;
        for (const Event& e : events)
            for (uint32_t id : mouse)
                if (e.id == id) out.push_back(e);
        events.clear();
        return out;
    };
    HVIEW v = doc("abcdef\nghijkl\n");
    POINT a = place(v, 1, 2), b = place(v, 2, 4);
    const int64_t pa = view_event_point(a.x, a.y), pb = view_event_point(b.x, b.y);
    events.clear();
    click(v, a);
    EXPECT_EQ(seen(), (std::vector<Event>{{VEV_MOUSE_UP, pa}, {VEV_MOUSE_CLICK, pa}}));
    drag(v, a, b);
    EXPECT_EQ(seen(), (std::vector<Event>{{VEV_MOUSE_UP, pb}}));
    dblclick(v, a);
    EXPECT_EQ(seen(), (std::vector<Event>{{VEV_MOUSE_UP, pa},
                                          {VEV_MOUSE_CLICK, pa},
                                          {VEV_DBLCLK, pa},
                                          {VEV_MOUSE_UP, pa},
                                          {VEV_MOUSE_CLICK, pa}}));
    // A move without a button, as the host's pointer monitor posts it.
    PostMessage(v->hwnd, WM_MOUSEMOVE, 0, mac_mouse_lparam(b.x, b.y));
    h().pump();
    EXPECT_EQ(seen(), (std::vector<Event>{{VEV_MOUSE_MOVE, pb}, {VEV_HOVER, pb}}));
    EXPECT_EQ(v->hoverpos, 12);  // the position under the pointer plus one
    // Points left of and above the window stay signed in their 16 bits.
    EXPECT_EQ(view_event_point(-3, -70000), int64_t(0xFFFD) | (int64_t(0x8000) << 16));
    PostMessage(v->hwnd, WM_MOUSEMOVE, 0, mac_mouse_lparam(-3, 5));
    h().pump();
    EXPECT_EQ(seen(), (std::vector<Event>{{VEV_MOUSE_MOVE, view_event_point(-3, 5)}, {VEV_HOVER, view_event_point(-3, 5)}}));
}

TEST_F(ViewMouse, TheLineNumberMarginSelectsLines) {
    HVIEW v = doc("abcdef\nghijkl\nmnopqr\n");
    v->numbers = 1;
    v->numdigits = 2;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    POINT p = place(v, 2, 3);
    int32_t margin = draw_number_width(v) / v->unitscale;
    ASSERT_GT(margin, 4);
    events.clear();
    click(v, POINT{margin / 2, p.y});
    EXPECT_EQ(only({VEV_MARGIN_CLICK}), (std::vector<Event>{{VEV_MARGIN_CLICK, 0}}));
    EXPECT_EQ(selected(v), "ghijkl\n");
    // Dragging in the margin takes the next line too.
    drag(v, POINT{margin / 2, p.y}, POINT{margin / 2, place(v, 3, 0).y});
    EXPECT_EQ(selected(v), "ghijkl\nmnopqr\n");
    events.clear();
    dblclick(v, POINT{margin / 2, p.y});
    EXPECT_EQ(only({VEV_MARGIN_CLICK, VEV_DBLCLK}),
              (std::vector<Event>{{VEV_MARGIN_CLICK, 0}, {VEV_MARGIN_CLICK, 1}}));
}

namespace {

int64_t g_notify_id = -1, g_notify_lp = -1;
int64_t record_notify(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg == WM_ASYNCNOTIFY) g_notify_id = int64_t(wp), g_notify_lp = lp;
    return 0;
}

struct Drop {
    uint32_t op;
    std::string path;
    bool operator==(const Drop&) const = default;
};
std::vector<Drop> g_drops;
// Takes the drops, so that none opens a window of its own.
int64_t record_drops(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_VIEWOP || (wp != VIEWOP_DROP_OPEN && wp != VIEWOP_DROP_CHOICE)) return 0;
    g_drops.push_back({uint32_t(wp), reinterpret_cast<const char*>(intptr_t(lp))});
    return 1;
}

}  // namespace

TEST_F(ViewMouse, TheRightButtonAsksForTheContextMenu) {
    HVIEW v = doc("abc\n");
    ASSERT_EQ(win_hook_add(v->hwnd, record_notify, nullptr), 1);
    POINT p = place(v, 1, 1);
    EXPECT_TRUE(h().rightMouseDown(window(v), at(v, p)));
    EXPECT_TRUE(h().rightMouseUp(window(v), at(v, p)));
    h().pump();
    EXPECT_EQ(g_notify_id, int64_t(VIEW_CMENU));
    EXPECT_EQ(g_notify_lp, mac_mouse_lparam(p.x, p.y));
}

TEST_F(ViewMouse, DroppedPathsGoToTheDropOperations) {
    HVIEW v = doc("abc\n");
    ASSERT_EQ(win_hook_add(v->hwnd, record_drops, nullptr), 1);
    for (uint32_t mods : {0u, uint32_t(pf::kControl)}) {
        SCOPED_TRACE(mods);
        g_drops.clear();
        HTEXT list = text_newstr("/tmp/a.txt\r\n/tmp/\x93\xFA\x96\x7B.txt\r\n\r\n");
        mac_set_key_state(mods, 0);
        SendMessage(v->hwnd, WM_DROPPATHS, reinterpret_cast<uint64_t>(list), 0);
        mac_set_key_state(0, 0);
        text_free(list);
        uint32_t op = mods ? VIEWOP_DROP_CHOICE : VIEWOP_DROP_OPEN;
        EXPECT_EQ(g_drops, (std::vector<Drop>{{op, "/tmp/a.txt"}, {op, "/tmp/\x93\xFA\x96\x7B.txt"}}));
    }
    // Something that is no text is left alone.
    g_drops.clear();
    EXPECT_EQ(SendMessage(v->hwnd, WM_DROPPATHS, 0, 0), 0);
    EXPECT_TRUE(g_drops.empty());
}

TEST_F(ViewMouse, TheWheelScrollsTheLines) {
    std::string s;
    for (int i = 0; i < 60; i++) s += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        bool vertical;
        double dx, dy;
        int64_t top;      // the top line after, from 20; -1 another one
        int64_t scrollx;  // -1: the offset along the lines changes, 1: it may
    } cases[] = {
        {"a step down", false, 0, -1, 23, 0},
        {"a step up", false, 0, 1, 17, 0},
        {"two steps down", false, 0, -2, 26, 0},
        {"a third of a step: one line", false, 0, -0.34, 21, 0},
        {"sideways in horizontal writing", false, -1, 0, 20, -1},
        // In vertical writing the wheels are exchanged: the sideways one crosses the lines.
        {"vertical writing, sideways", true, -1, 0, -1, 0},
        {"vertical writing, the vertical wheel", true, 0, -1, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(s);
        v->toprow = 20;
        v->vertical = c.vertical;
        int32_t x0 = v->scrollx;
        h().scroll(*v->hwnd->nsview, c.dx, c.dy);
        h().pump();
        if (c.top < 0) {
            EXPECT_NE(v->toprow, 20);  // moved across the lines, whichever way the view turns it
        } else {
            EXPECT_EQ(v->toprow, c.top);
        }
        v->vertical = 0;
        if (c.scrollx < 0) {
            EXPECT_NE(v->scrollx, x0);
        } else if (c.scrollx == 0) {
            EXPECT_EQ(v->scrollx, x0);
        }
    }
    // Small turns add up.
    HVIEW v = doc(s);
    v->toprow = 20;
    for (int i = 0; i < 4; i++) {
        h().scroll(*v->hwnd->nsview, 0, -0.1);
        h().pump();
    }
    EXPECT_EQ(v->toprow, 21);
}

// The auto-scroll the drag arms moves nothing while the pointer stays over the text, also with
// the line-number margin shown.
TEST_F(ViewMouse, AutoScrollLeavesADragInsideTheWindowAlone) {
    for (int numbers : {0, 1}) {
        SCOPED_TRACE(numbers);
        HVIEW v = doc("abcdef\nghijkl\nmnopqr\n");
        v->numbers = uint8_t(numbers);
        v->numdigits = 2;
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        // Right of the margin (15 px: the numbers are not drawn before the text yet).
        down(v, place(v, 1, 3));
        move(v, place(v, 2, 4));
        ASSERT_EQ(selected(v), "def\nghij");
        // The pointer rests where the drag left it.
        POINT p = place(v, 2, 4), s = p;
        ClientToScreen(v->hwnd, &s);
        int sw = 0, sh = 0;
        mac_screen_size(&sw, &sh);
        mac_cursor_x = s.x;
        mac_cursor_y = sh - s.y;
        ASSERT_EQ(mac_left_button_down, 1);
        for (int i = 0; i < 3; i++) SendMessage(v->hwnd, WM_TIMER, VT_AUTOSCROLL, 0);
        EXPECT_EQ(selected(v), "def\nghij");
        up(v, p);
    }
}
