#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "text/winfile.h"
#include "host/cloud.h"
#include "tests/cp932.h"
#include "text/text.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

std::u16string u16(const std::string& utf8) {
    uint16_t* w = file_utf8_to_wide(utf8.c_str(), -1);
    std::u16string s(reinterpret_cast<const char16_t*>(w));
    mem_free(w);
    return s;
}
std::string u8(const uint16_t* w) {
    char* u = file_wide_to_utf8(w, -1);
    std::string s = u ? u : "";
    mem_free(u);
    return s;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class FileTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        chr_init();
        text_poolinit();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-file-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        mac_cloud_set_folder(nullptr);
    }
    void TearDown() override {
        mac_cloud_set_folder(nullptr);
        fs::remove_all(root);
    }
    // A native path inside the test folder (cloud paths as they are); lives to the end of
    // the full expression.
    struct Wide {
        std::u16string s;
        operator const uint16_t*() const { return reinterpret_cast<const uint16_t*>(s.c_str()); }
    };
    Wide W(const std::string& name) {
        return {u16(name.find("://") != std::string::npos ? name : (root / name).string())};
    }
    HANDLE open(const std::string& name, uint32_t access, uint32_t share, uint32_t creation) {
        return CreateFile(W(name), access, share, nullptr, creation);
    }
    void put(const std::string& name, const std::string& data) { std::ofstream(root / name, std::ios::binary) << data; }
};

const uint32_t RW = GENERIC_READ | GENERIC_WRITE;

TEST_F(FileTest, OpenReadWriteSeek) {
    HANDLE h = open("f", RW, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string data(100, 'x');
    for (int i = 0; i < 100; i++) data[i] = static_cast<char>('a' + i % 26);
    uint32_t n = 0;
    EXPECT_EQ(WriteFile(h, data.data(), 100, &n, nullptr), 1);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(SetFilePointer(h, -30, nullptr, FILE_CURRENT), 70u);
    char buf[200] = {};
    EXPECT_EQ(ReadFile(h, buf, 200, &n, nullptr), 1);  // no more than remain
    EXPECT_EQ(n, 30u);
    EXPECT_EQ(std::string(buf, 30), data.substr(70));
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    EXPECT_EQ(ReadFile(h, buf, 3, &n, nullptr), 1);
    EXPECT_EQ(std::string(buf, n), "fgh");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 100u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 100u);  // unmoved
    int32_t high = 1;
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_BEGIN), 0u);  // 4,294,967,296
    EXPECT_EQ(high, 1);
    high = 0;
    SetFilePointer(h, 10, &high, FILE_BEGIN);
    EXPECT_EQ(WriteFile(h, buf, 0, &n, nullptr), 1);  // cuts at 10
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(CloseHandle(h), 1);
    EXPECT_EQ(fs::file_size(root / "f"), 10u);

    // Creation modes.
    EXPECT_EQ(open("f", RW, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("missing", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("missing", RW, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CloseHandle(open("f", RW, 0, OPEN_ALWAYS)), 1);
    EXPECT_EQ(fs::file_size(root / "f"), 10u);
    EXPECT_EQ(CloseHandle(open("g", RW, 0, OPEN_ALWAYS)), 1);
    EXPECT_TRUE(fs::exists(root / "g"));
    EXPECT_EQ(CloseHandle(open("f", GENERIC_WRITE, 0, TRUNCATE_EXISTING)), 1);
    EXPECT_EQ(fs::file_size(root / "f"), 0u);
    put("f", "0123456789");
    EXPECT_EQ(CloseHandle(open("f", RW, 0, CREATE_ALWAYS)), 1);
    EXPECT_EQ(fs::file_size(root / "f"), 0u);
    // The first creation bit wins: "create new" beats "create always".
    EXPECT_EQ(open("f", RW, 0, CREATE_NEW | CREATE_ALWAYS), INVALID_HANDLE_VALUE);

    // A read-only handle refuses writes; a folder is no file.
    put("r", "abc");
    h = open("r", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_EQ(WriteFile(h, "x", 1, &n, nullptr), 0);
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
    EXPECT_EQ(slurp(root / "r"), "abc");
    fs::create_directory(root / "d");
    EXPECT_EQ(open("d", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, BadHandlesAnswerZero) {
    char buf[4];
    uint32_t n = 7;
    FILETIME ft = {1, 0};
    FINDDATA fd;
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        EXPECT_EQ(ReadFile(h, buf, 4, &n, nullptr), 0);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(WriteFile(h, buf, 4, nullptr, nullptr), 0);
        int32_t high = 5;
        EXPECT_EQ(SetFilePointer(h, 1, &high, FILE_BEGIN), 0u);
        EXPECT_EQ(high, 5);
        EXPECT_EQ(SetEndOfFile(h), 0);
        EXPECT_EQ(SetFileTime(h, nullptr, &ft, &ft), 0);
        EXPECT_EQ(CloseHandle(h), 0);
        EXPECT_EQ(FindNextFile(h, &fd), 0);
    }
    EXPECT_EQ(FindClose(nullptr), 1);
    EXPECT_EQ(FindClose(INVALID_HANDLE_VALUE), 0);
    EXPECT_EQ(CreateFile(nullptr, RW, 0, nullptr, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(PathFileExists(nullptr), 0);
    EXPECT_EQ(FindFirstFile(nullptr, &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CopyFile(nullptr, W("x"), 0), 0);
}

TEST_F(FileTest, LocksInsideTheProcess) {
    put("f", "content");
    HANDLE a = open("f", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("f", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("f", GENERIC_READ, 1, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // A refused open that would empty the file leaves the holder's content alone.
    EXPECT_EQ(open("f", RW, 1, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("f", RW, 1, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(slurp(root / "f"), "content");
    CloseHandle(a);

    HANDLE s1 = open("f", GENERIC_READ, 1, OPEN_EXISTING), s2 = open("f", GENERIC_READ, 1, OPEN_EXISTING);
    EXPECT_NE(s1, INVALID_HANDLE_VALUE);
    EXPECT_NE(s2, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("f", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    CloseHandle(s1);
    CloseHandle(s2);
    HANDLE again = open("f", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(FileTest, LocksAcrossProcesses) {
    put("f", "content");
    HANDLE h = open("f", RW, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::u16string path = u16((root / "f").string());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);  // an open that waited for the lock would be killed here
        HANDLE c = CreateFile(reinterpret_cast<const uint16_t*>(path.c_str()), GENERIC_READ, 1, nullptr, OPEN_EXISTING);
        _exit(c == INVALID_HANDLE_VALUE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child waited for the lock";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child got the lock";

    // An independent holder and tester: flock(1).
    if (access("/usr/bin/flock", X_OK) != 0) GTEST_SKIP() << "no flock(1)";
    std::string q = "'" + (root / "f").string() + "'";
    EXPECT_NE(std::system(("/usr/bin/flock -n -s " + q + " true").c_str()), 0);
    CloseHandle(h);
    EXPECT_EQ(std::system(("/usr/bin/flock -n -x " + q + " true").c_str()), 0);
    // Held by another process: our open is refused at once.
    std::string ready = (root / "ready").string();
    std::string cmd = "/usr/bin/flock -n -s " + q + " sh -c 'touch " + ready + "; sleep 2' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 200 && !fs::exists(ready); i++) usleep(10000);
    ASSERT_TRUE(fs::exists(ready));
    EXPECT_EQ(open("f", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    HANDLE shared = open("f", GENERIC_READ, 1, OPEN_EXISTING);
    EXPECT_NE(shared, INVALID_HANDLE_VALUE);
    CloseHandle(shared);
}

TEST_F(FileTest, FindWithWildcards) {
    fs::create_directory(root / "d");
    fs::create_directory(root / "d" / "sub");
    put("d/a.txt", "aaaa");
    put("d/B.TXT", "bb");
    put("d/c.md", "c");
    put("d/日本.txt", "jp");
    auto list = [&](const std::string& pattern) {
        std::set<std::string> names;
        FINDDATA fd;
        HANDLE h = FindFirstFile(W(pattern), &fd);
        if (h == INVALID_HANDLE_VALUE) return std::set<std::string>{"<-1>"};
        for (int more = fd.cFileName[0] != 0; more; more = FindNextFile(h, &fd)) names.insert(u8(fd.cFileName));
        EXPECT_EQ(FindClose(h), 1);
        return names;
    };
    using S = std::set<std::string>;
    EXPECT_EQ(list("d/*.*"), (S{".", "..", "a.txt", "B.TXT", "c.md", "sub", "日本.txt"}));
    EXPECT_EQ(list("d/*"), list("d/*.*"));
    EXPECT_EQ(list("d/*.txt"), (S{"a.txt", "B.TXT", "日本.txt"}));
    EXPECT_EQ(list("d/??.txt"), (S{"日本.txt"}));  // "?" takes a whole character
    EXPECT_EQ(list("d/日*"), (S{"日本.txt"}));
    EXPECT_EQ(list("d/*.zip"), S{});
    EXPECT_EQ(list("nowhere/*.txt"), S{"<-1>"});
    EXPECT_EQ(list("d/nothing"), S{"<-1>"});

    FINDDATA fd;
    HANDLE h = FindFirstFile(W("d/*.zip"), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.cFileName[0], 0);
    EXPECT_EQ(FindNextFile(h, &fd), 0);
    FindClose(h);

    // One named file: its own entry, then the end.
    struct stat st;
    ASSERT_EQ(stat((root / "d" / "a.txt").c_str(), &st), 0);
    h = FindFirstFile(W("d/a.txt"), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(u8(fd.cFileName), "a.txt");
    EXPECT_EQ(fd.nFileSizeLow, 4u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.dwFileAttributes, 0u);
    EXPECT_EQ(fd.ftLastWriteTime.dwLowDateTime, static_cast<uint32_t>(st.st_mtime));
    EXPECT_EQ(fd.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_EQ(fd.ino, static_cast<uint32_t>(st.st_ino));
    EXPECT_EQ(fd.mode, st.st_mode);
    EXPECT_EQ(FindNextFile(h, &fd), 0);
    EXPECT_EQ(fd.nFileSizeLow, 0u);
    FindClose(h);

    h = FindFirstFile(W("d/s*"), &fd);
    EXPECT_EQ(u8(fd.cFileName), "sub");
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_NE(stat_to_finddata((root / "missing").c_str(), &fd), 0);
}

TEST_F(FileTest, CopyMoveDelete) {
    put("a", std::string(70000, 'q') + "end");
    chmod((root / "a").c_str(), 0640);
    FILETIME old = {1000000000, 0};
    ASSERT_EQ(file_set_times_native((root / "a").c_str(), nullptr, &old, &old), 1);

    // Onto itself under any spelling: nothing to do, and the content stays.
    const std::string whole = slurp(root / "a");
    ASSERT_EQ(link((root / "a").c_str(), (root / "hard").c_str()), 0);
    fs::create_symlink(root / "a", root / "soft");
    const std::string up = "../" + root.filename().string() + "/a";
    for (const std::string& same : std::vector<std::string>{"a", "./a", ".//a", up, "hard", "soft"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(CopyFile(W("a"), W(same), 0), 1);
        EXPECT_EQ(CopyFile(W(same), W("a"), 0), 1);
        EXPECT_EQ(CopyFile(W("a"), W(same), 1), 0);  // it exists
        EXPECT_TRUE(slurp(root / "a") == whole) << slurp(root / "a").size() << " bytes left";
    }
    EXPECT_EQ(CopyFile(W("a"), W("b"), 0), 1);
    EXPECT_EQ(slurp(root / "b"), slurp(root / "a"));
    struct stat st;
    ASSERT_EQ(stat((root / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    put("c", "keep");
    EXPECT_EQ(CopyFile(W("a"), W("c"), 1), 0);
    EXPECT_EQ(slurp(root / "c"), "keep");
    EXPECT_EQ(CopyFile(W("missing"), W("x"), 0), 0);
    EXPECT_FALSE(fs::exists(root / "x"));

    EXPECT_EQ(MoveFile(W("b"), W("c")), 0);  // c exists
    EXPECT_EQ(MoveFile(W("b"), W("m")), 1);
    EXPECT_FALSE(fs::exists(root / "b"));
    EXPECT_TRUE(fs::exists(root / "m"));

    EXPECT_EQ(PathFileExists(W("m")), 1);
    EXPECT_EQ(DeleteFile(W("m")), 1);
    EXPECT_EQ(PathFileExists(W("m")), 0);
    EXPECT_EQ(DeleteFile(W("m")), 0);

    EXPECT_EQ(CreateDirectory(W("t")), 1);
    EXPECT_EQ(CreateDirectory(W("t")), 0);
    EXPECT_EQ(DeleteFile(W("t")), 0);  // no folders
    fs::create_directories(root / "t" / "u");
    put("t/u/f", "x");
    EXPECT_EQ(file_remove_item(W("t")), 1);
    EXPECT_FALSE(fs::exists(root / "t"));
    EXPECT_EQ(file_remove_item(W("t")), 0);
}

TEST_F(FileTest, Times) {
    put("f", "x");
    FILETIME acc = {111111111, 0}, wr = {222222222, 0}, got_a, got_w;
    std::string p = (root / "f").string();
    EXPECT_EQ(file_set_times_native(p.c_str(), nullptr, &acc, &wr), 1);
    EXPECT_EQ(file_get_times_native(p.c_str(), nullptr, &got_a, &got_w), 1);
    EXPECT_EQ(got_a.dwLowDateTime, 111111111u);
    EXPECT_EQ(got_w.dwLowDateTime, 222222222u);
    FILETIME later = {333333333, 0};
    EXPECT_EQ(file_set_times_native(p.c_str(), nullptr, nullptr, &later), 1);  // the access time stays
    file_get_times_native(p.c_str(), nullptr, &got_a, &got_w);
    EXPECT_EQ(got_a.dwLowDateTime, 111111111u);
    EXPECT_EQ(got_w.dwLowDateTime, 333333333u);

    HANDLE h = open("f", RW, 0, OPEN_EXISTING);
    EXPECT_EQ(SetFileTime(h, nullptr, nullptr, &wr), 1);
    CloseHandle(h);
    file_get_times_native(p.c_str(), nullptr, &got_a, &got_w);
    EXPECT_EQ(got_a.dwLowDateTime, 111111111u);
    EXPECT_EQ(got_w.dwLowDateTime, 222222222u);

    EXPECT_EQ(file_set_times_native((root / "missing").c_str(), nullptr, &acc, &wr), 0);
    EXPECT_EQ(file_get_times_native((root / "missing").c_str(), nullptr, &got_a, &got_w), 0);
    Sleep(1);
}

TEST_F(FileTest, CloudFilesLiveInMemoryUntilClosed) {
    fs::create_directory(root / "cloud");
    mac_cloud_set_folder((root / "cloud").c_str());
    std::string big(100000, 'z');
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>('a' + i % 23);

    HANDLE h = open("icloud://doc.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint32_t n = 0;
    EXPECT_EQ(WriteFile(h, big.data(), 100000, &n, nullptr), 1);
    EXPECT_EQ(n, 100000u);
    EXPECT_FALSE(fs::exists(root / "cloud" / "doc.txt"));  // written when closed
    EXPECT_EQ(CloseHandle(h), 1);
    EXPECT_EQ(slurp(root / "cloud" / "doc.txt"), big);
    EXPECT_EQ(PathFileExists(W("icloud://doc.txt")), 1);

    h = open("icloud://doc.txt", GENERIC_READ, 0, OPEN_EXISTING);
    std::vector<char> buf(32768);
    std::vector<uint32_t> reads;
    std::string back;
    do {
        EXPECT_EQ(ReadFile(h, buf.data(), 32768, &n, nullptr), 1);
        reads.push_back(n);
        back.append(buf.data(), n);
    } while (n);
    EXPECT_EQ(reads, (std::vector<uint32_t>{32768, 32768, 32768, 1696, 0}));
    EXPECT_EQ(back, big);
    EXPECT_EQ(SetFilePointer(h, 200000, nullptr, FILE_BEGIN), 100000u);  // beyond the end: unmoved
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), 99990u);
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    // Writing overwrites and extends; closing an unchanged file writes nothing.
    EXPECT_EQ(CloseHandle(h), 1);

    h = open("icloud://doc.txt", RW, 0, OPEN_EXISTING);
    SetFilePointer(h, 99998, nullptr, FILE_BEGIN);
    EXPECT_EQ(WriteFile(h, "XYZW", 4, &n, nullptr), 1);
    SetFilePointer(h, 1, nullptr, FILE_BEGIN);
    EXPECT_EQ(WriteFile(h, "12", 2, &n, nullptr), 1);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 100002u);
    SetFilePointer(h, 50, nullptr, FILE_BEGIN);
    EXPECT_EQ(SetEndOfFile(h), 1);
    FILETIME t0 = {0, 0};
    EXPECT_EQ(CloseHandle(h), 1);
    EXPECT_EQ(slurp(root / "cloud" / "doc.txt"), big.substr(0, 1) + "12" + big.substr(3, 47));
    h = open("icloud://doc.txt", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_EQ(SetFileTime(h, nullptr, nullptr, &t0), 1);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat((root / "cloud" / "doc.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 0);

    // Across cloud and local storage a move is a copy and a delete.
    EXPECT_EQ(MoveFile(W("icloud://doc.txt"), W("local.txt")), 1);
    EXPECT_EQ(fs::file_size(root / "local.txt"), 50u);
    EXPECT_FALSE(fs::exists(root / "cloud" / "doc.txt"));
    EXPECT_EQ(CreateDirectory(W("icloud://a/b")), 1);
    EXPECT_TRUE(fs::is_directory(root / "cloud" / "a" / "b"));
    EXPECT_EQ(file_remove_item(W("icloud://a")), 1);
    EXPECT_FALSE(fs::exists(root / "cloud" / "a"));

    // No step leads out of the container.
    win_trace_clear();
    h = open("icloud://../escape.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CloseHandle(h), 0);
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    EXPECT_NE(win_trace_contents().find("icloud://../escape.txt"), std::string::npos);
}

TEST_F(FileTest, CloudWhileNotSignedIn) {
    win_trace_clear();
    HANDLE h = open("icloud://doc.txt", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);  // an empty content
    uint32_t n = 9;
    char c;
    EXPECT_EQ(ReadFile(h, &c, 1, &n, nullptr), 1);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(CloseHandle(h), 1);
    h = open("icloud://doc.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_EQ(WriteFile(h, "x", 1, &n, nullptr), 1);
    EXPECT_EQ(CloseHandle(h), 0);
    EXPECT_EQ(win_trace_contents(), testcp932::from_utf8("icloud://doc.txtへの保存に失敗しました\n"));
    EXPECT_EQ(PathFileExists(W("icloud://doc.txt")), 0);
    EXPECT_EQ(mac_cloud_available(), 0);
    // A local path takes only deletes.
    put("local", "x");
    HTEXT data = text_newstr("y");
    EXPECT_EQ(mac_cloud_file_op((root / "local").c_str(), data, CLOUD_SAVE), 0);
    EXPECT_EQ(slurp(root / "local"), "x");
    EXPECT_EQ(mac_cloud_file_op((root / "local").c_str(), nullptr, CLOUD_DELETE), 1);
    EXPECT_FALSE(fs::exists(root / "local"));
    text_free(data);
    EXPECT_EQ(mac_cloud_folder(), nullptr);
}

TEST_F(FileTest, MemoryBlocks) {
    EXPECT_EQ(GlobalAlloc(GMEM_NOBLOCK, 10), nullptr);
    GMEMBLOCK* b = GlobalAlloc(GMEM_ZEROINIT, 16);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size, 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(b));
    ASSERT_TRUE(p);
    EXPECT_TRUE(std::all_of(p, p + 16, [](unsigned char c) { return c == 0; }));
    p[15] = 1;
    EXPECT_EQ(GlobalUnlock(b), 1);
    EXPECT_EQ(GlobalFree(b), 0);
    EXPECT_EQ(GlobalFree(nullptr), 0);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    GMEMBLOCK* e = GlobalAlloc(0, 0);
    ASSERT_TRUE(e);
    GlobalFree(e);
}

TEST_F(FileTest, StringsOfTheEmulation) {
    EXPECT_EQ(lstrlenW(reinterpret_cast<const uint16_t*>(u"日本x")), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    const uint16_t hi[] = {0xFFFF, 0}, lo[] = {1, 0};
    EXPECT_GT(lstrcmpW(hi, lo), 0);  // units compare unsigned
    EXPECT_EQ(lstrcmpW(lo, lo), 0);
    EXPECT_LT(lstrcmpW(lo, reinterpret_cast<const uint16_t*>(u"\x01\x02")), 0);

    struct Num {
        const char* s;
        int64_t v;
    } nums[] = {{"123", 123}, {"-12x", -12}, {" 5", 0}, {"", 0}, {"-", 0}, {"0042", 42}};
    for (const auto& c : nums) EXPECT_EQ(str_atol_dec(c.s), c.v) << c.s;
    EXPECT_EQ(str_atol_dec(nullptr), 0);
    char buf[24];
    EXPECT_STREQ(str_ltoa_dec(0, buf, 10), "0");
    EXPECT_STREQ(str_ltoa_dec(4294967296LL, buf, 16), "4294967296");
    EXPECT_STREQ(str_ltoa_dec(-7, buf, 10), "-7");

    HTEXT t = path_from_wide(reinterpret_cast<const uint16_t*>(u"/日本/😀"));
    EXPECT_EQ(std::string(text_cstr(t)), "/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80");
    text_free(t);
    const uint16_t lone[] = {'a', 0xD800, 'b', 0};
    EXPECT_EQ(u8(lone), "a\xEF\xBF\xBD" "b");
    // Broken UTF-8 gives one U+FFFD a byte.
    EXPECT_EQ(u16("a\xC3(\xE6\x97"), u"a\uFFFD(\uFFFD\uFFFD");
    EXPECT_EQ(u16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
}

}  // namespace
