#include "search/compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "edit/caret.h"
#include "tests/shell.h"
#include "edit/vcmdexec.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

std::string join(const std::vector<std::string>& lines, const char* eol = "\n") {
    std::string s;
    for (const std::string& l : lines) s += l + eol;
    return s;
}

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
    return t;
}

struct Outcome {
    int agree;
    std::vector<std::string> list;  // result lines without their line ends
    int agreeing, differing;
};

Outcome compare(const std::string& a, const std::string& b, bool cancel = false) {
    HTEXT obj = cmp_new();
    HTEXT ta = text_of(a), tb = text_of(b);
    tobj_settext(obj, CMP_TEXT1, ta);
    tobj_settext(obj, CMP_TEXT2, tb);
    text_free(ta);
    text_free(tb);
    if (cancel) tobj_setint(obj, CMP_CANCEL, 1);
    Outcome o;
    o.agree = int(tobj_command(obj, CMP_RUN));
    std::istringstream in(text_string(obj));
    for (std::string l; std::getline(in, l);) o.list.push_back(l.substr(0, l.find('\r')));
    o.agreeing = int(tobj_getint(obj, CMP_AGREEING));
    o.differing = int(tobj_getint(obj, CMP_DIFFERING));
    text_free(obj);
    return o;
}

std::vector<std::string> numbered(int n, const char* stem = "line") {
    std::vector<std::string> v;
    for (int i = 1; i <= n; i++) v.push_back(std::string(stem) + " " + std::to_string(i));
    return v;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Rebuilds the second text from the first and the result list; empty when the list does not
// describe a correspondence of equal lines.
bool rebuilds(const std::vector<std::string>& A, const std::vector<std::string>& B, const std::vector<std::string>& list,
              int* unmatched, int* added) {
    std::vector<std::string> out;
    size_t k = 0, b = 1;
    *unmatched = *added = 0;
    for (size_t a = 1; a <= A.size(); a++) {
        int kind = -1, x = 0, y = 0;
        if (k < list.size()) sscanf(list[k].c_str(), "%d\t%d\t%d", &kind, &x, &y);
        if (kind == 1 && size_t(x) == a) {
            k++;
            (*unmatched)++;
            continue;
        }
        // A "2" entry belongs to the first-text line at which the second text's line jumps.
        if (kind == 2 && size_t(x) == b) {
            if (y < x || size_t(y) > B.size()) {
                ADD_FAILURE() << "new lines " << x << " " << y << " at " << b;
                return false;
            }
            for (int i = x; i < y; i++) out.push_back(B[size_t(i - 1)]);
            *added += y - x;
            b = size_t(y);
            k++;
        }
        if (b > B.size() || A[a - 1] != B[b - 1]) {
            ADD_FAILURE() << "line " << a << " against " << b;
            return false;
        }
        out.push_back(A[a - 1]);
        b++;
    }
    int e = 0;
    if (k + 1 != list.size() || sscanf(list[k].c_str(), "0\t%d", &e) != 1 || size_t(e) != b) {
        ADD_FAILURE() << "end " << k << " " << list.size() << " " << e << " " << b;
        return false;
    }
    for (size_t i = b; i <= B.size(); i++) out.push_back(B[i - 1]);
    *added += int(B.size() + 1 - b);
    EXPECT_EQ(out.size(), B.size());
    return out == B;
}

}  // namespace

class CompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

TEST_F(CompareTest, ResultLists) {
    const auto n5 = numbered(5);
    auto plus_x = std::vector<std::string>{"a", "x", "b", "c"};
    auto more = n5;
    more.push_back("extra");
    struct Case {
        std::string a, b;
        int agree;
        std::vector<std::string> list;
    } cases[] = {
        {join(n5), join(n5), 1, {"0\t6"}},
        {"a\nb\nc\n", join(plus_x), 0, {"2\t2\t3", "0\t5"}},
        {join(n5), join(more), 0, {"0\t6"}},
        {"a\nb\n", "a\nc\n", 0, {"1\t2", "0\t2"}},
        // CR LF and LF line ends make different lines.
        {"a\r\nb\r\n", "a\nb\n", 0, {"1\t1", "1\t2", "0\t1"}},
        {"", "", 1, {"0\t1"}},
        {"a\n", "", 0, {"1\t1", "0\t1"}},
        // No line end after the last line.
        {"a\nb", "a\nb", 1, {"0\t3"}},
    };
    for (const Case& c : cases) {
        Outcome o = compare(c.a, c.b);
        EXPECT_EQ(o.agree, c.agree) << c.a << "|" << c.b;
        EXPECT_EQ(o.list, c.list) << c.a << "|" << c.b;
    }
    // Blocks: a run of matched lines, a run of unmatched ones, and matched again.
    Outcome o = compare("a\nb\nc\nd\n", "a\ny\nz\nd\n");
    EXPECT_EQ(o.agreeing, 2);
    EXPECT_EQ(o.differing, 1);
}

TEST_F(CompareTest, LookAheadAndConfirmation) {
    // A line 500 lines further down is found, 501 lines further down not.
    for (int skip : {500, 501}) {
        auto b = numbered(skip, "new");
        auto tail = numbered(8);
        b.insert(b.end(), tail.begin(), tail.end());
        Outcome o = compare(join(tail), join(b));
        ASSERT_FALSE(o.list.empty());
        EXPECT_EQ(o.list[0], skip == 500 ? "2\t1\t501" : "1\t1") << skip;
    }
    // After the candidate "x": four agreeing non-empty lines, then the first text ends.
    const std::string a = "x\n1\n2\n3\n4\n";
    EXPECT_EQ(compare(a, "y\nx\n1\n2\n3\n4\nmore\n").list[0], "1\t1");
    EXPECT_EQ(compare(a, "y\nx\n1\n2\n3\n4\n").list[0], "2\t1\t2");  // both end at once
    // Empty lines agree without counting towards the five.
    EXPECT_EQ(compare("x\n\n\n\n1\n2\n3\n4\n", "y\nx\n\n\n\n1\n2\n3\n4\nmore\n").list[0], "1\t1");
    EXPECT_EQ(compare("x\n\n1\n2\n3\n4\n5\nz\n", "y\nx\n\n1\n2\n3\n4\n5\nq\n").list[0], "2\t1\t2");
    // A cancelled comparison has no last line and does not agree.
    Outcome c = compare("a\n", "a\n", true);
    EXPECT_EQ(c.agree, 0);
    EXPECT_TRUE(c.list.empty());
}

TEST_F(CompareTest, AgainstDiff) {
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string dir = ::testing::TempDir();
    // diff's deleted and added line counts.
    auto diff_counts = [&](const std::string& a, const std::string& b, const char* opt, int* del, int* add) {
        std::ofstream(dir + "/ca", std::ios::binary) << a;
        std::ofstream(dir + "/cb", std::ios::binary) << b;
        *del = *add = 0;
        for (const std::string& l : split(testshell::output(std::string("diff ") + opt + " '" + dir + "/ca' '" + dir + "/cb'"))) {
            *del += !l.empty() && l[0] == '<';
            *add += !l.empty() && l[0] == '>';
        }
        return *del + *add == 0;
    };
    struct Pair {
        std::string a, b;
        bool sparse;
    };
    std::vector<Pair> pairs;
    const char* lic = "/usr/share/common-licenses/";
    pairs.push_back({slurp(std::string(lic) + "GPL-2"), slurp(std::string(lic) + "GPL-3"), false});
    pairs.push_back({slurp(std::string(lic) + "LGPL-2"), slurp(std::string(lic) + "LGPL-2.1"), false});
    pairs.push_back({slurp(std::string(lic) + "GPL-3"), slurp(std::string(lic) + "GPL-3"), false});
    // Sparse edits: runs of up to three unique lines replaced, inserted or deleted, at least
    // eight unedited non-empty lines apart.
    std::mt19937 rng(11);
    for (const char* f : {"GPL-3", "Apache-2.0", "MPL-2.0"}) {
        for (int round = 0; round < 3; round++) {
            const std::vector<std::string> src = split(slurp(std::string(lic) + f));
            std::vector<std::string> out;
            int uniq = 0;
            for (size_t i = 0; i < src.size();) {
                // Eight lines apart that are not empty: empty lines agree without confirming.
                const size_t keep = 8 + rng() % 12;
                for (size_t k = 0; k < keep && i < src.size();) {
                    k += !src[i].empty();
                    out.push_back(src[i++]);
                }
                if (i >= src.size()) break;
                const int len = 1 + int(rng() % 3), op = int(rng() % 3);
                if (op != 1) i += size_t(len);  // replace or delete
                if (op != 2)
                    for (int k = 0; k < len; k++) out.push_back("edited " + std::to_string(round) + "." + std::to_string(uniq++));
            }
            pairs.push_back({join(src), join(out), true});
        }
    }
    for (const Pair& p : pairs) {
        const std::vector<std::string> A = split(p.a), B = split(p.b);
        Outcome o = compare(join(A), join(B));
        int del = 0, add = 0, unmatched = 0, added = 0;
        const bool same = diff_counts(join(A), join(B), "--minimal", &del, &add);
        EXPECT_EQ(o.agree, same ? 1 : 0);
        ASSERT_TRUE(rebuilds(A, B, o.list, &unmatched, &added)) << A.size() << " " << B.size() << "\n" << join(o.list) << "\n--\n" << join(B);
        EXPECT_GE(unmatched, del);
        EXPECT_GE(added, add);
        if (p.sparse) {
            diff_counts(join(A), join(B), "", &del, &add);
            EXPECT_EQ(unmatched, del);
            EXPECT_EQ(added, add);
        }
    }
}

class CompareViewTest : public edittest::EditTest {};

TEST_F(CompareViewTest, MarksAndSimilarLine) {
    HVIEW va = edit_view("a\r\nb\r\nc\r\n");
    HVIEW vb = edit_view("a\r\nx\r\nb\r\nc\r\n");
    HTEXT obj = tobj_create(TK_COMPARE);
    ASSERT_TRUE(obj);
    tobj_settext(obj, CMP_TEXT1, va->text);
    tobj_settext(obj, CMP_TEXT2, vb->text);
    EXPECT_EQ(tobj_command(obj, CMP_RUN), 0);
    EXPECT_EQ(tobj_command(obj, CMP_MARK), 0);
    auto marks = [](HVIEW v) {
        std::string s;
        for (int64_t n = 1; const DISPLINE* r = view_line(v, n, 0); n++)
            if (r->len) s += char('0' + ((r->kindbits & DLK_MARKKIND) >> DLK_MARKKIND_SHIFT));
        return s;
    };
    EXPECT_EQ(marks(va), "222");
    EXPECT_EQ(marks(vb), "2122");

    // The find commands of a compared view step over runs of equal marks.
    vb->cmpobj = text_addref(obj);  // released with the view
    caret_set_textpos(vb, 0);
    const int64_t next[] = {3, 6, 12}, prev[] = {3, 0, 0};
    for (int64_t want : next) {
        vcmd_exec(vb, 1154288468);
        EXPECT_EQ(caret_offset(vb), want);
    }
    caret_set_textpos(vb, 9);
    for (int64_t want : prev) {
        vcmd_exec(vb, 1154290829);
        EXPECT_EQ(caret_offset(vb), want);
    }

    // The caret on "b" in the first view: "b" is line 3 of the second.
    caret_set_textpos(va, 3);
    EXPECT_EQ(cmp_similar_line(va, vb, 1), 1);
    EXPECT_EQ(caret_offset(vb), 6);
    // A line found nowhere moves nothing.
    HVIEW vc = edit_view("zzz\r\n");
    EXPECT_EQ(cmp_similar_line(vc, vb, 1), 0);
    text_free(obj);
}

TEST_F(CompareViewTest, SimilarLinePrefersTheLongerRunAndReportsTies) {
    HVIEW v = edit_view("k\r\n1\r\n2\r\n");
    HVIEW w = edit_view("k\r\n9\r\nk\r\n1\r\n2\r\nk\r\n1\r\n2\r\n");
    win_trace_clear();
    EXPECT_EQ(cmp_similar_line(v, w, 1), 1);
    // Lines 3 and 6 both agree for three lines: the first is taken, the second named; line 1
    // agrees for one line only.
    EXPECT_EQ(caret_offset(w), 6);
    const std::string trace = win_trace_contents();
    EXPECT_NE(trace.find("6\x8Ds"), std::string::npos) << trace;
}
