// Popup menus: placement, the one-chain rule, the first end, the menu rows of a menu view and the
// owner's notice, on the headless window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/id.h"
#include "frame/keytab.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfgres.h"
#include "tests/ui/uifixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "ui/menu.h"
#include "ui/prefilter.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewlist.h"
#include "view/keymap.h"

namespace {

using uitest::UiTest;

TEST(MenuPlace, PlacementRules) {
    const RECT work{0, 0, 1000, 700};
    struct Case {
        const char* what;
        RECT at;
        SIZE size;
        uint32_t flags;
        bool submenu, parent_is_menu;
        RECT parent;
        RECT want;
        bool scroll;
    };
    const Case cases[] = {
        {"at the point", {100, 100, 100, 100}, {200, 150}, 0, false, false, {}, {100, 100, 300, 250}, false},
        {"above the point", {100, 300, 100, 300}, {200, 150}, MENU_ABOVE, false, false, {}, {100, 150, 300, 300}, false},
        {"near the bottom moves up", {100, 650, 100, 650}, {200, 150}, 0, false, false, {}, {100, 550, 300, 700}, false},
        {"near the right edge moves left", {900, 100, 900, 100}, {200, 150}, 0, false, false, {}, {800, 100, 1000, 250}, false},
        {"above past the top comes down", {100, 50, 100, 50}, {200, 150}, MENU_ABOVE, false, false, {}, {100, 0, 300, 150}, false},
        {"taller than the work area", {100, 100, 100, 100}, {200, 900}, 0, false, false, {}, {100, 0, 300, 700}, true},
        {"0x10 bottom-right", {100, 100, 100, 100}, {200, 150}, MENU_BOTTOMRIGHT, false, false, {}, {800, 550, 1000, 700}, false},
        {"0x20 bottom-left", {100, 100, 100, 100}, {200, 150}, MENU_BOTTOMLEFT, false, false, {}, {0, 550, 200, 700}, false},
        {"0x400 right edge at the point", {100, 100, 500, 120}, {200, 150}, MENU_RIGHTEDGE, false, false, {}, {300, 100, 500, 250}, false},
        {"0x200 wider than the work area", {100, 100, 100, 100}, {1200, 150}, MENU_HISTORY, false, false, {}, {0, 100, 1000, 250}, false},
        {"left of the screen comes right", {-50, 100, -50, 100}, {200, 150}, 0, false, false, {}, {0, 100, 200, 250}, false},
        // Submenus of a menu view open at the parent row's right, one character width back.
        {"submenu on the right", {100, 200, 300, 220}, {200, 150}, 0, true, true, {100, 100, 300, 400}, {292, 200, 492, 350}, false},
        {"submenu flips left at the right edge", {800, 200, 1000, 220}, {200, 150}, 0, true, true, {800, 100, 1000, 400}, {592, 200, 792, 350}, false},
        {"submenu that would cross the edge flips", {700, 200, 900, 220}, {200, 150}, 0, true, true, {700, 100, 900, 400}, {492, 200, 692, 350}, false},
        {"flipped submenu stops at 0", {100, 200, 150, 220}, {300, 150}, 0, true, false, {100, 100, 980, 400}, {0, 200, 300, 350}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MENUPLACE p;
        p.at = c.at;
        p.size = c.size;
        p.flags = c.flags;
        p.work = work;
        p.submenu = c.submenu;
        p.parent_is_menu = c.parent_is_menu;
        p.parent = c.parent;
        p.charw = 8;
        bool scroll = false;
        RECT r = menu_place(p, &scroll);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        EXPECT_EQ(scroll, c.scroll);
    }
}

TEST(MenuPlace, ComboIsAtLeastAsWideAsItsOwnerAtItsLeftEdge) {
    MENUPLACE p;
    p.at = RECT{250, 120, 250, 120};
    p.size = SIZE{80, 100};
    p.flags = MENU_COMBO;
    p.work = RECT{0, 0, 1000, 700};
    p.owner_left = 200;
    p.owner_width = 300;
    RECT r = menu_place(p, nullptr);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right - r.left, 300);
    p.size.cx = 400;  // wider content keeps its width
    r = menu_place(p, nullptr);
    EXPECT_EQ(r.right - r.left, 400);
}

// A menu of five items, a separator, a disabled item and a group of three.
const char* kMenu =
    "ONE\tOne(&1)\n"
    ".Group(&G)\n"
    "SA\tSub A(&A)\n"
    "SB\tSub B(&B)\n"
    "SC\tSub C(&C)\n"
    ".END\n"
    "TWO\tTwo(&2)\n"
    "--\n"
    "DIS(2)\tDisabled(&D)\n"
    "FOUR\tFour(&4)\n";

class MenuTest : public UiTest {
protected:
    HWND owner = nullptr;
    HTEXT menu = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        owner = win_create("Vu64ZO10", nullptr, 0, 0x24020000, 0, nullptr, nullptr);
        SetWindowPos(owner, nullptr, 50, 50, 400, 300, SWP_NOZORDER);
        menu = text_newstr(kMenu);
    }
    void TearDown() override {
        menu_close_any(0);
        text_free(menu);
        UiTest::TearDown();
    }
    static HVIEW list_of(HWND w) {
        HWND l = w ? GetDlgItem(w, int(MENU_LIST_ID)) : nullptr;
        return l ? l->view : nullptr;
    }
    // The captions of the shown rows, "|"-joined, a separator as "-".
    static std::string shown(HVIEW v) {
        std::string s;
        for (int64_t n = 1; DISPLINE* r = view_line(v, n, 1); n++) {
            if (r->flags & DLF_HIDDEN) continue;
            int64_t phys = text_physpos(v->text, int64_t(r->pos));
            std::string cap(text_physptr(v->text, phys), size_t(r->len));
            if (!cap.empty() && cap.back() == '\n') cap.pop_back();
            if (cap.empty()) continue;
            if (!s.empty()) s += "|";
            s += cap[0] == '-' ? "-" : cap;
        }
        return s;
    }
};

TEST_F(MenuTest, RefusedWhileOneIsOpenOrForAnEmptyText) {
    EXPECT_EQ(menu_popup(nullptr, owner, MENU_MODELESS), 0);
    HTEXT empty = text_new();
    EXPECT_EQ(menu_popup(empty, owner, MENU_MODELESS), 0);
    text_free(empty);
    int64_t w = menu_popup(menu, owner, MENU_MODELESS);
    ASSERT_NE(w, 0);
    EXPECT_EQ(menu_popup_window(), reinterpret_cast<HWND>(w));
    EXPECT_EQ(win_popup, reinterpret_cast<HWND>(w));
    EXPECT_EQ(win_popup_menu, reinterpret_cast<HWND>(w));
    EXPECT_TRUE(menu_or_popup_open());
    EXPECT_EQ(menu_popup(menu, owner, MENU_MODELESS), 0);
    // An unrelated top-level menu is refused while the chain is open.
    RECT at{10, 10, 10, 10};
    EXPECT_EQ(menu_show(nullptr, &at, 0, 0, menu, owner), nullptr);
}

TEST_F(MenuTest, TheFirstEndStands) {
    EXPECT_EQ(menu_end(3), 0);  // no popup
    ASSERT_NE(menu_popup(menu, owner, MENU_MODELESS), 0);
    EXPECT_EQ(menu_end(int64_t(id_pack("TWO"))), 1);
    EXPECT_EQ(menu_end(7), 0);
    EXPECT_EQ(menu_result(), int64_t(id_pack("TWO")));
    EXPECT_EQ(win_popup, nullptr);
    EXPECT_EQ(menu_close_any(1), 0);  // nothing left to close
}

TEST_F(MenuTest, RowsOfTheRootAndOfASubmenu) {
    HWND w = reinterpret_cast<HWND>(menu_popup(menu, owner, MENU_MODELESS));
    HVIEW v = list_of(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(uint32_t(v->kind), 613533u);
    EXPECT_EQ(v->role, 22);
    EXPECT_EQ(shown(v), "One(&1)|Group(&G)|Two(&2)|-|Disabled(&D)|Four(&4)");
    // The separator is half a line high.
    int pitch = 0, sep = 0;
    for (int64_t n = 1; DISPLINE* r = view_line(v, n, 1); n++) {
        if (r->flags & DLF_HIDDEN) continue;
        const char* p = text_physptr(v->text, text_physpos(v->text, int64_t(r->pos)));
        if (*p == '-') sep = r->height;
        else if (!pitch) pitch = r->height;
    }
    EXPECT_GT(pitch, 0);
    EXPECT_EQ(sep, pitch / 2);
    // Down twice reaches the group; Right opens its submenu with the three entries.
    EXPECT_EQ(view_list_step(v, 1), 1);
    EXPECT_EQ(view_list_row_id(v, v->caretdisp, nullptr), id_pack("ONE"));
    EXPECT_EQ(view_list_step(v, 1), 1);
    EXPECT_EQ(view_list_sub_item(v, v->caretdisp), 2);
    EXPECT_EQ(view_list_key(v, LIST_KEY_RIGHT, 0), 1);
    ASSERT_NE(v->submenuwnd, nullptr);
    EXPECT_EQ(win_popup_menu, v->submenuwnd);
    HVIEW sub = list_of(v->submenuwnd);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parentmenu, v);
    EXPECT_EQ(shown(sub), "Sub A(&A)|Sub B(&B)|Sub C(&C)");
    EXPECT_EQ(menu_root_view(), v);
    // The submenu stands right of its parent.
    RECT pr{}, sr{};
    GetWindowRect(w, &pr);
    GetWindowRect(v->submenuwnd, &sr);
    EXPECT_GT(sr.left, pr.left);
    // Steps skip the separator and come round at the ends.
    EXPECT_EQ(view_list_step(v, -1), 1);
    EXPECT_EQ(view_list_row_id(v, v->caretdisp, nullptr), id_pack("ONE"));
    EXPECT_EQ(view_list_step(v, -1), 1);
    EXPECT_EQ(view_list_row_id(v, v->caretdisp, nullptr), id_pack("FOUR"));
    int grey = 0;
    EXPECT_EQ(view_list_step(v, -1), 1);
    EXPECT_EQ(view_list_row_id(v, v->caretdisp, &grey), id_pack("DIS"));
    EXPECT_EQ(grey, 1);
    // A greyed entry is never chosen.
    EXPECT_EQ(view_list_key(v, LIST_KEY_CURRENT, 0), 0);
    EXPECT_EQ(view_list_step(v, -1), 1);
    EXPECT_EQ(view_list_row_id(v, v->caretdisp, nullptr), id_pack("TWO"));
}

TEST_F(MenuTest, MenuLineLevels) {
    // Nested groups: the root shows level-0 lines and the titles of level 1; a submenu view of
    // a title shows its own entries and the titles one deeper, up to its END.
    HTEXT t = text_newstr("A\ta\n.G\nB\tb\n..H\nC\tc\n..END\nD\td\n.END\nE\te\n");
    tagDIZARO v{};
    v.text = t;
    const bool root[] = {true, true, false, false, false, false, false, false, true, false};
    for (int i = 0; i < 10; i++) EXPECT_EQ(menu_line_shown(&v, i), root[i]) << "root " << i;
    v.menufirst = 2;
    const bool g[] = {false, false, true, true, false, false, true, false, false, false};
    for (int i = 0; i < 10; i++) EXPECT_EQ(menu_line_shown(&v, i), g[i]) << "G " << i;
    v.menufirst = 4;
    const bool h[] = {false, false, false, false, true, false, false, false, false, false};
    for (int i = 0; i < 10; i++) EXPECT_EQ(menu_line_shown(&v, i), h[i]) << "H " << i;
    text_free(t);
    // "-5" is an entry; "/" lines are comments.
    HTEXT n = text_newstr("-5\tminus\n/ note\tx\n");
    tagDIZARO m{};
    m.text = n;
    EXPECT_TRUE(menu_line_shown(&m, 0));
    text_free(n);
}

int64_t g_seen_freeze = -1;
HVIEW g_seen_view = nullptr;
int64_t notice_hook(HWND, uint32_t msg, uint64_t wp, int64_t lp, void*) {
    if (msg != WM_INITMENUTEXT) return 0;
    auto t = reinterpret_cast<HTEXT>(lp);
    g_seen_freeze = t->freeze;
    g_seen_view = reinterpret_cast<HVIEW>(wp);
    return 1;
}

TEST_F(MenuTest, TheOwnerIsToldBeforeTheMenuShows) {
    win_hook_add(owner, notice_hook, nullptr);
    g_seen_freeze = -1;
    HWND w = reinterpret_cast<HWND>(menu_popup(menu, owner, MENU_MODELESS));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_seen_freeze, 1);  // frozen while the owner sets the states
    EXPECT_EQ(menu->freeze, 0u);
    EXPECT_EQ(g_seen_view, list_of(w));
    menu_end(0);
    // Flag 0x1000 asks for no notice.
    g_seen_freeze = -1;
    ASSERT_NE(menu_popup(menu, owner, MENU_MODELESS | MENU_NONOTICE), 0);
    EXPECT_EQ(g_seen_freeze, -1);
    win_hook_remove(owner, notice_hook);
}

TEST_F(MenuTest, AHistoryMenuOffersClearingOnlyOnAHistoryList) {
    const std::string clear = cfg_u8("履歴の消去");
    HTEXT plain = text_newstr("A\ta\nB\tb\n");
    HWND w = reinterpret_cast<HWND>(menu_popup(plain, owner, MENU_MODELESS | MENU_HISTORY));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(list_of(w)).find(clear), std::string::npos);
    menu_end(0);
    plain->histlist = 1;
    w = reinterpret_cast<HWND>(menu_popup(plain, owner, MENU_MODELESS | MENU_HISTORY));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(shown(list_of(w)).find(clear), std::string::npos);
    EXPECT_EQ(text_len(plain), 8);  // the history text itself is untouched
    menu_end(0);
    text_free(plain);
}

// Keys in a chain, through the pre-filter (a frame's menus) and through the menu's own list:
// Right opens the group at its first entry, so the next Down goes to the second; a submenu's
// access letters are its own, and the root's are not looked for in its submenus.
TEST_F(MenuTest, KeysReachTheSubmenuTheyOpened) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* current;  // the innermost menu's current entry ("" none)
        const char* result;   // what the chain ended with (nullptr: still open)
    } cases[] = {
        {"Right starts at the first entry", {152, 152, 151}, "SA", nullptr},
        {"Down after Right goes to the second", {152, 152, 151, 152}, "SB", nullptr},
        {"a letter in the submenu chooses its entry", {152, 152, 151, 'C'}, "", "SC"},
        {"the group's letter opens it at its first entry", {'G'}, "SA", nullptr},
        {"a submenu's letter is not the root's", {'A'}, "", nullptr},
        {"the root's letter from a submenu is not its", {'G', '2'}, "SA", nullptr},
    };
    for (bool prefilter : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (prefilter ? " (pre-filter)" : " (list)"));
            HWND w = reinterpret_cast<HWND>(menu_popup(menu, owner, MENU_MODELESS));
            ASSERT_NE(w, nullptr);
            SetFocus(GetDlgItem(w, int(MENU_LIST_ID)));
            for (int k : c.keys) {
                if (prefilter) {
                    MSG m{};
                    m.hwnd = GetFocus();
                    m.message = WM_KEYDOWN;
                    m.wParam = uint64_t(k);
                    EXPECT_EQ(win_prefilter_keys(owner, 0, &m), 1);
                } else {
                    SendMessage(GetFocus(), WM_KEYDOWN, uint64_t(k), 0);
                }
            }
            mac_drain_queue();
            if (c.result) {
                EXPECT_EQ(win_popup, nullptr);
                EXPECT_EQ(menu_result(), int64_t(id_pack(c.result)));
            } else {
                HVIEW inner = list_of(win_popup_menu);
                ASSERT_NE(inner, nullptr);
                uint32_t id = inner->caretdisp > 0 ? view_list_row_id(inner, inner->caretdisp, nullptr) : 0;
                EXPECT_EQ(id, *c.current ? id_pack(c.current) : 0u);
            }
            menu_close_any(0);
            mac_drain_queue();
        }
    }
}

TEST_F(MenuTest, ClosingTheChain) {
    HWND w = reinterpret_cast<HWND>(menu_popup(menu, owner, MENU_MODELESS));
    HVIEW v = list_of(w);
    view_list_step(v, 1);
    view_list_step(v, 1);
    ASSERT_EQ(view_list_key(v, LIST_KEY_RIGHT, 0), 1);
    HWND sub = v->submenuwnd;
    ASSERT_NE(sub, nullptr);
    menu_close_sub(v);
    EXPECT_EQ(v->submenuwnd, nullptr);
    EXPECT_EQ(v->caretdisp, 0);  // no entry highlighted
    mac_drain_queue();
    EXPECT_FALSE(IsWindow(sub));
    EXPECT_EQ(win_popup_menu, w);  // the innermost menu is the parent again
    EXPECT_EQ(menu_close_any(1), 1);
    EXPECT_EQ(win_popup, nullptr);
}

TEST_F(MenuTest, ListStyleMenuBindsEnterAndEsc) {
    HWND w = reinterpret_cast<HWND>(menu_popup(menu, owner, MENU_MODELESS | MENU_LIST));
    HVIEW v = list_of(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->role, 21);
    EXPECT_EQ(v->menurole, 21u | 0x40000u);
    KEYSTATE* ks = view_keymap(v);
    ASSERT_TRUE(ks && ks->table);
    std::string keys(text_cstr(ks->table), size_t(text_len(ks->table)));
    EXPECT_EQ(keys.rfind("{Enter}\tENTER\n{Esc}\tESC\n", 0), 0u);
    // Esc ends it with 0, Enter with the caret's line number.
    view_list_step(v, 1);
    view_list_step(v, 1);
    view_list_step(v, 1);
    SendMessage(v->hwnd, WM_KEYDOWN, 13, 0);
    EXPECT_EQ(menu_result(), 7);  // "TWO" is the seventh line
    EXPECT_EQ(win_popup, nullptr);
}

}  // namespace

