#include <gtest/gtest.h>

#include "base/inert.h"
#include "base/path.h"

namespace {

TEST(Inert, FixedAnswers) {
    POINT* pts = nullptr;
    EXPECT_EQ(CreateBitmap(8, 8, 1, 32, nullptr), nullptr);
    EXPECT_EQ(DPtoLP(nullptr, pts, 0), 0);
    EXPECT_EQ(LPtoDP(nullptr, pts, 0), 0);
    EXPECT_EQ(RectVisible(nullptr, nullptr), 1);  // painting always draws
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(nullptr), nullptr);
    EXPECT_EQ(ReleaseCapture(), 0);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(IsIconic(nullptr), 0);
    EXPECT_EQ(IsZoomed(nullptr), 0);
    uint32_t pid = 77;
    EXPECT_EQ(GetWindowThreadProcessId(nullptr, &pid), 0u);
    EXPECT_EQ(pid, 77u);
    EXPECT_EQ(GetUpdateRect(nullptr, nullptr, 1), 0);
    EXPECT_EQ(LoadIconW(nullptr, nullptr), nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, 0), 0);
    MessageBeep(0);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
    EXPECT_EQ(GetCurrentProcessId(), 0u);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(SetFileAttributes(nullptr, 1), 0);
    EXPECT_EQ(str_false(), 0);
    CRITICAL_SECTION cs{};
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);

    uint32_t a = 1, b = 2, c = 3, d = 4;
    EXPECT_EQ(GetDiskFreeSpace(nullptr, &a, &b, &c, &d), 0);
    EXPECT_EQ(a + b + c + d, 10u);  // nothing written
    EXPECT_EQ(path_disk_free("/", 0), 0);
}

TEST(Inert, MessagePumpsEndAtOnce) {
    int rounds = 0;
    while (PeekMessage(nullptr, nullptr, 0, 0, 1)) {
        TranslateMessage(nullptr);
        DispatchMessage(nullptr);
        rounds++;
    }
    while (GetMessage(nullptr, nullptr, 0, 0)) rounds++;
    EXPECT_EQ(rounds, 0);
}

TEST(Inert, FontEnumerationNeverCallsBack) {
    static int calls = 0;
    FONTENUMPROCW proc = [](const void*, const void*, uint32_t, intptr_t) {
        calls++;
        return 1;
    };
    EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, proc, 0), 0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
