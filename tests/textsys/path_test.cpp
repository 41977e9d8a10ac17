#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/winfile.h"
#include "host/cloud.h"
#include "host/shell.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

// "表" in the internal code: its trail byte is a backslash.
const std::string HYO = "\x95\x5C";
// "日本" in the internal code.
const std::string NIHON = "\x93\xFA\x96\x7B";

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : "<null>"; }

// The content of a new text, which is released.
std::string take(HTEXT t) {
    std::string s = content(t);
    text_free(t);
    return s;
}

HTEXT T(const std::string& s) {
    HTEXT t = text_newstr(s.c_str());
    text_setcur(t, 0);
    return t;
}

std::string native(const std::string& p) {
    uint16_t* w = path_to_native(p.c_str());
    char* u = file_wide_to_utf8(w, -1);
    std::string s = u ? u : "<null>";
    mem_free(u);
    mem_free(w);
    return s;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every test gets its own home, support and resources folders; the real ones are never seen.
class PathTest : public ::testing::Test {
protected:
    fs::path root, home, support, res;

    void SetUp() override {
        chr_init();
        text_poolinit();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-path-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        home = root / "home";
        support = root / "home" / "cfgbase";  // made on first use
        res = root / "res";
        fs::create_directories(home);
        fs::create_directories(res / "help");
        std::ofstream(res / "menu.txt") << "menu";
        std::ofstream(res / "help" / "index.txt") << "index";
        pf::headless()->setHome(home.string());
        pf::headless()->setSupport(support.string());
        pf::headless()->setResources(res.string());
        path_cleanup();
        cfg_cleanup();
        cfg_program_flags = CFG_PF_USERCFG;
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        cfg_program_flags = 0;
        pf::headless()->reset();
        fs::remove_all(root);
    }
    std::string cfg() const { return (support / "vorevovo.config").string(); }
    std::string app() const { return cfg() + "/vorevovo"; }
};

TEST_F(PathTest, PartsOfPaths) {
    struct Case {
        std::string path;
        size_t name, ext;  // offsets of the file-name part and the extension's dot (or the end)
        int absolute, scheme;
    } cases[] = {
        {"/a/b/c.txt", 5, 6, 1, 0},
        {"c.txt", 0, 1, 0, 0},
        {".profile", 0, 0, 0, 0},
        {"a.b/c", 4, 5, 0, 0},
        {"/a/b/", 5, 5, 1, 0},
        {"x\\y.txt", 2, 3, 0, 0},
        {"C:name.txt", 2, 6, 0, 0},
        {"C:\\a", 3, 4, 0, 0},
        {"a.b:c", 0, 5, 0, 0},  // a ":" after the dot cancels it
        {"qk://help.txt", 5, 9, 4, 1},
        {"qkcfg://x", 8, 9, 7, 1},
        {"file:///tmp/a", 12, 13, 6, 1},
        {"icloud://", 9, 9, 8, 1},
        {"rc://help", 5, 9, 4, 0},  // no scheme of ours, but absolute in form
        {"dir/" + HYO + ".txt", 4, 6, 0, 0},
        {HYO, 0, 2, 0, 0},  // its trail byte is no separator
        {"a\\" + HYO + "\\b", 5, 6, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const char* s = c.path.c_str();
        EXPECT_EQ(path_filename(s) - s, static_cast<ptrdiff_t>(c.name));
        EXPECT_EQ(path_ext(s) - s, static_cast<ptrdiff_t>(c.ext));
        EXPECT_EQ(path_is_absolute(s), c.absolute);
        EXPECT_EQ(path_has_scheme(s), c.scheme);
    }
    // A string's field ends at TAB, CR or LF.
    EXPECT_STREQ(path_filename("/a/b\tc/d"), "b\tc/d");
    EXPECT_EQ(path_filename(nullptr), nullptr);
    EXPECT_EQ(path_ext(nullptr), nullptr);
    EXPECT_TRUE(path_is_empty(nullptr) && path_is_empty("") && path_is_empty("\tx"));
    EXPECT_FALSE(path_is_empty("/"));

    const std::string nsep = "a" + HYO + "/b";
    EXPECT_EQ(path_next_sep(nsep.c_str()), nsep.c_str() + 3);
    EXPECT_EQ(path_next_sep("abc"), nullptr);
    EXPECT_TRUE(path_is_sep('/') && path_is_sep('\\') && !path_is_sep(':'));

    struct Test {
        const char* path;
        int root, unc, dots;
    } tests[] = {
        {"/", 1, 0, 0},          {"x", 1, 0, 0},
        {"icloud://", 1, 0, 0},  {"ICLOUD://", 1, 0, 0},
        {"icloud://a", 0, 0, 0}, {"qkcfg://x", 0, 0, 0},
        {"\\\\srv", 0, 1, 0},    {"\\\\srv\\", 0, 1, 0},
        {"\\\\srv\\share", 0, 1, 0}, {"\\\\srv\\share\\x", 0, 0, 0},
        {"/a/..", 0, 0, 1},      {"/a/.", 0, 0, 1},
        {"..", 0, 0, 1},         {"/a/.x", 0, 0, 0},
    };
    for (const auto& c : tests) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_is_root(c.path), c.root);
        EXPECT_EQ(path_is_unc_root(c.path), c.unc);
        EXPECT_EQ(path_is_dots(c.path), c.dots);
    }
}

TEST_F(PathTest, TextsMoveTheirCursorAndKeepOtherFields) {
    HTEXT t = T("A\t/x/y.txt\tB\r\nnext");
    text_setcur(t, 4);  // inside the second field
    EXPECT_STREQ(std::string(path_filename(t), 5).c_str(), "y.txt");
    EXPECT_EQ(text_getcur(t), 5);
    path_ext(t);
    EXPECT_EQ(text_getcur(t), 6);
    text_setcur(t, 11);  // third field, "B": no extension: the cursor goes to the line's end
    path_ext(t);
    EXPECT_EQ(text_getcur(t), 12);

    text_setcur(t, 3);
    EXPECT_EQ(path_join(t, "../z.md"), 1);
    EXPECT_EQ(content(t), "A\t/z.md\tB\r\nnext");
    text_setcur(t, 3);
    EXPECT_EQ(path_end_sep(t, 1), 1);
    EXPECT_EQ(content(t), "A\t/z.md/\tB\r\nnext");
    EXPECT_EQ(text_getcur(t), 8);
    EXPECT_EQ(path_end_sep(t, 0), 1);
    EXPECT_EQ(content(t), "A\t/z.md\tB\r\nnext");
    text_free(t);

    // Only texts are changed: a string is left alone.
    char buf[] = "/a/b";
    HTEXT fake = reinterpret_cast<HTEXT>(buf);
    EXPECT_EQ(path_join(fake, "c"), 0);
    EXPECT_EQ(path_end_sep(fake, 1), 0);
    EXPECT_EQ(path_parent(fake), 0);
    EXPECT_EQ(path_normalize(fake), 0);
    EXPECT_EQ(path_set_ext(fake, ".x"), 0);
    EXPECT_EQ(path_set_root(fake), 0);
    EXPECT_STREQ(buf, "/a/b");
    EXPECT_EQ(path_join(nullptr, "c"), 0);
}

TEST_F(PathTest, Joining) {
    struct Case {
        std::string base;
        const char* add;
        std::string joined;
    } cases[] = {
        {"/a/b/", "c.txt", "/a/b/c.txt"},
        {"/a/b/x.txt", "y.txt", "/a/b/y.txt"},
        {"/a/b", "/c", "/c"},
        {"C:\\a\\b", "\\c", "C:\\c"},
        {"/a/b", "\\c", "\\c"},
        {"/a/b/x.txt", nullptr, "/a/b/"},
        {"/a/b/", "../c", "/a/c"},
        {"/a/b/c/", "..\\..\\x/y.txt", "/a/x/y.txt"},
        {"/a/", "qkcfg://x", "qkcfg://x"},
        {"", "x", "x"},
        {"/a/" + HYO + "/", "x", "/a/" + HYO + "/x"},
        {"/a/" + HYO, "x", "/a/x"},
        {"/a/b/c/d", "e/f", "/a/b/c/e/f"},  // a folder path needs its separator to keep d
        {"/a/b/", "c/../d", "/a/b/d"},
        {"/a/" + HYO + "/b/", "c", "/a/" + HYO + "/b/c"},
        {"C:\\a\\b\\", "c\\d", "C:\\a\\b\\c\\d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " + " + (c.add ? c.add : "null"));
        HTEXT t = T(c.base);
        EXPECT_EQ(path_join(t, c.add), 1);
        EXPECT_EQ(content(t), c.joined);
        EXPECT_EQ(text_getcur(t), 0);
        text_free(t);
    }
    // Names joined one after another onto a folder path, the cursor at the end each time.
    {
        HTEXT f = T("/a/b/");
        for (const char* add : {"c/", "d/", "e.txt"}) {
            text_gotoend(f);
            EXPECT_EQ(path_join(f, add), 1);
        }
        EXPECT_EQ(content(f), "/a/b/c/d/e.txt");
        text_free(f);
    }
    HTEXT t = T("/d/");
    EXPECT_EQ(path_join_copy(t, reinterpret_cast<const uint16_t*>(u"日本.txt")), 1);
    EXPECT_EQ(content(t), "/d/" + NIHON + ".txt");
    text_free(t);
}

TEST_F(PathTest, ParentsAndTrailingSeparators) {
    struct Parent {
        const char* path;
        const char* parent;
        int shorter;
    } parents[] = {
        {"/a/b", "/a", 1},
        {"/a/b/", "/a/b", 1},  // only the trailing separator goes
        {"/a", "", 1},
        {"/", "", 1},
        {"icloud://x", "icloud://", 1},
        {"icloud://", "icloud://", 0},
        {"C:/x", "C:", 1},
        {"", "", 0},
    };
    for (const auto& c : parents) {
        SCOPED_TRACE(c.path);
        HTEXT t = T(c.path);
        EXPECT_EQ(path_parent(t), c.shorter);
        EXPECT_EQ(content(t), c.parent);
        text_free(t);
    }
    struct EndSep {
        std::string path;
        int flags;
        std::string after;
        int changed;
    } ends[] = {
        {"/a", 1, "/a/", 1},
        {"/a/", 1, "/a/", 0},
        {"/a\\", 1, "/a\\", 0},
        {"", 1, "/", 1},
        {"/a/", 0, "/a", 1},
        {"/", 0, "", 1},
        {"//", 0, "//", 0},
        {"icloud://", 0, "icloud://", 0},
        {"C:/", 2, "C:/", 0},
        {"C:/", 0, "C:", 1},
        {"/" + HYO, 1, "/" + HYO + "/", 1},  // the trail byte is no separator
        {"/" + HYO, 0, "/" + HYO, 0},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(c.path + " flags " + std::to_string(c.flags));
        HTEXT t = T(c.path);
        EXPECT_EQ(path_end_sep(t, c.flags), c.changed);
        EXPECT_EQ(content(t), c.after);
        EXPECT_EQ(text_getcur(t), text_len(t));
        text_free(t);
    }
    HTEXT t = T("abc");
    EXPECT_EQ(path_set_root(t), 1);
    EXPECT_EQ(content(t), "/");
    text_free(t);
}

TEST_F(PathTest, Normalisation) {
    std::string deep = "/";
    for (int i = 0; i < 150; i++) deep += "d/";
    for (int i = 0; i < 149; i++) deep += "../";
    deep += "x";
    struct Case {
        std::string path, normal;
    } cases[] = {
        {"/a/b/../c", "/a/c"},
        {"/a/./b", "/a/b"},
        {"/a/b/../../c", "/c"},
        {"/a/b/..", "/a/b/.."},  // a last ".." without separator stays
        {"/../b", "/b"},
        {"x/../y", "y"},
        {"../x", "../x"},  // a relative path keeps what it cannot resolve
        {"a/../../x", "../x"},
        {"./a", "a"},
        {"C:\\a\\..\\b", "C:\\b"},
        {"icloud://../x", "icloud://x"},
        {"qk://a/../b", "qk://b"},
        {"/a/b./c", "/a/b./c"},  // dots inside names are names
        {"/a/..b/c", "/a/..b/c"},
        {"/a//../b", "/a/b"},
        {"/" + HYO + "/../x", "/x"},
        {deep, "/d/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HTEXT t = T(c.path);
        text_gotoend(t);
        EXPECT_EQ(path_normalize(t), 1);
        EXPECT_EQ(content(t), c.normal);
        EXPECT_EQ(text_getcur(t), 0);
        text_free(t);
    }
}

TEST_F(PathTest, Extensions) {
    struct Change {
        const char* path;
        const char* ext;
        bool add;
        const char* after;
    } changes[] = {
        {"a.txt", ".md", false, "a.md"},
        {"a.txt", nullptr, false, "a"},
        {"a", ".c", false, "a.c"},
        {"dir.x/a", ".c", false, "dir.x/a.c"},
        {"a.txt", ".bak", true, "a.txt.bak"},
        {"a.", ".bak", true, "a.bak"},
        {"a", ".bak", true, "a.bak"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.path);
        HTEXT t = T(c.path);
        EXPECT_EQ(c.add ? path_add_ext(t, c.ext) : path_set_ext(t, c.ext), 1);
        EXPECT_EQ(content(t), c.after);
        text_free(t);
    }
    struct Is {
        const char* path;
        const char* ext;
        int is;
    } is[] = {
        {"x.C", ".c", 1}, {"x.txt", ".TXT", 1}, {"x.txt", ".tx", 0}, {"x.txt", ".txtx", 0},
        {"x", "", 1},     {"x", nullptr, 1},    {"x.", "", 0},       {"x.c", nullptr, 0},
        {nullptr, ".c", 0},
    };
    for (const auto& c : is) EXPECT_EQ(path_ext_is(c.path, c.ext), c.is) << (c.path ? c.path : "null") << " " << (c.ext ? c.ext : "null");
}

TEST_F(PathTest, RelativePathsJoinBack) {
    struct Case {
        const char* from;
        const char* to;
        const char* rel;
    } cases[] = {
        {"/a/b/c/", "/a/x/y.txt", "..\\..\\x/y.txt"},
        {"/a/b/f.txt", "/a/x/y.txt", "..\\x/y.txt"},
        {"/a/b/", "/a/b/c.txt", "c.txt"},
        {"/a/b/c/", "/a/b/", "..\\"},
        {"/a/b/c/", "/a/b", "..\\..\\b"},
        {"/A/B/", "/a/b/x", "x"},
        {"C:/a/b/", "C:/a/c", "..\\c"},
        {"/", "/x/y", "x/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        HTEXT rel = path_relative(c.from, c.to);
        ASSERT_TRUE(rel);
        EXPECT_EQ(content(rel), c.rel);
        if (c.from[0] == '/' && std::string(c.from) != "/A/B/") {
            HTEXT t = T(c.from);
            path_join(t, rel);
            EXPECT_EQ(content(t), c.to);
            text_free(t);
        }
        text_free(rel);
    }
    EXPECT_EQ(path_relative(nullptr, "/a"), nullptr);
    EXPECT_EQ(path_relative("/a", nullptr), nullptr);
}

TEST_F(PathTest, Wildcards) {
    struct Case {
        std::string name, pattern;
        int match;
    } cases[] = {
        {"a.b.txt", "*.txt", 1},
        {"a.txt", "*.txt", 1},
        {"a.txt.bak", "*.txt", 0},
        {"abc", "*", 1},
        {"abc", "*.*", 1},
        {"a.b", "*.*", 1},
        {"abc", "*.", 1},
        {"a.b", "*.", 0},
        {"aab", "*ab", 0},  // no backtracking: the star stops at the first a
        {"xab", "*ab", 1},
        {"x.C", "*.c", 1},
        {"ABC", "abc", 1},
        {"a", "?", 1},
        {"ab", "?", 0},
        {"abc", "a?c", 1},
        {"abc", "a?", 0},
        {"", "*", 1},
        {"", "", 1},
        {"a", "", 0},
        {NIHON + ".txt", "??.txt", 1},  // "?" takes a whole character
        {NIHON + ".txt", "???.txt", 0},
        {HYO, "*\\", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_wildmatch(c.name.c_str(), c.pattern.c_str()), c.match) << c.name << " ~ " << c.pattern;

    EXPECT_EQ(path_wildmatch_list("x.C", "*.txt;*.c"), 1);
    EXPECT_EQ(path_wildmatch_list("x.h", "*.txt;*.c"), 0);
    EXPECT_EQ(path_wildmatch_list("x.h", "*.txt;;*.h"), 1);
    // Only 39 bytes of an item count.
    std::string name39 = "x" + std::string(38, 'y'), item40 = name39 + "z";
    EXPECT_EQ(path_wildmatch_list(name39.c_str(), item40.c_str()), 1);
    EXPECT_EQ(path_wildmatch_list((name39 + "z").c_str(), item40.c_str()), 0);

    EXPECT_EQ(path_match("a.txt", "*.md;*.txt"), 1);
    EXPECT_EQ(path_match(nullptr, "*"), 0);
    EXPECT_EQ(path_match("a", nullptr), 0);
    // In parentheses: an expression without case, anywhere in the name.
    struct Expr {
        std::string name, pattern;
        int match;
    } exprs[] = {
        {"Report.TXT", "(\\.txt$)", 1},
        {"report.txt.bak", "(\\.txt$)", 0},
        {"notes-2024.md", "([0-9]+)", 1},
        {"notes.md", "(^n.*s\\.)", 1},
        {"a_notes.md", "(^n)", 0},
        {NIHON + ".txt", "(" + NIHON + ")", 1},
        {"a.txt", "(a**)", 0},  // does not compile: no match, and no wildcard reading either
        {"(a)", "(a)", 1},
        {"x.c", "(*.c)", 0},
    };
    for (const auto& c : exprs) EXPECT_EQ(path_match(c.name.c_str(), c.pattern.c_str()), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(PathTest, ComparisonsAndVirtualPaths) {
    EXPECT_EQ(path_ncmp_sep("a/b", "A\\B", 3), 0);
    EXPECT_NE(path_ncmp_sep("a/b", "a/c", 3), 0);
    EXPECT_EQ(path_ncmp_sep("a/b", "a/c", 2), 0);
    EXPECT_EQ(path_ncmp_sep("ab", "ab", 5), 0);
    EXPECT_NE(path_ncmp_sep("ab", "abc", 5), 0);
    // A single-byte character never matches a longer one, even a backslash its trail byte.
    EXPECT_NE(path_ncmp_sep(("/" + HYO).c_str(), "/\\\\", 3), 0);
    EXPECT_EQ(path_ncmp_sep(("/" + HYO).c_str(), ("\\" + HYO).c_str(), 3), 0);

    EXPECT_EQ(path_prefix_match("/h/Documents/x", "/h/documents", 12), 0);
    EXPECT_EQ(path_prefix_match("/h/Documents", "/h/documents", 12), 0);
    EXPECT_NE(path_prefix_match("/h/Documents2", "/h/documents", 12), 0);
    EXPECT_NE(path_prefix_match("/h/Doc", "/h/documents", 12), 0);

    EXPECT_LT(path_compare("/a/b", "/A/C"), 0);
    EXPECT_EQ(path_compare("/a/b", "/A/B"), 0);

    int len = 0;
    EXPECT_EQ(path_virtual_id("0:\\INBOX\\x", &len), id_pack("INBOX"));
    EXPECT_EQ(len, 8);
    EXPECT_EQ(path_virtual_id("0:\\ab$x", &len), id_pack("ab"));
    EXPECT_EQ(len, 7);
    EXPECT_EQ(path_virtual_id("1:\\x", &len), 0u);
    EXPECT_EQ(path_virtual_id("/x", nullptr), 0u);
}

TEST_F(PathTest, SlashesAndRoots) {
    std::string s = "a\\b\\" + HYO + "\\";
    path_to_slashes(s.data());
    EXPECT_EQ(s, "a/b/" + HYO + "/");
    HTEXT t = T("x\\y\tz\\w");
    path_to_slashes(t);
    EXPECT_EQ(content(t), "x/y\tz\\w");
    text_free(t);
    path_to_slashes(nullptr);

    struct Case {
        const char* line;
        int fixed;
        const char* after;
    } cases[] = {{"", 1, "/"}, {"CE://", 1, "CE:///"}, {"ce://", 1, "ce:///"}, {"x", 0, "x"}, {"ace://", 0, "ace://"}};
    for (const auto& c : cases) {
        HTEXT r = T(c.line);
        EXPECT_EQ(path_fix_root(r), c.fixed) << c.line;
        EXPECT_EQ(content(r), c.after);
        text_free(r);
    }
}

TEST_F(PathTest, SchemesToNativePaths) {
    EXPECT_EQ(native("qkcfg://"), cfg());
    EXPECT_EQ(native("qkcfg://idview.cfg"), cfg() + "/idview.cfg");
    EXPECT_EQ(native("qkcfg:///idview.cfg"), cfg() + "/idview.cfg");
    EXPECT_EQ(native("qkcfg://../../etc/passwd"), cfg() + "/etc/passwd");
    EXPECT_TRUE(fs::is_directory(cfg()));  // made on first use, its parent too
    EXPECT_TRUE(fs::is_directory(app()));

    EXPECT_EQ(native("qk://menu.txt"), (res / "menu.txt").string());
    EXPECT_EQ(native("qk:///help/index.txt"), (res / "help" / "index.txt").string());
    EXPECT_EQ(native("qk://missing.txt"), app() + "/missing.txt");
    EXPECT_EQ(native("qk://"), app());
    EXPECT_EQ(native("qk://../../etc/passwd"), app() + "/etc/passwd");

    EXPECT_EQ(native("file://notes.txt"), (home / "Documents" / "notes.txt").string());
    EXPECT_EQ(native("file:///tmp/x"), "/tmp/x");
    EXPECT_EQ(native("icloud://a/b.txt"), "icloud://a/b.txt");
    EXPECT_EQ(native("rc://help"), "rc://help");
    EXPECT_EQ(native("/d/x\ty"), "/d/x");

    uint16_t* w = path_to_native(("/d/" + NIHON).c_str());
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(w)), u"/d/日本");
    mem_free(w);
    EXPECT_EQ(path_to_native(nullptr), nullptr);
    EXPECT_EQ(take(path_resolve(("qkcfg://" + NIHON).c_str())), cfg() + "/" + NIHON);

    uint16_t* r = path_to_native_room("/ab", 4);
    ASSERT_TRUE(r);
    for (int i = 3; i < 8; i++) r[i] = 'x';  // the room is there
    mem_free(r);
}

TEST_F(PathTest, MissingConfigurationFilesAreSeeded) {
    text_free(path_app_folder());  // makes the folders
    std::ofstream(app() + "/idseed.cfg") << "seeded";
    EXPECT_EQ(native("qkcfg://idseed.cfg"), cfg() + "/idseed.cfg");
    EXPECT_EQ(slurp(cfg() + "/idseed.cfg"), "seeded");
    // An existing file is left as it is.
    std::ofstream(cfg() + "/idseed.cfg") << "mine";
    native("qkcfg://idseed.cfg");
    EXPECT_EQ(slurp(cfg() + "/idseed.cfg"), "mine");

    std::ofstream(app() + "/idother.cfg") << "x";
    cfg_program_flags = 0;
    native("qkcfg://idother.cfg");
    EXPECT_FALSE(fs::exists(cfg() + "/idother.cfg"));
    // Nothing to seed from: the path is still given.
    cfg_program_flags = CFG_PF_USERCFG;
    EXPECT_EQ(native("qkcfg://sub/none.cfg"), cfg() + "/sub/none.cfg");
}

TEST_F(PathTest, KnownPlaces) {
    EXPECT_EQ(take(path_special_folder(0)), (home / "Documents").string());
    EXPECT_EQ(take(path_special_folder(1)), (home / "Desktop").string());
    EXPECT_EQ(take(path_special_folder(2)), (home / "Desktop").string());
    EXPECT_EQ(path_special_folder(3), nullptr);
    EXPECT_TRUE(fs::is_directory(home / "Documents") && fs::is_directory(home / "Desktop"));

    EXPECT_EQ(take(path_app_folder()), app() + "/");
    EXPECT_EQ(take(cfg_folder_current()), cfg() + "/");
    struct Id {
        uint32_t id;
        std::string path;  // "<null>" for none
    } ids[] = {
        {PF_APP, app()},
        {PF_CONFIG, cfg()},
        {PF_DOCUMENTS, (home / "Documents").string()},
        {PF_DESKTOP, (home / "Desktop").string()},
        {PF_DOCFOLDER, (home / "Documents").string()},
        {PF_STOREDDOC, "<null>"},
        {PF_MAILTEMP, cfg() + "/temp/mbtemp"},
        {PF_PROGRAMS, "<null>"},
        {PF_STARTUP, "<null>"},
        {12345, "<null>"},
    };
    for (const auto& c : ids) EXPECT_EQ(take(path_folder_by_id(c.id)), c.path) << c.id;
    EXPECT_TRUE(fs::is_directory(cfg() + "/temp/mbtemp"));

    struct Where {
        std::string path;
        uint32_t id;
        int len;
    } where[] = {
        {(home / "Documents" / "a.txt").string(), PF_DOCUMENTS, int((home / "Documents").string().size())},
        {(home / "desktop").string(), PF_DESKTOP, int((home / "Desktop").string().size())},
        {(support / "other").string(), PF_CFGPARENT, int(support.string().size()) + 1},
        {support.string(), PF_CFGPARENT, int(support.string().size())},
        {(home / "Documents2").string(), 0, 0},
        {"/elsewhere", 0, 0},
    };
    for (const auto& c : where) {
        int len = -1;
        EXPECT_EQ(path_classify(c.path.c_str(), &len), c.id) << c.path;
        EXPECT_EQ(len, c.len) << c.path;
    }
    // The shell's home folder is cut to fit with its "/" and terminator.
    uint16_t buf[10];
    EXPECT_EQ(mac_home_folder(buf, 10), 9);
    EXPECT_EQ(buf[8], '/');
    EXPECT_EQ(buf[9], 0);
    EXPECT_EQ(std::string(buf, buf + 8), home.string().substr(0, 8));

    EXPECT_EQ(path_drive_list(), nullptr);
    EXPECT_EQ(path_disk_free("/", 1), 0);
    EXPECT_EQ(path_refused(nullptr), 0);
}

TEST_F(PathTest, Kinds) {
    fs::create_directories(root / "box.mbx");
    fs::create_directories(root / "dir");
    std::ofstream(root / "f.txt") << "x";
    struct Case {
        std::string path;
        uint32_t kind;
    } cases[] = {
        {(root / "missing").string(), PK_NONE},
        {"", PK_NONE},
        {(root / "*.zip").string(), PK_PATTERN},
        {(root / "f?.txt").string(), PK_PATTERN},
        {(root / "dir").string(), PK_FOLDER},
        {(root / "dir").string() + "/", PK_FOLDER},
        {(root / "box.mbx").string(), PK_MAILBOX},
        {(root / "f.txt").string(), PK_FILE},
        {"icloud://", PK_FOLDER},
        {"/", PK_FOLDER},
        {"\\\\server", PK_FOLDER},
        {"rc://help", PK_NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(path_kind(c.path.c_str()), c.kind) << c.path;
    EXPECT_EQ(path_kind(nullptr), PK_NONE);
}

}  // namespace
