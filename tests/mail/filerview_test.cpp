// The item view's preview of the list's current item: the first 4,096 bytes of a plain file
// (the whole file with the preview-whole state), the same item kept with its caret, the notice
// for binary content, and what makes an item editable.
#include <gtest/gtest.h>

#include <cstring>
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
#include "tests/mail/mbxfixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

class FilerViewTest : public MbxBoxTest {
protected:
    FILERWND fw{};
    void SetUp() override {
        MbxBoxTest::SetUp();
        fw.preview = text_new();
    }
    void TearDown() override {
        free(fw.itemkey);
        text_free(fw.wbrec);
        text_free(fw.preview);
        MbxBoxTest::TearDown();
    }
    void select(HTEXT list, const std::string& title) {
        for (int64_t i = 0; i < mbx_line_count(list); i++) {
            const std::string l = mbx_line_at(list, i);
            if (mbx_field(l, 8) == title) {
                text_setcurptr(list, mbx_find_text(list, mbx_field(l, 3).c_str(), nullptr));
                return;
            }
        }
        ADD_FAILURE() << "no line " << title;
    }
};

TEST_F(FilerViewTest, PlainFilesPartlyAndWhole) {
    const fs::path d = root / "plain";
    fs::create_directories(d);
    std::string big;
    for (int i = 0; i < 1000; i++) big += "line " + std::to_string(1000 + i) + "\r\n";
    std::ofstream(d / "big.txt", std::ios::binary) << big;
    std::ofstream(d / "pic.bin", std::ios::binary) << std::string("\x00\x01\x02\xff\x00", 5);
    HTEXT l = open_box(d);
    fw.list = fw.list1 = l;
    select(l, "big.txt");
    ASSERT_EQ(filer_preview(&fw, 0, nullptr), 1);
    std::string s = str(fw.preview);
    EXPECT_NE(s.find("line 1000\r\n"), std::string::npos);
    EXPECT_EQ(s.find("line 1999"), std::string::npos) << "only the first 4,096 bytes";
    EXPECT_LE(s.size(), 4096u + 512u);
    // The same item again keeps the text cursor.
    text_setcur(fw.preview, 30);
    ASSERT_EQ(filer_preview(&fw, 0, nullptr), 1);
    EXPECT_EQ(text_getcur(fw.preview), 30);
    EXPECT_EQ(fw.wbrec, nullptr) << "a plain file is never written back";
    // The whole file with the state bit, on a reload.
    fw.state |= FWS_PVALL;
    ASSERT_EQ(filer_preview(&fw, FPV_RELOAD, nullptr), 1);
    EXPECT_NE(str(fw.preview).find("line 1999\r\n"), std::string::npos);
    // A file of a non-text extension shows the notice below its header.
    select(l, "pic.bin");
    ASSERT_EQ(filer_preview(&fw, 0, nullptr), 1);
    EXPECT_NE(str(fw.preview).find("\x83o\x83" "C\x83i\x83\x8A\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\n"), std::string::npos)
        << str(fw.preview);
}

// Messages without a Message-Id have no key of their own: each still shows its own body.
TEST_F(FilerViewTest, ItemsWithoutAMessageIdAreTold) {
    const fs::path d = root / "box.mbx";
    make_mail_folder(d);
    std::string month;
    for (const char* s : {"first", "second", "third"})
        month += std::string("\x08<mh>\r\nSubject: ") + s + "\r\nDate: Tue, 5 Mar 2024 12:00:00 +0000\r\n\r\n" + s + " body\r\n";
    std::ofstream(d / "0o3000.mbx", std::ios::binary) << month;
    HTEXT l = open_box(d);
    fw.list = fw.list1 = l;
    ASSERT_EQ(mbx_line_count(l), 3);
    for (const char* s : {"first", "second", "third", "first"}) {
        int64_t at = -1;
        for (int64_t i = 0; i < mbx_line_count(l); i++)
            if (mbx_field(mbx_line_at(l, i), 8) == s) at = i;
        ASSERT_GE(at, 0) << s;
        text_setcur(l, text_lineoffset(l, at + 1));
        ASSERT_EQ(filer_preview(&fw, 0, nullptr), 1);
        EXPECT_NE(str(fw.preview).find(std::string(s) + " body"), std::string::npos) << s << ": " << str(fw.preview);
    }
}

// A stored message opened for editing gets a write-back record; one marked received or sent
// (headers 1481659276, 41204252) does not, nor any item shown without the editing flag.
TEST_F(FilerViewTest, EditableItems) {
    const fs::path d = root / "box.mbx";
    make_mail_folder(d);
    HTEXT l = open_box(d);
    fw.list = fw.list1 = l;
    struct Case {
        const char* title;
        uint32_t mark;      // a header set to 1, or 0
        const char* ctype;  // the Content-Type, or null
        uint32_t flags;
        bool editable;
    } cases[] = {
        {"plain", 0, nullptr, FPV_EDIT, true},
        {"shown", 0, nullptr, 0, false},
        {"recvd", 1481659276, nullptr, FPV_EDIT, false},
        {"sent", 41204252, nullptr, FPV_EDIT, false},
        {"html", 0, "text/html", FPV_EDIT, false},
        {"octet", 0, "application/octet-stream", FPV_EDIT, false},
    };
    for (const Case& c : cases) {
        HTEXT rec = rec_new();
        rec_sethdrraw(rec, REC_HDR_SUBJECT, c.title);
        if (c.mark) rec_sethdrint(rec, c.mark, 1);
        if (c.ctype) rec_sethdrraw(rec, REC_HDR_CTYPE, c.ctype);
        rec_setbodystr(rec, "body\r\n");
        ASSERT_EQ(mbx_store_message(l, rec), 1);
        text_free(rec);
    }
    mbx_wait_loaded(l);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        select(l, c.title);
        ASSERT_EQ(filer_preview(&fw, c.flags, nullptr), 1);
        EXPECT_EQ(fw.wbrec != nullptr, c.editable) << str(fw.preview);
        EXPECT_EQ(fw.preview->filename, nullptr) << "the preview is a copy, never the message file";
    }
}

// A page the editor wrote, opened for editing, is written back and its edits (its form's fields
// filled in) can be undone: its view is a form view. Another page is neither.
TEST_F(FilerViewTest, AWrittenBackPageCanBeUndone) {
    const fs::path d = root / "box.mbx";
    make_mail_folder(d);
    fw.list = fw.list1 = open_box(d);
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours);
        undo_free(fw.preview);
        const std::string meta = ours ? "<meta name=\"generator\" content=\"VoveRedoRuza\" />\r\n" : "";
        HTEXT rec = text_newstr(("Subject: page\r\nContent-Type: text/html\r\n\r\n<html><head>\r\n" + meta +
                                 "</head><body>\r\n<form><input name=q></form>\r\n</body></html>\r\n")
                                    .c_str());
        ASSERT_EQ(filer_preview(&fw, FPV_RECORD | FPV_EDIT, rec), 1);
        EXPECT_EQ(fw.wbrec != nullptr, ours) << str(fw.preview);
        EXPECT_EQ(fw.preview->undo != nullptr, ours);
        text_free(rec);
    }
}

}  // namespace
