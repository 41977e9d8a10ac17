// The settings record dialog on the headless platform in a temporary configuration folder,
// answered by scripted steps inside its modal loop: what OK, Cancel and the extra lines leave
// in the settings files, the lines each kind offers, the section commands, the text dialog of
// templates and the modeless frame bound to a view.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/caret.h"
#include "frame/setup.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/settingsfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/mtimer.h"
#include "ui/prefilter.h"
#include "ui/proplist.h"
#include "ui/livefixture.h"
#include "view/dizaro.h"
#include "view/viewlist.h"

namespace {

constexpr double kSettle = 20;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

void step(std::function<void()> f) { pf::headless()->modalStep(std::move(f), kSettle); }
void key(const std::string& k) {
    step([k] { EXPECT_TRUE(pf::headless()->key(k)) << k; });
}

void rows_of(HWND w, std::vector<HWND>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) out.push_back(c);
        rows_of(c, out);
    }
}
void button(const char* name) {
    const uint32_t id = id_pack(name);
    step([id] {
        std::vector<HWND> rows;
        if (HWND d = dlg_modal_owner()) rows_of(d, rows);
        for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
    });
}

HWND find_id(HWND top, int id) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (p->id == id)
            for (HWND a = p->parent; a; a = a->parent)
                if (a == top) return p;
    return nullptr;
}
HVIEW list_in(HWND frame) {
    HWND w = frame ? find_id(frame, CFGEDIT_ID_LIST) : nullptr;
    return w ? w->view : nullptr;
}
HVIEW list_view() { return list_in(dlg_modal_owner()); }
std::string button_text(HWND frame) {
    HWND w = frame ? find_id(frame, DLG_ID_OKROW) : nullptr;
    return w && w->view ? str(w->view->text) : "<none>";
}

std::string front_title() {
    for (const pf::WindowRecord& w : pf::headless()->windows())
        if (w.visible && w.order == 0) return w.title;
    return "<none>";
}

class CfgEditTest : public uitest::LiveUiTest {
protected:
    std::filesystem::path root, cfg;
    std::vector<std::string> boxes;

    void SetUp() override {
        namespace fs = std::filesystem;
        LiveUiTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-cfgedit-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg = str(c);
        text_free(c);
        for (uint32_t k : {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT, CFGKIND_ENV, CFGKIND_PARA})
            *cfg_dialog_caret_memory(k) = 0;
        app_apply_settings_clear();
        msgbox_capture(&boxes);
        HWND main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        cfg_flush_changes();  // nothing queued survives the test
        win_mtimer_window = nullptr;  // the saved file started the main timer window
        win_prefilter_keyinput = 0;   // the scripted keys were the last input
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    std::string file(const char* name) { return slurp(cfg / name); }
    // The "system" program settings, where dialogs keep their placement.
    std::string prog_settings() {
        for (auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().filename() == "idprop.cfg") return slurp(e.path());
        return "<none>";
    }
};

const uint32_t TAB = id_pack("TAB");

// The record of the kind under the ID in its settings file, read afresh.
HTEXT stored(uint32_t kind, const RECID& id) {
    HTEXT set = cfg_set_open(kind);
    HTEXT rec = cfg_rec_get(set, &id, CFGGET_NOSTD);
    text_free(set);
    return rec;
}

RECID msgid(HTEXT rec) {
    RECID id{};
    rec_getmsgid(rec, nullptr, &id);
    return id;
}

// Moves the list caret to the item, as the arrow keys would.
void caret_to(uint32_t item) {
    step([item] {
        HVIEW v = list_view();
        ASSERT_TRUE(v);
        ASSERT_TRUE(prop_goto_item(v, item));
    });
}

TEST_F(CfgEditTest, OkStoresTheViewStyleAndCancelLeavesEverything) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const RECID id = msgid(rec);
    const std::string file_before = file("idVIEW.cfg");
    ASSERT_FALSE(file_before.empty());

    // Cancel after a change: nothing saved, no line remembered, no placement written.
    step([] { prop_set_int(list_view(), TAB, 4); });
    caret_to(TAB);
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_TRUE(file("idVIEW.cfg") == file_before);
    EXPECT_EQ(*cfg_dialog_caret_memory(CFGKIND_VIEW), 0);
    EXPECT_STREQ(cfg_pending_changes(), "");
    EXPECT_EQ(prog_settings(), "<none>");

    int32_t line = -1;
    step([] { prop_set_int(list_view(), TAB, 4); });
    caret_to(TAB);
    step([&] { line = list_view()->caretdisp; });
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_OK);
    HTEXT now = stored(CFGKIND_VIEW, id);
    ASSERT_TRUE(now);
    EXPECT_EQ(rec_getint(now, TAB), 4);
    text_free(now);
    // The change goes out to the views that use the record; the line and place are kept.
    char buf[REC_IDFORMLEN];
    EXPECT_NE(std::string(cfg_pending_changes()).find(rec_idformat(&id, buf)), std::string::npos);
    EXPECT_GT(line, 0);
    EXPECT_EQ(*cfg_dialog_caret_memory(CFGKIND_VIEW), line);
    char name[16];
    EXPECT_NE(prog_settings().find(std::string(id_name(844504, name)) + ": "), std::string::npos) << prog_settings();

    // Reopened on the remembered line.
    int32_t reopened = -1;
    step([&] { reopened = list_view()->caretdisp; });
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_EQ(reopened, line);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(rec);
    text_free(set);
}

}  // namespace

namespace {

// Replaces the text of the focused view (the name prompt's field).
void type_over(const std::string& s) {
    step([s] {
        HWND f = GetFocus();
        ASSERT_TRUE(f && f->view && f->view->text);
        HTEXT t = f->view->text;
        text_setcur(t, 0);
        text_delete(t, text_len(t));
        text_insbytes(t, s.data(), int64_t(s.size()));
    });
}

bool has_line(const std::string& row, const char* name) {
    const std::string n = std::string("\n") + name + "\t";
    return ("\n" + row).find(n) != std::string::npos;
}

// Moving on to the list keeps what was edited: the list dialog shows the record as it is now.
TEST_F(CfgEditTest, MainteEndsTheDialogWithItsCommandKeepingTheEdit) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const RECID id = msgid(rec);
    step([] { prop_set_int(list_view(), TAB, 2); });
    button("MAINTE");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_MAINTE);
    EXPECT_EQ(uint32_t(CFGCMD_MAINTE), id_pack("MAINTE"));
    HTEXT now = stored(CFGKIND_VIEW, id);
    EXPECT_EQ(rec_getint(now, TAB), 2);
    text_free(now);
    text_free(rec);
    text_free(set);
}

TEST_F(CfgEditTest, SaveAsRefusesAPeriodNameThenAppendsTheRecord) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const RECID std = msgid(rec);
    step([] { prop_set_int(list_view(), TAB, 2); });
    button("saveas");
    type_over(".x");
    key("Return");
    type_over("Mine");
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_SAVEAS);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], sj("ピリオドで始まる名前は指定できないので、変更してください。"));
    // The new record carries the edited value under a new ID; the standard one is untouched.
    const char* picked = tobj_getstr(set, CFGEDIT_PICKED);
    ASSERT_TRUE(picked);
    RECID id{};
    ASSERT_TRUE(rec_idparse(&id, picked));
    EXPECT_NE(rec_idcmp(&id, &std), 0);
    HTEXT made = stored(CFGKIND_VIEW, id);
    ASSERT_TRUE(made);
    EXPECT_EQ(std::string(rec_gethdrtext(made, REC_HDR_SUBJECT)).substr(0, 4), "Mine");
    EXPECT_EQ(rec_getint(made, TAB), 2);
    HTEXT orig = stored(CFGKIND_VIEW, std);
    EXPECT_EQ(rec_getint(orig, TAB), 8);
    text_free(orig);
    text_free(made);

    // A cancelled prompt leaves the dialog open and adds nothing.
    const std::string before = file("idVIEW.cfg");
    button("saveas");
    key("Escape");
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_TRUE(file("idVIEW.cfg") == before);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(rec);
    text_free(set);
}

TEST_F(CfgEditTest, ASearchSetOffersFilterLinesOnlyAndFilterEndsIt) {
    HTEXT set = cfg_set_open(CFGKIND_SEARCH);
    RECID id;
    HTEXT rec = cfg_rec_make(rec_idnew(&id), "cond");
    std::string row, title;
    step([&] {
        row = u8(button_text(dlg_modal_owner()));
        title = front_title();
    });
    button("FILTER");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_FILTER);
    EXPECT_EQ(title, "高度な検索指定");
    for (const char* absent : {"saveas", "MAINTE", "OPEN", "INIT", "NEW", "NEWCPY", "HELP"})
        EXPECT_FALSE(has_line(row, absent)) << absent << "\n" << row;
    // Condition sections: AND and OR, then delete, move and the level moves.
    EXPECT_NE(row.find("FILTER\t絞り込み(&F)\t指定条件で絞り込みを実行します\n"
                       "FILTEX\t絞込の解除(&0)\t絞り込みを解除します\n"
                       "STD\t通常検索(&S) >>\t標準の検索ダイアログへ移行します\n--\n"
                       "NEWAND\tAND条件を追加(&A)\nNEWOR\tOR条件を追加(&W)\n"
                       "DELETE\t削除(&X)\t見出しを削除します\n"
                       "--\nMOVEU\t↑上へ (&1)\t見出しの順番を１つ上げます\n"
                       "MOVED\t↓下へ (&2)\t見出しの順番を１つ下げます\n"
                       "MOVEL\t←左へ (&3)\t見出しレベルを１つ上げます\n"
                       "MOVER\t→右へ (&4)\t見出しレベルを１つ下げます\n"),
              std::string::npos)
        << row;
    text_free(rec);
    text_free(set);
}

TEST_F(CfgEditTest, PrintTitleMarksOnlyTheStandardRecord) {
    HTEXT set = cfg_set_open(CFGKIND_PRINT);
    HTEXT stdrec = cfg_rec_get(set, nullptr, 0);
    ASSERT_TRUE(stdrec);
    RECID id;
    HTEXT other = cfg_rec_make(rec_idnew(&id), "Mine");
    ASSERT_TRUE(cfg_set_add_record(set, other));
    std::string t1, t2;
    step([&] { t1 = front_title(); });
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, stdrec, 0), 0);
    step([&] { t2 = front_title(); });
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, other, 0), 0);
    EXPECT_EQ(t1, "印刷 - [標準] " + u8(cfg_rec_title(stdrec)).substr(0, u8(cfg_rec_title(stdrec)).find_first_of("\r\n")));
    EXPECT_EQ(t2, "印刷 - Mine");
    text_free(other);
    text_free(stdrec);
    text_free(set);
}

TEST_F(CfgEditTest, EmbeddedUseSavesNothingButCommits) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const std::string before = file("idVIEW.cfg");
    std::string row;
    step([&] {
        row = button_text(dlg_modal_owner());
        prop_set_int(list_view(), TAB, 4);
    });
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, rec, CFGEDIT_EMBEDDED), CFGCMD_OK);
    for (const char* absent : {"saveas", "MAINTE", "OPEN", "INIT"}) EXPECT_FALSE(has_line(row, absent)) << absent;
    EXPECT_TRUE(file("idVIEW.cfg") == before);
    EXPECT_STREQ(cfg_pending_changes(), "");
    EXPECT_EQ(*cfg_dialog_caret_memory(CFGKIND_VIEW), 0);
    // The commit stored the value into the record the caller holds.
    EXPECT_EQ(rec_getint(rec, TAB), 4);
    text_free(rec);
    text_free(set);
}

// The ID and value of the first check box item of the list.
std::pair<uint32_t, std::string> first_check(HVIEW v) {
    const std::string s = str(v->text);
    for (size_t at = 0; at < s.size();) {
        size_t e = s.find('\n', at);
        std::string line = s.substr(at, (e == std::string::npos ? s.size() : e) - at);
        at = e == std::string::npos ? s.size() : e + 1;
        if (line.rfind("check\t", 0) != 0) continue;
        const size_t a = line.find('\t') + 1, b = line.find('\t', a), c = line.find('\t', b + 1);
        const size_t d = line.find_first_of("\t\r", c + 1);
        return {id_ofstr(line.substr(a, b - a).c_str()), line.substr(c + 1, d - c - 1)};
    }
    return {0, ""};
}

TEST_F(CfgEditTest, EnvironmentIsAppliedUnlessKept) {
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        app_apply_settings_clear();
        HTEXT set = cfg_set_open(CFGKIND_ENV);
        HTEXT rec = cfg_rec_get(set, nullptr, 0);
        ASSERT_TRUE(rec);
        const RECID id = msgid(rec);
        uint32_t item = 0;
        int32_t flipped = 0;
        step([&] {
            auto [i, v] = first_check(list_view());
            item = i;
            flipped = v == "1" ? 0 : 1;
            prop_set_int(list_view(), item, flipped);
        });
        key("Return");
        EXPECT_EQ(cfg_edit_dialog(set, rec, keep ? CFGEDIT_KEEP : 0), CFGCMD_OK);
        ASSERT_NE(item, 0u);
        HTEXT now = stored(CFGKIND_ENV, id);
        ASSERT_TRUE(now);
        EXPECT_EQ(rec_getint(now, item), flipped);
        EXPECT_EQ(app_apply_settings_count(), keep ? 0 : 1);
        text_free(now);
        text_free(rec);
        text_free(set);
    }
}

}  // namespace
namespace {

// A set of sectioned records of one string item, each section a heading "." + "<S1>".
constexpr char kSectionItems[] = "str\tS1\tName\r\n";
const uint32_t S1 = id_pack("S1");

HTEXT section_set(int mode) {
    HTEXT set = cfg_set_open(0);
    tobj_setptr(set, CFGSET_ITEMS, kSectionItems);
    tobj_setint(set, CFGSET_SECTIONS, mode);
    tobj_setstr(set, CFGSET_COLUMNS, "<S1>");
    return set;
}

// The sections of the list as "level value" words, e.g. "1a 2b".
std::string sections(HVIEW v) {
    const std::string s = str(v->text);
    std::string out;
    size_t at = 0;
    while (at < s.size()) {
        size_t e = s.find('\n', at);
        std::string line = s.substr(at, (e == std::string::npos ? s.size() : e) - at);
        at = e == std::string::npos ? s.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '.') {
            out += (out.empty() ? "" : " ") + std::to_string(line.find_first_not_of('.'));
        } else if (line.rfind("str\tS1\t", 0) == 0) {
            // An inserted section holds the item lines as the set describes them, no value yet.
            const size_t v0 = line.find('\t', 7);
            if (out.empty()) out = "-";  // an item outside any section
            if (v0 != std::string::npos) out += line.substr(v0 + 1, line.find('\t', v0 + 1) - v0 - 1);
        }
    }
    return out;
}

// The caret to the item of section n (from 0).
void caret_to_section(HVIEW v, int n) {
    const std::string s = str(v->text);
    size_t at = 0;
    for (int seen = -1; at < s.size(); at = s.find('\n', at) + 1) {
        if (s[at] == '.' && ++seen == n) break;
        if (s.find('\n', at) == std::string::npos) return;
    }
    at = s.find('\n', at) + 1;
    text_setcur(v->text, int64_t(at));
    caret_sync(v);
}

// The value of the item under the caret ("" for an item without a value field yet).
std::string cur_value(HVIEW v) {
    if (uint32_t(prop_cur_int(v, PROPK_ID)) != S1) return "<none>";
    const char* p = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE));
    return p ? std::string(p, std::strcspn(p, "\t\r\n")) : "";
}

TEST_F(CfgEditTest, SectionCommandsMoveCopyDeleteAndRelevelHeadings) {
    struct Case {
        int mode;
        int section;      // the caret's section; -1: a list without headings
        const char* cmd;
        const char* after;
        const char* caret;  // the value of the item the caret ends on
    };
    const Case cases[] = {
        {1, 1, "MOVEU", "1b 1a 1c", "b"},
        {1, 0, "MOVEU", "1a 1b 1c", "a"},  // the first stays
        {1, 0, "MOVED", "1b 1a 1c", "a"},
        {1, 1, "MOVED", "1a 1c 1b", "b"},
        {1, 2, "MOVED", "1a 1b 1c", "c"},  // the last stays
        {1, 1, "DELETE", "1a 1c", "c"},
        {1, 1, "NEWCPY", "1a 1b 1b 1c", "b"},
        {1, 0, "NEW", "1a 1 1b 1c", ""},
        {2, 1, "MOVER", "1a 2b 1c", "b"},
        {2, 1, "MOVEL", "1a 1b 1c", "b"},  // level 1 stays
        {2, 0, "NEWOR", "1a 1 1b 1c", ""},   // an alternative beside the condition
        {2, 0, "NEWAND", "1a 2 1b 1c", ""},  // a further condition under it
        {1, -1, "NEW", "-a 1", ""},
        {2, -1, "NEWOR", "-a 1", ""},
        {1, -1, "DELETE", "-a", "a"},
        {1, -1, "MOVED", "-a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " on " + std::to_string(c.section) + " mode " + std::to_string(c.mode));
        HTEXT set = section_set(c.mode);
        RECID id;
        HTEXT rec = cfg_rec_make(rec_idnew(&id), "rules");
        rec_setbody(rec, "S1=\"a\" \r\nS1=\"b\" \r\nS1=\"c\" \r\n");
        std::string before, after, caret;
        step([&] {
            HVIEW v = list_view();
            if (c.section < 0) {
                // Only an item, no heading above it.
                text_setcur(v->text, 0);
                text_delete(v->text, text_len(v->text));
                const std::string line = "str\tS1\tName\ta\t\r\n";
                text_insbytes(v->text, line.data(), int64_t(line.size()));
                text_setcur(v->text, 0);
                caret_sync(v);
            } else {
                caret_to_section(v, c.section);
            }
            before = sections(v);
        });
        button(c.cmd);
        step([&] {
            after = sections(list_view());
            caret = cur_value(list_view());
        });
        key("Escape");
        EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
        EXPECT_EQ(before, c.section < 0 ? "-a" : "1a 1b 1c");
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(caret, c.caret);
        text_free(rec);
        text_free(set);
    }
}

// A heading at the deepest level stays there; the insert table of heading steps.
TEST_F(CfgEditTest, SectionStepFindsHeadingsAndStopsAtTheEnds) {
    HTEXT t = text_newstr(".a\r\nx\r\n..b\r\ny\r\n.c\r\n");
    text_setcur(t, 4);  // on "x"
    EXPECT_EQ(cfg_section_step(t, 0), 1);
    EXPECT_EQ(text_getcur(t), 7);
    EXPECT_EQ(cfg_section_step(t, 0), 1);
    EXPECT_EQ(text_getcur(t), 15);
    EXPECT_EQ(cfg_section_step(t, 0), 0);
    EXPECT_EQ(text_getcur(t), text_len(t));
    EXPECT_EQ(cfg_section_step(t, 1), 1);
    EXPECT_EQ(text_getcur(t), 15);
    text_setcur(t, 7);
    EXPECT_EQ(cfg_section_step(t, 1), 1);
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_EQ(cfg_section_step(t, 1), 0);
    EXPECT_EQ(text_getcur(t), 0);
    text_free(t);

    HTEXT set = section_set(2);
    RECID id;
    HTEXT rec = cfg_rec_make(rec_idnew(&id), "rules");
    rec_setbody(rec, "S1=\"a\" \r\n");
    std::string after;
    step([&] {
        HVIEW v = list_view();
        const std::string deep = std::string(99, '.') + "<S1>";
        text_setcur(v->text, 0);
        const int64_t eol = int64_t(str(v->text).find('\r'));
        text_delete(v->text, eol);
        text_insbytes(v->text, deep.data(), int64_t(deep.size()));
        caret_to_section(v, 0);
    });
    button("MOVER");
    step([&] { after = sections(list_view()); });
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_EQ(after, "99a");
    text_free(rec);
    text_free(set);
}

}  // namespace

namespace {

void post_command(uint32_t id) {
    step([id] { PostMessage(dlg_modal_owner(), WM_DOCOMMAND, id, 0); });
}

// A kind without item lines is edited as text; a template's menu inserts its placeholders at
// the cursor and OK replaces the body.
TEST_F(CfgEditTest, TemplateTextDialogInsertsPlaceholders) {
    HTEXT set = cfg_set_open(CFGKIND_TEMPLATE);
    RECID id;
    HTEXT rec = cfg_rec_make(rec_idnew(&id), "tpl");
    rec_setbody(rec, "Hi");
    std::string row, title;
    step([&] {
        row = u8(button_text(dlg_modal_owner()));
        title = front_title();
    });
    for (const char* cmd : {"DATE", "FROM", "NAME2", "QUOTE", "BODY", "LF"}) post_command(id_pack(cmd));
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), CFGCMD_OK);
    EXPECT_EQ(title, "テンプレート");
    EXPECT_NE(row.find("LF\t改行(&M)\n.挿入(&I)\nDATE\t日付(&U)\n"), std::string::npos) << row;
    EXPECT_NE(row.find("QUOTE\t本文の引用(&Q)\nBODY\t本文(&B)\n--\nFROM\tFROM(&F)\nMID\tメッセージID(&M)\n.END\n"),
              std::string::npos)
        << row;
    HTEXT body = rec_getbody(rec);
    char text[16];
    const std::string t = std::string("<") + static_cast<char*>(str_lower(id_name(940484, text))) + ">";
    EXPECT_EQ(str(body), "<date><org from><org name><quote>" + t + "</quote>" + t + "\r\nHi\r\n");
    text_free(body);

    // Cancel keeps the body.
    post_command(id_pack("CURSOR"));
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    body = rec_getbody(rec);
    EXPECT_EQ(str(body).substr(0, 6), "<date>");
    text_free(body);
    text_free(rec);
    text_free(set);
}

class CfgEditModelessTest : public CfgEditTest {
protected:
    HVIEW bound = nullptr, other = nullptr;
    void SetUp() override {
        CfgEditTest::SetUp();
        bound = fake_view();
        other = fake_view();
    }
    void TearDown() override {
        for (HVIEW v : {bound, other}) {
            text_free(v->stylechoice);
            text_free(v->previewset);
            mem_free(v);
        }
        CfgEditTest::TearDown();
    }
    static HVIEW fake_view() {
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->stylechoice = text_new();
        return v;
    }
    void settle() {
        for (int i = 0; i < 5; i++) {
            mac_drain_queue();
            pf::headless()->advance(20);
        }
    }
};

TEST_F(CfgEditModelessTest, StaysOpenBesideTheViewAndAppliesWhenClosedWithOk) {
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, bound);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const RECID id = msgid(rec);
    HWND frame = reinterpret_cast<HWND>(cfg_edit_dialog(set, rec, CFGEDIT_MODELESS));
    ASSERT_TRUE(frame && IsWindow(frame));
    EXPECT_TRUE(bound->viewflags & 0x10);
    EXPECT_FALSE(other->viewflags & 0x10);

    // The guards against a second dialog: the messages, the dialog stays as it is.
    SendMessage(frame, WM_ASYNCNOTIFY, 572240, 0);
    SendMessage(frame, WM_ASYNCNOTIFY, 720770, reinterpret_cast<int64_t>(other));
    SendMessage(frame, WM_ASYNCNOTIFY, 720770, reinterpret_cast<int64_t>(bound));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], sj("設定ダイアログがオープン中です。\n閉じてから再実行してください。"));
    EXPECT_EQ(boxes[1], sj("他文書の設定ダイアログがオープン中です。\n閉じてから再実行してください。"));
    EXPECT_TRUE(IsWindow(frame));

    HVIEW list = list_in(frame);
    ASSERT_TRUE(list);
    prop_set_int(list, TAB, 2);
    PostMessage(frame, WM_DOCOMMAND, CFGCMD_OK, 0);
    settle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(bound->viewflags & 0x10);
    HTEXT now = stored(CFGKIND_VIEW, id);
    ASSERT_TRUE(now);
    EXPECT_EQ(rec_getint(now, TAB), 2);
    text_free(now);
    text_free(rec);
    text_free(set);
}

TEST_F(CfgEditModelessTest, ClosingTheWindowCancelsAndClosingTheViewClosesTheDialog) {
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, bound);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    const std::string before = file("idVIEW.cfg");

    HWND frame = reinterpret_cast<HWND>(cfg_edit_dialog(set, rec, CFGEDIT_MODELESS));
    ASSERT_TRUE(frame);
    prop_set_int(list_in(frame), TAB, 2);
    PostMessage(frame, WM_CLOSE, 0, 0);  // the window's close button
    settle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(bound->viewflags & 0x10);
    EXPECT_TRUE(file("idVIEW.cfg") == before);

    frame = reinterpret_cast<HWND>(cfg_edit_dialog(set, rec, CFGEDIT_MODELESS));
    ASSERT_TRUE(frame);
    bound->previewset = text_newstr("preview");
    SendMessage(frame, WM_ASYNCNOTIFY, 5618849, reinterpret_cast<int64_t>(other));  // another view closing
    settle();
    EXPECT_TRUE(IsWindow(frame));
    SendMessage(frame, WM_ASYNCNOTIFY, 5618849, reinterpret_cast<int64_t>(bound));
    settle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(bound->viewflags & 0x10);
    EXPECT_EQ(bound->previewset, nullptr);
    EXPECT_EQ(tobj_getptr(set, CFGSET_VIEW), nullptr);
    EXPECT_TRUE(file("idVIEW.cfg") == before);
    text_free(rec);
    text_free(set);
}

}  // namespace

namespace {

// Which extra lines each kind's dialog offers.
TEST_F(CfgEditTest, EachKindOffersItsLines) {
    struct Case {
        uint32_t kind;
        bool save, mainte, openinit, help;
    };
    const Case cases[] = {
        {CFGKIND_FILE, true, true, true, false},  {CFGKIND_VIEW, true, true, true, false},
        {CFGKIND_COLOR, true, true, true, true},  {CFGKIND_PRINT, true, true, true, false},
        {CFGKIND_ENV, true, true, false, false},  {CFGKIND_PARA, true, true, true, false},
        {CFGKIND_SEARCH, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HTEXT set = cfg_set_open(c.kind);
        RECID id;
        HTEXT rec = cfg_rec_make(rec_idnew(&id), "r");
        std::string row;
        bool preview = false;
        step([&] {
            row = u8(button_text(dlg_modal_owner()));
            preview = find_id(dlg_modal_owner(), CFGEDIT_ID_PREVIEW) && find_id(dlg_modal_owner(), CFGEDIT_ID_PAGE);
        });
        key("Escape");
        EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
        EXPECT_EQ(row.rfind("OK(b)\tOK\n--\nCANCEL\tキャンセル\n--\n", 0), 0u) << row;
        EXPECT_EQ(has_line(row, "saveas"), c.save) << row;
        EXPECT_EQ(row.find("--\nMAINTE\t設定の一覧へ(&Y) >>\t設定の一覧ダイアログへ移行します\n") != std::string::npos,
                  c.mainte)
            << row;
        EXPECT_EQ(row.find("OPEN\t開く\nINIT\t初期化\n") != std::string::npos, c.openinit) << row;
        EXPECT_EQ(row.find("--\nHELP\tヘルプ\n") != std::string::npos, c.help) << row;
        // Only a print layout shows its page beside the list.
        EXPECT_EQ(preview, c.kind == CFGKIND_PRINT);
        text_free(rec);
        text_free(set);
    }
}

// Copy puts the list's values on the pasteboard; a paste shows them in another record's
// dialog, and OK stores them into that record, under its own ID.
TEST_F(CfgEditTest, CopyAndPasteCarryValuesBetweenRecords) {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT std = cfg_rec_get(set, nullptr, 0);
    RECID id;
    HTEXT other = cfg_rec_make(rec_idnew(&id), "Other");
    ASSERT_TRUE(cfg_set_add_record(set, other));
    step([] { prop_set_int(list_view(), TAB, 3); });
    post_command(CFGCMD_COPY);
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, std, 0), 0);

    int32_t shown = 0;
    post_command(CFGCMD_PASTE);
    step([&] { shown = prop_get_int(list_view(), TAB); });
    key("Return");
    EXPECT_EQ(cfg_edit_dialog(set, other, 0), CFGCMD_OK);
    EXPECT_EQ(shown, 3);
    HTEXT now = stored(CFGKIND_VIEW, id);
    ASSERT_TRUE(now);
    EXPECT_EQ(rec_getint(now, TAB), 3);
    EXPECT_EQ(std::string(rec_gethdrtext(now, REC_HDR_SUBJECT)).substr(0, 5), "Other");
    text_free(now);
    now = stored(CFGKIND_VIEW, msgid(std));
    EXPECT_EQ(rec_getint(now, TAB), 8);
    text_free(now);
    text_free(other);
    text_free(std);
    text_free(set);
}

}  // namespace

namespace {

// Outside a search set FILTER filters the list and the dialog stays; the set's start line
// wins over the kind's remembered one.
TEST_F(CfgEditTest, FilterStaysOpenOutsideSearchAndTheSetsStartLineWins) {
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, nullptr);
    HTEXT rec = cfg_rec_get(set, nullptr, 0);
    *cfg_dialog_caret_memory(CFGKIND_VIEW) = 3;
    tobj_setint(set, CFGEDIT_STARTLINE, 6);
    int32_t line = -1;
    step([&] { line = list_view()->caretdisp; });
    button("FILTER");
    key("Escape");
    EXPECT_EQ(cfg_edit_dialog(set, rec, 0), 0);
    EXPECT_EQ(line, 6);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    text_free(rec);
    text_free(set);
}

}  // namespace
