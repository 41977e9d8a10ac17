#include "text/load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/save.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "text/textutil.h"
#include "shell.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

class LoadTest : public TextTest {
protected:
    fs::path root;
    HTEXT t = nullptr;

    void SetUp() override {
        TextTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-load-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        t = text_newbigdoc();
    }
    void TearDown() override {
        text_free(t);
        fs::remove_all(root);
    }
    std::string P(const std::string& name) const { return (root / name).string(); }
    std::string put(const std::string& name, const std::string& data) {
        std::ofstream(root / name, std::ios::binary) << data;
        return P(name);
    }
    static PARTWIN* window(HTEXT t, uint64_t offset, uint64_t len) {
        auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
        w->offset = offset;
        w->len = len;
        free(t->partwin);
        t->partwin = w;
        return w;
    }
};

// Numbered lines of a fixed width, so any offset tells its line: "L000123 ...\r\n".
std::string numbered(int lines, int width) {
    std::string s;
    char head[16];
    for (int i = 0; i < lines; i++) {
        snprintf(head, sizeof head, "L%06d ", i);
        s += head;
        s.append(static_cast<size_t>(width - 10), static_cast<char>('a' + i % 26));
        s += "\r\n";
    }
    return s;
}

TEST_F(LoadTest, GapLayoutAndState) {
    std::string data = "first\r\nsecond\r\n";
    std::string path = put("a.txt", data);
    struct Case {
        uint32_t initsize, flags;
        uint64_t gapstart, gapend;
    } cases[] = {
        {0, 0, 0, 8192},                       // the reserve in front of the content
        {100, 0, 0, 100},                      // the text's own initial size is the reserve
        {0, TL_GAPBEHIND, data.size(), data.size() + 8192},
    };
    for (const Case& c : cases) {
        t->initsize = c.initsize;
        t->code = CODE_UTF;
        t->newline = 2;
        t->modified = 1;
        ASSERT_EQ(text_loadfile(t, path.c_str(), c.flags), 1);
        EXPECT_EQ(tcontent(t), data);
        EXPECT_EQ(t->gapstart, c.gapstart);
        EXPECT_EQ(t->gapend, c.gapend);
        EXPECT_EQ(text_getcur(t), 0);
        EXPECT_TRUE(gap_sound(t));
        EXPECT_EQ(t->buf[t->buffsize], 0);
        EXPECT_STREQ(t->filename, path.c_str());
        EXPECT_TRUE(t->hasfile && t->hasname);
        EXPECT_FALSE(t->modified || t->newfile || t->hfile);
        EXPECT_EQ(t->modcount, 0);
        EXPECT_EQ(t->code, 0u);  // the caller converts
        EXPECT_EQ(t->newline, 0u);
        EXPECT_NE(t->filetime[0], 0u);
    }
    // Typing at the start after a gap-in-front load keeps the content in place.
    text_loadfile(t, path.c_str(), 0);
    char* body = t->buf + t->gapend;
    text_insert(t, "x", 0);
    EXPECT_EQ(std::string(body, data.size()), data);
    EXPECT_EQ(tcontent(t), "x" + data);
}

// The native path is the full one: relative names join the current folder, "." and ".."
// steps and doubled separators go; a scheme path is left to its scheme. A loaded text keeps
// the full name.
TEST_F(LoadTest, NativePathsAreFull) {
    fs::create_directories(root / "docs");
    const std::string r = fs::canonical(root).string();
    char was[4096];
    ASSERT_NE(getcwd(was, sizeof was), nullptr);
    ASSERT_EQ(chdir((root / "docs").c_str()), 0);
    const struct {
        std::string in, out;
    } cases[] = {
        {"a.txt", r + "/docs/a.txt"},
        {"./a.txt", r + "/docs/a.txt"},
        {"../docs/a.txt", r + "/docs/a.txt"},
        {"sub/../a.txt", r + "/docs/a.txt"},
        {"..", r},
        {".", r + "/docs"},
        {"/x/./y/../z.txt", "/x/z.txt"},
        {"/x//y.txt", "/x/y.txt"},
        {"/x/y/..", "/x"},
        {"/x/y/.", "/x/y"},
        {"/..", "/"},
        {"/", "/"},
        {"null://x/../y", "null://x/../y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char* n = text_nativepath(c.in.c_str());
        EXPECT_STREQ(n, c.out.c_str()) << c.in;
        std::free(n);
    }
    std::ofstream(root / "docs/a.txt", std::ios::binary) << "a";
    EXPECT_EQ(text_load(t, "../docs/a.txt"), 1);
    EXPECT_STREQ(t->filename, (r + "/docs/a.txt").c_str());
    EXPECT_EQ(chdir(was), 0);
}

TEST_F(LoadTest, KindFlags) {
    std::string path = put("a.txt", "x");
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_PLAIN | TL_WORK), 1);
    EXPECT_EQ(t->plain, 1u);
    EXPECT_EQ(t->kind, 2u);
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_WORK), 1);
    EXPECT_EQ(t->plain, 0u);
    EXPECT_EQ(t->kind, 0u);
}

TEST_F(LoadTest, MissingFiles) {
    std::string path = P("missing.txt");
    text_insert(t, "old", 0);
    EXPECT_EQ(text_loadfile(t, path.c_str(), 0), 0);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_TRUE(t->newfile);
    EXPECT_STREQ(t->filename, path.c_str());

    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_MAYBEMISSING), 1);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_TRUE(t->newfile && t->hasname);
    EXPECT_FALSE(fs::exists(path));

    // With a keep-open mode the new file is made and held.
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_MAYBEMISSING | 1), 1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_NE(t->hfile, nullptr);
    EXPECT_EQ(t->openmode, 1u);
    text_empty(t, 0);
    EXPECT_EQ(t->hfile, nullptr);

    // A reload keeps the recorded name even when the file went.
    fs::remove(path);
    put("b.txt", "b");
    ASSERT_EQ(text_loadfile(t, P("b.txt").c_str(), 0), 1);
    fs::remove(P("b.txt"));
    EXPECT_EQ(text_loadfile(t, P("b.txt").c_str(), TL_RELOAD), 0);
    EXPECT_STREQ(t->filename, P("b.txt").c_str());
    EXPECT_TRUE(t->hasname);
}

TEST_F(LoadTest, NameOnlyFlagsDoNotTouchTheFile) {
    std::string path = put("a.txt", "content");
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_NAMEONLY | TL_MAYBEMISSING), 1);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_TRUE(t->newfile);
    EXPECT_FALSE(t->hasname);
    EXPECT_STREQ(t->filename, path.c_str());
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_NOOPEN | TL_MAYBEMISSING), 1);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_TRUE(t->hasname);
    EXPECT_EQ(text_loadfile(t, path.c_str(), TL_NOOPEN), 0);

    // Keeping the content only rebinds the text to the new file.
    text_insert(t, "kept", 0);
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_KEEPCONTENT), 1);
    EXPECT_EQ(tcontent(t), "kept");
    EXPECT_STREQ(t->filename, path.c_str());
    EXPECT_TRUE(t->hasfile);
}

TEST_F(LoadTest, LocksAndTheUnlockedFallback) {
    std::string path = put("a.txt", "shared\r\n");
    HTEXT a = text_newdoc(), b = text_newdoc(), c = text_newdoc();
    ASSERT_EQ(text_loadfile(a, path.c_str(), 2), 1);
    EXPECT_EQ(a->openmode, 2u);
    EXPECT_NE(a->hfile, nullptr);
    EXPECT_FALSE(a->nolock);

    // A second holder cannot have the lock, but still reads the file.
    ASSERT_EQ(text_loadfile(b, path.c_str(), 2), 1);
    EXPECT_TRUE(b->nolock);
    EXPECT_EQ(b->hfile, nullptr);
    EXPECT_EQ(b->openmode, 0u);
    EXPECT_EQ(tcontent(b), "shared\r\n");
    // Without a keep-open mode there is no fallback: the locked file does not open.
    std::vector<std::string> shown;
    std::vector<std::string>* was = msgbox_capture(&shown);
    EXPECT_EQ(text_loadfile(c, path.c_str(), TL_MSGBOX), 0);
    msgbox_capture(was);
    EXPECT_FALSE(c->newfile);
    // "ファイルを開けません" in the internal code.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1"),
              std::string::npos);

    text_free(a);  // the lock goes with the text
    ASSERT_EQ(text_loadfile(c, path.c_str(), 2), 1);
    EXPECT_FALSE(c->nolock);
    EXPECT_EQ(text_keepopen(c, 1), 0);  // a handle is held already
    text_free(b);
    text_free(c);

    // Keeping open afterwards.
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    EXPECT_EQ(text_keepopen(t, 0), 0);
    ASSERT_EQ(text_keepopen(t, 2), 1);
    EXPECT_EQ(t->openmode, 2u);
    HTEXT d = text_newdoc();
    EXPECT_EQ(text_loadfile(d, path.c_str(), 0), 0);
    text_free(d);
    EXPECT_EQ(text_sharemode(2), 0u);
    EXPECT_NE(text_sharemode(1), 0u);
    EXPECT_NE(text_sharemode(0), 0u);
}

// Which advisory locks another process can take of the file now, without waiting: "y" or "n"
// for a shared and for an exclusive one ("yy" nothing held, "yn" shared held, "nn" exclusive).
std::string others_may_lock(const std::string& path) {
    std::string cmd = "python3 -c \"import fcntl,sys\nr=''\nfor m in (fcntl.LOCK_SH, fcntl.LOCK_EX):\n"
                      "  f=open(sys.argv[1],'rb')\n  try:\n    fcntl.flock(f, m|fcntl.LOCK_NB); r+='y'\n"
                      "  except OSError:\n    r+='n'\n  f.close()\nprint(r)\" '" + path + "'";
    std::string out = testshell::output(cmd);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST_F(LoadTest, LockedDocumentKeepsOtherWritersOutAndStillSaves) {
    std::string path = put("doc.txt", "first\r\n");
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    ASSERT_EQ(others_may_lock(path), "yy");
    // Only a document of a frame bound to its file asks for the lock.
    EXPECT_EQ(text_lock_option(t), 0);
    t->savemsgs = 1;
    EXPECT_EQ(text_lock_option(t), 1);
    HTEXT work = text_new();
    work->savemsgs = 1;
    EXPECT_EQ(text_lock_option(work), 0) << "no file name";
    text_free(work);

    for (int mode : {0, 3, -1}) EXPECT_EQ(text_lock_file(t, mode), 0) << mode;
    EXPECT_EQ(others_may_lock(path), "yy");
    ASSERT_EQ(text_lock_file(t, 1), 1);
    EXPECT_EQ(others_may_lock(path), "yn") << "a shared lock lets readers in, no writer";
    EXPECT_EQ(text_lock_file(t, 2), 0) << "the file is held already";

    // A save gives the lock up for its write and takes it again; the bytes are the new ones.
    text_gotoend(t);
    text_addbytes(t, "more\r\n", 6);
    ASSERT_EQ(text_save(t), 1);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\r\nmore\r\n");
    EXPECT_EQ(others_may_lock(path), "yn");
    text_free(t);
    t = text_newbigdoc();
    EXPECT_EQ(others_may_lock(path), "yy") << "the lock goes with the text";

    // Exclusive; a text that found the file held at its load takes the lock once it is free.
    HTEXT a = text_newdoc(), b = text_newdoc();
    ASSERT_EQ(text_loadfile(a, path.c_str(), 2), 1);
    ASSERT_EQ(text_loadfile(b, path.c_str(), 2), 1);
    ASSERT_TRUE(b->nolock);
    EXPECT_EQ(text_lock_file(b, 2), 0) << "another holder has it";
    EXPECT_TRUE(b->nolock);
    text_free(a);
    ASSERT_EQ(text_lock_file(b, 2), 1);
    EXPECT_FALSE(b->nolock);
    EXPECT_EQ(others_may_lock(path), "nn");
    text_free(b);

    // What has no file of its own to hold is not locked.
    HTEXT part = text_newdoc();
    ASSERT_EQ(text_loadfile(part, path.c_str(), 0), 1);
    window(part, 0, 4);
    EXPECT_EQ(text_lock_file(part, 1), 0);
    text_free(part);
    EXPECT_EQ(text_lock_file(nullptr, 1), 0);
    EXPECT_EQ(others_may_lock(path), "yy");
}

TEST_F(LoadTest, WhatIsNoTextStillLoadsOrFailsCleanly) {
    // Bytes are read as they are, NULs and a lead byte cut off at the end included.
    std::string bin("\x00\x01\xFF\r\n\x82", 6);
    std::string path = put("bin.dat", bin);
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    EXPECT_EQ(tcontent(t), bin);

    // A folder is no file, nor is a pipe (which would wait for a writer).
    fs::create_directory(root / "dir");
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    for (const char* name : {"dir", "fifo"}) {
        EXPECT_EQ(text_loadfile(t, P(name).c_str(), 2), 0) << name;
        EXPECT_EQ(text_len(t), 0);
        EXPECT_FALSE(t->newfile);
        ASSERT_NE(t->buf, nullptr);
    }

    // A file too large for one buffer fails the load and leaves an empty text.
    std::string big = P("big.dat");
    {
        std::ofstream(big, std::ios::binary).put('x');
    }
    fs::resize_file(big, (3ull << 30));  // sparse
    text_insert(t, "before", 0);
    EXPECT_EQ(text_loadfile(t, big.c_str(), 0), 0);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_FALSE(t->hasfile);
    ASSERT_NE(t->buf, nullptr);
    EXPECT_EQ(t->buffsize, 250u);
    // ... while a window of it loads.
    PARTWIN* w = window(t, (3ull << 30) - 100, 50);
    w->wflags = PW_LINES;
    ASSERT_EQ(text_loadfile(t, big.c_str(), 0), 1);
    EXPECT_EQ(text_len(t), 100);  // the end lies within the tail slack: read to the end
}

TEST_F(LoadTest, TextHeaders) {
    std::string path = put("h.txt", "text-header: 1.00\tTAG: JIS\r\nbody\r\n");
    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_HEADER), 1);
    EXPECT_TRUE(t->textheader);
    EXPECT_TRUE(t->lineflags[0] & 0x0800);
    // Without the flag the line is only content.
    t->lineflags[0] = 0;
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    EXPECT_FALSE(t->lineflags[0] & 0x0800);

    // A protected body whose password dialog is cancelled: tobjprot_test.cpp, which answers it.
    std::string open = put("o.txt", "text-header: 1.00\tPASSWD: 0\r\n\r\nplain");
    ASSERT_EQ(text_loadfile(t, open.c_str(), TL_HEADER), 1);
    EXPECT_TRUE(t->textheader);
}

TEST_F(LoadTest, PartialWindows) {
    // 1,000 lines of 100 bytes.
    std::string data = numbered(1000, 100);
    std::string path = put("big.txt", data);
    int64_t size = static_cast<int64_t>(data.size());
    struct Case {
        const char* what;
        int64_t offset, len;
        int align;
        uint8_t wflags;
        int64_t from, to;  // what must be read
    } cases[] = {
        {"plain window", 1234, 5000, 0, 0, 1234, 6234},
        {"ends at line starts", 1234, 20000, 0, PW_LINES, 1200, 21200},
        {"end near the file end reads to it", 50000, size - 50000 - 10000, 0, PW_LINES, 50000, size},
        {"end 20,000 before the end stops at a line", 50050, size - 50050 - 20000, 0, PW_LINES, 50000, size - 20000},
        {"aligned to 16", 1234, 5000, 1, 0, 1232, 6224},
        {"aligned to records of 100", 1234, 5000, 100, 0, 1200, 6200},
        {"covering the file reads it whole", 0, size, 0, PW_LINES, 0, size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PARTWIN* w = window(t, static_cast<uint64_t>(c.offset), static_cast<uint64_t>(c.len));
        w->align = c.align;
        w->wflags = c.wflags;
        ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
        EXPECT_EQ(tcontent(t), data.substr(c.from, c.to - c.from));
        if (c.to - c.from < size) {
            ASSERT_NE(t->partwin, nullptr);
            EXPECT_EQ(t->partwin->offset, static_cast<uint64_t>(c.from));
            EXPECT_EQ(t->partwin->len, static_cast<uint64_t>(c.to - c.from));
            EXPECT_EQ(t->partwin->filesize, static_cast<uint64_t>(size));
        } else {
            EXPECT_EQ(t->partwin, nullptr);
        }
    }

    // No line end in the 8,192 bytes before the offset: it stays.
    std::string longline = std::string(10000, 'x') + "\r\n" + numbered(100, 50);
    std::string lpath = put("long.txt", longline);
    PARTWIN* w = window(t, 9000, 2000);
    w->wflags = PW_LINES;
    ASSERT_EQ(text_loadfile(t, lpath.c_str(), 0), 1);
    EXPECT_EQ(t->partwin->offset, 9000u);

    // A CR file finds its line starts after CR.
    std::string crdata = numbered(300, 50);
    for (size_t i = 0; i < crdata.size(); i++)
        if (crdata[i] == '\n') crdata.erase(i--, 1);
    std::string crpath = put("cr.txt", crdata);
    w = window(t, 130, 49 * 100);
    w->wflags = PW_LINES;
    w->wnl = 1;
    ASSERT_EQ(text_loadfile(t, crpath.c_str(), 0), 1);
    EXPECT_EQ(t->partwin->offset, 98u);
    EXPECT_EQ(tcontent(t).substr(0, 8), "L000002 ");

    // A window drops when a dropped file leaves nothing to read.
    window(t, 0, 10);
    EXPECT_EQ(text_loadfile(t, P("none.txt").c_str(), 0), 0);
    EXPECT_EQ(t->partwin, nullptr);
}

TEST_F(LoadTest, PartialWindowsOfUtf16) {
    // Lines of "ab" + U+0A0A (whose bytes hold LF twice) + CR LF, in UTF-16.
    std::u16string line = u"ab\u0A0A\r\n";
    std::string le, be;
    for (int i = 0; i < 4000; i++)
        for (char16_t u : line) {
            le += static_cast<char>(u & 0xFF), le += static_cast<char>(u >> 8);
            be += static_cast<char>(u >> 8), be += static_cast<char>(u & 0xFF);
        }
    size_t unit = line.size() * 2;  // 10 bytes a line
    struct Case {
        const char* name;
        const std::string* data;
        uint32_t code;
    } cases[] = {{"le.txt", &le, CODE_UNIB}, {"be.txt", &be, CODE_UNIBE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = put(c.name, *c.data);
        PARTWIN* w = window(t, 10 * unit + 7, 100 * unit);
        w->wflags = PW_LINES;
        w->wcode = c.code;
        ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
        EXPECT_EQ(t->partwin->offset, 10 * unit);
        EXPECT_EQ(t->partwin->len, 100 * unit);
    }
}

TEST_F(LoadTest, FileTimes) {
    std::string path = put("a.txt", "a");
    struct utimbuf ut = {1577934245, 1577934245};
    ASSERT_EQ(utime(path.c_str(), &ut), 0);
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    EXPECT_EQ(t->filetime[0], 1577934245u);
    EXPECT_EQ(text_updfiletime(t), 0);  // not tracked

    ASSERT_EQ(text_loadfile(t, path.c_str(), TL_TRACKTIME), 1);
    ut = {1600000000, 1600000000};
    utime(path.c_str(), &ut);
    EXPECT_EQ(text_updfiletime(t), 1);
    EXPECT_EQ(t->filetime[0], 1600000000u);
    fs::remove(path);
    EXPECT_EQ(text_updfiletime(t), 0);
    EXPECT_EQ(t->filetime[0], 0u);
}

TEST_F(LoadTest, ReloadTableAndUndo) {
    EXPECT_EQ(text_reload(t), 0);
    std::string path = put("a.txt", "one\r\ntwo\r\n");
    ASSERT_EQ(text_loadfile(t, path.c_str(), 0), 1);
    text_linetabinit(t);
    undo_new(t);
    text_insert(t, "edit", 0);
    ASSERT_TRUE(undo_can(t, 0));
    put("a.txt", "one\r\ntwo\r\nthree\r\n");
    ASSERT_EQ(text_reload(t), 1);
    EXPECT_EQ(tcontent(t), "one\r\ntwo\r\nthree\r\n");
    ASSERT_NE(t->undo, nullptr);
    EXPECT_FALSE(undo_can(t, 0));  // a new, empty log
    ASSERT_NE(t->linetab, nullptr);
    LINEREC* r = text_linerec(t, 3, 1);  // the table knows the new third line
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->start, 10);
}

TEST_F(LoadTest, ObjectTextsAnswerThemselves) {
    static std::string seen;
    auto proc = [](HTEXT, uint32_t msg, uint64_t wparam, intptr_t lparam) -> intptr_t {
        if (msg == TM_LOAD) seen = std::to_string(wparam) + ":" + reinterpret_cast<const char*>(lparam);
        return msg == TM_LOAD ? 7 : 0;
    };
    HTEXT o = text_new();
    o->objkind = 1;
    o->proc = proc;
    EXPECT_EQ(text_loadfile(o, "some/where", 0x10), 7);
    EXPECT_EQ(seen, "16:some/where");
    o->objkind = 0;
    text_free(o);
}

TEST_F(LoadTest, Previews) {
    std::string small = put("small.txt", std::string(298, 'a') + "\r\n");
    ASSERT_EQ(text_loadpreview(t, small.c_str()), 2);
    EXPECT_EQ(tcontent(t), std::string(298, 'a') + "\r\n");
    EXPECT_STREQ(t->filename, small.c_str());

    // A long UTF-8 file: converted, cut at its last whole line, then the marker.
    std::string line = "\xE3\x81\x82\xE3\x81\x84 0123456789\n";  // あい, 18 bytes
    std::string data;
    while (data.size() < 10000) data += line;
    std::string path = put("long.txt", data);
    ASSERT_EQ(text_loadpreview(t, path.c_str()), 1);
    std::string got = tcontent(t);
    std::string sjis = "\x82\xA0\x82\xA2 0123456789\n";
    std::string marker = "(\x88\xC8\x8D\x7E\x8F\xC8\x97\xAA)\r\n";
    ASSERT_GT(got.size(), marker.size());
    EXPECT_EQ(got.substr(got.size() - marker.size()), marker);
    std::string body = got.substr(0, got.size() - marker.size());
    EXPECT_EQ(body.size() % sjis.size(), 0u);
    EXPECT_EQ(body.size() / sjis.size(), 4096 / line.size());
    EXPECT_EQ(body.substr(0, sjis.size()), sjis);

    EXPECT_EQ(text_loadpreview(t, P("none").c_str()), 0);
    EXPECT_EQ(text_readhead(t, P("none").c_str(), 10), 0);
    text_clear(t);
    EXPECT_EQ(text_readhead(t, small.c_str(), 10), 1);
    EXPECT_EQ(tcontent(t), std::string(10, 'a'));
}

}  // namespace
