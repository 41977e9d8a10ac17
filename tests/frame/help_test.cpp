// Help lookup, help links and mail message frames: the help texts as each kind prepares them, the
// sections commands and setting items find, the tips, "id://" links into the manual, the manual's
// own header, and the header rows of message frames.
#include "frame/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "edit/caret.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/editframe.h"
#include "frame/frameload.h"
#include "frame/framelist.h"
#include "frame/helplink.h"
#include "frame/msgframe.h"
#include "host/key.h"
#include "settings/printset.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tip.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"
#include "view/viewpane.h"
#include "view/displine.h"
#include "ui/panelayout.h"
#include "edit/typed.h"
#include "tests/base/tmphome.h"
#include "tests/openlog.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

std::string u8(const char* s) { return cfg_u8(s); }

// The whole of a new text, which is released; "(null)" for none.
std::string taken(HTEXT t) {
    if (!t) return "(null)";
    std::string s = text_string(t);
    text_free(t);
    return s;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

class HelpTest : public LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("help");
        ASSERT_FALSE(root.empty());
        help_release_all();
        tip_reset();
        open_calls_clear();
        frame_count = 1;
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        tip_drop_pending();
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        help_release_all();
        LiveUiTest::TearDown();
        tip_reset();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // The text tip_printf left for the tip's timer, then dropped; "" when none.
    static std::string pending_tip() {
        std::string s = tip_state.pending ? text_string(tip_state.pending) : "";
        tip_drop_pending();
        return s;
    }
    std::string file(const std::string& name, const std::string& content) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static HVIEW main_view(HWND frame) {
        HWND pane = frame ? GetDlgItem(frame, ID_TEXTPANE) : nullptr;
        HWND v = pane ? GetDlgItem(pane, ID_MAINVIEW) : nullptr;
        return v ? v->view : nullptr;
    }
};

TEST_F(HelpTest, EachKindPreparesItsText) {
    struct Case {
        uint32_t kind;
        const char* starts;                 // UTF-8
        std::vector<const char*> has, lacks;  // UTF-8
    };
    const Case cases[] = {
        {HELP_CMD, ".コマンドのヘルプ",
         {"....開く《`cmd:open》\r\n", "\r\n・〈#cfg-theme-key〉\r\n", "..はじめに"},
         {"印刷", "`<", "（open）"}},
        {HELP_CMDSIDE, "..ファイル\r\n", {"....開く《`cmd:open》（open）\r\n", "....終了《`cmd:quit》（quit）"}, {"..はじめに"}},
        {HELP_CFG, ".設定のヘルプ",
         {"....フォント〈#view-font〉\r\n", "....追加のキー割り当てを使う〈#theme-addkey-0〉",
          "....下キー〈#theme-rskdn-0〉", "使います。\r\n\r\n..ファイル"},
         {"`<", "view-height", "・〈#cfg-theme"}},
        {HELP_CFGSIDE, "..表示\r\n", {"....〈#view-font〉〈フォント〉\r\n"}, {"..はじめに"}},
        {HELP_CMD2, ".設定のヘルプ", {"....〈#view-font〉\r\n"}, {"`<"}},
        {HELP_MANUAL, ".QK", {"..ボード〈#board〉", "〈.a.help.setup.vodur2〉"}, {"`<", "Windows版だけ", "内部のメモ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HTEXT t = help_text(c.kind);
        ASSERT_NE(t, nullptr);
        HTEXT again = help_text(c.kind);
        EXPECT_EQ(again, t) << "a prepared text is kept";
        text_free(again);
        EXPECT_EQ(t->modified, 0u);
        const std::string s = taken(t);
        EXPECT_EQ(s.rfind(u8(c.starts), 0), 0u) << first_line(s);
        for (const char* h : c.has) EXPECT_NE(s.find(u8(h)), std::string::npos) << h;
        for (const char* l : c.lacks) EXPECT_EQ(s.find(u8(l)), std::string::npos) << l;
    }
}

TEST_F(HelpTest, LookupFindsCommandsAndSettingItems) {
    const uint32_t kEnv = 33972521, kView = 1038299, kFile = 934687, kPrint = 27725852;
    const std::string env = u8("\n｛環境設定｝の項目です。"), view = u8("\n｛表示設定｝の項目です。"),
                      filenote = u8("\n｛ファイル設定｝の項目です。");
    struct Case {
        const char* name;
        uint32_t kind, item;
        int bit;
        const char* first;  // UTF-8 first line of the section, null: no section
        std::string has;    // also in it
        const char* lacks;  // UTF-8, not in it
    };
    const Case cases[] = {
        {"a command's heading", HELPC_CMD, id_pack("open"), -1, "....開く《`cmd:open》", u8("ファイルを選んで開きます"), "上書き"},
        {"a mark on no heading gives its line", HELPC_CMD, id_pack("findn"), -1,
         "文字列を検索します。《`cmd:findn》で次を検索します。", "", "....検索"},
        {"the other edition's command is gone", HELPC_CMD, id_pack("print"), -1, nullptr, "", nullptr},
        {"an unknown command", HELPC_CMD, id_pack("zzz"), -1, nullptr, "", nullptr},
        {"an item with its bit", kEnv, id_pack("addkey"), 0, "....追加のキー割り当てを使う〈#theme-addkey-0〉", env, "`<"},
        {"bit -1 looks for the anchor without a bit", kEnv, id_pack("addkey"), -1, nullptr, "", nullptr},
        {"the base kind reads as the environment", 95297, id_pack("key"), -1, "....キー割り当て〈#theme-key〉",
         u8("。 [VODur] では"), nullptr},
        {"references to other items stay out", kView, id_pack("font"), -1, "....フォント〈#view-font〉", view, "・〈#cfg-"},
        {"a bar item is a view item of its run's base", kEnv, 1362935226, -1, "....〈#view-vspos1〉", view, nullptr},
        {"the four keys share one item and bit 0", kEnv, 31134315, 5, "....下キー〈#theme-rskdn-0〉", env, nullptr},
        {"heading marks share the first", kFile, 492180330, -1, "....見出し1の記号〈#tags-head01〉", filenote, nullptr},
        {"a missing heading", kPrint, id_pack("font"), -1, nullptr, "", nullptr},
        {"a kind without help", 12345, id_pack("font"), -1, nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string s = taken(help_lookup(c.kind, c.item, c.bit));
        if (!c.first) {
            EXPECT_EQ(s, "(null)");
            continue;
        }
        EXPECT_EQ(first_line(s), u8(c.first));
        if (!c.has.empty()) EXPECT_NE(s.find(c.has), std::string::npos) << s;
        if (c.lacks) EXPECT_EQ(s.find(u8(c.lacks)), std::string::npos) << s;
    }
    // The note ends the section.
    const std::string s = taken(help_lookup(kView, id_pack("font"), -1));
    const std::string end = u8("す。\n");
    EXPECT_EQ(s.compare(s.size() - end.size(), end.size(), end), 0);
    EXPECT_NE(s.find(u8("選びます。\r\n\n｛表示設定｝")), std::string::npos);
}

TEST_F(HelpTest, SectionOfTheCursor) {
    HTEXT t = text_newstr(u8("..A〔VODur〕\r\nx〔ZE10〕y\r\n・〈#cfg-a-b〉\r\nz\r\n...B\r\nw\r\n").c_str());
    EXPECT_EQ(taken(help_section(t)), u8("..A [VODur] \r\nx [ZE10] y\r\nz\r\n"));
    text_setcur(t, int64_t(u8("..A〔VODur〕\r\nx〔ZE10〕y\r\n・〈#cfg-a-b〉\r\n").size()));
    EXPECT_EQ(taken(help_section(t)), "z\r\n") << "a line that is no heading stands alone";
    text_free(t);
}

TEST_F(HelpTest, ItemsByReference) {
    HELPITEMS* r = help_item_lists(nullptr);
    struct Case {
        const char* ref;
        const char* label;  // UTF-8 field 3, null: none
    } cases[] = {
        {"view-font", "フォント"}, {"VIEW-FONTH", "フォントサイズ"}, {"theme-addkey-1", "追加のキーを優先する"},
        {"theme-addkey-7", nullptr}, {"view-nosuch", nullptr}, {"color-font", nullptr}, {"view", nullptr},
        {"theme-addkey-x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        HTEXT line = help_find_item(r, c.ref);
        if (!c.label) {
            EXPECT_EQ(line, nullptr);
            text_free(line);
            continue;
        }
        ASSERT_NE(line, nullptr);
        const std::string s = taken(line);
        size_t a = s.find('\t', s.find('\t') + 1) + 1;
        EXPECT_EQ(s.substr(a, s.find('\t', a) - a), u8(c.label));
    }
    help_item_lists_free(nullptr, r);
}

TEST_F(HelpTest, TipsOfAnchorsKeysAndItems) {
    HWND owner = frame();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(help_tip_anchor(nullptr, "#board;more", HELP_MANUAL), 1);
    EXPECT_EQ(pending_tip().rfind(u8("-tagnul -jtext ..ボード〈#board〉"), 0), 0u);
    EXPECT_EQ(help_tip_anchor(nullptr, "#nosuch", 0), 0);
    EXPECT_EQ(pending_tip(), "");
    EXPECT_EQ(help_tip_anchor(nullptr, "plain words\tmore", 0), 1);
    EXPECT_EQ(pending_tip(), "-tagnul -jtext plain words");
    EXPECT_EQ(help_tip_item(1038299, id_pack("font"), -1), 1);
    EXPECT_EQ(pending_tip().rfind(u8("-tagnul -jtext ....フォント〈#view-font〉"), 0), 0u);
    EXPECT_EQ(help_tip_item(27725852, id_pack("font"), -1), 0);
    EXPECT_EQ(pending_tip(), "");

    Views views;
    HVIEW v = views.add(owner, 31000);
    ASSERT_NE(v, nullptr);
    SetWindowPos(v->hwnd, nullptr, 10, 10, 200, 100, SWP_NOZORDER);
    struct Case {
        const char* key;
        uint32_t item;
        int shown;
        const char* starts;  // UTF-8
    } cases[] = {
        {"hed:search", id_pack("find"), 1, "-tagnul -jtext ..検索の設定〈#hed-find〉"},
        {"grep", 1157325524, 1, "-tagnul -jtext ..複数ファイルの検索〈#grep-menu-search〉"},
        {"help:grep", id_pack("menu"), 0, ""},
        {"std", id_pack("open"), 1, "-tagnul -jtext -left("},
        {"zzz", id_pack("open"), 0, ""},
        {"", id_pack("open"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        mem_free(v->ownerstr);
        v->ownerstr = *c.key ? static_cast<char*>(mem_dup(c.key, strlen(c.key) + 1)) : nullptr;
        EXPECT_EQ(help_tip_view(v, c.item), c.shown);
        const std::string tip = pending_tip();
        EXPECT_EQ(tip.rfind(u8(c.starts), 0), 0u) << tip;
    }
    mem_free(v->ownerstr);
    v->ownerstr = nullptr;
    DestroyWindow(v->hwnd);
    views.free_all();
}

TEST_F(HelpTest, ManualLoadsUnderItsOwnNameWithThisEditionsHeader) {
    const std::string setup = u8("..セットアップ〔VODur〕");
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        HTEXT t = text_newdoc();
        ASSERT_EQ(frame_load_text(t, "rc://help", 0, -1, -1, nullptr), 1);
        const std::string s = text_string(t);
        EXPECT_EQ(first_line(s), u8(".QK Macのヘルプ"));
        EXPECT_EQ(s.find(setup), s.rfind(setup)) << "the header is there once";
        EXPECT_NE(s.find(setup), std::string::npos);
        EXPECT_EQ(s.find(u8("この版の説明は")), std::string::npos) << "the manual's own header went";
        EXPECT_NE(s.find(u8("〔VODur〕の印は、QK Macだけの項目です。\r[Alt]")), std::string::npos);
        EXPECT_STREQ(tobj_getstr(t, TP_NAME), "help://vodur.text");
        EXPECT_EQ(t->modified, 0u);
        text_free(t);
    }
}

TEST_F(HelpTest, LinksOpenTheManualAtTheHeadingOrTheirPath) {
    open_refuse(1);
    struct Case {
        const char* link;
        const char* calls;
    } cases[] = {
        {"id://board", "frame_open_single:rc://help,1038299\n"},
        {"ID://board", "frame_open_single:rc://help,1038299\n"},
        {"id://", "frame_open_single:id://,1038299\n"},
        {"id://a_b", "frame_open_single:id://a_b,1038299\n"},
        {"x.txt", "frame_open_single:x.txt,1038299\n"},
    };
    for (const Case& c : cases) {
        open_calls_clear();
        EXPECT_EQ(help_open_link(c.link, 5), nullptr);
        EXPECT_EQ(std::string(open_calls()), c.calls) << c.link;
    }
    open_refuse(0);

    HWND w = help_open_link("id://board");
    ASSERT_NE(w, nullptr);
    mac_drain_queue();
    HVIEW v = main_view(w);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->text, nullptr);
    const std::string s = text_string(v->text);
    const int64_t at = caret_offset(v);
    ASSERT_GE(at, 0);
    const size_t ls = s.rfind('\n', size_t(at) > 0 ? size_t(at) - 1 : 0);
    const std::string line = first_line(s.substr(ls == std::string::npos ? 0 : ls + 1));
    EXPECT_EQ(line, u8("..ボード〈#board〉"));
}

// ---- Mail message frames ----

int64_t record_commands(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
    if (msg == WM_DOCOMMAND) static_cast<std::vector<uint64_t>*>(data)->push_back(wp);
    return 0;
}

TEST_F(HelpTest, HeaderRowsByMessageKind) {
    HWND owner = frame();
    struct Case {
        const char* name;
        std::string headers;
        uint32_t flags;
        uint32_t kind;
        const char* labels;  // UTF-8
        int fields;
        std::vector<int> ids;
        bool form;
    } cases[] = {
        {"mail with Cc", "To: a@b\r\nCc: c@d\r\nSubject: s\r\n", 3, MSGK_MAIL,
         "FROM\t差出人:\nTO\t宛先:\nCC\tCC:\nSUB\t件名:\n", 4, {MSGID_FROM, MSGID_ADDRESS, MSGID_SUBJECT}, true},
        {"mail without Cc", "To: a@b\r\nSubject: s\r\n", 1, MSGK_MAIL, "FROM\t差出人:\nTO\t宛先:\nSUB\t件名:\n", 3,
         {MSGID_FROM, MSGID_ADDRESS, MSGID_SUBJECT}, false},
        {"flag 0: To and Subject", "To: a@b\r\nCc: c@d\r\n", 0, MSGK_MAIL, "TO\t宛先:\nSUB\t件名:\n", 2, {MSGID_ADDRESS}, false},
        {"a sent mail shows no From", "To: a@b\r\nx:sent: 1\r\n", 1, MSGK_MAIL, "TO\t宛先:\nSUB\t件名:\n", 2, {}, false},
        {"a web post", "To: http://x/\r\n", 2, MSGK_POST, "SUB\t件名:\n", 1, {MSGID_SUBJECT}, true},
        {"no To", "Subject: s\r\n", 3, MSGK_OTHER, "SUB\t件名:\n", 1, {MSGID_SUBJECT}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND pane = win_create_child("TESTVIEW", owner, 0, 30000);
        ASSERT_NE(pane, nullptr);
        HTEXT msg = text_newstr((c.headers + "\r\nbody\r\n").c_str());
        msg->recform = 1;
        EXPECT_EQ(mail_message_kind(msg), c.kind);
        std::vector<uint64_t> cmds;
        win_hook_add(owner, record_commands, &cmds);
        EXPECT_EQ(mail_header_fields(owner, pane, msg, nullptr, c.flags), c.fields);
        mac_drain_queue();
        win_hook_remove(owner, record_commands);
        HWND labels = GetDlgItem(pane, MSGID_LABELS);
        ASSERT_NE(labels, nullptr);
        EXPECT_EQ(text_string(labels->view->text), u8(c.labels));
        for (int id : c.ids) EXPECT_NE(GetDlgItem(pane, id), nullptr) << id;
        EXPECT_NE(GetDlgItem(pane, MSGID_EMPTY), nullptr);
        EXPECT_EQ(GetDlgItem(pane, MSGID_CC), nullptr) << "the Cc field answers to the address id";
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), MSG_CMD_FORM), c.form ? 1 : 0);
        DestroyWindow(pane);
        text_free(msg);
    }
}

// The filer's pane already holds views when the rows are built: they go before its part view, so
// they take the top of the pane beside their labels and the views after them the rest, and each
// field shows and edits its header's value only.
TEST_F(HelpTest, HeaderRowsStandAboveTheFilersViewsAndEditTheirHeaders) {
    HWND owner = frame();
    HWND pane = win_create_child("TESTVIEW", owner, 0, 30000);
    ASSERT_NE(pane, nullptr);
    HTEXT msg = text_newstr("Subject: s\r\nFrom: a@b\r\nTo: c@d\r\nCc: e@f\r\n\r\nbody\r\n");
    HVIEW first = view_create(nullptr, pane, 0, 30200, 0);
    HVIEW part = view_create(msg, pane, 15, MSGID_PART, 0);
    HVIEW item = view_create(msg, pane, 0, 30203, 0);
    ASSERT_TRUE(first && part && item);
    PANELAYOUT parked{};
    parked.side = SIDE_PARKED;
    view_set_layout(first, &parked);
    PANELAYOUT bottom{};
    bottom.side = SIDE_BOTTOM;
    bottom.height = 40;
    view_set_layout(part, &bottom);
    ASSERT_EQ(mail_header_fields(owner, pane, msg, owner, 1), 4);

    std::vector<int> order;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) order.push_back(c->id);
    EXPECT_EQ(order, (std::vector<int>{30200, MSGID_LABELS, MSGID_FROM, MSGID_ADDRESS, MSGID_ADDRESS, MSGID_SUBJECT,
                                       MSGID_EMPTY, MSGID_PART, 30203}));

    RECT all{0, 0, 600, 400};
    ASSERT_EQ(pane_layout_children(pane, &all, 0), 1);
    // Places from the labels' top left corner, which is the pane's.
    RECT origin{};
    GetWindowRect(GetDlgItem(pane, MSGID_LABELS), &origin);
    auto rect = [&](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
    };
    const RECT labels = rect(GetDlgItem(pane, MSGID_LABELS));
    std::vector<HWND> fields;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c->id == MSGID_FROM || c->id == MSGID_ADDRESS || c->id == MSGID_SUBJECT) fields.push_back(c);
    ASSERT_EQ(fields.size(), 4u);
    const int lh = view_line_height(GetDlgItem(pane, MSGID_LABELS)->view);
    for (size_t i = 0; i < fields.size(); i++) {
        SCOPED_TRACE(i);
        const RECT f = rect(fields[i]);
        EXPECT_EQ(f.left, labels.right) << "beside the labels";
        EXPECT_EQ(f.right, 600);
        EXPECT_EQ(f.top, 2 + int(i) * lh) << "level with its label line";
        EXPECT_EQ(f.bottom - f.top, lh);
    }
    const RECT it = rect(item->hwnd), pt = rect(part->hwnd);
    EXPECT_EQ(it.left, 0) << "the views after the rows start at the left again";
    EXPECT_GE(it.top, labels.bottom);
    EXPECT_EQ(it.bottom, pt.top);
    EXPECT_EQ(pt.bottom, 400);

    // Each field shows its header's value and nothing else.
    auto shown = [](HVIEW v) {
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        std::string s;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (!(r->flags & DLF_HIDDEN)) s += std::string(text_posptr(v->text, int64_t(r->pos)), r->len);
        }
        return s;
    };
    const std::vector<std::string> values = {"a@b\r\n", "c@d\r\n", "e@f\r\n", "s\r\n"};
    for (size_t i = 0; i < fields.size(); i++) EXPECT_EQ(shown(fields[i]->view), values[i]) << i;

    // Typing at the end of the Subject field's value edits the message's Subject.
    HVIEW subject = GetDlgItem(pane, MSGID_SUBJECT)->view;
    ASSERT_TRUE(caret_set_textpos(subject, int64_t(strlen("Subject: s"))));
    vcmd_insert_typed(subject, "X", 0);
    EXPECT_EQ(first_line(text_string(msg)), "Subject: sX");
    DestroyWindow(pane);
    text_free(msg);
}

TEST_F(HelpTest, EscapeInAHeaderFieldReachesOnlyAGivenFiler) {
    HWND owner = frame();
    HWND filer = frame();
    std::vector<uint64_t> cmds;
    win_hook_add(filer, record_commands, &cmds);
    for (HWND given : {filer, static_cast<HWND>(nullptr)}) {
        cmds.clear();
        HWND pane = win_create_child("TESTVIEW", owner, 0, 30000);
        HTEXT msg = text_newstr("Subject: s\r\n\r\nbody\r\n");
        msg->recform = 1;
        ASSERT_EQ(mail_header_fields(owner, pane, msg, given, 0), 1);
        HWND field = GetDlgItem(pane, MSGID_SUBJECT);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(mail_header_esc_hook(field, WM_KEYDOWN, 'A', 0, given), 0);
        SendMessage(field, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(cmds, given ? std::vector<uint64_t>{7167} : std::vector<uint64_t>{});
        EXPECT_EQ(mail_header_esc_hook(field, WM_KEYDOWN, VK_ESCAPE, 0, given), given ? 1 : 0);
        DestroyWindow(pane);
        text_free(msg);
    }
    win_hook_remove(filer, record_commands);
}

TEST_F(HelpTest, MessageFramesOpenOrSayWhy) {
    const std::string missing = (root / "gone.mbf").string();
    EXPECT_EQ(app_new_window(8602243, missing.c_str()), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    std::string box = boxes[0];
    box.erase(std::remove(box.begin(), box.end(), '\r'), box.end());
    EXPECT_EQ(box, u8("ファイルを開けません。他でオープン中です。\n") + missing);
    EXPECT_EQ(editframe_list, nullptr) << "no frame is left";

    struct Case {
        const char* ctype;
        uint8_t dockind;
        int64_t part;
    } cases[] = {
        {"text/plain", 0, 385061},
        {"text/html", 1, 385061},
        {"multipart/mixed; boundary=\"xx\"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ctype);
        const std::string p = file("m.mbf", std::string("To: a@b\r\nSubject: hello\r\nContent-Type: ") + c.ctype +
                                                 "\r\n\r\nbody\r\n");
        HWND w = frame_open_message(p.c_str(), 309680762);
        ASSERT_NE(w, nullptr);
        HVIEW v = main_view(w);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->text->dockind, c.dockind);
        HWND pane = GetDlgItem(w, ID_TEXTPANE);
        EXPECT_NE(GetDlgItem(pane, MSGID_LABELS), nullptr);
        EXPECT_EQ(GetDlgItem(pane, MSGID_FROM), nullptr) << "flag 0: no From row";
        HWND part = GetDlgItem(pane, MSGID_PART);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(SendMessage(part, 4986, 0, 0), c.part);
        EXPECT_EQ(message_frame_hook(part, 4902, 0, 0, frame_find(w)), 0);
        DestroyWindow(w);
    }
}

}  // namespace

namespace {

// The manual from the help menu: a viewer of its body, never a document to edit or save.
TEST_F(HelpTest, TheManualOpensAsAViewerThatNeverAsksToSave) {
    const uint32_t openf = cfg_prefs.openf;
    cfg_prefs.openf |= 0x10;  // ".text" documents keep the views' settings in their header
    HWND w = app_open_help_frame("rc://help");
    cfg_prefs.openf = openf;
    ASSERT_NE(w, nullptr);
    mac_drain_queue();
    HVIEW v = main_view(w);
    ASSERT_TRUE(v && v->text);
    print_settings(v);  // as the window's first paint asks for them
    const std::string s = text_string(v->text);
    EXPECT_EQ(first_line(s), u8(".QK Macのヘルプ"));
    EXPECT_EQ(s.find("text-header"), std::string::npos);
    EXPECT_EQ(v->text->modified, 0u);
    EXPECT_TRUE(v->readonly);
    SendMessage(v->hwnd, WM_CHAR, 'x', 0);
    EXPECT_TRUE(text_string(v->text) == s) << "typing changed the manual";
    EXPECT_EQ(frame_close(frame_find(w), 0).result, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
