#include "edit/vpreview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <iconv.h>
#include <unistd.h>

#include "text/path.h"
#include "edit/viewinfo.h"
#include "markup/styletype.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/cp932.h"
#include "tests/edit/cmdfixture.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using edittest::CommandTest;

// CP932 bytes of UTF-8 through iconv, an oracle apart from our own converter.
std::string sj(const std::string& u8) { return testcp932::from_utf8(u8); }

class PreviewTest : public CommandTest {
protected:
    fs::path dir;
    void SetUp() override {
        CommandTest::SetUp();
        dir = fs::temp_directory_path() / ("vvpreview-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The image extensions live in the configuration: a private one in the folder.
        pf::headless()->setHome(dir.string());
        pf::headless()->setSupport((dir / "support").string());
        path_cleanup();
        cfg_cleanup();
        ASSERT_TRUE(style_ext_lists_set(".exe", ".png"));
        style_ext_caches_expire();
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        style_ext_caches_expire();
        std::error_code ec;
        fs::remove_all(dir, ec);
        CommandTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string shown(HVIEW v) { return std::string(text_cstr(v->text), size_t(text_len(v->text))); }
};

// Lines of 16 bytes, cut to the size.
std::string lines_of(size_t size) {
    std::string s;
    while (s.size() < size) s += "0123456789abcde\n";
    s.resize(size);
    return s;
}

TEST_F(PreviewTest, TextFileWholeUpToTheLimitCutAfter) {
    HVIEW v = doc("old\n");
    // The last line ends exactly at the limit.
    const size_t max = size_t(PREVIEW_TEXT_MAX);
    const std::string whole = lines_of(max - 5) + "abcd\n";
    ASSERT_EQ(whole.size(), max);
    const std::string cut = sj("(以降省略)\n");
    struct Case { const char* what; std::string bytes, want; } cases[] = {
        {"exactly the limit", whole, whole},
        // One byte more starts a line that was not read: the lines read stay whole.
        {"one byte more", whole + "x", whole + cut},
        // The last line read is partial and gives way to the note.
        {"a partial line", whole.substr(0, max - 1) + "xy\n", whole.substr(0, max - 16) + cut},
    };
    for (const auto& c : cases) {
        vcmd_file_preview(v, write("t.txt", c.bytes).c_str());
        std::string got = shown(v);
        EXPECT_EQ(got.size(), c.want.size()) << c.what;
        EXPECT_TRUE(got == c.want) << c.what << ": " << got.substr(got.size() - std::min<size_t>(got.size(), 40));
    }
}

TEST_F(PreviewTest, TextFileInTheInternalCode) {
    HVIEW v = doc("old\n");
    vcmd_file_preview(v, write("u.txt", "日本語のテキスト\n二行目\n").c_str());
    EXPECT_EQ(shown(v), sj("日本語のテキスト\n二行目\n"));
}

TEST_F(PreviewTest, MissingFileLeavesTextEmpty) {
    HVIEW v = doc("old\n");
    vcmd_file_preview(v, (dir / "none.txt").string().c_str());
    EXPECT_EQ(shown(v), "");
}

TEST_F(PreviewTest, HeaderLineSetsHeaderFlag) {
    HVIEW v = doc("old\n");
    vcmd_file_preview(v, write("h.txt", "text-header:1\nbody\n").c_str());
    EXPECT_EQ(v->text->textheader, 1u);
    vcmd_file_preview(v, write("p.txt", "plain\n").c_str());
    EXPECT_EQ(v->text->textheader, 0u);
}

TEST_F(PreviewTest, ImageShownBelowTheLimitNoteFromIt) {
    HVIEW v = doc("old\n");
    constexpr uint32_t kImageDisplay = 15724625;
    // A 1 x 1 PNG.
    const std::string png(
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x02\x00\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00"
        "\x00\x03\x01\x01\x00\xC9\xFE\x92\xEF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
        69);
    vcmd_file_preview(v, write("small.png", png).c_str());
    EXPECT_EQ(view_get_info(v, kImageDisplay), 1);
    EXPECT_EQ(shown(v).find(sj(".（イメージファイル）")), std::string::npos);
    fs::path p = dir / "big.png";
    { std::ofstream(p, std::ios::binary) << ""; }
    fs::resize_file(p, uint64_t(PREVIEW_IMAGE_MAX));  // sparse
    vcmd_file_preview(v, p.string().c_str());
    EXPECT_EQ(shown(v), sj(".（イメージファイル）\n"));
    EXPECT_EQ(view_get_info(v, kImageDisplay), 0);
    // A missing image: the note too.
    vcmd_file_preview(v, (dir / "none.png").string().c_str());
    EXPECT_EQ(shown(v), sj(".（イメージファイル）\n"));
}

TEST_F(PreviewTest, NotesByKind) {
    HVIEW v = doc("old\n");
    struct Case { const char* name; const char* bytes; const char* note; } cases[] = {
        {"a.pdf", "%PDF-1.4\n", ".（Pdfファイル）\n"},
        {"a.exe", "MZ\x90", ".（バイナリファイル）\n"},
        // Not an archive: the note alone, and the EPUB reader is asked for nothing.
        {"a.zip", "not a zip", ".（Zipファイル）\n"},
        {"a.bk", "", ".（パーフェクトバックアップファイル）\n"},
    };
    for (const auto& c : cases) {
        vcmd_file_preview(v, write(c.name, c.bytes).c_str());
        EXPECT_EQ(shown(v), sj(c.note)) << c.name;
    }
}

TEST_F(PreviewTest, EpubListsEntriesAndAsksForTheFirstDocument) {
    HVIEW v = doc("old\n");
    write("mimetype", "application/epub+zip");
    std::string zipcmd = "cd '" + dir.string() + "' && zip -q -X b.epub mimetype";
    ASSERT_EQ(std::system(zipcmd.c_str()), 0);
    vcmd_file_preview(v, (dir / "b.epub").string().c_str());
    std::string s = shown(v);
    const std::string note = sj(".（Epubファイル）\n");
    ASSERT_EQ(s.substr(0, note.size()), note);
    EXPECT_EQ(s.substr(note.size(), 9), "mimetype\t");
    // A package without a container names no first document, so no body note.
    EXPECT_EQ(s.find(sj(".（本文）")), std::string::npos);
}

TEST_F(PreviewTest, ZipListsTheNamesUnzipGives) {
    HVIEW v = doc("old\n");
    write("one.txt", "1\n");
    fs::create_directories(dir / "sub");
    write("sub/two.txt", "22\n");
    std::string zipcmd = "cd '" + dir.string() + "' && zip -q -r a.zip one.txt sub";
    ASSERT_EQ(std::system(zipcmd.c_str()), 0);
    std::string list;
    {
        FILE* f = popen(("unzip -Z1 '" + (dir / "a.zip").string() + "'").c_str(), "r");
        ASSERT_TRUE(f);
        char buf[256];
        while (fgets(buf, sizeof buf, f)) list += buf;
        pclose(f);
    }
    vcmd_file_preview(v, (dir / "a.zip").string().c_str());
    std::string s = shown(v);
    std::string note = sj(".（Zipファイル）\n");
    ASSERT_EQ(s.substr(0, note.size()), note);
    // The entry list's first fields are the names.
    std::string names;
    for (size_t at = note.size(); at < s.size();) {
        size_t nl = s.find('\n', at);
        std::string line = s.substr(at, nl - at);
        names += line.substr(0, line.find('\t')) + "\n";
        at = nl == std::string::npos ? s.size() : nl + 1;
    }
    EXPECT_EQ(names, list);
}

}  // namespace

namespace {

class LinkLinesTest : public edittest::CommandTest {};

TEST_F(LinkLinesTest, LinkCommandsGoInFrontOnlyOnALink) {
    const std::string base = sj("COPY\tコピー(&C)\n");
    const std::string own = sj("COPYW\tURLのコピー(&C)\nOPENIE\tブラウザで開く(&R)\n--\n");
    struct Case { const char* text; int64_t cur; bool link; } cases[] = {
        {"see http://a.jp/x end\n", 6, true},
        {"see http://a.jp/x end\n", 0, false},
        {"plain words\n", 3, false},
    };
    for (const auto& c : cases) {
        HVIEW v = doc(c.text);
        text_setcur(v->text, c.cur);
        HTEXT m = text_newstr(base.c_str());
        vcmd_link_menu_lines(m, v, 1);
        std::string got(text_cstr(m), size_t(text_len(m)));
        EXPECT_EQ(got, c.link ? own + base : base) << c.text << " at " << c.cur;
        text_free(m);
    }
}

}  // namespace
