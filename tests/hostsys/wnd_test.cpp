// Window records and classes: creation of the three kinds, the live and destroyed lists, the
// tree, window longs and titles.
#include "platform/backend.h"
#include "text/text.h"
#include "host/wndfixture.h"

using namespace wndtest;

namespace {

int64_t otherProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    log().all.push_back({w, msg, wp, lp | (int64_t(1) << 40), posted});
    return 7;
}

std::vector<HWND> live() {
    std::vector<HWND> v;
    for (HWND p = mac_window_list; p; p = p->next) v.push_back(p);
    return v;
}

}  // namespace

TEST_F(WndTest, NewerClassWinsAndNamesIgnoreAsciiCase) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = otherProc;
    wc.cbWndExtra = 4;
    std::u16string name = u"PROBE";
    wc.lpszClassName = W(name.c_str());
    wc.lpszMenuName = W(u"menu");
    tagWNDCLASSW* c = RegisterClass(&wc);
    name[0] = u'X';  // the registered class owns its own copy of the name
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lpszMenuName, nullptr);
    EXPECT_EQ(mac_find_class(W(u"probe")), c);
    EXPECT_EQ(mac_find_class(W(u"Probe ")), nullptr);
    EXPECT_EQ(mac_find_class(nullptr), nullptr);

    HWND w = child(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cls, c);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);

    uint16_t buf[4];
    EXPECT_EQ(GetClassName(w, buf, 4), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"PRO");  // cut, terminated
    EXPECT_EQ(GetClassName(nullptr, buf, 4), 0);

    int before = mac_window_count();
    EXPECT_EQ(CreateWindowEx(0, W(u"NoSuchClass"), nullptr, 0, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(mac_window_count(), before);
}

TEST_F(WndTest, TopLevelWindowGetsDefaultSizeAndNativeWindow) {
    HWND w = CreateWindowEx(5, W(u"Probe"), W(u"タイトル"), WND_STYLE_TOPLEVEL, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, 0x123456789, nullptr, reinterpret_cast<void*>(1));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->nswindow, nullptr);
    EXPECT_EQ(w->nswindow->frame(), (pf::Rect{0, 0, 640, 400}));
    EXPECT_EQ(record(w).title, "タイトル");
    EXPECT_EQ(w->menu, 0x123456789u);
    EXPECT_EQ(w->posscale, 0);
    EXPECT_EQ(w->bkcolor, 0x00DCAA5Au);
    EXPECT_EQ(w->nsview, nullptr);
    EXPECT_EQ(w->delegate->hwnd, w);

    // WM_CREATE, then WM_SIZE with the height in the high and the width in the low 16 bits.
    ASSERT_EQ(log().all.size(), 2u);
    EXPECT_EQ(log().all[0].msg, WM_CREATE);
    EXPECT_EQ(log().all[1].msg, WM_SIZE);
    EXPECT_EQ(log().all[1].lp, (400 << 16) | 640);
    ASSERT_EQ(log().creates.size(), 1u);
    const CREATESTRUCT& cs = log().creates[0];
    EXPECT_EQ(cs.lpCreateParams, nullptr);
    EXPECT_EQ(cs.hInstance, nullptr);
    EXPECT_EQ(cs.dwExStyle, 0u);
    EXPECT_EQ(cs.hMenu, 0x123456789u);
    EXPECT_EQ(cs.cx, 640);
    EXPECT_EQ(cs.cy, 400);
    EXPECT_EQ(w->exstyle, 5u);
    EXPECT_EQ(w->width, 640);
    EXPECT_EQ(w->height, 400);

    RECT r;
    ASSERT_EQ(GetClientRect(w, &r), 1);
    EXPECT_EQ(r, (RECT{0, 0, 640, 400}));
}

TEST_F(WndTest, StyleChoosesTheNativeWindowKind) {
    struct Case {
        uint32_t style;
        uint32_t mask;
    } cases[] = {
        {0, pf::kTitled | pf::kClosable | pf::kResizable},
        {WND_STYLE_MINIATURIZE, pf::kTitled | pf::kClosable | pf::kMiniaturizable | pf::kResizable},
        {WND_STYLE_POPUP, pf::kBorderless},
        {WND_STYLE_NOFOCUS | WND_STYLE_MINIATURIZE, pf::kBorderless},
    };
    for (const Case& c : cases) {
        HWND w = top(c.style);
        ASSERT_NE(w->nswindow, nullptr);
        EXPECT_EQ(w->nswindow->impl->options.styleMask, c.mask) << std::hex << c.style;
    }
}

TEST_F(WndTest, ViewWindowTakesItsParentsSizeAndLightChildHasNoView) {
    HWND f = top();
    HWND v = CreateWindowEx(0, W(u"Probe"), W(u"x"), 0, 3, 4, 50, 60, f, 77, nullptr, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->parent, f);
    EXPECT_EQ(v->owner, nullptr);
    EXPECT_EQ(v->id, 77);
    EXPECT_EQ(v->posscale, 1000);
    EXPECT_TRUE(v->bits1 & WND1_NONCLIENT);
    ASSERT_NE(v->nsview, nullptr);
    EXPECT_EQ(v->nsview->hwnd, v);
    EXPECT_EQ(v->nsview->superview(), &f->nswindow->contentView());
    EXPECT_EQ(v->nsview->frame(), (pf::Rect{0, 0, 1, 1}));
    ASSERT_NE(v->font, nullptr);
    EXPECT_EQ(v->font->faceName(), "HiraKakuProN-W6");
    EXPECT_EQ(log().all.back().msg, WM_SIZE);
    EXPECT_EQ(log().all.back().lp, (400 << 16) | 640);  // the parent's, not 50 x 60
    EXPECT_EQ(v->width, 640);

    HWND light = CreateWindowEx(0, W(u"Probe"), nullptr, WND_STYLE_LIGHT, 0, 0, 50, 60, f, 78, nullptr, nullptr);
    EXPECT_EQ(light->nsview, nullptr);
    EXPECT_EQ(light->id, 78);
    EXPECT_EQ(light->width, 50);
    RECT r;
    EXPECT_EQ(GetClientRect(light, &r), 0);

    // An owned window: the parent argument becomes its owner.
    HWND owned = CreateWindowEx(0, W(u"Probe"), nullptr, WND_STYLE_SMALLCLIENT | WND_STYLE_OWNED, 0, 0, 20, 30, f, 0,
                                nullptr, nullptr);
    EXPECT_EQ(owned->parent, nullptr);
    EXPECT_EQ(owned->owner, f);
    EXPECT_EQ(GetParent(owned), f);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), f);
    EXPECT_EQ(owned->width, 20);

    // A view window's name is a text handle: it is not read as a title.
    HTEXT t = text_newstr("doc");
    HWND tv = CreateWindowEx(0, W(u"Probe"), reinterpret_cast<const uint16_t*>(t), 0, 0, 0, 1, 1, f, 0, nullptr, nullptr);
    EXPECT_EQ(tv->title, nullptr);
    EXPECT_EQ(log().creates.back().lpszName, reinterpret_cast<const uint16_t*>(t));
    text_free(t);
}

TEST_F(WndTest, DestroyingAFrameDestroysChildrenAndOwnedWindowsFirst) {
    HWND f = top();
    HWND a = child(f, 1), b = child(f, 2);
    HWND aa = child(a, 3);
    HWND owned = CreateWindowEx(0, W(u"Probe"), nullptr, WND_STYLE_TOPLEVEL, 0, 0, 10, 10, f, 0, nullptr, nullptr);
    HWND other = top();
    ASSERT_EQ(h().windows().size(), 3u);
    log().all.clear();

    EXPECT_EQ(DestroyWindow(f), 1);
    for (HWND w : {f, a, b, aa, owned}) {
        EXPECT_EQ(log().count(WM_DESTROY, w), 1);
        EXPECT_EQ(IsWindow(w), 0);
        EXPECT_TRUE(w->bits2 & WND2_DESTROYED);
        EXPECT_EQ(mac_is_destroyed_record(w), 1);
        EXPECT_EQ(w->nsview, nullptr);
        EXPECT_EQ(w->nswindow, nullptr);
    }
    EXPECT_LT(log().index(WM_DESTROY, aa), log().index(WM_DESTROY, a));
    EXPECT_LT(log().index(WM_DESTROY, a), log().index(WM_DESTROY, f));
    EXPECT_LT(log().index(WM_DESTROY, b), log().index(WM_DESTROY, f));
    EXPECT_LT(log().index(WM_DESTROY, owned), log().index(WM_DESTROY, f));
    EXPECT_EQ(live(), std::vector<HWND>{other});
    EXPECT_EQ(h().windows().size(), 1u);  // the native windows are gone

    // Every call on a destroyed window is a no-op or 0.
    log().all.clear();
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetParent(a), nullptr);
    EXPECT_EQ(GetWindowLong(a, 0), 0);
    EXPECT_EQ(DestroyWindow(a), 1);
    EXPECT_TRUE(log().all.empty());
    EXPECT_EQ(mac_is_destroyed_record(a), 1);
}

TEST_F(WndTest, DestroyedRecordsStayFiftySecondsThenTheTickFreesThem) {
    HWND w = top();
    HWND c = child(w);
    DestroyWindow(w);
    uint32_t t0 = GetTickCount();
    EXPECT_EQ(w->destroytime, t0);
    EXPECT_EQ(c->destroytime, t0);

    h().clock().jump(49000);
    mac_tick();
    EXPECT_EQ(mac_is_destroyed_record(w), 1);  // still readable, marked destroyed
    EXPECT_TRUE(w->bits2 & WND2_DESTROYED);
    EXPECT_EQ(IsWindow(w), 0);

    h().clock().jump(1000);  // exactly 50 s: not yet "more than"
    EXPECT_EQ(mac_free_destroyed(GetTickCount()), 0);

    HWND late = top();
    DestroyWindow(late);
    h().clock().jump(1);
    mac_tick();  // frees w and c (ASan would report any later touch), keeps the later one
    EXPECT_EQ(mac_is_destroyed_record(w), 0);
    EXPECT_EQ(mac_is_destroyed_record(c), 0);
    EXPECT_EQ(mac_destroyed_list, late);
    EXPECT_EQ(late->next, nullptr);
    EXPECT_EQ(mac_free_destroyed(GetTickCount() + 50001), 1);
    EXPECT_EQ(mac_destroyed_list, nullptr);
}

TEST_F(WndTest, MessagesQueuedForADestroyedWindowNeverArrive) {
    HWND w = top(), other = top();
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(other, WM_USER, 2, 0);
    SetTimer(w, 5, 100);
    DestroyWindow(w);
    EXPECT_EQ(mac_msg_count(w), 0);
    EXPECT_EQ(mac_timer_count(w), 0);
    mac_drain_queue();
    EXPECT_EQ(log().count(WM_USER, w), 0);
    EXPECT_EQ(log().count(WM_USER, other), 1);
}

TEST_F(WndTest, DestroyHandlersThatDestroyAgainOrCreateDoNotLoop) {
    HWND f = top();
    HWND a = child(f), b = child(f);
    HWND made = nullptr;
    log().hook = [&](HWND w, uint32_t msg, uint64_t, int64_t) {
        if (msg != WM_DESTROY) return;
        DestroyWindow(w);  // itself again
        if (w == a) {
            DestroyWindow(f);  // its parent, whose destruction is under way
            made = child(f);   // a new child of the dying parent
        }
    };
    EXPECT_EQ(DestroyWindow(f), 1);
    for (HWND w : {f, a, b, made}) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(IsWindow(w), 0);
        EXPECT_EQ(log().count(WM_DESTROY, w), 1);
    }
    EXPECT_EQ(mac_window_count(), 0);
}

TEST_F(WndTest, TreeRelationsFollowTheLiveList) {
    HWND f = top();
    HWND a = child(f, 10), b = child(f, 20), c = child(f, 10);
    HWND aa = child(a, 30);
    EXPECT_EQ(GetWindow(f, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(a, 2), nullptr);
    EXPECT_EQ(GetWindow(nullptr, GW_CHILD), nullptr);
    EXPECT_EQ(GetDlgItem(f, 10), a);
    EXPECT_EQ(GetDlgItem(f, 30), nullptr);
    EXPECT_EQ(GetDlgItem(a, 30), aa);
    EXPECT_EQ(IsChild(f, aa), 1);
    EXPECT_EQ(IsChild(aa, aa), 0);
    EXPECT_EQ(IsChild(b, aa), 0);
    EXPECT_EQ(IsChild(nullptr, aa), 0);
    EXPECT_EQ(mac_root_window(aa), f);
    EXPECT_EQ(mac_root_window(f), f);
    EXPECT_EQ(GetParent(aa), a);
    EXPECT_EQ(GetParent(f), nullptr);

    // SetParent moves the view; a cycle of parents is refused.
    EXPECT_EQ(SetParent(aa, b), aa);
    EXPECT_EQ(aa->nsview->superview(), b->nsview);
    EXPECT_EQ(GetWindow(b, GW_CHILD), aa);
    EXPECT_EQ(SetParent(b, aa), nullptr);
    EXPECT_EQ(b->parent, f);
    EXPECT_EQ(SetParent(b, b), nullptr);
}

TEST_F(WndTest, ActivationOrderDecidesTheActiveWindow) {
    HWND popup = top(WND_STYLE_POPUP);
    HWND a = top(), b = top();
    HWND nofocus = top(WND_STYLE_NOFOCUS);
    // Created windows go to the tail; none has been activated.
    EXPECT_EQ(live(), (std::vector<HWND>{popup, a, b, nofocus}));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), popup);

    // Becoming main moves a window to the head before WM_ACTIVATE is sent.
    HWND activeInHandler = nullptr;
    log().hook = [&](HWND w, uint32_t msg, uint64_t wp, int64_t) {
        if (msg == WM_ACTIVATE && wp == 1) activeInHandler = GetActiveWindow();
    };
    ShowWindow(b, SW_SHOWNORMAL);
    EXPECT_EQ(activeInHandler, b);
    EXPECT_EQ(live().front(), b);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b);
    int act = log().index(WM_ACTIVATE, b), focus = log().index(WM_SETFOCUS, b);
    EXPECT_GE(act, 0);
    EXPECT_GT(focus, act);

    ShowWindow(nofocus, SW_SHOWNORMAL);  // main, but never the active window
    EXPECT_EQ(live().front(), nofocus);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(log().count(WM_KILLFOCUS, b), 1);  // b resigned main
    EXPECT_EQ(log().count(WM_ACTIVATE, b), 2);
}

TEST_F(WndTest, DesktopWindowIsASizedRecordOnNoList) {
    pf::ScreenInfo s{{0, 0, 1280, 800}, {0, 0, 1280, 800}, 1};
    h().setScreen(s);
    HWND d = GetDesktopWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetDesktopWindow(), d);
    EXPECT_EQ(d->width, 1280);
    EXPECT_EQ(d->height, 800);
    EXPECT_EQ(d->cls, nullptr);
    EXPECT_EQ(IsWindow(d), 0);
    EXPECT_EQ(SendMessage(d, WM_USER, 0, 0), 0);
    EXPECT_EQ(DestroyWindow(d), 0);
    EXPECT_FALSE(d->bits2 & WND2_DESTROYED);
    RECT r;
    EXPECT_EQ(GetWindowRect(d, &r), 0);
    EXPECT_EQ(r, (RECT{0, 0, 1280, 800}));
    // Children of the desktop are never attached to it.
    HWND v = child(d);
    EXPECT_EQ(v->nsview->superview(), nullptr);
}

TEST_F(WndTest, WindowLongsReadAndWriteExtraBytesWithinTheClass) {
    HWND w = child(nullptr, 9);
    for (int i = 0; i < 16; i += 4) EXPECT_EQ(GetWindowLong(w, i), 0);
    EXPECT_EQ(SetWindowLong(w, 3, 0x11223344), 0);  // unaligned
    EXPECT_EQ(SetWindowLong(w, 3, 5), 0x11223344);
    EXPECT_EQ(GetWindowLong(w, 3), 5);
    EXPECT_EQ(SetWindowLongPtr(w, 8, 0x0102030405060708), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 8), 0x0102030405060708);
    EXPECT_EQ(GetWindowLong(w, 12), 0x01020304);
    // Past the class's 16 bytes nothing is read or written.
    EXPECT_EQ(SetWindowLong(w, 13, -1), 0);
    EXPECT_EQ(GetWindowLong(w, 13), 0);
    EXPECT_EQ(SetWindowLongPtr(w, 9, -1), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 9), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 8), 0x0102030405060708);

    EXPECT_EQ(GetWindowLong(w, GWL_ID), 9);
    EXPECT_EQ(SetWindowLong(w, GWL_ID, 12), 0);
    EXPECT_EQ(w->id, 12);
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE), 0);
    EXPECT_EQ(GetWindowLong(w, -7), 0);
    EXPECT_EQ(GetWindowLong(nullptr, 0), 0);

    EXPECT_EQ(GetWindowLongPtr(w, GWL_WNDPROC), reinterpret_cast<intptr_t>(&probeProc));
    EXPECT_EQ(SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<intptr_t>(&otherProc)), 0);
    EXPECT_EQ(GetWindowLongPtr(w, GWL_WNDPROC), reinterpret_cast<intptr_t>(&otherProc));
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
    SetWindowLong(w, GWL_WNDPROC, 0);  // a procedure does not fit in 32 bits: ignored
    EXPECT_EQ(w->proc, &otherProc);
    SetWindowLongPtr(w, GWL_WNDPROC, 0);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);  // the class's again (DefWindowProc answers 0)
}

TEST_F(WndTest, WindowTextCopiesAndCuts) {
    HWND w = top(0, u"abcd");
    EXPECT_EQ(GetWindowTextLength(w), 4);
    struct Case {
        int size;
        int result;
        std::u16string text;
    } cases[] = {{10, 4, u"abcd"}, {5, 4, u"abcd"}, {4, 3, u"abc"}, {2, 1, u"a"}, {1, 0, u""}};
    for (const Case& c : cases) {
        uint16_t buf[11];
        std::fill(std::begin(buf), std::end(buf), uint16_t('#'));
        EXPECT_EQ(GetWindowText(w, buf, c.size), c.result) << c.size;
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), c.text) << c.size;
        EXPECT_EQ(buf[c.size], '#');  // nothing written past size
    }

    EXPECT_EQ(SetWindowText(w, W(u"日本語")), 0);
    EXPECT_EQ(GetWindowTextLength(w), 3);
    EXPECT_EQ(record(w).title, "日本語");
    SetWindowText(w, nullptr);
    EXPECT_EQ(GetWindowTextLength(w), 0);
    EXPECT_EQ(record(w).title, "");
    uint16_t buf[4] = {'x', 'x', 'x', 0};
    EXPECT_EQ(GetWindowText(w, buf, 4), 0);
    EXPECT_EQ(buf[0], 0);  // emptied
}

TEST_F(WndTest, CloseButtonPostsOneCloseAndTheDefaultProcedureDestroys) {
    HWND w = top();
    ShowWindow(w, SW_SHOWNORMAL);
    h().closeButton(*w->nswindow);
    EXPECT_TRUE(w->nswindow->isVisible());  // the native window is never closed directly
    EXPECT_EQ(mac_msg_count(w), 1);
    mac_drain_queue();
    EXPECT_EQ(log().count(WM_CLOSE, w), 1);
    EXPECT_EQ(IsWindow(w), 0);
    EXPECT_TRUE(w->bits2 & WND2_CLOSED);
    EXPECT_TRUE(h().windows().empty());
}

TEST_F(WndTest, ResizedNativeWindowReportsItsNewSizeInWmSize) {
    HWND w = top();
    RECT inHandler{};
    log().hook = [&](HWND hw, uint32_t msg, uint64_t, int64_t) {
        if (msg == WM_SIZE && hw == w) GetClientRect(w, &inHandler);
    };
    h().resize(*w->nswindow, {300, 200});
    EXPECT_EQ(inHandler, (RECT{0, 0, 300, 200}));
    EXPECT_EQ(w->width, 300);
    EXPECT_EQ(w->height, 200);
    EXPECT_EQ(w->full, (RECT{0, 0, 300, 200}));
}

TEST_F(WndTest, GetWindowPlacementStoresTheWindowRectangle) {
    HWND w = top();
    SetWindowPos(w, HWND_TOP, 10, 20, 300, 200, 0);
    WINDOWPLACEMENT wp{};
    EXPECT_EQ(GetWindowPlacement(w, &wp), 1);
    EXPECT_EQ(wp.rcWindow, (RECT{10, 20, 310, 220}));
}
