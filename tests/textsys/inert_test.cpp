#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "base/chr.h"
#include "text/fileutil.h"
#include "base/inert.h"
#include "text/path.h"
#include "text/winfile.h"
#include "host/msg.h"
#include "host/wnd.h"

namespace {

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

template <class T>
bool same_bytes(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) == 0;
}

// Each function does nothing with its arguments: what a caller hands in comes back as it was.
TEST(Inert, ArgumentsComeBackUntouched) {
    POINT pts[3] = {{1, 2}, {-3, 4}, {50000, -6}};
    POINT keep[3];
    memcpy(keep, pts, sizeof pts);
    EXPECT_EQ(DPtoLP(nullptr, pts, 3), 0);
    EXPECT_EQ(LPtoDP(nullptr, pts, 3), 0);
    EXPECT_EQ(memcmp(pts, keep, sizeof pts), 0) << "logical and device units are the same";

    // Every rectangle is visible, even one that is empty or lies far away.
    for (RECT r : {RECT{5, 6, 7, 8}, RECT{10, 10, 0, 0}, RECT{-90000, -90000, -89990, -89990}})
        EXPECT_EQ(RectVisible(nullptr, &r), 1);
    RECT upd = {1, 2, 3, 4}, updkeep = upd;
    EXPECT_EQ(GetUpdateRect(nullptr, &upd, 1), 0);
    EXPECT_TRUE(same_bytes(upd, updkeep));

    MSG m, mkeep;
    memset(&m, 0x5A, sizeof m);
    mkeep = m;
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(TranslateMessage(&m), 0);
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_TRUE(same_bytes(m, mkeep));

    uint32_t pid = 77;
    EXPECT_EQ(GetWindowThreadProcessId(nullptr, &pid), 0u);
    EXPECT_EQ(pid, 77u);
    uint32_t counts[4] = {1, 2, 3, 4};
    EXPECT_EQ(GetDiskFreeSpace(W(u"/"), &counts[0], &counts[1], &counts[2], &counts[3]), 0);
    EXPECT_EQ(counts[0] + counts[1] * 10 + counts[2] * 100 + counts[3] * 1000, 4321u);

    unsigned char bits[64];
    memset(bits, 0xC3, sizeof bits);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 32, bits), nullptr);
    for (unsigned char b : bits) ASSERT_EQ(b, 0xC3);

    CRITICAL_SECTION cs{&pid};
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(cs.reserved, &pid);
}

// What the callers get: no capture, no minimised or maximised window, no icon, no private
// clipboard format, no process number, no error, and no lock around a section.
TEST(Inert, CallersSeeNothingHappen) {
    chr_init();
    int dummy = 0;
    HWND w = reinterpret_cast<HWND>(&dummy);  // never looked at
    EXPECT_EQ(SetCapture(w), nullptr);
    EXPECT_EQ(GetCapture(), nullptr) << "a window asked for the capture has none";
    EXPECT_EQ(ReleaseCapture(), 0);
    EXPECT_EQ(SetCursor(&dummy), nullptr);
    EXPECT_EQ(IsIconic(w), 0);
    EXPECT_EQ(IsZoomed(w), 0);
    EXPECT_EQ(LoadIconW(nullptr, W(u"APP")), nullptr);
    EXPECT_EQ(MessageBoxW(w, W(u"text"), W(u"caption"), 0x24), 0);
    MessageBeep(0);
    EXPECT_EQ(RegisterClipboardFormatW(W(u"CF_TEXT_MBX_0")), 0u);
    EXPECT_EQ(GetCurrentProcessId(), 0u);
    EXPECT_EQ(str_false(), 0);

    // The free-space query reports nothing, in both of its forms.
    EXPECT_EQ(path_disk_free("/", 0), 0);
    EXPECT_EQ(path_disk_free("/", 1), 0);

    // Attribute changes have no effect on a real file, and a failed open reports no error.
    std::string dir = ::testing::TempDir() + "vv-inert-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir.data()));
    std::string f = dir + "/a.txt";
    FILE* fp = fopen(f.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    chmod(f.c_str(), 0644);
    EXPECT_EQ(file_set_attributes(f.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(SetFileAttributes(W(u"/"), FILE_ATTRIBUTE_READONLY), 0);
    struct stat sb {};
    ASSERT_EQ(stat(f.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0644u);
    HANDLE h = file_open((dir + "/missing").c_str(), GENERIC_READ, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), 0u);
    unlink(f.c_str());
    rmdir(dir.c_str());

    // A section entered on one thread does not hold another one out.
    CRITICAL_SECTION cs{};
    EnterCriticalSection(&cs);
    auto other = std::async(std::launch::async, [&cs] {
        EnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
        return 1;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), 1);
    LeaveCriticalSection(&cs);
}

TEST(Inert, MessagePumpsEndAtOnce) {
    int rounds = 0;
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, 1)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        rounds++;
    }
    while (GetMessage(&m, nullptr, 0, 0)) rounds++;
    EXPECT_EQ(rounds, 0);
}

TEST(Inert, FontEnumerationNeverCallsBack) {
    static int calls = 0;
    FONTENUMPROCW proc = [](const void*, const void*, uint32_t, intptr_t) {
        calls++;
        return 1;
    };
    EXPECT_EQ(EnumFontFamiliesW(nullptr, W(u"Times-Roman"), proc, 0), 0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
