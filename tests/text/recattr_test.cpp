#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/chr.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "text/text.h"

namespace {

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : "(null)"; }

HTEXT make(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(t);
    return t;
}

std::string read(const std::string& list, uint32_t flags) {
    HTEXT r = rec_fromattrs(list.c_str(), static_cast<int64_t>(list.size()), flags);
    std::string s = content(r);
    if (r) EXPECT_EQ(r->modified, 0u);
    text_free(r);
    return s;
}

std::string write(const std::string& rec, uint32_t flags) {
    HTEXT r = make(rec);
    HTEXT l = rec_toattrs(r, flags);
    std::string s = content(l);
    text_free(l);
    text_free(r);
    return s;
}

class RecAttr : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

constexpr uint32_t XML = REC_ATTR_XML, TABS = REC_ONELINE, PARAMS = REC_ATTR_PARAMS, LINES = REC_ATTR_LINES;

TEST_F(RecAttr, Reading) {
    struct Case {
        uint32_t flags;
        const char* list;
        const char* rec;
    } cases[] = {
        // Parameters.
        {PARAMS, "text/plain; charset=\"Shift-JIS\"", ": text/plain\r\ncharset: Shift-JIS\r\n"},
        {PARAMS, "text/plain;charset=x;  format=flowed", ": text/plain\r\ncharset: x\r\nformat: flowed\r\n"},
        {PARAMS, "attachment; filename=2\"a\"b\"c\"; size=3", ": attachment\r\nfilename: a\"b\"c\r\nsize: 3\r\n"},
        {PARAMS, "a; n=5\"short\"", ": a\r\nn: short\"\r\n"},  // fewer quotes than counted: to the end
        {PARAMS, "a; n=\"open", ": a\r\n"},                     // an open quote ends the reading
        {PARAMS, "a b; c=1 x", ": a b\r\nc: 1 x\r\n"},
        {PARAMS, "a; c=1 junk; d=2", ": a\r\nc: 1 junk\r\nd: 2\r\n"},
        {PARAMS, "a; =1", ": a\r\n"},  // an empty name ends it
        {PARAMS, "a; c=\" lead\"", ": a\r\nc:\t lead\r\n"},
        // XML and HTML attributes.
        {XML, "a=\"1\" b='2' c=3 d", "a: 1\r\nb: 2\r\nc: 3\r\nd: d\r\n"},
        {XML, "  href=\"x y\"   alt='q\"q'", "href: x y\r\nalt: q\"q\r\n"},
        {XML, "href = \"x\"", "href: href\r\n"},  // no blanks before "="
        {XML, "a=\"1\"b=2", "a: 1\r\n"},  // no blank after a value ends it
        {XML, "a=\"open b=2", ""},
        {XML | REC_TEXTKEY, "a=\"1\" b", "a\t1\r\nb\tb\r\n"},
        {XML | REC_BODY, "a=1", "\r\na: 1\r\n"},
        // TAB items.
        {TABS, "x:1\ty: 2", "x: 1\r\ny: 2\r\n"},
        {TABS, "x:1\t\tnoname\ty:  2\tz:", "x: 1\r\ny:\t 2\r\nz: \r\n"},
        // The own form.
        {0, "a=\"1\" b=2 c=2\"say \"hi\"\"", "a: 1\r\nb: 2\r\nc: say \"hi\"\r\n"},
        {0, "c=1\"say \"hi\"\" d=1", "c: say \"hi\r\n"},  // the count decides where the value ends
        {0, "a=\" x\"", "a:\t x\r\n"},
        {0, "a=1  b=2", "a: 1\r\n"},  // one space only
        {0, "a b=2", ""},            // "=" must follow the name
        // Bare values.
        {LINES, "=\"one\" =two =1\"q\"\"", "one\r\ntwo\r\nq\"\r\n"},
        {LINES, "name=x", ""},
        // One line only: a line break ends the list.
        {XML, "a=1 b=2\r\nc=3", "a: 1\r\nb: 2\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.list, c.flags), c.rec) << c.list;
    EXPECT_EQ(rec_fromattrs(nullptr, 5, 0), nullptr);
    EXPECT_EQ(rec_fromattrs("a=1", 0, 0), nullptr);
    HTEXT line = make("x:1\ty:2\r\nz:3\r\n");
    HTEXT r = rec_fromattrstr(line, TABS);
    EXPECT_EQ(content(r), "x: 1\r\ny: 2\r\n");
    text_free(r);
    text_free(line);
}

TEST_F(RecAttr, Writing) {
    struct Case {
        uint32_t flags;
        const char* rec;
        const char* list;
    } cases[] = {
        {PARAMS, ": text/plain\r\ncharset: Shift-JIS\r\n", "text/plain;charset=\"Shift-JIS\""},
        {PARAMS | REC_ATTR_LOWER, ": text/plain\r\nCharset: x\r\n", "text/plain;charset=\"x\""},
        {PARAMS | REC_ATTR_BARE, ": a\r\nn: v\r\nm: w\r\n", "a;n=v;m=w"},
        {PARAMS, ": a\r\nq: x\"y\r\n", "a;q=1\"x\"y\""},
        {PARAMS, "charset: x\r\n: late\r\n", "late;charset=\"x\""},  // the leading value goes in front
        {PARAMS, "charset: x\r\n", "charset=\"x\""},
        {XML, "a: 1\r\nb:\r\nc: x y\r\n\r\nd: body\r\n", "a=\"1\" c=\"x y\""},
        {TABS, "x: 1\r\nempty: \r\ny: 2\r\n", "x: 1\ty: 2"},
        {0, "a: 1\r\nb: say \"hi\"\r\nno colon\r\nc:\t lead\r\n", "a=\"1\" b=2\"say \"hi\"\" c=\" lead\""},
        {LINES, "one\r\ntwo\r\nq\"\r\n", "=\"one\" =\"two\" =1\"q\"\""},
        {0 | REC_BODY, "h: 1\r\n\r\na: 2\r\n", "a=\"2\""},
        {0 | REC_BODY, "h: 1\r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(write(c.rec, c.flags), c.list) << c.rec;
}

TEST_F(RecAttr, RoundTrips) {
    std::mt19937 rng(11);
    const char alphabet[] = "ab \"'=;:x-";
    for (int i = 0; i < 500; i++) {
        std::string rec;
        int n = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < n; k++) {
            std::string v;
            for (int j = static_cast<int>(rng() % 8); j > 0; j--) v += alphabet[rng() % (sizeof alphabet - 1)];
            if (!v.empty() && v[0] == ' ') v[0] = 'z';  // a written value may not begin with a blank here
            rec += "n" + std::to_string(k) + (v.empty() || v[0] != ' ' ? ": " : ":\t") + v + "\r\n";
        }
        // The own form carries any value, quotes included; so do parameters.
        EXPECT_EQ(read(write(rec, 0), 0), rec) << rec;
        EXPECT_EQ(read(write(": lead\r\n" + rec, PARAMS), PARAMS), ": lead\r\n" + rec) << rec;
    }
}

TEST_F(RecAttr, HeaderParameters) {
    HTEXT r = make("Subject: s\r\nContent-Type: text/html; charset=\"EUC-JP\"; x=1\r\n\r\nbody\r\n");
    HTEXT p = rec_gethdrparams(r, REC_HDR_CTYPE);
    ASSERT_TRUE(p);
    EXPECT_EQ(content(p), ": text/html\r\ncharset: EUC-JP\r\nx: 1\r\n");
    ASSERT_EQ(rec_setrawbyname(p, "charset:", "UTF-8"), 1);
    ASSERT_EQ(rec_sethdrparams(r, REC_HDR_CTYPE, p), 1);
    EXPECT_EQ(content(r), "Subject: s\r\nContent-Type: text/html;charset=\"UTF-8\";x=\"1\"\r\n\r\nbody\r\n");
    EXPECT_EQ(rec_gethdrparams(r, 188562111), nullptr);
    EXPECT_EQ(rec_sethdrparams(r, REC_HDR_CTYPE, nullptr), 0);
    text_free(p);
    text_free(r);
}

}  // namespace
