#include "search/grepobj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "tests/shell.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GrepObjTest : public TempConfigTest {
protected:
    HTEXT obj = nullptr;
    HTEXT opts = nullptr;
    fs::path docs;
    void SetUp() override {
        TempConfigTest::SetUp();
        docs = root / "docs";
        fs::create_directories(docs);
        obj = tobj_create(TK_GREP);
        ASSERT_TRUE(obj);
        opts = text_new();
        rec_settext(opts, GOPT_BASE, "/");  // full paths in the lines
        tobj_settext(obj, GOBJ_OPTIONS, opts);
    }
    void TearDown() override {
        text_free(opts);
        text_free(obj);
        TempConfigTest::TearDown();
    }
    void option(uint32_t key, int v) { rec_setint(opts, key, v); }
    void pattern(int slot, const char* s, uint32_t flags = 0) {
        const uint32_t key = grep_obj_key(GOBJ_PATTERN, slot);
        text_patfree(static_cast<SEARCHPAT*>(tobj_getptr(obj, key)));
        tobj_setptr(obj, key, text_patnew(nullptr, s, flags));
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path p = docs / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // The result lines of one file.
    std::vector<std::string> search(const fs::path& p, int* answer = nullptr) {
        int r = int(tobj_query(obj, GOBJ_QSEARCH, reinterpret_cast<intptr_t>(p.c_str())));
        if (answer) *answer = r;
        std::vector<std::string> lines;
        std::istringstream in(text_string(tobj_gettext(obj, GOBJ_RESULT)));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
};

// Files from across the system's documentation, an even sample of them, copied as they are
// under their own names: compressed, binary, large ones and those with CR bytes too.
fs::path doc_tree(const fs::path& dir, size_t max_files) {
    fs::create_directories(dir);
    std::vector<fs::path> all;
    std::error_code ec;
    const fs::path top = "/usr/share/doc";
    for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) all.push_back(it->path());
    std::sort(all.begin(), all.end());
    const size_t step = std::max<size_t>(1, all.size() / max_files);
    for (size_t i = 0; i < all.size(); i += step) {
        const fs::path& p = all[i];
        const fs::path to = dir / p.lexically_relative(top);
        fs::create_directories(to.parent_path());
        fs::copy_file(p, to, fs::copy_options::overwrite_existing, ec);
    }
    return dir;
}

}  // namespace

TEST_F(GrepObjTest, DistinctLinesAsGrepCounts) {
    fs::path tree = doc_tree(root / "tree", 250);
    tobj_setint(obj, GOBJ_USEINDEX, 1);
    option(GOPT_USEINDEX, 1);
    struct Case {
        const char* word;
        uint32_t flags;
        const char* grepflag;
    } cases[] = {{"the", 0, ""}, {"License", 0, ""}, {"license", SRCH_NOCASE, "-i"}, {"Debian", 0, ""},
                 {"zqxjvw", 0, ""}, {"copyright (c)", SRCH_NOCASE, "-i"}};
    for (const Case& c : cases) {
        // The object is made afresh for each word: its index query comes from its first pattern.
        text_free(obj);
        obj = tobj_create(TK_GREP);
        tobj_settext(obj, GOBJ_OPTIONS, opts);
        tobj_setint(obj, GOBJ_USEINDEX, 1);
        pattern(1, c.word, c.flags);
        std::map<std::string, int> want;
        std::istringstream in(testshell::output(std::string("cd '") + tree.string() + "' && LC_ALL=C grep -r -c -F " + c.grepflag +
                                  " -e '" + c.word + "' ."));
        for (std::string l; std::getline(in, l);) {
            size_t colon = l.rfind(':');
            want[(tree / l.substr(2, colon - 2)).string()] = std::stoi(l.substr(colon + 1));
        }
        ASSERT_FALSE(want.empty());
        int ruled_out = 0;
        for (const auto& [path, count] : want) {
            int answer = 0;
            std::set<int> lines;
            for (const std::string& l : search(path, &answer)) {
                size_t open = l.find("\"(");
                lines.insert(std::stoi(l.substr(open + 2)));
            }
            EXPECT_EQ(int(lines.size()), count) << c.word << " " << path;
            if (count) EXPECT_EQ(answer, 1) << c.word << " " << path;  // the index never rules out a hit
            ruled_out += answer == 0;
        }
        // An absent word is ruled out by the indexes for nearly every file.
        if (std::string(c.word) == "zqxjvw") EXPECT_GT(ruled_out * 10, int(want.size()) * 9);
    }
}

TEST_F(GrepObjTest, PlainLinesAllTwentySlotsAndTotal) {
    fs::path p = write("a.txt", "one word\r\nword and word\r\nlast\n");
    pattern(1, "word");
    pattern(20, "last");  // the slots between stay empty
    EXPECT_EQ(search(p), (std::vector<std::string>{
                             "\"" + p.string() + "\"(1,4,4)\tword",
                             "\"" + p.string() + "\"(2,0,4)\tword and word",
                             "\"" + p.string() + "\"(2,9,4)\tword",
                             "\"" + p.string() + "\"(3,0,4)\tlast",
                         }));
    EXPECT_EQ(tobj_getint(obj, GOBJ_TOTAL), 4);
    search(p);
    EXPECT_EQ(tobj_getint(obj, GOBJ_TOTAL), 8);
    // The whole line, or the match alone.
    option(GOPT_CONTEXT, 1);
    EXPECT_EQ(search(p)[2], "\"" + p.string() + "\"(2,9,4)\tword and word");
    option(GOPT_CONTEXT, 2);
    EXPECT_EQ(search(p)[1], "\"" + p.string() + "\"(2,0,4)\tword");
}

TEST_F(GrepObjTest, GroupedLinesWithScores) {
    fs::path none = write("none.md", "nothing here\n");
    fs::path p = write("a.md", "# word\nSubject: word\nplain word\n");
    pattern(1, "word");
    option(GOPT_GROUPED, 1);
    EXPECT_TRUE(search(none).empty());
    // A heading of level 1 adds 1,000, a "Subject:" line 1,000,000, every match 1.
    EXPECT_EQ(search(p), (std::vector<std::string>{
                             ".\"" + p.string() + "\" score:1001003",
                             "\x81\x45" "1,2,4\tword",
                             "\x81\x45" "2,9,4\tword",
                             "\x81\x45" "3,6,4\tword",
                         }));
}

TEST_F(GrepObjTest, LongContextCutOnAWholeCharacter) {
    // A double-byte character straddles byte 4,096 of the context.
    const std::string line = "key" + std::string(4092, 'x') + "\x93\xFA" + "tail";
    fs::path p = write("a.txt", line + "\r\n");
    pattern(1, "key");
    for (int ctx : {0, 1}) {
        option(GOPT_CONTEXT, ctx);
        const std::string l = search(p).at(0);
        EXPECT_EQ(l.substr(l.find('\t') + 1), line.substr(0, 4095)) << ctx;
    }
    pattern(1, line.c_str());
    option(GOPT_CONTEXT, 2);
    const std::string l = search(p).at(0);
    EXPECT_EQ(l.substr(l.find('\t') + 1), line);
}

TEST_F(GrepObjTest, ReplacementPreview) {
    fs::path p = write("a.txt", "a%b\r\nxab\r\n");
    pattern(1, "ab");
    pattern(2, "%b");
    HTEXT rep = text_newstr("A\tB");
    tobj_settext(obj, grep_obj_key(GOBJ_REPLACE, 1), rep);
    text_free(rep);
    option(GOPT_PREVIEW, 1);
    EXPECT_EQ(search(p), (std::vector<std::string>{
                             "\"" + p.string() + "\"(a6,2,3)\t\tab\tA%09B",
                             "\"" + p.string() + "\"(a1,2,0)\t\t%%b\t",
                         }));
}

TEST(GrepPercent, Encodes) {
    chr_init();
    text_poolinit();
    struct Case {
        std::string in, out;
    } cases[] = {{"100%", "100%%"}, {"a\r\nb", "a%0D%0Ab"}, {"\t", "%09"}, {"\r", "%0D"}, {"\x93\xFA\x96\x7B", "\x93\xFA\x96\x7B"}};
    for (const Case& c : cases) {
        HTEXT t = text_new();
        grep_percent_encode(t, c.in.data(), int64_t(c.in.size()));
        EXPECT_EQ(text_string(t), c.out) << c.in;
        text_free(t);
    }
}

TEST_F(GrepObjTest, JumpTargets) {
    fs::path p = write("a.txt", "x\n");
    const std::string file = ".\"" + p.string() + "\"\r\n";
    HTEXT lines = text_newstr((file + "\x81\x45" "12,3,4\tctx\r\n\x81\x45 7\tctx\r\n\x81\x45x\r\n.\"/no/such\"\r\n\x81\x45" "1,1,1\t\r\nplain\r\n").c_str());
    struct Case {
        int line;  // of the result text, from 0
        int want_line, want_col;  // 0: no record
    } cases[] = {{0, 1, 0}, {1, 12, 3}, {2, 7, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    for (const Case& c : cases) {
        text_gotoline(lines, c.line + 1);
        HTEXT rec = text_new();
        rec_sethtext(rec, GOBJ_JUMPTEXT, lines);
        const int answered = int(tobj_query(obj, GOBJ_QJUMP, reinterpret_cast<intptr_t>(rec)));
        HTEXT jump = rec_gethtext(rec, GOBJ_RESULT);
        EXPECT_EQ(answered, c.want_line ? 1 : 0) << c.line;
        if (c.want_line && jump) {
            EXPECT_EQ(rec_getint(jump, GJUMP_LINE), c.want_line);
            EXPECT_EQ(rec_getint(jump, GJUMP_COLUMN), c.want_col);
            int64_t len = 0;
            const char* path = rec_getraw(jump, GJUMP_PATH, &len);
            EXPECT_EQ(std::string(path, size_t(len)), p.string());
        }
        text_free(rec);
    }
    text_free(lines);
}

// The character index may skip only files that cannot match: every form of expression finds,
// with the index, the same lines of the same files as without it.
TEST_F(GrepObjTest, IndexNeverChangesWhatAnExpressionFinds) {
    const std::vector<fs::path> files = {
        write("a.txt", "foobar\r\n"),          write("b.txt", "]oo and [x]\r\n"),
        write("c.txt", "qux=1\r\nbar$\r\n"),   write("d.txt", "x\\y (a) {b}\r\n"),
        write("e.txt", "\x93\xFA\x96\x7B\x8C\xEA\r\n"), write("f.txt", "zfoo\r\nbaz\n"),
    };
    const char* patterns[] = {
        // lookaround
        "foo(?=bar)", "foo(?=b)", "(?=bar)bar", "(?<=foo)bar", "(?<=f)oo", "foo(?!x)", "(?<!x)bar",
        "\x93\xFA(?=\x96\x7B)", "(?<=\x93\xFA)\x96\x7B", "(?=q)qux",
        // alternation
        "foo|qux", "(fo|qu)x", "z?foo", "(ba|qu)[rx]", "a(b|)c",
        // classes
        "[]x]oo", "[\\]]oo", "[^a]oo", "[=]1", "\\[x\\]", "[\x93\xFA]\x96\x7B",
        // anchors and escapes
        "^foo", "bar$", "<foo", "oo>", "\\bbaz", "^baz$", "x\\\\y", "\\(a\\)", "\\{b\\}",
    };
    auto lines_of = [&](const char* pat, int use_index) {
        text_free(obj);
        obj = tobj_create(TK_GREP);
        tobj_settext(obj, GOBJ_OPTIONS, opts);
        tobj_setint(obj, GOBJ_USEINDEX, use_index);
        option(GOPT_USEINDEX, use_index);
        pattern(1, pat, SRCH_REGEX);
        std::vector<std::string> all;
        for (const fs::path& f : files)
            for (const std::string& l : search(f)) all.push_back(l);
        return all;
    };
    for (const char* pat : patterns) {
        const std::vector<std::string> plain = lines_of(pat, 0);
        EXPECT_EQ(lines_of(pat, 1), plain) << pat;
    }
    // The table's patterns do find something, and the index still skips what cannot match.
    EXPECT_EQ(lines_of("foo(?=bar)", 1).size(), 1u);
    int answer = -1;
    lines_of("qqq(?=x)", 1);
    search(files[0], &answer);
    EXPECT_EQ(answer, 0);
}

// A file is screened by its raw bytes before it is decoded: the screen never hides a match
// that decoding makes (UTF-16, ISO-2022-JP escapes, dropped bytes), and a plain file without
// the word is ruled out unread by any decoder.
TEST_F(GrepObjTest, RawScreenNeverHidesADecodedMatch) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf16le.txt", std::string("\xFF\xFEM\0o\0z\0i\0l\0l\0a\0\r\0\n\0", 18)},
        {"utf16be.txt", std::string("\xFE\xFF\0M\0o\0z\0i\0l\0l\0a\0\n", 16)},
        {"jis.txt", "Moz\x1B(Billa \x1B$B%F%9%H\x1B(B\r\n"},
        {"badutf8.txt", "Mozi\xFFlla \xE3\x81\x82\nMoz\xC3illa\n"},
        {"euc.txt", "Mozi\x8Ella \xA4\xA2\xA4\xA4\n"},
        {"sjis.txt", "Moz\x82illa \x93\xFA\x96\x7B\n"},
        {"utf8.txt", "\xE6\x97\xA5\xE6\x9C\xAC Mozilla\n"},
        {"ascii.txt", "no such word\n"},
        {"crlf.txt", "Mozil\r\nla Mozilla\n"},
    };
    auto decoded_count = [](const fs::path& p) {
        HTEXT doc = text_newdoc();
        EXPECT_TRUE(text_loadfile(doc, p.c_str(), 0));
        tobj_command(doc, TC_DECODE);
        tobj_command(doc, TC_EOLREPAIR);
        SEARCHPAT* sp = text_patnew(nullptr, "Mozilla", 0);
        int n = 0;
        int64_t mlen = 0;
        for (int64_t at = 0; (at = text_find(doc, at, text_len(doc), sp, SRCH_COMPILED | SRCH_ATSTART, &mlen)) >= 0; at += mlen) n++;
        text_patfree(sp);
        text_free(doc);
        return n;
    };
    for (int use_index = 0; use_index < 2; use_index++) {
        tobj_setint(obj, GOBJ_USEINDEX, use_index);
        option(GOPT_USEINDEX, use_index);
        pattern(1, "Mozilla");
        for (const Case& c : cases) {
            const fs::path p = write(c.name, c.bytes);
            int answer = -1;
            EXPECT_EQ(int(search(p, &answer).size()), decoded_count(p)) << c.name << " index " << use_index;
            if (std::string(c.name) == "ascii.txt") EXPECT_EQ(answer, 0);
        }
    }
    // Unsure patterns are never screened: folded case, expressions, a second slot.
    const fs::path p = write("fold.txt", "MOZILLA\n");
    pattern(1, "mozilla", SRCH_NOCASE);
    EXPECT_EQ(search(p).size(), 1u);
    pattern(1, "Mo.illa", SRCH_REGEX);
    write("fold.txt", "Mozilla\n");
    EXPECT_EQ(search(p).size(), 1u);
    pattern(1, "absent");
    pattern(2, "MOZ", SRCH_NOCASE);
    EXPECT_EQ(search(p).size(), 1u);
}

// Lines found in a file's own bytes (ASCII or UTF-8 read line by line) are the lines a search
// of the loaded text writes: an expression that is only letters never takes that way and is
// the oracle.
TEST_F(GrepObjTest, LinesFromRawBytesAsFromTheLoadedText) {
    const std::string kanji = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
    const std::string latin = "\xC3\xA9\xC3\xA8";                       // éè: longer once loaded
    const std::vector<fs::path> files = {
        write("ascii.txt", "the first\nno\nthe the\n\nlast the"),
        write("utf8.txt", kanji + " the " + kanji + " the\n" + latin + "the\nthe plain\n"),
        write("long.txt", std::string(5000, 'x') + "the" + kanji + std::string(3000, 'y') + "\nthe\n"),
        write("late_lf.txt", std::string(3000, 'z') + latin + std::string(2500, 'z') + latin + "the\nthe\n"),
        write("crlf.txt", "the\r\nx the\r\n"),
        write("no_lf.txt", kanji + "the end"),
        write("cut.txt", "a" + std::string(4100, 'q') + kanji + "the\n"),
        write("ascii_cut.txt", "the" + std::string(5000, 'w') + "the\n\n\nthe\n"),
    };
    auto lines_of = [&](uint32_t flags, int context) {
        option(GOPT_CONTEXT, context);
        pattern(1, "the", flags);
        pattern(3, "end", flags);
        std::vector<std::string> all;
        for (const fs::path& f : files)
            for (const std::string& l : search(f)) all.push_back(l);
        return all;
    };
    for (int context = 0; context < 3; context++) {
        const std::vector<std::string> loaded = lines_of(SRCH_REGEX, context);
        EXPECT_EQ(lines_of(0, context), loaded) << context;
        EXPECT_EQ(loaded.size(), 20u);
    }
}
