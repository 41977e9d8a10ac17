// The source-code heading recognisers over single lines: each case a line, the answer and the
// title it names.
#include "markup/headsrc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/text.h"
#include "markup/heading.h"

namespace {

struct Case {
    const char* line;
    int mode;
    const char* title;  // null: no heading
};

std::string title_of(const char* line, const HEADRANGE& r) { return std::string(line + r.start, size_t(r.len)); }

template <typename F>
void check(const Case& c, F f, uint8_t kind) {
    SCOPED_TRACE(std::string(c.line) + " mode " + std::to_string(c.mode));
    HEADRANGE r{77, 77, 9, 9};
    int got = f(c.line, int64_t(strlen(c.line)), &r, c.mode);
    if (!c.title) {
        EXPECT_EQ(got, 0);
        return;
    }
    ASSERT_EQ(got, 1);
    EXPECT_EQ(title_of(c.line, r), c.title);
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(f(c.line, int64_t(strlen(c.line)), nullptr, c.mode), 1) << "no range wanted";
}

class HeadSrc : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

}  // namespace

TEST_F(HeadSrc, CFunctionDefinitions) {
    const Case cases[] = {
        {"int main(void) {", 0, "main"},
        {"int main(void);", 0, nullptr},  // a declaration
        {"foo(x);", 0, nullptr},          // one word before "(": a call
        {"main() {", 0, nullptr},
        {"bool operator==(const A& a) const {", 0, "operator=="},
        {"bool operator == (const A& a) {", 0, "operator =="},
        {"void f(*p) {", 0, nullptr},  // a pointer declarator first
        {"void f( *p) {", 0, nullptr},
        {"void f(int *p) {", 0, "f"},
        {"void f(&x) {", 0, nullptr},
        {"void f(&xy) {", 0, "f"},
        {"{", 0, nullptr},
        {"// int main(void) {", 0, nullptr},
        {"/* x */", 0, nullptr},
        {"", 0, nullptr},
        {"   ", 0, nullptr},
        {"} else if (a) {", 0, nullptr},
        {"else if (a)", 0, nullptr},  // rejected word
        {"  return foo(x);", 0, nullptr},
        {"do while (x)", 0, nullptr},
        {"static int\tcount_items(const char *s, int n)", 0, "count_items"},
        {"void g(int a,", 0, "g"},  // the list goes on on the next line
        {"static int (foo) {", 0, ""},
        {"__declspec(dllexport) void f() {", 0, "f"},
        {"_DECLSPEC(x) f(y)", 0, "f"},  // any case
        {"std::string name() const {", 0, "name"},
        {"void Foo::bar() {", 0, "bar"},
        {"int f() const;", 0, nullptr},
        {"void f() /* c */ {", 0, "f"},
        {"void f() // c", 0, "f"},
        {"x = f(a);", 0, nullptr},
        {"printf(\"%d\", x);", 0, nullptr},
        {"a.b(c) d", 0, nullptr},
        {"int f(a + b)", 0, nullptr},
        {"#define F(x) x", 0, nullptr},
        {"void f(int a) throws X {", 0, nullptr},
        {"void f(int a) throws X {", 1, "f"},
        {"int foo(x) bar(y)", 0, "bar"},  // no parameter list: the scan goes on
        {"int f(a) b;", 0, nullptr},
        {"int f(a || b)", 0, "f"},  // only some characters refuse a list
        {"int f(\x82\xA0) {", 0, nullptr},  // a Shift_JIS character in the list
        {"int f(int (*cb)(int)) {", 0, "f"},
        // Lines without "(".
        {"main {", 0, "main"},
        {"foo { // x", 0, "foo"},
        {"foo /* x */ {", 0, nullptr},
        {"foo { x", 0, nullptr},
        {"  foo {", 0, nullptr},
        {"struct {", 0, nullptr},
        {"try {", 0, nullptr},
        {"enum {", 0, nullptr},
        {"pretext {", 0, nullptr},
        {"namespace foo {", 0, nullptr},
    };
    for (const Case& c : cases) check(c, outline_c_heading_at, 6);
    HEADRANGE r{};
    ASSERT_EQ(outline_c_heading_at("static int (foo) {", 18, &r, 0), 1);
    EXPECT_EQ(r.start, 11u) << "an empty title at the parenthesis";
}

TEST_F(HeadSrc, KeywordLines) {
    const Case cases[] = {
        {"function foo($a) {", 0, "foo"},
        {"  function foo ($a)", 0, "foo"},
        {"/* x */ function foo(", 0, "foo"},
        {"public function foo()", 0, nullptr},  // the keyword must come first
        {"function foo bar(", 0, nullptr},
        {"function foo", 0, nullptr},
        {"function (", 0, nullptr},
        {"Function foo(", 0, nullptr},  // exact case
        {"functions foo(", 0, nullptr},
        {"// function foo(", 0, nullptr},
        {"class Foo extends Bar", 1, "Foo"},
        {"class", 1, nullptr},
        {"struct S {", 1, nullptr},
        {"struct S {", 2, "S"},
        {"class C", 2, "C"},
        {"public class C", 2, nullptr},
    };
    for (const Case& c : cases) check(c, outline_keyword_heading_at, 6);
}

TEST_F(HeadSrc, JavaScriptFunctions) {
    auto js = [](const char* p, int64_t n, HEADRANGE* r, int) { return outline_js_heading_at(p, n, r); };
    const Case cases[] = {
        {"var f = function(a) {", 0, "f"},
        {"a.b.c = function (x) {", 0, "c"},
        {"name: function(", 0, "name"},
        {"function(", 0, "function"},
        {"function foo(a)", 0, "foo"},
        {"function function(", 0, nullptr},
        {"x == function(", 0, nullptr},
        {"if (x) {", 0, nullptr},
        {"{ name: function(", 0, nullptr},
        {"// function f(", 0, nullptr},
        {"f = /* c */ function(", 0, "f"},
        {"var f = 1;", 0, nullptr},
    };
    for (const Case& c : cases) check(c, js, 6);
}

TEST_F(HeadSrc, JavaClassLines) {
    auto java = [](const char* p, int64_t n, HEADRANGE* r, int) { return outline_java_class_at(p, n, r); };
    const Case cases[] = {
        {"public class Foo extends Bar {", 0, "Foo"},
        {"final class A", 0, "A"},
        {"class", 0, nullptr},
        {"@Deprecated class X", 0, nullptr},
        {"public static void main(", 0, nullptr},
        {"Class Foo", 0, nullptr},  // the keyword begins with a lower-case c
        {"class /* x */ Y", 0, "Y"},
        {"class // Y", 0, nullptr},
    };
    for (const Case& c : cases) check(c, java, 1);
}

TEST_F(HeadSrc, ReadTheLineOfAText) {
    HTEXT t = text_newstr("int main(void) {\r\nfoo(x);\r\n");
    HEADRANGE r{};
    EXPECT_EQ(outline_c_heading(t, 0, &r, 0), 1);
    EXPECT_EQ(r.start, 4u);
    EXPECT_EQ(r.len, 4u);
    EXPECT_EQ(outline_c_heading(t, 18, &r, 0), 0);
    EXPECT_EQ(outline_c_heading(t, -1, &r, 0), 0);
    EXPECT_EQ(outline_keyword_heading(nullptr, 0, &r, 0), 0);
    text_free(t);
}
