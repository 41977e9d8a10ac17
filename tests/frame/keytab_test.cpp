
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "frame/keytab.h"
#include "frame/keytyped.h"
#include "host/focus.h"
#include "host/wndfixture.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string roundtrip(const char* spec) {
    KEYSPEC ks{};
    if (!id_keyspec_parse(spec, &ks)) return "<refused>";
    char buf[KEYSPEC_MAXLEN];
    return id_keyspec_print(&ks, buf) ? std::string(buf) : "<unprintable>";
}

std::string display(const char* spec) {
    HTEXT t = text_new();
    int64_t n = id_keyspec_format(t, spec);
    std::string s = content(t);
    text_free(t);
    EXPECT_EQ(n, int64_t(s.size()));
    return s;
}

const std::string SHIFT = "\x80\x6E\x5F", CTRL = "\x81\x4F", OPT = "\x80\x6F\xE1";

TEST(KeySpec, EverySpecificationPrintsBackToItself) {
    std::vector<std::string> specs = {"^K^C", "^K", "^KC", "{Esc}", "{F7}", "{BackWard}", "^{Tab}", "^@", "^1",
                                      "+^%{Left}", "#[", "+^%#{F15}", "^K{Esc}", "^K^{Down}", "^^", "++", "^X^^",
                                      "%A", "+{Space}", "{NoConv}", "^Q\xB1"};
    // Every key name, alone, under every mark and as a second stroke where one is allowed.
    HTEXT names = id_keynames();
    for (int64_t at = 0; at < text_len(names);) {
        int64_t len = 0;
        text_setcur(names, at);
        const char* p = text_line(names, &len);
        std::string k(p, size_t(len));
        at += len + 2;
        specs.push_back(k);
        specs.push_back("+^%#" + k);
        if (k.size() == 1 || k == "{Esc}" || k == "{Left}" || k == "{Up}" || k == "{Right}" || k == "{Down}")
            specs.push_back("^K^" + k), specs.push_back("{F1}" + k);
    }
    text_free(names);
    for (const auto& s : specs) EXPECT_EQ(roundtrip(s.c_str()), s) << s;
    // Letters fold, as the lookups compare them.
    EXPECT_EQ(roundtrip("{esc}"), "{Esc}");
    EXPECT_EQ(roundtrip("^k^c"), "^K^C");
    EXPECT_EQ(roundtrip("{pagedown}"), "{PageDown}");
    // "$" is Option, as the display form reads it; a field ends at a TAB.
    EXPECT_EQ(roundtrip("$A"), "%A");
    KEYSPEC ks{};
    EXPECT_EQ(id_keyspec_parse("^K^C\tquit", &ks), 4);
    EXPECT_EQ(ks.count, 2);
    EXPECT_EQ(ks.stroke[0].mods, KM_CONTROL);
    EXPECT_EQ(ks.stroke[1].key, 'C');
    EXPECT_EQ(id_keyspec_parse("{F8}", &ks), 4);
    EXPECT_EQ(ks.stroke[0].key, 167);
}

TEST(KeySpec, UnknownAndMalformedAreRefused) {
    for (const char* s : {"", "{Foo}", "{A}", "{", "{Esc", "{}", "^K^C^D", "^K+A", "^K{F1}", "^K{Home}", "^K%A",
                          "\x81\x4F", "A\x81", "^{Nope}X", "\t"}) {
        KEYSPEC ks{1, {{3, -1, 'Z'}}};
        EXPECT_EQ(id_keyspec_parse(s, &ks), 0) << s;
        EXPECT_EQ(ks.count, 1) << "untouched on refusal";
    }
    KEYSPEC bad{3, {}};
    char buf[KEYSPEC_MAXLEN];
    EXPECT_EQ(id_keyspec_print(&bad, buf), 0);
    bad = {2, {{KM_CONTROL, -1, 'K'}, {KM_SHIFT, -1, 'C'}}};
    EXPECT_EQ(id_keyspec_print(&bad, buf), 0);
    EXPECT_EQ(id_keyname_find("Tab", 3), 11);
    EXPECT_EQ(id_keyname_find("Ta", 2), -1);
    EXPECT_EQ(id_keyname_ofcode(166), id_keyname_find("F7", 2));
}

TEST(KeySpec, DisplayForm) {
    EXPECT_EQ(display("+^%{Left}"), SHIFT + CTRL + OPT + "Left");
    EXPECT_EQ(display("^K^C"), CTRL + "K-Ctrl+C");
    EXPECT_EQ(display("$X"), OPT + "X");
    EXPECT_EQ(display("{Esc}"), "Esc");
    EXPECT_EQ(display("^K{Esc}\tquit"), CTRL + "K-Esc");
    EXPECT_EQ(display("^K^{Down}"), CTRL + "K-Ctrl+Down");
    // A mark standing last is the key; Command stays one stroke.
    EXPECT_EQ(display("+"), "+");
    EXPECT_EQ(display("^^"), CTRL + "^");
    EXPECT_EQ(display("#A"), "#A");
    // An unclosed name shows nothing.
    EXPECT_EQ(display("{Esc"), "");
    EXPECT_EQ(display("^{Es"), CTRL);
}

TEST(KeyCodes, CharactersOfKeys) {
    struct Case {
        int code, keypad, ch;
    } cases[] = {{192, 0, '@'}, {193, 0, '1'}, {201, 0, '9'}, {135, 0, '['}, {136, 0, ']'}, {188, 0, ','},
                 {190, 0, '.'}, {133, 0, '/'}, {186, 0, ':'}, {129, 0, ';'}, {128, 1, '*'}, {130, 1, '+'},
                 {131, 1, '-'}, {128, 0, 0},   {65, 0, 0},    {0, 0, 0},     {202, 0, 0}};
    for (auto c : cases) EXPECT_EQ(id_vkchar(c.code, c.keypad), c.ch) << c.code;
    EXPECT_EQ(id_vkpunct(",-./:;", 129), ';');
    EXPECT_EQ(id_vkpunct("@[\\]^_", 129), 0);
    HTEXT names = id_keynames();
    std::string s = content(names);
    EXPECT_EQ(text_getcur(names), 0);
    text_free(names);
    EXPECT_EQ(s.substr(0, 6), "A\r\nB\r\n");
    EXPECT_NE(s.find("\r\n@\r\n[\r\n\\\r\n]\r\n^\r\n_\r\n,\r\n-\r\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 21), "{NoConv}\r\n{Zenkaku}\r\n");
    size_t lines = 0;
    for (char c : s) lines += c == '\n';
    EXPECT_EQ(lines, 26u + 10u + 12u + 35u);
}

// Key tables against messages, in a window whose procedure records what it is sent.
class KeyTable : public wndtest::WndTest {
protected:
    KEYSTATE* st = nullptr;
    HWND w = nullptr;
    void SetUp() override {
        chr_init();
        text_poolinit();
        WndTest::SetUp();
        w = top();
        st = id_keystate_new();
        ASSERT_TRUE(st);
        mac_modifier_flags = 0;
    }
    void TearDown() override {
        id_keystate_free(st);
        mac_modifier_flags = 0;
        cfg_sys_set_imetoggle(0);
        WndTest::TearDown();
    }
    void table(const char* lines) {
        text_rewind(st->table);
        text_delete(st->table, text_len(st->table));
        text_addstr(st->table, lines);
    }
    void mods(uint32_t m) { mac_modifier_flags = m; }
    uint32_t key(uint32_t msg, uint64_t wp, uint32_t flags = 0) { return id_keyevent(st, w, msg, wp, flags); }
    // The commands the window was asked to run.
    std::vector<uint32_t> runs() const {
        std::vector<uint32_t> v;
        for (const auto& r : wndtest::log().all)
            if (r.msg == WM_VIEWOP && r.wp == KEY_VIEWOP_RUNCMD) v.push_back(uint32_t(r.lp));
        return v;
    }
    bool swallowed() {
        bool s = w->bits2 & WND2_SWALLOWCHAR;
        w->bits2 &= ~WND2_SWALLOWCHAR;
        return s;
    }
};

TEST_F(KeyTable, TwoStrokeSequenceFindsItsCommand) {
    table("^K^C\tquit\n^S\tsave\n");
    EXPECT_EQ(id_keyrun(st, w, "^K^C", KEY_QUERY), id_pack("quit"));
    EXPECT_EQ(id_keyrun(st, w, "^k^c", KEY_QUERY), id_pack("quit"));
    EXPECT_EQ(id_keyrun(st, w, "^K", KEY_QUERY), 0u);
    EXPECT_TRUE(runs().empty());

    // Control+K arrives as its control character: only the beginning of a binding.
    mods(pf::kControl);
    EXPECT_EQ(key(WM_CHAR, 11), 1u);
    EXPECT_STREQ(st->prefix, "^K");
    EXPECT_EQ(key_prefix_window(), w);
    EXPECT_FALSE(swallowed());
    // Control+C completes it: fired, its character swallowed, the prefix gone.
    EXPECT_EQ(key(WM_KEYDOWN, 'C'), 1u);
    EXPECT_EQ(runs(), std::vector<uint32_t>{id_pack("quit")});
    EXPECT_TRUE(swallowed());
    EXPECT_STREQ(st->prefix, "");
    EXPECT_EQ(key_prefix_window(), nullptr);

    // The same with the query flag answers the command and sends nothing.
    EXPECT_EQ(key(WM_CHAR, 11, KEY_QUERY), 1u);
    EXPECT_EQ(key(WM_KEYDOWN, 'C', KEY_QUERY | KEY_NOSWALLOW), id_pack("quit"));
    EXPECT_FALSE(swallowed());
    EXPECT_EQ(runs().size(), 1u);
    // The second stroke may come without Control: "^K" then "C" is looked up as "^KC" first.
    table("^K^C\tquit\n^KX\tsave\n");
    mods(pf::kControl);
    key(WM_CHAR, 11);
    mods(0);
    EXPECT_EQ(key(WM_KEYDOWN, 'C', KEY_QUERY), 0u) << "no ^KC, and Control is not held";
    mods(pf::kControl);
    key(WM_CHAR, 11);
    EXPECT_EQ(key(WM_KEYDOWN, 'X', KEY_QUERY), id_pack("save")) << "^K^X falls back to ^KX";
}

TEST_F(KeyTable, PendingPrefixConsumesAndClears) {
    table("^K^C\tquit\n^K^D^E\tsave\n");
    mods(pf::kControl);
    key(WM_CHAR, 11);
    // Unbound second stroke: consumed, prefix cleared, nothing run.
    EXPECT_EQ(key(WM_KEYDOWN, 'Z'), 1u);
    EXPECT_STREQ(st->prefix, "");
    // Three strokes never fire: "^K^D" is not a binding and the prefix is gone after it.
    key(WM_CHAR, 11);
    EXPECT_EQ(key(WM_KEYDOWN, 'D'), 1u);
    EXPECT_STREQ(st->prefix, "");
    EXPECT_EQ(key(WM_KEYDOWN, 'E'), 0u);
    EXPECT_TRUE(runs().empty());
    // A key with no key byte below 48 (not Shift) ends the prefix too; Shift keeps it.
    key(WM_CHAR, 11);
    EXPECT_EQ(key(WM_KEYDOWN, 16), 1u);
    EXPECT_STREQ(st->prefix, "^K");
    EXPECT_EQ(key(WM_KEYDOWN, 17), 1u);
    EXPECT_STREQ(st->prefix, "");
    // Escape and the arrows complete a prefix by name.
    table("^K{Esc}\tquit\n^K^{Left}\tsave\n");
    key(WM_CHAR, 11);
    EXPECT_EQ(key(WM_KEYDOWN, 27, KEY_QUERY), 0u) << "Control held: ^K^{Esc} is not bound, no fallback for names";
    mods(0);
    st->prefix[0] = 0;
    mods(pf::kControl);
    key(WM_CHAR, 11);
    mods(0);
    EXPECT_EQ(key(WM_KEYDOWN, 27, KEY_QUERY), id_pack("quit"));
    mods(pf::kControl);
    key(WM_CHAR, 11);
    EXPECT_EQ(key(WM_KEYDOWN, 149, KEY_QUERY), id_pack("save"));
}

TEST_F(KeyTable, FirstOfOverlappingBindingsDecides) {
    table("^KC\tsave\n^K\tquit\n");
    mods(pf::kControl);
    EXPECT_EQ(id_keyfind(st->table, "^K", 0), 0);
    EXPECT_EQ(id_keyfind(st->table, "^K", 1), 1);
    EXPECT_EQ(key(WM_CHAR, 11), 1u);
    EXPECT_STREQ(st->prefix, "^K") << "the longer binding first makes ^K a prefix";
    EXPECT_TRUE(runs().empty());
    mods(0);
    EXPECT_EQ(key(WM_CHAR, 'c', KEY_QUERY), id_pack("save"));

    table("^K\tquit\n^KC\tsave\n");
    mods(pf::kControl);
    EXPECT_EQ(id_keyfind(st->table, "^K", 0), 1);
    EXPECT_EQ(key(WM_CHAR, 11), 1u);
    EXPECT_STREQ(st->prefix, "");
    EXPECT_EQ(runs(), std::vector<uint32_t>{id_pack("quit")});
}

TEST_F(KeyTable, StrokesOfKeyMessages) {
    // Each case: the table's only binding, the modifiers, the message; it must find "cmd".
    struct Case {
        const char* spec;
        uint32_t mods, msg;
        uint64_t wp;
        uint32_t flags;
    } cases[] = {
        {"{esc}", 0, WM_KEYDOWN, 27, 0},
        {"{F7}", 0, WM_KEYDOWN, 166, 0},
        {"{F8}", 0, WM_KEYDOWN, 167, 0},
        {"^{Tab}", pf::kOption, WM_KEYDOWN, 9, 0},
        {"%{Left}", pf::kOption, WM_KEYDOWN, 149, 0},
        {"^@", pf::kControl, WM_KEYDOWN, 192, 0},
        {"^1", pf::kControl, WM_KEYDOWN, 193, 0},
        {"^5", pf::kControl, WM_KEYDOWN, '5', 0},
        {"%A", pf::kOption, WM_KEYDOWN, 'A', 0},
        {"A", 0, WM_SYSKEYDOWN, 'A', 0},
        {"#[", pf::kCommand, WM_KEYDOWN, 135, 0},
        {",", 0, WM_KEYDOWN, 188, 0},
        {"+^{PageDown}", pf::kShift | pf::kControl, WM_KEYDOWN, 146, 0},
        {"^M", pf::kControl, WM_CHAR, 13, 0},
        {"+A", pf::kShift, WM_CHAR, 'a', 0},
        {"Q", pf::kControl, WM_CHAR, 'q', 0},
        {";", 0, WM_CHAR, ';', KEY_ANYCHAR},
    };
    for (const auto& c : cases) {
        table((std::string(c.spec) + "\tcmd\n").c_str());
        mods(c.mods);
        EXPECT_EQ(key(c.msg, c.wp, c.flags | KEY_QUERY), id_pack("cmd")) << c.spec;
        EXPECT_STREQ(st->prefix, "") << c.spec;
    }
    // What must not match.
    table("{BackWard}\tcmd\n// a comment\tcmd\n;\tcmd\n1\tcmd\n");
    mods(0);
    EXPECT_EQ(key(WM_KEYDOWN, 166, KEY_QUERY), 0u) << "166 is {F7}";
    EXPECT_EQ(key(WM_KEYDOWN, 133, KEY_QUERY), 0u) << "a comment line begins no binding of /";
    EXPECT_STREQ(st->prefix, "");
    EXPECT_EQ(key(WM_CHAR, ';', KEY_QUERY), 0u) << "punctuation only with the any-character flag";
    mods(pf::kShift);
    EXPECT_EQ(key(WM_KEYDOWN, 193, KEY_QUERY), 0u) << "Shift alone gives no key byte";
    EXPECT_EQ(key(WM_KEYUP, 27, KEY_QUERY), 0u);
    EXPECT_EQ(id_keyevent(nullptr, w, WM_KEYDOWN, 27, 0), 0u);
}

TEST_F(KeyTable, KeyOfCommandAndAnnotatedLists) {
    uint32_t ime = KEY_CMD_IMETOGGLE;
    char imename[16];
    id_name(ime, imename);
    table("//^Q\tquit\n/^W\tquit\n^Q\tquit\n^S\tother\n^S\tsave\n^K^C\tclose\n");
    EXPECT_EQ(id_keyofcmd(st->table, id_pack("quit")), 1);
    EXPECT_EQ(text_getcur(st->table), int64_t(strlen("//^Q\tquit\r\n/^W\tquit\r\n")));
    EXPECT_EQ(id_keyofcmd2(st, id_pack("nope")), 0);
    EXPECT_EQ(id_keyofcmd2(nullptr, id_pack("quit")), 0);

    cfg_sys_set_imetoggle(2);
    HTEXT list = text_new();
    std::string in = std::string("quit\tQuit\r\nsave\tSave\r\nclose\tClose\x07old\tx\r\nnone\tNone\r\nnofield\r\n") +
                     imename + "\tIme\r\n";
    text_addstr(list, in.c_str());
    id_keylist_append(list, st, 0);
    EXPECT_EQ(text_getcur(list), 0);
    std::string want = "quit\tQuit\x07" + CTRL + "Q\r\n" +         // the first bound line, not the comments
                       "save\tSave\x07\r\n" +                     // ^S is another command's first
                       "close\tClose\x07" + CTRL + "K-Ctrl+C\tx\r\n" +  // the old annotation replaced
                       "none\tNone\r\nnofield\r\n" +              // unbound, and no column to write in
                       imename + "\tIme\x07Shift+[\x94\xBC\x8A\x70/\x91\x53\x8A\x70]\r\n";
    EXPECT_EQ(content(list), want);

    // Mode 1: the third column, made when the line has two.
    text_rewind(list);
    text_delete(list, text_len(list));
    text_addstr(list, "quit\tQuit\r\nclose\tClose\tk\x07old\r\n");
    id_keylist_annotate(list, st->table, 1);
    EXPECT_EQ(content(list), "quit\tQuit\t\x07" + CTRL + "Q\r\nclose\tClose\tk\x07" + CTRL + "K-Ctrl+C\r\n");
    text_free(list);
}

}  // namespace
