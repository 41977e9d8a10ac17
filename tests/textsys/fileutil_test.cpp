#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/chr.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/mem.h"
#include "text/path.h"
#include "host/cloud.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

const uint32_t RW = GENERIC_READ | GENERIC_WRITE;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : "<null>"; }

std::string take(HTEXT t) {
    std::string s = content(t);
    text_free(t);
    return s;
}

std::string name_of(const FINDDATA& fd) {
    std::string s;
    for (const uint16_t* w = fd.cFileName; *w; w++) s += static_cast<char>(*w);
    return s;
}

unsigned mode_of(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs fn in a child process and answers its result (-1 when it did not exit normally).
// For what changes the whole process: another user, a file-size limit.
int in_child(const std::function<int()>& fn) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string pattern_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Every test gets its own support and home folders and cloud container; the real ones
// are never seen.
class FileUtilTest : public ::testing::Test {
protected:
    fs::path root, support;

    void SetUp() override {
        chr_init();
        text_poolinit();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-fu-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        support = root / "support";
        fs::create_directories(root / "home");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport(support.string());
        path_cleanup();
        cfg_cleanup();
        mac_cloud_set_folder(nullptr);
    }
    void TearDown() override {
        mac_cloud_set_folder(nullptr);
        path_cleanup();
        cfg_cleanup();
        pf::headless()->reset();
        fs::permissions(root, fs::perms::owner_all);
        fs::remove_all(root);
    }
    std::string D() const { return root.string(); }
    std::string P(const std::string& name) const { return (root / name).string(); }
    void put(const std::string& name, const std::string& data) { std::ofstream(root / name, std::ios::binary) << data; }
    std::string get(const std::string& name) const { return slurp(root / name); }
    // What the folder holds, so that no stray temporary file goes unseen.
    std::set<std::string> entries(const std::string& dir = "") const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(root / dir)) s.insert(e.path().filename().string());
        return s;
    }
    bool write_file(const std::string& path, const std::string& data) {
        HANDLE h = file_create(path.c_str(), RW, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        uint32_t n = file_write(h, data.data(), static_cast<uint32_t>(data.size()));
        return file_close(h) == 1 && n == data.size();
    }
};

TEST_F(FileUtilTest, WholeFilesReadAndWrite) {
    // New, replaced by a longer and then a shorter content; a path as a text or a string.
    ASSERT_TRUE(write_file(P("a.txt"), "first"));
    EXPECT_EQ(get("a.txt"), "first");
    ASSERT_TRUE(write_file(P("a.txt"), "a longer second"));
    EXPECT_EQ(get("a.txt"), "a longer second");
    HTEXT path = text_newstr((P("a.txt") + "\tother field").c_str());
    text_setcur(path, 0);
    HANDLE h = file_create(path, RW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_write(h, "3rd", 3), 3u);
    EXPECT_EQ(file_close(h), 1);
    EXPECT_EQ(get("a.txt"), "3rd");

    h = file_open(path, GENERIC_READ, FILE_SHARE_READ, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[16] = {};
    EXPECT_EQ(file_read(h, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "3rd");
    EXPECT_EQ(file_read(h, buf, sizeof buf), 0u);
    EXPECT_EQ(file_close(h), 1);
    text_free(path);
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "home"}));

    // Flag 1 and file_open_ex make the same result.
    h = file_open_ex(P("a.txt").c_str(), RW, 0, nullptr, 1);
    EXPECT_EQ(file_write(h, "x", 1), 1u);
    EXPECT_EQ(file_close(h), 1);
    EXPECT_EQ(get("a.txt"), "x");

    // Names in the internal code become UTF-8 names; schemes are resolved.
    ASSERT_TRUE(write_file(P("\x93\xFA\x96\x7B.txt"), "jp"));
    EXPECT_EQ(get("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "jp");
    ASSERT_TRUE(write_file("qkcfg://cfgfile.txt", "in the configuration folder"));
    EXPECT_EQ(slurp(support / "vorevovo.config" / "cfgfile.txt"), "in the configuration folder");

    // Opening an existing file, creating one that must be new.
    EXPECT_EQ(file_open(P("missing").c_str(), GENERIC_READ, 1, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_create_new(P("a.txt").c_str(), RW, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(get("a.txt"), "x");
    h = file_create_new(P("new.txt").c_str(), RW, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_close(h), 1);
    EXPECT_TRUE(fs::exists(root / "new.txt"));

    // The head of a file: min(n, size) bytes.
    put("head.txt", "0123456789");
    EXPECT_EQ(file_read_head(P("head.txt").c_str(), buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(file_read_head(P("head.txt").c_str(), buf, sizeof buf), 10u);
    EXPECT_EQ(file_read_head(P("missing").c_str(), buf, sizeof buf), 0u);
}

TEST_F(FileUtilTest, ReplacingIsAtomicAndKeepsTheFile) {
    put("doc.txt", "old content");
    fs::permissions(root / "doc.txt", fs::perms(0640));
    HANDLE h = file_create(P("doc.txt").c_str(), RW, FILE_SHARE_READ, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_write(h, "new content, longer", 19), 19u);
    // Until the close, the old file is what others read; it stays locked as an open would.
    EXPECT_EQ(get("doc.txt"), "old content");
    char buf[32];
    EXPECT_EQ(file_read_head(P("doc.txt").c_str(), buf, sizeof buf), 0u);
    // The handle reads back what it wrote.
    EXPECT_EQ(file_seek(h, 4), 4u);
    EXPECT_EQ(file_read(h, buf, 7), 7u);
    EXPECT_EQ(std::string(buf, 7), "content");
    EXPECT_EQ(file_close(h), 1);
    EXPECT_EQ(get("doc.txt"), "new content, longer");
    EXPECT_EQ(mode_of(root / "doc.txt"), 0640u);
    EXPECT_EQ(entries(), (std::set<std::string>{"doc.txt", "home"}));

    // A symbolic link stays a link; the file it names gets the content.
    fs::create_symlink(root / "doc.txt", root / "link.txt");
    ASSERT_TRUE(write_file(P("link.txt"), "through the link"));
    EXPECT_TRUE(fs::is_symlink(root / "link.txt"));
    EXPECT_EQ(get("doc.txt"), "through the link");

    // A file with another hard link is written in place, so both names still share it.
    fs::create_hard_link(root / "doc.txt", root / "hard.txt");
    ASSERT_TRUE(write_file(P("hard.txt"), "shared"));
    EXPECT_EQ(get("doc.txt"), "shared");
    EXPECT_EQ(entries(), (std::set<std::string>{"doc.txt", "hard.txt", "home", "link.txt"}));
}

TEST_F(FileUtilTest, FailuresLeaveTheOldFileIntact) {
    put("keep.txt", "precious");
    fs::create_directory(root / "folder");
    put("folder/inner", "inside");
    char buf[16];
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"folder in the way", P("folder")},
        {"missing parent", P("nowhere/x.txt")},
        {"file as parent", P("keep.txt/x.txt")},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(file_create(c.path.c_str(), RW, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(file_create_new(c.path.c_str(), RW, 0), INVALID_HANDLE_VALUE);
        EXPECT_EQ(file_copy(P("keep.txt").c_str(), c.path.c_str(), 0), 0);
    }
    EXPECT_EQ(file_create(nullptr, RW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(get("keep.txt"), "precious");
    EXPECT_EQ(get("folder/inner"), "inside");
    EXPECT_FALSE(fs::exists(root / "nowhere"));

    // A file another handle holds locked is neither replaced nor read.
    HANDLE lock = file_open(P("keep.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_create(P("keep.txt").c_str(), RW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_read_head(P("keep.txt").c_str(), buf, sizeof buf), 0u);
    file_close(lock);
    EXPECT_EQ(get("keep.txt"), "precious");
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "home", "keep.txt"}));

    // Another user: no permission to write the file; a folder where nothing can be made
    // still lets a writable file be written (in place, by way of the user's temp folder).
    put("open.txt", "anyone writes");
    fs::permissions(root, fs::perms(0755));
    HTEXT temp = path_temp_folder();
    ASSERT_NE(temp, nullptr);
    fs::permissions(content(temp), fs::perms::all);
    text_free(temp);
    // The configuration folder is made for its owner alone; here the other user shares it.
    fs::permissions(support, fs::perms::all);
    fs::permissions(support / "vorevovo.config", fs::perms::all);
    fs::permissions(root / "keep.txt", fs::perms(0644));
    fs::permissions(root / "open.txt", fs::perms(0666));
    int r = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        if (file_create(P("keep.txt").c_str(), RW, 0, nullptr) != INVALID_HANDLE_VALUE) return 11;
        if (file_copy(P("open.txt").c_str(), P("keep.txt").c_str(), 0) != 0) return 12;
        return write_file(P("open.txt"), "written in place") ? 0 : 13;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(get("keep.txt"), "precious");
    EXPECT_EQ(get("open.txt"), "written in place");
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "home", "keep.txt", "open.txt", "support"}));
    EXPECT_TRUE(fs::is_empty(support / "vorevovo.config" / "temp"));
}

// Files may not grow past 4,096 bytes in the child, so writes fail part-way.
int with_small_files(const std::function<int()>& fn) {
    return in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl;
        getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = 4096;
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 10;
        return fn();
    });
}

TEST_F(FileUtilTest, AFailedWriteDiscardsTheNewContent) {
    // A file with one name is replaced by renaming; one with another hard link is written in
    // place from a finished copy. Either way a failure leaves the old content.
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard-linked" : "one name");
        for (const char* f : {"doc.txt", "other.txt", "big.bin"}) fs::remove(root / f);
        put("doc.txt", "old content");
        put("big.bin", std::string(3000, 'b'));
        put("huge.bin", std::string(6000, 'h'));
        std::set<std::string> names = {"big.bin", "doc.txt", "home", "huge.bin"};
        if (linked) {
            fs::create_hard_link(root / "doc.txt", root / "other.txt");
            names.insert("other.txt");
        }
        int r = with_small_files([&] {
            std::string big(10000, 'n');
            HANDLE h = file_create(P("doc.txt").c_str(), RW, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return 11;
            if (file_write(h, big.data(), static_cast<uint32_t>(big.size())) == big.size()) return 12;
            if (file_close(h) != 0) return 13;
            if (slurp(root / "doc.txt") != "old content") return 17;
            // An insertion that cannot get its space changes nothing.
            h = file_open(P("big.bin").c_str(), RW, 0, nullptr);
            file_seek(h, 100);
            if (file_insert_gap64(h, 2000) != 0) return 14;
            if (file_tell64(h) != 100) return 15;
            file_close(h);
            // A copy that fails part-way keeps the old destination.
            if (file_copy(P("huge.bin").c_str(), P("doc.txt").c_str(), 0) != 0) return 18;
            if (slurp(root / "doc.txt") != "old content") return 19;
            // One onto a new name leaves no part of a copy there, nor its work file.
            for (int failIfExists : {0, 1})
                if (file_copy(P("huge.bin").c_str(), P("new.txt").c_str(), failIfExists) != 0 ||
                    fs::exists(root / "new.txt"))
                    return 20;
            return file_copy(P("big.bin").c_str(), P("doc.txt").c_str(), 0) == 1 ? 0 : 16;  // 3,000 bytes fit
        });
        EXPECT_EQ(r, 0);
        EXPECT_EQ(get("doc.txt"), std::string(3000, 'b'));
        if (linked) {
            EXPECT_EQ(get("other.txt"), std::string(3000, 'b'));
        }
        EXPECT_EQ(get("big.bin"), std::string(3000, 'b'));
        EXPECT_EQ(entries(), names);
    }
}

// A small file system of its own, mounted in a child's own mount namespace (as an unprivileged user
// through a user namespace); 77 when none can be had here.
int on_small_disk(const fs::path& at, size_t bytes, const std::function<int()>& fn) {
    return in_child([&] {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        std::string opts = "size=" + std::to_string(bytes);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, opts.c_str()) != 0) return 77;
        return fn();
    });
}

// Leaves `room` bytes free on the file system of dir, filling the rest.
bool leave_room(const fs::path& dir, uint64_t room) {
    struct statvfs v;
    if (statvfs(dir.c_str(), &v) != 0) return false;
    uint64_t avail = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
    if (avail < room) return false;
    std::ofstream(dir / "filler", std::ios::binary) << std::string(avail - room, 'f');
    return statvfs(dir.c_str(), &v) == 0 && static_cast<uint64_t>(v.f_bavail) * v.f_frsize >= room;
}

TEST_F(FileUtilTest, AFullDiskLeavesAHardLinkedFileWhole) {
    fs::path disk = root / "disk";
    fs::create_directory(disk);
    const std::string old(20000, 'o');
    int r = on_small_disk(disk, 512 * 1024, [&] {
        std::ofstream(disk / "doc.txt", std::ios::binary) << old;
        fs::create_hard_link(disk / "doc.txt", disk / "other.txt");
        // Room for the new content and a saved copy of the old, but not for the new content in
        // the old file as well: the copy in fails, and the old content is put back.
        if (!leave_room(disk, 100 * 1024)) return 20;
        std::string doc = (disk / "doc.txt").string();
        HANDLE h = file_create(doc.c_str(), RW, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 21;
        std::string fresh(60 * 1024, 'n');
        if (file_write(h, fresh.data(), static_cast<uint32_t>(fresh.size())) != fresh.size()) return 22;
        if (file_close(h) != 0) return 23;
        if (slurp(disk / "doc.txt") != old || slurp(disk / "other.txt") != old) return 24;
        // No room for the new content at all: the old file is never touched.
        fresh.assign(200 * 1024, 'n');
        h = file_create(doc.c_str(), RW, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 25;
        if (file_write(h, fresh.data(), static_cast<uint32_t>(fresh.size())) == fresh.size()) return 26;
        if (file_close(h) != 0) return 27;
        if (slurp(disk / "doc.txt") != old || slurp(disk / "other.txt") != old) return 28;
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(disk)) left.insert(e.path().filename().string());
        if (left != std::set<std::string>{"doc.txt", "filler", "other.txt"}) return 29;
        // With room it goes in, and both names see it.
        fs::remove(disk / "filler");
        if (!write_file(doc, fresh)) return 30;
        return slurp(disk / "other.txt") == fresh ? 0 : 31;
    });
    if (r == 77) GTEST_SKIP() << "no small file system can be mounted here (needs a mount or user namespace)";
    EXPECT_EQ(r, 0);
}

TEST_F(FileUtilTest, CopyMoveDelete) {
    put("a.txt", "alpha");
    fs::permissions(root / "a.txt", fs::perms(0600));
    put("b.txt", "beta, to be replaced");
    EXPECT_EQ(file_copy(P("a.txt").c_str(), P("b.txt").c_str(), 1), 0);
    EXPECT_EQ(get("b.txt"), "beta, to be replaced");
    EXPECT_EQ(file_copy(P("a.txt").c_str(), P("b.txt").c_str(), 0), 1);
    EXPECT_EQ(get("b.txt"), "alpha");
    EXPECT_EQ(mode_of(root / "b.txt"), 0600u);  // a copy takes the source's mode
    EXPECT_EQ(file_copy(P("a.txt").c_str(), P("c.txt").c_str(), 1), 1);
    EXPECT_EQ(get("c.txt"), "alpha");
    EXPECT_EQ(file_copy(P("missing").c_str(), P("c.txt").c_str(), 0), 0);
    EXPECT_EQ(get("c.txt"), "alpha");
    // Onto itself under any spelling or link: nothing to do, and the file stays as it was.
    fs::create_symlink(root / "a.txt", root / "alias");
    fs::create_hard_link(root / "a.txt", root / "hard");
    struct stat before, after;
    stat(P("a.txt").c_str(), &before);
    for (const char* same : {"a.txt", "./a.txt", "/a.txt", "alias", "hard"}) {
        SCOPED_TRACE(same);
        std::string spelled = D() + "/" + same;
        EXPECT_EQ(file_copy(P("a.txt").c_str(), spelled.c_str(), 0), 1);
        EXPECT_EQ(file_copy(spelled.c_str(), P("a.txt").c_str(), 0), 1);
        EXPECT_EQ(get("a.txt"), "alpha");
        stat(P("a.txt").c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
    }
    EXPECT_TRUE(fs::is_symlink(root / "alias"));
    fs::remove(root / "hard");

    EXPECT_EQ(file_move(P("c.txt").c_str(), P("b.txt").c_str()), 0);  // b.txt exists
    EXPECT_EQ(file_move(P("c.txt").c_str(), P("d.txt").c_str()), 1);
    EXPECT_FALSE(fs::exists(root / "c.txt"));
    EXPECT_EQ(file_delete(P("d.txt").c_str()), 1);
    EXPECT_EQ(file_delete(P("d.txt").c_str()), 0);
    EXPECT_EQ(file_set_attributes(P("a.txt").c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"a.txt", "alias", "b.txt", "home"}));
}

// The fresh files a killed writer left go; a live writer's, another name's and whatever only
// looks like one stay.
TEST_F(FileUtilTest, LeftoversOfDeadWritersGo) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string d = std::to_string(gone);
    struct Case {
        std::string name;
        bool stays;
    } cases[] = {
        {".doc.txt." + d + "-1~", false},
        {".doc.txt." + d + "-27~", false},
        {".doc.txt." + std::to_string(getppid()) + "-1~", true},  // a writer that runs
        {".doc.txt." + std::to_string(getpid()) + "-1~", true},   // this process
        {".other.txt." + d + "-1~", true},                         // another file's
        {".doc.txt." + d + "-1", true},
        {".doc.txt." + d + "~", true},
        {".doc.txt.x" + d + "-1~", true},
        {".doc.txt.." + d + "-1~", true},
        {"doc.txt." + d + "-1~", true},
    };
    put("doc.txt", "doc");
    for (const auto& c : cases) put(c.name, "left");
    fs::create_directory(root / (".doc.txt." + d + "-2~"));  // a folder is no fresh file
    EXPECT_EQ(file_drop_leftovers(P("doc.txt").c_str()), 2);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(root / c.name), c.stays) << c.name;
    EXPECT_TRUE(fs::is_directory(root / (".doc.txt." + d + "-2~")));
    EXPECT_EQ(get("doc.txt"), "doc");

    // Through a symbolic link, beside the file it names as well; the path need not exist.
    fs::create_directories(root / "real");
    put("real/t.txt", "t");
    put("real/.t.txt." + d + "-3~", "left");
    put(".link.txt." + d + "-4~", "left");
    fs::create_symlink(root / "real" / "t.txt", root / "link.txt");
    EXPECT_EQ(file_drop_leftovers(P("link.txt").c_str()), 2);
    EXPECT_EQ(entries("real"), (std::set<std::string>{"t.txt"}));
    put(".gone.txt." + d + "-5~", "left");
    EXPECT_EQ(file_drop_leftovers(P("gone.txt").c_str()), 1);
    EXPECT_EQ(file_drop_leftovers(P("nowhere/doc.txt").c_str()), 0);
    EXPECT_EQ(file_drop_leftovers(nullptr), 0);

    // Another user's file stays.
    if (geteuid() == 0) {
        put(".doc.txt." + d + "-6~", "theirs");
        ASSERT_EQ(chown(P(".doc.txt." + d + "-6~").c_str(), 65534, 65534), 0);
        EXPECT_EQ(file_drop_leftovers(P("doc.txt").c_str()), 0);
        EXPECT_TRUE(fs::exists(root / (".doc.txt." + d + "-6~")));
    }
}

TEST_F(FileUtilTest, StatusAndFolders) {
    put("f.txt", "12345");
    fs::create_directory(root / "d");
    struct Case {
        std::string path;
        int exists, dir, file;
        uint32_t size;
        std::string name;
    } cases[] = {
        {P("f.txt"), 1, 0, 1, 5, "f.txt"},
        {P("d"), 1, 1, 0, 0, "d"},
        {P("d/"), 1, 1, 0, 0, ""},
        {P("missing"), 0, 0, 0, 0, ""},
        {P("d/*.zzz"), 1, 0, 1, 0, ""},  // a listable folder: exists, the find data zero
        {P("*.txt"), 1, 0, 1, 5, "f.txt"},
        {"C:", 1, 1, 0, 0, ""},
        {"", 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FINDDATA fd;
        memset(&fd, 0xAA, sizeof fd);
        EXPECT_EQ(file_stat(c.path.c_str(), &fd), c.exists);
        EXPECT_EQ(fd.nFileSizeLow, c.size);
        EXPECT_EQ(name_of(fd), c.name);
        EXPECT_EQ(file_is_dir(c.path.c_str()), c.dir);
        EXPECT_EQ(file_is_file(c.path.c_str()), c.file);
    }
    EXPECT_EQ(file_stat(nullptr, nullptr), 0);

    // Folders: one, a chain, a file in the way.
    EXPECT_EQ(file_mkdir(P("one").c_str()), 1);
    EXPECT_EQ(file_mkdir(P("one").c_str()), 0);
    EXPECT_EQ(file_ensure_dir(P("one").c_str()), 1);
    EXPECT_EQ(file_ensure_dir(P("two").c_str()), 1);
    EXPECT_EQ(file_ensure_dir(P("f.txt").c_str()), 0);
    EXPECT_EQ(file_mkdir_all(P("a/b/c").c_str()), 1);
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    EXPECT_EQ(file_mkdir_all(P("a/b/c").c_str()), 1);
    EXPECT_EQ(file_mkdir_all(P("f.txt/x/y").c_str()), 0);
    EXPECT_EQ(file_mkdir_all("qkcfg://deep/er"), 1);
    EXPECT_TRUE(fs::is_directory(support / "vorevovo.config" / "deep" / "er"));
    EXPECT_FALSE(fs::exists("qkcfg:"));  // the scheme's name is never a folder

    // Removing folders: only folders.
    put("a/b/c/file", "x");
    EXPECT_EQ(file_remove_folder(P("a").c_str()), 1);
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(file_remove_folder(P("f.txt").c_str()), 0);
    EXPECT_EQ(get("f.txt"), "12345");
    EXPECT_EQ(file_remove_folder(P("missing").c_str()), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"d", "f.txt", "home", "one", "support", "two"}));
}

TEST_F(FileUtilTest, LocalListings) {
    put("x.txt", "xx");
    put("y.md", "yyy");
    fs::create_directory(root / "sub");
    FINDDATA fd;
    HANDLE h = file_find_first((D() + "/*.*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file_find_is_listing(h));
    std::set<std::string> names;
    std::set<std::string> paths;
    int dots = 0;
    do {
        names.insert(name_of(fd));
        if (file_find_dots(&fd)) {
            dots += file_find_dots(&fd);
            EXPECT_EQ(file_find_is_dot(&fd), file_find_dots(&fd) == 1);
            continue;
        }
        paths.insert(take(file_find_path(&fd, (D() + "/").c_str())));
    } while (file_find_next(h, &fd));
    EXPECT_EQ(file_find_close(h), 1);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "home", "sub", "x.txt", "y.md"}));
    EXPECT_EQ(dots, 3);
    EXPECT_EQ(paths.count(P("x.txt")), 1u);
    EXPECT_EQ(file_find_first(P("nofolder/*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_find_close(INVALID_HANDLE_VALUE), 0);
}

TEST_F(FileUtilTest, CloudListings) {
    FINDDATA fd;
    EXPECT_EQ(file_find_first("icloud://", &fd), INVALID_HANDLE_VALUE);  // not signed in
    fs::create_directories(root / "cloud" / "docs" / "deeper");
    std::ofstream(root / "cloud" / "top.txt") << "top";
    std::ofstream(root / "cloud" / "docs" / "a.txt") << "aaaa";
    std::ofstream(root / "cloud" / "docs" / "b.md") << "b";
    std::ofstream(root / "cloud" / "docs" / "deeper" / "hidden") << "not listed";
    mac_cloud_set_folder((root / "cloud").c_str());

    auto list = [&](const char* path) {
        std::vector<std::string> out;
        FINDDATA f;
        HANDLE h = file_find_first(path, &f);
        if (h == INVALID_HANDLE_VALUE) return out;
        EXPECT_TRUE(file_find_is_listing(h));
        do {
            bool dir = f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            out.push_back(name_of(f) + (dir ? "/" : ":" + std::to_string(f.nFileSizeLow)));
        } while (file_find_next(h, &f));
        EXPECT_EQ(file_find_close(h), 1);
        return out;
    };
    auto sorted_tail = [](std::vector<std::string> v, size_t from) {
        std::sort(v.begin() + static_cast<ptrdiff_t>(std::min(from, v.size())), v.end());
        return v;
    };
    // The root: "." first, no "..".
    EXPECT_EQ(sorted_tail(list("icloud://"), 1), (std::vector<std::string>{"./", "docs/", "top.txt:3"}));
    // A pattern lists the whole folder, with "." and "..".
    EXPECT_EQ(sorted_tail(list("icloud://docs/*.txt"), 2),
              (std::vector<std::string>{"./", "../", "a.txt:4", "b.md:1", "deeper/"}));
    // One entry.
    EXPECT_EQ(list("icloud://docs/a.txt"), (std::vector<std::string>{"a.txt:4"}));
    EXPECT_EQ(list("icloud://docs"), (std::vector<std::string>{"docs/"}));
    EXPECT_TRUE(list("icloud://docs/none.txt").empty());
    EXPECT_TRUE(list("icloud://nofolder/*").empty());
    EXPECT_EQ(file_is_dir("icloud://docs"), 1);
    EXPECT_EQ(file_is_file("icloud://top.txt"), 1);
    EXPECT_EQ(file_mkdir_all("icloud://new/chain"), 1);
    EXPECT_TRUE(fs::is_directory(root / "cloud" / "new" / "chain"));
    // The container itself is never removed as a folder.
    EXPECT_EQ(file_remove_folder("icloud://"), 0);
    EXPECT_EQ(file_remove_folder("icloud://new"), 1);
    EXPECT_TRUE(fs::exists(root / "cloud" / "top.txt"));

    // The dates of a listing line are UTC.
    struct stat st;
    ASSERT_EQ(stat((root / "cloud" / "top.txt").c_str(), &st), 0);
    ASSERT_EQ(file_stat("icloud://top.txt", &fd), 1);
    EXPECT_EQ(fd.ftLastWriteTime.dwLowDateTime, static_cast<uint32_t>(st.st_mtime));
}

TEST_F(FileUtilTest, ListingLines) {
    struct Case {
        const char* line;
        std::string name;
        uint32_t attr, sizelow, sizehigh, time;
    } cases[] = {
        {"a.txt\t1234\t2024-01-02 03:04:05 +0000\r\n", "a.txt", 0, 1234, 0, 1704164645},
        {"sub\tdir\t1970-01-02 00:00:00 +0000", "sub", 8, 0, 0, 86400},
        {"big\t5000000000", "big", 0, 705032704, 1, 0},
        {"part\t1\t1970-01-01 00:01", "part", 0, 1, 0, 60},  // missing parts stay 0
        {"bare", "bare", 0, 0, 0, 0},
        {"", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        FINDDATA fd;
        memset(&fd, 0xAA, sizeof fd);
        file_find_from_line(c.line, &fd);
        EXPECT_EQ(name_of(fd), c.name);
        EXPECT_EQ(fd.dwFileAttributes, c.attr);
        EXPECT_EQ(fd.nFileSizeLow, c.sizelow);
        EXPECT_EQ(fd.nFileSizeHigh, c.sizehigh);
        EXPECT_EQ(fd.ftLastWriteTime.dwLowDateTime, c.time);
        EXPECT_EQ(fd.ftLastWriteTime.dwHighDateTime, 0u);
    }
    // A name longer than 255 units is cut.
    FINDDATA fd;
    file_find_from_line((std::string(300, 'n') + "\t1").c_str(), &fd);
    EXPECT_EQ(name_of(fd), std::string(255, 'n'));
}

// The byte moves against a model, at the start, in the middle and at the end, for small
// tails (one block) and tails that take several steps.
TEST_F(FileUtilTest, InsertingAndRemovingBytes) {
    struct Case {
        size_t size, pos;
        int64_t n;
    } cases[] = {
        {10, 0, 3},      {10, 4, 3},       {10, 10, 3},     {10, 7, 3},    {10, 7, 5},
        {10, 4, 0},      {10, 0, 10},      {0, 0, 4},       {200000, 10, 5},
        {1500000, 3, 7}, {2500000, 1000, 123457},            {1100000, 1099990, 20},
    };
    using Op = int (*)(HANDLE, int64_t);
    struct Fn {
        const char* name;
        Op op;
        bool insert;
    } fns[] = {
        {"remove32", [](HANDLE h, int64_t n) { return file_remove_bytes(h, static_cast<uint32_t>(n)); }, false},
        {"remove64", file_remove_bytes64, false},
        {"insert32", [](HANDLE h, int64_t n) { return file_insert_gap(h, static_cast<uint32_t>(n)); }, true},
        {"insert64", file_insert_gap64, true},
    };
    for (const auto& f : fns)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + " size " + std::to_string(c.size) + " at " + std::to_string(c.pos) +
                         " n " + std::to_string(c.n));
            std::string data = pattern_bytes(c.size, static_cast<unsigned>(c.size + c.pos));
            put("m.bin", data);
            std::string want;
            if (f.insert) {
                // The gap holds what was there (zeros past the old end).
                std::string padded = data + std::string(static_cast<size_t>(c.n), '\0');
                want = data.substr(0, c.pos) + padded.substr(c.pos, static_cast<size_t>(c.n)) + data.substr(c.pos);
            } else {
                want = data.substr(0, c.pos) + data.substr(std::min(data.size(), c.pos + static_cast<size_t>(c.n)));
            }
            HANDLE h = file_open(P("m.bin").c_str(), RW, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            ASSERT_EQ(file_seek64(h, static_cast<int64_t>(c.pos)), static_cast<int64_t>(c.pos));
            EXPECT_EQ(f.op(h, c.n), 1);
            EXPECT_EQ(file_tell64(h), static_cast<int64_t>(c.pos));
            EXPECT_EQ(file_close(h), 1);
            std::string got = get("m.bin");
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want);
        }
    // Past the end there is nothing to remove, and no gap can start there.
    put("m.bin", "0123456789");
    HANDLE past = file_open(P("m.bin").c_str(), RW, 0, nullptr);
    file_seek(past, 12);
    EXPECT_EQ(file_remove_bytes64(past, 3), 1);
    EXPECT_EQ(file_insert_gap64(past, 3), 0);
    EXPECT_EQ(file_tell64(past), 12);
    file_close(past);
    EXPECT_EQ(get("m.bin"), "0123456789");
    EXPECT_EQ(file_remove_bytes(INVALID_HANDLE_VALUE, 1), 0);
    EXPECT_EQ(file_insert_gap64(nullptr, 1), 0);

    // The example: a gap of 3 at 2 of abcdef.
    put("g.txt", "abcdef");
    HANDLE h = file_open(P("g.txt").c_str(), RW, 0, nullptr);
    file_seek(h, 2);
    EXPECT_EQ(file_insert_gap64(h, 3), 1);
    EXPECT_EQ(file_insert_gap64(h, -1), 0);
    EXPECT_EQ(file_remove_bytes64(h, -1), 0);
    file_close(h);
    EXPECT_EQ(get("g.txt"), "abcdecdef");

    // In a replacing handle the edits land in the new file only.
    put("r.txt", "0123456789");
    h = file_create(P("r.txt").c_str(), RW, 0, nullptr);
    file_write(h, "abcdefghij", 10);
    file_seek(h, 2);
    EXPECT_EQ(file_remove_bytes64(h, 3), 1);
    EXPECT_EQ(get("r.txt"), "0123456789");
    EXPECT_EQ(file_close(h), 1);
    EXPECT_EQ(get("r.txt"), "abfghij");
}

TEST_F(FileUtilTest, BytesInCloudFiles) {
    fs::create_directories(root / "cloud");
    std::ofstream(root / "cloud" / "c.txt") << "abcdef";
    mac_cloud_set_folder((root / "cloud").c_str());
    HANDLE h = file_open("icloud://c.txt", RW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    file_seek(h, 2);
    EXPECT_EQ(file_insert_gap64(h, 3), 1);
    EXPECT_EQ(file_tell64(h), 2);
    file_seek(h, 0);
    EXPECT_EQ(file_remove_bytes(h, 1), 1);
    EXPECT_EQ(file_seek_end64(h), 8);
    EXPECT_EQ(file_seek64(h, 100), 8);  // past the end the position stays
    EXPECT_EQ(file_seek_cur64(h, 100), -1);
    EXPECT_EQ(file_close(h), 1);
    EXPECT_EQ(slurp(root / "cloud" / "c.txt"), "bcdecdef");
}

TEST_F(FileUtilTest, PositionsAndHandles) {
    HANDLE h = file_create(P("s.bin").c_str(), RW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file_write(h, "0123456789", 10), 10u);
    EXPECT_EQ(file_seek_end(h), 10u);
    EXPECT_EQ(file_rewind(h), 0u);
    EXPECT_EQ(file_seek_cur(h, 7), 7u);
    EXPECT_EQ(file_seek_cur(h, -3), 4u);
    EXPECT_EQ(file_truncate(h), 1);
    EXPECT_EQ(file_seek_end64(h), 4);
    // An empty write leaves the tail alone (file_truncate cuts).
    file_seek(h, 1);
    EXPECT_EQ(file_write(h, "", 0), 0u);
    EXPECT_EQ(file_seek_end64(h), 4);
    // Offsets past 4 GB: the file gets sparse, the high words carry over.
    const int64_t far = (int64_t(5) << 30) + 17;
    EXPECT_EQ(file_seek64(h, far), far);
    EXPECT_EQ(file_tell64(h), far);
    EXPECT_EQ(file_truncate(h), 1);
    EXPECT_EQ(file_seek_end64(h), far);
    EXPECT_EQ(file_seek_cur64(h, -far), 0);
    EXPECT_EQ(file_seek(h, 0xFFFFFFF0u), 0xFFFFFFF0u);  // unsigned, not a step back
    EXPECT_EQ(file_tell64(h), 0xFFFFFFF0ll);
    EXPECT_EQ(file_seek_cur64(h, -(int64_t(1) << 40)), -1);
    EXPECT_EQ(file_tell64(h), 0xFFFFFFF0ll);
    EXPECT_EQ(file_seek64(h, -1), -1);
    int32_t high = 1;
    EXPECT_EQ(file_seek_from(h, 0, &high, FILE_BEGIN), 0u);
    EXPECT_EQ(high, 1);
    FILETIME ft = {1000000000u, 0};
    EXPECT_EQ(file_set_time(h, &ft), 1);
    uint32_t count = 0;
    EXPECT_EQ(file_write_handle(h, "ab", 2, &count, nullptr), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(file_close(h), 1);
    struct stat st;
    ASSERT_EQ(stat(P("s.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, far);
    fs::remove(root / "s.bin");

    // Null and -1 handles answer 0.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        char b[4];
        EXPECT_EQ(file_read(bad, b, 4), 0u);
        EXPECT_EQ(file_write(bad, b, 4), 0u);
        EXPECT_EQ(file_read_handle(bad, b, 4, &count, nullptr), 0);
        EXPECT_EQ(file_write_handle(bad, b, 4, &count, nullptr), 0);
        EXPECT_EQ(file_truncate(bad), 0);
        EXPECT_EQ(file_set_time(bad, &ft), 0);
        EXPECT_EQ(file_seek(bad, 4), 0u);
        EXPECT_EQ(file_seek_end(bad), 0u);
        EXPECT_EQ(file_seek64(bad, 4), 0);
        EXPECT_EQ(file_seek_end64(bad), 0);
        EXPECT_EQ(file_tell64(bad), 0);
        EXPECT_EQ(file_close(bad), 0);
    }
}

TEST_F(FileUtilTest, TemporaryFiles) {
    const fs::path temp = support / "vorevovo.config" / "temp";
    EXPECT_EQ(take(path_temp_folder()), temp.string() + "/");
    EXPECT_TRUE(fs::is_directory(temp));

    // The headless clock stands still: every name comes from the same millisecond.
    std::set<std::string> names;
    for (int i = 0; i < 60; i++) {
        HTEXT t = file_temp_name();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(text_getcur(t), 0);
        std::string p = take(t);
        EXPECT_EQ(p.substr(0, temp.string().size() + 1), temp.string() + "/");
        EXPECT_EQ(p.substr(p.size() - 4), ".tmp");
        EXPECT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        names.insert(p);
    }
    EXPECT_EQ(names.size(), 60u);

    const uint16_t md[] = {'.', 'm', 'd', 0};
    std::string p = take(file_temp_create(md));
    EXPECT_EQ(p.substr(p.size() - 3), ".md");
    p = take(file_temp_create(nullptr));
    EXPECT_TRUE(fs::is_regular_file(p));
    p = take(file_temp_create_for("-x.txt\tignored"));
    EXPECT_EQ(p.substr(p.size() - 6), "-x.txt");
    p = take(file_temp_create_for(nullptr));
    EXPECT_EQ(p.substr(p.size() - 4), ".tmp");
    // A suffix cannot lead out of the temp folder.
    EXPECT_EQ(file_temp_create_for("/../../escape"), nullptr);
    EXPECT_FALSE(fs::exists(support / "escape"));

    // Threads at once each get files of their own.
    std::vector<std::vector<std::string>> made(8);
    std::vector<std::thread> threads;
    for (auto& m : made)
        threads.emplace_back([&m] {
            for (int i = 0; i < 25; i++) {
                HTEXT t = file_temp_name();
                m.push_back(t ? content(t) : "");
                text_free(t);
            }
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (const auto& m : made)
        for (const auto& n : m) {
            EXPECT_FALSE(n.empty());
            all.insert(n);
        }
    EXPECT_EQ(all.size(), 200u);

    // Without a folder to make them in there are none, and no name pretends otherwise.
    fs::remove_all(temp);
    std::ofstream(temp) << "a file in the way";
    EXPECT_EQ(file_temp_name(), nullptr);

    EXPECT_EQ(file_temp_copy_of("/any/path.txt"), nullptr);
    file_temp_cleanup();
}

TEST_F(FileUtilTest, FolderListObject) {
    put("one.txt", "1");
    put("three.txt", "333");
    fs::create_directory(root / "sub");
    HTEXT fl = tobj_folderlist_new();
    ASSERT_NE(fl, nullptr);
    std::string folder = D() + "/";
    EXPECT_EQ(tobj_send(fl, TM_SETSTR, FL_PATTERN, reinterpret_cast<intptr_t>(folder.c_str())), 1);
    // The value lies in the record: its field is the pattern.
    const char* pat = reinterpret_cast<const char*>(tobj_send(fl, TM_GETSTR, FL_PATTERN, 0));
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(std::string(pat, strcspn(pat, "\t\r\n")), D() + "/*.*");

    auto lines = [&](intptr_t what) {
        EXPECT_EQ(tobj_send(fl, TM_COMMAND, FL_LIST, what), 1);
        auto list = reinterpret_cast<HTEXT>(tobj_send(fl, TM_GETTEXT, FL_LISTING, 0));
        std::set<std::string> out;
        std::istringstream in(content(list));
        for (std::string l; std::getline(in, l);) out.insert(l);
        return out;
    };
    EXPECT_EQ(lines(0), (std::set<std::string>{"one.txt\t1\r", "three.txt\t3\r"}));
    EXPECT_EQ(lines(FL_LISTING), (std::set<std::string>{"home\\\r", "sub\\\r"}));

    // A pattern that matches nothing lists nothing; a missing folder does not open.
    tobj_send(fl, TM_SETSTR, FL_PATTERN, reinterpret_cast<intptr_t>((D() + "/*.none").c_str()));
    EXPECT_TRUE(lines(0).empty());
    tobj_send(fl, TM_SETSTR, FL_PATTERN, reinterpret_cast<intptr_t>(P("gone/*").c_str()));
    EXPECT_EQ(tobj_send(fl, TM_COMMAND, FL_LIST, 0), 0);
    EXPECT_EQ(content(reinterpret_cast<HTEXT>(tobj_send(fl, TM_GETTEXT, FL_LISTING, 0))), "");
    EXPECT_EQ(tobj_send(fl, TM_SETSTR, 1, reinterpret_cast<intptr_t>("other")), 1);  // the default procedure's
    text_free(fl);  // TM_DESTROY releases the record and its listing
}

}  // namespace

// Free space on a tmpfs of a known size, against statvfs; missing paths and null give 0.
TEST_F(FileUtilTest, DiskFree) {
    fs::path disk = root / "free";
    fs::create_directory(disk);
    int r = on_small_disk(disk, 4 * 1024 * 1024, [&] {
        struct statvfs v;
        if (statvfs(disk.c_str(), &v) != 0) return 30;
        const uint64_t avail = uint64_t(v.f_bavail) * v.f_frsize;
        if (file_disk_free(disk.c_str(), 0) != avail || file_disk_free(disk.c_str(), 1) != 0) return 31;
        if (!leave_room(disk, 1024 * 1024)) return 32;
        if (statvfs(disk.c_str(), &v) != 0) return 33;
        if (file_disk_free((disk / "filler").c_str(), 0) != uint64_t(v.f_bavail) * v.f_frsize) return 34;
        return 0;
    });
    if (r == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(r, 0);
    // The real disk: both halves together give statvfs's figure.
    struct statvfs v;
    ASSERT_EQ(statvfs(root.c_str(), &v), 0);
    const uint64_t avail = uint64_t(v.f_bavail) * v.f_frsize;
    const uint64_t got = uint64_t(file_disk_free(root.c_str(), 1)) << 32 | file_disk_free(root.c_str(), 0);
    if (avail >> 32) EXPECT_EQ(file_disk_free(root.c_str(), 0), 0xFFFFFFFFu);
    EXPECT_NEAR(double(avail >> 32 ? (got >> 32) : got), double(avail >> 32 ? (avail >> 32) : avail), 64.0 * 1024 * 1024);
    EXPECT_EQ(file_disk_free((root / "missing" / "x").c_str(), 0), 0u);
    EXPECT_EQ(file_disk_free(nullptr, 0), 0u);
}
