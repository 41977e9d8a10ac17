// Footnotes as before/command/after cases: "|" stands for the caret.
#include <string>
#include <vector>

#include "edit/caret.h"
#include "edit/editfixture.h"
#include "edit/vcmdexec.h"
#include "markup/fnote.h"
#include "tests/settings/settingsfixture.h"
#include "text/text.h"
#include "ui/msgbox.h"

namespace {

using edittest::EditTest;

std::string sj(const std::string& u) { return convert(u, "CP932", "UTF-8").value_or(""); }
std::string u8s(const std::string& b) { return convert(b, "UTF-8", "CP932").value_or("?"); }

FNOTESET settings(int mode, const char* mark, const char* note, int level = 0) {
    FNOTESET fs{};
    fs.mode = uint8_t(mode);
    fs.level = uint8_t(level);
    std::string m = sj(mark), n = sj(note);
    memcpy(fs.mark, m.c_str(), m.size() + 1);
    memcpy(fs.note, n.c_str(), n.size() + 1);
    fs.marklen = uint32_t(m.size());
    fs.notelen = uint32_t(n.size());
    return fs;
}

class FnoteTest : public EditTest {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        EditTest::SetUp();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EditTest::TearDown();
    }
    // A view of the text (UTF-8, "|" the caret) with the settings.
    HVIEW open(const std::string& before, const FNOTESET* fs) {
        std::string b = before;
        size_t at = b.find('|');
        if (at != std::string::npos) b.erase(at, 1);
        else at = 0;
        const std::string bytes = sj(b);
        HVIEW v = edit_view(bytes);
        v->text->notypeauto = 1;  // headings by leading dots, footnotes as the case says
        v->text->typenoid = 0;
        if (fs) fnote_settings_set(v, *fs);
        else fnote_settings_free(v);  // whatever the text's type gave
        text_setcur(v->text, int64_t(sj(b.substr(0, at)).size()));
        caret_sync(v);
        return v;
    }
    // The text and caret (UTF-8, "|") after the command.
    std::string run(HVIEW v, uint32_t cmd) {
        vcmd_exec(v, cmd, 0);
        std::string s;
        text_cstr(v->text);
        s.assign(text_cstr(v->text), size_t(text_len(v->text)));
        int64_t c = caret_offset(v);
        return u8s(s.substr(0, size_t(c))) + "|" + u8s(s.substr(size_t(c)));
    }
};

TEST_F(FnoteTest, CommandsOnMarksAndNotes) {
    const FNOTESET end = settings(2, "※1", "（注１）");
    const FNOTESET two = settings(2, "*01", "[01]");
    const FNOTESET wide = settings(2, "※１", "注１：");
    const FNOTESET sect = settings(1, "※1", "（注１）", 1);
    std::string nine, nine_after;
    for (int i = 1; i <= 9; i++) nine += "*0" + std::to_string(i);
    nine_after = nine + "*10\n[10]|";
    const struct {
        const char* what;
        const FNOTESET* fs;
        uint32_t cmd;
        std::string before, after;
    } cases[] = {
        {"insert before the first mark", &end, FNCMD_INSERT, "a|b※1c\n（注１）x\n",
         "a※1b※2c\n（注１）|\n（注２）x\n"},
        {"insert after the last mark", &end, FNCMD_INSERT, "a※1b|\n（注１）x\n", "a※1b※2\n（注１）x\n（注２）|\n"},
        {"first note of a text without a line end", &end, FNCMD_INSERT, "abc|", "abc※1\n（注１）|"},
        {"the tenth of a two-digit pattern", &two, FNCMD_INSERT, nine + "|", nine_after},
        {"a two-digit mark below ten", &two, FNCMD_INSERT, "x|\n", "x*01\n[01]|\n"},
        {"full-width digits", &wide, FNCMD_INSERT, "本文|", "本文※１\n注１：|"},
        {"notes that are not at the end make a new area", &end, FNCMD_INSERT, "a|\n（注１）x\nlater\n",
         "a※1\n（注１）x\nlater\n（注１）|\n"},
        {"no insert in the note area", &end, FNCMD_INSERT, "a※1\n（注|１）x\n", "a※1\n（注|１）x\n"},
        {"a section's notes end before the next heading", &sect, FNCMD_INSERT, ".one\nb|\n.two\nc※1\n（注１）z\n",
         ".one\nb※1\n（注１）|\n.two\nc※1\n（注１）z\n"},
        {"renumber keeps orphans at the top", &end, FNCMD_RENUMBER, "|x※2y※5\n（注１）one\n（注２）two\n（注５）five\n",
         "|x※1y※2\none\n\n（注１）two\n（注２）five\n"},
        {"renumber fills missing notes", &end, FNCMD_RENUMBER, "|※3※1\n（注１）one\n", "|※1※2\n（注１）\n（注２）one\n"},
        {"jump from a mark to its note", &end, FNCMD_JUMP, "a※|2b※1\n（注１）x\n（注２）y\n",
         "a※2b※1\n（注１）x\n|（注２）y\n"},
        {"jump from a note to its mark", &end, FNCMD_JUMP, "a※2b※1\n（注１）|x\n（注２）y\n",
         "a※2b|※1\n（注１）x\n（注２）y\n"},
        {"jump right after a mark", &end, FNCMD_JUMP, "a※1|b\n（注１）x\n", "a※1b\n|（注１）x\n"},
        {"no mark at the caret", &end, FNCMD_JUMP, "a|b※1\n（注１）x\n", "a|b※1\n（注１）x\n"},
        {"next mark", &end, FNCMD_NEXT, "|a※1b\n（注１）x\n", "a|※1b\n（注１）x\n"},
        {"next stops at a note line", &end, FNCMD_NEXT, "a|※1b\n（注１）x\n", "a※1b\n|（注１）x\n"},
        {"previous from a note line", &end, FNCMD_PREV, "a※1b\n|（注１）x\n", "a|※1b\n（注１）x\n"},
        {"nothing before", &end, FNCMD_PREV, "a|※1b\n（注１）x\n", "a|※1b\n（注１）x\n"},
    };
    for (const auto& c : cases) {
        HVIEW v = open(c.before, c.fs);
        EXPECT_EQ(run(v, c.cmd), c.after) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FnoteTest, PatternsMatchAndWriteNumbers) {
    const struct {
        const char* pattern;
        const char* text;
        int number;
        int len;
    } cases[] = {
        {"※1", "※12x", 12, 4}, {"※1", "※x", 0, 0},    {"（注１）", "（注１２）", 12, 10},
        {"[01]", "[07]", 7, 4},  {"[01]", "[123]", 123, 5}, {"※", "※", 0, 0},   // no placeholder: never
        {"※1", "※0", 0, 0},    {"※1)", "※3\n)", 0, 0},   // the line ends first
    };
    for (const auto& c : cases) {
        int64_t len = -1;
        const std::string p = sj(c.pattern), t = sj(c.text);
        EXPECT_EQ(fnote_match(t.c_str(), p.c_str(), &len), c.number) << c.pattern << " " << c.text;
        EXPECT_EQ(len, c.len) << c.pattern << " " << c.text;
    }
    char buf[64];
    const struct {
        const char* pattern;
        int n;
        const char* out;
    } writes[] = {{"[01]", 3, "[03]"}, {"[01]", 12, "[12]"}, {"（注０１）", 5, "（注０５）"}, {"（注１）", 15, "（注１５）"}};
    for (const auto& w : writes) {
        int n = fnote_format(buf, sizeof buf, sj(w.pattern).c_str(), w.n);
        EXPECT_EQ(u8s(std::string(buf, size_t(n))), w.out);
    }
}

TEST_F(FnoteTest, WithoutSettingsTheUserIsToldToConfigure) {
    HVIEW v = open("ab|c", nullptr);
    EXPECT_EQ(run(v, FNCMD_INSERT), "ab|c");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(u8s(boxes[0]), "脚注を使用するには、[設定ダイアログ：スタイル]で設定してください。");
}

}  // namespace
