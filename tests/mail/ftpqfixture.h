// The FTP upload queue's fixture: a configuration with an FTP host, user and password, saved
// texts with FTP output, and a wait on the trace. It installs no "yxftp" program, so each job
// ends after its trace line.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/cfgfixture.h"
#include "mail/ftpq.h"
#include "settings/cfgsys.h"
#include "settings/scramble.h"
#include "text/load.h"
#include "text/recfield.h"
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

}  // namespace
