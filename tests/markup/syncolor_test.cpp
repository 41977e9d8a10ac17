// The line colouring engine: claims and rule order, regions over lines, preprocessor
// blocks, the incremental steps against colouring from scratch, and the timer's rhythm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/synfixture.h"
#include "markup/synhl.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "hostsys/queuefixture.h"

using namespace syntest;

namespace {

constexpr uint32_t LANG_C = 3, LANG_PYTHON = 1010393258;

class SynColorTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

// Per text line, "x" where the line shows the colour of the rule of the index, "." elsewhere
// (line breaks left out).
std::vector<std::string> masks(const ColorView& cv, int index) {
    const std::string b = bytes_of(cv.v->text);
    std::string m(b.size(), '.');
    for (int64_t n = 1; n <= cv.rows(); n++)
        for (auto [s, e] : shown(cv.v, cv.row(n), index))
            for (int64_t i = s; i < e && i < int64_t(m.size()); i++) m[size_t(i)] = 'x';
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < b.size(); i++) {
        if (b[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (b[i] != '\r') {
            cur += m[i];
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// The start states of the first row of each text line.
std::vector<int> start_states(const ColorView& cv) {
    std::vector<int> out;
    for (int64_t n = 1; n <= cv.rows(); n++)
        if ((cv.row(n)->flags & DLF_HEAD) && cv.row(n)->len) out.push_back(syn_start_state(cv.row(n)));
    return out;
}

std::vector<int> end_states(const ColorView& cv) {
    std::vector<int> out;
    for (int64_t n = 1; n <= cv.rows(); n++)
        if ((cv.row(n)->flags & DLF_HEAD) && cv.row(n)->len) out.push_back(syn_end_state(cv.row(n)));
    return out;
}

struct Colored {
    ColorView cv;
    HTEXT rec;
    Colored(const std::string& text, uint32_t language, int wrap = 0) : cv(text, wrap), rec(factory_record(language)) {
        cv.rules(rec);
        cv.color_all();
    }
    Colored(const std::string& text, const std::string& lines) : cv(text, 0), rec(rule_record(lines)) {
        cv.rules(rec);
        cv.color_all();
    }
    ~Colored() { text_free(rec); }
    int index(uint32_t kind) const { return rule_index(cv.v, kind); }
    std::vector<std::string> mask(uint32_t kind, int nth = 0) const {
        int i = -1;
        for (COLORRULE* r = cv.v->rules; r; r = r->next)
            if (r->kind == kind && nth-- == 0) {
                i = r->index;
                break;
            }
        return masks(cv, i);
    }
};

using Lines = std::vector<std::string>;

TEST_F(SynColorTest, CommentsAndStrings) {
    {
        SCOPED_TRACE("slash, asterisk, slash");
        Colored c("/*/ x\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{"xxx.."});
        EXPECT_EQ(end_states(c.cv), std::vector<int>{0});
    }
    {
        SCOPED_TRACE("a second opener inside a comment");
        Colored c("/* a /* b */ c\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{"xxxxxxxxxxxx.."});
    }
    {
        SCOPED_TRACE("a string listed before an include comment keeps its colour");
        Colored c("/* \"s\" */ x\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_QUOTED, 1), Lines{"...xxx....."});
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{"xxx...xxx.."});
    }
    {
        SCOPED_TRACE("an unterminated double quote leaves the rest to later rules");
        Colored c("a \"b 'c' /* d */\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_QUOTED, 1), Lines{"................"});
        EXPECT_EQ(c.mask(RULE_QUOTED, 0), Lines{".....xxx........"});
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{".........xxxxxxx"});
    }
    {
        SCOPED_TRACE("line comments, and a comment open at the line end");
        Colored c("x // a /* b\ny /* c\nd */ e\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_C_COMMENT), (Lines{"..xxxxxxxxx", "..xxxx", "xxxx.."}));
        EXPECT_EQ(end_states(c.cv), (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(start_states(c.cv), (std::vector<int>{0, 0, 0}));
        EXPECT_TRUE(c.cv.row(3)->flags & DLF_COLOR);
    }
}

TEST_F(SynColorTest, HighlightByRuleOrder) {
    const std::string text = "/* find */ find\n";
    {
        Colored c(text, LANG_C);
        ASSERT_EQ(syn_set_highlight(c.cv.v, "find", 0), 1);
        c.cv.color_all();
        for (int64_t n = 1; n <= c.cv.rows(); n++) syn_color_row(c.cv.v, n);
        EXPECT_EQ(c.mask(RULE_HIGHLIGHT), Lines{"...xxxx....xxxx"});
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{"xxx....xxx....."});
    }
    {
        Colored c(text, "USE=\"1\" colsty=\"23521\" COL=\"0\" OP=\"remc\" ATR=\"0\" OPT=\"inc \"\r\n"
                        "USE=\"1\" colsty=\"1157325524\" COL=\"0\" OP=\"search\" ATR=\"0\" \r\n");
        ASSERT_EQ(syn_set_highlight(c.cv.v, "find", 0), 1);
        for (int64_t n = 1; n <= c.cv.rows(); n++) syn_color_row(c.cv.v, n);
        EXPECT_EQ(c.mask(RULE_HIGHLIGHT), Lines{"...........xxxx"});
        EXPECT_EQ(c.mask(RULE_C_COMMENT), Lines{"xxxxxxxxxx....."});
    }
}

// The factory rules written as expressions: numbers and directive lines of C, the quote
// lines of mail, Perl's POD blocks and variables, a block comment opened by its group.
TEST_F(SynColorTest, FactoryExpressionRules) {
    constexpr uint32_t LANG_CSS = 4591, LANG_MAIL = 18344, LANG_PERL = 753636, LANG_VERILOG = 1339509859;
    {
        SCOPED_TRACE("C: numbers, not inside a word; directive lines to their end");
        Colored c("#include <stdio.h>\nint a = 10 + 0x1F;\n  #define N 3\nx = a1;\n", LANG_C);
        EXPECT_EQ(c.mask(RULE_TO_EOL), (Lines{"xxxxxxxxxxxxxxxxxx", "..................", "xxxxxxxxxxxxx", "......."}));
        EXPECT_EQ(c.mask(RULE_REGEX, 0), (Lines{"..................", ".............xxxx.", ".............", "......."}));
        EXPECT_EQ(c.mask(RULE_REGEX, 1), (Lines{"..................", "........xx........", ".............", "......."}));
    }
    {
        SCOPED_TRACE("Verilog directive lines");
        Colored c("  'define W 8\nwire [7:0] w;\n", LANG_VERILOG);
        EXPECT_EQ(c.mask(RULE_TO_EOL), (Lines{"xxxxxxxxxxxxx", "............."}));
    }
    {
        SCOPED_TRACE("mail: quotes and notes at the line start only");
        Colored c(cfg_u8("> quoted\nplain > no\n＞ full\n# note\n"), LANG_MAIL);
        EXPECT_EQ(c.mask(RULE_TO_EOL, 0), (Lines{"xxxxxxxx", "..........", "xxxxxxx", "......"}));
        EXPECT_EQ(c.mask(RULE_TO_EOL, 1), (Lines{"........", "..........", ".......", "xxxxxx"}));
    }
    {
        SCOPED_TRACE("Perl: a POD block over lines, variables outside it");
        Colored c("my $x = 1;\n=comment\nsome pod\n=cut\nprint $x;\n", LANG_PERL);
        EXPECT_EQ(c.mask(RULE_REGION), (Lines{"..........", "xxxxxxxx", "xxxxxxxx", "xxxx", "........."}));
        EXPECT_EQ(c.mask(RULE_REGEX), (Lines{"...xx.....", "........", "........", "....", "......xx."}));
        int region = 0;
        for (COLORRULE* r = c.cv.v->rules; r && !region; r = r->next)
            if (r->kind == RULE_REGION) region = r->region;
        ASSERT_GT(region, 0);
        // Open after its first line, closed by the line that ends it.
        EXPECT_EQ(end_states(c.cv), (std::vector<int>{0, region, 0, 0, 0}));
        EXPECT_EQ(start_states(c.cv), (std::vector<int>{0, 0, region, 0, 0}));
    }
    {
        SCOPED_TRACE("CSS: the comment starts at its group, not at the byte before it");
        Colored c("a { } /* c */\n/* d\ne */ b\n", LANG_CSS);
        EXPECT_EQ(c.mask(RULE_REGION), (Lines{"......xxxxxxx", "xxxx", "xxxx.."}));
    }
}

TEST_F(SynColorTest, PreprocessorBlocks) {
    struct CASE {
        const char* text;
        std::vector<int> starts, ends;
    };
    const CASE cases[] = {
        {"#if 0\na\n#else\nb\n#endif\nc\n", {0, 8, 0, 0, 0, 0}, {8, 0, 14, 0, 15, 0}},
        {"#if 0\n#if 1\nx\n#endif\ny\n#endif\nz\n", {0, 8, 8, 8, 8, 0, 0}, {8, 9, 0, 15, 0, 15, 0}},
        {"  #ifdef X\n#elif defined(Y)\n#if !0\n#ifndef Z\n", {0, 0, 8, 8}, {10, 11, 9, 10}},
        {"#if TRUE\n#if false\nq\n", {0, 0, 8}, {9, 8, 0}},
        // The tenth conditional is pushed, the eleventh is not: its "endif" pops the tenth, so
        // "b" is active again.
        {"#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 1\n#if 0\n#if 1\na\n#endif\nb\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}, {9, 9, 9, 9, 9, 9, 9, 9, 9, 8, 9, 0, 15, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        Colored k(c.text, LANG_C);
        EXPECT_EQ(start_states(k.cv), c.starts);
        EXPECT_EQ(end_states(k.cv), c.ends);
    }
}

TEST_F(SynColorTest, PythonTripleQuotes) {
    Colored c("x = 1\n  '''\ndoc ''' here\n'''\ny\n", LANG_PYTHON);
    int region = 0;
    for (COLORRULE* r = c.cv.v->rules; r; r = r->next)
        if (r->kind == RULE_TRIPLE_QUOTE) region = r->region;
    ASSERT_GT(region, 0);
    EXPECT_EQ(end_states(c.cv), (std::vector<int>{0, region + 1, 0, 0, 0}));
    EXPECT_EQ(start_states(c.cv), (std::vector<int>{0, 0, region + 1, 0, 0}));
    EXPECT_TRUE(c.cv.row(4)->flags & DLF_COLOR);
    EXPECT_EQ(c.mask(RULE_TRIPLE_QUOTE), (Lines{".....", "xxxxx", "xxxxxxxxxxxx", "xxx", "."}));
}

TEST_F(SynColorTest, DeletingTheOpenerRecolours) {
    Colored c("a /* b\nc\nd */ e\nf\n", LANG_C, 3);
    EXPECT_EQ(c.mask(RULE_C_COMMENT), (Lines{"..xxxx", "x", "xxxx..", "."}));
    int64_t closing = 0;
    for (int64_t n = 1; n <= c.cv.rows(); n++)
        if (c.cv.row(n)->flags & DLF_COLOR) closing = closing ? closing : n;
    ASSERT_GT(closing, 0);
    c.cv.edit(2, 2, "");
    c.cv.color_all();
    EXPECT_EQ(c.mask(RULE_C_COMMENT), (Lines{"....", ".", "......", "."}));
    for (int64_t n = 1; n <= c.cv.rows(); n++) EXPECT_FALSE(c.cv.row(n)->flags & DLF_COLOR) << n;
}

// Start and end state of every row, for failure messages.
std::string dump(const ColorView& cv) {
    std::string s;
    for (int64_t n = 1; n <= cv.rows(); n++) {
        const DISPLINE* d = cv.row(n);
        s += std::to_string(n) + ":" + std::to_string(syn_start_state(d)) + "/" + std::to_string(syn_end_state(d)) +
             ((d->flags & DLF_COLOR) ? "c" : "") + ((d->flags & DLF_HEAD) ? "h " : " ");
    }
    return s;
}

// After every random edit the rows coloured step by step equal those of a fresh colouring.
TEST_F(SynColorTest, IncrementalEqualsFresh) {
    const std::string base =
        "#include <x.h>\n/* head\n * more */\nint a = 'q'; // tail\n#if 0\nchar *s = \"in \\\" q\";\n#else\n"
        "x /* one */ y \"two\" z\n#endif\nstatic int b; /* open\n   and on\n*/ int c;\n#if 1\n#if 0\nk\n#endif\n#endif\n"
        "while (a) { b = \"//\"; }\n";
    const char* const inserts[] = {"/*", "*/", "\"", "'", "\n", "#if 0\n", "#endif\n", "x", " ", "//"};
    ColorView cv(base, 5);
    HTEXT rec = factory_record(LANG_C);
    cv.rules(rec);
    cv.color_all();
    std::mt19937 rng(1234);
    for (int round = 0; round < 2500; round++) {
        std::string cur = bytes_of(cv.v->text);
        int64_t pos = cur.empty() ? 0 : int64_t(rng() % (cur.size() + 1));
        if (cur.size() > 900 || (rng() % 3 == 0 && !cur.empty())) {
            int64_t n = std::min<int64_t>(1 + rng() % 3, int64_t(cur.size()) - std::min<int64_t>(pos, int64_t(cur.size())));
            if (pos >= int64_t(cur.size())) pos = int64_t(cur.size()) - 1, n = 1;
            cv.edit(pos, n, "");
        } else {
            cv.edit(pos, 0, inserts[rng() % (sizeof inserts / sizeof inserts[0])]);
        }
        cv.color_all();
        ColorView fresh(bytes_of(cv.v->text), 5);
        fresh.rules(rec);
        fresh.color_all();
        ASSERT_EQ(cv.rows(), fresh.rows()) << round;
        for (int64_t n = 1; n <= cv.rows(); n++) {
            const DISPLINE* a = cv.row(n);
            const DISPLINE* b = fresh.row(n);
            uint32_t mask = DLF_HEAD | DLF_EOL | DLF_RUNS | DLF_COLOR | DLF_REGIONS;
            ASSERT_EQ(a->pos, b->pos) << round << " row " << n;
            ASSERT_EQ(a->flags & mask, b->flags & mask) << "round " << round << " row " << n << "\n" << bytes_of(cv.v->text)
                                                        << "\nsteps: " << dump(cv) << "\nfresh: " << dump(fresh);
            ASSERT_EQ(runs_of(a), runs_of(b)) << "round " << round << " row " << n << "\n" << bytes_of(cv.v->text);
        }
    }
    text_free(rec);
}

// ---- The colouring timer on the headless clock ----

class SynTimerTest : public queuetest::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        text_poolinit();
        startTick();
    }
};

int64_t coloured_rows(const ColorView& cv) {
    int64_t n = 0;
    for (int64_t r = 1; r <= cv.rows(); r++) n += (cv.row(r)->flags & DLF_RUNS) != 0;
    return n;
}

TEST_F(SynTimerTest, StepsOfAHundredRows) {
    std::string text;
    for (int i = 0; i < 250; i++) text += "int x" + std::to_string(i) + "; /* c */\n";
    ColorView cv(text);
    HTEXT rec = factory_record(LANG_C);
    cv.rules(rec);
    HWND w = CreateWindowEx(0, wndtest::W(u"Probe"), nullptr, 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(w);
    cv.v->hwnd = w;
    wndtest::log().hook = [&](HWND hw, uint32_t msg, uint64_t wp, int64_t) {
        if (hw == w && msg == WM_TIMER && wp == uint64_t(SYN_TIMER)) syn_color_step(cv.v);
    };
    auto interval = [&] {
        for (TIMERNODE* t = mac_timer_list; t; t = t->next)
            if (t->window == w && t->id == SYN_TIMER) return t->interval;
        return -1;
    };
    SetTimer(w, SYN_TIMER, SYN_STEP_BUSY_MS);
    EXPECT_EQ(coloured_rows(cv), 0);
    // A row not yet reached is coloured on demand.
    EXPECT_EQ(syn_color_row(cv.v, 240), 1);
    EXPECT_TRUE(cv.row(240)->flags & DLF_RUNS);
    EXPECT_EQ(syn_color_row(cv.v, 240), 0);
    pf::headless()->advance(100);
    EXPECT_EQ(coloured_rows(cv), 101);
    EXPECT_EQ(interval(), SYN_STEP_BUSY_MS);
    pf::headless()->advance(100);
    EXPECT_EQ(coloured_rows(cv), 201);
    pf::headless()->advance(100);
    EXPECT_EQ(coloured_rows(cv), 250);
    EXPECT_EQ(interval(), SYN_STEP_BUSY_MS);
    // The text is done: the next step finds nothing and idles.
    pf::headless()->advance(100);
    EXPECT_EQ(interval(), SYN_STEP_IDLE_MS);
    wndtest::log().hook = nullptr;
    cv.v->hwnd = nullptr;
    DestroyWindow(w);
    text_free(rec);
}

// ---- The plan's check: a C text in a view takes the C set through its text type ----

class SynViewTest : public TempConfigTest {};

TEST_F(SynViewTest, BlockCommentOverWrappedLines) {
    const std::string text =
        "int first = 1;\n"
        "char *s = \"a\"; /* the comment begins\n"
        "   and runs over a long middle line\n"
        "   and ends here */ int after;\n"
        "int last = 5;\n";
    ColorView cv(text, 6);
    cv.v->text->filename = strdup("/tmp/sample.c");
    cv.v->stylechoice = text_new();
    syn_build_rules(cv.v);
    ASSERT_TRUE(cv.v->rules);
    ASSERT_TRUE(cv.v->text->texttype);
    EXPECT_EQ(cv.v->text->dockind, 13);
    cv.color_all();
    int idx = rule_index(cv.v, RULE_C_COMMENT);
    ASSERT_GE(idx, 0);
    int64_t cs = int64_t(text.find("/*")), ce = int64_t(text.find("*/")) + 2;
    // Ranges without the line breaks: a row inside the comment shows it over its line end too.
    auto without_lf = [&](std::vector<std::pair<int64_t, int64_t>> r) {
        for (auto& x : r)
            while (x.second > x.first && text[size_t(x.second - 1)] == '\n') x.second--;
        std::erase_if(r, [](auto& x) { return x.second <= x.first; });
        return r;
    };
    int rows_in_comment = 0;
    for (int64_t n = 1; n <= cv.rows(); n++) {
        const DISPLINE* d = cv.row(n);
        int64_t s = int64_t(d->pos), e = s + int64_t(d->len);
        std::vector<std::pair<int64_t, int64_t>> want;
        if (std::max(s, cs) < std::min(e, ce)) want.push_back({std::max(s, cs), std::min(e, ce)}), rows_in_comment++;
        EXPECT_EQ(without_lf(shown(cv.v, d, idx)), without_lf(want)) << "row " << n << " [" << s << ", " << e << ")";
    }
    EXPECT_GT(rows_in_comment, 9);
}

}  // namespace

// ---- Against Pygments' C lexer ----

namespace {

struct PYGTOKEN {
    char kind;
    int64_t start, end;
};

std::string read_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    std::string s;
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

std::vector<std::string> headers(size_t count) {
    std::vector<std::string> all;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->path().extension() != ".h" || it->file_size(ec) > 200000) continue;
        all.push_back(it->path().string());
    }
    std::sort(all.begin(), all.end());
    std::vector<std::string> out;
    for (const std::string& p : all) {
        std::string s = read_file(p);
        if (s.empty() || std::any_of(s.begin(), s.end(), [](char c) { return uint8_t(c) >= 0x80 || c == '\r' || c == 0; }))
            continue;
        out.push_back(p);
        if (out.size() == count) break;
    }
    return out;
}

std::map<std::string, std::vector<PYGTOKEN>> pygments(const std::vector<std::string>& files) {
    std::map<std::string, std::vector<PYGTOKEN>> out;
    std::string cmd = "/usr/bin/python3 '" + std::string(VV_SOURCE_DIR) + "/tests/markup/data/pyg_c.py' ranges";
    for (const std::string& f : files) cmd += " '" + f + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[4096];
    std::vector<PYGTOKEN>* cur = nullptr;
    while (fgets(line, sizeof line, p)) {
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        if (l.rfind("F ", 0) == 0) {
            cur = &out[l.substr(2)];
            continue;
        }
        PYGTOKEN t{};
        if (cur && sscanf(l.c_str(), "%c %ld %ld", &t.kind, &t.start, &t.end) == 3) cur->push_back(t);
    }
    pclose(p);
    return out;
}

}  // namespace

TEST_F(SynColorTest, AgreesWithPygmentsOnHeaders) {
    if (!std::filesystem::exists("/usr/bin/python3") || system("/usr/bin/python3 -c 'import pygments' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pygments is not installed (scripts/deps installs it)";
    std::vector<std::string> files = headers(300);
    ASSERT_GE(files.size(), 200u);
    std::map<std::string, std::vector<PYGTOKEN>> pyg = pygments(files);
    ASSERT_EQ(pyg.size(), files.size());
    HTEXT rec = factory_record(LANG_C);
    std::map<std::string, int> reasons;
    int64_t compared = 0;
    for (const std::string& path : files) {
        std::string text = read_file(path);
        ColorView cv(text);
        cv.rules(rec);
        cv.color_all();
        int ccomment = rule_index(cv.v, RULE_C_COMMENT);
        std::vector<int> strings;
        for (COLORRULE* r = cv.v->rules; r; r = r->next)
            if (r->kind == RULE_QUOTED) strings.push_back(r->index);
        std::string ours(text.size(), '.'), theirs(text.size(), '.');
        std::vector<int> owner(text.size(), -1);  // the index of the rule whose colour the byte shows
        std::vector<bool> skip(text.size(), false);
        for (int64_t n = 1; n <= cv.rows(); n++) {
            const DISPLINE* d = cv.row(n);
            for (const RUN& r : runs_of(d))
                for (int64_t i = r.start; i < r.start + r.len; i++) owner[size_t(int64_t(d->pos) + i)] = r.index;
            for (auto [s, e] : shown(cv.v, d, ccomment))
                for (int64_t i = s; i < e; i++) ours[size_t(i)] = 'C', owner[size_t(i)] = ccomment;
            for (int si : strings)
                for (auto [s, e] : shown(cv.v, d, si))
                    for (int64_t i = s; i < e; i++) ours[size_t(i)] = 'S';
            if (syn_start_state(d) == SYNPP_INACTIVE)
                for (uint64_t i = d->pos; i < d->pos + d->len; i++) skip[size_t(i)] = true;
        }
        for (const PYGTOKEN& t : pyg[path])
            for (int64_t i = t.start; i < t.end && i < int64_t(text.size()); i++) {
                if (t.kind == 'P') skip[size_t(i)] = true;
                else theirs[size_t(i)] = t.kind;
            }
        // Preprocessor lines (with their continuations) and lines Pygments lexes as such.
        size_t ls = 0;
        bool cont = false;
        while (ls < text.size()) {
            size_t le = text.find('\n', ls);
            if (le == std::string::npos) le = text.size();
            size_t fb = text.find_first_not_of(" \t", ls);
            bool directive = cont || (fb < le && text[fb] == '#');
            bool anyskip = false;
            for (size_t i = ls; i < le; i++) anyskip = anyskip || skip[i];
            if (directive || anyskip)
                for (size_t i = ls; i <= le && i < text.size(); i++) skip[i] = true;
            cont = directive && le > ls && text[le - 1] == '\\';
            ls = le + 1;
        }
        for (size_t i = 0; i < text.size(); i++) {
            if (skip[i] || text[i] == '\n') continue;
            compared++;
            if (ours[i] == theirs[i]) continue;
            // A stretch of disagreement, explained by a rule or not.
            size_t j = i;
            while (j < text.size() && !skip[j] && text[j] != '\n' && ours[j] != theirs[j] && ours[j] == ours[i] &&
                   theirs[j] == theirs[i])
                j++;
            size_t lstart = text.rfind('\n', i);
            lstart = lstart == std::string::npos ? 0 : lstart + 1;
            size_t lend = text.find('\n', i);
            std::string line = text.substr(lstart, (lend == std::string::npos ? text.size() : lend) - lstart);
            // Rules claim in list order and the comment rule only colours what is left: a
            // string or a link inside a comment keeps the colour of its earlier rule.
            bool earlier = theirs[i] == 'C' && owner[i] >= 0 && owner[i] < ccomment;
            if (earlier) {
                reasons[ours[i] == 'S' ? "string inside a comment" : "link inside a comment"]++;
            } else {
                reasons["unexplained"]++;
                ADD_FAILURE() << path << " ours " << ours[i] << " theirs " << theirs[i] << " at " << i << ": [" << line << "]";
            }
            i = j - 1;
        }
    }
    std::printf("compared %ld bytes of %zu headers;", long(compared), files.size());
    for (auto& [k, n] : reasons) std::printf(" %s: %d stretches;", k.c_str(), n);
    std::printf("\n");
    EXPECT_GT(compared, 1000000);
    text_free(rec);
}
