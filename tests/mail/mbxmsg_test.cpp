// Message access through list lines: reads, moves into own files and back, rewrites,
// deletes and plain files, checked against the bytes that were stored.
#include "mail/mbxmsg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/mail/mbxfixture.h"
#include "base/datetime.h"
#include "text/recfield.h"
#include "mail/mbx.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/load.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

std::string msg(const std::string& id, const std::string& body, const std::string& date = "Tue, 5 Mar 2024 12:00:00 +0000") {
    return "From: a@b\r\nSubject: " + id + "\r\nMessage-Id: <" + id + "@x>\r\nDate: " + date + "\r\n\r\n" + body;
}

class MbxMsgTest : public MbxBoxTest {
protected:
    // A child process that holds a shared lock on the file; its id once it holds it, else 0.
    int hold_locked(const std::string& path) {
        const fs::path ready = root / "locked";
        fs::remove(ready);
        std::string cmd = "python3 -c \"import fcntl,sys,time\nf=open(sys.argv[1],'rb')\nfcntl.flock(f,fcntl.LOCK_SH)\n"
                          "open(sys.argv[2],'w').close()\ntime.sleep(30)\" '" +
                          path + "' '" + ready.string() + "' & echo $!";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return 0;
        int pid = 0;
        if (fscanf(p, "%d", &pid) != 1) pid = 0;
        pclose(p);
        for (int i = 0; i < 500 && !fs::exists(ready); i++) usleep(10000);
        return fs::exists(ready) ? pid : 0;
    }
    fs::path dir;
    void SetUp() override {
        MbxBoxTest::SetUp();
        setenv("TZ", "UTC", 1);
        time_init();
        dir = root / "box.mbx";
        fs::create_directories(dir);
    }
    void TearDown() override {
        unsetenv("TZ");
        time_init();
        MbxBoxTest::TearDown();
    }
    HTEXT box() { return open_box(dir); }
    static std::string str(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }
    std::vector<std::string> lines(HTEXT m) {
        mbx_wait_loaded(m);
        std::vector<std::string> v;
        for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) v.push_back(mbx_line_at(m, i));
        return v;
    }
    // The list line whose subject (field 8) is s; "" when none; fails when there are two.
    std::string line_of(HTEXT m, const std::string& s) {
        std::string hit;
        for (const std::string& l : lines(m))
            if (mbx_field(l, 8) == s) {
                EXPECT_TRUE(hit.empty()) << s << " listed twice";
                hit = l;
            }
        return hit;
    }
    std::string read(HTEXT m, const std::string& l, int part = 0) {
        HTEXT t = text();
        EXPECT_EQ(mbx_read_message(m, l.c_str(), t, part), 1) << l;
        return str(t);
    }
    std::vector<std::string> files(const char* ext) {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ext) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Whole, header and body reads give the stored bytes; a damaged index line reads nothing
// and the next list finds the message again.
TEST_F(MbxMsgTest, ReadsGiveTheStoredBytes) {
    HTEXT m = box();
    std::map<std::string, std::string> stored;
    for (int i = 0; i < 6; i++) {
        std::string id = "m" + std::to_string(i);
        stored[id] = msg(id, std::string(static_cast<size_t>(10 + i * 300), static_cast<char>('a' + i)) + "\r\n");
        ASSERT_EQ(mbx_store_message(m, text(stored[id])), 1);
    }
    for (auto& [id, bytes] : stored) {
        std::string l = line_of(m, id);
        ASSERT_FALSE(l.empty()) << id;
        EXPECT_EQ(read(m, l), bytes);
        size_t blank = bytes.find("\r\n\r\n") + 4;
        EXPECT_EQ(read(m, l, 1), bytes.substr(0, blank));
        EXPECT_EQ(read(m, l, 2), bytes.substr(blank));
    }
    // An index line that asks for more than the file holds.
    std::string l = line_of(m, "m5");
    std::string bad = l;
    size_t f2 = bad.find('\t') + 1;
    bad.replace(f2, bad.find('\t', f2) - f2, "000 0001 0 0 zz zzzzzz 0 0");
    HTEXT t = text("old");
    EXPECT_EQ(mbx_read_message(m, bad.c_str(), t, 0), 0);
    EXPECT_EQ(text_len(t), 3);
    EXPECT_EQ(read(m, line_of(m, "m5")), stored["m5"]);
}

// EXT moves a small message into an own file; releasing its text files it back into a
// month file byte for byte, listed once. A long one stays in its own file.
TEST_F(MbxMsgTest, OwnFileAndBack) {
    HTEXT m = box();
    const std::string small = msg("small", "short body\r\n");
    const std::string big = msg("big", std::string(30000, 'b') + "\r\n");
    ASSERT_EQ(mbx_store_message(m, text(small)), 1);
    ASSERT_EQ(mbx_store_message(m, text(big)), 1);
    for (const std::string& id : {std::string("small"), std::string("big")}) {
        HTEXT t = text_new();
        std::string l = line_of(m, id);
        ASSERT_EQ(mbx_open_message(m, l.c_str(), t, 0), 1) << id;
        EXPECT_EQ(str(t), id == "small" ? small : big);
        ASSERT_NE(t->filename, nullptr);
        EXPECT_EQ(fs::path(t->filename).extension(), ".mbf");
        EXPECT_EQ(files(".mbf").size(), 1u);
        EXPECT_FALSE(line_of(m, id).empty());
        const std::string own = t->filename;
        t->mailmode = 1;
        if (id == "small") {
            // Held by another process under a lock, the own file is left alone.
            HTEXT twin = text_new();
            ASSERT_EQ(text_loadfile(twin, own.c_str(), 0), 1);
            twin->mailmode = 1;
            const int pid = hold_locked(own);
            ASSERT_GT(pid, 0);
            text_free(twin);
            EXPECT_TRUE(fs::exists(own));
            kill(pid, SIGKILL);
            // The child is not ours to wait for: wait until its lock is gone.
            for (int i = 0; i < 500; i++) {
                int fd = ::open(own.c_str(), O_RDONLY);
                const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
                if (fd >= 0) ::close(fd);
                if (free) break;
                usleep(10000);
            }
        }
        text_free(t);
        mbx_refresh_all(m);
        if (id == "small") {
            EXPECT_FALSE(fs::exists(own));
            EXPECT_TRUE(files(".mbf").empty());
            EXPECT_EQ(read(m, line_of(m, id)), small);
        } else {
            EXPECT_TRUE(fs::exists(own)) << "30,000 bytes stay in their own file";
            EXPECT_EQ(read(m, line_of(m, id)), big);
        }
    }
}

// Rewrites: the same length in place with the line a full parse gives; longer, and into
// another month, as a new record; deletes of the only record and in held-open mode.
TEST_F(MbxMsgTest, RewritesAndDeletes) {
    HTEXT m = box();
    const std::string a = msg("a", "first body\r\n"), b = msg("b", "second body\r\n");
    ASSERT_EQ(mbx_store_message(m, text(a)), 1);
    ASSERT_EQ(mbx_store_message(m, text(b)), 1);
    ASSERT_EQ(files(".mbx"), (std::vector<std::string>{"0o3000.mbx"}));

    std::string same = a;
    same.replace(same.find("first"), 5, "FIRST");
    ASSERT_EQ(mbx_rewrite_message(m, line_of(m, "a").c_str(), text(same), 0), 1);
    std::string patched = line_of(m, "a");
    EXPECT_NE(patched, "") << text_cstr(m);
    EXPECT_EQ(read(m, patched), same);
    HTEXT again = box();
    EXPECT_EQ(line_of(again, "a"), patched) << "the patched line is what a full parse gives";

    std::string longer = b + "more text\r\n";
    ASSERT_EQ(mbx_rewrite_message(m, line_of(m, "b").c_str(), text(longer), 0), 1);
    EXPECT_EQ(read(m, line_of(m, "b")), longer);
    EXPECT_EQ(read(m, line_of(m, "a")), same);

    std::string moved = msg("a", "FIRST body\r\n", "Fri, 5 Apr 2024 12:00:00 +0000");
    ASSERT_EQ(mbx_rewrite_message(m, line_of(m, "a").c_str(), text(moved), 0), 1);
    EXPECT_EQ(read(m, line_of(m, "a")), moved);
    EXPECT_EQ(files(".mbx"), (std::vector<std::string>{"0o3000.mbx", "0o4000.mbx"}));

    // Held-open delete: the file keeps its length until the rebuild.
    const fs::path march = dir / "0o3000.mbx";
    tobj_setint(m, MBXP_BATCH, 1);
    const auto size = fs::file_size(march);
    ASSERT_EQ(mbx_delete_message(m, line_of(m, "b").c_str()), 1);
    EXPECT_EQ(fs::file_size(march), size);
    tobj_setint(m, MBXP_BATCH, 0);
    mbx_refresh_all(m);
    EXPECT_TRUE(line_of(m, "b").empty());
    // The only record of April: the file goes with its index.
    ASSERT_EQ(mbx_delete_message(m, line_of(m, "a").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "0o4000.mbx"));
    EXPECT_FALSE(fs::exists(dir / "0o4000.idx"));
    EXPECT_TRUE(lines(m).empty());
}

// A month file framed with 6-byte marker lines (bare LF) takes deletes, rewrites, moves to
// an own file and held-open deletes as one with 7-byte lines: every mark lands at a header's
// start, so the records go and the others keep their bytes.
TEST_F(MbxMsgTest, MarkerLinesOfEitherLength) {
    for (const std::string eol : {std::string("\r\n"), std::string("\n")}) {
        SCOPED_TRACE(eol.size() == 1 ? "LF" : "CR LF");
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto lf = [&](std::string s) {
            for (size_t i = 0; (i = s.find("\r\n", i)) != std::string::npos;) s.replace(i, 2, eol), i += eol.size();
            return s;
        };
        std::map<std::string, std::string> want;
        std::string file;
        for (const char* id : {"one", "two", "three", "four", "five"}) {
            want[id] = lf(msg(id, std::string("body of ") + id + "\r\n"));
            file += "\x08<mh>" + eol + want[id];
        }
        spit(dir / "0o3000.mbx", file);
        HTEXT m = box();
        ASSERT_EQ(lines(m).size(), 5u);
        ASSERT_EQ(mbx_delete_message(m, line_of(m, "two").c_str()), 1);
        want.erase("two");
        EXPECT_EQ(lines(m).size(), 4u);
        auto month = [&] {
            std::ifstream in(dir / "0o3000.mbx", std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        // Every record still begins with its From line or with the deletion mark.
        auto whole = [&] {
            const std::string f = month();
            for (size_t at = 0; (at = f.find("\x08<mh>", at)) != std::string::npos; at += 5) {
                const size_t h = at + 5 + (f.compare(at + 5, 2, "\r\n") == 0 ? 2 : 1);
                if (f.compare(h, 6, "From: ") != 0 && f.compare(h, 8, "x:deled:") != 0) return false;
            }
            return true;
        };
        EXPECT_TRUE(whole()) << month();
        EXPECT_EQ(lines(box()).size(), 4u);
        const std::string longer = want["three"] + "more\n";
        ASSERT_EQ(mbx_rewrite_message(m, line_of(m, "three").c_str(), text(longer), 0), 1);
        want["three"] = longer;
        std::string same = want["one"];
        same.replace(same.find("body"), 4, "BODY");
        ASSERT_EQ(mbx_rewrite_message(m, line_of(m, "one").c_str(), text(same), 0), 1);
        want["one"] = same;
        HTEXT own = text_new();
        ASSERT_EQ(mbx_open_message(m, line_of(m, "four").c_str(), own, 0), 1);
        EXPECT_EQ(str(own), want["four"]);
        text_free(own);
        tobj_setint(m, MBXP_BATCH, 1);
        ASSERT_EQ(mbx_delete_message(m, line_of(m, "five").c_str()), 1);
        tobj_setint(m, MBXP_BATCH, 0);
        want.erase("five");
        mbx_refresh_all(m);
        std::map<std::string, std::string> got;
        for (const std::string& l : lines(m)) got[mbx_field(l, 8)] = read(m, l);
        EXPECT_EQ(got, want);
        HTEXT again = box();
        EXPECT_EQ(lines(again).size(), want.size());
        // What is left of the month file is whole records; a new record takes CR LF after its marker.
        const std::string left = month();
        EXPECT_TRUE(whole()) << left;
        EXPECT_EQ(left.find("x:deled:"), std::string::npos) << left;
        EXPECT_EQ(left.find("two"), std::string::npos) << left;
        EXPECT_NE(left.find("\x08<mh>" + eol + want["one"]), std::string::npos) << left;
        EXPECT_NE(left.find("\x08<mh>\r\n" + want["three"]), std::string::npos) << left;
    }
}

// A list made before another box cut a record out of the month file names places that now
// hold other messages of the same length: a delete through it takes no other message.
TEST_F(MbxMsgTest, StaleLinesTouchNoOtherMessage) {
    std::string file;
    for (const char* id : {"m1", "m2", "m3", "m4", "m5"}) file += "\x08<mh>\r\n" + msg(id, "same body\r\n");
    spit(dir / "0o3000.mbx", file);
    HTEXT stale = box();
    const std::string m3 = line_of(stale, "m3"), m4 = line_of(stale, "m4");
    HTEXT other = box();
    ASSERT_EQ(mbx_delete_message(other, line_of(other, "m2").c_str()), 1);
    mbx_refresh_all(other);
    ASSERT_EQ(lines(other).size(), 4u);
    mbx_delete_message(stale, m3.c_str());
    HTEXT own = text_new();
    mbx_open_message(stale, m4.c_str(), own, 0);
    text_free(own);
    std::map<std::string, std::string> got;
    HTEXT fresh = box();
    for (const std::string& l : lines(fresh)) got[mbx_field(l, 8)] = read(fresh, l);
    EXPECT_EQ(got.count("m1") + got.count("m4") + got.count("m5"), 3u) << "only m3 or nothing may be gone";
    for (const auto& [id, text] : got) EXPECT_EQ(text, msg(id, "same body\r\n")) << id;
}

// A month file rewritten by a rebuild keeps its mode; new month files, own files and indexes
// get what the umask leaves of 0666, as any file a program creates.
TEST_F(MbxMsgTest, FilesKeepTheirModes) {
    const mode_t was = umask(027);
    auto mode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    HTEXT m = box();
    for (const char* id : {"a", "b", "c"}) ASSERT_EQ(mbx_store_message(m, text(msg(id, "body\r\n"))), 1);
    lines(m);
    const fs::path march = dir / "0o3000.mbx";
    EXPECT_EQ(mode(march), 0640u);
    EXPECT_EQ(mode(dir / "0o3000.idx"), 0640u);
    ASSERT_EQ(::chmod(march.c_str(), 0604), 0);
    ASSERT_EQ(mbx_delete_message(m, line_of(m, "b").c_str()), 1);
    mbx_refresh_all(m);
    ASSERT_TRUE(line_of(m, "b").empty());
    std::ifstream in(march, std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(left.find("x:deled:"), std::string::npos) << "the rebuild has cut the record";
    EXPECT_EQ(mode(march), 0604u);
    HTEXT own = text_new();
    ASSERT_EQ(mbx_open_message(m, line_of(m, "a").c_str(), own, 0), 1);
    ASSERT_NE(own->filename, nullptr);
    EXPECT_EQ(mode(own->filename), 0640u);
    text_free(own);
    umask(was);
}

// A plain file listed in a folder reads behind a made-up header.
TEST_F(MbxMsgTest, PlainFilesReadWithAHeader) {
    const fs::path plain = root / "files";
    fs::create_directories(plain);
    spit(plain / "pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + "data");
    spit(plain / "note.txt", "line one\nline two\n");
    HTEXT m = mbx_new_windowless();
    held.push_back(m);
    ASSERT_EQ(mbx_open(m, plain.c_str()), 1);
    std::map<std::string, std::string> got;
    for (const std::string& l : lines(m)) {
        HTEXT t = text();
        ASSERT_EQ(mbx_read_message(m, l.c_str(), t, 0), 1) << l;
        got[mbx_field(l, 8)] = str(t);
        HTEXT p = mbx_line_path(m, l.c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(text_cstr(p)), (plain / mbx_field(l, 8)).string());
        text_free(p);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got["pic.png"].rfind("Message-Id: <0-pic.png>", 0), 0u) << got["pic.png"];
    HTEXT png = text(got["pic.png"]);
    char* ct = rec_getdupbyname(png, "Content-Type");
    ASSERT_NE(ct, nullptr);
    EXPECT_STREQ(ct, "image");
    free(ct);
    EXPECT_NE(got["note.txt"].find("line one\r\nline two\r\n"), std::string::npos);
    HTEXT note = text(got["note.txt"]);
    EXPECT_EQ(rec_getdupbyname(note, "Content-Type"), nullptr);
    // With icons on, the shown name is a tag and the name without its extension; the path
    // still names the file.
    HTEXT icons = open_box(plain, {{788175558, 1}});
    int n = 0;
    for (const std::string& l : lines(icons)) {
        HTEXT path = mbx_line_path(icons, l.c_str());
        ASSERT_NE(path, nullptr) << l;
        EXPECT_TRUE(fs::is_regular_file(text_cstr(path))) << text_cstr(path) << " from " << l;
        text_free(path);
        n++;
    }
    EXPECT_EQ(n, 2);
}

// The neighbour target and field-3 paths.
TEST_F(MbxMsgTest, LineLookups) {
    HTEXT p = mbx_line_fileref_path("02\t000 0000 2 0 0 0 0 0\t<1->\t");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(text_cstr(p), "/");
    text_free(p);
    p = mbx_line_fileref_path("02\t000 0000 2 0 0 0 0 0\t<a-/x/y>\t");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(text_cstr(p), "/x/y");
    text_free(p);
    EXPECT_EQ(mbx_line_fileref_path("02\t000 0000 2 0 0 0 0 0\t<a@b>\t"), nullptr);
    HTEXT m = box();
    for (const char* id : {"n1", "n2", "n3"}) ASSERT_EQ(mbx_store_message(m, text(msg(id, "x\r\n"))), 1);
    auto all = lines(m);
    ASSERT_EQ(all.size(), 3u);
    MAILBOX* b = mbx_of(m);
    EXPECT_EQ(mbx_target_neighbour(m, all[2].c_str()), 1);
    EXPECT_EQ(b->target, mbx_field(all[1], 3)) << "the last line targets the one before";
    EXPECT_EQ(mbx_target_neighbour(m, all[0].c_str()), 1);
    EXPECT_EQ(b->target, mbx_field(all[1], 3));
}

}  // namespace
