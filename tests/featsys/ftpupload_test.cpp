// FTP uploads that other features start: a Markdown page the HTML output writes, and saves
// through a stand-in "yxftp" macro unit (tests/mail/yxftp.c) that speaks FTP to a pyftpdlib
// server on 127.0.0.1.
#include "mail/ftpq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "hostsys/serverfixture.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "mail/ftpqfixture.h"
#include "markdown/mdhtml.h"
#include "markdown/mdpage.h"

namespace {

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
