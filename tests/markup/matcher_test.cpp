// The advanced search: pattern lists from the conditions, the matcher's tree of levels (siblings
// alternatives, followers further conditions), its summary and messages, header patterns, and
// the walk from paragraph to paragraph, against a Python model on a Japanese document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/chr.h"
#include "edit/filter.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "markup/cond.h"
#include "tests/cp932.h"
#include "tests/edit/editfixture.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/fold.h"

namespace {

namespace fs = std::filesystem;

std::string body(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }
std::string sj(const std::string& utf8) { return testcp932::from_utf8(utf8); }

struct Pat {
    int level;
    std::string find;  // UTF-8
    uint32_t mode = 0;
    uint32_t flags = 0;
    int msghdr = 0;
};

// One pattern line in the attribute-list form.
std::string pattern_line(const Pat& p) {
    HTEXT r = text_new();
    if (p.level) rec_setint(r, SCF_LEVEL, p.level);
    if (!p.find.empty()) rec_settext(r, SCF_FIND, sj(p.find).c_str());
    if (p.flags) rec_setint(r, SCF_FFIND, int32_t(p.flags));
    if (p.mode) rec_setint(r, SCF_FFINDM, int32_t(p.mode));
    if (p.msghdr) rec_setint(r, SCF_MSGHDR, p.msghdr);
    HTEXT a = rec_toattrs(r, REC_BODY);
    std::string s = body(a);
    text_free(a);
    text_free(r);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A conditions record whose FINDH holds the list.
HTEXT cond_of(const std::vector<Pat>& pats) {
    std::string list;
    for (const Pat& p : pats) list += pattern_line(p) + "\r\n";
    HTEXT form = search_join_lines(list.data(), int64_t(list.size()));
    HTEXT c = text_new();
    rec_setraw(c, SCF_FINDH, body(form).c_str());
    text_free(form);
    return c;
}

HTEXT matcher_of(const std::vector<Pat>& pats) {
    HTEXT c = cond_of(pats);
    HTEXT m = search_new_matcher(c);
    text_free(c);
    return m;
}

// Whether the whole of the (UTF-8) string matches, as one paragraph.
int query(HTEXT m, const std::string& utf8) {
    HTEXT t = text_newstr(sj(utf8).c_str());
    int r = int(tobj_query(m, MATCHER_QUERY, reinterpret_cast<intptr_t>(t)));
    text_free(t);
    return r;
}

class Matcher : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

TEST_F(Matcher, TheTreeOfLevels) {
    struct Case {
        const char* name;
        std::vector<Pat> pats;
        std::vector<std::pair<const char*, int>> paras;
    };
    const Case cases[] = {
        {"siblings are alternatives, followers must hold too",
         {{0, "猫"}, {1, "橋"}, {1, "犬"}, {0, "辞書"}},
         {{"猫と橋", 1}, {"猫と犬", 1}, {"橋と辞書", 1}, {"辞書", 1}, {"猫だけ", 0}, {"橋と犬", 0}, {"", 0}}},
        {"a chain of three", {{0, "A"}, {1, "B"}, {2, "C"}}, {{"A B C", 1}, {"C B A", 1}, {"A B", 0}, {"A C", 0}, {"B C", 0}}},
        {"a follower's followers belong to it alone",
         {{0, "A"}, {1, "B"}, {2, "C"}, {1, "D"}},
         {{"A D", 1}, {"A B", 0}, {"A B C", 1}, {"D C", 0}}},
        {"the walk starts at the first level and stops at a shallower one",
         {{1, "X"}, {0, "Y"}},
         {{"X", 1}, {"Y", 0}, {"X Y", 1}}},
        {"a regular expression and a fuzzy pattern",
         {{0, "^第.章", SMODE_RE}, {0, "ａｂｃ", SMODE_FUZZY}},
         {{"第三章　夜", 1}, {"　第三章", 0}, {"xABCx", 1}, {"ab c", 0}}},
        {"word mode", {{0, "cat", 2}}, {{"a cat here", 1}, {"category", 0}}},
        {"the field form ends the text at a TAB", {{0, "ab\tcd"}}, {{"xaby", 1}}},
        {"a pattern line without a text matches nothing", {{0, ""}, {0, "q"}}, {{"q", 1}, {"x", 0}}},
        {"a follower without a text fails its group", {{0, "A"}, {1, ""}}, {{"A", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT m = matcher_of(c.pats);
        ASSERT_NE(m, nullptr);
        for (auto [para, want] : c.paras) EXPECT_EQ(query(m, para), want) << para;
        text_free(m);
    }
}

TEST_F(Matcher, ListsWithoutPatterns) {
    // A missing, empty or malformed list: a matcher that matches nothing.
    for (const char* findh : {static_cast<const char*>(nullptr), "", "[9]abc", "[2x]ab cd"}) {
        HTEXT c = text_new();
        if (findh) rec_setraw(c, SCF_FINDH, findh);
        HTEXT list = search_pattern_list(c);
        EXPECT_EQ(body(list), "\r\n");
        text_free(list);
        HTEXT m = search_new_matcher(c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(query(m, "abc"), 0);
        EXPECT_STREQ(tobj_getstr(m, MATCHER_SUMMARY), "");
        text_free(m);
        text_free(c);
    }
    EXPECT_EQ(search_new_matcher(nullptr) != nullptr, true);
    // A list text without a body gives no matcher.
    HTEXT nobody = text_newstr("FIND: x");
    EXPECT_EQ(search_compile_patterns(nobody), nullptr);
    text_free(nobody);
    EXPECT_EQ(search_compile_patterns(nullptr), nullptr);
    // A one-line list stands without brackets.
    const std::string one = pattern_line({0, "abc"});
    HTEXT c = text_new();
    rec_setraw(c, SCF_FINDH, one.c_str());
    HTEXT m = search_new_matcher(c);
    EXPECT_EQ(query(m, "xabcx"), 1);
    text_free(m);
    text_free(c);
}

TEST_F(Matcher, SummaryAndMessages) {
    const std::string t10(10, 'a'), t12(12, 'b'), t40(40, 'c');
    struct Case {
        std::vector<Pat> pats;
        std::string want;
    };
    const Case cases[] = {
        {{{0, t10}, {0, t12}, {0, t40}, {0, "d"}}, t10 + "," + t12 + "," + t40 + ",..."},
        {{{0, t10}, {0, t12}, {0, t40}}, t10 + "," + t12 + "," + t40},
        {{{0, t40}, {0, "x"}, {0, "y"}}, t40 + ",..."},
        {{{0, t40}}, t40},
        {{{0, "a"}, {1, ""}, {1, "b"}}, "a,b"},
        {{{0, "猫"}, {1, "犬"}}, sj("猫") + "," + sj("犬")},
    };
    for (const Case& c : cases) {
        HTEXT m = matcher_of(c.pats);
        EXPECT_EQ(tobj_getstr(m, MATCHER_SUMMARY), c.want);
        EXPECT_EQ(tobj_getint(m, 12345), 0);  // any other message: 0
        EXPECT_EQ(tobj_query(m, 777, 0), 0);
        EXPECT_EQ(tobj_query(m, MATCHER_QUERY, 0), 0);
        text_free(m);  // the patterns and the summary go with it (the sanitizer counts)
    }
}

TEST_F(Matcher, HeaderPatterns) {
    HTEXT m = matcher_of({{0, "Subject:日本", 0, 0, 1}});
    ASSERT_NE(m, nullptr);
    const std::string mail = "From: a\r\nSubject: 日本語\r\n\r\nSubject: 英語\r\n";
    EXPECT_EQ(query(m, mail), 1);
    EXPECT_EQ(query(m, "From: 日本\r\nSubject: 英語\r\n\r\n日本\r\n"), 0);
    // In the body the header's name does not count.
    EXPECT_EQ(query(m, "From: a\r\n\r\nSubject: 日本語\r\n"), 0);
    // An explicit header end stops it before the line.
    HTEXT t = text_newstr(sj(mail).c_str());
    const int64_t len = text_len(t);
    const int64_t early = 9, late = len;
    EXPECT_EQ(search_match_para(m, t, 0, len, &early), 0);
    EXPECT_EQ(search_match_para(m, t, 0, len, &late), 1);
    EXPECT_EQ(search_match_para(m, t, 0, len), 1);
    // No paragraph: a start of -1 or after the end.
    EXPECT_EQ(search_match_para(m, t, -1, len), 0);
    EXPECT_EQ(search_match_para(m, t, 5, 4), 0);
    EXPECT_EQ(search_match_para(nullptr, t, 0, len), 0);
    text_free(t);
    text_free(m);
}

// Paragraph starts of the text; [i] is paragraph i.
std::vector<int64_t> starts_of(const std::string& s) {
    std::vector<int64_t> v{0};
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '\n' && i + 1 < s.size()) v.push_back(int64_t(i + 1));
    return v;
}

TEST_F(Matcher, TheWalkFromParagraphToParagraph) {
    const std::string doc = sj("一 猫\r\n二\r\n三 猫\r\n四 猫");
    HTEXT t = text_newstr(doc.c_str());
    HTEXT m = matcher_of({{0, "猫"}});
    const std::vector<int64_t> st = starts_of(doc);
    auto next = [&](int64_t cur, uint32_t flags, int64_t limit = 0) {
        text_setcur(t, cur);
        int64_t n = search_match_next(m, t, flags, limit);
        return std::make_pair(n ? text_getcur(t) : -1, n);
    };
    // Forward: the next paragraph, or the cursor's own with 0x200000; the last has no break.
    EXPECT_EQ(next(0, 0), std::make_pair(st[2], int64_t(st[3] - st[2])));
    EXPECT_EQ(next(0, SRCH_ATSTART), std::make_pair(st[0], st[1]));
    EXPECT_EQ(next(st[2] + 1, 0), std::make_pair(st[3], int64_t(doc.size()) - st[3]));
    EXPECT_EQ(next(st[3], 0).second, 0);
    EXPECT_EQ(next(int64_t(doc.size()), SRCH_ATSTART).first, st[3]);  // the end is in the last one
    // The limit: a paragraph that starts at it or after is never tested.
    EXPECT_EQ(next(0, SRCH_COUNTED, st[2]).second, 0);
    EXPECT_EQ(next(0, SRCH_COUNTED, st[2] + 1).first, st[2]);
    EXPECT_EQ(next(0, SRCH_COUNTED | SRCH_ATSTART, 0).second, 0);
    // Without the limit flag the limit does not count.
    EXPECT_EQ(next(0, 0, 1).first, st[2]);
    // Backward: the previous paragraph, or the cursor's own with 0x200000.
    EXPECT_EQ(next(st[3] + 2, SRCH_BACKWARD).first, st[2]);
    EXPECT_EQ(next(st[3] + 2, SRCH_BACKWARD | SRCH_ATSTART).first, st[3]);
    EXPECT_EQ(next(st[2], SRCH_BACKWARD).first, st[0]);
    EXPECT_EQ(next(st[1] + 1, SRCH_BACKWARD).first, st[0]);
    EXPECT_EQ(next(0, SRCH_BACKWARD).second, 0);
    EXPECT_EQ(next(2, SRCH_BACKWARD).second, 0);  // still the first paragraph
    EXPECT_EQ(next(2, SRCH_BACKWARD | SRCH_ATSTART), std::make_pair(st[0], st[1]));
    // The cursor stays when nothing is found.
    text_setcur(t, 3);
    EXPECT_EQ(search_match_next(m, t, SRCH_BACKWARD, 0), 0);
    EXPECT_EQ(text_getcur(t), 3);
    text_free(m);
    text_free(t);
}

// ---- Against the Python model ----

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

constexpr uint32_t NOCASE = 0x100;
const std::vector<std::vector<Pat>>& model_lists() {
    static const std::vector<std::vector<Pat>> lists = {
        {{0, "猫"}},
        {{0, "猫"}, {1, "橋"}, {1, "犬"}, {0, "辞書"}},
        {{0, "喫茶店"}, {1, "店主"}, {2, "朝"}},
        {{0, "猫.*犬", SMODE_RE}},
        {{0, "^第.章", SMODE_RE}, {0, "[鯛魚]屋?", SMODE_RE}},
        {{0, "REGISTER", 0, NOCASE}, {0, "Umbrella", 0, NOCASE}},
        {{0, "(雨|夜)", SMODE_RE}, {1, "猫"}, {1, "喫茶店|学生", SMODE_RE}, {0, "the", 0, NOCASE}, {1, "word"}},
        {{1, "朝"}, {0, "猫"}},
        {{0, "子ども"}, {1, "犬"}, {2, "猫"}, {2, "八百屋"}, {1, "笑"}},
        {{0, "存在しない"}},
    };
    return lists;
}

const fs::path& here() {
    static const fs::path h = fs::path(VV_SOURCE_DIR) / "tests" / "markup";
    return h;
}

// The UTF-8 twin of the document.
const std::string& twin() {
    static const std::string s = slurp(here() / "matcher_doc.txt");
    return s;
}

// Our document: the Shift-JIS form with CR LF.
std::string document() {
    std::string crlf;
    for (char ch : twin()) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    return sj(crlf);
}

// The model's answer for each list: the matching paragraphs' numbers (from 0), blank-separated.
std::vector<std::string> model_answers() {
    const auto& lists = model_lists();
    const fs::path dir = fs::temp_directory_path() / ("vv-matcher-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "doc.txt", std::ios::binary) << twin();
        std::ofstream out(dir / "lists.txt", std::ios::binary);
        for (const auto& l : lists) {
            for (const Pat& p : l)
                out << p.level << '\t' << (p.mode == SMODE_RE ? "re" : "plain") << '\t' << p.flags << '\t' << p.find
                    << '\n';
            out << '\n';
        }
    }
    const std::string cmd = "python3 '" + (here() / "matcher_model.py").string() + "' '" + (dir / "doc.txt").string() +
                            "' '" + (dir / "lists.txt").string() + "' '" + (dir / "out.txt").string() + "'";
    std::vector<std::string> want;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(dir / "out.txt");
        for (std::string line; std::getline(in, line);) want.push_back(line);
    }
    fs::remove_all(dir);
    return want;
}

TEST_F(Matcher, ParagraphsOfAJapaneseDocumentAgreeWithTheModel) {
    ASSERT_FALSE(twin().empty());
    const auto& lists = model_lists();
    const std::vector<std::string> want = model_answers();
    ASSERT_EQ(want.size(), lists.size()) << "python3 did not answer";
    EXPECT_NE(want[0], "");
    const std::string doc = document();
    const std::vector<int64_t> st = starts_of(doc);
    auto index_of = [&](int64_t pos) {
        for (size_t i = 0; i < st.size(); i++)
            if (st[i] == pos) return std::to_string(i);
        return std::string("?") + std::to_string(pos);
    };
    HTEXT t = text_newstr(doc.c_str());
    // The gap in the middle: the walk takes logical positions, the paragraph test physical ones.
    text_setcur(t, st[st.size() / 2]);
    text_insbytes(t, "x", 1);
    text_delete(t, 1);
    text_movegap(t, text_physpos(t, st[st.size() / 2]));
    ASSERT_EQ(t->gapstart, uint64_t(st[st.size() / 2]));
    ASSERT_GT(t->gapend, t->gapstart);
    for (size_t k = 0; k < lists.size(); k++) {
        SCOPED_TRACE(k);
        HTEXT m = matcher_of(lists[k]);
        ASSERT_NE(m, nullptr);
        std::string fwd, back;
        text_setcur(t, 0);
        for (uint32_t f = SRCH_ATSTART; search_match_next(m, t, f, 0); f = 0) fwd += (fwd.empty() ? "" : " ") + index_of(text_getcur(t));
        EXPECT_EQ(fwd, want[k]);
        text_setcur(t, text_len(t));
        std::vector<std::string> rev;
        while (search_match_next(m, t, SRCH_BACKWARD, 0)) rev.insert(rev.begin(), index_of(text_getcur(t)));
        for (size_t i = 0; i < rev.size(); i++) back += (i ? " " : "") + rev[i];
        EXPECT_EQ(back, want[k]);
        text_free(m);
    }
    text_free(t);
}

// A view narrowed by the conditions shows the paragraphs the model finds.
class MatcherView : public edittest::EditTest {
protected:
    // The text's paragraphs (from 0) of the visible rows.
    static std::string visible(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        std::string out;
        HTEXT t = v->text;
        int64_t last = -1;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (!view_line_visible(v, r) || int64_t(r->pos) >= text_len(t)) continue;
            int64_t para = 0;
            for (int64_t i = 0; i < int64_t(r->pos); i++) para += *text_posptr(t, i) == '\n';
            if (para == last) continue;  // a wrapped paragraph's further rows
            last = para;
            out += (out.empty() ? "" : " ") + std::to_string(para);
        }
        return out;
    }
};

TEST_F(MatcherView, AViewNarrowedByTheConditionsShowsTheModelsParagraphs) {
    ASSERT_FALSE(twin().empty());
    const auto& lists = model_lists();
    const std::vector<std::string> want = model_answers();
    ASSERT_EQ(want.size(), lists.size()) << "python3 did not answer";
    HVIEW v = edit_view(document());
    ASSERT_NE(v, nullptr);
    for (size_t k = 0; k < lists.size(); k++) {
        SCOPED_TRACE(k);
        HTEXT c = cond_of(lists[k]);
        vcmd_filter_by_search(v, c);
        text_free(c);
        EXPECT_EQ(visible(v), want[k]);
        vcmd_clear_filter(v);
    }
}

}  // namespace
