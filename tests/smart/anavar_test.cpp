// Variable types before a member access (assignments from "new", declarations, the analysis
// caches as the fallback) and the two block commands: selecting the enclosing block, again
// for the one around it, and the block's identifiers handed to the identifier replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/recfield.h"
#include "base/tmphome.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "markup/cond.h"
#include "settings/cfgres.h"
#include "smart/ana.h"
#include "tests/edit/cmdfixture.h"
#include "text/load.h"
#include "text/textstr.h"
#include "text/word.h"
#include "ui/statmsg.h"

namespace {

namespace fs = std::filesystem;
using edittest::CommandTest;

class AnaVarTest : public CommandTest {
protected:
    fs::path home;
    std::vector<HTEXT> texts;
    void SetUp() override {
        CommandTest::SetUp();
        home = testhome::make("anavar");
    }
    void TearDown() override {
        for (HTEXT t : texts) text_free(t);
        texts.clear();
        CommandTest::TearDown();
        fs::remove_all(home);
    }
    // The type before the access at the end of the source (or null).
    std::string type(uint8_t kind, const std::string& src, HTEXT* keep = nullptr) {
        HTEXT t = text_newdoc();
        text_addbytes(t, src.data(), int64_t(src.size()));
        t->dockind = kind;
        text_setcur(t, 3);
        HTEXT r = ana_var_type(t, text_len(t));
        EXPECT_EQ(text_getcur(t), 3) << "the cursor is kept";
        std::string s = r ? text_string(r) : "(null)";
        text_free(r);
        if (keep) *keep = t;
        else text_free(t);
        return s;
    }
};

TEST_F(AnaVarTest, TypesByLanguage) {
    struct Case {
        uint8_t kind;
        const char* src;
        const char* type;
    } cases[] = {
        {ANA_KIND_CS, "var obj = new Widget();\r\nobj.", "Widget"},
        {ANA_KIND_CS, "Show(obj);\r\nobj.", "obj"},  // no assignment from new: the name itself
        {ANA_KIND_JS, "w = new  Panel(1);\r\nw.x = 2;\r\nw.", "Panel"},
        {ANA_KIND_C, "Foo * p;\r\np->", "Foo"},
        {ANA_KIND_C, "\tFoo p;\r\np.", "Foo"},
        {ANA_KIND_C, "Foo *p;\r\np->", "(null)"},  // no blank directly in front: the caches are asked
        {ANA_KIND_C, "Foo p;\r\nint f() { return p; }\r\np.", "Foo"},  // "return" is passed over
        {ANA_KIND_C, "Foo &r = x;\r\nr . ", "(null)"},
        {ANA_KIND_C, "Foo & r = x;\r\nr.", "Foo"},
        {ANA_KIND_JAVA, "String s = read();\r\ns.", "String"},
        {ANA_KIND_C, "Foo p;\r\np", "(null)"},  // no member access
        {0, "Foo p;\r\np.", "(null)"},          // no program source
    };
    for (const Case& c : cases) EXPECT_EQ(type(c.kind, c.src), c.type) << c.src;
}

TEST_F(AnaVarTest, CachesGiveTheDeclaredType) {
    // A variable declared without a blank before its name is found in the analysis, in the
    // document's own or in a quoted include's, each include entered once.
    fs::path src = home / "s" / "main.c", inc = home / "s" / "vars.h";
    fs::create_directories(src.parent_path());
    std::ofstream(src) << "Foo *p;\r\n";
    std::ofstream(inc) << "\r\n";
    auto cache = [&](const fs::path& p, const std::string& body) {
        HTEXT t = text_newdoc();
        text_loadfile(t, p.c_str(), TL_NOOPEN);
        std::string c = ana_cache_path(t, 0);
        text_free(t);
        std::ofstream(c, std::ios::binary) << body;
        fs::last_write_time(c, fs::last_write_time(p) + std::chrono::seconds(1));
    };
    cache(src, ".inc\r\nvars.h\r\nvars.h\r\n.var\r\nq\tBar\r\n");
    cache(inc, ".var\r\nr\tBaz *\r\n");
    for (auto [var, want] : {std::pair{"p", "(null)"}, {"q", "Bar"}, {"r", "Baz *"}}) {
        HTEXT t = text_newdoc();
        text_loadfile(t, src.c_str(), TL_NOOPEN);
        text_addbytes(t, "Foo *p;\r\n", 9);
        text_addbytes(t, var, 1);
        text_addbytes(t, "->", 2);
        t->dockind = ANA_KIND_C;
        HTEXT r = ana_var_type(t, text_len(t));
        EXPECT_EQ(r ? text_string(r) : "(null)", want) << var;
        text_free(r);
        text_free(t);
    }
}

TEST_F(AnaVarTest, SelectBlockGrowsOutward) {
    const std::string src = "void f() {\r\n  if (x) {\r\n    y();\r\n  }\r\n}\r\n";
    HVIEW v = doc(src);
    const int64_t inner = int64_t(src.find("y()"));
    go(v, inner);
    ASSERT_EQ(ana_select_block(v), 1);
    const int64_t open2 = int64_t(src.find("{\r\n    y")), close2 = int64_t(src.find("}\r\n}"));
    EXPECT_EQ(sel_start(v), open2);
    EXPECT_EQ(sel_end(v), close2 + 1);
    // Again: the block around the selected one.
    ASSERT_EQ(ana_select_block(v), 1);
    EXPECT_EQ(sel_start(v), int64_t(src.find('{')));
    EXPECT_EQ(sel_end(v), int64_t(src.size()) - 2);
    // Nothing further out: no selection, the caret where it was, a message.
    const int64_t caret = caret_offset(v);
    EXPECT_EQ(ana_select_block(v), 0);
    EXPECT_EQ(v->selmode, 0u);
    EXPECT_EQ(caret_offset(v), caret);
}

TEST_F(AnaVarTest, BlockIdentifiersGoToTheIdentifierReplace) {
    const std::string src = "int g;\r\nvoid f()\r\n{\r\n  int n = 0;\r\n  n = n + g;\r\n}\r\n";
    HVIEW v = doc(src);
    go(v, int64_t(src.find("n = n")));  // the caret on n
    EXPECT_EQ(ana_block_idents(v), 1);
    HTEXT cond = search_get_cond();
    EXPECT_EQ(rec_getint(cond, SCF_FFINDM), int32_t(SMODE_WORD));
    EXPECT_EQ(rec_getint(cond, SCF_FFIND), 0x20000);
    EXPECT_EQ(rec_getint(cond, SCF_FTO), 6);
    const char* find = rec_gettext(cond, SCF_FIND);
    EXPECT_EQ(std::string(find ? find : "", find ? strcspn(find, "\t\r\n") : 0), "n");
    // The identifiers of the block, most frequent first (the lines before the block's are not scanned).
    HTEXT h = hist_open(1115834800, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(text_string(h).substr(0, 3), "n\r\n");
    const std::string all = text_string(h);
    EXPECT_NE(all.find("int\r\n"), std::string::npos);
    EXPECT_NE(all.find("g\r\n"), std::string::npos);
    EXPECT_EQ(all.find("f\r\n"), std::string::npos);
    hist_close(h);
}

}  // namespace
