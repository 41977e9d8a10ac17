// The in-text composition driven by headless key events in a real view window: romaji become
// kana in the document, the input method's key table converts, moves between and resizes
// segments, and ending the composition fixes it as one undo step and writes the history.
// Cases are data: the text before (| the caret), the keys, the text after with the
// composition in [ ] when one remains.
#include "ime/comp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"
#include "edit/sel.h"
#include "edit/vcmddo.h"
#include "edit/viewinfo.h"
#include "edit/viewop.h"
#include "frame/hist.h"
#include "frame/keytab.h"
#include "frame/AppDelegate.h"
#include "host/timer.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "ime/imekana.h"
#include "ime/imekeys.h"
#include "ime/imeseg.h"
#include "ime/imedic.h"
#include "ui/menu.h"
#include "view/viewlist.h"
#include "view/dizaro.h"
#include "view/keymap.h"
#include "host/geom.h"
#include "ime/imepool.h"
#include "edit/vcmdexec.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "tests/edit/mousefixture.h"
#include "text/linetab.h"
#include "text/undo.h"

using namespace edittest;
using testcp932::from_utf8;
using testcp932::to_utf8;

namespace {

namespace fs = std::filesystem;

class CompTest : public MouseTest {
protected:
    AppDelegate delegate;
    fs::path root;

    void SetUp() override {
        MouseTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);  // the window timers
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-comp-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home");
        h().setHome((root / "home").string());
        h().setSupport((root / "support").string());
        cfg_cleanup();
        ime_module_init();
        ime_forget_keys();
    }
    void TearDown() override {
        ime_forget_keys();
        mac_set_key_state(0, 0);
        MouseTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A document view with the input method on, its text from UTF-8 with | the caret.
    HVIEW doc(const std::string& utf8) {
        std::string s = from_utf8(utf8);
        size_t bar = s.find('|');
        int64_t caret = bar == std::string::npos ? int64_t(s.size()) : int64_t(bar);
        if (bar != std::string::npos) s.erase(bar, 1);
        HVIEW v = edit_view(s);
        undo_new(v->text);
        undo_enable(v->text);
        v->text->modified = 0;
        view_set_info(v, VI_QKIME, 1);
        go(v, caret);
        return v;
    }
    // Keys as text: letters and symbols are typed, {Name} and +{Name} ^{Name} are key-downs.
    void keys(HVIEW v, const std::string& ks) {
        for (size_t i = 0; i < ks.size(); i++) {
            uint32_t mods = 0;
            size_t j = i;
            while (j + 1 < ks.size() && (ks[j] == '+' || ks[j] == '^') && ks[j + 1] != ' ' &&
                   (ks[j + 1] == '{' || ks[j + 1] == '+' || ks[j + 1] == '^')) {
                mods |= ks[j] == '+' ? uint32_t(pf::kShift) : uint32_t(pf::kControl);
                j++;
            }
            if (ks[j] == '{') {
                size_t e = ks.find('}', j);
                std::string name = ks.substr(j + 1, e - j - 1);
                mac_set_key_state(mods, 0);
                SendMessage(v->hwnd, WM_KEYDOWN, uint64_t(vk(name)), 0);
                mac_set_key_state(0, 0);
                i = e;
            } else {
                mac_set_key_state(ks[j] >= 'A' && ks[j] <= 'Z' ? uint32_t(pf::kShift) : 0u, 0);
                SendMessage(v->hwnd, WM_CHAR, uint64_t(uint8_t(ks[j])), 0);
                mac_set_key_state(0, 0);
                i = j;
            }
            h().pump();
        }
    }
    static int vk(const std::string& n) {
        static const std::pair<const char*, int> names[] = {
            {"Space", VK_SPACE}, {"Enter", VK_RETURN}, {"BS", 8},   {"Delete", VK_DELETE}, {"Esc", VK_ESCAPE},
            {"Left", VK_LEFT},   {"Right", VK_RIGHT},  {"F6", 165}, {"F7", 166},           {"F8", 167},
            {"F10", 169},        {"Up", VK_UP},        {"Down", VK_DOWN},
        };
        for (auto& [name, code] : names)
            if (n == name) return code;
        ADD_FAILURE() << "no key " << n;
        return 0;
    }
    // The text in UTF-8 with the caret as | and the composition in [ ].
    static std::string shown(HVIEW v) {
        std::string s(text_cstr(v->text), size_t(text_len(v->text)));
        int64_t c = caret_offset(v);
        int64_t cs = -1, cl = 0;
        bool comp = ime_view_composition(v, &cs, &cl) && cl > 0;
        std::string out;
        for (int64_t i = 0; i <= int64_t(s.size()); i++) {
            // The end mark comes first at a position, so that a caret at the end stands inside.
            if (comp && i == cs + cl && i != c) out += ']';
            if (comp && i == cs) out += '[';
            if (i == c) out += '|';
            if (comp && i == cs + cl && i == c) out += ']';
            if (i < int64_t(s.size())) out += s[size_t(i)];
        }
        return to_utf8(out);
    }
    static std::string typed() { return ime_typed ? text_cstr(ime_typed) : ""; }
};

TEST_F(CompTest, TypingComposesInTheText) {
    struct Case {
        const char* before;
        const char* keys;
        const char* after;
    } cases[] = {
        {"|", "nihongo", "[にほんご|]"},
        {"|", "kanji", "[かんじ|]"},
        {"|", "ka{BS}", "|"},                         // the composition went
        {"|", "kaki{Left}{Left}{BS}", "[|かき]"},      // BS at the start does nothing
        {"|", "kaki{Delete}", "[かき|]"},              // Delete at the end does nothing
        {"|", "kaki{Left}{Delete}", "[か|]"},
        {"|", "ko-hi-", "[こーひー|]"},                 // a hyphen is the prolonged sound mark
        {"|", "n", "[n|]"},                           // a lone n waits
        {"ab|", "sa", "ab[さ|]"},
        {"|", "ka{Esc}", "|"},
        {"|", "nihon{F7}", "[|ニホン]"},                // kana forms convert the composition
        {"|", "nihon{F6}", "[|にほん]"},
        {"|", "nihon{F8}", "[|ﾆﾎﾝ]"},
        {"|", "sa{Enter}", "さ|"},
        {"|", "kaqkiku", "[かqきく|]"},                // a letter that starts nothing stays alone
        {"|", "natsuyasumi", "[なつやすみ|]"},
        {"|", "xtsuq{Enter}", "っq|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.keys);
        HVIEW v = doc(c.before);
        keys(v, c.keys);
        EXPECT_EQ(shown(v), c.after);
        ime_comp_end(v, COMP_ABANDON);
    }
}

// A view whose finishing keys take the composition as it stands gets no last romaji pass; a
// selection inside the caret's line stops them.
TEST_F(CompTest, FinishingKeysByTheViewsOptions) {
    struct Case {
        const char* what;
        bool asis, selected;
        const char* after;
    } cases[] = {
        {"plain", false, false, "[|かん]"},
        {"as it stands", true, false, "[|かn]"},
        {"a selection in the line", false, true, "[かn|]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = doc("|");
        keys(v, "kan");
        v->imeasis = c.asis;
        if (c.selected) sel_set_range(v, caret_offset(v), 0);
        keys(v, "{F6}");
        if (c.selected) sel_clear(v);
        EXPECT_EQ(shown(v), c.after);
        ime_comp_end(v, COMP_ABANDON);
    }
}

TEST_F(CompTest, BackspaceDropsTheLastTypedKey) {
    HVIEW v = doc("|");
    keys(v, "ka");
    EXPECT_EQ(typed(), "ka");
    keys(v, "{BS}");
    EXPECT_EQ(typed(), "k");
    EXPECT_EQ(shown(v), "|");
}

TEST_F(CompTest, CancelLeavesAnUnmodifiedDocumentUnmodified) {
    HVIEW v = doc("abc|");
    keys(v, "nihon{Esc}");
    EXPECT_EQ(shown(v), "abc|");
    EXPECT_EQ(v->text->modified, 0u);
    ime_on_command(v, 0);  // a command ends the emptied composition
    EXPECT_EQ(v->imestate, 0u);
    EXPECT_EQ(v->text->modified, 0u);
}

TEST_F(CompTest, CommitIsOneUndoStep) {
    HVIEW v = doc("x|");
    keys(v, "nihongo{Space}");
    EXPECT_EQ(v->imestage, 1u);
    keys(v, "{Enter}");
    EXPECT_EQ(v->imestate, 0u);
    std::string after = shown(v);
    EXPECT_EQ(after.substr(0, 1), "x");
    EXPECT_EQ(after.back(), '|');
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);
    EXPECT_EQ(std::string(text_cstr(v->text), size_t(text_len(v->text))), "x");
}

TEST_F(CompTest, AbandonKeepsTheTextAsTypedAsOneUndoStep) {
    HVIEW v = doc("|");
    keys(v, "kana");
    ime_on_command(v, 0);  // a plain key ends it
    EXPECT_EQ(shown(v), "かな|");
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);
    EXPECT_EQ(text_len(v->text), 0);
}

TEST_F(CompTest, CommandsThatKeepTheComposition) {
    HVIEW v = doc("|");
    keys(v, "ka");
    for (uint32_t id : {IMECMD_BS, IMECMD_DELETE, IMECMD_CONVERT, IMECMD_UNDO}) {
        SCOPED_TRACE(id);
        ime_on_command(v, id);
        EXPECT_EQ(v->imestate, 1u);
    }
    ime_on_command(v, IMECMD_LEFT);
    EXPECT_EQ(v->imestate, 0u);
}

TEST_F(CompTest, ACaretPlacedOutsideCommits) {
    HVIEW v = doc("ab|");
    keys(v, "kana");
    go(v, 1);
    vcmd_do(v, VDO_PARA_EVENT, 0);
    EXPECT_EQ(v->imestate, 0u);
    EXPECT_EQ(shown(v), "a|bかな");
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);  // the composition was one insertion
    EXPECT_EQ(std::string(text_cstr(v->text), size_t(text_len(v->text))), "ab");
    // Inside the composition nothing happens.
    keys(v, "{Right}kana{Left}");
    vcmd_do(v, VDO_PARA_EVENT, 0);
    EXPECT_EQ(v->imestate, 1u);
}

TEST_F(CompTest, RestoreTypedGivesTheKeysBack) {
    HVIEW v = doc("|");
    keys(v, "kana+{Enter}");
    EXPECT_EQ(shown(v), "kana|");
    EXPECT_EQ(v->imestate, 0u);
}

// The lengths of the paragraph's composition segments at the caret.
std::vector<int> composed(HVIEW v) {
    std::vector<int> lens;
    LINEANA* a = text_linerec_attr(v->text, ime_caret_para(v));
    for (int i = 0; a && i < a->nsegs; i++)
        if (a->segs[i].kind == WS_COMPOSE) lens.push_back(a->segs[i].len);
    return lens;
}

TEST_F(CompTest, SegmentResizing) {
    struct Case {
        const char* keys;
        std::vector<int> lens;
        const char* after;
    } cases[] = {
        {"kanji{F7}+{Left}", {4, 2}, "[|かんじ]"},  // a one-segment conversion splits off its last character
        {"nihongo{F7}+{Left}+{Left}", {4, 4}, "[|にほんご]"},  // with a next segment the boundary moves
        {"nihongo{F7}+{Left}+{Left}{Right}+{Left}", {4, 2, 2}, "[にほ|んご]"},
        {"nihongo{F7}+{Left}+{Left}{Right}+{Left}+{Left}", {4, 4}, "[にほ|んご]"},  // a one-character segment goes
        {"nihongo{F7}+{Left}+{Right}", {8}, "[|にほんご]"},
        {"nihongo{F7}^{Left}", {8}, "[|にほんご]"},  // back to the reading, boundaries kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HVIEW v = doc("|");
        keys(v, c.keys);
        EXPECT_EQ(composed(v), c.lens);
        EXPECT_EQ(shown(v), c.after);
        ime_comp_end(v, COMP_ABANDON);
    }
}

TEST_F(CompTest, CommitOfTheFirstSegmentKeepsTheRestAndRecordsAll) {
    cfg_prefs.imef |= IMEF_HISTORY;
    HVIEW v = doc("|");
    keys(v, "nihongo{F7}+{Left}+{Left}{Right}+{Left}{Left}");
    ASSERT_EQ(composed(v), (std::vector<int>{4, 2, 2}));
    ime_comp_end(v, COMP_FIRST);
    EXPECT_EQ(shown(v), "にほ[|んご]");
    EXPECT_EQ(v->imestate, 1u);
    EXPECT_EQ(v->imestage, 1u);
    HTEXT c = cfg_folder_current();
    fs::path hst = fs::path(std::string(text_cstr(c), size_t(text_len(c)))) / "idQKIME.hst";
    text_free(c);
    std::ifstream in(hst, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(to_utf8(l.substr(0, l.find_first_of("\r"))));
    EXPECT_EQ(lines, (std::vector<std::string>{"ご\tｺﾞ", "ん\tﾝ", "にほ\tﾆﾎ"}));
    ime_comp_end(v, COMP_ABANDON);
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);  // the rest, fixed by the abandon
    EXPECT_EQ(shown(v), "にほ|");
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);  // the first segment alone
    EXPECT_EQ(shown(v), "|");
}

TEST_F(CompTest, ConvertedCommitWritesTheHistory) {
    cfg_prefs.imef |= IMEF_HISTORY;
    HVIEW v = doc("|");
    keys(v, "nihongo{Space}{Enter}");
    HTEXT c = cfg_folder_current();
    fs::path hst = fs::path(std::string(text_cstr(c), size_t(text_len(c)))) / "idQKIME.hst";
    text_free(c);
    std::ifstream in(hst, std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::string text(text_cstr(v->text), size_t(text_len(v->text)));
    EXPECT_EQ(line.substr(0, text.size() + 1), text + "\t");
    EXPECT_NE(line.find(from_utf8("ﾆﾎﾝｺﾞ")), std::string::npos);
}

TEST_F(CompTest, KeysOfAUserKeyFile) {
    HTEXT c = cfg_folder_current();
    fs::path cfg = std::string(text_cstr(c), size_t(text_len(c)));
    text_free(c);
    fs::create_directories(cfg);
    std::ofstream(cfg / "qkime.key", std::ios::binary) << "{Enter}\tIMECV\r\n{Space}\tENTER\r\n";
    cfg_prefs.imef |= 1u << 8;
    ime_forget_keys();
    HVIEW v = doc("|");
    keys(v, "kana{Enter}");
    EXPECT_EQ(v->imestage, 1u);
    keys(v, "{Space}");
    EXPECT_EQ(v->imestate, 0u);
    cfg_prefs.imef &= ~(1u << 8);
    // A missing file gives an empty table: no key belongs to the input method.
    fs::remove(cfg / "qkime.key");
    cfg_prefs.imef |= 1u << 8;
    ime_forget_keys();
    ime_load_keys();
    ASSERT_NE(ime_keys, nullptr);
    EXPECT_EQ(text_len(ime_keys->table), 0);
    cfg_prefs.imef &= ~(1u << 8);
}

TEST_F(CompTest, VerticalWritingTurnsTheArrows) {
    HVIEW v = doc("|");
    keys(v, "kaki");
    v->vertical = 1;
    keys(v, "{Up}");  // acts as Left
    EXPECT_EQ(shown(v), "[か|き]");
    keys(v, "{Down}");  // acts as Right
    EXPECT_EQ(shown(v), "[かき|]");
    v->vertical = 0;
}

}  // namespace

namespace {

// With the dictionaries the build makes: the first conversion of the plan.
// Kana-keyboard input: key codes of the JIS layout typed into the composition as kana.
class KanaKeysTest : public CompTest {
protected:
    void SetUp() override {
        CompTest::SetUp();
        cfg_prefs.imef |= IMEF_KANAKEYS;
    }
    void TearDown() override {
        cfg_prefs.imef &= ~IMEF_KANAKEYS;
        CompTest::TearDown();
    }
    // Key codes, each with the modifiers given ("+" Shift, "^" Control) before it.
    void press(HVIEW v, const std::vector<std::pair<const char*, int>>& ks) {
        for (const auto& [mods, code] : ks) {
            uint32_t m = 0;
            for (const char* c = mods; *c; c++) m |= *c == '+' ? uint32_t(pf::kShift) : uint32_t(pf::kControl);
            mac_set_key_state(m, 0);
            SendMessage(v->hwnd, WM_KEYDOWN, uint64_t(code), 0);
            mac_set_key_state(0, 0);
            h().pump();
        }
    }
    static std::string text_of(HVIEW v) { return to_utf8(std::string(text_cstr(v->text), size_t(text_len(v->text)))); }
};

TEST_F(KanaKeysTest, LayoutAndVoicedMarks) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> keys;
        const char* text;
    } cases[] = {
        {"digits and letters", {{"", '3'}, {"", 'A'}, {"", '0'}, {"", 'F'}}, "あちわは"},
        {"with Shift", {{"+", '0'}, {"+", 'E'}, {"+", 'A'}, {"+", 'Z'}, {"+", 188}, {"+", 219}}, "をぃちっ、「"},
        {"punctuation keys", {{"", 186}, {"", 220}, {"", 226}, {"", 191}}, "けーろめ"},
        {"voiced in place", {{"", 'F'}, {"", 192}}, "ば"},
        {"semi-voiced in place", {{"", 'F'}, {"", 219}}, "ぱ"},
        {"the mark alone first", {{"", 192}}, "゛"},
        {"う has no voiced form", {{"", '4'}, {"", 192}}, "う゛"},
        {"a lone mark after a symbol", {{"", 'T'}, {"+", 190}, {"", 192}}, "か。゛"},
        {"Control types no kana", {{"^", 'F'}}, ""},
    };
    for (const Case& k : cases) {
        HVIEW v = doc("|");
        press(v, k.keys);
        EXPECT_EQ(text_of(v), k.text) << k.name;
        keys(v, "{Esc}");
    }
}

TEST_F(KanaKeysTest, KatakanaKeyAndTypedKeys) {
    HVIEW v = doc("|");
    press(v, {{"+", 242}, {"", 'T'}, {"", 220}, {"", '4'}, {"", 192}});
    EXPECT_EQ(text_of(v), "カーヴ");
    EXPECT_EQ(typed(), "t\\4@");  // the keys' characters on a Japanese keyboard
    keys(v, "{Esc}");
    press(v, {{"", 242}, {"", 'T'}});
    EXPECT_NE(text_of(v).find("か"), std::string::npos);
    // With the input method off the katakana key is not taken and types nothing.
    v->imemode = 0;
    EXPECT_EQ(ime_key_hook(v, WM_KEYDOWN, VK_KANAMODE), 0);
    EXPECT_EQ(ime_kana_of_key('Q', 0), 0x82BD);  // た
    EXPECT_EQ(ime_kana_of_key(VK_LEFT, 0), 0);
}

TEST_F(KanaKeysTest, ReconversionOnALineBreakDoesNothing) {
    HVIEW v = doc("ab|\ncd");
    v->imemode = 0;
    cfg_prefs.imef |= IMEF_RECONVOFF;
    ime_reconvert_range(v, 2, 3);
    EXPECT_EQ(v->imereconv, 0u);
    EXPECT_EQ(v->imestate, 0u);
    ime_reconvert_range(v, 3, 3);
    EXPECT_EQ(v->imestate, 0u);
    cfg_prefs.imef &= ~IMEF_RECONVOFF;
}

class CompDicTest : public CompTest {
protected:
    void SetUp() override {
        CompTest::SetUp();
        if (!fs::exists(fs::path(VV_BINARY_DIR) / "resources" / "dic1a.ime")) GTEST_SKIP() << "target vv_dics";
        ime_dic_set_clear();
        cfg_prefs.imef |= IMEF_HISTORY;
    }
    void TearDown() override {
        ime_dic_set_clear();
        CompTest::TearDown();
    }
};

TEST_F(CompDicTest, NihongoConvertsAndCommitsAsOneUndoStep) {
    HVIEW v = doc("|");
    keys(v, "nihongo{Space}");
    EXPECT_EQ(shown(v), "[|日本語]");
    keys(v, "{Enter}");
    EXPECT_EQ(std::string(text_cstr(v->text), size_t(text_len(v->text))), "\x93\xFA\x96\x7B\x8C\xEA");
    EXPECT_EQ(shown(v), "日本語|");
    HTEXT c = cfg_folder_current();
    std::ifstream in(fs::path(std::string(text_cstr(c), size_t(text_len(c)))) / "idQKIME.hst", std::ios::binary);
    text_free(c);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(to_utf8(line.substr(0, line.find('\r'))).rfind("日本語\tﾆﾎﾝｺﾞ", 0), 0u) << to_utf8(line);
    EXPECT_EQ(undo_step(v, nullptr, 0), 1);
    EXPECT_EQ(text_len(v->text), 0);
}

TEST_F(CompDicTest, UndoOfACommitGivesTheConvertedCompositionBack) {
    HVIEW v = doc("|");
    keys(v, "nihongo{Space}{Enter}");
    ASSERT_EQ(shown(v), "日本語|");
    vcmd_exec(v, 998079, 0);  // undo
    h().pump();
    EXPECT_EQ(shown(v), "[|日本語]");
    EXPECT_EQ(v->imestage, 1u);
    keys(v, "{Esc}");  // back to the reading
    EXPECT_EQ(shown(v), "[にほんご|]");
}

// Every commit changes the document, whatever the composition went through on the way: the
// quit then asks to save.
TEST_F(CompDicTest, ACommitMarksAnUnmodifiedDocumentModified) {
    struct Case {
        const char* keys;
        const char* text;
    } cases[] = {
        {"nihongo{Space}{Enter}", "日本語"},
        {"nihongo{Space}{BS}{Enter}", "にほんご"},  // back to the reading, then fixed
        {"nihongo{Space}{Esc}{Enter}", "にほんご"},
        {"kana{Enter}", "かな"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HVIEW v = doc("|");
        keys(v, c.keys);
        EXPECT_EQ(shown(v), std::string(c.text) + "|");
        EXPECT_EQ(v->text->modified, 1u);
    }
}

// An undo that stops at the save point takes nothing back, so the committed word does not come
// back as a composition beside itself.
TEST_F(CompDicTest, UndoAtTheSavePointLeavesTheCommitAlone) {
    HVIEW v = doc("|");
    keys(v, "nihongo{Space}{Enter}");
    ASSERT_EQ(shown(v), "日本語|");
    v->text->undo->savefloor = text_getcur(v->text->undo->log);  // as a save leaves it
    v->text->modified = 0;
    vcmd_exec(v, 998079, 0);  // undo
    h().pump();
    EXPECT_EQ(shown(v), "日本語|");
    EXPECT_EQ(v->imestate, 0u);
}

// Reconverting committed text makes its word a converted segment of the composition and shows
// its candidates; Return fixes the word as it was. By the convert key and by the command, on
// a word just typed and on one of the document as it was opened.
TEST_F(CompDicTest, ReconversionOfACommittedWordOpensItsCandidates) {
    for (int by_key : {1, 0, 2}) {
        SCOPED_TRACE(by_key);
        HVIEW v = doc(by_key == 2 ? "日本語を話す|" : "|");
        if (by_key != 2) keys(v, "nihongo{Space}{Enter}");
        std::string before = to_utf8(std::string(text_cstr(v->text), size_t(text_len(v->text))));
        go(v, 0);
        bool opened = false;
        pf::headless()->modalStep([&] {
            opened = menu_popup_window() != nullptr;
            LINEREC* r = nullptr;
            WORDSEG* g = ime_segment_at(v->text, 0, &r);
            EXPECT_TRUE(g && g->kind == WS_COMPOSE);
            SendMessage(v->hwnd, WM_KEYDOWN, VK_RETURN, 0);
        });
        if (by_key)
            ime_key_hook(v, WM_KEYDOWN, VK_CONVERT);
        else
            vcmd_exec(v, 30478505, 0);
        h().pump();
        EXPECT_TRUE(opened);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        EXPECT_EQ(v->imestate, 0u);
        EXPECT_EQ(to_utf8(std::string(text_cstr(v->text), size_t(text_len(v->text)))), before);
    }
}

// The shipped key set switches the input method with the keys of a Japanese PC keyboard:
// half/full width toggles, convert switches on (and reconverts a selection), no-convert off.
TEST_F(CompDicTest, TheShippedKeysSwitchTheInputMethod) {
    HVIEW v = doc("|");
    view_set_info(v, VI_QKIME, 0);
    v->ctrlid = 0;
    v->hostflags |= VHF_OWNCMDS;
    view_keymap_build(v);
    std::ifstream in(fs::path(VV_SOURCE_DIR) / "resources" / "win.key", std::ios::binary);
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text_empty(v->keys->table, 0);
    text_addtext(v->keys->table, table.c_str());
    text_rewind(v->keys->table);
    h().activate(*frame->nswindow);
    SetFocus(v->hwnd);
    auto press = [&](const char* key) {
        EXPECT_TRUE(h().key(key)) << key;
        h().pump();
    };
    struct Step {
        const char* key;
        uint32_t on;
        const char* typed;
        const char* after;
    } steps[] = {
        {"Zenkaku_Hankaku", 1, "nihongo{Space}{Enter}", "日本語|"},
        {"Zenkaku_Hankaku", 0, "ka", "日本語ka|"},
        {"Henkan", 1, "ka{Enter}", "日本語kaか|"},
        {"Muhenkan", 0, "ka", "日本語kaかka|"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(v->imemode, s.on);
        keys(v, s.typed);
        EXPECT_EQ(shown(v), s.after);
    }

    go(v, 0);  // the selection 日本語 is reconverted
    sel_begin(v, SELMODE_CHAR);
    go(v, 6);
    bool opened = false;
    pf::headless()->modalStep([&] {
        opened = menu_popup_window() != nullptr;
        SendMessage(v->hwnd, WM_KEYDOWN, VK_RETURN, 0);
    });
    press("Henkan");
    EXPECT_TRUE(opened);
    EXPECT_EQ(v->imestate, 0u);
    EXPECT_EQ(to_utf8(std::string(text_cstr(v->text), size_t(text_len(v->text)))), "日本語kaかka");
}

// Conversion works at any place of a paragraph, also past what the analysis takes in from the
// paragraph's start.
TEST_F(CompDicTest, ConversionDeepInALongParagraph) {
    std::string para;
    for (int i = 0; i < 1400; i++) para += i % 7 == 6 ? "。" : "あいうえ";
    for (const char* before : {"", "漢字"}) {
        SCOPED_TRACE(before);
        HVIEW v = doc(para + before + "|");
        keys(v, "nihongo{Space}");
        EXPECT_EQ(shown(v), para + before + "[|日本語]");
        keys(v, "{Enter}");
        EXPECT_EQ(shown(v), para + before + "日本語|");
    }
}

// The idle timer of a view analyses its text while the view rests, and the conversion history
// of earlier runs is learned before the first conversion of a text.
TEST_F(CompDicTest, IdleAnalysisAndTheHistoryOfEarlierRuns) {
    HVIEW v = doc("|日本語を話す。\n箸で食べる。\n橋を渡る。\n");
    keys(v, "a{Enter}");  // a composition switches the analysis on
    h().advance(2000);
    for (int64_t n = 1; n <= 3; n++) {
        LINEREC* r = text_linerec(v->text, n, 1);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(text_linerec_attr(v->text, r)->state & LINEANA_STATE, 0) << n;
    }

    HTEXT list = hist_open(29078825, HO_CHANGE);  // as a commit in an earlier run left it
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hist_add(list, from_utf8("汽車\tｷｼｬ").c_str()), 1);
    text_free(list);
    HVIEW w = doc("|");
    keys(w, "kisha{Space}");
    EXPECT_EQ(shown(w), "[|汽車]");  // not 記者, the dictionary's first
}

TEST_F(CompDicTest, TypedSymbolsTakeTheirPreferredForm) {
    struct Case {
        const char* keys;
        const char* after;
    } cases[] = {
        {"a-", "[あー|]"},
        {"a,", "[あ、|]"},
        {"a.", "[あ。|]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        HVIEW v = doc("|");
        keys(v, c.keys);
        EXPECT_EQ(shown(v), c.after);
        ime_comp_end(v, COMP_ABANDON);
    }
}

// Everyday sentences typed whole in kunrei romaji and converted once: how many come out exactly
// on the first candidates. The figure only may rise; the reading is checked first, so a slip in
// the fixture's romaji does not count as a conversion miss.
TEST_F(CompDicTest, EverydaySentencesConvertOnTheFirstCandidate) {
    cfg_prefs.imef &= ~IMEF_HISTORY;  // each sentence as a first conversion, not learned from the last
    std::ifstream in(fs::path(VV_SOURCE_DIR) / "tests" / "ime" / "everyday.tsv");
    ASSERT_TRUE(in);
    int total = 0, exact = 0;
    std::string misses;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#') continue;
        size_t t1 = l.find('\t'), t2 = l.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << l;
        const std::string romaji = l.substr(0, t1), reading = l.substr(t1 + 1, t2 - t1 - 1), want = l.substr(t2 + 1);
        SCOPED_TRACE(romaji);
        total++;
        HVIEW v = doc("|");
        keys(v, romaji);
        EXPECT_EQ(shown(v), "[" + reading + "|]");
        keys(v, "{Space}{Enter}");
        const std::string got = shown(v);
        if (got == want + "|") exact++;
        else misses += "  " + want + " -> " + got + "\n";
        ime_comp_end(v, COMP_ABANDON);
    }
    EXPECT_EQ(total, 50);
    std::printf("everyday sentences exact on the first candidate: %d of %d\n%s", exact, total, misses.c_str());
    EXPECT_GE(exact, 11);  // as measured: fewer is a regression
}

}  // namespace

namespace {

// The candidate window of a converted segment, driven by the headless modal loop's steps: it
// stands below the caret's line and the document's Return, sent on to its list, fixes the word.
TEST_F(CompDicTest, CandidateWindowAtTheCaretCommitsOnReturn) {
    HVIEW v = doc("|");
    keys(v, "kanji{Space}");
    ASSERT_EQ(v->imestage, 1u);
    std::string first;
    HWND list = nullptr;
    RECT at{};
    auto* hl = pf::headless();
    hl->modalStep([&] {
        HWND w = menu_popup_window();
        list = w ? GetDlgItem(w, MENU_LIST_ID) : nullptr;
        ASSERT_NE(list, nullptr);
        GetWindowRect(w, &at);
        first = std::string(text_cstr(v->text), size_t(text_len(v->text)));
        SendMessage(v->hwnd, WM_KEYDOWN, VK_RETURN, 0);  // the document's keys go to the list
    });
    keys(v, "{Space}");
    EXPECT_EQ(hl->modalStepsLeft(), 0u);
    EXPECT_EQ(std::string(text_cstr(v->text), size_t(text_len(v->text))), first);
    EXPECT_EQ(v->imestate, 0u) << "Return commits it";
    // At the caret, below its line: the view's window starts at the frame's top-left.
    RECT vr{};
    GetWindowRect(v->hwnd, &vr);
    EXPECT_LT(at.left - vr.left, 40);
    EXPECT_LT(at.top - vr.top, 60);
    EXPECT_GE(at.top - vr.top, 0);
}

}  // namespace

namespace {

// A letter typed in the candidate window fixes the candidate and then composes, once.
TEST_F(CompDicTest, ALetterInTheCandidateWindowFixesAndTypesOnce) {
    HVIEW v = doc("|");
    keys(v, "kanji{Space}");
    std::string fixed = std::string(text_cstr(v->text), size_t(text_len(v->text)));
    pf::headless()->modalStep([&] { SendMessage(v->hwnd, WM_KEYDOWN, 'K', 0); });
    keys(v, "{Space}");
    for (int i = 0; i < 20 && v->imestate == 0; i++) {  // the re-delivery timer
        h().advance(10);
        h().pump();
    }
    EXPECT_EQ(shown(v), to_utf8(fixed) + "[k|]");
}

}  // namespace
