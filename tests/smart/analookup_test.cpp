// Symbol lookup over a tree of sources whose analysis caches are written by the test: names in
// exact and prefix modes, members of classes and structures with their access words, includes
// entered once, the folder list of angle-bracket headers and its "null" line, type chains,
// type names, the user header, and quiet mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "settings/prefs.h"
#include "smart/ana.h"
#include "smart/qinline.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

namespace fs = std::filesystem;

std::string sec(uint32_t id) {
    char b[16];
    return "." + std::string(id_name(id, b));
}

class AnaLookupTest : public TempConfigTest {
protected:
    std::vector<HTEXT> texts;
    uint32_t referf = 0;
    void SetUp() override {
        TempConfigTest::SetUp();
        referf = cfg_prefs.referf;
        cfg_prefs.referf = 2;  // angle-bracket includes are followed
    }
    void TearDown() override {
        cfg_prefs.referf = referf;
        for (HTEXT t : texts) text_free(t);
        texts.clear();
        TempConfigTest::TearDown();
    }
    // A source file and its analysis cache, the cache newer than the source.
    std::string source(const fs::path& p, const std::string& ana) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << "/* source */\r\n";
        HTEXT t = bound(p.string(), ANA_KIND_C);
        const std::string cache = ana_cache_path(t, ANA_SYMBOLS);
        std::ofstream(cache, std::ios::binary) << ana;
        fs::last_write_time(cache, fs::last_write_time(p) + std::chrono::seconds(1));
        return p.string();
    }
    HTEXT bound(const std::string& path, uint8_t kind) {
        HTEXT t = text_newdoc();
        text_loadfile(t, path.c_str(), TL_NOOPEN);
        t->dockind = kind;
        texts.push_back(t);
        return t;
    }
    // The tree: a.cpp includes "b.h", <widget.h> (in the folder of the list) and <missing.h>.
    HTEXT tree() {
        std::ofstream(cfg / "incgl.lst", std::ios::binary) << (root / "inc").string() << "\r\n";
        source(root / "inc" / "widget.h", ".class\r\n..Widget\t\t\t//adr:0\r\n"
                                          "public:\t" + access_word() + "\r\n"
                                          "show\tvoid\t()\t//adr:10\r\n"
                                          "private:\t" + access_word() + "\r\n"
                                          "secret\tint\t\t//adr:20\r\n"
                                          "..Button\t\t\t//adr:30\r\n"
                                          "Widget\tclass\r\n"
                                          "press\tvoid\t()\t//adr:40\r\n");
        source(root / "src" / "b.h", ".struct\r\n..Line\t\t\t//adr:40\r\nstart\tPoint\t\t//adr:50\r\n"
                                     "..Point\t\t\t//adr:60\r\nx\tint\t\t//adr:70\r\ny\tint\t\t//adr:80\r\n" +
                                         sec(938490) + "\r\nPt\tPoint\r\nLoopA\tLoopB\r\nLoopB\tLoopA\r\n");
        const std::string a = source(root / "src" / "a.cpp", ".inc\r\nb.h\r\n.incgl\r\nwidget.h\r\nmissing.h\r\n" +
                                                                 sec(250554893) + "\r\n.func\r\n"
                                                                 "MessageBox\tint\t(int)\t//adr:10\r\n"
                                                                 "MessageBoxW\tint\t(int)\t//adr:20\r\n"
                                                                 "MessageBoxEx\tint\t(int)\t//adr:30\r\n"
                                                                 ".lvar\r\nlocal1\tint\r\n");
        return bound(a, ANA_KIND_C);
    }
    // The listing's word after an access line ("void").
    static std::string access_word() {
        char b[16];
        std::string w = id_name(1046200, b);
        for (char& c : w) c = char(tolower(uint8_t(c)));
        return w;
    }
    // The candidates (field 2 on) of the list, and the tags of each line.
    static std::vector<std::string> cands(HTEXT out, std::vector<std::string>* tags = nullptr) {
        std::vector<std::string> r;
        std::istringstream in(text_string(out));
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            size_t tab = l.find('\t');
            r.push_back(l.substr(tab + 1));
            if (tags) tags->push_back(l.substr(0, tab));
        }
        return r;
    }
    std::vector<std::string> list(HTEXT doc, const char* qual, const char* word, uint32_t flags,
                                  std::vector<std::string>* tags = nullptr) {
        HTEXT out = text_new();
        ana_lookup_chain(out, doc, qual, word, flags);
        std::vector<std::string> r = cands(out, tags);
        text_free(out);
        return r;
    }
};

using V = std::vector<std::string>;

TEST_F(AnaLookupTest, NamesInExactAndPrefixModes) {
    HTEXT doc = tree();
    // Exact: the name and its W and A forms, nothing longer.
    EXPECT_EQ(list(doc, nullptr, "MessageBox", ANA_WALK_EXACT),
              (V{"MessageBox\tint\t(int)\t//adr:10", "MessageBoxW\tint\t(int)\t//adr:20"}));
    // Prefix without case; local variables of the document itself.
    EXPECT_EQ(list(doc, nullptr, "messageboxe", 0), (V{"MessageBoxEx\tint\t(int)\t//adr:30"}));
    EXPECT_EQ(list(doc, nullptr, "loc", 0), (V{"local1\tint"}));
    EXPECT_EQ(list(doc, nullptr, "box", 0), V{});
    // Middle matching finds the word inside names, tagged "mid:1".
    doc->midmatch = 1;
    std::vector<std::string> tags;
    EXPECT_EQ(list(doc, nullptr, "boxw", 0, &tags), (V{"MessageBoxW\tint\t(int)\t//adr:20"}));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].rfind("mid:1 hit:1 q:func ", 0), 0u) << tags[0];
    // A class line of an included header matches as a class, with its position in the analysis.
    doc->midmatch = 0;
    tags.clear();
    EXPECT_EQ(list(doc, nullptr, "Butt", 0, &tags), (V{"Button\t\t\t//adr:30"}));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].rfind("adr2:", 0), 0u) << tags[0];
    EXPECT_NE(tags[0].find(" q:class "), std::string::npos) << tags[0];
}

TEST_F(AnaLookupTest, MembersOfClassesAndStructures) {
    HTEXT doc = tree();
    std::vector<std::string> tags;
    // A class of an angle-bracket header: each member with its access word.
    EXPECT_EQ(list(doc, "Widget", "", 0, &tags), (V{"show\tvoid\t()\t//adr:10//public:", "secret\tint\t\t//adr:20//private:"}));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_NE(tags[0].find(" type:class "), std::string::npos);
    // The candidate's file is the header, named through the list's file-name text.
    HTEXT out = text_new();
    ana_lookup_chain(out, doc, "Widget", "sh", 0);
    text_rewind(out);
    const char* f = qin_cand_file(out);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f, strcspn(f, "\r\n")), (root / "inc" / "widget.h").string());
    text_free(out);
    // A derived class lists its own members and the base's, without the base's private ones.
    EXPECT_EQ(list(doc, "Button", "", 0), (V{"show\tvoid\t()\t//adr:10//public:", "press\tvoid\t()\t//adr:40//public:"}));
    // Structure members; a chain followed member by member; a type name sent on.
    EXPECT_EQ(list(doc, "Point", "", 0), (V{"x\tint\t\t//adr:70", "y\tint\t\t//adr:80"}));
    EXPECT_EQ(list(doc, "Line.start", "y", 0), (V{"y\tint\t\t//adr:80"}));
    EXPECT_EQ(list(doc, "Line.nothing", "", 0), V{});
    EXPECT_EQ(list(doc, "Pt", "x", 0), (V{"x\tint\t\t//adr:70"}));
    // Type names that lead back to themselves end.
    EXPECT_EQ(list(doc, "LoopA", "", 0), V{});
}

TEST_F(AnaLookupTest, MissingHeaderGoesUnderNullOnce) {
    HTEXT doc = tree();
    list(doc, nullptr, "x", ANA_WALK_QUIET);
    const std::string lst = slurp(cfg / "incgl.lst");
    EXPECT_EQ(lst, (root / "inc").string() + "\twidget.h\r\nnull\tmissing.h\r\n");
    // Once recorded missing it is not searched for again, even when it appears.
    std::ofstream(root / "inc" / "missing.h") << "\r\n";
    HTEXT p = ana_include_path(doc, "missing.h", 1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(slurp(cfg / "incgl.lst"), lst);
    // Quoted includes lie beside the source; "text.h" in the application folder.
    p = ana_include_path(doc, "sub/../b.h", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text_string(p), (root / "src" / "b.h").string());
    text_free(p);
    p = ana_include_path(doc, "text.h", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(text_string(p).ends_with("/text.h"));
    text_free(p);
}

TEST_F(AnaLookupTest, QuietModeWritesNothing) {
    HTEXT doc = tree();
    EXPECT_EQ(list(doc, nullptr, "Message", ANA_WALK_QUIET), V{});
    EXPECT_EQ(list(doc, "Widget", "", ANA_WALK_QUIET), V{});
    // But exact global symbols are still written.
    EXPECT_EQ(list(doc, nullptr, "MessageBox", ANA_WALK_QUIET | ANA_WALK_EXACT).size(), 2u);
    // Lookup mode returns a member's type.
    intptr_t r = ana_lookup_type(nullptr, doc, "Line", "start", 0);
    ASSERT_NE(r, 0);
    EXPECT_EQ(text_string(reinterpret_cast<HTEXT>(r)), "Point");
    text_free(reinterpret_cast<HTEXT>(r));
}

TEST_F(AnaLookupTest, UserHeaderAndTypeVariants) {
    HTEXT doc = tree();
    source(cfg / "user.h", ".struct\r\n..RECTW\t\t\t//adr:0\r\nleft\tint\t\t//adr:5\r\n"
                           ".func\r\nuser_helper\tint\t()\t//adr:9\r\n");
    EXPECT_EQ(list(doc, nullptr, "user_", 0), (V{"user_helper\tint\t()\t//adr:9"}));
    // A type name not found as it is is tried with "W" (then "A").
    EXPECT_EQ(list(doc, "RECT", "", 0), V{});  // the variants walk the document only
    source(root / "src" / "a.cpp", ".struct\r\n..RECTW\t\t\t//adr:0\r\nleft\tint\t\t//adr:5\r\n");
    EXPECT_EQ(list(doc, "RECT", "", 0), (V{"left\tint\t\t//adr:5"}));
}

TEST_F(AnaLookupTest, JavaScriptPropertiesAsMembers) {
    fs::create_directories(root / "web");
    const std::string js = source(root / "web" / "app.js", ".func\r\nrun\t\t\t//adr:0\r\n.prop\r\nlength\t3\r\npush\t1\r\n");
    HTEXT doc = bound(js, ANA_KIND_JS);
    std::vector<std::string> tags;
    EXPECT_EQ(list(doc, "arr", "", 0, &tags), (V{"length", "push"}));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_NE(tags[0].find(" q:prop "), std::string::npos) << tags[0];
    EXPECT_EQ(list(doc, "arr", "le", 0), (V{"length"}));
    EXPECT_EQ(list(doc, nullptr, "pu", 0), (V{"push\t1"}));
}

TEST_F(AnaLookupTest, NameHelpers) {
    EXPECT_EQ(ana_name_exact("MessageBoxA\tint", "MessageBox"), 0);
    EXPECT_EQ(ana_name_exact("MessageBoxAW\tint", "MessageBox"), -1);
    EXPECT_EQ(ana_name_exact("messagebox", "MessageBox"), -1);
    EXPECT_EQ(ana_access_kind("protected:\tx"), ANA_PROTECTED);
    EXPECT_EQ(ana_access_kind("public"), 0u);
    EXPECT_EQ(ana_prefixlen("public int", "public"), 6);
    EXPECT_EQ(ana_prefixlen("pub", "public"), 0);
}

}  // namespace
