// Heading blocks against a model: random outlines written in dots, "#", TeX and HTML go through
// random block moves, shifts (tested first) and level changes, and after every step the text is
// the model's lines in that convention; a move down and back up restores the bytes; finding the
// next and previous heading agrees with a scan of the model. Then the edge cases as tables.
#include "markup/headblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "markup/headrule.h"
#include "tests/cp932.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "markup/textstyle.h"
#include "markup/heading.h"

namespace {

enum Conv { DOTS, HASH, TEX, HTML };
const char* const kConvName[] = {"dots", "#", "TeX", "HTML"};
const char* const kWords[] = {"title", "part", "chapter", "section", "subsection", "subsubsection"};

struct Line {
    int level;  // 0: body
    std::string title;
};

std::string render(const Line& l, Conv c) {
    if (!l.level) return l.title;
    switch (c) {
    case DOTS: return std::string(size_t(l.level), '.') + l.title;
    case HASH: return std::string(size_t(l.level), '#') + " " + l.title;
    case TEX: return std::string("\\") + kWords[l.level - 1] + "{" + l.title + "}";
    case HTML: {
        std::string n = std::to_string(l.level);
        return "<h" + n + ">" + l.title + "</h" + n + ">";
    }
    }
    return "";
}

std::string render(const std::vector<Line>& m, Conv c) {
    std::string s;
    for (const Line& l : m) s += render(l, c) + "\n";
    return s;
}

std::string contents(HTEXT t) {
    std::string s;
    for (int64_t i = 0; i < text_len(t); i++) s += t->buf[text_physpos(t, i)];
    return s;
}

HTEXT make(const std::string& s, Conv c) {
    HTEXT t = text_newstr(s.c_str());
    static const uint8_t kinds[] = {0, 14, 5, 1};
    t->notypeauto = 1;  // the kind set here decides
    t->dockind = kinds[c];
    return t;
}

// The logical start of line i (0-based).
int64_t line_pos(HTEXT t, size_t i) {
    int64_t p = 0;
    for (size_t k = 0; k < i; k++) p = text_nextlinelog(t, p);
    return p;
}
const char* line_ptr(HTEXT t, size_t i) { return text_physptr(t, text_physpos(t, line_pos(t, i))); }
int64_t phys_line(HTEXT t, size_t i) { return text_physpos(t, line_pos(t, i)); }

// The model's own answers, by a scan of its lines.
struct Model {
    std::vector<Line> lines;
    Conv conv;
    size_t n() const { return lines.size(); }
    int lv(size_t i) const { return i < n() ? lines[i].level : 0; }
    bool children(size_t i) const {
        for (size_t k = i + 1; k < n(); k++)
            if (lv(k)) return lv(k) > lv(i);
        return false;
    }
    // Line index of the next heading, n() for the end of the text, -1 for none.
    long next(size_t from, int limit, int flags) const {
        if (limit <= 0 || from >= n()) return -1;
        for (size_t k = from + 1; k < n(); k++) {
            int c = lv(k);
            if (c > 0 && c <= limit) return long(k);
            if ((flags & 8) && c > limit && children(k)) return long(k);
        }
        return (flags & 1) || conv == HTML ? -1 : long(n());
    }
    long prev(size_t from, int limit, int flags) const {
        if (limit <= 0) return -1;
        for (long k = long(from) - 1; k >= 0; k--) {
            int c = lv(size_t(k));
            if (!c) continue;
            if (flags & 4) {
                if (c < limit) return -1;
                if (c == limit && children(size_t(k))) return k;
                continue;
            }
            if (c <= limit) return k;
        }
        return -1;
    }
    bool move(size_t i, int flags) {
        int lvl = lv(i);
        if (!lvl) return false;
        long q = next(i, lvl, 0);
        if (q < 0) return false;
        long a;
        if (flags & OMB_UP) {
            a = -1;
            for (long k = long(i) - 1; k >= 0; k--) {
                int c = lv(size_t(k));
                if (!c) continue;
                if ((flags & OMB_SAMELEVEL) && c < lvl) break;
                if (c <= lvl) {
                    a = k;
                    break;
                }
            }
        } else {
            if ((flags & OMB_SAMELEVEL) && lv(size_t(q)) > 0 && lv(size_t(q)) < lvl) return false;
            a = next(size_t(q), lvl, 0);
        }
        if (a < 0) return false;
        if (flags & OMB_TEST) return true;
        std::vector<Line> block(lines.begin() + long(i), lines.begin() + q);
        lines.erase(lines.begin() + long(i), lines.begin() + q);
        long at = a > long(i) ? a - (q - long(i)) : a;
        lines.insert(lines.begin() + at, block.begin(), block.end());
        return true;
    }
    bool shift(size_t i, bool raise, bool test) {
        int lvl = lv(i);
        if (!lvl) return false;
        long q = next(i, lvl, 0);
        if (q < 0) return false;
        for (long k = long(i); k < q; k++) {
            int c = lv(size_t(k));
            if (!c) continue;
            int nl = raise ? c - 1 : c + 1;
            if (nl <= 0 || (nl > 6 && conv != DOTS)) return false;
            if (!test) lines[size_t(k)].level = nl;
        }
        return true;
    }
};

std::vector<Line> random_outline(std::mt19937& rng, Conv c) {
    std::vector<Line> m;
    int lines = 3 + int(rng() % 14);
    int maxl = c == DOTS ? 8 : 6;
    for (int i = 0; i < lines; i++) {
        bool head = rng() % 3 != 0;
        int lvl = head ? 1 + int(rng() % unsigned(maxl)) : 0;
        m.push_back({lvl, (head ? "T" : "body ") + std::to_string(i)});
    }
    return m;
}

bool detects(Conv c) {
    HTEXT t = make(render({{2, "x"}}, c), c);
    bool ok = outline_heading_level(t, 0, nullptr) == 2;
    text_free(t);
    return ok;
}

}  // namespace

class HeadBlockModel : public ::testing::TestWithParam<Conv> {
protected:
    static void SetUpTestSuite() {
        text_poolinit();
        chr_init();  // the source recognisers read the character classes
    }
};

TEST_P(HeadBlockModel, RandomOperationsKeepTheTextEqualToTheModel) {
    Conv c = GetParam();
    ASSERT_TRUE(detects(c)) << kConvName[c] << " headings are not detected";
    std::mt19937 rng(5601u + unsigned(c));
    for (int round = 0; round < 60; round++) {
        Model m{random_outline(rng, c), c};
        HTEXT t = make(render(m.lines, c), c);
        ASSERT_EQ(contents(t), render(m.lines, c));
        for (int step = 0; step < 25; step++) {
            size_t i = rng() % m.n();
            std::string before = contents(t);
            int op = int(rng() % 4);
            std::string what;
            if (op == 0) {
                int flags = int(rng() % 8) & (OMB_UP | OMB_TEST | OMB_SAMELEVEL);
                what = "move " + std::to_string(i) + " flags " + std::to_string(flags);
                bool want = m.move(i, flags);
                ASSERT_EQ(outline_move_block(t, line_ptr(t, i), flags), want ? 1 : 0) << what << "\n" << before;
                // Down and up again restores the bytes when the block passed one of its own level.
                if (want && !(flags & (OMB_UP | OMB_TEST))) {
                    size_t at = size_t(text_linenum(t, text_getcur(t)) - 1);
                    ASSERT_EQ(m.lv(at), m.lv(at)) << what;
                    Model back = m;
                    long prevhead = back.prev(at, back.lv(at), 0);
                    if (prevhead >= 0 && back.lv(size_t(prevhead)) == back.lv(at)) {
                        ASSERT_TRUE(back.move(at, OMB_UP));
                        ASSERT_EQ(outline_move_block(t, line_ptr(t, at), OMB_UP), 1) << what;
                        ASSERT_EQ(contents(t), before) << what << ": down then up";
                        ASSERT_TRUE(back.move(size_t(text_linenum(t, text_getcur(t)) - 1), 0));
                        ASSERT_EQ(outline_move_block(t, text_physptr(t, text_curphys(t)), 0), 1) << what;
                    }
                }
            } else if (op == 1) {
                bool raise = rng() % 2;
                what = std::string(raise ? "raise " : "lower ") + std::to_string(i);
                bool can = m.shift(i, raise, true);
                int flags = raise ? OSB_RAISE : 0;
                ASSERT_EQ(outline_shift_block(t, line_ptr(t, i), flags | OSB_TEST), can ? 1 : 0) << what << "\n" << before;
                ASSERT_EQ(contents(t), before) << what << ": a test changes nothing";
                if (can) {
                    m.shift(i, raise, false);
                    ASSERT_EQ(outline_shift_block(t, line_ptr(t, i), flags), 1) << what;
                    ASSERT_EQ(text_bol(t, text_getcur(t)), line_pos(t, i)) << what << ": the cursor";
                }
            } else if (op == 2) {
                int lvl = int(rng() % (c == DOTS ? 9u : 7u));
                what = "level " + std::to_string(lvl) + " at " + std::to_string(i);
                ASSERT_EQ(outline_set_level_at(t, line_ptr(t, i), lvl), 1) << what;
                m.lines[i].level = lvl;
            } else {
                // Finding agrees with the model's scan from every line.
                for (size_t k = 0; k < m.n(); k++)
                    for (int limit = 0; limit <= 7; limit++)
                        for (int flags : {0, 1, 8, 9}) {
                            long want = m.next(k, limit, flags);
                            int64_t p = outline_find_next(t, phys_line(t, k), limit, flags);
                            int64_t w = want < 0 ? -1 : want == long(m.n()) ? text_physpos(t, text_len(t)) : phys_line(t, size_t(want));
                            ASSERT_EQ(p, w) << "next from " << k << " limit " << limit << " flags " << flags << "\n" << before;
                            long wp = m.prev(k, limit, flags & 8 ? 4 : 0);
                            int64_t pp = outline_find_prev(t, phys_line(t, k), limit, flags & 8 ? 4 : 0);
                            ASSERT_EQ(pp, wp < 0 ? -1 : phys_line(t, size_t(wp))) << "prev from " << k << " limit " << limit << "\n" << before;
                        }
                continue;
            }
            ASSERT_EQ(contents(t), render(m.lines, c)) << what << "\nbefore:\n" << before;
        }
        text_free(t);
    }
}

INSTANTIATE_TEST_SUITE_P(Conventions, HeadBlockModel, ::testing::Values(DOTS, HASH, TEX, HTML),
                         [](const auto& info) { return std::string(info.param == HASH ? "hash" : kConvName[info.param]); });

namespace {

struct Edge : ::testing::Test {
    static void SetUpTestSuite() {
        text_poolinit();
        chr_init();  // the source recognisers read the character classes
    }
};

HTEXT doc(const char* s, uint8_t kind = 0) {
    HTEXT t = text_newstr(s);
    t->notypeauto = 1;
    t->dockind = kind;
    return t;
}

}  // namespace

// Moves at the ends of the text fail and change nothing; a last line without a break trades it
// with the line before, so that down and up again give the bytes back.
TEST_F(Edge, BlockMovesAtTheEnds) {
    struct Case {
        const char* text;
        size_t line;
        int flags;
        const char* want;  // null: refused
    } cases[] = {
        {".A\nx\n.B\n", 0, OMB_UP, nullptr},
        {".A\nx\n.B\n", 2, 0, nullptr},
        {".A\nx\n.B\ny\n", 0, 0, ".B\ny\n.A\nx\n"},
        {".A\n.B", 0, 0, ".B\n.A"},
        {".A\n.B", 1, OMB_UP, ".B\n.A"},
        {".A\r\n.B", 1, OMB_UP, ".B\r\n.A"},
        {"intro\n..A\n.B\n..C\n", 3, OMB_UP, "intro\n..A\n..C\n.B\n"},
        {"intro\n..A\n.B\n..C\n", 3, OMB_UP | OMB_SAMELEVEL, nullptr},  // a higher heading between
        {"..A\n.B\n..C\n", 0, OMB_SAMELEVEL, nullptr},
        {"..A\n.B\n..C\n", 0, 0, ".B\n..A\n..C\n"},
        {"body\n", 0, 0, nullptr},
        {"", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.text);
        SCOPED_TRACE(::testing::Message() << c.text << " line " << c.line << " flags " << c.flags);
        const char* p = text_len(t) ? line_ptr(t, c.line) : t->buf;
        EXPECT_EQ(outline_move_block(t, p, c.flags | OMB_TEST), c.want ? 1 : 0);
        EXPECT_EQ(contents(t), c.text);
        EXPECT_EQ(outline_move_block(t, p, c.flags), c.want ? 1 : 0);
        EXPECT_EQ(contents(t), c.want ? c.want : c.text);
        text_free(t);
    }
    EXPECT_EQ(outline_move_block(nullptr, nullptr, 0), 0);
}

TEST_F(Edge, FindingAtTheEndsAndInRecordTexts) {
    HTEXT t = doc(".A\nx\n..B\ny\n");
    const int64_t len = text_len(t);
    EXPECT_EQ(outline_find_next(t, 0, 1, 0), len);  // nothing after: the end of the text
    EXPECT_EQ(outline_find_next(t, 0, 1, 1), -1);
    EXPECT_EQ(outline_find_next(t, 0, 0, 0), -1);
    EXPECT_EQ(outline_find_next(t, len, 6, 0), -1);
    EXPECT_EQ(outline_find_next(t, -1, 6, 0), -1);
    EXPECT_EQ(outline_find_next(t, 0, 2, 0), 5);
    EXPECT_EQ(outline_find_next(t, 4, 2, 0), 5);  // from inside a line
    EXPECT_EQ(outline_find_prev(t, 5, 2, 0), 0);
    EXPECT_EQ(outline_find_prev(t, 0, 2, 0), -1);
    EXPECT_EQ(outline_find_prev(t, 5, 1, 4), 0);  // the heading has sub-headings
    EXPECT_EQ(outline_find_prev(t, 5, 2, 4), -1);  // a higher heading ends the search
    text_free(t);
    // A message: the search stops at the body.
    HTEXT m = doc(".Subject\nFrom: x\n\n.Body\ntext\n");
    m->recform = 1;
    int64_t body = text_physpos(m, int64_t(strlen(".Subject\nFrom: x\n\n")));
    EXPECT_EQ(outline_find_prev(m, text_physpos(m, text_len(m) - 1), 6, 0), body);
    EXPECT_EQ(outline_find_prev(m, body, 6, 0), -1);
    text_free(m);
}

// Shifting: a dot heading goes past 6, a test changes nothing, a block with a level-1 heading
// cannot be raised, and the last section of an HTML text has no end.
TEST_F(Edge, ShiftLimits) {
    HTEXT t = doc(".A\n......six\nx\n.B\n");
    EXPECT_EQ(outline_shift_block(t, line_ptr(t, 0), OSB_TEST), 1);
    EXPECT_EQ(contents(t), ".A\n......six\nx\n.B\n");
    EXPECT_EQ(outline_shift_block(t, line_ptr(t, 0), 0), 1);
    EXPECT_EQ(contents(t), "..A\n.......six\nx\n.B\n");
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_EQ(outline_shift_block(t, line_ptr(t, 3), OSB_RAISE | OSB_TEST), 0);
    EXPECT_EQ(outline_shift_block(t, line_ptr(t, 2), 0), 0);  // a body line has no block
    text_free(t);
}

// Level changes in the dot convention: tabs before the dots only under the type's option, and a
// change of more than 256 marks at once is refused.
TEST_F(Edge, DotLevels) {
    struct Case {
        const char* text;
        int headopt, level;
        const char* want;
    } cases[] = {
        {"title\n", 0, 3, "...title\n"},
        {"...title\n", 0, 1, ".title\n"},
        {"...title\n", 0, 0, "title\n"},
        {"\t..t\n", 1, 4, "\t....t\n"},
        {"\tt\n", 0, 2, "..\tt\n"},
        {"t\n", 0, 257, nullptr},
        {"t\n", 0, 256, nullptr},  // written below
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.text);
        t->headopt = c.headopt;
        std::string want = c.want ? c.want : c.level == 256 ? std::string(256, '.') + "t\n" : c.text;
        EXPECT_EQ(outline_set_level_at(t, t->buf, c.level), c.want || c.level == 256 ? 1 : 0) << c.text << c.level;
        EXPECT_EQ(contents(t), want) << c.text << c.level;
        text_free(t);
    }
    // Three hundred dots: the count of the line, not a capped level, is what changes.
    std::string many = std::string(300, '.') + "t\n";
    HTEXT t = doc(many.c_str());
    EXPECT_EQ(outline_set_level_at(t, t->buf, 2), 1);
    EXPECT_EQ(contents(t), "..t\n");
    text_free(t);
}

// The cursor keeps its place in the title; one inside the old mark goes to the title's start.
TEST_F(Edge, SetLevelKeepsTheCursorInTheTitle) {
    HTEXT t = doc("x\n..title\n");
    text_setcur(t, 6);  // "ti|tle"
    EXPECT_EQ(outline_set_level(t, 4), 1);
    EXPECT_EQ(contents(t), "x\n....title\n");
    EXPECT_EQ(text_getcur(t), 8);
    text_setcur(t, 3);  // inside the mark
    EXPECT_EQ(outline_set_level(t, 0), 1);
    EXPECT_EQ(contents(t), "x\ntitle\n");
    EXPECT_EQ(text_getcur(t), 2);
    text_free(t);
}

// The conventions of the other kinds, each from the table of its Part.
TEST_F(Edge, MarksOfEachKind) {
    struct Case {
        uint8_t kind;
        const char* text;
        int level;
        const char* want;  // null: refused, unchanged
    } cases[] = {
        {1, "<h2>Title</h2>\n", 0, "Title\n"},
        {1, "<H2 class=a>Title</H2>\n", 3, "<h3>Title</h3>\n"},
        {1, "Title\n", 1, "<h1>Title</h1>\n"},
        {1, "<h2>Title</h2>\n", 7, nullptr},
        {5, "plain\n", 3, "\\chapter{plain}\n"},
        {5, "  plain\n", 6, "  \\subsubsection{plain}\n"},
        {5, "\\section{Title}\n", 0, "Title\n"},
        {5, "\\section{Title} more\n", 2, "\\part{Title} more\n"},
        {5, "\\end{document}\n", 2, nullptr},
        {5, "plain\n", 7, nullptr},
        {14, "#### Title\n", 2, "## Title\n"},
        {14, "## Title\n", 5, "##### Title\n"},
        {14, "## Title\n", 0, "Title\n"},
        {14, "Title\n", 2, "## Title\n"},
        {14, ">## Title\n", 1, "># Title\n"},
        {14, "> ## Title\n", 1, "# > ## Title\n"},  // a blank after the quote: no heading
        {22, "plain\n", 1, "# plain\n"},
    };
    for (const Case& c : cases) {
        HTEXT probe = doc(c.kind == 1 ? "<h2>x</h2>\n" : c.kind == 5 ? "\\part{x}\n" : "## x\n", c.kind);
        bool detected = outline_heading_level(probe, 0, nullptr) == 2;
        text_free(probe);
        if (!detected) continue;  // the kind's detection is not in this build
        HTEXT t = doc(c.text, c.kind);
        EXPECT_EQ(outline_set_level_at(t, t->buf, c.level), c.want ? 1 : 0) << c.text << " " << c.level;
        EXPECT_EQ(contents(t), c.want ? c.want : c.text) << int(c.kind) << " " << c.level;
        text_free(t);
    }
}

// Inline heading tags: the tags before the title go, the level's tag comes in.
TEST_F(Edge, InlineTagMarks) {
    TEXTSTYLE tags{};
    tags.flags = 3u << STYLEF_SYNTAX_SHIFT;
    struct Case {
        const char* text;
        int level;
        const char* want;
    } cases[] = {
        {"\x1F#!H\x1D=2\x1ETitle\n", 4, "\x1F#!H\x1D=4\x1ETitle\n"},
        {"\x1FH\x1D=1\x1ETitle\n", 0, "Title\n"},
        {"Title\n", 3, "\x1F#!H\x1D=3\x1ETitle\n"},
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.text);
        t->style = &tags;
        EXPECT_EQ(outline_set_level_at(t, t->buf, c.level), 1) << c.level;
        EXPECT_EQ(contents(t), c.want) << c.level;
        EXPECT_EQ(outline_heading_level(t, text_physpos(t, 0), nullptr), c.level);
        t->style = nullptr;
        text_free(t);
    }
}

TEST_F(Edge, TexCommandWords) {
    HTEXT t = doc("");
    for (int level = 0; level <= 7; level++) {
        text_setcur(t, text_len(t));
        EXPECT_EQ(outline_tex_command(t, level), level >= 1 && level <= 6 ? 1 : 0);
    }
    EXPECT_EQ(contents(t), "titlepartchaptersectionsubsectionsubsubsection");
    text_free(t);
    EXPECT_EQ(outline_view_block_mode(nullptr), 0);
}

// Heading rules: the rule of the new level writes its own mark after the line is cut to its
// title; a rule that reads no mark of its own (an expression, a recogniser without one, an
// empty rule) refuses and leaves the line alone.
TEST_F(Edge, RuleMarks) {
    using testcp932::from_utf8;
    const char* const rules[] = {"◆", "^C関数定義", "^シナリオ", "^msghdr", "^def[ ]+([a-z]+)", "^JS関数定義"};
    auto typed = [&](const std::string& text, bool sixth = true) {
        HTEXT t = text_newstr(from_utf8(text).c_str());
        t->texttype = rec_new();
        for (uint32_t k = 0; k < 6; k++)
            if (sixth || k != 5) rec_settext(t->texttype, HEADRULE_KEY1 + k, from_utf8(rules[k]).c_str());
        t->headpatmode = 1;  // with a type of its own the text reads its headings by the rules
        return t;
    };
    struct Case {
        const char* text;  // UTF-8
        int level;
        const char* want;  // null: refused, unchanged
        bool sixth = true;
    } cases[] = {
        {"Title\n", 1, "◆Title\n"},
        {"◆Title\n", 2, "static int Title(void)\n"},
        {"static int foo(void)\n", 1, "◆foo\n"},
        {"static int foo(void)\n", 0, "foo\n"},
        {"◆Title\n", 3, "○Title\n"},
        {"○場面\n", 1, "◆場面\n"},
        {"Title\n", 4, "\x08<mh>Title\n"},
        {"\x08<mh>\n", 1, "◆\n"},  // a marker line's title is the marker, which goes
        {"\x08<mh>\n", 4, "\x08<mh>\n"},
        {"def run(x):\n", 1, "◆run\n"},
        {"◆Title\n", 0, "Title\n"},
        {"◆Title\n", 5, nullptr},  // an expression
        {"◆Title\n", 6, nullptr},  // a recogniser with no mark of its own
        {"◆Title\n", 6, nullptr, false},  // no rule
        {"◆Title\n", 7, nullptr},
    };
    for (const Case& c : cases) {
        HTEXT t = typed(c.text, c.sixth);
        ASSERT_TRUE(outline_uses_rules(t));
        const std::string want = from_utf8(c.want ? c.want : c.text);
        EXPECT_EQ(outline_set_level_at(t, t->buf, c.level), c.want ? 1 : 0) << c.text << " " << c.level;
        EXPECT_EQ(contents(t), want) << c.text << " " << c.level;
        if (c.want && c.level && c.level <= 6)
            EXPECT_EQ(outline_heading_level(t, text_physpos(t, 0), nullptr), c.level) << "read back: " << c.want;
        text_free(t);
    }
    // A block lowered through the rules: each heading takes the mark of the level below.
    HTEXT t = typed("◆A\nbody\nstatic int b(void)\n◆C\n");
    ASSERT_EQ(outline_shift_block(t, t->buf, OSB_TEST), 1);
    ASSERT_EQ(outline_shift_block(t, t->buf, 0), 1);
    EXPECT_EQ(contents(t), from_utf8("static int A(void)\nbody\n○b\n◆C\n"));
    text_free(t);
}
