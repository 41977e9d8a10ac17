// What HTML views read from their tags: input kinds, the option a select shows, option
// boundaries on a select's line, meta field names and attribute values.
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "markup/htmltag.h"
#include "draw/htmlview.h"

namespace {

std::string str(const char* p, int64_t n) { return p ? std::string(p, size_t(n)) : "(null)"; }
std::string attr(const char* tag, const char* name) {
    int64_t n = -1;
    const char* p = html_attr_value(tag, name, &n);
    return str(p, n);
}
std::string shown(const char* select, int flag) {
    int64_t n = -1;
    const char* p = html_select_value(select, &n, flag);
    return str(p, n);
}

TEST(HtmlView, InputKindsByTheirTypeIgnoringCase) {
    chr_init();
    const struct {
        const char* tag;
        uint32_t kind;
    } cases[] = {
        {"<input name=q>", INPUT_TEXT},          {"<input type=TEXT>", INPUT_TEXT},
        {"<input type=\"Password\">", INPUT_PASSWORD}, {"<input type='hidden' value=1>", INPUT_HIDDEN},
        {"<input type=submit>", INPUT_SUBMIT},   {"<input type=image alt=Go>", INPUT_IMAGE},
        {"<input type=textarea>", INPUT_TEXTAREA}, {"<input type=radio checked>", INPUT_RADIO},
        {"<input TYPE=checkbox>", INPUT_CHECKBOX}, {"<input type=file>", INPUT_FILE},
        {"<input type=color>", 0u},              {"<input type=texts>", 0u},
        // The value is cut at ">" even inside quotes; a type on the next line is not read.
        {"<input type=\"check>box\">", 0u},      {"<input\ntype=radio>", INPUT_TEXT},
    };
    for (const auto& c : cases) EXPECT_EQ(html_input_kind(c.tag), c.kind) << c.tag;
    EXPECT_EQ(html_input_kind(nullptr), INPUT_TEXT);
}

TEST(HtmlView, AttributeValuesAndBareAttributes) {
    chr_init();
    const char* tag = "<option data-x=1 VALUE='b c' selected label=x>";
    EXPECT_EQ(attr(tag, "value"), "b c");
    EXPECT_EQ(attr(tag, "selected"), "");
    EXPECT_EQ(attr(tag, "label"), "x");
    EXPECT_EQ(attr(tag, "select"), "(null)");
    EXPECT_EQ(attr(tag, "x"), "(null)");  // part of "data-x" is no name
    EXPECT_EQ(attr("<a href=x", "href"), "x");  // the line's end ends the value
    EXPECT_EQ(attr("a href=x>", "href"), "(null)");
}

TEST(HtmlView, TheOptionASelectShows) {
    chr_init();
    const struct {
        const char* select;
        const char* flag1;  // what flag 1 gives
        const char* flag0;
    } cases[] = {
        {"<select><option value=1>One<option value=2 selected>Two</select>", "Two", "2"},
        {"<select><option>One<option selected>Two</option><option>Three</select>", "Two", "Two"},
        {"<select value=2><option value=1>One<option value=2>Two<option value=3>Three</select>", "Two", "2"},
        // The value names no option but equals an option's text.
        {"<select value=Three><option value=1>One<option>Three</select>", "Three", "Three"},
        {"<select value=9><option value=1>One</select>", "(null)", "9"},
        {"<select><option>One<option>Two</select>", "(null)", "(null)"},
        // Options on the next line are not the select's line.
        {"<select>\n<option selected>One</select>", "(null)", "(null)"},
        // The last option's text runs to the line's end.
        {"<select><option>A<option selected>Last one", "Last one", "Last one"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.select, 1), c.flag1) << c.select;
        EXPECT_EQ(shown(c.select, 0), c.flag0) << c.select;
    }
}

TEST(HtmlView, OptionBoundariesOnTheSelectsLine) {
    chr_init();
    const std::string line = "<select><b>x</b><option>A</option><option>B</select>tail";
    const char* s = line.c_str();
    const char* first = html_next_option(s, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first - s, int64_t(line.find("<option>")));
    const char* close = html_next_option(first, 2);
    EXPECT_EQ(close - s, int64_t(line.find("</option>")));
    const char* second = html_next_option(first, 1);
    EXPECT_EQ(second - s, int64_t(line.rfind("<option>")));
    EXPECT_EQ(html_next_option(second, 1), nullptr);  // the closing select ends the search
    EXPECT_EQ(html_next_option(second, 2) - s, int64_t(line.find("</select>")));
    EXPECT_EQ(html_next_option("<select>\r\n<option>", 3), nullptr);
}

TEST(HtmlView, MetaFieldNames) {
    chr_init();
    const struct {
        const char* name;
        uint32_t id;
    } cases[] = {{"dc:subject>", 34038581}, {"dc:date>", 188645}, {"dc:creator ", 303817},
                 {"description>", 159932},  {"link>", 572051},    {"links>", 0},
                 {"DC:date>", 0},           {"dc:dates", 0},      {"title>", 0}};
    for (const auto& c : cases) EXPECT_EQ(html_meta_field(c.name), c.id) << c.name;
    EXPECT_EQ(html_meta_field(nullptr), 0u);
}

}  // namespace
