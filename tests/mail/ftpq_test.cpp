// The FTP upload queue: saves of a text with FTP output queue jobs that one worker takes in
// order; the remote path's split; what drops a job; the trace after the queue ran empty.
// FtpQueue installs no "yxftp" program, so each job ends after its trace line; FtpUpload
// brings a stand-in unit (yxftp.c) that speaks FTP to a pyftpdlib server on 127.0.0.1.
#include "mail/ftpq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/cfgfixture.h"
#include "text/fileutil.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "hostsys/serverfixture.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "markdown/mdhtml.h"
#include "markdown/mdpage.h"
#include "settings/cfgsys.h"
#include "settings/scramble.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

// ftp出力完了
const char kDone[] = "ftp\x8Fo\x97\xCD\x8A\xAE\x97\xB9\n";

int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

class FtpQueue : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        HTEXT sys = cfg_sys_record();
        ASSERT_TRUE(sys);
        rec_settext(sys, FTP_HOST, "127.0.0.1");
        rec_settext(sys, FTP_USER, "me");
        HTEXT secret = cfg_scramble(sys, "s3cret-word", 1);
        rec_settext(sys, FTP_PASSWORD, text_string(secret).c_str());
        text_free(secret);
        ASSERT_EQ(text_save(sys), 1);
        text_free(sys);
        win_trace_clear();
    }
    void TearDown() override {
        ftp_upload_stop();
        TempConfigTest::TearDown();
    }
    // A saved text with FTP output in the mode.
    HTEXT ftp_text(const char* name, int mode, int if2 = 1, int if4 = 1) {
        std::string path = (root / name).string();
        std::ofstream(path) << "first\n";
        HTEXT t = text_newdoc();
        EXPECT_EQ(text_load(t, path.c_str()), 1);
        HTEXT info = rec_new();
        rec_settext(info, FTP_REMOTE, (std::string("site/docs/") + name).c_str());
        rec_settext(info, FTP_LOCAL, path.c_str());
        rec_setint(info, FTP_IFMODE2, if2);
        rec_setint(info, FTP_IFMODE4, if4);
        t->ftpinfo = info;
        t->lineflags[3] = uint16_t((t->lineflags[3] & ~TLF3_FTPKIND) | mode);
        return t;
    }
    static void put(HTEXT t, const std::string& s) {
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        text_addbytes(t, s.data(), int64_t(s.size()));
        t->modified = 1;
    }
    // Waits until the trace holds the text; false after the seconds.
    static bool wait_trace(const std::string& what, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (win_trace_contents().find(what) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(FtpQueue, RemotePathSplit) {
    const struct {
        const char* remote;
        const char* folder;
        const char* name;
    } cases[] = {
        {"www/blog/index.html", "www/blog", "index.html"},
        {"www/blog//index.html", "www/blog", "index.html"},
        {"index.html", "", "index.html"},
        {"/index.html", "", "index.html"},
        {"www/", "www", ""},
    };
    for (const auto& c : cases) {
        std::string folder, name;
        ftp_remote_split(c.remote, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.remote;
        EXPECT_EQ(name, c.name) << c.remote;
    }
}

TEST_F(FtpQueue, SavesAreUploadedInOrderAndTheEndTracedOnce) {
    HTEXT a = ftp_text("a.txt", 1);
    HTEXT b = ftp_text("b.txt", 4);
    for (int i = 0; i < 3; ++i) {
        put(a, "version " + std::to_string(i) + "\n");
        ASSERT_EQ(text_save(a), 1);
        ASSERT_EQ(text_save(b), 1);
    }
    ASSERT_TRUE(wait_trace(kDone)) << win_trace_contents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string tr = win_trace_contents();
    EXPECT_EQ(count(tr, "ftpout: site/docs/a.txt\n"), 3) << tr;
    EXPECT_EQ(count(tr, "ftpout: site/docs/b.txt\n"), 3) << tr;
    EXPECT_LT(tr.find("ftpout: site/docs/a.txt\n"), tr.find("ftpout: site/docs/b.txt\n"));
    EXPECT_EQ(count(tr, kDone), 1) << tr;
    EXPECT_GT(tr.find(kDone), tr.rfind("ftpout: "));
    EXPECT_EQ(tr.find("s3cret"), std::string::npos);  // the password is never traced
    text_free(a);
    text_free(b);
}

TEST_F(FtpQueue, WhatQueuesNothingOrDropsTheJob) {
    // Mode 2 without its flag, mode 4 without its own: dropped before anything runs.
    HTEXT m2 = ftp_text("m2.txt", 2, 0, 1);
    HTEXT m4 = ftp_text("m4.txt", 4, 1, 0);
    ASSERT_EQ(text_save(m2), 1);
    ASSERT_EQ(text_save(m4), 1);
    ASSERT_TRUE(wait_trace(kDone)) << win_trace_contents();
    EXPECT_EQ(win_trace_contents().find("ftpout:"), std::string::npos) << win_trace_contents();
    text_free(m2);
    text_free(m4);
    ftp_upload_stop();
    win_trace_clear();

    // No output record, no remote path, no host: nothing is queued and no worker starts.
    HTEXT plain = ftp_text("p.txt", 1);
    text_free(plain->ftpinfo);
    plain->ftpinfo = nullptr;
    EXPECT_EQ(text_save(plain), 1);
    HTEXT noremote = ftp_text("r.txt", 1);
    rec_delete(noremote->ftpinfo, FTP_REMOTE);
    EXPECT_EQ(text_save(noremote), 1);
    HTEXT sys = cfg_sys_record();
    rec_delete(sys, FTP_HOST);
    ASSERT_EQ(text_save(sys), 1);
    text_free(sys);
    HTEXT nohost = ftp_text("h.txt", 1);
    EXPECT_EQ(text_save(nohost), 1);
    EXPECT_FALSE(wait_trace(kDone, 1.6)) << win_trace_contents();
    EXPECT_EQ(win_trace_contents().find("ftpout:"), std::string::npos);
    text_free(plain);
    text_free(noremote);
    text_free(nohost);
}

TEST_F(FtpQueue, AWriteOfARangeQueuesItsRange) {
    HTEXT t = ftp_text("w.txt", 1);
    put(t, "0123456789");
    std::string out = (root / "out.bin").string();
    HANDLE h = file_create_new(out.c_str(), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(text_writerange(t, h, 2, 5), 1);
    file_close(h);
    ASSERT_TRUE(wait_trace("ftpout: site/docs/w.txt\n")) << win_trace_contents();
    EXPECT_EQ(slurp(out), "234");
    text_free(t);
}

TEST_F(FtpQueue, MarkdownPagesGoUpWrittenOrUnchanged) {
    // Mode 1 uploads an unchanged page again; mode 2 only a page written now.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        win_trace_clear();
        HTEXT doc = text_newstr("# title\n");
        doc->lineflags[3] = uint16_t((doc->lineflags[3] & ~TLF3_FTPKIND) | mode);
        MDHTMLOUT st{};
        st.text = doc;
        st.upload_folder = text_newstr("site/docs");
        const std::string name = (root / ("p" + std::to_string(mode) + ".html")).string();
        for (int pass = 0; pass < 2; ++pass) {
            HTEXT page = md_new_page();
            ASSERT_TRUE(page);
            tobj_setstr(page, TP_NAME, name.c_str());
            text_addstr(page, "<p>body</p>\n");
            md_page_write(&st, page, 1);
            ASSERT_TRUE(page->ftpinfo);
            EXPECT_EQ(rec_getint(page->ftpinfo, FTP_IFMODE2), pass == 0 ? 1 : 0);
            EXPECT_EQ(page->lineflags[3] & TLF3_FTPKIND, mode) << "the page has the document's mode";
            text_free(page);
        }
        ASSERT_TRUE(wait_trace(kDone)) << win_trace_contents();
        const std::string remote = "ftpout: site/docs/p" + std::to_string(mode) + ".html\n";
        EXPECT_EQ(count(win_trace_contents(), remote), mode == 1 ? 2 : 1) << win_trace_contents();
        text_free(st.upload_folder);
        text_free(doc);
        ftp_upload_stop();
    }
}

// Uploads through the stand-in unit to a loopback FTP server whose root is "ftp/".
class FtpUpload : public FtpQueue {
protected:
    servertest::Server server;
    std::filesystem::path site;

    void SetUp() override {
        FtpQueue::SetUp();
        site = root / "ftp";
        std::filesystem::create_directories(site / "site" / "docs");
        const std::string data = VV_TEST_DATA;
        ASSERT_TRUE(server.start({"/usr/bin/python3", "-u", data + "/../mail/ftpserver.py", site.string(), "me",
                                  "s3cret-word"},
                                 root.string()));
        ASSERT_TRUE(server.waitFor(" listening\n")) << server.output();
        HTEXT app = path_app_folder();
        ASSERT_TRUE(app);
        const std::filesystem::path sys = std::filesystem::path(text_cstr(app)) / "quorc" / "system";
        text_free(app);
        std::filesystem::create_directories(sys);
        std::filesystem::copy_file(data + "/../mail/yxftp.c", sys / "yxftp.c");
        set_host("127.0.0.1:" + std::to_string(server.numberAfter("port ")));
    }
    void TearDown() override {
        ftp_upload_stop();
        prog_cache_clear();
        for (PCMODULE* m = pcmod_first(); m; m = pcmod_first()) pcmod_free(m);
        FtpQueue::TearDown();
    }
    static void set_host(const std::string& host, const char* password = "s3cret-word") {
        HTEXT sys = cfg_sys_record();
        rec_settext(sys, FTP_HOST, host.c_str());
        HTEXT secret = cfg_scramble(sys, password, 1);
        rec_settext(sys, FTP_PASSWORD, text_string(secret).c_str());
        text_free(secret);
        ASSERT_EQ(text_save(sys), 1);
        text_free(sys);
    }
    // Waits for the server's n-th "stored" line; false after the seconds.
    bool wait_stored(int n, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (count(server.output(), "stored ") < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            server.waitFor("\x01", 0.05);
        }
        return true;
    }
};

TEST_F(FtpUpload, SavesInEachModeArriveInOrderAndEqualTheSavedFile) {
    for (int mode : {1, 2, 4}) {
        SCOPED_TRACE(mode);
        const std::string name = "m" + std::to_string(mode) + ".txt";
        HTEXT t = ftp_text(name.c_str(), mode);
        const int before = count(server.output(), "stored ");
        for (int i = 0; i < 3; ++i) {
            put(t, "mode " + std::to_string(mode) + " version " + std::to_string(i) + "\r\n\x93\xFA\x96\x7B\r\n");
            ASSERT_EQ(text_save(t), 1);
        }
        ASSERT_TRUE(wait_stored(before + 3)) << server.output() << win_trace_contents();
        const std::string out = server.output();
        const std::string stored = (site / "site" / "docs" / name).string();
        EXPECT_EQ(count(out, "stored " + stored), 3) << out;
        // The last upload is the last save, byte for byte.
        EXPECT_EQ(std::system(("cmp -s '" + stored + "' '" + (root / name).string() + "'").c_str()), 0);
        text_free(t);
    }
    ASSERT_TRUE(wait_trace(kDone, 10)) << win_trace_contents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(count(win_trace_contents(), kDone), 1) << win_trace_contents();
    EXPECT_EQ(win_trace_contents().find("s3cret"), std::string::npos);
}

TEST_F(FtpUpload, AFailedLoginOrFolderEndsOnlyThatJob) {
    HTEXT t = ftp_text("x.txt", 1);
    const std::string port = std::to_string(server.numberAfter("port "));
    set_host("127.0.0.1:" + port, "wrong");
    put(t, "refused\n");
    ASSERT_EQ(text_save(t), 1);  // the login fails
    set_host("127.0.0.1:" + port);
    rec_settext(t->ftpinfo, FTP_REMOTE, "site/none/x.txt");
    put(t, "no folder\n");
    ASSERT_EQ(text_save(t), 1);  // the folder cannot be entered
    rec_settext(t->ftpinfo, FTP_REMOTE, "site/docs/x.txt");
    put(t, "arrives\n");
    ASSERT_EQ(text_save(t), 1);
    ASSERT_TRUE(wait_stored(1)) << server.output() << win_trace_contents();
    ASSERT_TRUE(wait_trace(kDone, 10)) << win_trace_contents();
    EXPECT_EQ(count(server.output(), "stored "), 1) << server.output();
    EXPECT_EQ(slurp(site / "site" / "docs" / "x.txt"), "arrives\n");
    EXPECT_FALSE(std::filesystem::exists(site / "site" / "none"));
    text_free(t);
}

}  // namespace
