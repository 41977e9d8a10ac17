// The FTP upload queue: saves of a text with FTP output queue jobs that one worker takes in
// order; the remote path's split; what drops a job; the trace after the queue ran empty.
// No "yxftp" program is installed here, so each job ends after its trace line.
#include "mail/ftpq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "base/cfgfixture.h"
#include "base/fileutil.h"
#include "base/recfield.h"
#include "base/winfile.h"
#include "settings/cfgsys.h"
#include "settings/scramble.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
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

}  // namespace
