// The FTP upload queue: saves of a text with FTP output queue jobs that one worker takes in
// order; the remote path's split; what drops a job; the trace after the queue ran empty.
#include "mail/ftpq.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/ftpqfixture.h"
#include "text/fileutil.h"
#include "text/winfile.h"

namespace {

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
