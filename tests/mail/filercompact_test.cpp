// Compaction by age: the kilobyte rule, the age steps, and the walk that measures and deletes
// (ages made with touch -d, as a user's files would have them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/datetime.h"
#include "mail/fileritem.h"
#include "mail/mbxint.h"
#include "tests/base/cfgfixture.h"
#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kHour = 3600;  // file times count seconds
constexpr uint32_t kDel1 = 193564, kClear = 5605254;

// The real time now (the files' times are real), as a file time.
int64_t now_ft() {
    const FILETIME ft = mbxi::ft_of(int64_t(time(nullptr)));
    return int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

class FilerCompactTest : public TempConfigTest {
protected:
    fs::path dir;
    void SetUp() override {
        TempConfigTest::SetUp();
        dir = root / "files";
        fs::create_directories(dir / "sub");
    }
    // A file of the size, written the given hours ago (negative: in the future).
    void file(const std::string& name, size_t size, int hours) {
        std::ofstream(dir / name, std::ios::binary) << std::string(size, 'x');
        const std::string when = hours >= 0 ? std::to_string(hours) + " hours ago" : std::to_string(-hours) + " hours";
        ASSERT_EQ(system(("touch -d '" + when + "' '" + (dir / name).string() + "'").c_str()), 0);
    }
};

TEST_F(FilerCompactTest, KilobytesAndAgeSteps) {
    EXPECT_EQ(filer_kb(0), 0);
    EXPECT_EQ(filer_kb(1), 1);
    EXPECT_EQ(filer_kb(1023), 1);
    EXPECT_EQ(filer_kb(1024), 2);
    const int64_t now = now_ft();
    struct Case {
        int64_t hours;
        int index;
    } cases[] = {{1, 0}, {24, 0}, {25, 1}, {36, 1}, {48, 1}, {49, 2}, {72, 2}, {73, 3}, {7 * 24, 3},
                 {14 * 24, 4}, {31 * 24, 5}, {62 * 24, 6}, {62 * 24 + 1, 7}};
    for (const Case& c : cases) EXPECT_EQ(filer_age_index(now, now - c.hours * kHour), c.index) << c.hours;
}

// What stays after each step, and the deletions: a file 36 hours old is deleted by DEL1, kept
// by DEL2 and counts in DEL2 to DEL7; a future file is never deleted; folders are never touched.
TEST_F(FilerCompactTest, WalkMeasuresAndDeletes) {
    file("new.txt", 1024, 1);       // 1 KB, step 0
    file("day.txt", 1025, 36);      // 2 KB, step 1
    file("week.txt", 0, 5 * 24);    // 0 KB, step 3
    file("old.txt", 4096, 90 * 24); // 4 KB, older than every step
    file("future.txt", 10, -48);    // 1 KB, counts everywhere
    std::ofstream(dir / "sub" / "inner.txt") << "keep";
    uint32_t c[8];
    filer_age_walk(dir.c_str(), now_ft(), 0, c);
    const uint32_t want[8] = {2, 4, 4, 4, 4, 4, 4, 8};
    for (int j = 0; j < 8; j++) EXPECT_EQ(c[j], want[j]) << j;

    filer_age_walk(dir.c_str(), now_ft(), kDel1 + 1, c);  // DEL2: older than 2 days
    EXPECT_TRUE(fs::exists(dir / "day.txt"));
    EXPECT_FALSE(fs::exists(dir / "week.txt"));
    EXPECT_FALSE(fs::exists(dir / "old.txt"));
    filer_age_walk(dir.c_str(), now_ft(), kDel1, c);  // DEL1
    EXPECT_FALSE(fs::exists(dir / "day.txt"));
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    EXPECT_TRUE(fs::exists(dir / "future.txt"));
    filer_age_walk(dir.c_str(), now_ft(), kClear, c);
    EXPECT_FALSE(fs::exists(dir / "new.txt"));
    EXPECT_FALSE(fs::exists(dir / "future.txt"));
    EXPECT_EQ(slurp(dir / "sub" / "inner.txt"), "keep");
}

}  // namespace
