// Maintenance by age on a set clock: byte counts, the year range, deletion by months, the
// auto-remove's month rule, the carry of open-status messages and the settings items.
#include "mail/mbxage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/recfield.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbxmsg.h"
#include "tests/mail/mbxfixture.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

SYSTEMTIME day(int y, int m, int d = 15) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(m);
    st.wDay = uint16_t(d);
    st.wHour = 12;
    return st;
}

std::string month_name(int y, int m, int seq = 0) {
    const char* d = "0123456789abcdefghijklmnopqrstuvwxyz";
    return std::string{d[(y - 2000) / 36], d[(y - 2000) % 36], d[m], d[seq / 36], d[seq % 36]} + ".mbx";
}

class MbxAge : public MailFolderTest {
protected:
    void TearDown() override {
        mbx_set_today(nullptr);
        MailFolderTest::TearDown();
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A month file of one message record.
    void month(int y, int m, const std::string& subject, const std::string& more = "", size_t pad = 0) {
        put(month_name(y, m), std::string("\x08<mh>\r\n") + "Subject: " + subject + "\r\n" + more +
                                  "Date: Mon, 1 Jan 2024 00:00:00 +0000\r\n\r\nbody" + std::string(pad, 'x') + "\r\n");
    }
    std::vector<std::string> names() {
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".mbx" || e.path().extension() == ".mbf") v.push_back(e.path().filename());
        std::sort(v.begin(), v.end());
        return v;
    }
    bool listed(HTEXT m, const std::string& subject) {
        mbx_wait_loaded(m);
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++)
            if (mbx_field(mbx_line_at(m, i), 8) == subject) return true;
        return false;
    }
};

TEST_F(MbxAge, CountsRangeAndEmptyFolder) {
    SYSTEMTIME now = day(2024, 6);
    mbx_set_today(&now);
    HTEXT empty = open_box(dir);
    EXPECT_EQ(mbx_year_range(empty, MBXAGE_SCAN), 65535);
    put(month_name(2023, 11), std::string(1000, 'a'));
    put(month_name(2024, 5), std::string(2000, 'b'));
    put("_i1.mbf", std::string(50, 'c'));
    EXPECT_EQ(mbx_age_walk(empty, MBXAGE_COUNT, nullptr), 3000);
    EXPECT_EQ(mbx_age_walk(empty, MBXAGE_COUNT | 7, nullptr), 1000);
    EXPECT_EQ(mbx_year_range(empty, MBXAGE_SCAN), 2024 * 65536 + 2023);
    EXPECT_EQ(mbx_year_range(empty, 0), 2024 * 65536 + 2023);
    // The mailbox text's rows: SIZE, the bytes of 1 and of 3 months back and older, the year range.
    EXPECT_EQ(tobj_getint(empty, 899069), 3000);
    EXPECT_EQ(tobj_getint(empty, 32366512), 3000);
    EXPECT_EQ(tobj_getint(empty, 32366514), 1000);
    EXPECT_EQ(tobj_getint(empty, 1520122503), 2024 * 65536 + 2023);
}

TEST_F(MbxAge, DeleteByMonthsKeepsCurrentSettingsAndTasks) {
    SYSTEMTIME now = day(2024, 6);
    mbx_set_today(&now);
    month(2024, 6, "june");
    month(2024, 5, "may");
    month(2024, 3, "march-task", "x:task: 1\r\n");
    month(2023, 12, "december");
    put("_i1.mbf", "Subject: settings\r\n\r\n");
    HTEXT m = open_box(dir);
    ASSERT_TRUE(listed(m, "march-task"));
    // The monthly carry of an earlier month ran when the box opened; the deletion carries too.
    mbx_age_walk(m, MBXAGE_DELETE | 1, nullptr);
    std::vector<std::string> left = names();
    EXPECT_EQ(std::find(left.begin(), left.end(), month_name(2024, 3)), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), month_name(2024, 6)), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), month_name(2024, 5)), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), month_name(2023, 12)), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), std::string("_i1.mbf")), left.end());
    mbx_reopen(mbx_of(m));
    EXPECT_TRUE(listed(m, "march-task"));
    EXPECT_FALSE(listed(m, "may"));
    EXPECT_TRUE(listed(m, "june"));
}

TEST_F(MbxAge, AutoRemoveMonthRule) {
    const struct {
        SYSTEMTIME today;
        std::vector<std::pair<int, int>> kept, gone;
    } cases[] = {
        {day(2025, 1), {{2025, 1}, {2024, 12}}, {{2024, 11}, {2024, 1}}},
        {day(2025, 2), {{2025, 2}, {2025, 1}}, {{2024, 12}}},
        {day(2024, 6), {{2024, 6}, {2024, 5}}, {{2024, 4}, {2023, 6}}},
    };
    for (auto& c : cases) {
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".mbx") fs::remove(e.path());
        mbx_set_today(&c.today);
        for (auto& [y, m] : c.kept) put(month_name(y, m), "");
        for (auto& [y, m] : c.gone) put(month_name(y, m), "");
        HTEXT b = open_box(dir);
        mbx_age_walk(b, MBXAGE_AUTOREMOVE, nullptr);
        for (auto& [y, m] : c.kept) EXPECT_TRUE(fs::exists(dir / month_name(y, m))) << y << "-" << m << " " << c.today.wMonth;
        for (auto& [y, m] : c.gone) EXPECT_FALSE(fs::exists(dir / month_name(y, m))) << y << "-" << m << " " << c.today.wMonth;
    }
}

TEST_F(MbxAge, MonthlyCarriesOnceAMonth) {
    SYSTEMTIME now = day(2024, 6);
    mbx_set_today(&now);
    month(2024, 3, "old-task", "x:task: 1\r\n");
    month(2024, 4, "old-plain");
    HTEXT m = open_box(dir);  // configuring the folder runs the monthly maintenance
    HTEXT log = mbx_log_load(m);
    EXPECT_NE(rec_getint(log, 788594740), 0);
    text_free(log);
    // The task message left its March record (marked deleted, or the emptied file gone); the
    // plain one stays.
    const fs::path march = dir / month_name(2024, 3);
    if (fs::exists(march)) EXPECT_NE(slurp(march).find("x:deled:"), std::string::npos) << slurp(march);
    EXPECT_NE(slurp(dir / month_name(2024, 4)).find("old-plain"), std::string::npos);
    mbx_reopen(mbx_of(m));
    EXPECT_TRUE(listed(m, "old-task"));
    // Again in the same month: nothing to do.
    const auto before = names();
    EXPECT_EQ(mbx_monthly(mbx_of(m)), 1);
    EXPECT_EQ(names(), before);
}

}  // namespace
