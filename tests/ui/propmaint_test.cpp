// The maintenance of a settings list's style records on the headless platform with a
// temporary configuration folder: new records, save-as, removal and the records that stay,
// the name dialog, saving at OK with the update question answered each way, the clear-style
// tables, the record comparison, and the list's sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "dlganswer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "livefixture.h"
#include "markup/styleview.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/presetview.h"
#include "tests/base/tmphome.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/propmaint.h"
#include "ui/proplist.h"
#include "platform/headless.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

using namespace uitest;
namespace fs = std::filesystem;

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string field(HTEXT rec, uint32_t key) {
    const char* p = rec ? rec_gettext(rec, key) : nullptr;
    return p ? std::string(p, std::strcspn(p, "\r\n")) : "<none>";
}

std::string subject(HTEXT rec) {
    const char* p = rec ? rec_gethdrtext(rec, REC_HDR_SUBJECT) : nullptr;
    return p ? std::string(p, std::strcspn(p, "\r\n")) : "<none>";
}

RECID id_of(HTEXT rec) {
    RECID id{};
    rec_getmsgid(rec, nullptr, &id);
    return id;
}

bool same(const RECID& a, const RECID& b) { return rec_idcmp(&a, &b) == 0; }

// Internal-code (Shift-JIS) texts of the messages.
const std::string kNoRemove =
    "\x95W\x8F\x80\x82\xCC\x83X\x83^\x83" "C\x83\x8B\x82\xCD\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
const std::string kNoPeriod =
    "\x83s\x83\x8A\x83I\x83h\x82\xC5\x8En\x82\xDC\x82\xE9\x96\xBC\x91O\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB"
    "\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81" "A\x95\xCF\x8DX\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";

constexpr uint32_t FONT = 299900, COLOR = 207179444, SPACE = 27729733;
constexpr uint32_t CMD_NEW = 18347, CMD_SAVEAS = 1151569927, CMD_REMOVE = 1097416013;

// The name field of the innermost dialog.
HVIEW name_field() {
    HWND pane = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
    HWND f = pane ? GetDlgItem(pane, 30200) : nullptr;
    return f ? f->view : nullptr;
}

// Answers the next name dialog with the name (Return) and notes what it showed.
void answer_name(const std::string& name, std::vector<std::string>* shown = nullptr) {
    dlganswer::step([name, shown] {
        HVIEW f = name_field();
        ASSERT_TRUE(f);
        if (shown) shown->push_back(str(f->text));
        text_clear(f->text);
        text_addtext(f->text, name.c_str());
    });
    dlganswer::keys({"Return"});
}

class PropMaintTest : public LiveUiTest {
protected:
    fs::path root;
    HWND dialog = nullptr, dpane = nullptr;
    HVIEW list = nullptr;
    HTEXT set = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("maint");
        ASSERT_FALSE(root.empty());
        dialog = frame();
        SetWindowPos(dialog, nullptr, 100, 200, 500, 400, SWP_NOZORDER);
        ShowWindow(dialog, 5);
        dpane = pane(dialog, 0, 0, 500, 400);
        set = cfg_set_open(CFGKIND_VIEW);
        ASSERT_TRUE(set);
        ASSERT_TRUE(cfg_set_records(set, CFGREC_KEEPOPEN));
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        if (list && IsWindow(list->hwnd)) view_destroy(list);
        text_free(set);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }

    // The set's current record: a copy of the stored one of the ID (null: the standard one).
    HTEXT use_record(HTEXT s, const RECID* id) {
        HTEXT rec = cfg_rec_get(s, id, 0);
        rec_sethtext(s, PROP_SET_CURRENT, rec);
        text_free(rec);
        return prop_current_record(s);
    }
    // A settings list of lines whose "%p" stand for their set, loaded.
    HVIEW open_list(const std::string& lines, std::vector<HTEXT> sets) {
        std::string s;
        size_t n = 0;
        for (size_t at = 0;;) {
            size_t p = lines.find("%p", at);
            s += lines.substr(at, p == std::string::npos ? std::string::npos : p - at);
            if (p == std::string::npos) break;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(sets[std::min(n++, sets.size() - 1)]));
            s += buf;
            at = p + 2;
        }
        HTEXT t = text_newstr(s.c_str());
        list = view_create(t, dpane, 0x164002F, 30200, 0);
        text_free(t);
        if (!list) return nullptr;
        list->kind = int32_t(VIEWKIND_PROPLIST);
        prop_load(list);
        return list;
    }
    // The value of the list's item line of the ID.
    std::string value(uint32_t id) {
        int64_t at = prop_find_item(list, id);
        if (at < 0) return "<none>";
        std::string s = str(list->text);
        std::string line = s.substr(size_t(at), s.find('\r', size_t(at)) - size_t(at));
        std::vector<std::string> f;
        std::stringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        return f.size() >= 4 ? f[3] : "<none>";
    }
    // The "Subject" of every record of the view-style file, in file order.
    static std::string file_path() {
        HTEXT p = cfg_file_path(CFGKIND_VIEW, CFGFILE_CFG);
        std::string s = str(p);
        text_free(p);
        return s;
    }
    std::vector<std::string> file_subjects() {
        std::string name = fs::path(file_path()).filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(name, "idview.cfg");  // the file names of the store spell the kind in capitals
        std::ifstream in(file_path(), std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Subject: ", 0) == 0) out.push_back(line.substr(9, line.find('\r') - 9));
        return out;
    }
    // The record of the view-style file named `name`, read back from the disk.
    HTEXT file_record(const std::string& name) {
        HTEXT disk = text_new();
        std::ifstream in(file_path(), std::ios::binary);
        std::stringstream b;
        b << in.rdbuf();
        text_addtext(disk, b.str().c_str());
        HTEXT rec = rec_findbyfield(disk, "Subject:", name.c_str(), REC_FINDSTR);
        text_free(disk);
        return rec;
    }
    void caret_to(uint32_t id) { ASSERT_EQ(prop_goto_item(list, id), 1); }
};

const char* const kViewLines =
    "str\tFONT\tFont\t\tprp:%p\r\n"
    "cmd\tNEW\tNew\t\tprp:%p\r\n";

std::string font_lines() {
    char name[16];
    std::string lines = kViewLines;
    lines.replace(lines.find("FONT"), 4, id_name(FONT, name));
    return lines;
}

// ---- The name dialog ----

TEST_F(PropMaintTest, NameDialogRefusesALeadingPeriodAndKeepsTheNameOnCancel) {
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    HTEXT rec = rec_new();
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "old");
    std::vector<std::string> shown;
    answer_name(".x", &shown);
    answer_name("new", &shown);
    EXPECT_EQ(prop_name_dialog(rec), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"old", ".x"}));  // asked again on what was refused
    EXPECT_EQ(boxes, std::vector<std::string>{kNoPeriod});
    EXPECT_EQ(subject(rec), "new");

    dlganswer::step([] { text_addtext(name_field()->text, "x"); });
    dlganswer::keys({"Escape"});
    EXPECT_EQ(prop_name_dialog(rec), 0);
    EXPECT_EQ(subject(rec), "new");
    text_free(rec);
}

// ---- Command lines ----

TEST_F(PropMaintTest, NewAppendsAFactoryRecordLastAndTheListShowsIt) {
    HTEXT cur = use_record(set, nullptr);
    rec_settext(cur, FONT, "Before");
    open_list(font_lines(), {set});
    ASSERT_EQ(value(FONT), "Before");
    const std::vector<std::string> before = file_subjects();
    ASSERT_FALSE(before.empty());

    // Cancelled: nothing changes.
    dlganswer::keys({"Escape"});
    caret_to(CMD_NEW);
    prop_settings_cmd(list, CMD_NEW);
    EXPECT_EQ(file_subjects(), before);
    EXPECT_EQ(value(FONT), "Before");

    answer_name("Mine");
    caret_to(CMD_NEW);
    prop_settings_cmd(list, CMD_NEW);
    std::vector<std::string> after = before;
    after.push_back("Mine");
    EXPECT_EQ(file_subjects(), after);
    HTEXT factory = rec_new();
    style_view_defaults(factory);
    HTEXT stored = file_record("Mine");
    ASSERT_TRUE(stored);
    EXPECT_EQ(field(stored, FONT), field(factory, FONT));
    EXPECT_EQ(field(stored, COLOR), field(factory, COLOR));
    // The current record is the new one, and the list shows its values.
    EXPECT_EQ(subject(prop_current_record(set)), "Mine");
    EXPECT_TRUE(same(id_of(prop_current_record(set)), id_of(stored)));
    EXPECT_EQ(value(FONT), field(factory, FONT));
    text_free(stored);
    text_free(factory);
}

TEST_F(PropMaintTest, SaveAsOnTheStandardStyleStartsFromTheCommonRecord) {
    HTEXT cur = use_record(set, nullptr);
    rec_settext(cur, FONT, "Standard");
    rec_setint(cur, SPACE, 7);
    HTEXT common = rec_new();
    rec_settext(common, FONT, "Common");
    rec_setint(common, COLOR, 99);
    rec_sethtext(set, PROP_SET_COMMON, common);
    text_free(common);
    open_list(font_lines(), {set});
    answer_name("Copy");
    caret_to(CMD_NEW);
    prop_settings_cmd(list, CMD_SAVEAS);
    HTEXT stored = file_record("Copy");
    ASSERT_TRUE(stored);
    EXPECT_EQ(field(stored, FONT), "Common");
    EXPECT_EQ(rec_getint(stored, COLOR), 99);
    EXPECT_FALSE(rec_has(stored, SPACE));  // nothing of the standard record's body
    EXPECT_EQ(subject(prop_current_record(set)), "Copy");
    RECID std{};
    EXPECT_FALSE(same(id_of(prop_current_record(set)), *cfg_std_recid(set, &std)));
    text_free(stored);
}

TEST_F(PropMaintTest, RemoveShowsTheStandardRecordAndTheFileLacksTheRemovedOne) {
    answer_name("Gone");
    HTEXT cur = use_record(set, nullptr);
    rec_settext(cur, FONT, "Std");
    open_list(font_lines(), {set});
    caret_to(CMD_NEW);
    prop_settings_cmd(list, CMD_NEW);
    ASSERT_EQ(subject(prop_current_record(set)), "Gone");
    const RECID gone = id_of(prop_current_record(set));

    std::string asked;
    dlganswer::step([&] {
        HWND p = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
        HWND m = p ? GetDlgItem(p, 30201) : nullptr;
        asked = m && m->view ? str(m->view->text) : "<none>";
    });
    dlganswer::keys({"y"});
    caret_to(CMD_NEW);
    prop_settings_cmd(list, CMD_REMOVE);
    // "%csスタイルを削除しますか？" with the record's name.
    EXPECT_NE(asked.find("Gone\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C"), std::string::npos) << asked;
    const std::vector<std::string> names = file_subjects();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Gone"), 0);
    HTEXT records = cfg_set_records(set, CFGREC_RELOAD);
    EXPECT_EQ(rec_findbyid(records, &gone), nullptr);
    RECID std{};
    EXPECT_TRUE(same(id_of(prop_current_record(set)), *cfg_std_recid(set, &std)));
    HTEXT standard = cfg_rec_get(set, nullptr, 0);
    EXPECT_EQ(value(FONT), field(standard, FONT));
    text_free(standard);
}

TEST_F(PropMaintTest, TheStandardRecordAndTheControlStyleAreNeverRemoved) {
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    for (const RECID* id : {static_cast<const RECID*>(nullptr), &style_view_control_id}) {
        SCOPED_TRACE(id ? "control" : "standard");
        boxes.clear();
        HTEXT cur = use_record(set, id);
        ASSERT_TRUE(cur);
        const RECID kept = id_of(cur);
        open_list(font_lines(), {set});
        const std::vector<std::string> before = file_subjects();
        caret_to(CMD_NEW);
        prop_settings_cmd(list, CMD_REMOVE);
        EXPECT_EQ(boxes, std::vector<std::string>{kNoRemove});
        EXPECT_EQ(file_subjects(), before);
        EXPECT_TRUE(same(id_of(prop_current_record(set)), kept));
        view_destroy(list);
        list = nullptr;
    }
}

// ---- Saving at OK ----

TEST_F(PropMaintTest, SavingAtOkAsksOnlyInMenuOrderAndDoesWhatTheAnswerSays) {
    HVIEW doc = views.add(dpane, 30300);
    doc->stylechoice = text_new();
    HTEXT vset = cfg_set_open_view(CFGKIND_VIEW, doc);
    RECID emb{};
    ASSERT_TRUE(cfg_embedded_id_set(vset, &emb));  // the document can hold its own view style
    struct Case {
        const char* name;
        int menuorder;
        const char* key;  // the answer, null: no question
        int result;
        bool stored, own;
    };
    const Case cases[] = {
        {"category", 0, nullptr, 1, true, false},
        {"update", 1, "y", 1, true, false},
        {"own", 1, "n", 1, false, true},
        {"cancel", 1, "Escape", 0, false, false},
    };
    RECID stdid{};
    cfg_std_recid(vset, &stdid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT cur = use_record(vset, nullptr);
        rec_settext(cur, FONT, c.name);
        ASSERT_TRUE(cur->modified);
        HTEXT work = rec_new();
        rec_setint(work, 906572, c.menuorder);
        std::string asked = "<no question>";
        if (c.key) {
            dlganswer::step([&] {
                HWND p = GetDlgItem(dlg_modal_owner(), ID_TEXTPANE);
                HWND m = p ? GetDlgItem(p, 30201) : nullptr;
                asked = m && m->view ? str(m->view->text) : "<none>";
            });
            dlganswer::keys({c.key});
        }
        EXPECT_EQ(prop_settings_save_set(vset, work), c.result);
        EXPECT_EQ(asked != "<no question>", c.key != nullptr) << asked;
        if (c.key) EXPECT_NE(asked.find("\x81i\x95W\x8F\x80\x81j"), std::string::npos) << asked;  // （標準）
        HTEXT stored = cfg_rec_get(vset, &stdid, CFGGET_NOEMBED);
        EXPECT_EQ(field(stored, FONT) == c.name, c.stored);
        text_free(stored);
        EXPECT_EQ(same(id_of(prop_current_record(vset)), emb), c.own);
        if (c.own) {
            HTEXT mine = cfg_embedded_rec(vset);
            EXPECT_EQ(field(mine, FONT), "own");
            text_free(mine);
        }
        text_free(work);
    }
    text_free(vset);
    text_free(doc->stylechoice);
    doc->stylechoice = nullptr;
}

// ---- Clear-style commands ----

std::vector<uint32_t> keys_of(HTEXT fields) {
    std::vector<uint32_t> out;
    std::stringstream in(str(fields));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(id_pack(line.c_str()));
    return out;
}

const uint32_t kHeads[] = {10796428, 388670716, 741371032, 721324,     142012,     2636380,   207178876,
                           207155548, 207161092, 1176684364, 1175844700, 1176297796, 1176582952};

TEST(PropClearFields, LevelsCompanionsAndPlainCommands) {
    struct Case {
        uint32_t cmd;
        size_t count;
        uint32_t first, last;
    };
    const Case cases[] = {
        {PROP_CLHA0, 13 * 6, 10796428, 1176582952 + 5},
        {PROP_CLHA0 + 2, 13, 10796428 + 1, 1176582952 + 1},  // level 2
        {PROP_CLHA0 + 6, 13, 10796428 + 5, 1176582952 + 5},
        {PROP_CLHAA, 8, 379768, 492180333},
        {PROP_CLPAA, 6, 2434888, 2434893},
        {PROP_CLCHA, 13, 136, 788594658},
        {PROP_CLLINK, 4, 10795800, 5754360},
        {PROP_CLCH0 + 1, 7, 10795816, 30483352},
        {PROP_CLHA0 + 7, 0, 0, 0},  // no companion
        {12345, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        HTEXT f = prop_clear_fields(c.cmd);
        ASSERT_TRUE(f);
        const std::vector<uint32_t> k = keys_of(f);
        ASSERT_EQ(k.size(), c.count);
        if (c.count) {
            EXPECT_EQ(k.front(), c.first);
            EXPECT_EQ(k.back(), c.last);
        }
        text_free(f);
    }
}

TEST(PropClearFields, AllLevelsOrOneLevelAreDeletedFromTheRecord) {
    auto full = [] {
        HTEXT r = rec_new();
        for (uint32_t k : kHeads)
            for (uint32_t n = 0; n < 6; n++) rec_setint(r, k + n, 1);
        rec_settext(r, FONT, "Mincho");
        return r;
    };
    HTEXT all = full();
    prop_clear_styles(all, PROP_CLHA0, nullptr);
    HTEXT two = full();
    prop_clear_styles(two, PROP_CLHA0 + 2, nullptr);
    for (uint32_t k : kHeads)
        for (uint32_t n = 0; n < 6; n++) {
            EXPECT_FALSE(rec_has(all, k + n)) << k << "+" << n;
            EXPECT_EQ(rec_has(two, k + n) != 0, n != 1) << k << "+" << n;
        }
    EXPECT_TRUE(rec_has(all, FONT));
    EXPECT_TRUE(rec_has(two, FONT));
    text_free(all);
    text_free(two);
}

TEST_F(PropMaintTest, ThePlainFactoryStyleIsTheDocumentStyleWithoutHeadingStyles) {
    HTEXT plain = preset_view_plain();
    ASSERT_TRUE(plain);
    HTEXT fields = prop_clear_fields(PROP_CLHA0);
    for (uint32_t k : keys_of(fields)) EXPECT_FALSE(rec_has(plain, k)) << k;
    EXPECT_TRUE(rec_has(plain, FONT));
    text_free(fields);
    text_free(plain);
}

TEST_F(PropMaintTest, ClearStylesThroughAListStoresAndLoadsItsValues) {
    HTEXT cur = use_record(set, nullptr);
    rec_setint(cur, kHeads[0], 3);
    char name[16];
    std::string lines = std::string("int\t") + id_name(kHeads[0], name) + "\tH\t\tprp:%p\r\n" + font_lines();
    open_list(lines, {set});
    ASSERT_EQ(value(kHeads[0]), "3");
    prop_set_text(list, FONT, "Typed");
    prop_clear_styles(cur, PROP_CLHA0, list);
    EXPECT_EQ(field(cur, FONT), "Typed");  // the list's values were stored first
    EXPECT_FALSE(rec_has(cur, kHeads[0]));
    EXPECT_EQ(value(kHeads[0]), "");
}

// ---- Overrides and record comparison ----

TEST(StyleChoiceClear, OnlyThePerViewDisplayKeysGo) {
    tagDIZARO v{};
    v.stylechoice = rec_new();
    const uint32_t gone[] = {1033580,  33648846, 1406051430, 1233049, 1406051425, 39056984,
                             1552402122, 10796406, 27729733,  437010,  25958,      4333};
    for (uint32_t k : gone) rec_setint(v.stylechoice, k, 1);
    rec_settext(v.stylechoice, FONT, "Mincho");
    style_choice_clear(&v);
    for (uint32_t k : gone) EXPECT_FALSE(rec_has(v.stylechoice, k)) << k;
    EXPECT_TRUE(rec_has(v.stylechoice, FONT));
    text_free(v.stylechoice);
    style_choice_clear(nullptr);
}

TEST(CfgRecDiff, KeepsOnlyTheLinesThatDiffer) {
    HTEXT rec = text_newstr(
        "Message-Id: <1-2-3-4>\r\nSubject: T\r\n\r\n"
        "A: same\r\nB: other\r\nC: second\r\nD: \r\nE: 10\r\nNOTE: 010\r\nF: x\r\nG: \r\n");
    HTEXT ref = text_newstr("\r\nA: same\r\nB: differs\r\nE: 10 \r\nNOTE: 10\r\n");
    HTEXT ref2 = text_newstr("\r\nC: second\r\nF: y\r\nA: other\r\n");
    char note[16];
    id_name(1211121817, note);
    std::string body = str(rec);
    body.replace(body.find("NOTE"), 4, note);
    text_clear(rec);
    text_addtext(rec, body.c_str());
    std::string r = str(ref);
    r.replace(r.find("NOTE"), 4, note);
    text_clear(ref);
    text_addtext(ref, r.c_str());

    HTEXT plain = cfg_rec_diff(rec, ref, ref2, 0);
    HTEXT typed = cfg_rec_diff(rec, ref, ref2, 25963);
    ASSERT_TRUE(plain && typed);
    // A equal in the reference (the second one is not looked at), C in the second, D and G
    // empty where no reference has them; E differs by a byte; the note key only in mode 25963.
    EXPECT_EQ(str(plain), "\r\nB: other\r\nE: 10\r\n" + std::string(note) + ": 010\r\nF: x\r\n");
    EXPECT_EQ(str(typed), "\r\nB: other\r\nE: 10\r\nF: x\r\n");
    EXPECT_FALSE(plain->modified);
    HTEXT nobody = text_newstr("Subject: only\r\n");
    HTEXT same_copy = cfg_rec_diff(nobody, ref, nullptr, 0);
    EXPECT_EQ(str(same_copy), "Subject: only\r\n");
    for (HTEXT t : {rec, ref, ref2, plain, typed, nobody, same_copy}) text_free(t);
}

// ---- The list's sets ----

TEST_F(PropMaintTest, TheListsSetsAreFoundCopiedAndReloadedByKind) {
    HTEXT pset = cfg_set_open(CFGKIND_PRINT);
    ASSERT_TRUE(pset);
    HTEXT vcur = use_record(set, nullptr);
    rec_settext(vcur, FONT, "View");
    HTEXT pcur = rec_new();
    rec_settext(pcur, FONT, "Print");
    rec_sethtext(pset, PROP_SET_CURRENT, pcur);
    text_free(pcur);
    char name[16];
    const std::string font = id_name(FONT, name);
    open_list("str\t" + font + "\tV\t\tprp:%p\r\nstr\t" + font + "\tP\t\tprp:%p\r\n", {set, pset});
    EXPECT_EQ(prop_settings_find_set(list, CFGKIND_VIEW), set);
    EXPECT_EQ(prop_settings_find_set(list, CFGKIND_PRINT), pset);
    EXPECT_EQ(prop_settings_find_set(list, CFGKIND_PARA), nullptr);

    // The copy takes the view set's line only; without a view there is none.
    ASSERT_EQ(prop_set_text(list, FONT, "Edited"), 1);  // the first line: the view set's
    HTEXT copy = prop_settings_record_copy(list, set, list, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(field(copy, FONT), "Edited");
    EXPECT_EQ(field(vcur, FONT), "View");  // the set's record is not touched
    EXPECT_TRUE(same(id_of(copy), id_of(vcur)));
    text_free(copy);
    EXPECT_EQ(prop_settings_record_copy(list, set, nullptr, nullptr), nullptr);
    HTEXT other = cfg_set_open(CFGKIND_PARA);
    EXPECT_EQ(prop_settings_record_copy(list, other, list, nullptr), nullptr);
    text_free(other);

    // Applying a record replaces the view set's current record and reloads its lines only.
    HTEXT next = rec_new();
    rec_settext(next, FONT, "Next");
    prop_settings_apply_record(list, next, set);
    EXPECT_EQ(prop_current_record(set), vcur);  // the same text, new content
    EXPECT_EQ(field(vcur, FONT), "Next");
    std::string s = str(list->text);
    EXPECT_NE(s.find("\tP\tPrint\t"), std::string::npos) << s;
    EXPECT_NE(s.find("\tV\tNext\t"), std::string::npos) << s;
    text_free(next);
    view_destroy(list);
    list = nullptr;
    text_free(pset);
}

// ---- Header documents and the class callbacks ----

TEST_F(PropMaintTest, AHeaderDocumentLoadedWholeTakesItsStylesIntoItsHeader) {
    HVIEW doc = views.add(dpane, 30300, {}, "body\r\n");
    doc->stylechoice = text_new();
    HTEXT vset = cfg_set_open_view(CFGKIND_VIEW, doc);
    HTEXT rec = cfg_rec_get(vset, nullptr, 0);
    rec_settext(rec, FONT, "Header");
    HTEXT sys = rec_new();
    rec_setint(sys, 1046708427, 0x100);
    const uint32_t key = cfg_style_key_view(doc, CFGKIND_VIEW, 1);
    ASSERT_NE(key, 0u);

    // Another format is left alone.
    prop_settings_embed_all(doc, nullptr, nullptr, vset, rec, nullptr, nullptr, sys);
    EXPECT_EQ(str(doc->text), "body\r\n");
    EXPECT_FALSE(rec_has(rec, 388670567));

    doc->text->formatmode = 1;
    prop_settings_embed_all(doc, nullptr, nullptr, vset, rec, nullptr, nullptr, sys);
    EXPECT_GT(tobj_headerver(doc->text), 0) << str(doc->text);
    EXPECT_EQ(rec_getint(rec, 388670567), 2);
    HTEXT back = cfg_embedded_build(vset, key, CFGKIND_VIEW);
    EXPECT_EQ(field(back, FONT), "Header");
    EXPECT_EQ(rec_getint(back, 388670567), 2);
    for (HTEXT t : {back, sys, rec, vset}) text_free(t);
    text_free(doc->stylechoice);
    doc->stylechoice = nullptr;
}

struct Seen {
    HTEXT set = nullptr, current = nullptr;
    uint64_t event = 0;
    int calls = 0;
};
Seen g_seen;

int64_t record_call(HWND w, uint32_t, uint64_t wparam, int64_t, void* data) {
    g_seen.calls++;
    g_seen.set = static_cast<HTEXT>(data);
    g_seen.current = w && w->view ? w->view->propcurrec : nullptr;
    g_seen.event = wparam;
    return 5;
}

TEST_F(PropMaintTest, EventsGoToTheClassCallbackOfTheSetUnderTheCaret) {
    HTEXT other = cfg_set_open(CFGKIND_PRINT);
    tobj_setptr(set, CFGSET_CLASSPROC, reinterpret_cast<const void*>(&record_call));
    tobj_setptr(other, CFGSET_CLASSPROC, nullptr);
    use_record(set, nullptr);
    rec_sethtext(other, PROP_SET_CURRENT, prop_current_record(set));
    open_list("cmd\tA\ta\t\tprp:%p\r\ncmd\tB\tb\t\tprp:%p\r\nnull\tC\tc\t\r\n", {set, other, other});
    g_seen = {};
    caret_to(id_pack("A"));
    EXPECT_EQ(prop_settings_dispatch(list->hwnd, WM_PROPCMD, PROPEV_CHANGED, 0), 5);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.set, set);
    EXPECT_EQ(g_seen.current, set);  // the list's property record during the call
    EXPECT_EQ(g_seen.event, uint64_t(PROPEV_CHANGED));
    EXPECT_EQ(list->propcurrec, nullptr);
    // No callback, or no set: nothing.
    for (uint32_t id : {id_pack("B"), id_pack("C")}) {
        caret_to(id);
        EXPECT_EQ(prop_settings_dispatch(list->hwnd, WM_PROPCMD, PROPEV_CHANGED, 0), 0);
    }
    EXPECT_EQ(g_seen.calls, 1);
    view_destroy(list);
    list = nullptr;
    text_free(other);
}

}  // namespace
