// The three words of Markdown lines: one-line classification and nesting from hand-written
// tables, the nesting trace, headings for the outline, remark sections, tips, and incremental
// classification after random edits against a fresh copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "cp932.h"
#include "markdown/mdblock.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

class MdBlock : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

struct Options {
    int dialect = 2, kind = 14, dots = 0, noeol = 0;
};

HTEXT md_text(const std::string& bytes, const Options& o) {
    HTEXT t = text_new();
    t->dockind = uint8_t(o.kind);
    t->mddialect = uint32_t(o.dialect);
    t->mdvariant = uint32_t(o.dots);
    t->notypeauto = 1;
    text_insert(t, bytes.c_str(), 0);
    text_linetabinit(t);
    return t;
}

struct Expect {
    std::string lc, bc, sub, lk, off, flags, line;
};

struct Section {
    Options o;
    std::vector<Expect> lines;
};

std::vector<Section> read_table(const char* name) {
    std::ifstream in(std::string(VV_TEST_DATA) + "/markdown/blocks/" + name);
    std::vector<Section> out;
    std::string l;
    while (std::getline(in, l)) {
        if (l.rfind("#=", 0) == 0) {
            Section s;
            std::istringstream w(l.substr(2));
            std::string kv;
            while (w >> kv) {
                auto eq = kv.find('=');
                std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
                if (k == "dialect") s.o.dialect = v == "plain" ? 1 : 2;
                if (k == "kind") s.o.kind = std::stoi(v);
                if (k == "dots") s.o.dots = std::stoi(v);
                if (k == "noeol") s.o.noeol = std::stoi(v);
            }
            out.push_back(s);
            continue;
        }
        if (l.empty() || l[0] == '#') continue;
        auto tab = l.find('\t');
        Expect e;
        std::istringstream w(l.substr(0, tab));
        w >> e.lc >> e.bc >> e.sub >> e.lk >> e.off >> e.flags;
        e.line = testcp932::from_utf8(l.substr(tab + 1));
        out.back().lines.push_back(e);
    }
    return out;
}

std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
}

std::string flags_of(uint32_t f) {
    std::vector<std::string> v;
    if (f & MDF_NOCONTENT) v.push_back("N");
    if (f & MDF_REM) v.push_back("R");
    if (f & MDF_NOBR) v.push_back("B");
    if (uint32_t d = (f & MDF_DIV) >> MDF_DIV_SHIFT) v.push_back("D" + std::to_string(d));
    if (uint32_t h = (f & MDF_HTMLCLASS) >> MDF_HTML_SHIFT) v.push_back("H" + std::to_string(h));
    if (f & MDF_HTMLCLOSE) v.push_back("C");
    if (f & MDF_HTMLSAME) v.push_back("S");
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : "+") + x;
    return s.empty() ? "-" : s;
}

void check_table(const char* name, bool nest) {
    for (const Section& s : read_table(name)) {
        std::string bytes;
        for (size_t i = 0; i < s.lines.size(); i++)
            bytes += s.lines[i].line + (s.o.noeol && i + 1 == s.lines.size() ? "" : "\n");
        HTEXT t = md_text(bytes, s.o);
        for (size_t i = 0; i < s.lines.size(); i++) {
            const Expect& e = s.lines[i];
            const int64_t n = int64_t(i + 1);
            const LINEREC* r = nest ? md_line_attrs(t, n) : md_linerec_scanned(t, n);
            ASSERT_TRUE(r) << e.line;
            const std::string where = std::string(name) + ": \"" + testcp932::to_utf8(e.line) + "\"";
            auto eq = [&](const std::string& want, const std::string& got, const char* what) {
                if (want != ".") EXPECT_EQ(want, got) << what << " of " << where;
            };
            eq(e.lc, hex(md_line_code(r)), "line code");
            eq(e.bc, hex(md_block_code(r)), "block code");
            eq(e.sub, hex(md_subkind(r)), "sub-kind");
            eq(e.lk, hex(md_list_kind(r)), "list kind");
            eq(e.off, hex(md_content_offset(r)), "content offset");
            eq(e.flags, flags_of(md_line_flags(r)), "flags");
            if (!nest) EXPECT_EQ(md_block_code(r), 0u) << "nesting ran for " << where;
        }
        text_free(t);
    }
}

TEST_F(MdBlock, OneLineAtATime) { check_table("scan.mdt", false); }

TEST_F(MdBlock, NestingCarriedFromLineToLine) { check_table("nest.mdt", true); }

TEST_F(MdBlock, CodeWords) {
    EXPECT_EQ(md_code_levels(0), 0);
    EXPECT_EQ(md_code_levels(MD_BLANK), 0);
    EXPECT_EQ(md_code_levels(0x23), 2);
    EXPECT_EQ(md_code_top(0x234), 2u);
    EXPECT_EQ(md_code_pop(0x234), 0x34u);
    EXPECT_TRUE(md_code_has(0x234, 3));
    EXPECT_FALSE(md_code_has(0x234, 1));
    EXPECT_EQ(md_html_tag_class("table>"), 3u);
    EXPECT_EQ(md_html_tag_class("FORM "), 10u);
    EXPECT_EQ(md_html_tag_class("?php"), 9u);
    EXPECT_EQ(md_html_tag_class("span>"), 0u);
    int64_t n = -1;
    EXPECT_STREQ(md_div_class("%  note-1  \n", &n), "note-1  \n");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(md_div_class("% a b\n", &n), nullptr);
    EXPECT_EQ(md_refdef_offset("[Label]: x", "label", 5), 9);
    EXPECT_EQ(md_refdef_offset("[Label]: x", "lab", 3), 0);
    EXPECT_EQ(md_refdef_offset("    [a]: x", nullptr, 0), 0);
    EXPECT_EQ(md_definition_gap("   x"), 3);
    EXPECT_EQ(md_definition_gap("    x"), 0);
    const char* d = "t {#a:} {#b:}  ";
    EXPECT_TRUE(md_directive_tail(d + 2, d + strlen(d)));
    const char* d2 = "t {#a:} x";
    EXPECT_FALSE(md_directive_tail(d2 + 2, d2 + strlen(d2)));
}

TEST_F(MdBlock, NestingPastEightLevelsIsTraced) {
    std::string bytes = "a\n";
    for (int i = 0; i < 9; i++) bytes += "> ";
    bytes += "deep\n";
    bytes += std::string(6, '\t');
    for (int i = 0; i < 9; i++) bytes += ">";
    bytes += "\n";
    HTEXT t = md_text(bytes, {});
    tobj_setstr(t, TP_FILENAME, "/tmp/deep.md");
    win_trace_clear();
    md_linerec_scanned(t, 2);
    md_linerec_scanned(t, 3);
    const std::string trace = win_trace_contents();
    EXPECT_NE(trace.find("/tmp/deep.md(2):\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(testcp932::from_utf8("マークダウンのネストは8までです。")), std::string::npos);
    EXPECT_EQ(trace.find("(3):"), std::string::npos) << "six tabs keep the line silent";
    win_trace_clear();
    text_free(t);
}

TEST_F(MdBlock, HeadingsForTheOutline) {
    const std::string bytes = "# One #\nTwo\n---\nThree {#rem:}\n===\n> # quoted\n\n#no\n";
    HTEXT t = md_text(bytes, {});
    struct Case {
        int line, level;
        const char* title;
        uint8_t kind;
    } cases[] = {{1, 1, "One", HEADK_HASH}, {2, 2, "Two", HEADK_MARK}, {3, 0, "", 0},
                 {4, 1, "Three", HEADK_MARK}, {6, 0, "", 0}, {8, 0, "", 0}};
    for (const Case& c : cases) {
        const LINEREC* r = text_linerec(t, c.line, 1);
        ASSERT_TRUE(r);
        HEADRANGE hr{};
        const int64_t phys = text_physpos(t, r->start);
        EXPECT_EQ(outline_heading_level(t, phys, &hr), c.level) << "line " << c.line;
        if (!c.level) continue;
        const std::string line = text_range_string(t, r->start, r->start + 40);
        EXPECT_EQ(line.substr(hr.start, hr.len), c.title) << "line " << c.line;
        EXPECT_EQ(hr.kind, c.kind);
    }
    text_free(t);
}

TEST_F(MdBlock, RemarkSections) {
    // A heading with the remark directive makes its section a remark, down to the next heading
    // of its level or above; code lines do not carry the directive's own bit.
    const std::string bytes =
        "# A\nx\n## B {#rem:}\ny\n### C\nz\n## D\nw\n# E {#rem:1}\nv\n```\nq {#rem:}\n```\n";
    HTEXT t = md_text(bytes, {});
    const int want[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1};
    for (int n = 1; n <= 13; n++) {
        LINEREC* r = md_line_attrs(t, n);
        ASSERT_TRUE(r);
        EXPECT_EQ(md_remark_state(t, n, r), want[n]) << "line " << n;
    }
    text_free(t);
}

// Random heading trees: every line's state, asked in order or in any order of a text not
// classified yet, equals the walk back from each heading to the headings that enclose it. The
// longer trees are classified in several stretches.
TEST_F(MdBlock, RemarkSectionsOfRandomHeadingTrees) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; round++) {
        std::string bytes;
        const int lines = 5 + int(rng() % (round < 20 ? 60 : 900));
        std::vector<int> level(static_cast<size_t>(lines) + 1, 0);
        for (int k = 1; k <= lines; k++) {
            if (rng() % 3 == 0) {
                level[size_t(k)] = 1 + int(rng() % 4);
                bytes += std::string(size_t(level[size_t(k)]), '#') + " h" + std::to_string(k);
                if (rng() % 4 == 0) bytes += " {#rem:}";
            } else {
                bytes += "text " + std::to_string(k);
            }
            bytes += "\n";
        }
        HTEXT f = md_text(bytes, {});
        std::vector<int> want(static_cast<size_t>(lines) + 1, 0);
        bool carried = false;
        for (int n = 1; n <= lines; n++) {
            LINEREC* r = md_line_attrs(f, n);
            ASSERT_TRUE(r);
            if (level[size_t(n)]) carried = md_section_remark(f, r, level[size_t(n)]) != 0;
            want[size_t(n)] = carried || (md_line_flags(r) & MDF_REM) ? 1 : 0;
        }
        text_free(f);
        std::vector<int> order;
        for (int n = 1; n <= lines; n++) order.push_back(n);
        if (round % 2) std::shuffle(order.begin(), order.end(), rng);
        HTEXT t = md_text(bytes, {});
        for (int n : order) ASSERT_EQ(md_remark_state(t, n, md_line_attrs(t, n)), want[size_t(n)]) << "round " << round << " line " << n;
        text_free(t);
    }
}

TEST_F(MdBlock, TipTextsAreMarkdown) {
    HTEXT t = md_new_tip_text();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dockind, 14);
    EXPECT_EQ(t->mdtip, 1u);
    EXPECT_EQ(t->fixedtype, 1u);
    text_free(t);
}

std::string dump(HTEXT t) {
    std::string s = "--\n";
    for (int64_t n = 1; const LINEREC* r = text_linerec(t, n, 0); n++) {
        char b[80];
        snprintf(b, sizeof b, "%lld: %X %X %X\n", (long long)n, md_line_code(r), md_block_code(r), md_line_flags(r));
        s += b;
    }
    return s;
}

// Decisions that looked ahead over several lines are taken again when a line they looked at
// changes.
TEST_F(MdBlock, LookAheadFollowsEdits) {
    struct Case {
        const char* before;
        int64_t at;
        const char* insert;
    } cases[] = {
        {"> a\n\n\n\nx\n", 7, "> "},                 // the blank lines join the quote
        {"> a\n\n\n\n> x\n", 7, "y"},                // and leave it
        {"Term\nmore\nmore\nmore\nmore\nmore\nmore\n\nx\n", 36, ": "},  // a term far above
        {"Title\n    ===\n", 5, "s"},  // an underline read again after a shorter re-read
        {">\n\t===\n", 1, "s"},
        {"Title\n===\n", 5, "s"},
    };
    for (const Case& c : cases) {
        HTEXT t = md_text(c.before, {});
        for (int64_t n = 1; n <= 10; n++) md_line_attrs(t, n);
        text_setcur(t, c.at);
        text_insert(t, c.insert, 0);
        HTEXT f = md_text(text_string(t), {});
        for (int64_t n = 1; n <= 9; n++) {
            const LINEREC* a = md_line_attrs(t, n);
            const LINEREC* b = md_line_attrs(f, n);
            if (!a || !b) break;
            EXPECT_EQ(md_block_code(a), md_block_code(b)) << c.before << " line " << n;
        }
        text_free(f);
        text_free(t);
    }
}

// Runs longer than one classification pass, whose look-ahead decides every line of them: the
// words are the same whichever line is asked first, and after a last line that changes them.
TEST_F(MdBlock, LongRunsAskedInAnyOrder) {
    std::string para, blanks;
    for (int k = 0; k < 350; k++) para += "prose\n", blanks += "\n";
    const std::string texts[] = {para + ": d\n", para + "\n: d\n", "> q\n" + blanks + "> q\n", "> q\n" + blanks + "x\n"};
    for (int dialect = 1; dialect <= 2; dialect++)
        for (const std::string& text : texts) {
            Options o;
            o.dialect = dialect;
            HTEXT in_order = md_text(text, o), backwards = md_text(text, o), edited = md_text(text, o);
            const int64_t lines = std::count(text.begin(), text.end(), '\n');
            for (int64_t n = lines; n >= 1; n--) md_line_attrs(backwards, n);
            for (int64_t n = 1; n <= lines; n++) md_line_attrs(edited, n);
            text_setcur(edited, text_len(edited));
            text_insert(edited, ": e\n", 0);
            HTEXT fresh = md_text(text + ": e\n", o);
            for (int64_t n = 1; n <= lines; n++) {
                const uint32_t want = md_block_code(md_line_attrs(in_order, n));
                ASSERT_EQ(md_block_code(md_line_attrs(backwards, n)), want) << dialect << " line " << n << "\n" << text;
                ASSERT_EQ(md_block_code(md_line_attrs(edited, n)), md_block_code(md_line_attrs(fresh, n)))
                    << dialect << " line " << n << "\n" << text;
            }
            for (HTEXT t : {in_order, backwards, edited, fresh}) text_free(t);
        }
}

// Random edits through the text layer with lines asked between them: after every edit each line
// keeps the words a fresh copy classified from nothing has.
TEST_F(MdBlock, IncrementalEqualsFresh) {
    const char* snippets[] = {"- ",   "1. ",  "> ",       "```\n", "~~~\n", "\n",     "# ",   "text ", "<div>\n",
                            "</div>\n", "| a | b |\n", "|--|\n", "    ",  "===\n", "---\n", ": d\n", "%n\n", "$$\n",
                            "[x]: /u\n", "\t", "word\n", "<p>p</p>\n", "* * *\n", "<!-- c\n", "-->\n"};
    std::mt19937 rng(7);
    for (int dialect = 1; dialect <= 2; dialect++) {
        Options o;
        o.dialect = dialect;
        HTEXT t = md_text("start\n", o);
        for (int step = 0; step < 1500; step++) {
            const int64_t len = text_len(t);
            if (len > 20 && rng() % 3 == 0) {
                const int64_t at = int64_t(rng() % uint32_t(len));
                const int64_t n = std::min<int64_t>(1 + rng() % 12, len - at);
                text_setcur(t, at);
                text_delete(t, n);
            } else {
                text_setcur(t, int64_t(rng() % uint32_t(len + 1)));
                text_insert(t, snippets[rng() % (sizeof snippets / sizeof *snippets)], 0);
            }
            const int64_t lines = text_linetabcount(t) > 0 ? text_linenumof(t, text_len(t)) : 1;
            for (int k = 0; k < 3; k++) md_line_attrs(t, 1 + int64_t(rng() % uint32_t(lines)));
            HTEXT f = md_text(text_string(t), o);
            for (int64_t n = 1;; n++) {
                const LINEREC* a = md_line_attrs(t, n);
                const LINEREC* b = md_line_attrs(f, n);
                // Only an empty last record may stand in one table and not in the other.
                if (!a || !b) {
                    const LINEREC* c = a ? a : b;
                    ASSERT_TRUE(!c || linerec_len(c) == 0) << "line " << n;
                    break;
                }
                ASSERT_EQ(md_line_code(a), md_line_code(b)) << "step " << step << " line " << n;
                ASSERT_EQ(md_block_code(a), md_block_code(b)) << "step " << step << " line " << n;
                ASSERT_EQ(md_line_flags(a) & ~MDF_REMSECT, md_line_flags(b) & ~MDF_REMSECT)
                    << "step " << step << " line " << n << "\n" << text_string(t) << dump(t) << dump(f);
            }
            text_free(f);
        }
        text_free(t);
    }
}

// Block trees built from our words against pandoc's CommonMark reader, in the plain dialect;
// the places where the rules knowingly differ are listed with both trees in known-diffs.tsv.
TEST_F(MdBlock, BlockTreesAgainstCommonMark) {
    if (system("pandoc --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "pandoc is not installed";
    namespace fs = std::filesystem;
    const fs::path data = fs::path(VV_TEST_DATA) / "markdown";
    const fs::path out = fs::temp_directory_path() / ("mdtree-" + std::to_string(getpid()));
    fs::create_directories(out);
    std::string args;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(data / "corpus")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& md : files) {
        std::ifstream in(md);
        std::stringstream ss;
        ss << in.rdbuf();
        Options o;
        o.dialect = 1;
        HTEXT t = md_text(testcp932::from_utf8(ss.str()), o);
        const fs::path words = out / (md.stem().string() + ".words");
        std::ofstream w(words);
        for (int64_t n = 1; const LINEREC* r = md_line_attrs(t, n); n++) {
            if (linerec_len(r) == 0) break;
            w << hex(md_line_code(r)) << " " << hex(md_block_code(r)) << " " << hex(md_line_flags(r)) << "\n";
        }
        text_free(t);
        args += " '" + md.string() + "' '" + words.string() + "'";
    }
    const std::string cmd = "python3 '" + (fs::path(VV_TEST_DATA).parent_path() / "markdown" / "md_tree.py").string() +
                            "' '" + (data / "known-diffs.tsv").string() + "'" + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string report;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) report += buf;
    const int rc = pclose(p);
    fs::remove_all(out);
    EXPECT_EQ(rc, 0) << report;
}

}  // namespace
