// Tag options: the searches within one line, reading option words into a record, the form a
// value is written in, and writing a record back as words that read back the same.
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "markup/tagopt.h"
#include "tests/markup/tagfixture.h"

using namespace tagtest;

namespace {

class TagOptTest : public TagTest {};

TEST_F(TagOptTest, SearchesStopAtTheLineEndAndStepByCharacters) {
    struct CASE {
        std::string line, s;
        int64_t at;  // -1: none
    };
    const std::string so = sj("ソ");  // its trail byte is a backslash
    const CASE cases[] = {
        {"ab]]cd", "]]", 2},
        {"abc\r\nxyz", "xyz", -1},
        {std::string("ab\0cd", 5), "cd", -1},
        {"ab\x1A" "cd", "cd", -1},
        {"ab\ncd", "cd", -1},
        {so + "\\", "\\", 2},  // not the trail byte at 1
        {"abc", "", -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT t = text(c.line, 0, 0);
        const char* p = at(t);
        const char* f = tag_find_inline(p, c.s.c_str());
        EXPECT_EQ(f ? f - p : -1, c.at);
        if (c.s.size() == 1) {
            const char* b = tag_find_byte(p, c.s[0]);
            EXPECT_EQ(b ? b - p : -1, c.at);
        }
    }
    const std::string r = "a" + so + "\\b";
    EXPECT_EQ(tag_find_str(r.c_str(), int64_t(r.size()), "\\"), r.c_str() + 3);
    EXPECT_EQ(tag_find_str(r.c_str(), 3, "\\"), nullptr);  // the range ends before it
    EXPECT_EQ(tag_find_str(r.c_str(), int64_t(r.size()), nullptr), nullptr);
}

TEST_F(TagOptTest, OptionWordsGoIntoTheRecord) {
    const uint32_t W = id_pack("w"), CAP = id_pack("cap");
    struct CASE {
        std::string in;
        bool withend;
        const char* body;  // null: none
        std::vector<std::pair<uint32_t, std::string>> fields;
    };
    const CASE cases[] = {
        {"-w(100) pic.png", false, "pic.png", {{W, "100"}}},
        {"\t-w(-5) -cap pic.png rest", false, "pic.png", {{W, "-5"}, {CAP, "0"}}},
        {"-w(abc) a.png", false, "a.png", {{W, "ABC"}}},
        {"-cap(\"x)y\") a.png", false, "a.png", {{CAP, "x)y"}}},
        {"-cap(\"xy) a.png", false, "a.png", {{CAP, "xy"}}},
        {"-cap(\"xy a.png", false, "a.png", {{CAP, "xy"}}},
        {"-cap.es(\"a\\20b\\22c\\5Cd\") a.png", false, "a.png", {{CAP, "a b\"c\\d"}}},
        {"-CAP.ES(\"\\41\") a.png", false, "a.png", {{CAP, "A"}}},
        {"-cap.es(\"a\\0D\\0Ab\") a.png", false, "a.png", {{CAP, "a"}}},  // stays one field
        {"-(1) -toolongname(3) a.png", false, "a.png", {}},
        {"  -w(1)   body with blanks  ", true, "body with blanks  ", {{W, "1"}}},
        {"-w(1) -cap(2)", true, nullptr, {{W, "1"}, {CAP, "2"}}},
        {"body1 body2", false, "body1", {}},
        {"", true, nullptr, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.in);
        HTEXT rec = text_new();
        texts.push_back(rec);
        const char* p = c.in.c_str();
        int64_t len = -1;
        const char* b = tag_options_parse(p, c.withend ? p + c.in.size() : nullptr, rec, &len);
        if (!c.body) {
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(field(rec, TAGOPT_BODY), "(none)");
        } else {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(std::string(b, size_t(len)), c.body);
            EXPECT_EQ(field(rec, TAGOPT_BODY), c.body);
        }
        for (const auto& [id, v] : c.fields) EXPECT_EQ(field(rec, id), v) << id;
        EXPECT_EQ(tag_options_read(p, c.withend ? p + c.in.size() : nullptr, nullptr), b);
    }
}

// A lone "-" is kept as written, and digit strings past the 32-bit range saturate.
TEST_F(TagOptTest, DashAndLongNumbersReadBackSoundly) {
    const uint32_t W = id_pack("w");
    const std::pair<const char*, const char*> cases[] = {
        {"-w(-) a.png", "-"},
        {"-w(2147483647) a.png", "2147483647"},
        {"-w(2147483648) a.png", "2147483647"},
        {"-w(99999999999999999999999) a.png", "2147483647"},
        {"-w(-2147483648) a.png", "-2147483648"},
        {"-w(-99999999999999999999999) a.png", "-2147483648"},
        {"-w(4294967297) a.png", "2147483647"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        HTEXT rec = text_new();
        texts.push_back(rec);
        tag_options_read(in, nullptr, rec);
        EXPECT_EQ(field(rec, W), want);
    }
    // Written back and read again, "-" stays "-".
    HTEXT rec = text_new();
    texts.push_back(rec);
    rec_setraw(rec, W, "-");
    HTEXT out = text_new();
    texts.push_back(out);
    tag_options_write(out, rec);
    HTEXT back = text_new();
    texts.push_back(back);
    tag_options_read(text_cstr(out), text_cstr(out) + text_len(out), back);
    EXPECT_EQ(field(back, W), "-") << text_cstr(out);
}

TEST_F(TagOptTest, FormOfAValue) {
    struct CASE {
        const char* v;
        uint32_t form;
    };
    const CASE cases[] = {
        {"", TAGOPT_NUMBER},        {"-", TAGOPT_NUMBER},        {"-12", TAGOPT_NUMBER},
        {"0\r\nX: 1", TAGOPT_NUMBER}, {"12\tx", TAGOPT_ESCAPED}, {"a b", TAGOPT_ESCAPED},
        {"a\"b", TAGOPT_ESCAPED},   {"a\\b", TAGOPT_ESCAPED},    {"abc)", TAGOPT_QUOTED},
        {"1.5", TAGOPT_QUOTED},     {nullptr, TAGOPT_NUMBER},
    };
    for (const CASE& c : cases) EXPECT_EQ(tag_option_form(c.v), c.form) << (c.v ? c.v : "null");
}

TEST_F(TagOptTest, WrittenOptionsReadBackTheSameRecord) {
    const uint32_t W = id_pack("w"), CAP = id_pack("cap"), ALT = id_pack("alt"), NAME = id_pack("ttl"),
                   X = id_pack("x");
    const std::string so = sj("ソ表 ");  // double-byte characters whose trail bytes are backslashes
    struct CASE {
        std::vector<std::pair<uint32_t, std::string>> fields;
        std::string body;
    };
    const std::vector<CASE> cases = {
        {{{W, "100"}, {X, "-3"}, {NAME, "ABC"}}, "pic.png"},
        {{{CAP, "two words"}, {ALT, "say \"hi\""}, {NAME, "c:\\dir\\"}}, "sub/pic.png"},
        {{{CAP, so + "x)"}, {ALT, "(paren)"}}, ""},
        {{{W, "0"}}, "a b.png"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.body);
        HTEXT rec = text_new();
        texts.push_back(rec);
        for (const auto& [id, v] : c.fields) rec_setraw(rec, id, v.c_str());
        if (!c.body.empty()) rec_setraw(rec, TAGOPT_BODY, c.body.c_str());
        HTEXT out = text_new();
        texts.push_back(out);
        text_addbytes(out, "<>", 2);
        text_setcur(out, 1);
        int64_t n = tag_options_write(out, rec);
        EXPECT_EQ(text_getcur(out), 1);
        std::string all(text_cstr(out), size_t(text_len(out)));
        ASSERT_EQ(int64_t(all.size()), n + 2);
        std::string words = all.substr(1, size_t(n));
        HTEXT back = text_new();
        texts.push_back(back);
        const char* w = words.c_str();
        tag_options_parse(w, w + words.size(), back, nullptr);
        for (const auto& [id, v] : c.fields) EXPECT_EQ(field(back, id), v) << words;
        EXPECT_EQ(field(back, TAGOPT_BODY), c.body.empty() ? "(none)" : c.body) << words;
    }
}

TEST_F(TagOptTest, WritingSpellsEachForm) {
    HTEXT rec = text_new();
    texts.push_back(rec);
    rec_setint(rec, id_pack("w"), 100);
    rec_setraw(rec, id_pack("cap"), "a b");
    rec_setraw(rec, id_pack("alt"), "x");
    rec_setraw(rec, id_pack("skip"), "");
    rec_setraw(rec, TAGOPT_BODY, "pic.png");
    HTEXT out = text_new();
    texts.push_back(out);
    tag_options_write(out, rec);
    EXPECT_EQ(std::string(text_cstr(out)), "-W(100) -CAP.es(\"a\\20b\") -ALT(\"x\") pic.png");
    EXPECT_EQ(tag_options_write(nullptr, rec), 0);
    EXPECT_EQ(tag_options_write(out, nullptr), 0);
}

}  // namespace
