// The scan along the lines of a bracket-markup fixture against golden lists written by
// hand, and its invariants over a long text: the fixture with Japanese prose of the vim
// tutor between its lines.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "markup/tagrec.h"
#include "tests/html/sjis_tutor.h"
#include "tests/markup/tagfixture.h"
#include "text/textchr.h"

using namespace tagtest;

namespace {

using TAG = std::tuple<int, int64_t, uint32_t, int64_t>;  // line, offset, kind, length

std::string data_file(const std::string& name) {
    std::ifstream in(std::string(VV_SOURCE_DIR) + "/tests/markup/data/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::vector<TAG> golden(const std::string& name) {
    std::vector<TAG> out;
    for (const std::string& l : split_lines(data_file(name))) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream in(l);
        int line = 0;
        int64_t off = 0, len = 0;
        uint32_t kind = 0;
        in >> line >> off >> kind >> len;
        out.emplace_back(line, off, kind, len);
    }
    return out;
}

class TagScanTest : public TagTest {
protected:
    // The lines joined by CR LF into a text of the notation, named as a file in the test's
    // folder beside "fig.png"; the bracket notation gets the two region rules.
    HTEXT document(const std::vector<std::string>& lines, const NOTE& n) {
        std::string body;
        for (const std::string& l : lines) body += l + "\r\n";
        HTEXT t = text(body, n);
        if (n.notation == 86893561) {
            TEXTSTYLE* s = t->style;
            s->rules[0] = STYLERULE{136, tag_close(136), nullptr, strdup(sj("〔１〕").c_str()), strdup(sj("〔／１〕").c_str()), 6, 8, 0};
            s->rules[1] = STYLERULE{137, tag_close(137), nullptr, strdup(sj("〔２〕").c_str()), strdup(sj("〔／２〕").c_str()), 6, 8, 0};
            s->nrules = 2;
            s->regionflags = 1;
            s->flags |= F11;
        }
        file_in_root(t, "fixture.txt");
        std::ofstream(root / "fig.png") << "png";
        return t;
    }
    // Every line scanned from its start the way callers walk it: over a tag by its length,
    // else by one character; with bychar set, by one character always.
    std::vector<TAG> scan(HTEXT t, bool bychar = false) {
        std::vector<TAG> out;
        const char* p = at(t);
        int64_t len = text_len(t);
        int line = 1;
        for (int64_t ls = 0; ls < len; line++) {
            int64_t le = ls;
            while (le < len && p[le] != '\r' && p[le] != '\n') le++;
            tag_scan_to(t, nullptr);
            for (int64_t q = ls; q < le;) {
                int64_t n = 0;
                uint32_t k = tag_scan(t, p + q, &n);
                if (k) out.emplace_back(line, q - ls, k, n);
                q += (k && n > 0 && !bychar) ? n : text_chrlen(p + q);
            }
            ls = le + (le + 1 < len && p[le] == '\r' && p[le + 1] == '\n' ? 2 : 1);
        }
        return out;
    }
};

std::string show(const std::vector<TAG>& v) {
    std::ostringstream o;
    for (const auto& [l, off, k, n] : v) o << l << "\t" << off << "\t" << k << "\t" << n << "\n";
    return o.str();
}

TEST_F(TagScanTest, ShortFixtureGivesTheGoldenTags) {
    std::vector<std::string> lines;
    for (const std::string& l : split_lines(data_file("tagscan_short.txt"))) lines.push_back(sj(l));
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(show(scan(document(lines, note("bracket")))), show(golden("tagscan_short.bracket.golden")));
    EXPECT_EQ(show(scan(document(lines, note("kakuyomu")))), show(golden("tagscan_short.kakuyomu.golden")));
}

TEST_F(TagScanTest, LongFixtureKeepsTheInvariants) {
    std::vector<std::string> prose = split_lines(sjis_tutor());
    if (prose.empty()) GTEST_SKIP() << "the Japanese vim tutor is not installed";
    std::vector<std::string> shortlines;
    for (const std::string& l : split_lines(data_file("tagscan_short.txt"))) shortlines.push_back(sj(l));
    std::vector<std::string> lines;
    for (size_t i = 0, j = 0; i < 40 * shortlines.size(); i++) {
        lines.push_back(shortlines[i % shortlines.size()]);
        for (int k = 0; k < 3; k++) lines.push_back(prose[j++ % prose.size()]);
    }
    for (const char* name : {"bracket", "kakuyomu"}) {
        SCOPED_TRACE(name);
        HTEXT t = document(lines, note(name));
        std::vector<TAG> walked = scan(t), stepped = scan(t, true);
        // Asking at every character inside a tag gives nothing new: no answer starts inside
        // the last accepted tag.
        EXPECT_EQ(show(walked), show(stepped));
        EXPECT_GE(walked.size(), 40 * 12u);
        for (const auto& [l, off, k, n] : walked) {
            const std::string& line = lines[size_t(l - 1)];
            ASSERT_LE(off + n, int64_t(line.size())) << "crosses the end of line " << l;
            int64_t c = 0;
            while (c < off) c += text_chrlen(line.c_str() + c);
            ASSERT_EQ(c, off) << "inside a character, line " << l;
        }
    }
}

}  // namespace
