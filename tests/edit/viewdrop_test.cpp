// Drops, field histories and drop-down lists of a view, with the popups answered by script: a
// drop into a file mailbox, the name or the content of a dropped file on a line of its own, a
// drop that opens the file, the numbers of byte and alpha items, a view's own lines as its list,
// and a history entry that refills its field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caretmove.h"
#include "edit/keydown.h"
#include "edit/sel.h"
#include "edit/typedtext.h"
#include "edit/vhistory.h"
#include "edit/viewop.h"
#include "frame/hist.h"
#include "frame/AppDelegate.h"
#include "mail/mbx.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "text/tobj.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/framewnd.h"
#include "ui/tip.h"
#include "view/viewkind.h"
#include "view/viewlist.h"
#include "tests/openlog.h"

using namespace edittest;
namespace fs = std::filesystem;

namespace {

// What the popup showed when it opened: its lines and the line of its list's cursor.
struct Shown {
    std::string lines;
    int64_t line = 0;
    bool atend = false;
    bool ran = false;
};

// The next popup's loop records what it shows and then runs the answer.
void answer_popup(Shown* shown, std::function<void()> answer) {
    pf::headless()->modalStep(
        [shown, answer] {
            HWND w = menu_popup_window();
            HWND l = w ? GetDlgItem(w, int(MENU_LIST_ID)) : nullptr;
            HTEXT t = l && l->view ? l->view->text : nullptr;
            if (t) {
                shown->lines.assign(text_cstr(t), size_t(text_len(t)));
                int64_t at = view_list_current(l->view);  // the highlighted line
                shown->line = at < 0 ? 0 : text_linenum(t, at);
                shown->atend = text_getcur(t) == text_len(t);
            }
            shown->ran = true;
            answer();
        },
        20);
}
void choose(Shown* shown, int64_t result) {
    answer_popup(shown, [result] { menu_end(result); });
}
class ViewDropTest : public EditTest {
protected:
    AppDelegate delegate;
    fs::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        root = testhome::make("viewdrop");
        open_refuse(1);  // an open request is only recorded
        open_calls_clear();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        open_refuse(0);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    HVIEW doc(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        return v;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static int64_t drop(HVIEW v, uint32_t op, const std::string& path) {
        return vcmd_viewop(v, op, int64_t(intptr_t(path.c_str())));
    }
    std::string opened() {
        mac_drain_queue();
        return open_calls();
    }
    std::vector<Event> events_of(uint32_t id) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.id == id) out.push_back(e);
        return out;
    }
    // The history file of the list as the configuration folder holds it.
    void history(uint32_t id, const std::string& bytes) {
        HTEXT c = cfg_folder_current();
        ASSERT_NE(c, nullptr);
        fs::path cfg = std::string(text_cstr(c), size_t(text_len(c)));
        text_free(c);
        fs::create_directories(cfg);
        char name[16] = {};
        id_name(id, name);
        std::ofstream(cfg / (std::string("id") + name + ".hst"), std::ios::binary) << bytes;
    }
};

const std::string kCopyMoveMenu = sjis("COPYTO\tここにコピー(&C)\nMOVETO\tここへ移動(&M)\n");
const std::string kInsertMenu = sjis("FNAME\tファイル名の挿入(&F)\nTEXT\tファイル内容の挿入(&T)\n");

TEST_F(ViewDropTest, TypedTextIntoANarrowingList) {
    auto typed = [](HVIEW v, const char* s) {
        return vcmd_viewop(v, VIEWOP_INSERT_TYPED, int64_t(intptr_t(s)));
    };
    auto cond = [](HVIEW v) { return v->filtercond ? text_of(v->filtercond) : std::string("<none>"); };
    // Without input-mode or list-mode bits the typing becomes the filter, then grows it.
    HVIEW f = doc("apple\r\nbanana\r\n");
    f->kind = 572240;
    EXPECT_EQ(typed(f, "an"), 0);
    EXPECT_EQ(cond(f), "an");
    EXPECT_EQ(f->searchflags, 0x900u);
    typed(f, "a");
    EXPECT_EQ(cond(f), "ana");
    EXPECT_EQ(text_of(f->text), "apple\r\nbanana\r\n");
    // With list-mode bits the list jumps to the next line holding it, and stays without one.
    HVIEW l = doc("apple\r\nbanana\r\ncherry\r\n");
    l->kind = 572240;
    l->listbits = 1;
    go(l, 0);
    typed(l, "CH");
    EXPECT_EQ(text_getcur(l->text), 15);
    typed(l, "zz");
    EXPECT_EQ(text_getcur(l->text), 15);
    EXPECT_EQ(cond(l), "<none>");
    // A form's lone blank with no filter active is typed, not filtered.
    HVIEW b = doc("ab");
    b->kind = 572240;
    b->formkind = 890575;
    go(b, 2);
    typed(b, " ");
    EXPECT_EQ(cond(b), "<none>");
    EXPECT_EQ(text_of(b->text), "ab ");
}

TEST_F(ViewDropTest, ChoiceInAnEditorViewPutsTheNameOrTheContentOnALineOfItsOwn) {
    // The menus' command words are the choices the drop looks for.
    for (auto [word, id] : {std::pair{"FNAME", DROP_FNAME}, {"TEXT", DROP_TEXT}, {"COPYTO", DROP_COPYTO},
                            {"MOVETO", DROP_MOVETO}})
        EXPECT_EQ(id_pack(word), uint32_t(id)) << word;
    const std::string note = file("note.txt", sjis("一行目\r\n二行目\r\n"));
    const std::string missing = (root / "gone.txt").string();
    struct Case {
        const char* name;
        std::string before;
        int64_t at;
        uint32_t choice;
        std::string path;
        std::string after;
    };
    const Case cases[] = {
        {"the name before a line's text, from mid-line", "abc\r\ndef\r\n", 5, DROP_FNAME, note,
         "abc\r\n" + note + "\r\ndef\r\n"},
        {"the name on an empty line takes it", "abc\r\n\r\ndef", 5, DROP_FNAME, note, "abc\r\n" + note + "\r\ndef"},
        {"the name on the last line without a break", "abc", 2, DROP_FNAME, note, note + "\r\nabc"},
        {"the content, decoded, before the line", "abc\r\ndef", 6, DROP_TEXT, note,
         "abc\r\n" + sjis("一行目\r\n二行目\r\n") + "\r\ndef"},
        {"a file that cannot be read leaves only the break", "abc\r\ndef", 6, DROP_TEXT, missing, "abc\r\n\r\ndef"},
        {"a cancelled menu changes nothing", "abc\r\ndef", 6, 0, note, "abc\r\ndef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.before);
        go(v, c.at);
        Shown shown;
        choose(&shown, c.choice);
        EXPECT_EQ(drop(v, VIEWOP_DROP_CHOICE, c.path), 0);
        EXPECT_TRUE(shown.ran);
        EXPECT_EQ(shown.lines, kInsertMenu);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(opened(), "");
        if (c.choice) EXPECT_EQ(caret_offset(v), text_bol(v->text, c.at)) << "the caret on the inserted line";
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewDropTest, OpenDropsAndChoicesOutsideEditorViewsOpenTheFile) {
    const std::string note = file("note.txt", "x");
    HVIEW v = doc("abc");
    // A plain drop never asks.
    EXPECT_EQ(drop(v, VIEWOP_DROP_OPEN, note), 0);
    EXPECT_EQ(opened(), "frame_open_kind:" + note + ",0\n");
    // A dialog item is no editor view: the choice opens the file too.
    open_calls_clear();
    v->hostkind = 4111;
    EXPECT_EQ(drop(v, VIEWOP_DROP_CHOICE, note), 0);
    EXPECT_EQ(opened(), "frame_open_kind:" + note + ",0\n");
    EXPECT_EQ(text_of(v->text), "abc");
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(ViewDropTest, DropIntoAFileMailbox) {
    const std::string note = file("note.txt", "x");
    // The mailbox object is the view's text; it holds files when its property says so.
    HTEXT mbx = mbx_new();
    ASSERT_NE(mbx, nullptr);
    ASSERT_EQ(mbx_is_mailbox(mbx), 1);
    HVIEW v = view_create(mbx, frame, 0, 1, 0);
    text_free(mbx);
    ASSERT_NE(v, nullptr);
    windows.push_back(v->hwnd);
    grid_layout(v, 0);
    v->ctrlid = 0;
    EXPECT_EQ(mbx_is_mailbox(doc("")->text), 0);
    // A box on a plain folder holds files: a drop copies the file into it, the choice menu's
    // move takes it away from its folder, and a cancel does nothing.
    const std::filesystem::path folder = std::filesystem::path(note).parent_path() / "box";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(mbx_open(mbx, folder.c_str()), 1);
    ASSERT_EQ(tobj_getint(mbx, MBX_HOLDS), intptr_t(MBX_HOLDS_FILES));
    drop(v, VIEWOP_DROP_OPEN, note);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(folder / "note.txt"));
    EXPECT_TRUE(fs::exists(note));
    fs::remove(folder / "note.txt");
    Shown shown;
    choose(&shown, DROP_MOVETO);
    drop(v, VIEWOP_DROP_CHOICE, note);
    EXPECT_EQ(shown.lines, kCopyMoveMenu);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(folder / "note.txt"));
    EXPECT_FALSE(fs::exists(note));
    fs::rename(folder / "note.txt", note);
    choose(&shown, 0);
    drop(v, VIEWOP_DROP_CHOICE, note);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(fs::exists(note));

    // A mailbox of messages is no place for files: the drop opens the file.
    const std::filesystem::path mail = std::filesystem::path(note).parent_path() / "m.mbx";
    std::filesystem::create_directory(mail);
    ASSERT_EQ(mbx_open(mbx, mail.c_str()), 1);
    drop(v, VIEWOP_DROP_OPEN, note);
    EXPECT_EQ(opened(), "frame_open_kind:" + note + ",0\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewDropTest, NumberItemsOpenTheirListOnTheValue) {
    std::string bytes;
    for (int n = 0; n <= 248; n += 8) bytes += std::to_string(n) + "\n";
    const std::string byte_list = bytes + "255";
    std::string alpha_list;
    for (int n = 128; n <= 200; n += 8) alpha_list += std::to_string(n) + "\n";
    struct Case {
        uint32_t ctl;
        int32_t value;
        int64_t line;  // the line the list opens on
        bool atend;
        std::string list;
    };
    const Case cases[] = {
        {CTLID_BYTE, 100, 13, false, byte_list},   // on 96, the greatest below
        {CTLID_BYTE, 96, 13, false, byte_list},    // on the value itself
        {CTLID_BYTE, 0, 1, false, byte_list},
        {CTLID_BYTE, 255, 33, false, byte_list},
        {CTLID_BYTE, 300, 33, true, byte_list},    // past every entry: the end of the list
        {CTLID_ALPHA, 5, 1, false, alpha_list},    // below 128 counts as 128
        {CTLID_ALPHA, 130, 1, false, alpha_list},
        {CTLID_ALPHA, 250, 11, true, alpha_list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ctl << " " << c.value);
        HVIEW v = doc("");
        v->ctrlid = int32_t(c.ctl);
        v->ctlfield = REC_HDR_SUBJECT;
        rec_sethdrtext(v->text, REC_HDR_SUBJECT, std::to_string(c.value).c_str());
        ASSERT_EQ(rec_gethdrint(v->text, REC_HDR_SUBJECT), c.value);
        Shown shown;
        choose(&shown, 0);
        EXPECT_EQ(vcmd_viewop(v, VIEWOP_DROPDOWN, 0), 0);
        EXPECT_EQ(shown.lines, c.list);
        EXPECT_EQ(shown.line, c.line);
        EXPECT_EQ(shown.atend, c.atend);
        EXPECT_EQ(rec_gethdrint(v->text, REC_HDR_SUBJECT), c.value) << "a cancel keeps the value";
        EXPECT_EQ(v->popupnest, 0u);
        EXPECT_TRUE(events_of(VEV_DROPDOWN_CHOSEN).empty());
    }
    // A chosen line writes its number into the field; the list was open with the counter raised.
    HVIEW v = doc("");
    v->ctrlid = int32_t(CTLID_BYTE);
    v->ctlfield = REC_HDR_SUBJECT;
    rec_sethdrtext(v->text, REC_HDR_SUBJECT, "100");
    uint32_t nest = 9;
    Shown shown;
    answer_popup(&shown, [&] {
        nest = v->popupnest;
        menu_end(33);
    });
    vcmd_viewop(v, VIEWOP_DROPDOWN, 0);
    EXPECT_EQ(nest, 1u);
    EXPECT_EQ(v->popupnest, 0u);
    EXPECT_EQ(rec_gethdrint(v->text, REC_HDR_SUBJECT), 255);
}

TEST_F(ViewDropTest, AViewsOwnLinesAreItsDropDownList) {
    HVIEW v = doc("one\r\ntwo\r\nthree\r\n");
    go(v, 5);  // on "two"
    // Enter chooses the line under the highlight: the cursor goes there and both events follow.
    Shown shown;
    choose(&shown, 3);
    events.clear();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_DROPDOWN, 0), 0);
    EXPECT_EQ(shown.line, 2);
    EXPECT_EQ(text_curline(v->text), 3);
    EXPECT_EQ(caret_offset(v), 10);
    EXPECT_EQ(events_of(VEV_PARA_CHANGED), (std::vector<Event>{{VEV_PARA_CHANGED, 2}}));
    EXPECT_EQ(events_of(VEV_DROPDOWN_CHOSEN), (std::vector<Event>{{VEV_DROPDOWN_CHOSEN, 3}}));
    // A cancel moves nothing and still tells the chosen line: none.
    events.clear();
    choose(&shown, 0);
    vcmd_viewop(v, VIEWOP_DROPDOWN, 0);
    EXPECT_EQ(text_curline(v->text), 3);
    EXPECT_TRUE(events_of(VEV_PARA_CHANGED).empty());
    EXPECT_EQ(events_of(VEV_DROPDOWN_CHOSEN), (std::vector<Event>{{VEV_DROPDOWN_CHOSEN, 0}}));
    EXPECT_EQ(text_of(v->text), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(v->popupnest, 0u);
}

TEST_F(ViewDropTest, ASearchBoxEntryRefillsTheFieldAndSendsItsFlags) {
    history(HIST_SEARCH, "alpha\t256\r\nbeta\t0\r\n");
    HVIEW v = doc("beta");
    v->formkind = HIST_SEARCH;
    Shown shown;
    int64_t opened_on = 0;
    answer_popup(&shown, [&] {
        opened_on = shown.line;
        menu_end(1);
    });
    events.clear();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_HISTORY, HIST_SEARCH), 0);
    EXPECT_EQ(opened_on, 2) << "the popup opens on the entry the field holds";
    // Only the first field goes in; the whole field stays selected for the next typing.
    EXPECT_EQ(text_of(v->text), "alpha");
    EXPECT_EQ(sel_mode(v), SELMODE_ALL);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    // The change is told, then the search flags that go with the text.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], (Event{VEV_TEXT_CHANGED, 0}));
    EXPECT_EQ(events.back(), (Event{VEV_SEARCH_FLAGS, 256}));

    // In a field of another use the entry goes in whole and no flags follow.
    HVIEW w = doc("x");
    answer_popup(&shown, [] { menu_end(1); });
    events.clear();
    vcmd_viewop(w, VIEWOP_HISTORY, HIST_SEARCH);
    EXPECT_EQ(text_of(w->text), "alpha\t256");
    EXPECT_TRUE(events_of(VEV_SEARCH_FLAGS).empty());
    // A cancelled popup keeps the field.
    answer_popup(&shown, [] { menu_end(0); });
    EXPECT_EQ(vcmd_history_popup(w, hist_open(HIST_SEARCH, 0), VIEWOP_HISTORY), 0);
    EXPECT_EQ(text_of(w->text), "alpha\t256");
    // The lines the popup adds after the entries are no entries.
    answer_popup(&shown, [] { menu_end(3); });  // the separator
    EXPECT_EQ(vcmd_history_popup(w, hist_open(HIST_SEARCH, 0), VIEWOP_HISTORY), 0);
    EXPECT_EQ(text_of(w->text), "alpha\t256");
    EXPECT_EQ(shown.lines.rfind("alpha\t256\r\nbeta\t0\r\n--\n", 0), 0u) << shown.lines;
}

TEST_F(ViewDropTest, AnEmptyHistoryGivesOnlyTheTip) {
    history(4242, "");
    HVIEW v = doc("x");
    frame_count = 1;  // a tip needs a frame to live in
    tip_state.shownow = 1;
    int before = tip_printf_calls();
    EXPECT_EQ(vcmd_viewop(v, VIEWOP_HISTORY, 4242), 0);
    EXPECT_EQ(tip_printf_calls() - before, 1);
    HWND f = tip_field();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->view && f->view->text);
    EXPECT_EQ(text_of(f->view->text), sjis("ヒストリは空です"));
    EXPECT_EQ(menu_popup_window(), nullptr);
    EXPECT_EQ(text_of(v->text), "x");
    tip_printf(nullptr);
    tip_reset();
    frame_count = 0;
}

}  // namespace
