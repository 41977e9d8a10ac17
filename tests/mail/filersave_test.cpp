// Saving the item edited in the filer's item view: the write-back with its conflict test and
// branch, saving into the message file, attachments stripped (read back by Python's email),
// and the reply links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/rec.h"
#include "text/recfield.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "tests/base/tmphome.h"
#include "tests/shell.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/livefixture.h"

namespace fs = std::filesystem;

namespace {

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

class FilerSaveTest : public uitest::LiveUiTest {
protected:
    fs::path root, box;
    HTEXT list = nullptr;
    FILERWND fw{};
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("fsave");
        box = root / "M.mbx";
        fs::create_directories(box);
        RECID id{};
        rec_idnew(&id);
        char buf[REC_IDFORMLEN + 8];
        std::ofstream(box / "mbx.cfg", std::ios::binary) << "Message-Id: " << rec_idformat(&id, buf) << "\r\n\r\n";
        list = reopen();
        fw.list = fw.list1 = list;
        fw.preview = text_new();
    }
    void TearDown() override {
        free(fw.itemkey);
        text_free(fw.wbrec);
        text_free(fw.preview);
        text_free(list);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    HTEXT reopen() {
        HTEXT m = mbx_new_windowless();
        EXPECT_EQ(mbx_open(m, box.c_str()), 1);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
        return m;
    }
    std::string store(const std::string& bytes) {
        HTEXT t = text_new();
        text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        EXPECT_EQ(mbx_store_message(list, t), 1);
        text_free(t);
        mbx_wait_loaded(list);
        return mbx_line_at(list, mbx_line_count(list) - 1);
    }
    static std::string message(const std::string& id, const std::string& body) {
        return "From: a@example.com\r\nSubject: edited\r\nMessage-Id: " + id +
               "\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\n" + body;
    }
    static std::string new_id() {
        RECID r{};
        rec_idnew(&r);
        char buf[REC_IDFORMLEN + 8] = "";
        return rec_idformat(&r, buf);
    }
    // Opens the line's message in the item view for editing, then edits its body.
    void edit(const std::string& line, const std::string& more) {
        text_setcurptr(list, mbx_find_text(list, mbx_field(line, 3).c_str(), nullptr));
        ASSERT_EQ(filer_preview(&fw, FPV_EDIT, nullptr), 1);
        ASSERT_NE(fw.wbrec, nullptr) << "a stored message is editable";
        text_gotoend(fw.preview);
        text_insert(fw.preview, more.data(), TI_BYTES | uint32_t(more.size()));
        fw.preview->modified = 1;
    }
    std::string bodies() {
        HTEXT m = reopen();
        std::string all;
        for (int64_t i = 0; i < mbx_line_count(m); i++) {
            HTEXT t = text_new();
            mbx_read_message(m, mbx_line_at(m, i).c_str(), t, 0);
            all += str(t) + "\n--\n";
            text_free(t);
        }
        text_free(m);
        return all;
    }
};

// Saving an unchanged stored message writes the edit into it; the one message stays one.
TEST_F(FilerSaveTest, SaveWritesTheEditBack) {
    const std::string line = store(message(new_id(), "first\r\n"));
    edit(line, "added\r\n");
    ASSERT_EQ(filer_save_item(&fw), 1);
    EXPECT_EQ(fw.preview->modified, 0u);
    EXPECT_EQ(filer_save_on_close(&fw, 2), 1);
    HTEXT m = reopen();
    EXPECT_EQ(mbx_line_count(m), 1);
    text_free(m);
    const std::string b = bodies();
    EXPECT_NE(b.find("first\r\nadded\r\n"), std::string::npos) << b;
}

// Another mailbox text appends a status header while the message is open: saving asks to
// branch; yes stores a second message with a new Message-Id, the stored one keeps its header.
TEST_F(FilerSaveTest, ChangedMeanwhileBranches) {
    const std::string id = new_id();
    const std::string line = store(message(id, "first\r\n"));
    edit(line, "mine\r\n");
    {
        HTEXT other = reopen();
        const std::string l = mbx_line_at(other, 0);
        HTEXT rec = text_new();
        ASSERT_EQ(mbx_read_message(other, l.c_str(), rec, 0), 1);
        text_freenames(rec);
        rec_sethdrint(rec, MBXC_TASK, 1);
        rec_stampmodified(rec);
        ASSERT_EQ(mbx_rewrite_message(other, l.c_str(), rec, 0), 1);
        text_free(rec);
        text_free(other);
    }
    mbx_refresh_all(list);
    mbx_wait_loaded(list);
    std::string asked;
    pf::headless()->modalStep([&] { pf::headless()->key("y"); }, 20);
    EXPECT_EQ(filer_write_back(&fw), 1);
    HTEXT m = reopen();
    ASSERT_EQ(mbx_line_count(m), 2);
    int kept = 0, branched = 0;
    for (int64_t i = 0; i < 2; i++) {
        HTEXT t = text_new();
        mbx_read_message(m, mbx_line_at(m, i).c_str(), t, 0);
        const std::string s = str(t);
        char* mid = rec_gethdrdup(t, REC_HDR_MSGID);
        const std::string msgid = mid ? mid : "";
        free(mid);
        if (msgid == id) {
            kept++;
            EXPECT_EQ(rec_gethdrint(t, MBXC_TASK), 1);
            EXPECT_EQ(s.find("mine"), std::string::npos);
        } else {
            branched++;
            EXPECT_NE(s.find("first\r\nmine\r\n"), std::string::npos);
        }
        text_free(t);
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(branched, 1);
    text_free(m);
}

// Stripping a multipart message keeps the HTML and text parts only; a message without a
// boundary is left alone.
TEST_F(FilerSaveTest, StripAttachments) {
    const std::string b = "bnd42";
    const std::string mp =
        "From: a@example.com\r\nSubject: parts\r\nMessage-Id: " + new_id() +
        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\npreamble\r\n--" + b +
        "\r\nContent-Type: text/html\r\n\r\n<p>hi</p>\r\n--" + b + "\r\nContent-Type: text/plain\r\n\r\nhi\r\n--" + b +
        "\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n\r\n/9j/4AAQ\r\n--" + b +
        "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n--" + b + "--\r\n";
    const std::string line = store(mp);
    EXPECT_EQ(msg_strip_attachments(list, line.c_str()), 1);
    HTEXT m = reopen();
    HTEXT t = text_new();
    ASSERT_EQ(mbx_read_message(m, mbx_line_at(m, 0).c_str(), t, 0), 1);
    const fs::path out = root / "stripped.eml";
    std::ofstream(out, std::ios::binary) << str(t);
    text_free(t);
    text_free(m);
    const std::string types = testshell::output(
        "python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb')); "
        "print(' '.join(p.get_content_type() for p in m.walk()))\" '" + out.string() + "'");
    EXPECT_EQ(types, "multipart/mixed text/html text/plain\n");

    const std::string plain = store(message(new_id(), "no parts\r\n"));
    EXPECT_EQ(msg_strip_attachments(list, plain.c_str()), 0);
}

TEST_F(FilerSaveTest, ReplyLinks) {
    struct Case {
        const char* refs;  // of the answered message; null: none
        int flags;
        const char* want;  // the reply's reference list; null: none
    } cases[] = {
        {"<A> <B>", 0, "<M> <A> <B>"},
        {nullptr, 0, "<M>"},
        {"<A>", 1, nullptr},
    };
    for (const Case& c : cases) {
        HTEXT answered = rec_new(), reply = rec_new();
        rec_sethdrraw(answered, REC_HDR_MSGID, "<M>");
        if (c.refs) rec_sethdrraw(answered, 30474342, c.refs);
        rec_sethdrraw(reply, 30474342, "<old>");
        rec_link_reply(reply, answered, c.flags);
        char* in = rec_gethdrdup(reply, 30487561);
        char* refs = rec_gethdrdup(reply, 30474342);
        EXPECT_STREQ(in, "<M>");
        if (c.want) EXPECT_STREQ(refs, c.want);
        else EXPECT_EQ(refs, nullptr);
        free(in);
        free(refs);
        text_free(answered);
        text_free(reply);
    }
}

}  // namespace
