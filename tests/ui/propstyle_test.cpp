// Style records in property lists: the settings set an item line names, the record list of a
// set, a pick from it, the scope menu and the scope commands on a real view-style set with its
// file checked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "dlganswer.h"
#include "livefixture.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/format.h"
#include "tests/base/cfgfixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "host/winmsg.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/propchoice.h"
#include "ui/proplist.h"
#include "ui/propstyle.h"
#include "ui/tip.h"
#include "view/dizaro.h"

namespace {

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }
std::string u8(const char* s) { return cfg_u8(s); }

std::string first_line(const char* p) {
    std::string s = p ? p : "<null>";
    return s.substr(0, s.find_first_of("\r\n"));
}

std::string ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

std::string value(HTEXT r, uint32_t id) {
    if (!r || !rec_hasfield(r, id, REC_IDKEY | REC_BODY)) return "<none>";
    char* p = rec_getdup(r, id);
    std::string s = p ? p : "";
    mem_free(p);
    return s;
}

// A window-less list view over item lines as they stand, its data record the property record.
struct List {
    HVIEW v = nullptr;
    List(const std::string& lines, HTEXT datarec) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = text_newstr(lines.c_str());
        v->datarec = datarec;
        text_rewind(v->text);
    }
    ~List() {
        text_free(v->text);
        mem_free(v);
    }
    void at(uint32_t id) { text_setcur(v->text, prop_find_item(v, id)); }
    std::string shown(uint32_t id) {
        at(id);
        const char* p = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE));
        std::string s = p ? p : "";
        return s.substr(0, s.find_first_of("\t\r\n"));
    }
};

// The live window layer with a temporary configuration folder.
class PropStyle : public uitest::LiveUiTest {
protected:
    std::filesystem::path root;
    void SetUp() override {
        LiveUiTest::SetUp();
        std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "vv-pst-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        std::filesystem::create_directories(root / "home");
        h().setHome((root / "home").string());
        h().setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        LiveUiTest::TearDown();
        std::filesystem::remove_all(root);
    }
    std::string file(const char* name) {
        HTEXT c = cfg_folder_current();
        std::string dir = str(c);
        text_free(c);
        return slurp(std::filesystem::path(dir) / name);
    }
};

TEST_F(PropStyle, TheSetOfAnItemLine) {
    // The kind from the "cfgid:" tag, else the item ID.
    HTEXT a = prop_item_cfgset(nullptr, "rec\tFONHED\tParagraphs\t\tcfgid:VIEW");
    HTEXT b = prop_item_cfgset(nullptr, "rec\tFONHED\tParagraphs\r\nrec\tVIEW\tx\r\n");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(uint32_t(tobj_getint(a, CFGSET_KIND)), CFGKIND_VIEW);
    EXPECT_EQ(uint32_t(tobj_getint(b, CFGSET_KIND)), CFGKIND_PARA);
    text_free(a);
    text_free(b);
    // A property record's bound path and record array reach the set.
    HTEXT prop = cfg_set_open(0);
    tobj_setstr(prop, CFGSET_PATH, (root / "docs").string().c_str());
    HTEXT array = text_new();
    HTEXT other = rec_new(), mine = rec_new();
    rec_sethdrint(other, 328, int32_t(CFGKIND_PARA));
    rec_setbody(other, "str\tX\tother\r\n");
    rec_sethdrint(mine, 328, int32_t(CFGKIND_VIEW));
    rec_sethdrtext(mine, REC_HDR_SUBJECT, "Mine");
    rec_setbody(mine, "str\tMINE\tmine\r\n");
    rec_append(array, other);
    rec_append(array, mine);
    rec_sethtext(prop, 67375375, array);
    const std::string line = "rec\tVIEW\tView\t\tprp:" + ptr(prop);
    HTEXT set = prop_item_cfgset(nullptr, line.c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(first_line(tobj_getstr(set, CFGSET_PATH)), (root / "docs").string());
    const char* items = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
    EXPECT_STREQ(items ? items : "<none>", "str\tMINE\tmine\r\n");
    EXPECT_EQ(first_line(tobj_getstr(set, CFGSET_TITLE)), "Mine");
    text_free(set);
    text_free(other);
    text_free(mine);
    text_free(array);
    text_free(prop);
}

TEST_F(PropStyle, RecordListAndPick) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    ASSERT_NE(set, nullptr);
    HTEXT list = prop_list_records(set, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(prop_choice_form(list));
    // Independently: the records of the file after its header, as "Message-Id TAB Subject".
    const std::string f = file("idVIEW.cfg");
    std::vector<std::string> expected;
    size_t n = 0;
    for (size_t at = f.find("Message-Id: "); at != std::string::npos; at = f.find("Message-Id: ", at + 1), n++) {
        if (n == 0) continue;  // the file header
        const size_t e = f.find("\r\n", at);
        const size_t s = f.find("Subject: ", at);
        expected.push_back(f.substr(at + 12, e - at - 12) + "\t" + f.substr(s + 9, f.find("\r\n", s) - s - 9));
    }
    ASSERT_GE(expected.size(), 2u);
    std::string want;
    for (const std::string& l : expected) want += l + "\r\n";
    EXPECT_EQ(str(list), want);
    text_free(list);
    // With the null record allowed it comes first as "なし".
    tobj_setint(set, CFGSET_NONE, 1);
    list = prop_list_records(set, nullptr);
    EXPECT_EQ(str(list).rfind("<0-0-0-0>\t" + u8("なし") + "\r\n", 0), 0u) << str(list);
    tobj_setint(set, CFGSET_NONE, 0);
    text_free(list);
    EXPECT_EQ(prop_list_records(nullptr, nullptr), nullptr);
    // A set bound to a view offers the document's own style first.
    auto* doc = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    doc->text = text_new();
    HTEXT bound = cfg_set_open_view(CFGKIND_VIEW, doc);
    list = prop_list_records(bound, bound);
    RECID own{};
    ASSERT_NE(cfg_embedded_id_set(bound, &own), nullptr);
    HTEXT ownword = text_newf("%m", &own);
    EXPECT_EQ(str(list).rfind(str(ownword) + "\t" + u8("専用設定") + "\r\n" + want, 0), 0u) << str(list);
    text_free(ownword);
    text_free(list);
    text_free(bound);
    text_free(doc->text);
    mem_free(doc);

    // A pick without a view replaces the property record's current record.
    HTEXT cur = rec_new();
    rec_sethtext(set, PROP_SET_CURRENT, cur);
    list = prop_list_records(set, set);
    dlganswer::step([] { menu_end(2); });
    EXPECT_EQ(prop_style_pick(nullptr, set, set, list), 1);
    HTEXT now = prop_current_record(set);
    ASSERT_NE(now, nullptr);
    const std::string second = expected[1].substr(expected[1].find('\t') + 1);
    char* subject = rec_gethdrdup(now, REC_HDR_SUBJECT);
    EXPECT_EQ(std::string(subject ? subject : ""), second);
    mem_free(subject);
    EXPECT_EQ(now->modified, 1u);
    EXPECT_EQ(rec_getint(set, 818324400), 1);
    // Cancelled: 0 and nothing changes.
    rec_setint(set, 818324400, 0);
    dlganswer::step([] { menu_end(0); });
    EXPECT_EQ(prop_style_pick(nullptr, set, set, list), 0);
    EXPECT_EQ(rec_getint(set, 818324400), 0);
    text_free(list);
    text_free(cur);
    text_free(set);
}

// A msgsel item of a list: the space key pops the records of its kind up and the pick becomes
// the current record of the set its "prp:" names.
TEST_F(PropStyle, AMsgselItemPicksARecordForItsPropertyRecord) {
    HTEXT prop = cfg_set_open(CFGKIND_VIEW);
    HTEXT cur = rec_new();
    rec_sethtext(prop, PROP_SET_CURRENT, cur);
    List l("msgsel\tview\tStyle\tprp:" + ptr(prop) + "\r\n", nullptr);
    HTEXT records = prop_list_records(prop, nullptr);
    text_rewind(records);
    text_linedown(records);
    const std::string second = std::string(text_cstr(records) + text_getcur(records));
    const std::string subject = second.substr(second.find('\t') + 1, second.find('\r') - second.find('\t') - 1);
    text_free(records);
    dlganswer::step([] { menu_end(2); });
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 1);
    HTEXT now = prop_current_record(prop);
    char* s = now ? rec_gethdrdup(now, REC_HDR_SUBJECT) : nullptr;
    EXPECT_EQ(std::string(s ? s : "<none>"), subject);
    mem_free(s);
    EXPECT_EQ(rec_getint(prop, 818324400), 1);
    text_free(cur);
    text_free(prop);
}

// The record list of a msgsel item opens on the record its set has as the current one.
TEST_F(PropStyle, AMsgselListStartsOnTheCurrentRecord) {
    HTEXT prop = cfg_set_open(CFGKIND_VIEW);
    List l("msgsel\tview\tStyle\tprp:" + ptr(prop) + "\r\n", nullptr);
    HTEXT list = prop_choice_list(l.v, text_cstr(l.v->text));
    ASSERT_NE(list, nullptr);
    // No current record, or one without an identifier: no entry.
    EXPECT_EQ(prop_list_select(l.v, list, text_cstr(l.v->text)), 0);
    HTEXT cur = rec_new();
    rec_sethtext(prop, PROP_SET_CURRENT, cur);
    EXPECT_EQ(prop_list_select(l.v, list, text_cstr(l.v->text)), 0);
    text_rewind(list);
    text_linedown(list);
    const std::string second = first_line(text_cstr(list) + text_getcur(list));
    RECID id{};
    rec_idparse(&id, second.substr(0, second.find('\t')).c_str());
    rec_setmsgid(cur, nullptr, &id);
    text_rewind(list);
    EXPECT_EQ(prop_list_select(l.v, list, text_cstr(l.v->text)), 1);
    EXPECT_EQ(first_line(text_cstr(list) + text_bol(list, text_getcur(list))), second);
    text_free(list);
    text_free(cur);
    text_free(prop);
}

TEST_F(PropStyle, ScopeMenuAndPerFileCommands) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT cur = rec_new(), perfile = rec_new();
    const uint32_t A = id_pack("AAA"), B = id_pack("BBB");
    rec_settext(cur, A, "style");
    rec_settext(cur, B, "b");
    rec_settext(perfile, B, "file");
    rec_sethtext(set, PROP_SET_CURRENT, cur);
    rec_sethtext(set, PROP_SET_PERFILE, perfile);
    List l("str\tAAA\tA value\tstyle\r\nstr\tBBB\tB value\tfile\r\ncmd\tsaveas\tNew\r\n", set);
    auto menu = [&](uint32_t id, int numbered) {
        l.at(id);
        HTEXT m = text_new();
        prop_scope_menu(l.v, m, numbered);
        std::string s = str(m);
        const int64_t c = text_getcur(m);
        text_free(m);
        return std::make_pair(s, c);
    };
    // The per-file record has BBB: three entries, then the common one; the cursor on the last.
    auto [b1, bc] = menu(B, 1);
    const std::string four = "n:4\t" + u8("項目設定の共通化...") + "\r\n";
    EXPECT_EQ(b1, "n:1\t" + u8("ファイル別") + "\r\nn:2\t" + u8("スタイル別にする") + "\r\nn:3\t" + u8("スタイル別に戻す") +
                      "\r\n" + four);
    EXPECT_EQ(bc, int64_t(b1.size() - four.size()));
    auto [a1, ac] = menu(A, 1);
    EXPECT_EQ(a1, "n:1\t" + u8("ファイル別にする") + "\r\n" + four);
    auto [a0, a0c] = menu(A, 0);
    EXPECT_EQ(a0.rfind("cfg1\t" + u8("ファイル別にする"), 0), 0u) << a0;
    EXPECT_NE(a0.find("cfg4(1)\t" + u8("項目設定の共通化...")), std::string::npos) << a0;

    // "ファイル別にする", a change, then "スタイル別に戻す".
    l.at(A);
    prop_scope_cmd(l.v, PSCOPE_FILE);
    EXPECT_EQ(value(perfile, A), "style");
    l.at(A);
    prop_cur_set(l.v, PROPK_VALUE, reinterpret_cast<intptr_t>("mine"));
    l.at(A);
    prop_scope_cmd(l.v, PSCOPE_BACK);
    EXPECT_EQ(value(perfile, A), "<none>");
    EXPECT_EQ(l.shown(A), "style");
    // "スタイル別にする" drops the per-file value and keeps what is shown.
    l.at(B);
    prop_scope_cmd(l.v, PSCOPE_STYLE);
    EXPECT_EQ(value(perfile, B), "<none>");
    EXPECT_EQ(l.shown(B), "file");
    // An existing per-file value is not overwritten.
    rec_settext(perfile, B, "kept");
    l.at(B);
    prop_scope_cmd(l.v, PSCOPE_FILE);
    EXPECT_EQ(value(perfile, B), "kept");

    // The popup: a command line gets the tip and 0; a picked entry runs its command.
    const int tips = tip_printf_calls();
    text_setcur(l.v->text, prop_find_item(l.v, id_pack("saveas")));
    EXPECT_EQ(prop_scope_popup(l.v), 0);
    EXPECT_EQ(tip_printf_calls(), tips + 1);
    l.at(B);
    dlganswer::step([] { menu_end(2); });  // "スタイル別にする"
    EXPECT_EQ(prop_scope_popup(l.v), 1);
    EXPECT_EQ(value(perfile, B), "<none>");
    // Other kinds only get the tip.
    HTEXT env = cfg_set_open(0);
    tobj_setint(env, CFGSET_KIND, intptr_t(CFGKIND_ENV));
    List e("str\tAAA\tA\tx\r\n", env);
    EXPECT_EQ(prop_scope_popup(e.v), 1);
    EXPECT_EQ(tip_printf_calls(), tips + 2);
    text_free(env);
    text_free(cur);
    text_free(perfile);
    text_free(set);
}

TEST_F(PropStyle, CommonToTheSetWritesEveryRecordAndSaves) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    ASSERT_NE(cfg_set_records(set, 0), nullptr);
    HTEXT cur = rec_new(), perfile = rec_new();
    const uint32_t F = id_pack("ZZFLAG"), S = id_pack("ZZSIZE");
    rec_settext(perfile, S, "9");
    rec_sethtext(set, PROP_SET_CURRENT, cur);
    rec_sethtext(set, PROP_SET_PERFILE, perfile);
    List l("int\tZZSIZE\tSize(&S)\t17\r\ncheck\tZZFLAG\tFlag\t1\t\tbit:2\r\n", set);
    auto count = [&](const std::string& needle) {
        const std::string f = file("idVIEW.cfg");
        size_t n = 0;
        for (size_t at = f.find(needle); at != std::string::npos; at = f.find(needle, at + 1)) n++;
        return n;
    };
    // Declined: nothing changes.
    l.at(S);
    dlganswer::keys({"n"});
    prop_scope_cmd(l.v, PSCOPE_COMMON);
    EXPECT_EQ(value(perfile, S), "9");
    EXPECT_EQ(count("ZZSIZE"), 0u);
    // Yes: every record but the file header gets the value, the per-file value goes, the file is saved.
    std::string question;
    dlganswer::step([&] {
        HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
        HWND m = pane ? GetDlgItem(pane, 30201) : nullptr;
        if (m && m->view) question = str(m->view->text);
    });
    dlganswer::keys({"y"});
    l.at(S);
    prop_scope_cmd(l.v, PSCOPE_COMMON);
    EXPECT_NE(question.find(u8("現在の「Size」の設定を、すべての") + first_line(tobj_getstr(set, CFGSET_TITLE)) + u8("設定に適用しますか？")),
              std::string::npos)
        << question;
    EXPECT_EQ(value(perfile, S), "<none>");
    const std::string f = file("idVIEW.cfg");
    const size_t all = count("Message-Id: ");
    ASSERT_GE(all, 3u);
    EXPECT_EQ(count("ZZSIZE: 17\r\n"), all - 1) << f;
    // A bit item replaces only its bits of the record's number.
    HTEXT recs = cfg_set_records(set, 0);
    text_rewind(recs);
    std::vector<HTEXT> rs;
    for (bool first = true; HTEXT r = rec_readnext(recs); first = false) {
        if (first) {
            text_free(r);
            continue;
        }
        rec_setint(r, F, 0x11);
        rec_store(recs, r);
        text_free(r);
    }
    dlganswer::keys({"y"});
    l.at(F);
    prop_scope_cmd(l.v, PSCOPE_COMMON);
    EXPECT_EQ(count("ZZFLAG: 21\r\n"), all - 1) << file("idVIEW.cfg");
    text_free(cur);
    text_free(perfile);
    text_free(set);
}

}  // namespace
