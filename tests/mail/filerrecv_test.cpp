// Receiving a web mailbox: due items with a receive mark become messages of their own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/recfield.h"
#include "mail/mbx.h"
#include "mail/mbxfixture.h"
#include "mail/mbxmsg.h"
#include "mail/sched.h"
#include "mail/webitem.h"
#include "text/save.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

// 個受信しました / 受信するメッセージはありません
const char kReceived[] = "\x8C\xC2\x8E\xF3\x90M\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
const char kNothing[] =
    "\x8E\xF3\x90M\x82\xB7\x82\xE9\x83\x81\x83" "b\x83Z\x81[\x83W\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

class FilerReceive : public MbxBoxTest {
protected:
    std::filesystem::path dir;
    HTEXT box = nullptr;
    void SetUp() override {
        MbxBoxTest::SetUp();
        dir = root / "web.mbx";
        make_mail_folder(dir);
        HTEXT cfg = mbx_cfg_load(dir.c_str());
        ASSERT_TRUE(cfg);
        rec_setidval(cfg, 1888, WEB_KIND);  // a web box
        ASSERT_EQ(text_saveas(cfg, (dir / "mbx.cfg").c_str()), 1);
        text_free(cfg);
    }
    void add(const std::string& id, const std::string& extra, const std::string& body) {
        std::string m = "From: http://127.0.0.1/" + id + "\r\nSubject: " + id + "\r\nMessage-Id: <" + id +
                        "@web>\r\nDate: Tue, 5 Mar 2024 12:00:00 +0900\r\n" + extra + "\r\n" + body;
        HTEXT t = text(m);
        ASSERT_EQ(mbx_add_message(box, t, 0), 1);
    }
    // The messages of the box as their full texts.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        mbx_wait_loaded(box);
        for (int64_t i = 0, n = mbx_line_count(box); i < n; ++i) {
            std::string line = mbx_line_at(box, i);
            HTEXT t = text_new();
            if (mbx_read_message(box, line.c_str(), t, 0)) out.push_back(text_string(t));
            text_free(t);
        }
        return out;
    }
    static const std::string* find(const std::vector<std::string>& all, const std::string& needle) {
        for (const std::string& m : all)
            if (m.find(needle) != std::string::npos) return &m;
        return nullptr;
    }
};

TEST_F(FilerReceive, DueItemsBecomeMessages) {
    box = open_box(dir);
    ASSERT_EQ(tobj_getint(box, 1888), int(WEB_KIND));
    add("a", "x:recv: \x96\x88\x89\xF1\r\nx:rcvst: 1\r\n", "page A body\r\n");  // 毎回, received
    add("b", "x:recv: \x96\x88\x89\xF1\r\n", "page B body\r\n");                // due, no receive mark
    add("c", "x:recv: none\r\nx:rcvst: 1\r\n", "page C body\r\n");             // not scheduled
    mbx_refresh_all(box);
    mbx_wait_loaded(box);
    win_trace_clear();
    EXPECT_EQ(tobj_query(box, WEB_FETCH, 0), 0);
    EXPECT_EQ(win_trace_contents(), std::string("web.mbx 2") + kReceived);

    mbx_refresh_all(box);
    std::vector<std::string> all = messages();
    ASSERT_EQ(all.size(), 4u);
    int copies = 0;
    for (const std::string& m : all)
        if (m.find("page A body") != std::string::npos) ++copies;
    EXPECT_EQ(copies, 2);
    // The item lost its schedule headers; the new message has a fresh identity.
    const std::string* a = find(all, "<a@web>");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->find("x:recv:"), std::string::npos) << *a;
    EXPECT_EQ(a->find("x:rcvst:"), std::string::npos) << *a;
    for (const std::string& m : all)
        if (m.find("page A body") != std::string::npos && m.find("<a@web>") == std::string::npos) {
            EXPECT_NE(m.find("Message-Id:"), std::string::npos) << m;
            EXPECT_EQ(m.find("Subject: a"), std::string::npos) << m;
        }
    const std::string* b = find(all, "<b@web>");
    ASSERT_TRUE(b);
    EXPECT_NE(b->find("x:recv:"), std::string::npos);  // counted, but nothing made of it

    // A filter that matches no item receives nothing.
    tobj_setstr(box, WEB_RECV_FILTER, "00000000-0000-0000-0000-000000000001");
    win_trace_clear();
    filer_receive(box);
    EXPECT_EQ(win_trace_contents(), std::string("web.mbx ") + kNothing);
}

TEST_F(FilerReceive, NothingMarkedTouchesNothing) {
    box = open_box(dir);
    add("c", "x:recv: none\r\n", "page C\r\n");
    mbx_refresh_all(box);
    mbx_wait_loaded(box);
    std::vector<std::string> before = messages();
    win_trace_clear();
    filer_receive(box);
    EXPECT_EQ(win_trace_contents(), std::string("web.mbx ") + kNothing);
    EXPECT_EQ(messages(), before);
}

}  // namespace
