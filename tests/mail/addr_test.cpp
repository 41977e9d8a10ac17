// Address lists against Python's email.utils.getaddresses, and the address-list object.
#include "mail/addr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mail/mimefixture.h"
#include "tests/shell.h"
#include "text/tobj.h"

namespace {

class AddrTest : public MimeTest {};

// Python's pairs for each value, one "address\tname" line each, values separated by a line "--".
std::vector<std::string> python_pairs(const std::vector<std::string>& values) {
    std::string script =
        "import sys,email.utils\n"
        "for v in sys.stdin.read().split('\\n\\x1e\\n'):\n"
        "  for n,a in email.utils.getaddresses([v]):\n"
        "    if a or n: print(a+'\\t'+n)\n"
        "  print('--')\n";
    std::string in;
    for (size_t i = 0; i < values.size(); i++) in += (i ? "\n\x1e\n" : "") + values[i];
    const std::string dir = ::testing::TempDir();
    FILE* f = fopen((dir + "/vv-addr-in").c_str(), "wb");
    fwrite(in.data(), 1, in.size(), f);
    fclose(f);
    f = fopen((dir + "/vv-addr.py").c_str(), "wb");
    fwrite(script.data(), 1, script.size(), f);
    fclose(f);
    std::string out = testshell::output("python3 " + dir + "/vv-addr.py < " + dir + "/vv-addr-in");
    std::vector<std::string> res(1);
    for (size_t i = 0; i < out.size();) {
        size_t e = out.find('\n', i);
        std::string line = out.substr(i, e - i);
        i = e + 1;
        if (line == "--") res.emplace_back();
        else res.back() += line + "\r\n";
    }
    res.pop_back();
    return res;
}

TEST_F(AddrTest, ParseAgainstGetaddresses) {
    const std::vector<std::string> values = {
        "\"Yamada, Taro\" <taro@example.jp>, hanako@example.jp",
        "a@b.c (Comment here), <angle@only.jp>",
        "Plain Name <p@n.jp>,, , bare@x.y",
        "\"Q\" <q@x>, z@y (c1)",
        "",
    };
    const std::vector<std::string> want = python_pairs(values);
    ASSERT_EQ(want.size(), values.size());
    for (size_t i = 0; i < values.size(); i++) {
        HTEXT l = keep(addr_parse(values[i].c_str(), 1));
        ASSERT_TRUE(l);
        // Python drops a comment's parentheses and the quotes the unquote flag removes here.
        std::string norm;
        for (const std::string& got : {str(l)})
            for (size_t k = 0, e; k < got.size(); k = e + 2) {
                e = got.find("\r\n", k);
                std::string line = got.substr(k, e - k);
                const size_t tab = line.find('\t');
                std::string name = line.substr(tab + 1);
                if (name.size() >= 2 && name.front() == '(' && name.back() == ')') name = name.substr(1, name.size() - 2);
                norm += line.substr(0, tab + 1) + name + "\r\n";
            }
        EXPECT_EQ(norm, want[i]) << values[i];
    }
    EXPECT_EQ(addr_parse(nullptr, 0), nullptr);
}

TEST_F(AddrTest, QuotesCommentsAndFormat) {
    HTEXT kept = keep(addr_parse("\"A, B\" <ab@x>", 0));
    EXPECT_EQ(str(kept), "ab@x\t\"A, B\"\r\n");
    // The first field only: a TAB ends the value.
    HTEXT comment = keep(addr_parse("c@d (Note)\tmore", 0));
    EXPECT_EQ(str(comment), "c@d\t(Note)\r\n");
    HTEXT f = keep(addr_format(keep(addr_parse("c@d (Note), <e@f>, \"G\" <g@h>", 1))));
    EXPECT_EQ(str(f), "(Note) <c@d>, <e@f>, G <g@h>");
    EXPECT_EQ(str(keep(addr_format(text()))), "");
    EXPECT_EQ(str(keep(addr_format(keep(addr_parse("solo@x", 0))))), "<solo@x>");
}

TEST_F(AddrTest, MergeAndRemove) {
    HTEXT a = text();
    HTEXT b = keep(addr_parse("x@1, y@2 (Y)", 0));
    ASSERT_EQ(addr_merge(a, b), 1);
    EXPECT_EQ(str(a), str(b));
    ASSERT_EQ(addr_merge(a, b), 1);
    EXPECT_EQ(str(a), str(b));
    // A longer address holding another is no match for it.
    ASSERT_EQ(addr_merge(a, keep(addr_parse("ax@1, z@3", 0))), 1);
    EXPECT_EQ(str(a), "x@1\t\r\ny@2\t(Y)\r\nax@1\t\r\nz@3\t\r\n");
    EXPECT_EQ(addr_remove(a, keep(addr_parse("y@2, q@q, z@3", 0))), 2);
    EXPECT_EQ(str(a), "x@1\t\r\nax@1\t\r\n");
    EXPECT_EQ(addr_merge(nullptr, b), 0);
}

TEST_F(AddrTest, ObjectRows) {
    HTEXT o = keep(tobj_create(TK_MIME));
    ASSERT_TRUE(o);
    EXPECT_EQ(tobj_getint(o, ADDR_P_UNQUOTE), 0);
    EXPECT_EQ(tobj_setint(o, ADDR_P_UNQUOTE, 3), 1);
    EXPECT_EQ(tobj_getint(o, ADDR_P_UNQUOTE), -1);
    EXPECT_EQ(tobj_getint(o, 12345), 0);
    EXPECT_EQ(tobj_setint(o, 12345, 1), 0);
    EXPECT_EQ(tobj_setstr(o, ADDR_P_VALUE, "\"N\" <n@x>, m@y"), 1);
    EXPECT_EQ(str(o), "n@x\tN\r\nm@y\t\r\n");
    EXPECT_EQ(tobj_query(o, ADDR_Q_MERGE, intptr_t(keep(addr_parse("k@z", 0)))), 1);
    EXPECT_EQ(tobj_query(o, ADDR_Q_REMOVE, intptr_t(keep(addr_parse("m@y", 0)))), 1);
    HTEXT out = text("old");
    EXPECT_EQ(tobj_query(o, ADDR_Q_FORMAT, intptr_t(out)), 1);
    EXPECT_EQ(str(out), "N <n@x>, <k@z>");
}

}  // namespace
