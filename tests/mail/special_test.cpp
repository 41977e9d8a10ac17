// The store's own mailboxes (creation and its "mbx.cfg", the 7-day purge, the memo box) and
// the filer's object kinds made through tobj_create.
#include "mail/special.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/datetime.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "tests/mail/mbxfixture.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

class SpecialTest : public MbxBoxTest {
protected:
    void TearDown() override {
        unsetenv("TZ");
        time_init();
        MbxBoxTest::TearDown();
    }
    std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }
};

TEST_F(SpecialTest, FolderCreationWritesItsSettings) {
    HTEXT t = trash_open();
    ASSERT_NE(t, nullptr);
    text_free(t);
    HTEXT cfgrec = mbx_cfg_load((cfg / "trash.mbx").c_str());
    ASSERT_NE(cfgrec, nullptr);
    EXPECT_EQ(rec_getidval(cfgrec, 1888), 292037u);
    RECID a{}, b{}, id{};
    ASSERT_NE(rec_getrecid(cfgrec, 954095, &a), nullptr);
    ASSERT_NE(rec_getrecid(cfgrec, 1236805536, &b), nullptr);
    EXPECT_EQ(a.d, 319000935u);
    EXPECT_EQ(b.d, 319000934u);
    EXPECT_EQ(a.a, 2004434721u);
    EXPECT_NE(rec_getmsgid(cfgrec, nullptr, &id), nullptr);
    text_free(cfgrec);

    // The kinds that are rewritten, and the identifiers each kind gets.
    struct Case {
        uint32_t kind, stored;
        bool a, b, b2, base;
    } cases[] = {
        {788175469, 608160, true, true, true, false},
        {660511, 660511, true, true, true, false},
        {95297, 673349, false, false, false, true},
        {613491, 613491, true, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path p = root / ("k" + std::to_string(n++) + ".mbx");
        ASSERT_EQ(mbx_folder_new(p.c_str(), c.kind), 1);
        HTEXT r = mbx_cfg_load(p.c_str());
        RECID x{};
        EXPECT_EQ(rec_getidval(r, 1888), c.stored) << c.kind;
        EXPECT_EQ(rec_getrecid(r, 954095, &x) != nullptr, c.a) << c.kind;
        EXPECT_EQ(rec_getrecid(r, 1236805536, &x) != nullptr, c.b) << c.kind;
        EXPECT_EQ(rec_getrecid(r, 34362343, &x) != nullptr, c.b2) << c.kind;
        EXPECT_EQ(rec_getint(r, 95297), c.base ? 1 : 0) << c.kind;
        text_free(r);
    }
    // An existing folder is refused and keeps its settings.
    const std::string before = slurp(cfg / "trash.mbx" / "mbx.cfg");
    EXPECT_EQ(mbx_folder_create((cfg / "trash.mbx").c_str(), 613491), 0);
    EXPECT_EQ(slurp(cfg / "trash.mbx" / "mbx.cfg"), before);
}

// Items dated 7 days ago to the minute go; 6 days and 23 hours ago stay.
TEST_F(SpecialTest, PurgeKeepsSevenDays) {
    setenv("TZ", "UTC", 1);
    time_init();
    HTEXT t = trash_open();
    ASSERT_NE(t, nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME base{};
    SystemTimeToFileTime(&now, &base);
    struct Item {
        const char* subject;
        int64_t minutes_ago;
        bool stays;
    } items[] = {{"old", 7 * 24 * 60 + 1, false}, {"exact", 7 * 24 * 60, false}, {"young", 6 * 24 * 60 + 23 * 60, true}};
    for (const Item& it : items) {
        FILETIME d = base, m{};
        time_minutes(&m, it.minutes_ago);
        time_sub(&d, &m);
        HTEXT rec = rec_new();
        rec_sethdrraw(rec, REC_HDR_SUBJECT, it.subject);
        rec_sethdrf(rec, REC_HDR_DATE, "%t", &d);
        rec_setbodystr(rec, "x\r\n");
        ASSERT_EQ(mbx_store_message(t, rec), 1);
        text_free(rec);
    }
    text_free(t);
    trash_purge(0);
    HTEXT after = open_box(cfg / "trash.mbx");
    std::string titles;
    for (int64_t i = 0; i < mbx_line_count(after); i++) titles += mbx_field(mbx_line_at(after, i), 8) + ";";
    EXPECT_EQ(titles, "young;");
}

// The file-operation object refuses folders for the trash; the message-text object answers
// only its own messages.
TEST_F(SpecialTest, ObjectKinds) {
    HTEXT o = tobj_create(TK_FILERTRASH);
    ASSERT_NE(o, nullptr);
    fs::create_directories(root / "dir");
    HTEXT q = text((root / "dir").string());
    win_trace_clear();
    EXPECT_EQ(tobj_query(o, 250829861, reinterpret_cast<intptr_t>(q)), 0);
    EXPECT_TRUE(fs::is_directory(root / "dir"));
    EXPECT_NE(win_trace_contents().find("\x83t\x83H\x83\x8B\x83_\x82\xCD"), std::string::npos);
    // A file goes to the trash and away from its folder.
    {
        FILE* f = fopen((root / "dir" / "a.txt").c_str(), "wb");
        fputs("alpha\r\n", f);
        fclose(f);
    }
    HTEXT fq = text((root / "dir" / "a.txt").string());
    EXPECT_EQ(tobj_query(o, 250829861, reinterpret_cast<intptr_t>(fq)), 1);
    EXPECT_FALSE(fs::exists(root / "dir" / "a.txt"));
    HTEXT tr = open_box(cfg / "trash.mbx");
    EXPECT_EQ(mbx_line_count(tr), 1);
    // Copies into the target under a new name.
    fs::create_directories(root / "to");
    HTEXT target = open_box(root / "to");
    EXPECT_EQ(tobj_settext(o, 5888, target), 1);
    {
        FILE* f = fopen((root / "dir" / "b.txt").c_str(), "wb");
        fputs("beta", f);
        fclose(f);
    }
    tobj_setstr(o, FOP_NEWNAME, "c.txt");
    HTEXT bq = text((root / "dir" / "b.txt").string());
    EXPECT_EQ(tobj_query(o, FOP_NEWNAME, reinterpret_cast<intptr_t>(bq)), 1);
    EXPECT_EQ(slurp(root / "to" / "c.txt"), "beta");
    text_free(o);

    HTEXT m = tobj_create(TK_FILER2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tobj_setint(m, 42, 7), 1);
    EXPECT_EQ(tobj_getint(m, 42), 7);
    EXPECT_EQ(tobj_setstr(m, 29553413, "> "), 1);
    HTEXT ans = text();
    EXPECT_EQ(tobj_query(m, 999, reinterpret_cast<intptr_t>(ans)), 0);
    EXPECT_EQ(tobj_send(m, TM_LOAD, 0, reinterpret_cast<intptr_t>("/nonexistent")), 0);
    EXPECT_EQ(tobj_send(m, TM_SAVE, 0, 0), 0);
    // The quote of its text: each shown line after the prefix.
    const std::string quoted = "Subject: s\r\n\r\none\r\ntwo\r\n\r\n\r\n";
    text_insert(m, quoted.data(), TI_BYTES | uint32_t(quoted.size()));
    EXPECT_EQ(tobj_query(m, 112921, reinterpret_cast<intptr_t>(ans)), 1);
    EXPECT_EQ(str(ans), "> one\r\n> two\r\n");
    text_free(m);
}

// A memo of a string is stored as its body.
TEST_F(SpecialTest, MemoBox) {
    EXPECT_EQ(memo_add("a note\r\n", 0), 1);
    HTEXT box = open_box(cfg / "memobox.mbx");
    ASSERT_EQ(mbx_line_count(box), 1);
    HTEXT body = text();
    ASSERT_EQ(mbx_read_message(box, mbx_line_at(box, 0).c_str(), body, 2), 1);
    EXPECT_NE(str(body).find("a note"), std::string::npos);
}

}  // namespace
