// The filer window on the headless backend and clock: the mail client on a base folder (title,
// lists, preview, caret moves, closing and opening again), and the rows of its hook as tables.
#include "mail/filer.h"

#include <gtest/gtest.h>
#include "platform/platform.h"
#include "base/chr.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/livefixture.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/menu.h"

namespace fs = std::filesystem;

namespace {

const std::string kMailTitle = "VI ZIDADI ruv Uvi";
const std::string kLoading = " (\x93\xC7\x8D\x9E\x92\x86)";

std::string msg(int i, const std::string& extra = "") {
    RECID r{};
    rec_idnew(&r);
    char buf[REC_IDFORMLEN + 8] = "";
    return "From: sender" + std::to_string(i) + "@example.com\r\nSubject: message " + std::to_string(i) +
           "\r\nMessage-Id: " + rec_idformat(&r, buf) + "\r\nDate: Tue, 5 Mar 2024 12:" + (i < 10 ? "0" : "") +
           std::to_string(i) + ":00 +0000\r\n" + extra + "\r\nbody of message " + std::to_string(i) + "\r\n";
}

std::string title_of(HWND w) {
    uint16_t buf[512] = {};
    GetWindowText(w, buf, 511);
    std::string s;
    for (int i = 0; buf[i]; i++) s += buf[i] < 0x80 ? char(buf[i]) : '?';
    return s;
}

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

class FilerTest : public uitest::LiveUiTest {
protected:
    fs::path root, base;
    std::vector<HWND> opened;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("filer");
        ASSERT_FALSE(root.empty());
        base = root / "base";
        fs::create_directories(base / "mail.mbx");
        fs::create_directories(base / "note.mbx");
        HTEXT cfg = text_new();
        rec_setint(cfg, CFG_KEY_BASE, 1);
        ASSERT_TRUE(text_saveas(cfg, (base / "mbx.cfg").c_str()));
        text_free(cfg);
        filer_disk_free_standin(nullptr);
    }
    void TearDown() override {
        for (HWND w : opened)
            if (IsWindow(w)) DestroyWindow(w);
        mac_drain_queue();
        filer_disk_free_standin(nullptr);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    void store(const fs::path& folder, int n) {
        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, folder.c_str()), 1);
        mbx_wait_loaded(m);
        for (int i = 0; i < n; i++) {
            HTEXT t = text_new();
            const std::string s = msg(i);
            text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
            EXPECT_EQ(mbx_store_message(m, t), 1);
            text_free(t);
        }
        text_free(m);
    }
    // Runs the loop until the condition holds (at most about 20 s of the clock).
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; i++) {
            if (done()) return true;
            pf::headless()->advance(10);
            mac_drain_queue();
        }
        return done();
    }
    FILERWND* open_mail() {
        HWND w = filer_new_tool(FILER_KIND_FILES, base.c_str());
        if (!w) return nullptr;
        opened.push_back(w);
        FILERWND* fw = filer_of(w);
        if (!fw) return nullptr;
        EXPECT_EQ(uint32_t(fw->kind), FILER_KIND_MAIL) << "a base folder opens the mail client";
        run_until([&] {
            const char* f = tobj_getstr(fw->list, 10732649);
            return (fw->state & FWS_LOADED) && f && strstr(f, "mail.mbx") && mbx_all_loaded(fw->list) &&
                   mbx_all_loaded(fw->folders);
        });
        return fw;
    }
    int64_t caret_line(FILERWND* fw) {
        const char* l = mbx_line(fw->list, nullptr);
        if (!l) return -1;
        const std::string s(l, strcspn(l, "\r\n"));
        for (int64_t i = 0, n = mbx_line_count(fw->list); i < n; i++)
            if (mbx_line_at(fw->list, i) == s) return i;
        return -2;
    }
};

}  // namespace

TEST_F(FilerTest, MailClientOnABaseFolder) {
    store(base / "mail.mbx", 12);
    store(base / "note.mbx", 2);
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(title_of(fw->frame), kMailTitle);
    EXPECT_NE(std::string(tobj_getstr(fw->list, 10732649)).find("mail.mbx"), std::string::npos);
    EXPECT_EQ(mbx_line_count(fw->list), 12);
    EXPECT_GE(mbx_line_count(fw->folders), 3) << str(fw->folders);
    EXPECT_NE(str(fw->preview).find("body of message"), std::string::npos) << str(fw->preview);
}

// Caret moves refresh the preview once, for the line where the caret stops: five queued Down
// keys, then a held Down. Closing keeps the placement, the options and the selection; opening
// again puts the caret back on that message.
TEST_F(FilerTest, CaretMovesClosingAndOpeningAgain) {
    store(base / "mail.mbx", 12);
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    HVIEW lv = fw->list->view;
    ASSERT_NE(lv, nullptr);
    filer_focus_pane(fw, FILER_ID_LIST1);
    text_rewind(fw->list);
    caret_from_text(lv, 0);
    run_until([] { return false; });
    ASSERT_EQ(caret_line(fw), 0);
    const int before = filer_preview_count();
    for (int i = 0; i < 5; i++) ASSERT_TRUE(pf::headless()->key("Down"));
    mac_drain_queue();
    pf::headless()->advance(10);
    mac_drain_queue();
    run_until([&] { return filer_preview_count() > before; });
    pf::headless()->advance(100);
    mac_drain_queue();
    EXPECT_EQ(caret_line(fw), 5);
    EXPECT_EQ(filer_preview_count(), before + 1);
    const std::string subject5 = mbx_field(mbx_line_at(fw->list, 5), 8);
    EXPECT_NE(str(fw->preview).find("Subject: " + subject5 + "\r"), std::string::npos) << str(fw->preview);

    // A held Down: its repeats keep the preview waiting.
    pf::KeyEvent rep;
    rep.characters = rep.charactersIgnoringModifiers = pf::Utf16(1, char16_t(0xF701));
    rep.isRepeat = true;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(pf::headless()->key(rep));
        mac_drain_queue();
        pf::headless()->advance(30);
        mac_drain_queue();
    }
    EXPECT_EQ(filer_preview_count(), before + 1) << "still held";
    pf::headless()->advance(200);
    mac_drain_queue();
    EXPECT_EQ(caret_line(fw), 8);
    EXPECT_EQ(filer_preview_count(), before + 2);
    const std::string subject8 = mbx_field(mbx_line_at(fw->list, 8), 8);
    EXPECT_NE(str(fw->preview).find("Subject: " + subject8 + "\r"), std::string::npos);

    const std::string key8 = mbx_field(mbx_line_at(fw->list, 8), 3);
    HWND f = fw->frame;
    fw->opts |= FWO_PVR;
    SendMessage(f, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run_until([&] { return !IsWindow(f); }));
    HTEXT cfg = text_new();
    ASSERT_TRUE(text_loadfile(cfg, (base / "base.cfg").c_str(), 0));
    EXPECT_NE(rec_gettext(cfg, FKEY_PLACE), nullptr) << str(cfg);
    EXPECT_EQ(rec_getint(cfg, FKEY_OPTS), int32_t(FWO_PVR)) << str(cfg);
    text_free(cfg);
    HTEXT box = text_new();
    ASSERT_TRUE(text_loadfile(box, (base / "mail.mbx" / "mbx.cfg").c_str(), 0));
    char* sel = rec_getdup(box, 17539);
    EXPECT_STREQ(sel, key8.c_str());
    free(sel);
    text_free(box);

    FILERWND* again = open_mail();
    ASSERT_NE(again, nullptr);
    run_until([] { return false; });
    const char* l = mbx_line(again->list, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(mbx_field(std::string(l, strcspn(l, "\r\n")), 3), key8);
}

// The message list is the box's: keys typed into it, Control+V of plain text among them,
// change no line; Control+C and Control+V copy and paste the message as an item.
TEST_F(FilerTest, KeysTypedIntoTheListChangeNoLine) {
    store(base / "mail.mbx", 3);
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    HVIEW lv = fw->list->view;
    ASSERT_NE(lv, nullptr);
    auto settle = [&] {
        for (int i = 0; i < 50; i++) {
            pf::headless()->advance(10);
            mac_drain_queue();
        }
    };
    filer_focus_pane(fw, FILER_ID_LIST1);
    text_rewind(fw->list);
    caret_from_text(lv, 0);
    settle();
    const std::string before = str(fw->list);
    pf::headless()->setPasteboard({{pf::Pasteboard::kString, "pasted text\r\nMessage-Id: <x>\r\n"}});
    for (const char* k : {"z", "q", "Z", "7", "/", "ctrl+v", "Right", "x"}) {
        ASSERT_TRUE(pf::headless()->key(k)) << k;
        mac_drain_queue();
    }
    settle();
    EXPECT_EQ(str(fw->list), before);
    // The folder list's lines are as much the box's.
    const std::string folders = str(fw->folders);
    filer_focus_pane(fw, FILER_ID_FOLDERS);
    for (const char* k : {"z", "q", "ctrl+v"}) {
        ASSERT_TRUE(pf::headless()->key(k)) << k;
        mac_drain_queue();
    }
    settle();
    EXPECT_EQ(str(fw->folders), folders);
    filer_focus_pane(fw, FILER_ID_LIST1);
    ASSERT_TRUE(pf::headless()->key("ctrl+c"));
    mac_drain_queue();
    settle();
    filer_goto(fw, (base / "note.mbx").c_str());
    ASSERT_TRUE(run_until([&] {
        const char* f = tobj_getstr(fw->list, 10732649);
        return f && strstr(f, "note.mbx") && mbx_all_loaded(fw->list);
    }));
    filer_focus_pane(fw, FILER_ID_LIST1);
    ASSERT_TRUE(pf::headless()->key("ctrl+v"));
    mac_drain_queue();
    EXPECT_TRUE(run_until([&] { return mbx_line_count(fw->list) == 1 && mbx_all_loaded(fw->list); })) << str(fw->list);
    settle();
    EXPECT_EQ(mbx_line_count(fw->list), 1) << "pasted once: " << str(fw->list);
    EXPECT_EQ(mbx_field(mbx_line_at(fw->list, 0), 8), "message 0") << str(fw->list);
}

namespace {

class FilerHookTest : public FilerTest {
protected:
    fs::path files;
    FILERWND* fw = nullptr;
    void SetUp() override {
        FilerTest::SetUp();
        files = root / "files";
        fs::create_directories(files / "sub");
        fs::create_directories(root / "other");
        std::ofstream(files / "a.txt") << "a\r\n";
        HWND w = filer_new_tool(FILER_KIND_FILES, files.c_str());
        ASSERT_NE(w, nullptr);
        opened.push_back(w);
        fw = filer_of(w);
        ASSERT_NE(fw, nullptr);
        ASSERT_TRUE(run_until([&] { return (fw->state & FWS_LOADED) && mbx_all_loaded(fw->folders); }));
        statmsg_hide();
    }
    void TearDown() override {
        statmsg_hide();
        FilerTest::TearDown();
    }
    static std::string status() {
        HWND p = statmsg_popup();
        HWND v = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        if (!v || !v->view || !v->view->text || !IsWindowVisible(p)) return "";
        return str(v->view->text);
    }
    HTEXT settings() {
        HTEXT p = filer_base_cfg(fw);
        HTEXT rec = text_new();
        text_loadfile(rec, p, 0x3000);
        text_free(p);
        return rec;
    }
};

uint32_t g_free = 0;
uint32_t free_standin(const void*, int) { return g_free; }

}  // namespace

// Pane-edge drags store percentages, read back as 50 outside 5 to 95; an empty range changes
// nothing.
TEST_F(FilerHookTest, EdgeDrags) {
    HVIEW folders = fw->folders->view;
    HVIEW preview = filer_pane_view(fw, FILER_ID_PREVIEW);
    ASSERT_TRUE(folders && preview);
    struct Case {
        uint32_t msg;
        HVIEW v;
        int edge;
        int start, end, pos;
        uint32_t key;
        int stored;  // -1: nothing stored
        int splitf, splitp;
    };
    const Case cases[] = {
        {WM_EDGEDRAG2, folders, 0, 100, 300, 108, FKEY_SPLITF, 4, 50, 50},
        {WM_EDGEDRAG2, folders, 0, 100, 300, 292, FKEY_SPLITF, 96, 50, 50},
        {WM_EDGEDRAG2, folders, 0, 100, 300, 160, FKEY_SPLITF, 30, 30, 50},
        {WM_EDGEDRAG2, preview, 0, 0, 400, 100, FKEY_SPLITP, 75, 30, 75},
        {WM_EDGEDRAG1, preview, 1, 200, 600, 220, FKEY_SPLITP, 95, 30, 95},
        {WM_EDGEDRAG2, preview, 0, 0, 400, 12, FKEY_SPLITP, 97, 30, 50},
        {WM_EDGEDRAG1, preview, 1, 200, 600, 218, FKEY_SPLITP, 95, 30, 95},  // 95.5 truncates to 95
        {WM_EDGEDRAG2, folders, 0, 300, 100, 280, FKEY_SPLITF, 10, 10, 95},  // a range the other way
        {WM_EDGEDRAG2, folders, 0, 200, 200, 200, FKEY_SPLITF, -1, 10, 95},  // empty: no change
        {WM_EDGEDRAG1, folders, 1, 100, 300, 200, FKEY_SPLITF, -1, 10, 95},  // not an edge of the folders
        {WM_EDGEDRAG1, preview, 0, 100, 300, 200, FKEY_SPLITP, -1, 10, 95},  // its first edge is not WM_EDGEDRAG1's
    };
    std::map<uint32_t, int> last;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.msg << " " << c.start << ".." << c.end << " at " << c.pos);
        folders->bars[0] = folders->bars[1] = preview->bars[0] = preview->bars[1] = VIEWBAR{};
        c.v->bars[c.edge].shown = 1;
        c.v->bars[c.edge].dragstart = c.start;
        c.v->bars[c.edge].dragend = c.end;
        SendMessage(fw->frame, c.msg, uint64_t(c.pos), reinterpret_cast<int64_t>(c.v->hwnd));
        HTEXT rec = settings();
        if (c.stored >= 0) {
            EXPECT_EQ(rec_getint(rec, c.key), c.stored);
            last[c.key] = c.stored;
        } else {
            EXPECT_EQ(rec_getint(rec, c.key), last[c.key]);
        }
        text_free(rec);
        EXPECT_EQ(fw->splitf, c.splitf);
        EXPECT_EQ(fw->splitp, c.splitp);
    }
}

// Receive notices, the tool-window commands, kinds, the two-list title and the low-disk notice.
TEST_F(FilerHookTest, NoticesCommandsAndTitles) {
    HWND f = fw->frame;
    SendMessage(f, WM_CHILDNOTIFY, 494260, reinterpret_cast<int64_t>(strdup("first")));
    pf::headless()->advance(3000);
    SendMessage(f, WM_CHILDNOTIFY, 494260, reinterpret_cast<int64_t>(strdup("second")));
    pf::headless()->advance(3000);
    ASSERT_NE(fw->jumpname, nullptr) << "the second notice restarted the 5 s";
    EXPECT_STREQ(fw->jumpname, "second");
    pf::headless()->advance(2100);
    EXPECT_EQ(fw->jumpname, nullptr);

    // OK and cancel: in a tool window OPEN and a close; elsewhere the commands themselves.
    EXPECT_EQ(SendMessage(f, WM_DOCOMMAND, 551, 0), 0) << "OK is no command of the filer's own";
    EXPECT_EQ(SendMessage(f, WM_DOCOMMAND, 183735408, 0), 0);
    fw->state |= FWS_TOOL;
    EXPECT_EQ(SendMessage(f, WM_DOCOMMAND, 551, 0), 1) << "taken as OPEN";
    mac_msg_reset();
    EXPECT_EQ(SendMessage(f, WM_DOCOMMAND, 183735408, 0), 1);
    EXPECT_EQ(mac_msg_count(f), 1) << "WM_CLOSE is posted";
    mac_msg_reset();
    fw->state &= ~FWS_TOOL;

    EXPECT_EQ(SendMessage(f, WM_GETVAL, 16004896, FILER_KIND_FILES), 2);
    EXPECT_EQ(SendMessage(f, WM_GETVAL, 16004896, FILER_KIND_MAIL), 0);
    EXPECT_EQ(SendMessage(f, WM_GETVAL, 432596320, 0), int64_t(FILER_KIND_FILES));

    // Two lists: both folder names joined by " / ".
    // Japanese characters read back as "?" here: " - テキストを開く" and " (読込中)".
    const std::string open_text = " - ???????", loading = " (???)";
    fw->state |= FWS_LOADED;
    filer_set_title(fw);
    EXPECT_EQ(title_of(f), "files" + open_text);
    fw->list2 = mbx_new();
    ASSERT_EQ(mbx_open(fw->list2, (root / "other").c_str()), 1);
    ASSERT_NE(filer_make_list_pane(fw, fw->panes, fw->list2, FILER_ID_LIST2), nullptr);
    filer_set_title(fw);
    EXPECT_EQ(title_of(f), "files / other" + open_text);
    fw->state &= ~FWS_LOADED;
    filer_set_title(fw);
    EXPECT_EQ(title_of(f), "files / other" + open_text + loading);

    // The low-disk notice: only from 1 to 2,047,999 bytes, and again every 10 s.
    filer_disk_free_standin(free_standin);
    const struct {
        uint32_t bytes;
        bool notice;
    } disks[] = {{0, false}, {1, true}, {2047999, true}, {2048000, false}, {0xFFFFFFFF, false}};
    const std::string low = "\x8B\xF3\x82\xAB\x82\xAA" "2MB\x82\xF0\x90\xD8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
    for (const auto& d : disks) {
        SCOPED_TRACE(d.bytes);
        g_free = d.bytes;
        statmsg_hide();
        SendMessage(f, WM_TIMER, FILER_T_DISK, 0);
        EXPECT_EQ(status() == low, d.notice) << status();
    }
    g_free = 5;
    statmsg_hide();
    pf::headless()->advance(10010);
    mac_drain_queue();
    EXPECT_EQ(status(), low) << "timer 87 restarted itself";
}

// The menu marks of every order of both lists, and the list options.
TEST_F(FilerHookTest, MenuMarks) {
    const uint32_t orders[] = {32864171, 32865700, 32870530, 32853188, 1183393805,
                               1183587755, 5101250, 1183357047, 32848747, 32870928};
    const std::map<uint32_t, uint32_t> folder_items = {
        {5101250, 183645028}, {32864171, 1183110184}, {32865700, 1183165228}, {32870530, 1183339108}};
    std::string lines;
    char name[16];
    auto add = [&](uint32_t id) { lines += std::string(id_name(id, name)) + "\tx\n"; };
    for (uint32_t o : orders) add(o);
    for (auto& [o, item] : folder_items) add(item);
    for (uint32_t id : {5526u, 1345636102u, 155180502u, 21546u}) add(id);
    for (uint32_t o : orders) {
        SCOPED_TRACE(o);
        tobj_setint(fw->list, FKEY_FOLDERORDER, o);
        tobj_setint(fw->folders, FKEY_FOLDERORDER, o);
        HTEXT menu = text_newstr(lines.c_str());
        SendMessage(fw->frame, WM_INITMENUTEXT, 0, reinterpret_cast<int64_t>(menu));
        for (uint32_t other : orders)
            EXPECT_EQ(menu_state(menu, other) & MS_CHECKED, other == o && o != 1183357047 ? MS_CHECKED : 0u) << other;
        for (auto& [fo, item] : folder_items) EXPECT_EQ(menu_state(menu, item) & MS_CHECKED, fo == o ? MS_CHECKED : 0u);
        EXPECT_EQ(menu_state(menu, 1345636102) & MS_CHECKED, MS_CHECKED) << "the preview shows";
        EXPECT_EQ(menu_state(menu, 21546) & MS_CHECKED, 0u);
        text_free(menu);
    }
}

// The launch layer opens a filer window on a folder; destroying it frees the record.
TEST_F(FilerHookTest, LaunchAndDestroy) {
    HWND w = app_open_in_kind(files.c_str(), nullptr, FILER_KIND_FILES);
    ASSERT_NE(w, nullptr);
    opened.push_back(w);
    FILERWND* other = filer_of(w);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->kind, int32_t(FILER_KIND_FILES));
    ASSERT_TRUE(run_until([&] { return (other->state & FWS_LOADED) != 0; }));
    const char* shown = tobj_getstr(other->list, 10732649);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown), files.string());
    other->state |= FWS_FRAMEVAL;
    DestroyWindow(w);
    mac_drain_queue();
    EXPECT_EQ(filer_of(w), nullptr);
}

// A file named by WM_STRCMD 579352 becomes a message of the active list; the auto-save box puts
// the caret on the backup of the requested file, or at the top with a notice when there is none.
TEST_F(FilerTest, StoredFilesAndTheAutoSaveBox) {
    store(base / "mail.mbx", 3);
    {
        HTEXT m = mbx_new_windowless();
        ASSERT_EQ(mbx_open(m, (base / "mail.mbx").c_str()), 1);
        HTEXT t = text_new();
        const std::string s = "From: /docs/a.txt\r\nSubject: backup\r\nDate: Tue, 5 Mar 2024 13:00:00 +0000\r\n\r\nsaved\r\n";
        text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
        EXPECT_EQ(mbx_store_message(m, t), 1);
        text_free(t);
        text_free(m);
    }
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(mbx_line_count(fw->list), 4);
    const fs::path file = root / "new.txt";
    std::ofstream(file, std::ios::binary) << "From: x@y\r\nSubject: from a file\r\n\r\nbody\r\n";
    SendMessage(fw->frame, WM_STRCMD, MBXN_LOADED, reinterpret_cast<int64_t>(file.c_str()));
    ASSERT_TRUE(run_until([&] { return mbx_line_count(fw->list) == 5; })) << str(fw->list);
    SendMessage(fw->frame, WM_STRCMD, MBXN_LOADED, reinterpret_cast<int64_t>((root / "missing.txt").c_str()));
    run_until([] { return false; });
    EXPECT_EQ(mbx_line_count(fw->list), 5) << "a file that cannot be loaded adds nothing";

    int64_t backup = -1;
    for (int64_t i = 0; i < mbx_line_count(fw->list); i++)
        if (mbx_field(mbx_line_at(fw->list, i), 8) == "backup") backup = i;
    ASSERT_GE(backup, 0);
    const std::string sender = mbx_field(mbx_line_at(fw->list, backup), 5);
    const std::string none = "\x82\xB1\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83"
                             "b\x83N\x83" "A\x83" "b\x83v\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
    for (const std::string want : {sender, std::string("/docs/other.txt")}) {
        SCOPED_TRACE(want);
        HTEXT req = text_new();
        rec_setint(req, 328, int32_t(FILER_REQ_ASAVE));
        rec_settext(req, 10732649, want.c_str());
        fw->request = req;
        text_gotoend(fw->list);
        caret_from_text(fw->list->view, 0);
        statmsg_hide();
        SendMessage(fw->frame, WM_MBXNOTIFY, MBXN_LOADED, reinterpret_cast<int64_t>(fw->list));
        const bool found = want == sender;
        EXPECT_EQ(caret_line(fw), found ? backup : 0);
        HWND p = statmsg_popup();
        HWND v = p ? GetDlgItem(p, ID_FIELD_FIRST) : nullptr;
        const std::string shown = v && v->view && v->view->text && IsWindowVisible(p) ? str(v->view->text) : "";
        EXPECT_EQ(shown == none, !found) << shown;
        fw->request = nullptr;
        text_free(req);
    }
}

// The settings a filer loads: split sizes out of 5 to 95 fall back, the preview of a window in
// a tool window starts hidden unless stored otherwise, and a request always hides the status.
TEST(FilerSettings, LoadFallsBackOutsideTheRanges) {
    chr_init();
    text_poolinit();
    ASSERT_TRUE(pf::init(pf::Backend::Headless));
    struct Case {
        std::vector<std::pair<uint32_t, int>> stored;
        uint32_t reqkind;  // 0: no request
        bool tool;
        int splitf, splitp;
        bool nopreview, nostatus;
    };
    const Case cases[] = {
        {{}, 0, false, 30, 50, false, false},
        {{{FKEY_SPLITF, 96}, {FKEY_SPLITP, 4}}, 0, false, 30, 50, false, false},
        {{{FKEY_SPLITF, 96}}, FILER_REQ_FOLDER, false, 70, 50, false, true},
        {{{FKEY_SPLITF, 95}, {FKEY_SPLITP, 5}}, 0, false, 95, 5, false, false},
        {{{FKEY_SPLITF, 4}}, FILER_REQ_FOLDER, false, 70, 50, false, true},
        {{}, 0, true, 30, 50, true, false},
        {{{FKEY_NOPREVIEW, 0}}, 0, true, 30, 50, false, false},
        {{{FKEY_NOPREVIEW, 1}, {FKEY_NOSTATUS, 1}}, 0, false, 30, 50, true, true},
        {{{FKEY_NOSTATUS, 0}}, FILER_REQ_MEMO, false, 30, 50, false, true},
    };
    const fs::path home = testhome::make("filerset");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.size() << " keys, request " << c.reqkind << ", tool " << c.tool);
        FILERWND fw{};
        fw.kind = int32_t(FILER_KIND_FILES);
        if (c.tool) fw.state |= FWS_TOOL;
        HTEXT req = nullptr;
        if (c.reqkind) {
            req = text_new();
            rec_setint(req, 328, int32_t(c.reqkind));
            fw.request = req;
        }
        HTEXT p = filer_base_cfg(&fw);
        ASSERT_NE(p, nullptr);
        HTEXT rec = text_new();
        for (auto& [k, v] : c.stored) rec_setint(rec, k, v);
        ASSERT_TRUE(text_saveas(rec, text_cstr(p)) || c.stored.empty());
        if (c.stored.empty()) std::filesystem::remove(text_cstr(p));
        text_free(rec);
        filer_load_settings(&fw, 1);
        EXPECT_EQ(fw.splitf, c.splitf);
        EXPECT_EQ(fw.splitp, c.splitp);
        EXPECT_EQ((fw.state & FWS_NOPREVIEW) != 0, c.nopreview);
        EXPECT_EQ((fw.state & FWS_NOSTATUS) != 0, c.nostatus);
        text_free(p);
        text_free(req);
    }
    path_cleanup();
    cfg_cleanup();
    fs::remove_all(home);
}

// Select-all in a list marks the lines of items (messages, files) but not of folders, and the
// commands over the selection walk the marked lines only.
TEST_F(FilerTest, SelectAllMarksMessagesForTheSelectionWalk) {
    store(base / "mail.mbx", 3);
    auto marked = [](HVIEW v) {
        int n = 0;
        for (int64_t k = 1; const DISPLINE* r = view_line(v, k, 0); k++)
            if (r->flags & DLF_MARKED) n++;
        return n;
    };
    FILERWND* fw = open_mail();
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(mbx_line_count(fw->list), 3);
    HVIEW lv = fw->list->view;
    ASSERT_NE(lv, nullptr);
    SendMessage(fw->frame, WM_DOCOMMAND, 1157817036, 0);
    EXPECT_EQ(lv->selmode, uint32_t(SELMODE_MARKED));
    EXPECT_EQ(marked(lv), 3);
    EXPECT_EQ(filer_apply_to_selection(fw, 160009, nullptr), 3);

    const fs::path plain = root / "plain";
    fs::create_directories(plain / "sub");
    std::ofstream(plain / "a.txt") << "a\r\n";
    std::ofstream(plain / "b.txt") << "b\r\n";
    HWND w = filer_new_tool(FILER_KIND_FILES, plain.c_str());
    ASSERT_NE(w, nullptr);
    opened.push_back(w);
    FILERWND* files = filer_of(w);
    ASSERT_NE(files, nullptr);
    run_until([&] { return (files->state & FWS_LOADED) && mbx_all_loaded(files->list) && mbx_line_count(files->list) >= 3; });
    ASSERT_NE(files->list->view, nullptr);
    SendMessage(files->frame, WM_DOCOMMAND, 1157817036, 0);
    EXPECT_EQ(marked(files->list->view), 2) << "a.txt and b.txt, not sub";
    EXPECT_EQ(filer_apply_to_selection(files, 160009, nullptr), 2);
}
