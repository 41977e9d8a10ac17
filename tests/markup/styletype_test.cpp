// Text types of texts, the extension a text looks its type up by, the extension lists and
// their caches (also under eight reading threads).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "settings/cfgsys.h"
#include "settings/stylefixture.h"
#include "text/textadd.h"

using namespace styletest;

namespace {

class StyleTypeTest : public StyleTest {
protected:
    void SetUp() override {
        StyleTest::SetUp();
        style_ext_caches_expire();
    }
    void TearDown() override {
        style_ext_caches_expire();
        StyleTest::TearDown();
    }
    void lists(const char* binary, const char* image) {
        ASSERT_TRUE(style_ext_lists_set(binary, image));
        style_ext_caches_expire();
    }
};

std::string str(const char* s) { return s ? s : "(none)"; }

TEST_F(StyleTypeTest, ExtensionOnAList) {
    struct CASE {
        const char* list;
        const char* ext;
        int in;
    };
    const CASE cases[] = {
        {".bmp .jpg .png", ".png", 1},
        {".bmp .jpg .png", ".PNG", 1},        // case folded
        {".exe;.dll", ".exe", 1},             // ";" ends an entry
        {".jpeg .png", ".jpe", 0},            // a prefix of an entry: the next byte is "g"
        {".jpe .jpeg", ".jpe", 1},            // the first hit is followed by a blank
        {".jpeg .jpe", ".jpe", 1},            // the search goes on after a hit that does not count
        {".tar.gz .zip", ".gz", 1},           // the last part of a double extension
        {".bmp\t.gif", ".bmp", 1},            // a TAB is a blank too
        {".bmp .gif", "", 0},
        {".bmp .gif", nullptr, 0},
        {nullptr, ".bmp", 0},
        {"", ".bmp", 0},
        {".bmp .gif", "bmp", 1},              // no condition before a hit
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(str(c.list)) + " / " + str(c.ext));
        EXPECT_EQ(style_ext_in_list(c.list, c.ext), c.in);
    }
}

TEST_F(StyleTypeTest, NonTextListIsBinaryBkImage) {
    struct CASE {
        const char *binary, *image, *nontext, *images;
    };
    const CASE cases[] = {
        {".exe;.dll", ".png", ".exe;.dll .bk .png", ".png"},
        {nullptr, ".png", ".png", ".png"},  // no ".bk" without a binary list
        {".exe", nullptr, ".exe .bk ", "(none)"},
        {nullptr, nullptr, "(none)", "(none)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(str(c.binary)) + " / " + str(c.image));
        lists(c.binary, c.image);
        EXPECT_EQ(str(style_binary_exts()), c.nontext);
        EXPECT_EQ(str(style_image_exts()), c.images);
    }
    lists(".exe;.dll", ".png");
    EXPECT_EQ(style_is_binary_ext(".DLL"), 1);
    EXPECT_EQ(style_is_binary_ext(".bk"), 1);
    EXPECT_EQ(style_is_binary_ext(".png"), 1);
    EXPECT_EQ(style_is_binary_ext(".txt"), 0);
    EXPECT_EQ(style_is_image_ext(".png"), 1);
    EXPECT_EQ(style_is_image_ext(".bk"), 0);
    HTEXT field = text_of_bytes(".png\tpicture");
    EXPECT_EQ(style_is_image_field(field), 1);
    EXPECT_EQ(style_is_image_field(".png\tpicture"), 1);
    EXPECT_EQ(style_is_image_field(".exe"), 0);
    text_free(field);

    char* bin = style_ext_list(&style_binary_list_id);
    EXPECT_EQ(str(bin), ".exe;.dll");
    free(bin);
    char* img = style_ext_list(&style_image_list_id);
    EXPECT_EQ(str(img), ".png");
    free(img);
    RECID other{0x781B7224u, 0x20430E02u, 0x827E537Au, 0x85FE57C2u};
    EXPECT_EQ(style_ext_list(&other), nullptr);
    EXPECT_EQ(style_ext_list(nullptr), nullptr);
}

TEST_F(StyleTypeTest, CachedListIsReadAgainAfter60001Ms) {
    lists(".exe", ".png");
    const char* first = style_image_exts();
    ASSERT_STREQ(first, ".png");
    ASSERT_TRUE(style_ext_lists_set(".exe", ".gif"));
    pf::headless()->clock().jump(60000);
    EXPECT_EQ(style_image_exts(), first);
    EXPECT_EQ(style_is_image_ext(".png"), 1);
    pf::headless()->clock().jump(1);
    const char* second = style_image_exts();
    EXPECT_STREQ(second, ".gif");
    // The list handed out before the refresh is still readable.
    EXPECT_STREQ(first, ".png");
    // An unchanged list keeps its string.
    pf::headless()->clock().jump(60001);
    EXPECT_EQ(style_image_exts(), second);
}

// Eight readers test extensions while the UI thread swaps both lists and the clock passes
// 60,001 ms again and again. In both generations ".x" and ".y" are non-text, once as a
// binary and once as an image: a non-text list that joined one generation's binary list to
// the other's image list would lose one of them.
TEST_F(StyleTypeTest, ReadersSeeWholeListsWhileTheyChange) {
    const char* GEN[2][2] = {{".y .exe", ".x .z"}, {".x .exe", ".y .z"}};
    const std::string NONTEXT[2] = {".y .exe .bk .x .z", ".x .exe .bk .y .z"};
    lists(GEN[0][0], GEN[0][1]);
    std::atomic<bool> done{false};
    std::atomic<long> rounds{0}, bad{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; i++)
        workers.emplace_back([&] {
            const char* held = style_binary_exts();
            while (!done.load()) {
                if (!style_is_binary_ext(".x") || !style_is_binary_ext(".y") || !style_is_binary_ext(".bk")) bad++;
                if (!style_is_image_ext(".z") || style_is_image_ext(".exe")) bad++;
                // One image list is whole: it holds exactly one of ".x" and ".y".
                const char* img = style_image_exts();
                if (style_ext_in_list(img, ".x") == style_ext_in_list(img, ".y")) bad++;
                // A list taken earlier stays whole however often the lists were replaced.
                if (held != NONTEXT[0] && held != NONTEXT[1]) bad++;
                if ((rounds.fetch_add(1) & 15) == 0) held = style_binary_exts();
            }
        });
    for (int g = 1; g <= 8; g++) {
        long before = rounds.load();
        ASSERT_TRUE(style_ext_lists_set(GEN[g % 2][0], GEN[g % 2][1]));
        pf::headless()->clock().jump(60001);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rounds.load() < before + 200 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(rounds.load(), 8 * 200);
    // The last generation is what every list shows after the next refresh.
    pf::headless()->clock().jump(60001);
    EXPECT_EQ(str(style_binary_exts()), NONTEXT[0]);
    EXPECT_EQ(str(style_image_exts()), GEN[0][1]);
}

TEST_F(StyleTypeTest, ExtensionForTheTypeLookup) {
    struct CASE {
        const char* what;
        const char* filename;
        int mailmode;
        bool recform;
        uint8_t dockind;
        const char* text;  // UTF-8 header lines
        std::string ext;
        uint32_t header = 0;  // a header field added by its identifier
    };
    const std::vector<CASE> cases = {
        {"no name, no mail, no record", nullptr, 0, false, 0, "", ""},
        {"a file name", "/tmp/a.b/Note.TXT", 0, false, 0, "", ".TXT"},
        {"a file name without extension", "/tmp/a.b/README", 0, false, 0, "", ""},
        {"a record form's name is not looked at", "/tmp/x.htm", 0, true, 0, "Subject: a.txt\n\n", ".htm"},
        {"a mail subject ending in .txt", "/tmp/x.mbx", 1, false, 0, "Subject: report.txt\n\n", ".txt"},
        {"a subject after Japanese", nullptr, 1, false, 0, "Subject: 資料.doc\n\n", ".doc"},
        {"a dot and a digit", nullptr, 1, false, 0, "Subject: v1.2\n\n", ""},
        {"a hyphen, then the mail header", nullptr, 1, false, 0, "Subject: a.tar-gz\n\n", ".mail", 735},
        {"a two-byte character after the dot", nullptr, 1, false, 0, "Subject: x.ア\n\n", ""},
        {"a record with the URL header", nullptr, 0, true, 0, "Subject: page\n\n", ".mail",
         303817},
        {"an HTML kind", nullptr, 2, false, 1, "Subject: a.txt\n\n", ".htm"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        HTEXT t = text_of_bytes(sj(c.text));
        if (c.filename) t->filename = strdup(c.filename);
        t->mailmode = c.mailmode;
        t->recform = c.recform;
        t->dockind = c.dockind;
        if (c.header) rec_sethdrtext(t, c.header, "x");
        EXPECT_EQ(style_text_ext(t), c.ext);
        text_free(t);
    }
}

TEST_F(StyleTypeTest, TypeFieldsThroughTheText) {
    HTEXT t = typed_text([](HTEXT r) {
        rec_setint(r, TYPE_AUTOINDENT, TYPE_AUTOINDENT_OLD4);
        rec_setint(r, TYPE_NOTATION, 854);
        rec_settext(r, 394784367, "%text1");
    });
    EXPECT_EQ(style_type_int(t, TYPE_AUTOINDENT), TYPE_AUTOINDENT_OLD4);
    EXPECT_EQ(style_type_int2(t, TYPE_AUTOINDENT), 4);
    EXPECT_EQ(style_type_int2(t, TYPE_NOTATION), 854);
    EXPECT_EQ(style_type_int(t, 1211121651), 0);
    char* name = style_type_str(t, 394784367);
    EXPECT_STREQ(name, "%text1");
    free(name);
    EXPECT_EQ(style_type_str(t, 5414060), nullptr);
    // A text without a type reads 0 and none, asked or not.
    HTEXT plain = text_new();
    plain->notypeauto = 1;
    EXPECT_EQ(style_text_type(plain), nullptr);
    EXPECT_EQ(style_type_int2(plain, TYPE_AUTOINDENT), 0);
    EXPECT_EQ(style_type_str(plain, 394784367), nullptr);
    text_free(plain);
    text_free(t);
}

TEST_F(StyleTypeTest, CopyNameTakesTheFirstField) {
    struct CASE {
        const char* name;
        int size;
        const char* copy;
    };
    const CASE cases[] = {
        {"abc\tdef", 80, "abc"}, {"abc\r\ndef", 80, "abc"}, {"abcdef", 4, "abc"}, {"", 80, ""}, {"abc", 1, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[80];
        memset(buf, 'x', sizeof buf);
        int n = style_copy_name(buf, c.name, c.size);
        EXPECT_STREQ(buf, c.copy);
        EXPECT_EQ(n, int(strlen(c.copy)));
    }
    char buf[8];
    EXPECT_EQ(style_copy_name(buf, nullptr, 8), 0);
    EXPECT_STREQ(buf, "");
    HTEXT t = text_of_bytes("one\ttwo");
    EXPECT_EQ(style_copy_name(buf, t, 8), 3);
    EXPECT_STREQ(buf, "one");
    text_free(t);
}

}  // namespace
