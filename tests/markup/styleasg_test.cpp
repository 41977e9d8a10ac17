// Text-type assignment and compilation: the content test, the style of each notation, the
// text kind, the option fields and counting weights, the choice of a type by identifier,
// extension and content, and end to end from an empty configuration folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "markup/textstyle.h"
#include "settings/prefs.h"
#include "settings/presetfixture.h"
#include "text/load.h"
#include "text/tobj.h"

using namespace styletest;

namespace {

constexpr uint32_t OPENF_DEFAULT = 0x11;  // preference 25947726 missing: bits 0 and 4 clear

class StyleAsgTest : public StyleTest {
protected:
    uint32_t savedopenf = 0;
    void SetUp() override {
        StyleTest::SetUp();
        savedopenf = cfg_prefs.openf;
        cfg_prefs.openf = OPENF_DEFAULT;
    }
    void TearDown() override {
        cfg_prefs.openf = savedopenf;
        StyleTest::TearDown();
    }
    // A document text of the CP932 bytes of the UTF-8 lines.
    static HTEXT doc(const std::string& u8lines, const char* name = nullptr) {
        HTEXT t = text_newdoc();
        std::string b = sj(u8lines);
        text_insert(t, b.c_str(), 0);
        if (name) tobj_setstr(t, TP_NAME, name);
        return t;
    }
    static std::string name_of(HTEXT t) { return presettest::subject(t ? t->texttype : nullptr); }
};

TEST_F(StyleAsgTest, ContentOfTheFirstFiftyLines) {
    const std::string play = "太郎「おはよう」\n花子「こんにちは」\n\t次郎「やあ」\n";
    std::string late;
    for (int i = 0; i < 50; i++) late += "x\n";
    struct CASE {
        const char* name;
        std::string text;
        uint32_t kind;
    };
    const CASE cases[] = {
        {"JIS mark", "abc\nx＿∥.tag.jis∥＿y\n", STYLE_CONTENT_JIS},
        {"symbols after dashes", "題名\n-------\n【テキスト中に現れる記号について】\n", STYLE_CONTENT_BRACKET},
        {"symbols not right after dashes", "-------\n\n【テキスト中に現れる記号について】\n", 0},
        {"symbols without dashes", "【テキスト中に現れる記号について】\n", 0},
        {"three dialogue lines", play, STYLE_CONTENT_SCREENPLAY},
        {"two dialogue lines", "太郎「おはよう」\n花子「こんにちは」\n", 0},
        {"bracket too far in", play + "とてもとても長い名前の人「はい」\n", STYLE_CONTENT_SCREENPLAY},
        {"far brackets do not count", "とてもとても長い名前の人「はい」\n" "とてもとても長い名前の人「はい」\n"
                                      "とてもとても長い名前の人「はい」\n", 0},
        {"speech must end the line", "太郎「おはよう」。\n花子「やあ」。\n次郎「うん」。\n", 0},
        {"full-width blank skipped", "　太郎「あ」\n　花子「い」\n　次郎「う」\n", STYLE_CONTENT_SCREENPLAY},
        {"mark after line 50", late + "＿∥.tag.jis∥＿\n", 0},
        {"mark on line 50", late.substr(2) + "＿∥.tag.jis∥＿\n", STYLE_CONTENT_JIS},
        {"empty", "", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = doc(c.text);
        EXPECT_EQ(style_content_kind(t), c.kind);
        text_free(t);
    }
}

TEST_F(StyleAsgTest, EachNotationCompilesToItsFlags) {
    const uint32_t SYN = STYLEF_SYNTAX_SHIFT;
    struct CASE {
        uint32_t stored;
        uint32_t notation;  // of the style
        uint32_t flags;
    };
    const CASE cases[] = {
        {854, 854, STYLEF_FILELINKS},
        {86893561, 86893561, STYLEF_ANNOTATIONS | STYLEF_ANNOTTAGS | STYLEF_RUBY},
        {514929, 514929, STYLEF_RUBY | STYLEF_EMPHASIS},
        {17736644, 17736644, STYLEF_RUBY},
        {22451, 22451, STYLEF_FILELINKS | STYLEF_ANNOTATIONS | STYLEF_ANNOTTAGS | STYLEF_RUBY},
        {1093180, 1093180, 0},
        {472, 788594126, 0},
        {1, 1, 1u << SYN},
        {2, 2, 2u << SYN},
        {3, 3, 3u << SYN},
        {26400, 26400, 3u << SYN},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.stored);
        HTEXT t = typed_text([&](HTEXT r) { rec_setint(r, TYPE_NOTATION, int32_t(c.stored)); });
        ASSERT_EQ(style_compile_text(t), 1);
        ASSERT_TRUE(t->style);
        EXPECT_EQ(t->style->notation, c.notation);
        EXPECT_EQ(t->style->flags, c.flags);
        text_free(t);
    }
    // No style at all: a stored Markdown id counts as none, 658695 asks for none.
    for (uint32_t stored : {788594126u, 658695u, 0u}) {
        HTEXT t = typed_text([&](HTEXT r) { rec_setint(r, TYPE_NOTATION, int32_t(stored)); });
        style_compile_text(t);
        EXPECT_EQ(t->style, nullptr) << stored;
        text_free(t);
    }
    // The JIS flag of the text wins; rules, definitions and the special value.
    HTEXT t = typed_text([](HTEXT r) {
        rec_setint(r, TYPE_NOTATION, 1);
        rec_settext(r, 2, "**");
        rec_setint(r, 183642608, 1);
        rec_setint(r, 87645926, 8124);
        rec_setint(r, 5316, 77);
    });
    ASSERT_EQ(style_compile_text(t), 1);
    EXPECT_EQ(t->style->flags, (1u << SYN) | STYLEF_DEFINITIONS);  // no rule tags for notation 1
    EXPECT_EQ(t->style->special, 77u);
    EXPECT_EQ(t->style->nrules, 1u);
    t->forcedjis = 1;
    style_compile_text(t);
    EXPECT_EQ(t->style->notation, 854u);
    EXPECT_EQ(t->style->flags, STYLEF_FILELINKS | STYLEF_DEFINITIONS | STYLEF_RULETAGS);
    text_free(t);
}

TEST_F(StyleAsgTest, TextKindByLanguageHeadingsNotationAndExtension) {
    ASSERT_TRUE(style_ext_lists_set(".exe;.qqbin", ".png"));
    style_ext_caches_expire();
    struct CASE {
        const char* name;
        uint32_t lang, head, notation;
        const char* file;
        uint8_t kind;
    };
    const CASE cases[] = {
        {"C", 3, 399648, 26124, nullptr, 13},
        {"C#", 127, 0, 0, nullptr, 20},
        {"JavaScript", 379, 0, 0, nullptr, 17},
        {"PHP", 21040, 0, 0, nullptr, 18},
        {"Java", 468649, 0, 0, nullptr, 19},
        {"HTML headings", 0, 399648, 26124, nullptr, 1},
        {"Markdown headings with 472", 0, 788594126, 472, nullptr, 14},
        {"Markdown headings", 0, 612335, 0, nullptr, 22},
        {"heading mode 32059657", 0, 32059657, 26124, nullptr, 16},
        {"TeX", 0, 0, 26124, "a.pdf", 5},
        {"stored Markdown id", 0, 0, 788594126, nullptr, 14},
        {"J-text", 0, 0, 17736644, nullptr, 21},
        {"2918", 0, 0, 2918, nullptr, 6},
        {"no style", 0, 0, 658695, nullptr, 7},
        {"image", 0, 0, 0, "/d/a.png", 4},
        {"pdf", 0, 0, 0, "/d/a.PDF", 9},
        {"backup", 0, 0, 0, "/d/a.bk", 12},
        {"zip", 0, 0, 0, "/d/a.zip", 10},
        {"epub", 0, 0, 0, "/d/a.epub", 11},
        {"css", 0, 0, 0, "/d/a.css", 15},
        {"non-text", 0, 0, 0, "/d/a.qqbin", 3},
        {"plain", 0, 0, 0, "/d/a.txt", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = typed_text([&](HTEXT r) {
            rec_setint(r, TYPE_LANGUAGE, int32_t(c.lang));
            rec_setint(r, TYPE_HEADMODE, int32_t(c.head));
            rec_setint(r, TYPE_NOTATION, int32_t(c.notation));
        });
        if (c.file) tobj_setstr(t, TP_NAME, c.file);
        t->dockind = 99;
        style_compile_text(t);
        EXPECT_EQ(t->dockind, c.kind);
        text_free(t);
    }
    // The Markdown branch sets the dialect into the text and the style.
    HTEXT t = typed_text([](HTEXT r) {
        rec_setint(r, TYPE_HEADMODE, 612335);
        rec_setint(r, TYPE_NOTATION, 472);
        rec_setint(r, 793744853, 439324022);
    });
    style_compile_text(t);
    EXPECT_EQ(t->dockind, 14);
    EXPECT_EQ(t->mdvariant, 1u);
    EXPECT_EQ(t->mddialect, 1u);
    EXPECT_EQ((t->style->flags & STYLEF_MDDIALECT) >> STYLEF_MDDIALECT_SHIFT, 1u);
    // A type fixed by a preset keeps its kind and its notation follows the kind.
    t->fixedtype = 1;
    t->dockind = 21;
    style_compile_text(t);
    EXPECT_EQ(t->dockind, 21);
    EXPECT_EQ(t->style->notation, 17736644u);
    text_free(t);
}

TEST_F(StyleAsgTest, OptionFieldsAndCountingWeights) {
    struct CASE {
        uint32_t digits;
        uint8_t w[7];
    };
    const CASE cases[] = {
        {0x0000000, {2, 4, 2, 0, 0, 0, 2}},
        {0x1111111, {1, 2, 4, 2, 1, 2, 4}},
        {0x0000200, {2, 4, 0, 0, 0, 0, 2}},
        {0x0011000, {2, 4, 2, 0, 2, 4, 2}},
        {0x0000011, {1, 2, 2, 0, 0, 0, 2}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.digits);
        HTEXT t = typed_text([&](HTEXT r) { rec_setint(r, 4179, int32_t(c.digits)); });
        style_compile_text(t);
        for (int i = 0; i < 7; i++) EXPECT_EQ(t->weights[i], c.w[i]) << "W" << i;
        text_free(t);
    }
    HTEXT t = typed_text([](HTEXT r) {
        rec_setint(r, 214159469, 7);
        rec_setint(r, TYPE_AUTOINDENT, TYPE_AUTOINDENT_OLD4);
        rec_setint(r, 5553865, 2);
        rec_setint(r, 5946486, 1);
        rec_setint(r, 1277210639, 1);
        rec_setint(r, 10595238, 0x13);
        rec_setint(r, 517944354, 0x110000);
        rec_setint(r, 1410, 0x12345);
        rec_setint(r, 1552402122, 5);
        rec_setint(r, TYPE_HEADMODE, 1);
    });
    style_compile_text(t);
    EXPECT_EQ(t->typeopt2, 3u);
    EXPECT_EQ(t->autoindent, 4u);
    EXPECT_EQ(t->kanaconv, 2u);
    EXPECT_EQ(t->trimtrail, 1u);
    EXPECT_EQ(t->tabtospace, 0u);
    EXPECT_EQ(t->b48, 1u);
    EXPECT_EQ(t->undorecord, 1u);  // bit 1 clear
    EXPECT_EQ(t->typeopt, 3u);
    EXPECT_EQ(t->eolextra, 1u);
    EXPECT_EQ(t->htmlopts, 6u);
    EXPECT_EQ(t->inputconv, 0x2345u);
    EXPECT_EQ(t->complopts, 5u);
    EXPECT_EQ(t->headpatmode, 1u);
    EXPECT_EQ(t->typenoid, 0u);
    text_free(t);
}

TEST_F(StyleAsgTest, DotTextKeepsItsStylesByPreferenceOrHeader) {
    struct CASE {
        uint32_t openf;
        const char* content;
        const char* file;
        unsigned mode;
    };
    const CASE cases[] = {
        {0x11, "body\n", "/d/a.text", 1},
        {0x01, "body\n", "/d/a.text", 0},
        {0x01, "text-header: 1.00\nbody\n", "/d/a.text", 1},
        {0x11, "body\n", "/d/a.txt", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.content) + c.file);
        cfg_prefs.openf = c.openf;
        HTEXT t = doc(c.content, c.file);
        t->texttype = rec_new();
        style_compile_text(t);
        EXPECT_EQ(t->embedstyles, c.mode);
        text_free(t);
    }
}

TEST_F(StyleAsgTest, AssignByIdentifierExtensionAndContent) {
    RECID own = add(CFGKIND_FILE, "own", [](HTEXT r) {
        rec_settextbyname(r, "ext:", ".qq1;.qq2");
        rec_setint(r, TYPE_NOTATION, 854);
    });
    const std::string play = "太郎「おはよう」\n花子「こんにちは」\n次郎「やあ」\n";
    const std::string aozora = "題\n--\n【テキスト中に現れる記号について】\n";
    struct CASE {
        const char* name;
        std::string text;
        const char* file;
        uint32_t openf;
        std::string type;
    };
    const CASE cases[] = {
        {"by extension", "x\n", "/d/a.qq2", 0x11, "own"},
        {"no match: standard", "x\n", "/d/a.qqq", 0x11, "プレーンテキスト"},
        {"JIS by content", "＿∥.tag.jis∥＿\n", "/d/a.qqq", 0x11, "JISテキスト"},
        {"bracket markup while bit 0 is clear", aozora, "/d/n.txt", 0x11, "青空文庫テキスト"},
        {"not while bit 0 is set", aozora, "/d/n.txt", 0x10, "プレーンテキスト"},
        {"screenplay only with bit 1", play, "/d/p.txt", 0x11, "プレーンテキスト"},
        {"screenplay with bit 1", play, "/d/p.txt", 0x13, "脚本"},
        {"content never overrides an extension", "＿∥.tag.jis∥＿\n", "/d/a.qq1", 0x11, "own"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        cfg_prefs.openf = c.openf;
        HTEXT t = doc(c.text, c.file);
        EXPECT_EQ(style_assign(t, nullptr, nullptr), 1);
        EXPECT_EQ(name_of(t), c.type);
        EXPECT_EQ(t->explicittype, 0u);
        text_free(t);
    }
    HTEXT t = doc("x\n", "/d/a.txt");
    EXPECT_EQ(style_assign(t, &own, nullptr), 1);
    EXPECT_EQ(name_of(t), "own");
    EXPECT_EQ(t->explicittype, 1u);
    EXPECT_EQ(t->style->notation, 854u);
    RECID unknown{1, 2, 3, 4};
    style_assign(t, &unknown, nullptr);
    EXPECT_EQ(name_of(t), "プレーンテキスト");
    // Built-in tagged types, and none at all.
    t->typemode = 3;
    EXPECT_EQ(style_assign(t, &own, nullptr), 1);
    EXPECT_EQ(t->style->notation, 854u);
    t->typemode = 1;
    style_assign(t, nullptr, nullptr);
    EXPECT_EQ(t->style->notation, 22451u);
    t->typemode = 2;
    EXPECT_EQ(style_assign(t, nullptr, nullptr), 0);
    EXPECT_EQ(t->texttype, nullptr);
    EXPECT_EQ(t->style, nullptr);
    EXPECT_EQ(style_compile_text(t), 0);
    text_free(t);
}

TEST_F(StyleAsgTest, EndToEndFromAnEmptyConfigurationFolder) {
    cfg_prefs.openf = OPENF_DEFAULT;
    namespace fs = std::filesystem;
    const fs::path dir = root / "docs";
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& u8) {
        std::ofstream(dir / name, std::ios::binary) << sj(u8);
        return (dir / name).string();
    };
    auto load = [&](const std::string& path) {
        HTEXT t = text_newbigdoc();
        EXPECT_TRUE(text_loadfile(t, path.c_str(), 0)) << path;
        style_text_type(t);  // assigned on first demand
        return t;
    };
    struct CASE {
        const char* file;
        std::string content;
        uint32_t openf;
        std::string type;  // "" any
        int kind;
        uint32_t notation;  // of the style, 0 none checked
    };
    const std::string play = "太郎「おはよう」\n花子「こんにちは」\n次郎「やあ」\n";
    const std::string aozora = "題\n-------\n【テキスト中に現れる記号について】\n";
    const CASE cases[] = {
        {"a.c", "int main(void) { return 0; }\n", 0x11, "C、C++、Objective-Cプログラム", 13, 0},
        {"x.tex", "\\section{a}\n", 0x11, "", 5, 26124},
        {"r.md", "# head\n", 0x11, "マークダウンテキスト", 22, 0},
        {"n.txt", aozora, 0x11, "青空文庫テキスト", -1, 0},
        {"n.txt", aozora, 0x10, "プレーンテキスト", -1, 0},
        {"play.txt", play, 0x13, "脚本", -1, 0},
        {"play.txt", play, 0x11, "プレーンテキスト", -1, 0},
        {"j.text", "body\n", 0x11, "Jテキスト", 21, 0},
        {"z.qqq", "x\n", 0x11, "プレーンテキスト", -1, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.openf));
        cfg_prefs.openf = c.openf;
        HTEXT t = load(write(c.file, c.content));
        if (!c.type.empty()) {
            EXPECT_EQ(name_of(t), c.type);
        }
        if (c.kind >= 0) {
            EXPECT_EQ(t->dockind, c.kind);
        }
        if (c.notation) {
            ASSERT_TRUE(t->style);
            EXPECT_EQ(t->style->notation, c.notation);
        }
        if (std::string(c.file) == "j.text") {
            EXPECT_EQ(t->embedstyles, 1u);
        }
        text_free(t);
    }
    EXPECT_EQ(presettest::Records(CFGKIND_FILE).recs.size(), 25u);
    EXPECT_EQ(presettest::Records(CFGKIND_VIEW).recs.size(), 17u);
    EXPECT_EQ(presettest::Records(CFGKIND_PARA).recs.size(), 2u);
}

}  // namespace
