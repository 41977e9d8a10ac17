// Block structure of program lines: the scanner's counts on the lines that trip it (strings,
// comments, escapes, directives, the text's last line), false conditions, the literal test, and
// the four queries of every line of C headers and Python sources against blkscan_model.py, a
// model written from the rules alone.
#include "search/blkscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "view/ovw.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"

namespace {

constexpr uint16_t kC = 2 | BW_DQUOTE | BW_SQUOTE | BW_SLASH2 | BW_SLASHSTAR;

struct Doc {
    HTEXT t = nullptr;
    std::vector<const char*> lines;
    Doc(const std::string& s, uint16_t word) {
        t = text_new();
        text_addbytes(t, s.data(), int64_t(s.size()));
        t->blockword = word;
        const char* p = text_cstr(t);
        // The place after a final line break is a line of its own, an empty one.
        for (; p; p = text_nextlineptr(t, p)) {
            index[p] = int(lines.size()) + 1;
            lines.push_back(p);
        }
    }
    ~Doc() { text_free(t); }
    // 1-based line number of a line pointer, 0 for none.
    int num(const char* p) const {
        auto it = index.find(p);
        return it == index.end() ? 0 : it->second;
    }
    std::map<const char*, int> index;
};

class BlkScanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chr_init(); }
};

}  // namespace

TEST_F(BlkScanTest, BraceCountsByLine) {
    struct Case {
        const char* line;
        int opens, closes;  // mode 3
        bool opener, closer;
    } cases[] = {
        {"} else {\n", 1, 1, true, true},
        {"f(\"{\"); g('{'); // {\n", 0, 0, false, false},
        {"a /* { */ b { c\n", 1, 0, true, false},
        {"x = '\\'' { \n", 1, 0, true, false},
        {"s = \"\\\"{\"; }\n", 0, 1, false, true},
        {"{ } }\n", 0, 1, false, true},
        {"{ {\n", 2, 0, true, false},
        {"{ last line without a break", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // The line is the second of its text, after a line that opens a comment it cannot see.
        Doc d(std::string("/* {\n") + c.line, kC);
        ASSERT_GE(d.lines.size(), 2u) << c.line;
        BLKSCAN r{};
        EXPECT_EQ(blk_scan_line(d.t, d.lines[1], &r, BLK_COUNT, nullptr), c.opens) << c.line;
        EXPECT_EQ(r.closes, c.closes) << c.line;
        EXPECT_EQ(blk_is_opener(d.t, d.lines[1]), c.opener ? 1 : 0) << c.line;
        EXPECT_EQ(blk_is_closer(d.t, d.lines[1]), c.closer ? 1 : 0) << c.line;
    }
}

TEST_F(BlkScanTest, FalseConditions) {
    struct Case {
        const char* line;
        int falsecond;
    } cases[] = {
        {"#if 0\n", 1}, {"#if 00\n", 1}, {"#if FALSE\n", 1}, {"#if false\n", 0}, {"#if 0x10\n", 1},
        {"#if 1\n", 0}, {"#if\t 0 // off\n", 1}, {"#ifdef X\n", 0}, {"#if FALSEHOOD\n", 0}, {"#if 0", 0},
    };
    for (const Case& c : cases) {
        Doc d(c.line, kC);
        EXPECT_EQ(blk_scan_line(d.t, d.lines[0], nullptr, BLK_FALSECOND, nullptr), c.falsecond) << c.line;
    }
}

TEST_F(BlkScanTest, DirectivesCloseAndReopen) {
    Doc d("#if A\n#if B\n#elif C\n#endif\n#else\nx\n#endif\n", kC);
    ASSERT_EQ(d.lines.size(), 8u);
    EXPECT_EQ(d.num(blk_find_end(d.t, d.lines[0], 0)), 5);    // the outer else, not the endif
    EXPECT_EQ(d.num(blk_find_end(d.t, d.lines[1], 0)), 3);    // the inner elif
    EXPECT_EQ(d.num(blk_find_end(d.t, d.lines[4], 0)), 7);
    EXPECT_EQ(d.num(blk_find_start(d.t, d.lines[6], 0)), 5);  // back from the endif to the else
    BLKSCAN r{};
    EXPECT_EQ(blk_scan_line(d.t, d.lines[4], &r, BLK_CLOSER, nullptr), 1);
    EXPECT_TRUE(r.flags_a & BS_PP_OPEN);
    blk_scan_line(d.t, d.lines[6], &r, BLK_CLOSER, nullptr);
    EXPECT_EQ(r.closes, 1);
    EXPECT_TRUE(r.flags_a & BS_PP_CLOSE);
}

TEST_F(BlkScanTest, IndentationKinds) {
    Doc py("def f():\n    x = 1\n    # note\n  # c\n    y = 2\n\nz\n", 5);
    EXPECT_EQ(blk_indent_cols(py.lines[2]), -1);
    EXPECT_EQ(blk_is_opener(py.t, py.lines[0]), 1);
    EXPECT_EQ(blk_is_opener(py.t, py.lines[2]), 0);  // "#" lines never open or close
    EXPECT_EQ(blk_is_closer(py.t, py.lines[3]), 0);
    EXPECT_EQ(blk_is_closer(py.t, py.lines[5]), 1);  // the blank line ends the block
    EXPECT_EQ(py.num(blk_find_end(py.t, py.lines[0], 0)), 6);
    EXPECT_EQ(blk_indent_cols("\t  x"), 10);
    EXPECT_EQ(blk_indent_cols(nullptr), 0);

    Doc tabs("a\n\t\tb\n\tc\nd\n", 1);
    EXPECT_EQ(blk_is_opener(tabs.t, tabs.lines[0]), 1);
    EXPECT_EQ(blk_is_closer(tabs.t, tabs.lines[2]), 1);
    EXPECT_EQ(blk_tab_depth(tabs.lines[1]), 2);
    EXPECT_EQ(tabs.num(blk_find_end(tabs.t, tabs.lines[1], BLKF_TABS)), 3);
    EXPECT_EQ(tabs.num(blk_find_start(tabs.t, tabs.lines[3], BLKF_CONTEXT)), 1);
    EXPECT_EQ(tabs.num(blk_find_end(tabs.t, tabs.lines[0], BLKF_CONTEXT)), 5);  // the empty last line

    Doc none("{\n}\n", 0);
    EXPECT_EQ(blk_is_opener(none.t, none.lines[0]), 0);
    EXPECT_EQ(blk_find_end(none.t, none.lines[0], 0), nullptr);
}

TEST_F(BlkScanTest, KeywordKinds) {
    // Kind 4: a trailing "if" is a modifier; "do" opens only when no class word came first.
    Doc rb("def f\n  x if y\n  while z do\n  end\nend\n", 4 | BW_HASH);
    EXPECT_EQ(blk_is_opener(rb.t, rb.lines[0]), 1);
    EXPECT_EQ(blk_is_opener(rb.t, rb.lines[1]), 0);
    EXPECT_EQ(blk_scan_line(rb.t, rb.lines[2], nullptr, BLK_COUNT, nullptr), 1);
    EXPECT_EQ(rb.num(blk_find_end(rb.t, rb.lines[0], 0)), 5);
    // Kind 6: "End If" closes, "Exit Sub" opens nothing, a quote ends the line.
    Doc vb("Sub A()\n If x Then\n Exit Sub ' Sub\n End If\nEnd Sub\n", 6);
    EXPECT_EQ(vb.num(blk_find_end(vb.t, vb.lines[0], 0)), 5);
    EXPECT_EQ(vb.num(blk_find_end(vb.t, vb.lines[1], 0)), 4);
    BLKSCAN r{};
    EXPECT_EQ(blk_scan_line(vb.t, vb.lines[2], &r, BLK_COUNT, nullptr), 0);
    EXPECT_TRUE(r.flags_a & BS_TAG1);
    // Kinds 2, 3, 7: "case" and "default" are declarations; "else" marks and clears the word bit.
    Doc c("case 1:\ndefault:\n} else if (x) {\n", kC);
    blk_scan_line(c.t, c.lines[0], &r, BLK_COUNT, nullptr);
    EXPECT_TRUE(r.flags_a & BS_DECL);
    blk_scan_line(c.t, c.lines[1], &r, BLK_COUNT, nullptr);
    EXPECT_TRUE(r.flags_a & BS_DECL);
    blk_scan_line(c.t, c.lines[2], &r, BLK_COUNT, nullptr);
    EXPECT_EQ(r.flags_b & BS_CLASS, 9);
    EXPECT_EQ(r.depth_at_kw, -1);
}

TEST_F(BlkScanTest, LiteralLengths) {
    struct Case {
        const char* lit;
        int ok;
    } cases[] = {{"\"\"", 0}, {"\"a\"", 0}, {"\"\\n\"", 0}, {"\"\x82\xA0\"", 0}, {"\"ab\"", 1}, {"\"\x82\xA0\x82\xA2\"", 1},
                 {"'xy'", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(blk_literal_long_enough(c.lit, int64_t(std::strlen(c.lit))), c.ok) << c.lit;
    Doc d("a = \"\" + \"xy\" + 'q' + \"\\\"z\";\nb\n", kC);
    OVWSTATE* o = static_cast<OVWSTATE*>(mem_zalloc(sizeof(OVWSTATE)));
    EXPECT_EQ(blk_scan_line(d.t, d.lines[0], nullptr, BLK_LITERALS, o), 0);
    ASSERT_TRUE(o->list);
    ASSERT_EQ(text_len(o->list), 32);
    uint64_t rec[4];
    std::memcpy(rec, text_cstr(o->list), sizeof rec);
    EXPECT_EQ(rec[0], 9u);
    EXPECT_EQ(rec[1], 4u);
    EXPECT_EQ(rec[2], 22u);
    EXPECT_EQ(rec[3], 5u);
    EXPECT_EQ(o->scan_ptr, d.lines[1]);
    ovw_free(o);
}

namespace {

std::vector<std::string> sample(const std::vector<std::string>& roots, const std::string& ext, size_t limit) {
    std::vector<std::string> out;
    for (const std::string& root : roots) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::end(it) && out.size() < limit;
             it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file(ec) && it->path().extension() == ext && it->file_size(ec) < 40000)
                out.push_back(it->path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string run_model(const std::string& path, int kind, uint16_t word) {
    const std::string cmd = "python3 '" + std::string(VV_SOURCE_DIR) + "/tests/search/blkscan_model.py' '" + path + "' " +
                            std::to_string(kind) + " " + std::to_string(word);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
    return out;
}

void compare_files(const std::vector<std::string>& files, uint16_t word) {
    ASSERT_FALSE(files.empty());
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Doc d(ss.str(), word);
        std::string ours;
        for (const char* p : d.lines) {
            ours += std::to_string(blk_is_opener(d.t, p)) + " " + std::to_string(blk_is_closer(d.t, p)) + " " +
                    std::to_string(d.num(blk_find_start(d.t, p, 0))) + " " + std::to_string(d.num(blk_find_end(d.t, p, 0))) +
                    "\n";
        }
        const std::string model = run_model(f, word & BW_KIND, word);
        if (ours == model) continue;
        std::istringstream a(ours), b(model);
        std::string la, lb;
        for (int n = 1;; n++) {
            const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
            if (!ga && !gb) break;
            if (la != lb || ga != gb) {
                ADD_FAILURE() << f << ":" << n << ": ours \"" << la << "\", model \"" << lb << "\"";
                break;
            }
        }
    }
}

}  // namespace

TEST_F(BlkScanTest, CHeadersAgreeWithTheModel) {
    compare_files(sample({"/usr/include/linux", "/usr/include/x86_64-linux-gnu/sys", "/usr/include"}, ".h", 16), kC);
}

TEST_F(BlkScanTest, PythonSourcesAgreeWithTheModel) {
    std::vector<std::string> roots;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/usr/lib", ec))
        if (e.path().filename().string().rfind("python3", 0) == 0) roots.push_back(e.path().string() + "/json");
    for (auto& e : std::filesystem::directory_iterator("/usr/lib", ec))
        if (e.path().filename().string().rfind("python3", 0) == 0) roots.push_back(e.path().string() + "/email");
    compare_files(sample(roots, ".py", 16), 5 | BW_SQUOTE);
}
