// The settings list dialog on the headless backend in a temporary configuration folder: the
// entry text, the commands on its entries (extensions, order, names, deletion, the clipboard),
// the buttons that follow the cursor, and the dialog's end codes answered by script.
#include "settings/cfglist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "text/path.h"
#include "text/recfield.h"
#include "base/tmphome.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/settingsfixture.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/prefilter.h"
#include "view/dizaro.h"
#include "view/menu.h"

namespace fs = std::filesystem;

namespace {

// Ticks enough for posted messages, timer 101 and the notice after it.
constexpr double kSettle = 40;

void step(std::function<void()> f) { pf::headless()->modalStep(std::move(f), kSettle); }
void keys(std::initializer_list<const char*> ks) {
    for (const char* k : ks) step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}
void type(const std::string& s) {
    for (char c : s) {
        const std::string k = c == ' ' ? std::string("space") : std::string(1, c);
        step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
    }
}

std::string idtext(const RECID& id) {
    char b[REC_IDFORMLEN];
    return rec_idformat(&id, b);
}

HWND part(int id) {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    return pane ? GetDlgItem(pane, id) : nullptr;
}

// Puts the list view's caret on the line that starts with the bytes, as a click would.
void caret_to(const std::string& start) {
    HWND lw = part(CFGL_ID_LIST);
    ASSERT_TRUE(lw && lw->view);
    const std::string s = bytes(lw->view->text);
    size_t at = s.rfind("\n" + start);
    at = s.compare(0, start.size(), start) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    ASSERT_NE(at, std::string::npos) << start;
    text_setcur(lw->view->text, int64_t(at));
    caret_from_text(lw->view, CFT_PARA);
}

const RECID kA{11, 12, 13, 14}, kB{21, 22, 23, 24};
const RECID kFixed0{0x781b7224, 0x220cd18c, 0x827e5c8e, 0x85fe57c2};

class CfgListTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    HWND main = nullptr;
    HTEXT set = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("cfglist");
        ASSERT_FALSE(root.empty());
        main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
    void TearDown() override {
        text_free(set);
        msgbox_capture(nullptr);
        win_prefilter_keyinput = 0;  // the scripted keys leave the last input a key
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // Opens the kind's set with its file holding the header, the standard record and then
    // the records given (marker lines and all).
    HTEXT seed(uint32_t kind, const std::string& records) {
        text_free(set);
        set = cfg_set_open(kind);
        HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
        EXPECT_TRUE(list);
        RECID sid;
        HTEXT std = rec_findbyid(list, cfg_std_recid(set, &sid));
        EXPECT_TRUE(std);
        std::string s = bytes(list);
        s = s.substr(0, s.find(REC_MARKER));
        std::string own = bytes(std);
        if (own.compare(0, REC_MARKERLEN, REC_MARKER) != 0) own = REC_MARKER + own;
        text_free(std);
        text_setstr(list, (s + own + records).c_str());
        EXPECT_TRUE(text_save(list));
        return list;
    }
    static std::string rec(const RECID& id, const std::string& name, const std::string& more = "") {
        return std::string(REC_MARKER) + "Message-Id: " + idtext(id) + "\r\nSubject: " + name + "\r\n" + more;
    }
    // The records of the set's file as read again from disk: their names with their ext values.
    std::string on_disk() {
        HTEXT fresh = cfg_set_open(uint32_t(tobj_getint(set, CFGSET_KIND)));
        HTEXT list = cfg_set_records(fresh, 0);
        std::string out;
        text_rewind(list);
        rec_skip(list);
        while (HTEXT r = rec_readnext(list)) {
            const char* n = rec_gettextbyname(r, "Subject:");
            const char* e = rec_gettextbyname(r, "ext:");
            RECID id{};
            rec_getmsgid(r, nullptr, &id);
            // The standard record stands as "S".
            out += idtext(id) == idtext(std_id()) ? "S" : std::string(n ? n : "", n ? std::strcspn(n, "\r\n") : 0);
            if (e) out += "[" + std::string(e, std::strcspn(e, "\r\n")) + "]";
            out += ";";
            text_free(r);
        }
        text_free(fresh);
        return out;
    }
    RECID std_id() {
        RECID id;
        return *cfg_std_recid(set, &id);
    }
    // Options and entry text as the build-only call makes them, optionally with extension lines.
    HTEXT options(const RECID* cur, bool exts) {
        RECID id = cur ? *cur : RECID{};
        auto o = reinterpret_cast<HTEXT>(cfg_list_dialog(set, cur ? &id : nullptr, CFGLD_BUILD));
        EXPECT_TRUE(o);
        if (o && exts) {
            rec_setint(o, CFGL_NOREG, 0);
            cfg_list_build(o);
        }
        return o;
    }
    static HTEXT entries(HTEXT o) { return rec_gethtext(o, CFGL_ENTRIES); }
    // The entry text's cursor to the start of the line that begins with the bytes.
    static void cursor_to(HTEXT o, const std::string& start) {
        const std::string s = bytes(entries(o));
        size_t at = s.compare(0, start.size(), start) == 0 ? 0 : s.find("\n" + start);
        ASSERT_NE(at, std::string::npos) << start;
        text_setcur(entries(o), int64_t(at ? at + 1 : 0));
    }
};

// The build-only entry text: the pseudo records first, the standard record marked for print
// layouts, every record with its ID line and no extension lines.
TEST_F(CfgListTest, BuildOnlyEntryTextMatchesItsGoldenText) {
    seed(CFGKIND_PRINT, rec(kA, "A", "ext: .txt;.c\r\n") + rec(kB, "B"));
    tobj_setint(set, CFGSET_NONE, 1);
    tobj_setint(set, CFGSET_AUTO, 1);
    HTEXT o = options(&kB, false);
    const std::string golden = sj("..なし\n<0-0-0-0>\n..自動判別\n<0-0-94-1lkf>\n"
                                  "..[標準] A4横書き\n<xbptt0-abe2gw-80payn-gi9ek>\n..A\n<b-c-d-e>\n..B\n<l-m-n-o>\n");
    ASSERT_EQ(idtext(std_id()), "<xbptt0-abe2gw-80payn-gi9ek>");
    EXPECT_EQ(bytes(entries(o)), golden);
    // The cursor on the caller's record.
    EXPECT_EQ(bytes(entries(o)).substr(size_t(text_getcur(entries(o))), 4), "..B\r");
    text_free(o);
}

// Registering moves an extension between records, case folded; the standard record never
// keeps one; removing takes it from every record.
TEST_F(CfgListTest, AnExtensionMovesBetweenRecordsButNeverOntoTheStandardOne) {
    seed(CFGKIND_FILE, rec(kA, "A", "ext: .txt;.c\r\n") + rec(kB, "B", "ext: .h\r\n"));
    HTEXT o = options(nullptr, true);
    cursor_to(o, "..B");
    EXPECT_EQ(cfg_ext_register(entries(o), ".TXT", o), 1);
    EXPECT_EQ(on_disk(), "S;A[.c];B[.h;.TXT];");
    // The entry text shows the move at once, the cursor on the record that took it.
    EXPECT_NE(bytes(entries(o)).find("..B\r\n<l-m-n-o>\r\n...h\x83t\x83@\x83" "C\x83\x8B\r\n...TXT"), std::string::npos);
    RECID id;
    EXPECT_EQ(cfg_list_cur_entry(entries(o), &id), CFGLE_RECORD);
    EXPECT_EQ(idtext(id), idtext(kB));

    text_free(o);
    o = options(nullptr, true);
    text_setcur(entries(o), 0);  // the standard record comes first
    ASSERT_EQ(cfg_list_cur_entry(entries(o), &id), CFGLE_RECORD);
    ASSERT_EQ(idtext(id), idtext(std_id()));
    EXPECT_EQ(cfg_ext_register(entries(o), ".c", o), 1);
    EXPECT_EQ(on_disk(), "S;A;B[.h;.TXT];");
    // UNREG on an extension line takes it from every record.
    cursor_to(o, "...h");
    EXPECT_EQ(cfg_list_cur_entry(entries(o), &id), CFGLE_EXT);
    int64_t n = 0;
    const char* p = cfg_list_entry_ext(entries(o), &n, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::string(p, size_t(n)), "h");
    EXPECT_EQ(cfg_list_command(CFGLC_UNREG, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;A;B[.TXT];");
    text_free(o);
}

// UP and DOWN: a record moves one place in the file, never past the ends or above the file
// header; on an extension line the record's extensions are reordered and the cursor follows.
TEST_F(CfgListTest, UpAndDownAtTheEndsAndOnExtensionLines) {
    const std::string records = rec(kA, "A", "ext: .a;.b;.c\r\n") + rec(kB, "B");
    struct Case {
        const char* line;  // the list line the cursor is on
        uint32_t cmd;
        const char* disk;   // the records in the file afterwards (the standard one first: "S")
        const char* after;  // the line the cursor is on afterwards ("" when unchanged)
    } cases[] = {
        {"", CFGLC_UP, "S;A[.a;.b;.c];B;", ""},  // the first record stays below the header
        {"..A", CFGLC_UP, "A[.a;.b;.c];S;B;", "..A"},
        {"..B", CFGLC_DOWN, "S;A[.a;.b;.c];B;", ""},  // the last one stays
        {"..A", CFGLC_DOWN, "S;B;A[.a;.b;.c];", "..A"},
        {"...a", CFGLC_UP, "S;A[.a;.b;.c];B;", ""},
        {"...c", CFGLC_DOWN, "S;A[.a;.b;.c];B;", ""},
        {"...b", CFGLC_UP, "S;A[.b;.a;.c];B;", "...b"},
        {"...b", CFGLC_DOWN, "S;A[.a;.c;.b];B;", "...b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.cmd == CFGLC_UP ? " UP" : " DOWN"));
        seed(CFGKIND_FILE, records);
        HTEXT o = options(nullptr, true);
        cursor_to(o, c.line);
        const int r = cfg_list_command(c.cmd, entries(o), o);
        EXPECT_EQ(on_disk(), c.disk);
        EXPECT_EQ(r, *c.after ? 1 : 0);
        if (*c.after) {
            const std::string t = bytes(entries(o));
            const size_t cur = size_t(text_getcur(entries(o)));
            EXPECT_EQ(t.compare(cur, std::strlen(c.after), c.after), 0) << t.substr(cur, 8);
        }
        text_free(o);
    }
}

// The buttons follow the entry under the cursor (one update after a burst of moves): no
// renaming or deleting of the standard and the pseudo records, no editing of the pseudo
// records, registration on record entries, removal on extension lines.
TEST_F(CfgListTest, TheButtonsFollowTheEntryUnderTheCursor) {
    seed(CFGKIND_FILE, rec(kA, "A", "ext: .txt\r\n"));
    tobj_setint(set, CFGSET_NONE, 1);
    tobj_setint(set, CFGSET_AUTO, 1);
    tobj_setstr(set, 7364, ".txt");
    const std::string none = sj("..なし"), autodetect = sj("..自動判別"), txt = sj("...txtファイル");
    struct Case {
        std::string line;
        std::string states;  // NAME DELETE CONFIG REGF REG UNREG
    } cases[] = {
        {none, "000110"}, {autodetect, "000110"}, {idtext(std_id()), "001110"},  // the standard record's ID line
        {"..A", "111110"}, {txt, "000001"},
    };
    std::string wide;
    for (const Case& c : cases) {
        step([&] { caret_to(c.line); });
        step([&, c] {
            HWND ok = part(DLG_ID_OKROW), reg = part(DLG_ID_OKROW_WIDE);
            ASSERT_TRUE(ok && reg);
            std::string got;
            for (uint32_t id : {CFGLC_NAME, CFGLC_DELETE, CFGLC_CONFIG})
                got += char('0' + menu_enabled(ok->view->text, id));
            for (uint32_t id : {CFGLC_REGF, CFGLC_REG, CFGLC_UNREG}) got += char('0' + menu_enabled(reg->view->text, id));
            EXPECT_EQ(got, c.states) << u8(c.line);
            wide = bytes(reg->view->text);
        });
    }
    keys({"Escape"});
    RECID id = kA;
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), 0);
    EXPECT_EQ(idtext(id), idtext(kA));
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    // The offered extension without its period, in both places.
    const std::string regf = *convert("REGF\ttxtﾌｧｲﾙを登録(&R)\ttxtファイルを一覧のカーソル位置の設定に登録します\n", "CP932", "UTF-8");
    if (wide.compare(0, 5, "REGF(") == 0) wide.erase(4, wide.find(')') - 3);  // the state the notice wrote
    EXPECT_EQ(wide.substr(0, regf.size()), regf);
}

// DELETE refuses the factory standard records and the set's standard record with the message,
// keeps the record unless the question is answered yes.
TEST_F(CfgListTest, DeleteRefusesFixedIdsAndAsksFirst) {
    seed(CFGKIND_FILE, rec(kFixed0, "F") + rec(kA, "A"));
    HTEXT o = options(nullptr, false);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    const std::string refused = sj("標準のスタイルは削除できません"), ask = sj("削除しますか？");
    cursor_to(o, "..F");
    EXPECT_EQ(cfg_list_command(CFGLC_DELETE, entries(o), o), 0);
    cursor_to(o, "");  // the set's own standard record
    EXPECT_EQ(cfg_list_command(CFGLC_DELETE, entries(o), o), 0);
    cursor_to(o, "..A");
    EXPECT_EQ(cfg_list_command(CFGLC_DELETE, entries(o), o), 0);  // a captured question is no yes
    EXPECT_EQ(shown, (std::vector<std::string>{refused, refused, ask}));
    EXPECT_EQ(on_disk(), "S;F;A;");
    msgbox_capture(nullptr);
    keys({"Return"});
    EXPECT_EQ(cfg_list_command(CFGLC_DELETE, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;F;");
    EXPECT_EQ(bytes(entries(o)).find("..A"), std::string::npos);
    text_free(o);
}

// COPY puts the name and the values on the clipboard; PASTE makes one new record of them
// under a new ID, without the extensions, which stay with their record. Pasted text without "Subject" is named 貼り付け, and neither a marker line
// nor an ID line of the clipboard reaches the file.
TEST_F(CfgListTest, CopyAndPasteMakeOneRecordAndNeverWriteAMarker) {
    seed(CFGKIND_FILE, rec(kA, "A", "ext: .a\r\nfoo: 1\r\n"));
    HTEXT o = options(nullptr, false);
    cursor_to(o, "..A");
    EXPECT_EQ(cfg_list_command(CFGLC_COPY, entries(o), o), 1);
    HTEXT clip = text_new();
    clip_get_text(clip);
    EXPECT_EQ(bytes(clip), "Subject: A\r\next: .a\r\nfoo: 1\r\n");
    text_free(clip);
    EXPECT_EQ(cfg_list_command(CFGLC_PASTE, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;A[.a];A;");  // the extension stays with its record
    RECID made{};
    rec_getrecid(o, CFGL_CURID, &made);
    EXPECT_NE(idtext(made), idtext(kA));

    HTEXT t = text_newstr("foo: 2\r\n\x08<mh>\r\nMessage-Id: <1-2-3-4>\r\nbar: 3\r\n");
    ASSERT_EQ(clip_copy_text(t), 1);
    text_free(t);
    EXPECT_EQ(cfg_list_command(CFGLC_PASTE, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;A[.a];A;" + sj("貼り付け") + ";");
    rec_getrecid(o, CFGL_CURID, &made);
    HTEXT list = cfg_set_records(set, 0);
    HTEXT pasted = rec_findbyid(list, &made);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(rec_getintbyname(pasted, "foo:"), 2);
    EXPECT_EQ(rec_getintbyname(pasted, "bar:"), 3);
    text_free(pasted);
    const RECID stray{1, 2, 3, 4};
    EXPECT_EQ(rec_findbyid(list, &stray), nullptr);
    // The cursor on the new entry.
    RECID cur{};
    EXPECT_EQ(cfg_list_cur_entry(entries(o), &cur), CFGLE_RECORD);
    EXPECT_EQ(idtext(cur), idtext(made));
    text_free(o);
}

// NEW and NAME ask the name: one that begins with a period is refused with the message and
// asked again; a cancelled prompt adds nothing.
TEST_F(CfgListTest, NewAsksANameWithoutALeadingPeriod) {
    seed(CFGKIND_FILE, rec(kA, "A"));
    HTEXT o = options(nullptr, false);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    type(".x");
    keys({"Return", "Escape"});
    EXPECT_EQ(cfg_list_command(CFGLC_NEW, entries(o), o), 0);
    EXPECT_EQ(shown, std::vector<std::string>{sj("ピリオドで始まる名前は指定できないので、変更してください。")});
    EXPECT_EQ(on_disk(), "S;A;");
    type("N");
    keys({"Return"});
    EXPECT_EQ(cfg_list_command(CFGLC_NEW, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;A;N;");
    EXPECT_EQ(bytes(entries(o)).substr(size_t(text_getcur(entries(o))), 4), "..N\r");
    // NAME renames the record under the cursor in place; the cursor stays on it.
    cursor_to(o, "..A");
    type("Z");  // in front of the old name
    keys({"Return"});
    EXPECT_EQ(cfg_list_command(CFGLC_NAME, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;ZA;N;");
    EXPECT_EQ(bytes(entries(o)).substr(size_t(text_getcur(entries(o))), 5), "..ZA\r");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(o);
}

// CONFIG hands the entry's record to the edit callback; after a save-as there the set's 707
// names the record the cursor goes to, and is taken away.
TEST_F(CfgListTest, ConfigFollowsASaveAsOfTheRecordDialog) {
    seed(CFGKIND_FILE, rec(kA, "A") + rec(kB, "B"));
    HTEXT o = options(nullptr, false);
    static std::string edited;
    static HTEXT the_set;
    the_set = set;
    auto cb = +[](HTEXT, HTEXT record, HTEXT) -> intptr_t {
        const char* n = rec_gethdrtext(record, REC_HDR_SUBJECT);
        edited = n ? std::string(n, std::strcspn(n, "\r\n")) : "<none>";
        tobj_setstr(the_set, 707, idtext(kB).c_str());
        return 1;
    };
    rec_setptr(o, CFGL_EDITPROC, reinterpret_cast<const void*>(cb));
    cursor_to(o, "..A");
    EXPECT_EQ(cfg_list_command(CFGLC_CONFIG, entries(o), o), 1);
    EXPECT_EQ(edited, "A");
    EXPECT_EQ(tobj_getstr(set, 707), nullptr);
    EXPECT_EQ(bytes(entries(o)).substr(size_t(text_getcur(entries(o))), 4), "..B\r");
    // A cancelled record dialog (a script without answers cancels it) moves nothing.
    rec_setptr(o, CFGL_EDITPROC, reinterpret_cast<const void*>(&cfg_list_config_cb));
    cursor_to(o, "..A");
    EXPECT_EQ(cfg_list_command(CFGLC_CONFIG, entries(o), o), 0);
    EXPECT_EQ(bytes(entries(o)).substr(size_t(text_getcur(entries(o))), 4), "..A\r");
    text_free(o);
}

// The title of the frontmost visible window (UTF-8).
std::string front_title() {
    for (const pf::WindowRecord& w : pf::headless()->windows())
        if (w.visible && w.order == 0) return w.title;
    return "<none>";
}

void post(uint32_t cmd) {
    step([cmd] { PostMessage(dlg_modal_owner(), WM_DOCOMMAND, cmd, 0); });
}

// What ends the dialog and what it answers: OK with the entry under the cursor (1740 in the
// theme list), cancel with 0 and the caller's ID kept, the run row's CLOSE; the titles of
// the modes.
TEST_F(CfgListTest, TheDialogAnswersItsEndCommandAndTheChosenRecord) {
    seed(CFGKIND_VIEW, rec(kA, "A") + rec(kB, "B"));
    std::string title, row;
    step([&] {
        title = front_title();
        caret_to("..A");
    });
    keys({"Return"});
    RECID id = kB;
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), DLG_OK);
    EXPECT_EQ(idtext(id), idtext(kA));
    const std::string suffix = "設定の一覧";
    EXPECT_EQ(title.size() > suffix.size() ? title.substr(title.size() - suffix.size()) : title, suffix);

    step([] { caret_to("..A"); });
    keys({"Escape"});
    id = kB;
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), 0);
    EXPECT_EQ(idtext(id), idtext(kB));

    step([&] {
        title = front_title();
        row = bytes(part(DLG_ID_OKROW)->view->text);
    });
    post(CFGLC_CLOSE);
    EXPECT_EQ(cfg_list_dialog(set, &id, 2), CFGLC_CLOSE);
    EXPECT_EQ(u8(row.substr(0, row.find("CONFIG"))), "OK(b)\t実行\nCLOSE\t閉じる(&C)\nCANCEL\tキャンセル\n");
    // OPEN and INIT are offered for view styles, not in the conversion chooser.
    EXPECT_NE(row.find("\nINIT\t"), std::string::npos);

    step([&] {
        title = front_title();
        row = bytes(part(DLG_ID_OKROW)->view->text);
    });
    keys({"Escape"});
    EXPECT_EQ(cfg_list_dialog(set, &id, CFGLD_CONVERT), 0);
    EXPECT_EQ(title, "文書スタイルの変換");
    EXPECT_EQ(row.find("\nINIT\t"), std::string::npos);
    EXPECT_EQ(part(DLG_ID_OKROW_WIDE), nullptr);

    text_free(set);
    set = cfg_set_open(CFGKIND_THEME);
    keys({"Return"});
    id = std_id();
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), CFGLC_THEMEOK);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

// The new-text-type mode answers its options: the chosen record and the typed extension with
// its period put in front.
TEST_F(CfgListTest, NewTextTypeModeAnswersTheRecordAndTheExtension) {
    seed(CFGKIND_FILE, rec(kA, "A", "ext: .a\r\n"));
    tobj_setstr(set, 7364, ".txt");
    std::string title, shown;
    step([&] {
        title = front_title();
        caret_to("..A");
    });
    step([&] {
        HWND f = part(CFGL_ID_EXT);
        ASSERT_TRUE(f && f->view);
        shown = bytes(f->view->text);  // the extension after the record entry
        text_setstr(f->view->text, "md");
    });
    keys({"Return"});
    RECID id = std_id();
    auto o = reinterpret_cast<HTEXT>(cfg_list_dialog(set, &id, CFGLD_NEWTYPE));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(title, "新規作成");
    EXPECT_EQ(shown, "a");
    RECID chosen{};
    rec_getrecid(o, CFGL_CURID, &chosen);
    EXPECT_EQ(idtext(chosen), idtext(kA));
    const char* ext = rec_gettext(o, CFGL_EXT);
    EXPECT_EQ(ext ? std::string(ext, std::strcspn(ext, "\r\n")) : "<none>", ".md");
    text_free(o);
}

// INIT asks first; only yes empties the file and brings the factory records back.
TEST_F(CfgListTest, InitAsksThenRefillsTheFactoryRecords) {
    seed(CFGKIND_VIEW, rec(kA, "A"));
    const std::string before = on_disk();
    ASSERT_NE(before.find(";A;"), std::string::npos);
    RECID id = kA;
    post(CFGLC_INIT);
    keys({"Escape"});
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), CFGLC_INIT);
    EXPECT_EQ(on_disk(), before);
    post(CFGLC_INIT);
    keys({"Return"});
    EXPECT_EQ(cfg_list_dialog(set, &id, 0), CFGLC_INIT);
    const std::string after = on_disk();
    EXPECT_EQ(after.find(";A;"), std::string::npos) << after;
    EXPECT_EQ(after.substr(0, 2), "S;");
    EXPECT_GT(std::count(after.begin(), after.end(), ';'), 1);  // the factory styles besides the standard one
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

// The save-as start mode runs SAVEAS at once and ends after it with the new record chosen.
TEST_F(CfgListTest, SaveAsStartModeEndsWithTheNewRecord) {
    seed(CFGKIND_FILE, rec(kA, "A", "foo: 7\r\n"));
    type("2");  // typed in front of the source's name
    keys({"Return"});
    RECID id = kA;
    EXPECT_EQ(cfg_list_dialog(set, &id, CFGLD_SAVEAS), CFGL_SAVEAS);
    EXPECT_EQ(on_disk(), "S;A;2A;");
    HTEXT copy = rec_findbyid(cfg_set_records(set, 0), &id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(rec_getintbyname(copy, "foo:"), 7);
    text_free(copy);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

// REG asks the extension in "ファイル拡張子の登録", preset with the offered one; text without
// its leading period is ignored without a message.
TEST_F(CfgListTest, RegisterTakesOnlyAnExtensionWithItsPeriod) {
    seed(CFGKIND_FILE, rec(kA, "A") + rec(kB, "B", "ext: .txt\r\n"));
    tobj_setstr(set, 7364, ".txt");
    HTEXT o = options(nullptr, true);
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    cursor_to(o, "..A");
    std::string title;
    step([&] { title = front_title(); });
    type("x");  // in front of ".txt"
    keys({"Return"});
    EXPECT_EQ(cfg_list_command(CFGLC_REG, entries(o), o), 0);
    EXPECT_EQ(title, "ファイル拡張子の登録");
    EXPECT_EQ(on_disk(), "S;A;B[.txt];");
    keys({"Return"});
    EXPECT_EQ(cfg_list_command(CFGLC_REG, entries(o), o), 1);
    EXPECT_EQ(on_disk(), "S;A[.txt];B;");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(o);
}

}  // namespace
