// The tag scanners the tag recogniser uses: attributes of an angle tag as a record, and one
// attribute of a control-byte tag.
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "markup/htmltag.h"
#include "text/text.h"

namespace {

class HtmlTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

std::string value(HTEXT rec, const char* name) {
    int64_t n = 0;
    const char* p = rec_getrawbyname(rec, name, &n);
    return p ? std::string(p, size_t(n)) : "(none)";
}

TEST_F(HtmlTagTest, AttributeRecordOfAnAngleTag) {
    HTEXT r = html_tag_record("<img src=\"a b.png\" alt='x' Width=10 checked>rest", 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(value(r, "src:"), "a b.png");
    EXPECT_EQ(value(r, "alt:"), "x");
    EXPECT_EQ(value(r, "Width:"), "10");
    EXPECT_EQ(value(r, "checked:"), "checked");
    text_free(r);
    // From the name on, as the back-quoted link reads it; the fields in the body form.
    HTEXT b = html_tag_record("img src=\"x.png\">`", REC_BODY);
    EXPECT_EQ(std::string(rec_gettext(b, 25275), 5), "x.png");
    text_free(b);
    for (const char* none : {"<br>", "<a href=x", "<a\r\nhref=x>", ""}) {
        HTEXT e = html_tag_record(none, 0);
        ASSERT_NE(e, nullptr) << none;
        EXPECT_EQ(text_len(e), 0) << none;
        text_free(e);
    }
    text_free(html_tag_record(nullptr, 0));
}

TEST_F(HtmlTagTest, AttributeOfAControlByteTag) {
    const std::string tag = "\x1F" "img\x1D" "=plain\x1D" "SRC=a.png\x1D" "w=\x1E" "after\x1D" "x=1";
    struct CASE {
        const char* name;
        const char* value;  // null: none
    };
    const CASE cases[] = {{"src", "a.png"}, {"w", ""}, {nullptr, "plain"}, {"x", nullptr}, {"sr", nullptr}};
    for (const CASE& c : cases) {
        int64_t n = -1;
        const char* v = html_tagged_attr(tag.c_str(), c.name, &n);
        if (!c.value) {
            EXPECT_EQ(v, nullptr) << (c.name ? c.name : "null");
        } else {
            ASSERT_NE(v, nullptr) << c.name;
            EXPECT_EQ(std::string(v, size_t(n)), c.value);
        }
    }
    EXPECT_EQ(html_tagged_attr("\x1F" "a\x1D" "k=v\r\n\x1D" "z=1\x1E", "z", nullptr), nullptr);  // stays on its line
}

TEST_F(HtmlTagTest, EmptyElements) {
    const std::pair<const char*, int> cases[] = {
        {"<br>", 1},       {"<BR>", 1},         {"<hr class=x>", 1}, {"<img src=a>", 1},   {"<meta a=b>", 1},
        {"<input>", 1},    {"<basefont x>", 1}, {"<isindex>", 1},    {"<div/>", 1},        {"<p />", 1},
        {"<p>", 0},        {"<brx>", 0},        {"</br>", 0},        {"<div>", 0},         {"<span a=\"/\">", 0},
        {"<area", 1},      {"x", 0},            {"", 0},
    };
    for (auto [tag, want] : cases) EXPECT_EQ(html_tag_is_empty(nullptr, tag), want) << tag;
    EXPECT_EQ(html_tag_is_empty(nullptr, nullptr), 0);
}

}  // namespace
