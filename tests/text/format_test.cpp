// The formatter: conversions case by case, arguments from lists and from 64-bit slots,
// texts in their line, field and whole forms, and output far longer than any buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/format.h"
#include "text/textadd.h"
#include "textutil.h"

namespace {

// The output of a formatted text, released.
std::string take(HTEXT t) {
    EXPECT_NE(t, nullptr);
    std::string s = tcontent(t);
    text_free(t);
    return s;
}

std::string vfmt(int mode, const void* f, ...) {
    va_list ap;
    va_start(ap, f);
    HTEXT t = text_vformat(f, ap, mode);
    va_end(ap);
    return take(t);
}

std::string fmt(const void* f, ...) {
    va_list ap;
    va_start(ap, f);
    HTEXT t = text_vformatf(f, ap);
    va_end(ap);
    return take(t);
}

// A text holding content, its cursor at pos.
HTEXT make(const std::string& content, int64_t pos) {
    HTEXT t = text_new();
    text_insert(t, content.data(), TI_BYTES | static_cast<uint32_t>(content.size()));
    text_setcur(t, pos);
    return t;
}

// Runs a test body with the C library's zone set to tz, restoring it after.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        const char* old = getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
        time_init();
    }
    ~ZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        time_init();
    }

private:
    bool had_ = false;
    std::string old_;
};

FILETIME filetime(int64_t seconds) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(seconds);
    ft.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(seconds) >> 32);
    return ft;
}

class FormatTest : public TextTest {};

struct IntCase {
    const char* format;
    int32_t arg;
    const char* want;
};

TEST_F(FormatTest, IntegerConversionsWithWidthsAndFlags) {
    const uint32_t name = id_pack("NAME");
    const IntCase cases[] = {
        {"%d", 42, "42"},
        {"%d", -42, "-42"},
        {"%d", INT_MIN, "-2147483648"},
        {"%5d", 42, "   42"},
        {"%05d", 42, "00042"},
        {"%-5d", 42, "   42"},  // flags change nothing: always right-aligned
        {"%+ #5d", 42, "   42"},
        {"%05d", -42, "-0042"},  // zeros after the sign
        {"%5d", -42, "  -42"},
        {"%2d", 12345, "12345"},
        {"%0d", 7, "7"},
        {"%.2d", 7, "7"},  // a precision is skipped
        {"%ld", 5, "5"},
        {"%u", -1, "-1"},  // the same text as %d
        {"%lu", 7, "7"},
        {"%lx", 255, "ff"},
        {"%x", -1, "ffffffff"},
        {"%x", 0, "0"},
        {"%X", 255, "FF"},
        {"%08X", 0xBEEF, "0000BEEF"},
        {"%zd", 0, "0"},
        {"%zd", 35, "z"},
        {"%zd", 36, "10"},
        {"%zd", -1, "1z141z3"},
        {"%8zd", 36, "      10"},
        {"%.d", 125, "12.5"},
        {"%.d", 120, "12"},
        {"%.d", 7, "0.7"},
        {"%.d", 0, "0"},
        {"%.d", -15, "-1.5"},
        {"%.d", -5, "-0.5"},
        {"%6.d", 125, "  12.5"},
        {"%..d", 12345, "123.45"},
        {"%..d", 12340, "123.4"},
        {"%..d", 12305, "123.05"},
        {"%..d", 12300, "123"},
        {"%..d", 5, "0.05"},
        {"%..d", 50, "0.5"},
        {"%..d", -5, "-0.05"},
        {"%..d", INT_MIN, "-21474836.48"},
        {"%id", static_cast<int32_t>(name), "name"},
        {"%Id", static_cast<int32_t>(name), "Name"},
        {"%ID", static_cast<int32_t>(name), "NAME"},
        {"%id", 27942, "utf"},  // the identifier of UTF-8 texts
        {"%Id", static_cast<int32_t>(id_pack("_AB")), "_ab"},
        {"%id", 0, ""},
        {"%8id", 0, ""},  // nothing to pad
        {"%6ID", static_cast<int32_t>(name), "  NAME"},
        {"%D", 5, ""},
        {"%c", 'a', "a"},
        {"%C", 'a', "A"},
        {"%C", 'Z', "Z"},
        {"%C", 0x82A0, "\x82\xA0"},
        {"%5c", 'a', "a"},  // characters are never padded
        {"%q", 9, ""},       // unknown letters print nothing
        {"%i", 9, ""},
        {"x%%y", 0, "x%y"},
        {"%/", 0, "/"},
        {"%5%", 0, "%"},
        {"%Rd", 12, "d"},  // PDF conversions are not read outside mode 1
        {"%Ld", 12, "d"},
        {"%xd", 255, "ffd"},
        {"%S", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fmt(c.format, c.arg), c.want) << c.format << " of " << c.arg;
}

TEST_F(FormatTest, ArgumentsAreTakenExactlyAsTheConversionsSay) {
    EXPECT_EQ(fmt("%D%d", 1, 2), "2");
    EXPECT_EQ(fmt("%q%d", 7), "7");                 // takes none
    EXPECT_EQ(fmt("%S%d", 9), "9");                 // none outside mode 1
    EXPECT_EQ(fmt("%WS%d", 5), "S5");               // "W" is no conversion there
    EXPECT_EQ(fmt("%Cs|", 'a'), "As|");             // "%C" then a plain "s"
    EXPECT_EQ(fmt("%*d|", 5, 42), "   42|");
    EXPECT_EQ(fmt("%*d|", -5, 42), "42|");
    EXPECT_EQ(fmt("%0*d|", 4, 7), "0007|");
    EXPECT_EQ(fmt("%*s|%d", 9, "ab", 3), "ab|3");  // strings never padded
    EXPECT_EQ(fmt("%ns|%d", nullptr, 3, 9), "|9");
    EXPECT_EQ(fmt("%ns|%d", "abc", 0, 9), "|9");
    EXPECT_EQ(fmt("%ns|%d", "abc", -2, 9), "|9");
    EXPECT_EQ(fmt("%ns|", "abcdef", 3), "abc|");
    EXPECT_EQ(fmt("%ns|", "a\nb", 3), "a\nb|");  // counted bytes stay unchanged
    EXPECT_EQ(fmt("%m%d", nullptr, 4), "4");
    EXPECT_EQ(fmt("%t%gt%yt%d", nullptr, nullptr, nullptr, 4), "4");
    EXPECT_EQ(fmt("%e%f%d", nullptr, nullptr, 4), "4");
    EXPECT_EQ(fmt("%s%cs%ts%ws%es%ms%d", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4), "4");
    EXPECT_EQ(fmt("%p|%xp|%zp|%d", uint64_t{1} << 40, uint64_t{1} << 40, uint64_t{36}, 3),
              "1099511627776|10000000000|10|3");
}

TEST_F(FormatTest, SixtyFourBitValues) {
    EXPECT_EQ(fmt("%p", uint64_t{4294967296}), "4294967296");
    EXPECT_EQ(fmt("%p", int64_t{-5}), "-5");
    EXPECT_EQ(fmt("%p", INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(fmt("%xp", uint64_t{4294967296}), "100000000");
    EXPECT_EQ(fmt("%xp", UINT64_MAX), "ffffffffffffffff");
    EXPECT_EQ(fmt("%zp", UINT64_MAX), "3w5e11264sgsf");
    EXPECT_EQ(fmt("%12xp", uint64_t{255}), "          ff");
    EXPECT_EQ(fmt("%012p", uint64_t{255}), "000000000255");
}

// Standard conversions against the C library, and base 36 read back by strtoull.
TEST_F(FormatTest, AgreesWithTheCLibraryOnRandomValues) {
    std::mt19937_64 rng(7);
    const char* letters[] = {"d", "x", "X"};
    for (int i = 0; i < 3000; i++) {
        int32_t v = static_cast<int32_t>(rng());
        if (i % 3 == 0) v %= 1000;
        std::string spec = "%";
        if (rng() % 2) spec += '0';
        if (rng() % 2) spec += std::to_string(rng() % 20);
        spec += letters[rng() % 3];
        char want[64];
        snprintf(want, sizeof want, spec.c_str(), v);
        ASSERT_EQ(fmt(spec.c_str(), v), want) << spec << " of " << v;

        uint32_t u = static_cast<uint32_t>(rng());
        ASSERT_EQ(strtoull(fmt("%zd", u).c_str(), nullptr, 36), u);
        uint64_t w = rng();
        ASSERT_EQ(strtoull(fmt("%zp", w).c_str(), nullptr, 36), w);
        char hx[32];
        snprintf(hx, sizeof hx, "%llx", static_cast<unsigned long long>(w));
        ASSERT_EQ(fmt("%xp", w), hx);
    }
}

TEST_F(FormatTest, Doubles) {
    const double pi = 3.14159, neg = -2.5;
    EXPECT_EQ(fmt("%f", &pi), "3.141590");
    EXPECT_EQ(fmt("%.2f", &pi), "3.14");
    EXPECT_EQ(fmt("%8.3f", &pi), "   3.142");
    EXPECT_EQ(fmt("%05.1f", &pi), "003.1");
    EXPECT_EQ(fmt("%e", &pi), "3.141590e+00");
    EXPECT_EQ(fmt("%.1e", &neg), "-2.5e+00");
    EXPECT_EQ(fmt("%*f|", 10, &pi), "  3.141590|");
    EXPECT_EQ(fmt("%-8.1f|", &pi), "3.1     |");  // the platform's own alignment
    EXPECT_EQ(fmt("%.f", &neg), "-2");
    // A precision past what any double has stays bounded.
    const double tiny = 5e-324;
    std::string s = fmt("%.99999999f", &tiny);
    EXPECT_EQ(s.size(), 1102u);
    EXPECT_EQ(s.substr(0, 6), "0.0000");
}

TEST_F(FormatTest, StringsAndTextsInEachForm) {
    // Cursor at the "c" of the first line: line form a TAB bc TAB d, field form bc.
    HTEXT t = make("a\tbc\td\r\nsecond\r\n", 3);
    const std::string whole = "a\tbc\td\r\nsecond\r\n";
    const std::string wtext = std::string("A\x82\xA0", 3);
    const uint16_t w[] = {'A', 0x3042, 0};
    struct Case {
        const char* format;
        const void* arg;
        std::string want;
    } cases[] = {
        {"%s", t, "a\tbc\td"},
        {"%cs", t, "bc"},
        {"%ts", t, whole},
        {"%es", t, "a\\09bc\\09d"},
        {"%s", "x\ty", "x\ty"},
        {"%cs", "x\ty", "x"},
        {"%cs", "x\r\ny", "x"},
        {"%ts", "x\ty", ""},  // not a text
        {"%es", "x\ty", "x\\09y"},
        {"%5s", "ab", "ab"},
        {"%s", "a\nb", "a\r\nb"},
        {"%s", "a\r\nb", "a\r\nb"},
        {"%cs", "", ""},
        {"%ws", w, wtext},
        {"%es", "a b", "a\\20b"},
        {"%es", "a\r\nb", "a\\0D\\0Ab"},
        {"%es", "\x82\xA0_-\x7F~", "\x82\xA0\\5F\\2D\\7F\\7E"},
        {"%es", "\xB1Z9", "\xB1Z9"},  // half-width kana copied, letters and digits too
    };
    for (const auto& c : cases) EXPECT_EQ(fmt(c.format, c.arg), c.want) << c.format;

    // A path in menu form: file name, byte 0x07, folder; "&" doubled.
    EXPECT_EQ(fmt("%ms", "/data/a&b.txt"), "a&&b.txt\x07/data");

    // The cursor just after the first TAB: the same field.
    text_setcur(t, 2);
    EXPECT_EQ(fmt("%cs", t), "bc");
    // A line without TAB: the field is the whole line.
    text_setcur(t, 10);
    EXPECT_EQ(fmt("[%cs][%s]", t, t), "[second][second]");
    text_free(t);

    // A restricted text still gives its whole content to "%ts".
    HTEXT r = make("one\r\ntwo\r\n", 5);
    ASSERT_TRUE(text_restrict(r, 0x41));  // visible from the cursor on
    ASSERT_EQ(text_rangestart(r), 5);
    EXPECT_EQ(fmt("%ts", r), "one\r\ntwo\r\n");
    text_free(r);
}

TEST_F(FormatTest, LineBreaksFollowTheMode) {
    EXPECT_EQ(vfmt(0, "x\ny"), "x\r\ny");
    EXPECT_EQ(vfmt(TFMT_PDF, "x\ny"), "x\ny");
    EXPECT_EQ(vfmt(0, "x\r\ny"), "x\r\ny");
    EXPECT_EQ(vfmt(0, "\n\n"), "\r\n\r\n");
    EXPECT_EQ(vfmt(TFMT_PDF, "%s", "a\nb"), "a\nb");
    EXPECT_EQ(vfmt(0, "x\ry"), "x\ry");

    HTEXT p = text_newfpdf("%d\n", 1);
    EXPECT_EQ(p->lfmode, 1u);
    EXPECT_EQ(take(p), "1\n");
    HTEXT q = text_newf("%d\n", 1);
    EXPECT_EQ(q->lfmode, 0u);
    EXPECT_EQ(take(q), "1\r\n");
}

TEST_F(FormatTest, FormatIsSteppedByWholeCharacters) {
    // Trail bytes that look like "\" or a letter stay with their lead byte.
    EXPECT_EQ(fmt("\x83\x5C%d\x82\x64", 5), "\x83\x5C" "5\x82\x64");
    // A character where a conversion letter should be goes whole and takes nothing.
    EXPECT_EQ(fmt("%\x82\xA0x%d", 3), "x3");
    // Three-byte extended forms and a surrogate pair pass unchanged.
    const std::string ext = "\x80\x41\x42\xA0\xB7\xDC\xA0\xBD\x74";  // a three-byte form, the pair of U+10000
    EXPECT_EQ(fmt((ext + "%d").c_str(), 1), ext + "1");
    // A format that ends inside a specification stops there.
    EXPECT_EQ(fmt("ab%"), "ab");
    EXPECT_EQ(fmt("ab%5"), "ab");
    EXPECT_EQ(fmt("ab%.."), "ab");
    EXPECT_EQ(take(text_newf(nullptr)), "");
}

TEST_F(FormatTest, FormatGivenAsAText) {
    // Only the cursor's line is the format, without its line break.
    HTEXT f = make("first %d\r\nv=%d|%s\r\nlast", 12);
    EXPECT_EQ(fmt(f, 5, "x"), "v=5|x");
    text_free(f);
    // A text that ends without a line break, and one that is empty.
    HTEXT g = make("%zd", 0);
    EXPECT_EQ(fmt(g, 36), "10");
    text_free(g);
    HTEXT e = text_new();
    EXPECT_EQ(fmt(e, 1), "");
    text_free(e);
}

TEST_F(FormatTest, RecordIdentifiers) {
    RECID id = {1, 35, 36, 0xFFFFFFFFu};
    EXPECT_EQ(fmt("%m", &id), "<1-z-10-1z141z3>");
    RECID zero = {0, 0, 0, 0};
    EXPECT_EQ(fmt("%m", &zero), "<0-0-0-0>");
}

TEST_F(FormatTest, Dates) {
    const FILETIME noon = filetime(1614740400);  // 2021-03-03 03:00:00 UTC
    const FILETIME leap = filetime(1709251198);  // 2024-02-29 23:59:58 UTC
    const FILETIME y2k = filetime(946684800);    // 2000-01-01 00:00:00 UTC
    {
        ZoneGuard z("JST-9");
        ASSERT_EQ(time_bias(), -540);
        EXPECT_EQ(fmt("%t", &noon), "03 Mar 2021 12:00:00 +0900");
        EXPECT_EQ(fmt("%gt", &noon), "03 Mar 2021 03:00:00");
        EXPECT_EQ(fmt("%yt", &noon), "2021/03/03 12:00:00");
        EXPECT_EQ(fmt("%gt", &leap), "29 Feb 2024 23:59:58");
        EXPECT_EQ(fmt("%yt", &leap), "2024/03/01 08:59:58");
        EXPECT_EQ(fmt("%gt|%t", &y2k, &y2k), "01 Jan 2000 00:00:00|01 Jan 2000 09:00:00 +0900");
        EXPECT_EQ(fmt("%30yt", &noon), "           2021/03/03 12:00:00");
    }
    {
        ZoneGuard z("EST5");
        EXPECT_EQ(fmt("%t", &noon), "02 Mar 2021 22:00:00 -0500");
    }
    {
        ZoneGuard z("IST-5:30");
        EXPECT_EQ(fmt("%t", &noon), "03 Mar 2021 08:30:00 +0530");
    }
    {
        ZoneGuard z("UTC0");
        EXPECT_EQ(fmt("%t", &noon), "03 Mar 2021 03:00:00 +0000");
    }
}

TEST_F(FormatTest, MacroFormWithSixtyFourBitSlots) {
    const double d = 1.5;
    const char* str = "str";
    const char* bytes = "abcdef";
    uint64_t slots[] = {
        0xFFFFFFFF00000007ull,            // %d: the low 32 bits
        reinterpret_cast<uintptr_t>(str),  // %s
        uint64_t{1} << 40,                 // %p: all 64
        0x00000001FFFFFFFFull,             // %x: low 32 bits
        125,                               // %.d
        4,                                 // * width
        9,                                 // %d
        reinterpret_cast<uintptr_t>(bytes),
        3,                                 // %ns
        reinterpret_cast<uintptr_t>(&d),   // %.1e
        0xFFFFFFFF80000000ull,             // %d: the low half is negative
    };
    HTEXT t = text_vformat("%d %s %p %x %.d %*d %ns %.1e %d\n", slots, TFMT_ARGS);
    EXPECT_EQ(t->lfmode, 0u);
    EXPECT_EQ(take(t), "7 str 1099511627776 ffffffff 12.5    9 abc 1.5e+00 -2147483648\r\n");

    // Combined with PDF mode.
    uint64_t refs[] = {12, 240};
    HTEXT p = text_vformat("%Rd %xd\n", refs, TFMT_PDF | TFMT_ARGS);
    EXPECT_EQ(p->lfmode, 1u);
    EXPECT_EQ(take(p), "12 0 R 2\n");

    // With a count, a format asking for more reads zeros and null pointers.
    uint64_t one[] = {7};
    EXPECT_EQ(take(text_vformat("%d %d [%s] [%m]", one, TFMT_ARGS, 1)), "7 0 [] []");
    EXPECT_EQ(take(text_vformat("%d|%s|", static_cast<const uint64_t*>(nullptr), TFMT_ARGS)), "0||");
}

TEST_F(FormatTest, OutputFarLongerThanAnyBuffer) {
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(fmt("<%s>", big.c_str()), "<" + big + ">");
    EXPECT_EQ(fmt("%s%s", big.c_str(), big.c_str()), big + big);
    EXPECT_EQ(fmt("%ns", big.c_str(), 100000), big);
    EXPECT_EQ(fmt("%es", big.c_str()).size(), big.size());

    // A whole text with its gap in the middle.
    HTEXT t = make(big, 50000);
    text_insert(t, "MID", TI_BYTES | 3);
    ASSERT_NE(t->gapstart, t->gapend);
    std::string want = big.substr(0, 50000) + "MID" + big.substr(50000);
    EXPECT_EQ(fmt("%ts", t), want);
    text_free(t);

    // Lone LFs in a long string all become CR LF.
    std::string lines;
    for (int i = 0; i < 20000; i++) lines += "line\n";
    std::string got = fmt("%s", lines.c_str());
    EXPECT_EQ(got.size(), lines.size() + 20000);
    EXPECT_EQ(got.substr(0, 12), "line\r\nline\r\n");

    // A long format of its own, its arguments from as many slots.
    std::string f, want2;
    std::vector<uint64_t> slots;
    for (int i = 0; i < 5000; i++) {
        f += "ab%d;";
        want2 += "ab" + std::to_string(i) + ";";
        slots.push_back(static_cast<uint64_t>(i));
    }
    EXPECT_EQ(take(text_vformat(f.c_str(), slots.data(), TFMT_ARGS, 5000)), want2);

    // Widths are bounded, not refused.
    EXPECT_EQ(fmt("%99999999d", 1).size(), static_cast<size_t>(TFMT_MAXWIDTH));
}

TEST_F(FormatTest, PrintfInsertsAtTheCursor) {
    HTEXT t = make("ab", 1);
    EXPECT_EQ(text_printf(t, "%d-", 42), 3);
    EXPECT_EQ(tcontent(t), "a42-b");
    EXPECT_EQ(text_getcur(t), 4);
    EXPECT_EQ(text_printf(t, "\n"), 2);  // CR LF in a plain text
    EXPECT_EQ(tcontent(t), "a42-\r\nb");
    EXPECT_EQ(text_printf(t, ""), 0);
    // The target itself as an argument: formatted before the insertion.
    EXPECT_EQ(text_printf(t, "[%ts]", t), 9);
    EXPECT_EQ(tcontent(t), "a42-\r\n[a42-\r\nb]b");
    text_free(t);

    HTEXT p = text_new();
    p->lfmode = 1;
    EXPECT_EQ(text_printf(p, "x\n%Rd", 5), 7);
    EXPECT_EQ(tcontent(p), "x\n5 0 R");
    text_free(p);

    EXPECT_EQ(text_printf(nullptr, "%d", 1), 0);
}

}  // namespace
