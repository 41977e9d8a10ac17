// The message pre-filter on the headless platform, as a key table: a scene (a document frame
// with a menu bar and a pane of fields, optionally a popup menu, keyboard menu mode or a guide
// tip), one message, and what follows: consumed or dispatched, the record after rewriting, and
// the effect seen by the windows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/id.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winview.h"
#include "platform/platform.h"
#include "ui/menu.h"
#include "ui/prefilter.h"
#include "ui/tip.h"
#include "uifixture.h"
#include "view/viewlist.h"

namespace {

using namespace uitest;
using wndtest::log;

// Which fields claim an Option-letter: window -> letter.
std::map<HWND, int> g_claims;

int64_t pfview_proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    log().all.push_back({w, msg, wp, lp, posted});
    if (msg == PF_FIELDACCEL) {
        auto it = g_claims.find(w);
        if (it == g_claims.end() || it->second != int(wp)) return 0;
        if (lp != PFA_QUERY) SetFocus(w);
        return 1;
    }
    if (msg == WM_CLOSE && w == tip_window) {
        tip_window = nullptr;
        return 0;
    }
    if (msg == WM_DOCOMMAND) return 1;  // a view takes its commands
    return DefWindowProc(w, msg, wp, lp);
}

struct Sent {
    HWND w;
    uint32_t msg;
    uint64_t wp;
};

class PrefilterTest : public UiTest {
public:
    HWND f = nullptr, pane_ = nullptr, doc = nullptr, barw = nullptr, menu = nullptr, tip = nullptr;
    HVIEW bar = nullptr, list = nullptr, field = nullptr;
    std::vector<HWND> fields;
    int queued_f = 0;

    void SetUp() override {
        UiTest::SetUp();
        if (!mac_find_class(wndtest::W(u"PFVIEW"))) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = pfview_proc;
            wc.cbWndExtra = 16;
            wc.lpszClassName = wndtest::W(u"PFVIEW");
            RegisterClass(&wc);
        }
        g_claims.clear();
        tip_state = TIPSTATE{};
        win_option_alone = 0;
        win_option_cmdmenu = 0;
        win_menu_key_pos = POINT{-1, -1};
        mac_set_key_state(0, 0);

        f = frame();
        ASSERT_TRUE(f);
        win_get_framerec(f)->flags |= FI_DOCFRAME;  // an editor frame: the dialog part stays out
        win_set_owner(f);
        bar = add(f, 30005, 613533, 23);
        barw = bar->hwnd;
        pane_ = pane(f, 0, 20, 400, 300);
        doc = add(pane_, 30201, 0, 0)->hwnd;
        for (int id : {30202, 30203, 30204}) fields.push_back(add(pane_, id, 0, 0)->hwnd);
        SetFocus(doc);
        log().all.clear();
    }
    void TearDown() override {
        win_popup = win_popup_menu = nullptr;
        tip_window = nullptr;
        tip_state = TIPSTATE{};
        mac_set_key_state(0, 0);
        UiTest::TearDown();
    }

    HVIEW add(HWND parent, int id, int32_t kind, uint8_t role, const char* text = nullptr) {
        HWND w = win_create_child("PFVIEW", parent, 0, id);
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->hwnd = w;
        v->unitscale = 1000;
        v->lineheight = 16;
        v->kind = kind;
        v->role = role;
        if (text) v->text = text_newstr(text);
        w->view = v;
        views.all.push_back(v);
        return v;
    }
    // A modal popup menu (also the innermost menu window) at screen (100,100)-(200,300).
    void open_popup(bool hover_list) {
        RECT r{100, 100, 100, 200};
        menu = win_create("TEXTMENUBASE", nullptr, 8, 0x8060000, 0, nullptr, &r);
        list = add(menu, 30017, 613533, 22);
        list->hoverlist = hover_list;
        win_popup = win_popup_menu = menu;
    }
    enum { KEEPESC = 1, RESULT = 2, CHOICE = 4 };
    void show_tip(int flags) {
        RECT r{300, 300, 100, 50};
        tip = win_create("PFVIEW", nullptr, 8, 0x10020000, 0, nullptr, &r);
        field = add(tip, 30200, 0, 0, "one\ntwo\n");
        tip_window = tip;
        tip_state.keepesc = flags & KEEPESC ? 1 : 0;
        tip_state.result = flags & RESULT ? 1 : 0;
        tip_state.choice = flags & CHOICE ? 1 : 0;
    }
    // Runs one message through the pre-filter; the record it leaves in msg.
    int run(HWND w, uint32_t m, uint64_t key, int64_t lp = 0, MSG* out = nullptr) {
        MSG msg{};
        msg.hwnd = w;
        msg.message = m;
        msg.wParam = key;
        msg.lParam = lp;
        int r = win_prefilter(&msg) & 0xFF;
        if (out) *out = msg;
        return r;
    }
    std::vector<Sent> sent(uint32_t m) const {
        std::vector<Sent> s;
        for (const auto& r : log().all)
            if (r.msg == m) s.push_back({r.w, r.msg, r.wp});
        return s;
    }
    bool got(HWND w, uint32_t m, uint64_t wp) const {
        for (const auto& r : log().all)
            if (r.w == w && r.msg == m && r.wp == wp) return true;
        return false;
    }
};

constexpr uint32_t KD = 256, KU = 257, SKD = 260, SKU = 261, MOVE = 512, LDOWN = 513, RDOWN = 516;
constexpr int64_t REPEAT = int64_t(1) << 30;

enum State { NONE, POPUP, HOVERPOPUP, KEYMODE, TIP, TIPKEEP, TIPRES, TIPCHOICE };

struct Row {
    const char* what;
    State state;
    uint32_t msg;
    uint64_t key;
    uint32_t mods;  // platform modifier flags
    int consumed;
    // The effect, checked after the message (posted messages delivered).
    std::function<void(PrefilterTest&, const MSG&)> check;
};

TEST_F(PrefilterTest, KeyTable) {
    const Row rows[] = {
        {"plain key goes to its window", NONE, KD, 'A', 0, 0,
         [](PrefilterTest& t, const MSG& m) {
             EXPECT_EQ(m.hwnd, t.doc);
             EXPECT_EQ(m.wParam, 'A');
         }},
        {"Control-F4 posts the pane close", NONE, KD, 163, pf::kControl, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_EQ(t.queued_f, 1); }},
        {"Shift-Control-F4 is no close", NONE, KD, 163, pf::kControl | pf::kShift, 0,
         [](PrefilterTest& t, const MSG&) { EXPECT_EQ(t.queued_f, 0); }},
        {"popup: Down moves in the list", POPUP, KD, 152, 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.got(t.list->hwnd, WM_DOCOMMAND, 206906)); }},
        {"popup: Up moves in the list", POPUP, KD, 150, 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.got(t.list->hwnd, WM_DOCOMMAND, 772)); }},
        {"popup: Esc ends it", POPUP, KD, 27, 0, 1,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(win_popup); }},
        {"popup: Left without a submenu counts as Esc", POPUP, KD, 149, 0, 1,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(win_popup); }},
        {"popup: a letter keeps it open", POPUP, KD, 'Z', 0, 1,
         [](PrefilterTest&, const MSG&) { EXPECT_TRUE(win_popup); }},
        {"popup: a key-up reaches nobody", POPUP, KU, 'A', 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_EQ(log().count(WM_DOCOMMAND, t.list->hwnd), 0); }},
        {"hover list: Tab acts as Enter on the innermost menu", HOVERPOPUP, KD, 9, 0, 1,
         [](PrefilterTest& t, const MSG&) {
             EXPECT_TRUE(t.got(t.list->hwnd, WM_KEYDOWN, 13));
             EXPECT_FALSE(t.got(t.list->hwnd, WM_KEYDOWN, 9));
         }},
        {"hover list: a letter goes to the menu", HOVERPOPUP, KD, 'B', 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.got(t.list->hwnd, WM_KEYDOWN, 'B')); }},
        {"menu mode: Left to the previous item", KEYMODE, KD, 149, 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.got(t.barw, WM_DOCOMMAND, 566588)); }},
        {"menu mode: Right to the next item", KEYMODE, KD, 151, 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.got(t.barw, WM_DOCOMMAND, 30662372)); }},
        {"menu mode: a letter without a submenu ends the mode", KEYMODE, KD, 'Q', 0, 1,
         [](PrefilterTest& t, const MSG&) { EXPECT_FALSE(t.bar->menuflags & MENUF_KEYMODE); }},
        {"menu mode: key-ups pass", KEYMODE, KU, 'Q', 0, 0,
         [](PrefilterTest& t, const MSG&) { EXPECT_TRUE(t.bar->menuflags & MENUF_KEYMODE); }},
        {"tip: a key closes it and goes on", TIP, KD, 'A', 0, 0,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(tip_window); }},
        {"tip: Esc closes it and goes on", TIP, KD, 27, 0, 0,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(tip_window); }},
        {"tip: key 159 keeps it", TIP, KD, 159, 0, 0,
         [](PrefilterTest&, const MSG&) { EXPECT_TRUE(tip_window); }},
        {"keep-Esc tip: Esc is consumed", TIPKEEP, KD, 27, 0, 1,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(tip_window); }},
        {"result tip: a key leaves it to its timer", TIPRES, KD, 'A', 0, 0,
         [](PrefilterTest&, const MSG&) { EXPECT_TRUE(tip_window); }},
        {"choice tip: Enter reports the field and closes", TIPCHOICE, KD, 13, 0, 1,
         [](PrefilterTest& t, const MSG&) {
             EXPECT_TRUE(t.got(t.doc, WM_VIEWOP, 15276436));
             EXPECT_FALSE(tip_window);
         }},
        {"choice tip: Down moves in the field", TIPCHOICE, KD, 152, 0, 1,
         [](PrefilterTest& t, const MSG&) {
             EXPECT_TRUE(t.got(t.field->hwnd, WM_DOCOMMAND, 206906));
             EXPECT_TRUE(tip_window);
         }},
        {"choice tip: Up on the first line closes", TIPCHOICE, KD, 150, 0, 1,
         [](PrefilterTest& t, const MSG&) {
             EXPECT_FALSE(t.got(t.field->hwnd, WM_DOCOMMAND, 772));
             EXPECT_FALSE(tip_window);
         }},
        {"choice tip: Esc closes, consumed", TIPCHOICE, KD, 27, 0, 1,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(tip_window); }},
        {"choice tip: another key closes and goes on", TIPCHOICE, KD, 'X', 0, 0,
         [](PrefilterTest&, const MSG&) { EXPECT_FALSE(tip_window); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        switch (row.state) {
        case POPUP: open_popup(false); break;
        case HOVERPOPUP: open_popup(true); break;
        case KEYMODE: bar->menuflags |= MENUF_KEYMODE; break;
        case TIP: show_tip(0); break;
        case TIPKEEP: show_tip(KEEPESC); break;
        case TIPRES: show_tip(RESULT); break;
        case TIPCHOICE: show_tip(CHOICE); break;
        case NONE: break;
        }
        log().all.clear();
        mac_set_key_state(row.mods, 0);
        MSG out{};
        const int before = mac_msg_count(f);
        EXPECT_EQ(run(doc, row.msg, row.key, 0, &out), row.consumed);
        queued_f = mac_msg_count(f) - before;
        mac_drain_queue();
        row.check(*this, out);
    }
}

TEST_F(PrefilterTest, OptionAloneTogglesMenuMode) {
    // Down then up toggles; again turns it off.
    EXPECT_EQ(run(doc, SKD, 18), 0);
    EXPECT_EQ(run(doc, SKU, 18), 1);
    EXPECT_TRUE(bar->menuflags & MENUF_KEYMODE);
    EXPECT_EQ(run(doc, SKD, 18), 0);
    EXPECT_EQ(run(doc, SKU, 18), 1);
    EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
    // A click between the two, a repeat-only down, or another key between: no toggle.
    struct Case {
        const char* what;
        std::function<void(PrefilterTest&)> between;
        int64_t downlp;
    } cases[] = {
        {"click between", [](PrefilterTest& t) { t.run(t.doc, LDOWN, 0); }, 0},
        {"repeat bit", [](PrefilterTest&) {}, REPEAT},
        {"key between", [](PrefilterTest& t) { t.run(t.doc, SKD, 'X'); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win_option_alone = 0;
        run(doc, SKD, 18, c.downlp);
        c.between(*this);
        EXPECT_EQ(run(doc, SKU, 18), 1);  // consumed either way
        EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
    }
    // With the command-menu option the tap posts the command to the focus instead.
    win_option_cmdmenu = 1;
    run(doc, SKD, 18);
    log().all.clear();
    EXPECT_EQ(run(doc, SKU, 18), 1);
    mac_drain_queue();
    EXPECT_TRUE(got(doc, WM_DOCOMMAND, PF_CMD_OPTION_MENU));
    EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
}

TEST_F(PrefilterTest, LoneOptionTapThroughFlagsChanged) {
    auto* wv = static_cast<WinView*>(doc->nsview);
    ASSERT_TRUE(wv);
    pf::KeyEvent e;
    e.isModifierChange = true;
    e.modifierFlags = pf::kOption;
    wv->flagsChanged(e);
    e.modifierFlags = 0;
    wv->flagsChanged(e);
    EXPECT_TRUE(bar->menuflags & MENUF_KEYMODE);
    EXPECT_EQ(mac_menu_view(doc), bar);
    // A letter typed in keyboard menu mode goes to the bar; no submenu opens, so the mode ends.
    pf::KeyEvent k;
    k.characters = k.charactersIgnoringModifiers = u"q";
    k.keyCode = 12;
    wv->keyDown(k);
    EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
    e.modifierFlags = pf::kOption;
    wv->flagsChanged(e);
    e.modifierFlags = 0;
    wv->flagsChanged(e);
    EXPECT_TRUE(bar->menuflags & MENUF_KEYMODE);
    // A key pressed in between clears the press time: the release toggles nothing.
    e.modifierFlags = pf::kOption;
    wv->flagsChanged(e);
    mac_option_time = 0;  // what keyDown does
    e.modifierFlags = 0;
    wv->flagsChanged(e);
    EXPECT_TRUE(bar->menuflags & MENUF_KEYMODE);
}

TEST_F(PrefilterTest, ImeProcessedKeyIsKeyZero) {
    // A submenu open with Control held: the key goes to the innermost submenu, rewritten.
    RECT r{100, 100, 80, 80};
    HWND sub = win_create("TEXTMENUBASE", nullptr, 8, 0x8060000, 0, nullptr, &r);
    HVIEW sublist = add(sub, 30017, 613533, 22);
    win_popup_menu = nullptr;  // the submenu as the bar holds it, outside the menu chain
    sublist->parentmenu = bar;
    bar->submenuwnd = sub;
    mac_set_key_state(pf::kControl, 0);
    MSG out{};
    EXPECT_EQ(run(doc, KD, 229, 0, &out), 0);
    EXPECT_EQ(out.hwnd, sublist->hwnd);
    EXPECT_EQ(out.wParam, 0u);
    EXPECT_EQ(run(doc, KD, 'K', 0, &out), 0);
    EXPECT_EQ(out.wParam, uint64_t('K'));
    bar->submenuwnd = nullptr;
    // Nor does an Option-letter of the fields see the code.
    mac_set_key_state(0, 0);
    g_claims[fields[0]] = 229;
    log().all.clear();
    EXPECT_EQ(run(doc, SKD, 229), 0);
    EXPECT_FALSE(got(fields[0], PF_FIELDACCEL, 229));
    EXPECT_NE(GetFocus(), fields[0]);
}

// A click anywhere takes the highlight off the menu bar when no submenu is open, in keyboard
// menu mode or not.
TEST_F(PrefilterTest, AClickEndsTheMenuBarHighlight) {
    for (bool keymode_on : {false, true}) {
        SCOPED_TRACE(keymode_on ? "keyboard mode" : "highlight only");
        bar->menuactive = 1;
        if (keymode_on) bar->menuflags |= MENUF_KEYMODE;
        EXPECT_EQ(run(doc, LDOWN, 0), 0);
        EXPECT_EQ(bar->menuactive, 0);
        EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
    }
}

TEST_F(PrefilterTest, AltLetterClaimedByTwoFieldsCycles) {
    g_claims[fields[0]] = 'N';
    g_claims[fields[2]] = 'N';
    SetFocus(fields[0]);
    EXPECT_EQ(run(doc, SKD, 'N'), 1);
    EXPECT_EQ(GetFocus(), fields[2]);
    EXPECT_EQ(run(doc, SKD, 'N'), 1);
    EXPECT_EQ(GetFocus(), fields[0]);
    // From a focus outside the fields the first claimant takes it.
    SetFocus(doc);
    EXPECT_EQ(run(doc, SKD, 'N'), 1);
    EXPECT_EQ(GetFocus(), fields[0]);
    // One claimant acts at once; Down, Backspace and F4 are never accelerators.
    g_claims.erase(fields[2]);
    SetFocus(doc);
    log().all.clear();
    EXPECT_EQ(win_alt_accel_fields(f, 'N'), 1);
    EXPECT_TRUE(got(fields[0], PF_FIELDACCEL, 'N'));
    EXPECT_EQ(log().all.back().lp, PFA_ACT);
    for (int k : {8, 152, 163}) {
        g_claims[fields[1]] = k;
        EXPECT_EQ(win_alt_accel_fields(f, k), 0) << k;
    }
    EXPECT_EQ(win_alt_accel_fields(f, 'Z'), 0);
}

TEST_F(PrefilterTest, MouseMoveAtMenuKeyPositionIsConsumed) {
    bar->menuflags |= MENUF_KEYMODE;
    RECT br{};
    GetWindowRect(barw, &br);
    // The pointer somewhere else than the bar: a key to the menu saves its position.
    int sw = 0, sh = 0;
    mac_screen_size(&sw, &sh);
    mac_cursor_x = 700;
    mac_cursor_y = sh - 700;
    run(doc, KD, 151);
    EXPECT_EQ(win_menu_key_pos.x, 700);
    // A move reported there changes nothing.
    EXPECT_EQ(run(barw, MOVE, 0), 1);
    EXPECT_TRUE(bar->menuflags & MENUF_KEYMODE);
    // A real move off the bar takes the highlight away.
    mac_cursor_x = 710;
    EXPECT_EQ(run(barw, MOVE, 0), 1);
    EXPECT_FALSE(bar->menuflags & MENUF_KEYMODE);
    EXPECT_EQ(win_prefilter_keyinput, 0);
}

TEST_F(PrefilterTest, MouseAroundAPopup) {
    HTEXT text = text_newstr("ONE\tOne(&1)\nTWO\tTwo(&2)\n");
    ASSERT_NE(menu_popup(text, f, MENU_MODELESS), 0);
    HWND popup = win_popup;
    ASSERT_TRUE(popup);
    HWND listw = GetDlgItem(popup, 30017);
    // Inside the popup but outside its list: consumed; on the list: dispatched; a move outside
    // reaches nobody.
    EXPECT_EQ(run(popup, LDOWN, 0), 1);
    EXPECT_EQ(run(listw, LDOWN, 0), 0);
    EXPECT_EQ(run(doc, MOVE, 0), 1);
    EXPECT_TRUE(win_popup);
    // A key sets the key-input flag; a click clears it.
    run(doc, KD, 'A');
    EXPECT_EQ(win_last_input_key(), 1);
    // A click outside, after the grace, ends it and passes on.
    h().stall(301);
    EXPECT_EQ(run(doc, LDOWN, 0), 0);
    EXPECT_FALSE(win_popup);
    EXPECT_EQ(win_last_input_key(), 0);
    text_free(text);
}

TEST_F(PrefilterTest, OutsideClickGraceOfARealPopup) {
    HTEXT text = text_newstr("ONE\tOne(&1)\nTWO\tTwo(&2)\n");
    ASSERT_NE(menu_popup(text, f, MENU_MODELESS), 0);
    ASSERT_TRUE(win_popup);
    // Down highlights the first entry, then the next; Up goes back; a key-up changes nothing.
    HVIEW real = GetDlgItem(win_popup, 30017)->view;
    const int64_t first = real->caretdisp;
    EXPECT_EQ(run(doc, KD, 152), 1);
    const int64_t second = real->caretdisp;
    EXPECT_NE(second, first);
    EXPECT_EQ(run(doc, KU, 152), 1);
    EXPECT_EQ(real->caretdisp, second);
    EXPECT_EQ(run(doc, KD, 152), 1);
    EXPECT_NE(real->caretdisp, second);
    EXPECT_EQ(run(doc, KD, 150), 1);
    EXPECT_EQ(real->caretdisp, second);
    // Within 300 ms of opening an outside click leaves it open.
    h().stall(100);
    EXPECT_EQ(run(doc, LDOWN, 0), 0);
    EXPECT_TRUE(win_popup);
    // A later one ends it with 0.
    h().stall(300);
    menu_end(0);  // close the first one
    ASSERT_NE(menu_popup(text, f, MENU_MODELESS), 0);
    h().stall(301);
    EXPECT_EQ(run(doc, RDOWN, 0), 0);
    EXPECT_FALSE(win_popup);
    EXPECT_EQ(menu_result(), 0);
    text_free(text);
}

TEST_F(PrefilterTest, KeysWalkARealMenuChain) {
    HTEXT text = text_newstr("ONE\tOne(&1)\n.Group(&G)\nSA\tSub A(&A)\nSB\tSub B(&B)\n.END\nTWO\tTwo(&2)\n");
    ASSERT_NE(menu_popup(text, f, MENU_MODELESS), 0);
    HWND top = win_popup;
    // Down, Down, Right: the group's submenu opens and becomes the innermost menu window.
    run(doc, KD, 152);
    run(doc, KD, 152);
    EXPECT_EQ(run(doc, KD, 151), 1);
    ASSERT_NE(win_popup_menu, top);
    // Left closes it again, a second Left (no submenu left) ends the popup with 0.
    EXPECT_EQ(run(doc, KD, 149), 1);
    mac_drain_queue();
    EXPECT_EQ(win_popup_menu, top);
    EXPECT_EQ(run(doc, KD, 149), 1);
    EXPECT_FALSE(win_popup);
    EXPECT_EQ(menu_result(), 0);
    // Reopened: Down, Down, Right opens the submenu at its first item; Down goes on to the second.
    ASSERT_NE(menu_popup(text, f, MENU_MODELESS), 0);
    for (int k : {152, 152, 151, 152}) EXPECT_EQ(run(doc, KD, uint64_t(k)), 1);
    ASSERT_NE(win_popup_menu, win_popup);
    HVIEW in = GetDlgItem(win_popup_menu, 30017)->view;
    const int64_t at = view_list_current(in);
    ASSERT_GE(at, 0);
    EXPECT_EQ(std::string(text_cstr(in->text) + at, 2), "SB");
    menu_end(0);
    text_free(text);
}

TEST_F(PrefilterTest, QueriesOfFramesAndMenus) {
    EXPECT_EQ(menubar_kind(barw), 1);
    EXPECT_EQ(menubar_kind(doc), 0);
    EXPECT_EQ(menubar_kind(nullptr), 0);
    EXPECT_EQ(win_key_target(f), f);
    EXPECT_EQ(win_is_dialog_frame(f), 0);
    FRAMEINFO* r = win_get_framerec(f);
    uint32_t saved = r->flags;
    r->flags = (saved | FI_BY_KIND) & ~uint32_t(FI_DOCFRAME | FI_KIND1888);
    EXPECT_EQ(win_is_dialog_frame(f), 1);
    r->flags |= FI_KIND1888;
    EXPECT_EQ(win_is_dialog_frame(f), 0);
    r->flags = saved;
    EXPECT_EQ(win_is_dialog_frame(doc), 0);

    // A chain bar -> a -> b: the deepest, the last with an open submenu, closing from the end.
    RECT rc{0, 0, 50, 50};
    HWND wa = win_create("TEXTMENUBASE", nullptr, 8, 0x8060000, 0, nullptr, &rc);
    HWND wb = win_create("TEXTMENUBASE", nullptr, 8, 0x8060000, 0, nullptr, &rc);
    HVIEW a = add(wa, 30017, 613533, 22), b = add(wb, 30017, 613533, 22);
    bar->submenuwnd = wa;
    a->parentmenu = bar;
    a->submenuwnd = wb;
    b->parentmenu = a;
    EXPECT_EQ(menu_deepest(bar, 0), b);
    EXPECT_EQ(menu_deepest(bar, 1), a);
    EXPECT_EQ(menu_deepest(b, 1), nullptr);
    EXPECT_EQ(menu_chain_root(b), bar);
    EXPECT_EQ(submenu_close_deepest(bar), 1);
    EXPECT_FALSE(IsWindow(wb));
    EXPECT_EQ(a->submenuwnd, nullptr);
    // The bar's own submenu stays while no modal popup is open.
    EXPECT_EQ(submenu_close_deepest(bar), 0);
    EXPECT_TRUE(IsWindow(wa));
    bar->submenuwnd = nullptr;
}

}  // namespace
