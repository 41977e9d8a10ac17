// Keyboard input on the headless platform: platform key events become the system's key messages
// with its own virtual-key codes, or go to the input method, whose commits come back as typed text.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/key.h"
#include "host/modal.h"
#include "queuefixture.h"

namespace {

using namespace wndtest;

// One key message as the view window received it; WM_VIEWOP carries its string.
struct Msg {
    uint32_t msg;
    uint64_t wp;
    std::string text;
    bool operator==(const Msg&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Msg& m) {
    o << "{" << m.msg << ", " << m.wp;
    if (!m.text.empty()) o << ", \"" << m.text << "\"";
    return o << "}";
}

class KeyTest : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        mac_key_reset();
        frame = top(0, u"frame");
        view = placed(frame, 0, 0, 200, 100);
        ShowWindow(frame, 1);
        h().activate(*frame->nswindow);
        SetFocus(view);
        h().pump();
        log().all.clear();
        keepStrings();
    }
    void TearDown() override {
        mac_key_reset();
        QueueTest::TearDown();
    }
    WinView& native() { return *view->nsview; }

    // The key messages the view received since the last call, in order.
    std::vector<Msg> keys() {
        std::vector<Msg> out;
        for (const Received& r : log().all) {
            if (r.w != view) continue;
            if (r.msg == WM_KEYDOWN || r.msg == WM_CHAR || r.msg == WM_SYSKEYDOWN || r.msg == WM_SYSCHAR)
                out.push_back({r.msg, r.wp, ""});
            if (r.msg == WM_VIEWOP) out.push_back({r.msg, r.wp, reinterpret_cast<const char*>(r.lp)});
        }
        log().all.clear();
        return out;
    }
    // Keeps the strings of WM_VIEWOP, which live only while the message is sent.
    void keepStrings() {
        log().hook = [this](HWND w, uint32_t msg, uint64_t, int64_t lp) {
            if (w == view && msg == WM_VIEWOP) {
                kept.emplace_back(reinterpret_cast<const char*>(lp));
                log().all.back().lp = reinterpret_cast<int64_t>(kept.back().c_str());
            }
        };
    }

    HWND frame = nullptr, view = nullptr;
    std::deque<std::string> kept;
};

constexpr uint32_t KD = WM_KEYDOWN, CH = WM_CHAR, SKD = WM_SYSKEYDOWN, SCH = WM_SYSCHAR, OP = WM_VIEWOP;
constexpr uint64_t TYPED = VIEWOP_INSERT_TYPED, IME = VIEWOP_INSERT_IME;

TEST_F(KeyTest, PlatformKeysBecomeTheSystemsMessagesAndCodes) {
    struct Case {
        const char* key;
        std::vector<Msg> want;
    };
    const Case cases[] = {
        // Letters and digits without modifiers are typed text through the input method's fallback.
        {"a", {{OP, TYPED, "a"}}},
        {"shift+a", {{OP, TYPED, "A"}}},
        {"5", {{OP, TYPED, "5"}}},
        {",", {{OP, TYPED, ","}}},
        {"shift+1", {{OP, TYPED, "!"}}},
        // Control: the key, then the control code.
        {"ctrl+a", {{KD, 'A', ""}, {CH, 1, ""}}},
        {"ctrl+shift+z", {{KD, 'Z', ""}, {CH, 26, ""}}},
        {"ctrl+1", {{KD, 193, ""}}},
        {"ctrl+0", {{KD, 192, ""}}},
        {"ctrl+,", {{KD, 188, ""}}},
        {"ctrl+.", {{KD, 190, ""}}},
        {"ctrl+/", {{KD, 133, ""}}},
        {"ctrl+[", {{KD, 135, ""}}},
        {"ctrl+minus", {{KD, 131, ""}}},
        // Option: the system-key pair.
        {"alt+a", {{SKD, 'A', ""}, {SCH, 'A', ""}}},
        {"alt+7", {{SKD, '7', ""}, {SCH, '7', ""}}},
        // Command letters go to the input method's fallback as actions: nothing is posted.
        {"cmd+a", {}},
        {"cmd+shift+[", {{KD, 135, ""}}},
        // Special keys.
        {"F1", {{KD, 160, ""}}},
        {"F5", {{KD, 164, ""}}},
        {"F12", {{KD, 171, ""}}},
        {"shift+F3", {{KD, 162, ""}}},
        {"Left", {{KD, 149, ""}}},
        {"Up", {{KD, 150, ""}}},
        {"Right", {{KD, 151, ""}}},
        {"Down", {{KD, 152, ""}}},
        {"shift+Down", {{KD, 152, ""}}},
        {"Page_Up", {{KD, 145, ""}}},
        {"Page_Down", {{KD, 146, ""}}},
        {"Home", {{KD, 148, ""}}},
        {"End", {{KD, 147, ""}}},
        {"Insert", {{KD, 157, ""}}},
        {"Delete", {{KD, 158, ""}}},
        {"BackSpace", {{KD, 8, ""}}},
        {"Tab", {{KD, 9, ""}}},
        {"shift+Tab", {{KD, 9, ""}}},
        {"Return", {{KD, 13, ""}}},
        {"KP_Enter", {{KD, 13, ""}}},
        {"Escape", {{KD, 27, ""}}},
        {"ctrl+Return", {{KD, 13, ""}}},
        // Space is sent as the key and then posted as the character; the yen key is a backslash.
        {"space", {{KD, 32, ""}, {CH, 32, ""}}},
        {"yen", {{CH, '\\', ""}}},
    };
    keepStrings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(h().key(c.key));
        h().pump();
        EXPECT_EQ(keys(), c.want);
    }
}

TEST_F(KeyTest, ModifierStateFollowsKeysAndOptionFunctionKeysReadAsControl) {
    pf::KeyEvent shift;
    shift.isModifierChange = true;
    shift.modifierFlags = pf::kShift;
    h().key(shift);
    EXPECT_EQ(GetKeyState(16), -1);
    EXPECT_EQ(GetKeyState(17), 0);
    EXPECT_EQ(GetAsyncKeyState(16), -1);
    h().key("shift");  // a tap: down and up again
    EXPECT_EQ(GetKeyState(16), 0);

    h().key("alt+F5");
    h().pump();
    EXPECT_EQ(keys(), (std::vector<Msg>{{KD, 164, ""}}));
    EXPECT_EQ(GetKeyState(17), -1);  // seen as Control+F5
    EXPECT_EQ(GetKeyState(18), 0);

    h().key("ctrl+shift+a");
    EXPECT_EQ(GetKeyState(16), -1);
    EXPECT_EQ(GetKeyState(17), -1);
    native().resignFirstResponder();
    EXPECT_EQ(GetKeyState(16), 0);
}

TEST_F(KeyTest, OptionPressTimeIsKeptUntilTheNextKey) {
    h().advance(30);
    pf::KeyEvent opt;
    opt.isModifierChange = true;
    opt.modifierFlags = pf::kOption;
    h().key(opt);
    EXPECT_NE(mac_option_time, 0u);
    opt.modifierFlags = 0;
    h().key(opt);
    EXPECT_NE(mac_option_time, 0u);  // the release does not clear it
    h().key("Left");
    EXPECT_EQ(mac_option_time, 0u);
}

TEST_F(KeyTest, KeysGoToTheInputMethodOnlyThroughItsHandover) {
    keepStrings();
    h().imeTakesKeys(true);
    h().key("a");
    h().key("space");
    h().pump();
    EXPECT_EQ(keys(), std::vector<Msg>{});  // the input method took both
    ASSERT_EQ(h().imeKeys().size(), 2u);
    EXPECT_EQ(h().imeKeys()[0].charactersIgnoringModifiers, u"a");

    // Control letters, Return and arrows never reach it.
    h().key("ctrl+a");
    h().key("Return");
    h().key("Left");
    h().pump();
    EXPECT_EQ(h().imeKeys().size(), 2u);
    EXPECT_EQ(keys(), (std::vector<Msg>{{KD, 'A', ""}, {CH, 1, ""}, {KD, 13, ""}, {KD, 149, ""}}));

    // Its commits come back as typed text in the internal code: one ASCII character as a typed
    // character, anything longer as committed text, a full-width space as Space plus its character.
    h().imeCommit(native(), u"b");
    h().imeCommit(native(), u"\u3042\u65e5");
    h().imeCommit(native(), u"\u3000");
    h().imeCommit(native(), u" ");
    h().pump();
    EXPECT_EQ(keys(), (std::vector<Msg>{{OP, TYPED, "b"},
                                        {OP, IME, "\x82\xA0\x93\xFA"},
                                        {KD, 32, ""},
                                        {KD, 32, ""},
                                        {CH, 0x8140, ""},
                                        {CH, 32, ""}}));
}

TEST_F(KeyTest, WhileACompositionIsShownEveryKeyGoesToTheInputMethod) {
    native().lenime = 3;
    native().markedRange = {0, 1};
    h().key("a");
    h().key("Return");
    h().key("ctrl+a");
    h().pump();
    EXPECT_EQ(keys(), std::vector<Msg>{});
    EXPECT_EQ(h().imeKeys().size(), 3u);
    EXPECT_EQ(mac_last_key_char, 0u);

    // The commit removes the composition first.
    keepStrings();
    h().imeCommit(native(), u"\u3042");
    EXPECT_FALSE(native().hasMarkedText());
    EXPECT_EQ(native().lenime, 0);
    h().pump();
    EXPECT_EQ(keys(), (std::vector<Msg>{{OP, IME, "\x82\xA0"}}));
}

TEST_F(KeyTest, TypedLettersAndTheDropNextCharacterBit) {
    h().key("a");
    h().key("shift+b");
    EXPECT_STREQ(mac_typed_letters(), "aB");
    EXPECT_EQ(mac_last_key_char, uint32_t('B'));
    h().key("BackSpace");
    EXPECT_STREQ(mac_typed_letters(), "a");
    h().key("c");
    h().key("Left");
    EXPECT_STREQ(mac_typed_letters(), "");

    // A stale request to drop one character must not swallow the next key's character.
    h().pump();
    keys();
    mac_set_window_option(view, 150390, 1);
    h().key("ctrl+a");
    h().pump();
    EXPECT_EQ(keys(), (std::vector<Msg>{{KD, 'A', ""}, {CH, 1, ""}}));
}

TEST_F(KeyTest, VirtualKeysOfPunctuationAndSpecialCharacters) {
    const std::pair<int, int> punct[] = {{',', 188}, {'.', 190}, {'/', 133}, {':', 186}, {';', 129},
                                         {'@', 192}, {'[', 135}, {']', 136}, {'a', 0},   {'-', 0}};
    for (auto [c, vk] : punct) EXPECT_EQ(mac_vkey_from_char(c), vk) << char(c);
    EXPECT_EQ(mac_vkey_special(25), 9);
    EXPECT_EQ(mac_vkey_special(127), 8);
    EXPECT_EQ(mac_vkey_special(0xF70F), 171);
    EXPECT_EQ(mac_vkey_special(0xF72A), 0);  // no key there
    EXPECT_EQ(mac_vkey_special('a'), 0);
    EXPECT_EQ(mac_ime_kana(), 0);
    EXPECT_EQ(mac_select_input_source("com.apple.inputmethod.Kotoeri.Japanese"), 1);
}

TEST_F(KeyTest, KeyCodesOfTheDigitRowAndKeypadEnter) {
    // The headless keyboard builds its events as the GTK backend does from X keycodes.
    pf::KeyEvent seen;
    struct Spy : WinView {
        using WinView::WinView;
        pf::KeyEvent* out = nullptr;
        void keyDown(const pf::KeyEvent& e) override { *out = e; }
    };
    Spy spy(view);
    spy.out = &seen;
    view->nsview->superview()->addSubview(spy);
    frame->nswindow->makeFirstResponder(&spy);
    const std::pair<const char*, uint16_t> codes[] = {{"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"5", 23},
                                                      {"6", 22}, {"7", 26}, {"8", 28}, {"9", 25}, {"0", 29},
                                                      {"minus", 27}, {"KP_Enter", 76}, {"a", 0xFFFF}};
    for (auto [k, code] : codes) {
        h().key(k);
        EXPECT_EQ(seen.keyCode, code) << k;
    }
    h().key("cmd+shift+3");
    EXPECT_EQ(seen.charactersIgnoringModifiers, u"#");
    EXPECT_EQ(seen.keyCode, 20);
    EXPECT_EQ(seen.modifierFlags, uint32_t(pf::kCommand | pf::kShift));
    h().key("F5");
    EXPECT_EQ(seen.charactersIgnoringModifiers, std::u16string(1, char16_t(0xF708)));
    EXPECT_EQ(seen.modifierFlags, uint32_t(pf::kFunction));
    h().key("ctrl+a");
    EXPECT_EQ(seen.characters, std::u16string(1, char16_t(1)));
    EXPECT_EQ(seen.charactersIgnoringModifiers, u"a");
    frame->nswindow->makeFirstResponder(nullptr);
    spy.removeFromSuperview();
}

TEST_F(KeyTest, ReturnAndEscapeEndAModalDialog) {
    HWND dialog = top(0, u"dialog");
    HWND inner = placed(dialog, 0, 0, 100, 50);
    struct Case {
        const char* key;
        int64_t want;
    };
    for (Case c : {Case{"Return", MODAL_OK}, Case{"Escape", MODAL_CANCEL}}) {
        SCOPED_TRACE(c.key);
        h().modalStep([&] {
            SetFocus(inner);
            h().key(c.key);
        });
        EXPECT_EQ(mac_run_modal(dialog), c.want);
    }
    // Outside a modal loop Return is only a key.
    log().all.clear();
    SetFocus(view);
    h().activate(*frame->nswindow);
    h().key("Return");
    h().pump();
    EXPECT_EQ(keys(), (std::vector<Msg>{{KD, 13, ""}}));
}

}  // namespace
