// The language scanners: the analysis text of small JavaScript, PHP, Java and C# sources (their
// section order, class blocks, fields and the C# block slots), the condensed declarations and
// comments, and the JavaScript and PHP functions and classes against universal-ctags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/cfgfixture.h"
#include "settings/cfgres.h"
#include "smart/ana.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

class AnaScanTest : public TempConfigTest {
protected:
    std::string scan(uint32_t kind, const std::string& body) {
        HTEXT t = text_newdoc();
        text_addbytes(t, body.data(), int64_t(body.size()));
        text_rewind(t);
        HTEXT a = ana_scan_kind(t, kind);
        std::string r = a ? text_string(a) : "(null)";
        text_free(a);
        text_free(t);
        return r;
    }
};

TEST_F(AnaScanTest, SourcesGiveTheirSections) {
    struct Case {
        uint32_t kind;
        const char* src;
        const char* ana;
    } cases[] = {
        // No functions: only the sorted counts, most used first; a member of two objects twice.
        {ANA_KIND_JS, "a.x = 1;\r\nb.x = 2;\r\nvar o = {k: 3};\r\n", ".prop\r\nx\t2\r\nk\t1\r\n"},
        // A function expression gives its variable's name; one without a name "function".
        {ANA_KIND_JS, "var f = function(a) {\r\n};\r\n", ".func\r\nf\t\t\t//adr:0\r\n.prop\r\n"},
        {ANA_KIND_JS, "function g() {}\r\n(function() {\r\n})();\r\n",
         ".func\r\ng\t\t\t//adr:0\r\nfunction\t\t\t//adr:17\r\n.prop\r\n"},
        // Comments hide properties; a line comment ends the line.
        {ANA_KIND_JS, "/* a.b\r\n c.d */ e.f // g.h\r\n", ".prop\r\nf\t1\r\n"},
        // PHP: a file whose first heading is a class has no ".func".
        {ANA_KIND_PHP, "<?php\r\nclass A {\r\nfunction f() {}\r\n}\r\n",
         ".class\r\n..A\t\t\t//adr:7\r\nf\t\t\t//adr:18\r\n"},
        {ANA_KIND_PHP, "function g() {}\r\nclass A {\r\nfunction f() {}\r\n}\r\n",
         ".func\r\ng\t\t\t//adr:0\r\n.class\r\n..A\t\t\t//adr:17\r\nf\t\t\t//adr:28\r\n"},
        // Java: a field before the first method, none after it.
        {ANA_KIND_JAVA, "class A {\r\n  int x = 1;\r\n  void m() {\r\n    int y = 2;\r\n  }\r\n}\r\n",
         ".class\r\n..A\t\t\t//adr:0\r\nx\tint\t\t//adr:11\r\nm\tvoid\t()\t//adr:25\r\n"},
        // Two classes of one name make one block.
        {ANA_KIND_JAVA, "class A {\r\nint x;\r\n}\r\nclass B {\r\n}\r\nclass A {\r\nint y;\r\n}\r\n",
         ".class\r\n..A\t\t\t//adr:0\r\nx\tint\t\t//adr:11\r\ny\tint\t\t//adr:47\r\n..B\t\t\t//adr:22\r\n"},
        // A method before any class heading: no section line at all.
        {ANA_KIND_JAVA, "int f(int a) {\r\n}\r\n", "f\tint\t(int a)\t//adr:0\r\n"},
        // C#: an inner class comes out before its container.
        {ANA_KIND_CS, "class Outer {\r\n  class Inner {\r\n  }\r\n}\r\n",
         ".class\r\n..Inner\t\t\t//adr:15\r\n..Outer\t\t\t//adr:0\r\n"},
        // A file whose last line has no line break is scanned to its end; "public" starts fields.
        {ANA_KIND_CS, "class A {\r\n public int x = 1;\r\n int hidden = 2;", ".class\r\n..A\t\t\t//adr:0\r\nx\tint\t\t//adr:11\r\n"},
        {ANA_KIND_CS, "class A {\r\n  public static int Sum(int a, int b) {\r\n  }\r\n}\r\n",
         ".class\r\n..A\t\t\t//adr:0\r\nSum\tint\t(int a, int b)\t//adr:11\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.kind, c.src), c.ana) << c.src;
}

TEST_F(AnaScanTest, CsClassAtDepthNinetyNineIsTraced) {
    std::string src;
    for (int i = 0; i < 99; i++) src += "{\r\n";
    src += "class Deep {\r\n int f() {\r\n}\r\n";
    win_trace_clear();
    std::string a = scan(ANA_KIND_CS, src);
    EXPECT_NE(win_trace_contents().find(cfg_u8("C# 解析 ブロックのネスティングが深すぎます。")), std::string::npos);
    EXPECT_EQ(a, ".class\r\n");
    // One level less still makes the block.
    src = src.substr(3);
    EXPECT_EQ(scan(ANA_KIND_CS, src), ".class\r\n..Deep\t\t\t//adr:294\r\nf\tint\t()\t//adr:308\r\n");
}

TEST_F(AnaScanTest, DeclarationsAndComments) {
    auto decl = [](const std::string& s, int mode) {
        HTEXT t = text_new();
        ana_add_decl(t, s.data(), s.data() + s.size(), mode);
        std::string r = text_string(t);
        text_free(t);
        return r;
    };
    // The words public, static and private go; a removed comment keeps the blanks around it.
    EXPECT_EQ(decl("  public static int ", 0), "int");
    EXPECT_EQ(decl("protected final   Map<K,  V> ", 0), "protected final Map<K, V>");
    EXPECT_EQ(decl("(int a, /* first */ int b) {", 1), "(int a,  int b)");
    EXPECT_EQ(decl(" (f(x),\r\n   y) throws E", 1), "(f(x), y)");
    EXPECT_EQ(decl(" no list", 1), "");

    struct Case {
        const char* src;
        const char* ana;
    } cases[] = {
        // The comment behind the name, else the block above, else the one that opens the next line.
        {"class A {\r\n  int x; // the x\r\n}\r\n", "x\tint\t\t//adr:11//the x\r\n"},
        {"class A {\r\n  // first\r\n  // second\r\n  int x;\r\n}\r\n", "x\tint\t\t//adr:36//first\rsecond\r\n"},
        {"class A {\r\n  int x;\r\n  /* below */\r\n}\r\n", "x\tint\t\t//adr:11//below \r\n"},
    };
    for (const Case& c : cases) {
        std::string a = scan(ANA_KIND_JAVA, c.src);
        EXPECT_EQ(a.substr(a.find("\r\n", a.find("..")) + 2), c.ana) << c.src;
    }
}

// Names of the kinds ctags lists for a file ("kind" is ctags' own kind name).
std::set<std::string> ctags_names(const std::string& lang, const std::string& path, const std::set<std::string>& kinds) {
    std::set<std::string> names;
    std::string cmd = "ctags --languages=" + lang + " -f - --fields=K '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return names;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        std::string l = buf;
        if (!l.empty() && l.back() == '\n') l.pop_back();
        size_t last = l.rfind('\t');
        if (last == std::string::npos || !kinds.count(l.substr(last + 1))) continue;
        names.insert(l.substr(0, l.find('\t')));
    }
    pclose(p);
    return names;
}

// The item names of the analysis's sections named.
std::set<std::string> ana_names(const std::string& ana, const std::set<std::string>& sections) {
    std::set<std::string> names;
    std::istringstream in(ana);
    std::string l;
    bool in_section = false;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("..", 0) == 0) {
            if (in_section) names.insert(l.substr(2, l.find('\t') - 2));
        } else if (!l.empty() && l[0] == '.') {
            in_section = sections.count(l.substr(1)) > 0;
        } else if (in_section && !l.empty()) {
            names.insert(l.substr(0, l.find('\t')));
        }
    }
    return names;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// At least nine in ten of ctags' names are found in a file that has ten or more of them; the
// differences are printed for every file. ctags' placeholders for unnamed functions
// ("AnonymousFunction...") stand for what the scanner names "function".
void compare(const std::string& file, std::set<std::string> theirs, const std::set<std::string>& ours) {
    for (auto it = theirs.begin(); it != theirs.end();)
        it = it->rfind("AnonymousFunction", 0) == 0 ? theirs.erase(it) : std::next(it);
    if (theirs.empty()) return;
    size_t hit = 0;
    std::string missing;
    for (const std::string& n : theirs) {
        if (ours.count(n)) hit++;
        else missing += " " + n;
    }
    std::string extra;
    for (const std::string& n : ours)
        if (!theirs.count(n) && n != "function") extra += " " + n;
    std::printf("%s: %zu of ctags' %zu found; not found:%s; only ours:%s\n", file.c_str(), hit, theirs.size(),
                missing.c_str(), extra.c_str());
    if (theirs.size() >= 10) {
        EXPECT_GE(hit * 10, theirs.size() * 9) << file;
    }
}

// A file of a few very long lines is minified: a line scanner sees one heading per line.
bool minified(const std::string& body) {
    size_t lines = size_t(std::count(body.begin(), body.end(), '\n')) + 1;
    return body.size() / lines > 300;
}

TEST_F(AnaScanTest, JavaScriptFunctionsAgreeWithCtags) {
    if (std::system("ctags --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "universal-ctags is not installed";
    int files = 0;
    for (const char* dir : {"/usr/share/javascript/jquery", "/usr/share/javascript/underscore",
                            "/usr/share/javascript/sphinxdoc"}) {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
            const std::string p = e.path().string();
            if (!e.is_regular_file() || !p.ends_with(".js") || p.ends_with(".min.js")) continue;
            const std::string body = read(e.path());
            if (minified(body)) continue;
            files++;
            std::string a = scan(ANA_KIND_JS, body);
            compare(p, ctags_names("JavaScript", p, {"function", "method"}), ana_names(a, {"func"}));
        }
    }
    if (!files) GTEST_SKIP() << "no JavaScript under /usr/share/javascript";
}

TEST_F(AnaScanTest, PhpFunctionsAndClassesAgreeWithCtags) {
    if (std::system("ctags --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "universal-ctags is not installed";
    const fs::path p = root / "shop.php";
    std::ofstream(p, std::ios::binary) << "<?php\r\n"
                                          "// Helpers\r\n"
                                          "function price_of($item) {\r\n  return $item->price;\r\n}\r\n"
                                          "function total($items) {\r\n  $t = 0;\r\n  return $t;\r\n}\r\n"
                                          "class Cart {\r\n"
                                          "  public $items = array();\r\n"
                                          "  function add($item) {\r\n    $this->items[] = $item;\r\n  }\r\n"
                                          "  function count() { return count($this->items); }\r\n"
                                          "}\r\n"
                                          "class Order {\r\n"
                                          "  function __construct($cart) {}\r\n"
                                          "}\r\n";
    std::string a = scan(ANA_KIND_PHP, read(p));
    compare(p.string(), ctags_names("PHP", p.string(), {"function", "class"}), ana_names(a, {"func", "class"}));
    // Functions before the first class stay out of the class list.
    EXPECT_EQ(ana_names(a, {"func"}), (std::set<std::string>{"price_of", "total"}));
}

}  // namespace
