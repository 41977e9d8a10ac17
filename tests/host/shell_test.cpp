// Shell services: URL escaping, opening URLs and files (recorded by the headless platform), input
// sources, unique identifiers and the time zone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "base/chr.h"
#include "host/shell.h"
#include "platform/headless.h"
#include "text/text.h"

namespace {

std::string take(HTEXT t) {
    if (!t) return "<null>";
    std::string s(text_cstr(t), static_cast<size_t>(text_len(t)));
    text_free(t);
    return s;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        chr_init();
    }
    const std::vector<std::string>& opened() { return pf::headless()->opened(); }
};

}  // namespace

TEST_F(Shell, UrlEscapeWritesHighBytesOnly) {
    struct {
        std::string in, out;
    } cases[] = {
        {"http://example.jp/\x93\xfa/a b?q=1#x", "http://example.jp/%E6%97%A5/a b?q=1#x"},
        {"file:///\xb1", "file:///%EF%BD%B1"},  // half-width kana
        {"%41~", "%41~"},                      // existing escapes stay
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(take(mac_url_escape(c.in.c_str())), c.out) << c.in;
    EXPECT_EQ(mac_url_escape(nullptr), nullptr);
}

TEST_F(Shell, OpenUrlHandsOverOnlyWellFormedUrls) {
    EXPECT_EQ(mac_open_url("https://example.jp/\x93\xfa\x96\x7b"), 1);
    // Shell syntax is just characters of the URL: it goes over as one URI, never to a shell.
    EXPECT_EQ(mac_open_url("https://example.jp/$(touch%20x);'id'"), 1);
    // Rejected: blanks, characters no URI holds, no scheme, nothing.
    EXPECT_EQ(mac_open_url("https://example.jp/a b"), 0);
    EXPECT_EQ(mac_open_url("https://example.jp/a\x01b"), 0);
    EXPECT_EQ(mac_open_url("https://example.jp/`id`"), 0);
    EXPECT_EQ(mac_open_url("https://example.jp/<x>"), 0);
    EXPECT_EQ(mac_open_url("example.jp/index.html"), 0);
    EXPECT_EQ(mac_open_url(""), 0);
    EXPECT_EQ(mac_open_url(nullptr), 0);
    ASSERT_EQ(opened().size(), 2u);
    EXPECT_EQ(opened()[0], "https://example.jp/%E6%97%A5%E6%9C%AC");
    EXPECT_EQ(opened()[1], "https://example.jp/$(touch%20x);'id'");
}

TEST_F(Shell, OpenFileGivesAFileUri) {
    EXPECT_EQ(mac_open_file("/tmp/\x93\xfa\x96\x7b a.txt"), 1);
    EXPECT_EQ(mac_open_file("rel/x.txt"), 1);
    EXPECT_EQ(mac_open_file(""), 0);
    EXPECT_EQ(mac_open_file(nullptr), 0);
    ASSERT_EQ(opened().size(), 2u);
    EXPECT_EQ(opened()[0], "file:///tmp/%E6%97%A5%E6%9C%AC%20a.txt");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(opened()[1], "file://" + std::string(cwd) + "/rel/x.txt");
}

TEST_F(Shell, NoInputSourceHere) {
    EXPECT_EQ(mac_input_source(), nullptr);
    mac_select_kotoeri();  // traces and asks; nothing changes
    EXPECT_EQ(mac_input_source(), nullptr);
}

// 8-4-4-4-12 upper-case hexadecimal digits.
static bool uuid_form(const std::string& u) {
    if (u.size() != 36) return false;
    for (size_t i = 0; i < u.size(); i++) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        bool ok = dash ? u[i] == '-' : std::strchr("0123456789ABCDEF", u[i]) != nullptr;
        if (!ok || !u[i]) return false;
    }
    return true;
}

TEST_F(Shell, UuidsAreNewEachTimeInUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; i++) {
        std::string u = take(mac_uuid());
        EXPECT_TRUE(uuid_form(u)) << u;
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST_F(Shell, TimeZoneInMinutesWest) {
    const char* old = getenv("TZ");
    std::string saved = old ? old : "";
    struct {
        const char* tz;
        int minutes;
    } cases[] = {{"UTC0", 0}, {"JST-9", -540}, {"EST5EDT", 300}, {"IST-5:30", -330}};
    for (auto c : cases) {
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(mac_timezone(), c.minutes) << c.tz;
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(Shell, Utf8ConversionsKeepEveryByte) {
    std::string internal = std::string("a\0", 2) + "\x93\xfa\r\n\xb1";
    std::string utf8 = mac_utf8_of(internal.data(), static_cast<int64_t>(internal.size()));
    EXPECT_EQ(utf8, std::string("a\0", 2) + "\xe6\x97\xa5\r\n\xef\xbd\xb1");
    EXPECT_EQ(take(mac_text_of_utf8(utf8)), internal);
    EXPECT_EQ(take(mac_text_of_utf8("")), "");
}
