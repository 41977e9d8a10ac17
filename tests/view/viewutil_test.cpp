// Small view services: byte counts and grouped numbers as text, holidays of the calendar checked
// against python3's calendar and a hand-written table, the kana fold checked against python3's
// code conversion, the image zoom of a view, item lines and property check values.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "settings/stylefixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "tests/shell.h"
#include "view/viewutil.h"

namespace {

std::string run(const std::string& cmd) { return testshell::output(cmd); }

std::string text_bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }

using Holidays = styletest::StyleTest;

}  // namespace

TEST(SizeToText, TheUnitsAndTheirBoundaries) {
    struct Case {
        int64_t n;
        const char* letter;
        const char* word;
    } cases[] = {
        {0, "0b", "0 Bytes"},
        {-5, "0b", "0 Bytes"},
        {1024, "1024b", "1024 Bytes"},
        {1025, "1k", "1 KB"},
        {0x100000, "1024k", "1024 KB"},
        {0x100001, "1.00m", "1.00 MB"},
        {0x180000, "1.50m", "1.50 MB"},
        {0x9FFFFF, "9.99m", "9.99 MB"},
        {0xA00000, "10.0m", "10.0 MB"},
        {0x1F80000, "31.5m", "31.5 MB"},
        {0x63FFFFF, "99.9m", "99.9 MB"},
        {0x6400000, "100m", "100 MB"},
        {int64_t(5) << 40, "5242880m", "5242880 MB"},
        {INT64_MAX, "8796093022207m", "8796093022207 MB"},
    };
    for (const Case& c : cases) {
        char buf[32];
        EXPECT_STREQ(size_to_text(buf, c.n, 0), c.letter) << c.n;
        EXPECT_STREQ(str_format_size(buf, c.n, 1), c.word) << c.n;
    }
}

TEST(GroupDigits, CommasBeforeEveryThreeDigits) {
    text_poolinit();
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"0", "0"},         {"999", "999"},           {"1000", "1,000"},         {"1234567", "1,234,567"},
        {"-1234", "-1,234"}, {"12345.6789", "12,345.6789"}, {"+100000", "+100,000"}, {"", ""},
        {"abc", "abc"},
    };
    for (const Case& c : cases) {
        HTEXT t = str_group_digits(c.in, int64_t(strlen(c.in)));
        EXPECT_EQ(text_bytes(t), c.out) << c.in;
        text_free(t);
    }
    HTEXT t = number_group_digits("12345678", 5);  // the length bounds the number
    EXPECT_EQ(text_bytes(t), "12,345");
    text_free(t);
}

TEST_F(Holidays, WeekendsAndTheHolidaysOfTheSettings) {
    // The Japanese holidays of 2009 to 2011, written out by hand from the calendar of those
    // years (the factory holiday lines of the settings agree with them).
    const std::set<std::tuple<int, int, int>> hand = {
        {2009, 1, 1},  {2009, 1, 12}, {2009, 2, 11}, {2009, 3, 20},  {2009, 4, 29}, {2009, 5, 4},  {2009, 5, 5},
        {2009, 5, 6},  {2009, 7, 20}, {2009, 9, 21}, {2009, 9, 22},  {2009, 9, 23}, {2009, 10, 12}, {2009, 11, 3},
        {2009, 11, 23}, {2009, 12, 23},
        {2010, 1, 1},  {2010, 1, 11}, {2010, 2, 11}, {2010, 3, 22},  {2010, 4, 29}, {2010, 5, 3},  {2010, 5, 4},
        {2010, 5, 5},  {2010, 7, 19}, {2010, 9, 20}, {2010, 9, 23},  {2010, 10, 11}, {2010, 11, 3}, {2010, 11, 23},
        {2010, 12, 23},
        {2011, 1, 10}, {2011, 2, 11}, {2011, 3, 21}, {2011, 4, 29},  {2011, 5, 3},  {2011, 5, 4},  {2011, 5, 5},
        {2011, 7, 18}, {2011, 9, 19}, {2011, 9, 23}, {2011, 10, 10}, {2011, 11, 3}, {2011, 11, 23}, {2011, 12, 23},
    };
    // Every Saturday and Sunday of those years, from python3's calendar.
    std::string weekends = run(
        "python3 -c \"import datetime as d\n"
        "for y in (2009, 2010, 2011):\n"
        "  t = d.date(y, 1, 1)\n"
        "  while t.year == y:\n"
        "    if t.weekday() >= 5: print(t.year, t.month, t.day)\n"
        "    t += d.timedelta(1)\"");
    std::set<std::tuple<int, int, int>> weekend;
    for (const char* p = weekends.c_str(); *p;) {
        int y, m, d, n;
        if (sscanf(p, "%d %d %d\n%n", &y, &m, &d, &n) != 3) break;
        weekend.insert({y, m, d});
        p += n;
    }
    ASSERT_EQ(weekend.size(), 104u + 104u + 105u);  // 2011 began on a Saturday
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int wrong = 0;
    for (int y : {2009, 2010, 2011})
        for (int m = 1; m <= 12; m++)
            for (int d = 1; d <= days[m - 1] + (m == 2 && y % 4 == 0); d++) {
                bool want = weekend.count({y, m, d}) || hand.count({y, m, d});
                uint32_t date = cal_pack_date(y, m, d);
                ASSERT_NE(date, 0u);
                if (cal_is_holiday(date) != (want ? 1 : 0) && ++wrong < 10)
                    ADD_FAILURE() << y << "/" << m << "/" << d << " expected " << want;
            }
    EXPECT_EQ(wrong, 0);
    // The weekday inside a packed date is worked out again from the date.
    EXPECT_EQ(cal_is_holiday((2009u << 16) | (5u << 8) | (2u << 5) | 9u), 1);  // a Saturday
    EXPECT_EQ(cal_is_holiday((2009u << 16) | (5u << 8) | (6u << 5) | 8u), 0);  // a Friday
    // No holidays are known for years outside the table: only weekends.
    EXPECT_EQ(cal_is_holiday(cal_pack_date(2030, 1, 1)), 0);
    EXPECT_EQ(cal_is_holiday(cal_pack_date(2030, 1, 5)), 1);
    for (uint32_t bad : {0u, cal_pack_date(2009, 2, 29), (2009u << 16) | (13u << 8) | 1u, (2009u << 16) | (4u << 8) | 31u})
        EXPECT_EQ(cal_is_holiday(bad), 0) << bad;
}

TEST_F(Holidays, TheHolidayLinesOfAList) {
    HTEXT list = text_newstr("2029: 1/1,2,3, 2/11\r\n2030: 12/31\r\nbroken\r\n2031: x\r\n");
    struct Case {
        int y, m, d, want;
    } cases[] = {
        {2029, 1, 1, 1}, {2029, 1, 2, 1}, {2029, 1, 3, 1}, {2029, 1, 4, 0}, {2029, 2, 12, 0}, {2029, 2, 13, 0}, {2030, 12, 31, 1}, {2030, 1, 1, 0}, {2031, 1, 1, 0}, {2029, 3, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cal_is_holiday_in(list, cal_pack_date(c.y, c.m, c.d)), c.want) << c.y << "/" << c.m << "/" << c.d;
    EXPECT_EQ(cal_is_holiday_in(list, cal_pack_date(2029, 2, 11)), 1);  // a Sunday and a holiday
    EXPECT_EQ(cal_is_holiday_in(nullptr, cal_pack_date(2029, 1, 2)), 0);
    text_free(list);
}

TEST(HiraToKata, AgreesWithTheCodeConversion) {
    // Every hiragana of the internal code and its katakana, by python3's CP932 codec.
    std::string table = run(
        "python3 -c \"\n"
        "for c in range(0x3041, 0x3094):\n"
        "  h = chr(c).encode('cp932'); k = chr(c + 0x60).encode('cp932')\n"
        "  print(h.hex(), k.hex())\"");
    int n = 0;
    for (const char* p = table.c_str(); *p;) {
        unsigned h, k;
        int used;
        if (sscanf(p, "%x %x\n%n", &h, &k, &used) != 2) break;
        p += used;
        EXPECT_EQ(chr_hira_to_kata(h), k) << std::hex << h;
        n++;
    }
    EXPECT_EQ(n, 0x3094 - 0x3041);
    for (uint32_t keep : {0x41u, 0x829Eu, 0x8340u, 0x8393u, 0x889Fu, 0x82F2u}) EXPECT_EQ(chr_hira_to_kata(keep), keep);
}

TEST_F(Holidays, TheImageZoomOfAView) {
    tagDIZARO v{};
    EXPECT_EQ(view_has_image_zoom(&v), 0);
    v.zoom = 100;
    EXPECT_EQ(view_has_image_zoom(&v), 0);
    v.zoom = 99;
    EXPECT_EQ(view_has_image_zoom(&v), 1);
    v.zoom = 100;
    v.imagezoom = 3;
    EXPECT_EQ(view_has_image_zoom(&v), 1);
    EXPECT_EQ(view_has_image_zoom(nullptr), 0);

    // Fitting needs the client area: 400 x 300.
    v.hwnd = child(top());
    SetWindowPos(v.hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
    struct Fit {
        int mode, w, h, want;
    } fits[] = {{2, 800, 100, 50}, {3, 800, 100, 300}, {4, 800, 100, 50}, {4, 100, 600, 50},
                {0, 800, 100, 100}, {2, 0, 100, 100}, {3, 100, 0, 100}};
    for (const Fit& f : fits) {
        v.imagefit = uint32_t(f.mode);
        EXPECT_EQ(view_image_fit_percent(&v, f.w, f.h), f.want) << f.mode << " " << f.w << "x" << f.h;
    }

    struct Rec {
        int preset, zoom, field, want;
    } recs[] = {{1, 100, 0, 50}, {3, 100, 0, 33}, {4, 100, 0, 25}, {4, 100, 70, 70},
                {1, 50, 0, 25},  {0, 50, 0, 50},  {0, 100, 0, 0},   {3, 50, 80, 40}};
    for (const Rec& r : recs) {
        HTEXT rec = text_new();
        if (r.field) rec_setint(rec, IMAGE_ZOOM_FIELD, r.field);
        v.imagezoom = uint32_t(r.preset);
        v.zoom = uint8_t(r.zoom);
        view_image_zoom_record(&v, rec);
        EXPECT_EQ(rec_getint(rec, IMAGE_ZOOM_FIELD), r.want) << r.preset << " " << r.zoom << " " << r.field;
        text_free(rec);
    }
}

TEST_F(Holidays, ItemLinesTakeTheStateOfTheirBoundValues) {
    HTEXT rec = text_new();
    rec_setint(rec, id_pack("ON"), 1);
    rec_setint(rec, id_pack("OFF"), 0);
    std::string h = std::to_string(reinterpret_cast<uintptr_t>(rec));
    HTEXT t = text_newstr(("A(CB ID=ON TEXT=" + h + ")\ta\r\nB(CB ID=OFF TEXT=" + h + ")\tb\r\nC(5 CB ID=ON TEXT=" + h +
                           ")\tc\r\nD\td\r\n")
                              .c_str());
    item_lines_refresh(t);
    EXPECT_EQ(menu_line_state(t, 0) & MS_CHECKED, MS_CHECKED);
    int64_t b = text_nextlinelog(t, 0), c = text_nextlinelog(t, b), d = text_nextlinelog(t, c);
    EXPECT_EQ(menu_line_state(t, b) & MS_CHECKED, 0u);
    EXPECT_EQ(menu_line_state(t, c), 5u);  // a stored number wins
    EXPECT_EQ(menu_line_state(t, d), 0u);
    item_lines_refresh(nullptr);
    text_free(t);
    text_free(rec);
}

TEST(PropCheck, CheckKindsReadANumberOthersAnyValue) {
    chr_init();
    struct Case {
        const char* value;
        uint32_t kind;
        int state;
        int used;
    } cases[] = {
        {"1,rest", 5418695, 1, 1}, {"12x", 195360862, 12, 2}, {"x", 5418695, 0, 0}, {"abc", 4111, 1, 1},
        {" abc", 4111, 0, 0},      {"", 4111, 0, 0},          {"\x82\xa0z", 4111, 1, 2},
    };
    for (const Case& c : cases) {
        int s = -1;
        const char* end = prop_check_state(c.value, c.kind, &s);
        EXPECT_EQ(s, c.state) << c.value;
        EXPECT_EQ(end - c.value, c.used) << c.value;
    }
    int s = -1;
    EXPECT_EQ(prop_check_state(nullptr, 5418695, &s), nullptr);
    EXPECT_EQ(s, 0);
}
