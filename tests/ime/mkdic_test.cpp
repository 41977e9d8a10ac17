// The system dictionaries the build makes from the ipadic lists (scripts/mkdic).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cp932.h"

namespace fs = std::filesystem;
using testcp932::from_utf8;

namespace {

const fs::path kBuilt = fs::path(VV_BINARY_DIR) / "resources";

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of a dictionary that are entries (not comments).
std::vector<std::string> entries(const fs::path& p) {
    std::vector<std::string> out;
    std::istringstream in(read(p));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.push_back(line);
    return out;
}

std::string reading_of(const std::string& line) { return line.substr(0, line.find('\t')); }
std::string word_of(const std::string& line) {
    size_t a = line.find('\t') + 1;
    return line.substr(a, line.find('\t', a) - a);
}

TEST(MkdicTest, BuiltDictionariesHoldTheirEntries) {
    std::vector<std::string> main = entries(kBuilt / "dic1a.ime");
    std::vector<std::string> proper = entries(kBuilt / "dic4a.ime");
    EXPECT_GE(main.size(), 90000u);
    EXPECT_GE(proper.size(), 100000u);
    EXPECT_FALSE(entries(kBuilt / "dic3a.ime").empty());
    std::set<std::string> lines(main.begin(), main.end());
    for (const char* spot : {"ﾆﾎﾝｺﾞ\t日本語\t0", "ｶｸ\t書く\t0x0205", "ﾐﾙ\t見る\t0x0B06", "ﾀｶｲ\t高い\t2",
                             "ｵﾖｸﾞ\t泳ぐ\t0x0305", "ｼｽﾞｶ\t静か\t3"})
        EXPECT_TRUE(lines.count(from_utf8(spot))) << spot;
    EXPECT_EQ(lines.size(), main.size()) << "a line twice";

    // Every line: a half-width reading of at most 31 bytes, a word, an attribute; the lines of
    // one reading together.
    std::set<std::string> done;
    std::string prev;
    for (const std::string& l : main) {
        std::string r = reading_of(l);
        ASSERT_TRUE(!r.empty() && r.size() <= 31) << l;
        for (unsigned char c : r) ASSERT_TRUE(c >= 0xA6 && c <= 0xDF) << l;
        ASSERT_FALSE(word_of(l).empty()) << l;
        if (r != prev) {
            ASSERT_FALSE(done.count(r)) << "reading split: " << l;
            done.insert(prev);
            prev = r;
        }
    }

    // The suffixes: particles and the forms of the commonest auxiliaries.
    std::set<std::string> suffix_words;
    for (const std::string& l : entries(kBuilt / "dic2a.ime")) suffix_words.insert(word_of(l));
    for (const char* w : {"は", "が", "を", "に", "で", "と", "も", "の", "ない", "なかっ", "ます", "まし", "た",
                          "たら", "だ", "だっ", "です", "でし"})
        EXPECT_TRUE(suffix_words.count(from_utf8(w))) << w;

    EXPECT_NE(read(kBuilt / "ipadic-copyright.txt").find("ICOT"), std::string::npos);
}

TEST(MkdicTest, TwoRunsGiveTheSameFiles) {
    std::string tmpl = (fs::path(::testing::TempDir()) / "vv-mkdic-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    fs::path out = tmpl;
    std::string cmd = "python3 '" VV_SOURCE_DIR "/scripts/mkdic' --out '" + out.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    for (const char* f : {"dic1a.ime", "dic2a.ime", "dic3a.ime", "dic4a.ime", "ipadic-copyright.txt"}) {
        SCOPED_TRACE(f);
        std::string a = read(out / f), b = read(kBuilt / f);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
    }
    fs::remove_all(out);
}

}  // namespace
