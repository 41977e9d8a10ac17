// Choice lists of property items from their sources (as a table), the entry that matches a
// value, the check-box toggle, the reference chooser's request, and a pick from the popup in
// a running dialog.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "dlganswer.h"
#include "edit/caret.h"
#include "livefixture.h"
#include "text/format.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/menu.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "mail/opendlg.h"
#include "ui/propchoice.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

namespace {

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

std::string tag_word(uint32_t id) {
    char buf[16] = {};
    std::string s = id_name(id, buf);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A window-less list over item lines as they stand.
struct List {
    HVIEW v = nullptr;
    explicit List(const std::string& lines) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = text_newstr(lines.c_str());
        text_rewind(v->text);
    }
    ~List() {
        text_free(v->text);
        mem_free(v);
    }
    const char* line(int n = 0) const {
        const char* p = text_cstr(v->text);
        while (n-- > 0) p = std::strchr(p, '\n') + 1;
        return p;
    }
};

// "なし", "追加", "フルカスタマイズ", "接続を続ける", "切断する", "問い合わせる", "左揃え", "中央揃え", "右揃え"
const std::string kNone = "\x82\xC8\x82\xB5", kAdd = "\x92\xC7\x89\xC1",
                  kFull = "\x83t\x83\x8B\x83J\x83X\x83^\x83}\x83" "C\x83Y", kHold = "\x90\xDA\x91\xB1\x82\xF0\x91\xB1\x82\xAF\x82\xE9",
                  kKill = "\x90\xD8\x92\x66\x82\xB7\x82\xE9", kInq = "\x96\xE2\x82\xA2\x8D\x87\x82\xED\x82\xB9\x82\xE9",
                  kLeft = "\x8D\xB6\x91\xB5\x82\xA6", kCentre = "\x92\x86\x89\x9B\x91\xB5\x82\xA6", kRight = "\x89\x45\x91\xB5\x82\xA6";

std::string sizes(int from) {
    std::string s;
    for (int n = from; n <= 30; n++) s += std::to_string(n) + "\n";
    return s + "36\n48\n72\n";
}

TEST(PropChoice, ListsFromTheirSources) {
    const std::string pct = tag_word(20934);
    struct Case {
        const char* what;
        std::string line;
        std::string list;  // "<null>" for none
        bool tagged;
    } cases[] = {
        {"named tags", "choice\tX\tL\t\t\tlist:HOLD:" + kHold + ",KILL:" + kKill + ",INQ:" + kInq,
         "id:HOLD \t" + kHold + "\nid:KILL \t" + kKill + "\nid:INQ \t" + kInq + "\n", true},
        {"choices numbered from 0, padded to 8", "choice\tX\tL\t\t\tlist:" + kNone + "," + kAdd + "," + kFull,
         "n:0\t" + kNone + "    \nn:1\t" + kAdd + "    \nn:2\t" + kFull + "\n", true},
        {"str entries as written", "str\tX\tL\t\t\tlist:1,2,3", "1\n2\n3\n", false},
        {"numbers, null, a long name", "int\tX\tL\t\t\tlist:12:twelve,:none,x9:y,toolong:z,7",
         "n:12 \ttwelve  \nnull: \tnone    \nid:x9 \ty       \n\ttoolong:z\n\t7       \n", true},
        {"built-in align", "choice\tX\tL\t\t\tstriid:align",
         "n:0\t" + kLeft + "  \nid:center\t" + kCentre + "\nid:right\t" + kRight + "  \n", true},
        {"built-in plain list", "str\tX\tL\t\t\tstriid:20927091", "5\n7.5\n10\n12.5\n15\n17.5\n20\n25\n30\n35\n40\n", false},
        {"an unknown built-in name", "str\tX\tL\t\t\tstriid:nosuch", "<null>", false},
        {"fonth sizes", "fonth\tX\tL\t12", sizes(5), false},
        {"fonth with percentages", "fonth\tX\tL\t12\t\t" + pct + ":1", "80%\n90%\n100%\n120%\n150%\n200%\n250%\n300%\n" + sizes(5), false},
        {"fonth with null", "fonth\tX\tL\t12\t\tnull:1", "0\n" + sizes(5), false},
        {"a PDF face list with the empty entry", "fonpdf\tX\tL\t\t\tnull:1", "", false},
        {"no source", "str\tX\tL\tv", "<null>", false},
        {"a heading", ".heading", "<null>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List l(c.line + "\r\n");
        HTEXT list = prop_choice_list(l.v, l.line());
        if (std::string(c.what).find("PDF") != std::string::npos) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(str(list).substr(0, 15), "\nHiraMinPro-W3\n");
            EXPECT_EQ(str(list).substr(str(list).size() - 18), "Helvetica-Oblique\n");
        } else {
            EXPECT_EQ(str(list), c.list);
        }
        if (list) EXPECT_EQ(prop_choice_form(list), c.tagged ? 1 : 0);
        text_free(list);
    }
}

TEST(PropChoice, TheCurrentEntry) {
    struct Case {
        const char* what;
        std::string line;
        int found;
        std::string label;  // of the entry the cursor is on
    } cases[] = {
        {"a choice's number", "choice\tX\tL\t2\t\tlist:a,b,c", 1, "c"},
        {"a value without entry selects 0", "choice\tX\tL\t1\t\tlist:x:ex,0:zero,y:why", 1, "zero"},
        {"an identifier by name", "choice\tX\tL\tcenter\t\tstriid:align", 1, kCentre},
        {"an identifier by its packed value", "choice\tX\tL\t" + std::to_string(id_pack("right")) + "\t\tstriid:align", 1, kRight},
        {"a str item by label", "str\tX\tL\t2\t\tlist:1,2,3", 1, "2"},
        {"no label matches", "str\tX\tL\t9\t\tlist:1,2,3", 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List l(c.line + "\r\n");
        HTEXT list = prop_choice_list(l.v, l.line());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(prop_list_select(l.v, list, l.line()), c.found);
        int64_t n = 0;
        const char* p = prop_choice_label(list, &n);
        std::string label(p, size_t(n));
        while (!label.empty() && label.back() == ' ') label.pop_back();
        EXPECT_EQ(label, c.label);
        text_free(list);
    }
}

TEST(PropChoice, CheckBoxesToggleUnlessDisabled) {
    List l("check\tA\tOne\t0\t\t\r\ncheck\tB\tTwo\t0\t\table:0\r\nint\tC\tThree\t5\t\t\r\n");
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 1);
    EXPECT_EQ(prop_get_int(l.v, id_pack("A")), 1);
    EXPECT_EQ(prop_edit_item(l.v, PCMD_DOWN), 0);  // a check box takes only Space
    text_setcur(l.v->text, l.line(1) - text_cstr(l.v->text));
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 0);
    EXPECT_EQ(prop_get_int(l.v, id_pack("B")), 0);
    text_setcur(l.v->text, l.line(2) - text_cstr(l.v->text));
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 0);
    // Typed in place: int, str, the font sizes and faces, passwords; not choices or check boxes.
    EXPECT_EQ(prop_is_typed(l.v, nullptr), 1);
    EXPECT_EQ(prop_is_typed(l.v, l.line()), 0);
    for (const char* typed : {"str", "fonth", "fonpdf", "strpw", "passwd"})
        EXPECT_EQ(prop_is_typed(l.v, (std::string(typed) + "\tX\tL\t\r\n").c_str()), 1) << typed;
    EXPECT_EQ(prop_is_typed(l.v, "choice\tX\tL\t\r\n"), 0);
}

std::string g_mask, g_title, g_name;
int fake_filer(HTEXT req, int folder) {
    auto get = [&](uint32_t k) {
        const char* p = rec_gettext(req, k);
        return p ? std::string(p, std::strcspn(p, "\r\n")) : std::string("<none>");
    };
    g_mask = get(FILER_MASK);
    g_title = get(FILER_TITLE);
    g_name = get(FILER_NAME);
    rec_settext(req, FILER_PATH, folder ? "/tmp/folder" : "/home/u/style/site.css");
    return 1;
}

TEST(PropChoice, TheReferenceButtonRunsTheChooserOfTheHistory) {
    FILERPROC old = filer_set_dialog(fake_filer);
    List l("str\tX\tL\told.css\t\thistid:css\r\nstr\tY\tL\tpage\t\thistid:url\r\nstr\tZ\tL\t\t\thistid:other\r\n");
    EXPECT_EQ(prop_edit_item(l.v, PCMD_REF), 1);
    EXPECT_EQ(g_mask, "*.css");
    EXPECT_EQ(g_title, "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0");  // ファイルの選択
    EXPECT_EQ(g_name, "old.css");
    text_rewind(l.v->text);
    EXPECT_EQ(std::string(static_cast<const char*>(prop_cur_text(l.v, PROPK_VALUE)), 22), "/home/u/style/site.css");
    // url keeps the file name only; a history without a chooser leaves the value to the caller.
    text_setcur(l.v->text, l.line(1) - text_cstr(l.v->text));
    g_mask.clear();
    EXPECT_EQ(prop_edit_item(l.v, PCMD_REF), 1);
    EXPECT_EQ(g_mask, "<none>");
    EXPECT_EQ(std::string(static_cast<const char*>(prop_cur_text(l.v, PROPK_VALUE)), 9), "site.css\t");
    text_setcur(l.v->text, l.line(2) - text_cstr(l.v->text));
    g_mask.clear();
    EXPECT_EQ(prop_edit_item(l.v, PCMD_REF), 1);
    EXPECT_EQ(g_mask, "");
    filer_set_dialog(old);
}

std::string g_folder;
int folder_filer(HTEXT req, int) {
    rec_settext(req, FILER_PATH, g_folder.c_str());
    return 1;
}

// A mailbox item names the chosen folder by its "mbx.cfg" identifier and path; a folder
// without one is no mailbox and the value stays.
TEST(PropChoice, AMailboxItemStoresTheFoldersIdentifier) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / ("vv-pcm-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "box.mbx");
    std::filesystem::create_directories(root / "plain");
    RECID id{};
    rec_idnew(&id);
    char form[REC_IDFORMLEN + 8];
    std::ofstream(root / "box.mbx" / "mbx.cfg", std::ios::binary) << "Message-Id: " << rec_idformat(&id, form) << "\r\n\r\n";
    HTEXT m = text_newf("%m", &id);
    const std::string word = str(m);
    text_free(m);
    FILERPROC old = filer_set_dialog(folder_filer);
    List l("mbx\tBOX\tBox\told\t\t\r\n");
    auto shown = [&] {
        text_rewind(l.v->text);
        const char* p = static_cast<const char*>(prop_cur_text(l.v, PROPK_VALUE));
        std::string s = p ? p : "";
        return s.substr(0, s.find_first_of("\t\r\n"));
    };
    g_folder = (root / "plain").string();
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 1);
    EXPECT_EQ(shown(), "old");
    g_folder = (root / "box.mbx").string();
    EXPECT_EQ(prop_edit_item(l.v, PCMD_SPACE), 1);
    EXPECT_EQ(shown(), word + " \"" + g_folder + "\"");
    filer_set_dialog(old);
    std::filesystem::remove_all(root);
}

TEST(PropChoice, ClicksByField) {
    List l(".heading\r\ncheck\tA\tOne\t0\t\t\r\ncmd\tB\tRun\t\t\t\r\n");
    EXPECT_EQ(prop_field_click(l.v, 516, 1, 4), 1);  // a right press is consumed
    EXPECT_EQ(prop_field_click(l.v, 513, 1, 3), 0);  // a heading is not an item
    text_setcur(l.v->text, l.line(1) - text_cstr(l.v->text));
    EXPECT_EQ(prop_field_click(l.v, 513, 1, 1), 1);
    EXPECT_EQ(prop_field_click(l.v, 513, 1, 3), 1);
    EXPECT_EQ(prop_get_int(l.v, id_pack("A")), 0);  // test mode acts on nothing
    EXPECT_EQ(prop_field_click(l.v, 513, 0, 3), 1);
    EXPECT_EQ(prop_get_int(l.v, id_pack("A")), 1);
    text_setcur(l.v->text, l.line(2) - text_cstr(l.v->text));
    EXPECT_EQ(prop_field_click(l.v, 513, 1, 3), 1);
    EXPECT_EQ(prop_field_click(l.v, 513, 1, 2), 0);
}

using namespace uitest;

class PropChoiceLive : public LiveUiTest {
protected:
    void SetUp() override {
        LiveUiTest::SetUp();
        HWND main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
    }
};

HVIEW list_view() {
    HWND d = dlg_modal_owner();
    HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
    HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
    return l ? l->view : nullptr;
}

// The list button of a str item pops its choices up; a pick replaces the value, a choice
// stores its number, a cancelled popup changes nothing, and a picked label holding a TAB is
// refused (it would split the item line).
TEST_F(PropChoiceLive, APickFromThePopupIsStored) {
    HTEXT rec = rec_new();
    rec_settext(rec, id_pack("ALIGN"), "center");
    rec_settext(rec, id_pack("FRAME"), "none");
    const char* desc = "SIZE\tSize\tstr=1,2,3\r\nALIGN\tAlign\tchoice;str=left,center,right\r\n"
                       "FRAME\tFrame\tstr;striid=146971782\r\n";
    std::vector<int> answers;
    auto edit_at = [&](const char* name, uint32_t cmd) {
        dlganswer::step([&answers, name, cmd] {
            HVIEW v = list_view();
            text_setcur(v->text, prop_find_item(v, id_pack(name)));
            caret_sync(v);
            answers.push_back(prop_edit_item(v, cmd));
        });
    };
    edit_at("SIZE", PCMD_LIST);
    dlganswer::step([] { menu_end(2); });  // the popup's loop: the second entry
    edit_at("ALIGN", PCMD_SPACE);
    dlganswer::step([] { menu_end(3); });
    edit_at("ALIGN", PCMD_SPACE);
    dlganswer::step([] { menu_end(0); });  // cancelled
    edit_at("FRAME", PCMD_DOWN);
    dlganswer::step([] { menu_end(2); });  // "n:1\t1px" as a whole line
    // Backspace with an empty filter ends the popup with nothing picked.
    edit_at("SIZE", PCMD_LIST);
    dlganswer::step([] {
        HWND m = menu_popup_window();
        HWND lv = m ? GetDlgItem(m, int(MENU_LIST_ID)) : nullptr;
        ASSERT_NE(lv, nullptr);
        SendMessage(lv, WM_KEYDOWN, 8, 0);
    });
    dlganswer::keys({"Return"});
    EXPECT_EQ(prop_dialog(rec, "T", desc, nullptr), 1);
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 1}));
    auto field = [&](const char* name) {
        const char* p = rec_gettext(rec, id_pack(name));
        return p ? std::string(p, std::strcspn(p, "\r\n")) : std::string("<none>");
    };
    EXPECT_EQ(field("SIZE"), "2");
    EXPECT_EQ(field("ALIGN"), "2");
    EXPECT_EQ(field("FRAME"), "none");
    text_free(rec);
}

}  // namespace
