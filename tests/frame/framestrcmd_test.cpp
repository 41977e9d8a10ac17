// The frame's string commands on hand-made frames: naming an untitled text beside a path (and
// refusing a name that an existing file has), the searches from the text's start with their
// flags and the timers that place the match line, the heading jump and its status message,
// showing another text by handle (dead handles ignored) or by a record with its fields, the
// second copy (also while its frame goes), the resume replacement's refusal while a text is
// modified, adding to the board, and bad arguments to every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "base/mem.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "frame/board.h"
#include "frame/framestrcmd.h"
#include "host/msg.h"
#include "markup/styleview.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "tests/cp932.h"
#include "tests/frame/framelistfixture.h"
#include "markup/re.h"
#include "text/save.h"
#include "text/search.h"
#include "text/textadd.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/viewwnd.h"

using namespace frametest;
using filetest::note_message;
using filetest::write_file;

namespace {

std::string bytes_of(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }
std::string name_of(HTEXT t) { return t && t->filename ? t->filename : "<none>"; }

std::string field(HTEXT rec, uint32_t key) {
    char* p = rec_getdup(rec, key);
    std::string s = p ? p : "<none>";
    mem_free(p);
    return s;
}

int64_t str(EDITFRAME* f, uint64_t cmd, const std::string& s) {
    return frame_strcmd(f, cmd, reinterpret_cast<int64_t>(s.c_str()));
}

bool has_timer(HWND w, int32_t id) {
    for (TIMERNODE* n = mac_timer_list; n; n = n->next)
        if (n->window == w && n->id == id) return true;
    return false;
}

int trace_lines() {
    const std::string s = win_trace_contents();
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

class FrameStrCmd : public FrameListTest {
protected:
    void SetUp() override {
        FrameListTest::SetUp();
        win_trace_clear();
    }
    void TearDown() override {
        statmsg_hide();
        // Without a ready status window the status message is a tip; replaced tips close by
        // a posted close.
        mac_drain_queue();
        if (tip_window) DestroyWindow(tip_window);
        board_forget();
        FrameListTest::TearDown();
    }
    // A frame with one untitled tab holding the bytes.
    EDITFRAME* untitled_frame(HWND* tab, const char* bytes = "typed\r\n") {
        EDITFRAME* f = make_frame();
        *tab = add_tab(f, 0, "");
        HTEXT t = text_of(*tab);
        text_insert(t, bytes, TI_BYTES | uint32_t(std::strlen(bytes)));
        t->modified = 1;
        return f;
    }
    // A frame with one tab showing the file of the bytes.
    EDITFRAME* file_frame(HWND* tab, const std::string& bytes) {
        EDITFRAME* f = make_frame();
        *tab = add_tab(f, 0, path("doc.txt"), nullptr, bytes);
        return f;
    }
};

TEST_F(FrameStrCmd, NameUntitledBesideThePath) {
    struct Case {
        std::string given, want;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/3.txt"},
        {"/a/b/c", "/a/b/3"},
        {"/a/b/c.tar.gz", "/a/b/3.tar.gz"},
        {"/a/b//c.txt", "/a/b/3.txt"},  // one "/" between folder and name
        {"c.txt", "<none>"},            // no folder to put it in
    };
    for (const Case& c : cases) {
        HWND tab = nullptr;
        EDITFRAME* f = untitled_frame(&tab);
        HTEXT t = text_of(tab);
        t->untitled = 3;
        EXPECT_EQ(str(f, STRCMD_NAME_UNTITLED, c.given), 0) << c.given;
        EXPECT_EQ(name_of(t), c.want) << c.given;
        // Only the name is taken: the typed text and its modified state stay.
        EXPECT_EQ(bytes_of(t), "typed\r\n") << c.given;
        EXPECT_EQ(t->modified, 1u) << c.given;
    }
}

TEST_F(FrameStrCmd, NameUntitledLeavesFilesAndExistingNamesAlone) {
    // A text that has a file keeps it.
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "x\r\n");
    EXPECT_EQ(str(f, STRCMD_NAME_UNTITLED, dir + "/c.txt"), 0);
    EXPECT_EQ(name_of(text_of(tab)), path("doc.txt"));

    // A name that an existing file has would be overwritten unasked at the next save.
    write_file(dir + "/3.txt", "keep me");
    HWND tab2 = nullptr;
    EDITFRAME* g = untitled_frame(&tab2);
    text_of(tab2)->untitled = 3;
    win_trace_clear();
    EXPECT_EQ(str(g, STRCMD_NAME_UNTITLED, dir + "/c.txt"), 0);
    EXPECT_EQ(name_of(text_of(tab2)), "<none>");
    EXPECT_EQ(trace_lines(), 1) << testcp932::to_utf8(win_trace_contents());
    EXPECT_NE(win_trace_contents().find(dir + "/3.txt"), std::string::npos);
    EXPECT_EQ(filetest::read_file(dir + "/3.txt"), "keep me");
}

TEST_F(FrameStrCmd, SearchesFromTheStartWithTheirFlags) {
    //                  0         1         2
    //                  0123456789012 345678 90123
    const char* text = "xx Betamax\r\nbeta\r\nBETA b\r\n";
    struct Case {
        uint64_t cmd;
        const char* pattern;
        int64_t at;  // -1: not found
        int32_t timer;
    } cases[] = {
        {STRCMD_FIND, "beta", 12, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND, "BETA", 18, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_NOCASE, "BETA", 3, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_WORD, "BETA", 18, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_WORD_NOCASE, "BETA", 12, FRAME_TIMER_CARET_CENTER},  // "Betamax" is no word match
        {STRCMD_FIND_REGEX, "B[a-z]+x", 3, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_REGEX, "^b", 12, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_REGEX, "B[A-Z]+ ", 18, FRAME_TIMER_CARET_CENTER},
        {STRCMD_FIND_REGEX, "B**", -1, 0},  // does not compile: nothing, never a literal match
        {STRCMD_FIND, "B[a-z]+x", -1, 0},  // plain search: the brackets are literal
        {STRCMD_FIND_TOP, "beta", 12, FRAME_TIMER_CARET_TOP},
        {STRCMD_FIND, "zzz", -1, 0},
    };
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, text);
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    for (const Case& c : cases) {
        KillTimer(f->window, 0);
        text_gotoend(v->text);  // the search starts from the text's start, not the cursor
        caret_sync(v);
        const int64_t before = caret_offset(v);
        EXPECT_EQ(str(f, c.cmd, c.pattern), 0) << c.cmd << " " << c.pattern;
        if (c.at < 0) {
            EXPECT_EQ(text_getcur(v->text), text_len(v->text)) << c.cmd << " " << c.pattern;
            EXPECT_EQ(caret_offset(v), before);
            EXPECT_EQ(mac_timer_count(f->window), 0) << c.cmd << " " << c.pattern;
            continue;
        }
        EXPECT_EQ(text_getcur(v->text), c.at) << c.cmd << " " << c.pattern;
        EXPECT_EQ(caret_offset(v), c.at) << "the caret follows: " << c.cmd << " " << c.pattern;
        EXPECT_TRUE(has_timer(f->window, c.timer)) << c.cmd << " " << c.pattern;
        EXPECT_FALSE(has_timer(f->window, c.timer == FRAME_TIMER_CARET_TOP ? FRAME_TIMER_CARET_CENTER
                                                                           : FRAME_TIMER_CARET_TOP));
    }
    // The document keeps its last expression for the next search, which recompiles it in
    // place; the cache is on only while the command searches.
    EXPECT_EQ(str(f, STRCMD_FIND_REGEX, "a+"), 0);
    REGEX* kept = v->text->regex;
    EXPECT_NE(kept, nullptr);
    EXPECT_FALSE(v->text->b32 & TEXT_REGEXCACHE);
    EXPECT_EQ(str(f, STRCMD_FIND_REGEX, "m.x$"), 0);
    EXPECT_EQ(text_getcur(v->text), 7);
    EXPECT_EQ(v->text->regex, kept);
    KillTimer(f->window, 0);
}

TEST_F(FrameStrCmd, HeadingJumpAndItsStatusMessage) {
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "Two\r\n.One\r\n..Twofold\r\n..Two\r\n");
    // A ready frame with a status view shows status messages in its popup.
    HVIEW status = view_create(nullptr, f->window, 0, ID_STATUS, 0);
    SetWindowPos(status->hwnd, nullptr, 0, 380, 500, 20, SWP_NOZORDER);
    win_get_framerec(f->window)->flags3 |= FI3_READY;
    win_set_owner(f->window);
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);

    // The plain line "Two" and the longer title are passed over: the heading's title wins.
    EXPECT_EQ(str(f, STRCMD_HEADING, "Two"), 0);
    EXPECT_EQ(text_getcur(v->text), 22);
    EXPECT_EQ(caret_offset(v), 22);
    EXPECT_TRUE(has_timer(f->window, FRAME_TIMER_CARET_TOP));
    EXPECT_EQ(statmsg_popup(), nullptr);

    KillTimer(f->window, 0);
    EXPECT_EQ(str(f, STRCMD_HEADING, "Tw"), 0);
    EXPECT_EQ(text_getcur(v->text), 22);  // stays
    EXPECT_EQ(mac_timer_count(f->window), 0);
    HWND p = statmsg_popup();
    ASSERT_NE(p, nullptr);
    HWND field = GetDlgItem(p, ID_FIELD_FIRST);
    ASSERT_TRUE(field && field->view);
    EXPECT_EQ(bytes_of(field->view->text), testcp932::from_utf8("見つかりません: Tw"));
}

// Titles of other kinds: an HTML heading's title is found by its tag (kind 1); a "#" heading's
// title (kind 14) and a TeX section's (kind 10) are passed over.
TEST_F(FrameStrCmd, HeadingJumpTakesTitlesFoundByAMark) {
    struct Case {
        uint8_t kind;
        const char* text;
        int64_t want;  // -1: not found, the cursor stays at 0
    } cases[] = {
        {1, "Two\r\n<h1>One</h1>\r\n<h2>Two</h2>\r\n", 19},
        {14, "x\r\n# Two\r\n", -1},
        {5, "x\r\n\\section{Two}\r\n", -1},
    };
    for (const Case& c : cases) {
        HWND tab = nullptr;
        EDITFRAME* f = file_frame(&tab, c.text);
        HVIEW v = tab_view(tab);
        ASSERT_NE(v, nullptr);
        v->text->notypeauto = 1;
        v->text->dockind = c.kind;
        text_setcur(v->text, 0);
        str(f, STRCMD_HEADING, "Two");
        EXPECT_EQ(text_getcur(v->text), c.want < 0 ? 0 : c.want) << c.text;
        KillTimer(f->window, 0);
    }
}

TEST_F(FrameStrCmd, ShowTextByHandleIgnoresDeadHandles) {
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "old\r\n");
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    HTEXT old = v->text;

    HTEXT live = text_newstr("shown\r\n");
    HTEXT dead = text_newstr("dead");  // made after the live one, so that slot is not reused
    const std::string dead_handle = std::to_string(reinterpret_cast<uintptr_t>(dead));
    text_free(dead);
    const std::string misplaced = std::to_string(reinterpret_cast<uintptr_t>(live) + 8);
    for (const std::string& h : {dead_handle, misplaced, std::string("0"), std::string("12345"), std::string("")}) {
        EXPECT_EQ(str(f, STRCMD_SHOW_TEXT, h), 0) << h;
        EXPECT_EQ(str(f, STRCMD_SHOW_RECORD, h), 0) << h;
        EXPECT_EQ(tab_view(tab)->text, old) << h;
    }

    EXPECT_EQ(str(f, STRCMD_SHOW_TEXT, std::to_string(reinterpret_cast<uintptr_t>(live))), 0);
    EXPECT_EQ(tab_view(tab)->text, live);
    EXPECT_EQ(bytes_of(tab_view(tab)->text), "shown\r\n");
    text_free(live);  // the view holds it now

    // A record whose text 940484 is shown; a record without one changes nothing.
    HTEXT rec = rec_new();
    HTEXT other = text_newstr("from the record\r\n");
    const std::string rec_handle = std::to_string(reinterpret_cast<uintptr_t>(rec));
    EXPECT_EQ(str(f, STRCMD_SHOW_RECORD, rec_handle), 0);
    EXPECT_NE(tab_view(tab)->text, other);
    rec_sethtext(rec, STRCMD_SHOW_TEXT, other);
    EXPECT_EQ(str(f, STRCMD_SHOW_RECORD, rec_handle), 0);
    EXPECT_EQ(tab_view(tab)->text, other);
    text_free(other);
    text_free(rec);
    EXPECT_EQ(bytes_of(tab_view(tab)->text), "from the record\r\n");
}

// A record's field texts go into the shown text's type and the view's display settings, each
// marked as merged.
TEST_F(FrameStrCmd, ShowRecordMergesItsFields) {
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "old\r\n");
    constexpr uint32_t kKey = 1406507460, kMerged = 41250868;
    HTEXT rec = rec_new(), shown = text_newstr("shown\r\n");
    HTEXT type = rec_new(), viewf = rec_new(), printf_ = rec_new();
    for (HTEXT r : {type, viewf, printf_}) rec_settext(r, kKey, "7");
    rec_sethtext(rec, STRCMD_SHOW_TEXT, shown);
    rec_sethtext(rec, 25963, type);
    rec_sethtext(rec, 1038299, viewf);
    rec_sethtext(rec, 448, printf_);
    EXPECT_EQ(str(f, STRCMD_SHOW_RECORD, std::to_string(reinterpret_cast<uintptr_t>(rec))), 0);
    HVIEW v = tab_view(tab);
    ASSERT_EQ(v->text, shown);
    // No print settings exist yet: their fields have nowhere to go.
    for (HTEXT got : {shown->texttype, style_view_settings(v)}) {
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(field(got, kKey), "7") << bytes_of(got);
        EXPECT_EQ(rec_gethdrint(got, kMerged), 1) << bytes_of(got);
    }
    for (HTEXT t : {shown, type, viewf, printf_, rec}) text_free(t);
}

TEST_F(FrameStrCmd, ReplaceTextTakesTheNameOfANewFile) {
    HWND tab = nullptr;
    EDITFRAME* f = untitled_frame(&tab, "");
    HTEXT cur = text_of(tab);
    cur->untitled = 4;
    ASSERT_EQ(str(f, STRCMD_NAME_UNTITLED, dir + "/x.txt"), 0);
    ASSERT_EQ(name_of(cur), dir + "/4.txt");
    HTEXT next = text_newstr("next\r\n");
    EXPECT_EQ(frame_tab_replace_text(f, next, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(tab_view(tab)->text, next);
    EXPECT_EQ(name_of(next), dir + "/4.txt");
    EXPECT_EQ(bytes_of(next), "next\r\n");
    text_free(next);
}

TEST_F(FrameStrCmd, ResumeReplacementRefusesWhileATextIsModified) {
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "x\r\n");
    change(tab);
    std::string shown;
    note_message(&shown);
    EXPECT_EQ(str(f, STRCMD_RESUME_REPLACE, dir + "/s.tpj"), 0);
    // The box lays the message out in its own lines.
    EXPECT_NE(testcp932::to_utf8(shown).find("編集されているファイルがあります。"), std::string::npos) << shown;
    EXPECT_NE(testcp932::to_utf8(shown).find("閉じるか保存をおこなってから、再度実行してください。"), std::string::npos);
    EXPECT_EQ(f->flags & EF_RESTORING, 0u);

    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);

    // Unmodified: no box; no resume reader makes a frame, so this one stays and is not closed.
    text_of(tab)->modified = 0;
    shown.clear();
    note_message(&shown);
    EXPECT_EQ(str(f, STRCMD_RESUME_REPLACE, dir + "/s.tpj"), 0);
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 1u);  // no box took the step
    msgbox_ok("%s", "drain");
    EXPECT_NE(shown.find("drain"), std::string::npos) << shown;
    bool close_posted = false;
    for (MSGNODE* n = mac_msg_queue; n; n = n->next) close_posted |= n->window == f->window && n->message == WM_CLOSE;
    EXPECT_FALSE(close_posted);
    EXPECT_EQ(f->flags & EF_RESTORING, 0u);
    EXPECT_TRUE(IsWindow(f->window));
}

TEST_F(FrameStrCmd, SettingNamesGoToTheViewOrAnHtmlHeader) {
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "body\r\n");
    HVIEW v = tab_view(tab);
    ASSERT_TRUE(v && v->stylechoice);
    EXPECT_EQ(frame_strcmd(f, 551848735, 0), 0);  // null: nothing
    EXPECT_EQ(rec_has(v->stylechoice, 551848735), 0);
    EXPECT_EQ(str(f, 551848735, "Plain"), 0);
    EXPECT_EQ(field(v->stylechoice, 551848735), "Plain");
    EXPECT_EQ(str(f, 192410911, "Embedded"), 0);  // not an HTML text: the view keeps it too
    EXPECT_EQ(field(v->stylechoice, 192410911), "Embedded");
    EXPECT_EQ(bytes_of(v->text), "body\r\n");

    // An HTML text keeps the embedded names in its own header.
    v->text->dockind = 1;
    EXPECT_EQ(str(f, 192514523, "Wide"), 0);
    const std::string b = bytes_of(v->text);
    EXPECT_EQ(b.rfind("text-header: 1.00", 0), 0u) << b;
    EXPECT_NE(b.find("Wide"), std::string::npos) << b;
    EXPECT_EQ(rec_has(v->stylechoice, 192514523), 0);
    EXPECT_EQ(str(f, 15307608, "Colours"), 0);  // a chosen-set key stays with the view
    EXPECT_EQ(field(v->stylechoice, 15307608), "Colours");
    v->text->dockind = 0;
}

TEST_F(FrameStrCmd, SecondCopyReadsTheFileForBrowsingUnlessModified) {
    write_file(dir + "/copy.txt", "copy\r\n");
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "mine\r\n");
    HVIEW v = tab_view(tab);
    ASSERT_NE(v, nullptr);
    change(tab);  // unsaved changes are never thrown away by the load
    EXPECT_EQ(str(f, STRCMD_SECOND_COPY, dir + "/copy.txt"), 0);
    EXPECT_EQ(bytes_of(v->text), "mine\r\n!");
    EXPECT_EQ(view_get_info(v, 846328), 0);
    v->text->modified = 0;
    EXPECT_EQ(str(f, STRCMD_SECOND_COPY, dir + "/copy.txt"), 0);
    EXPECT_EQ(bytes_of(v->text), "copy\r\n");
    EXPECT_EQ(name_of(v->text), dir + "/copy.txt");
    EXPECT_EQ(view_get_info(v, 846328), 1) << "browse mode";
}

// The frame goes while the second copy's load asks about a file with NUL bytes: the text is
// held through the load and the gone view is left alone.
TEST_F(FrameStrCmd, SecondCopyWhileTheFrameGoes) {
    write_file(dir + "/nul.txt", std::string("a\0b\r\n", 5));
    HWND tab = nullptr;
    EDITFRAME* f = file_frame(&tab, "mine\r\n");
    const uint32_t openf = cfg_prefs.openf;
    cfg_prefs.openf |= 0x1000;  // ask before taking a file that looks broken
    HWND fw = f->window;
    pf::headless()->modalStep([fw] { DestroyWindow(fw); }, 0);
    filetest::answer_yes();
    EXPECT_EQ(str(f, STRCMD_SECOND_COPY, dir + "/nul.txt"), 0);
    cfg_prefs.openf = openf;
    EXPECT_FALSE(IsWindow(fw));
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(FrameStrCmd, BoardAppendWithAndWithoutABoardTab) {
    HTEXT r = cfg_sys_record();
    ASSERT_NE(r, nullptr);
    rec_settext(r, BOARD_KEY, (dir + "/b.mem").c_str());
    text_saveifdirty(r);
    text_free(r);
    board_forget();
    ASSERT_EQ(std::string(board_path()), dir + "/b.mem");

    HWND other = nullptr;
    EDITFRAME* f = file_frame(&other, "not the board\r\n");
    EXPECT_EQ(frame_board_append(f, "lost"), 0);
    EXPECT_EQ(str(f, STRCMD_BOARD_APPEND, "lost"), 0);  // not taken: the sender must not count it as added
    EXPECT_EQ(bytes_of(text_of(other)), "not the board\r\n");

    HWND board = add_tab(f, 0, dir + "/b.mem", nullptr, "");
    EXPECT_EQ(frame_board_append(f, "first line\nsecond"), 1);
    EXPECT_EQ(str(f, STRCMD_BOARD_APPEND, "another"), 1);
    const std::string b = bytes_of(text_of(board));
    const size_t first = b.find(".first line");
    EXPECT_NE(first, std::string::npos) << b;
    EXPECT_NE(b.find("second"), std::string::npos) << b;
    EXPECT_LT(b.find(".another"), first) << b;  // the newest item comes first under its collection
    EXPECT_EQ(b.find("lost"), std::string::npos) << b;
}



// Every command with a null, empty, overlong or format-like argument, on a frame with an
// untitled tab and on one without tabs: no crash, nothing but the answers.
TEST_F(FrameStrCmd, BadArgumentsToEveryCommand) {
    const uint64_t cmds[] = {STRCMD_BOARD_APPEND, STRCMD_SHOW_TEXT, STRCMD_SHOW_RECORD, STRCMD_SECOND_COPY,
                             STRCMD_NAME_UNTITLED, STRCMD_VIEW_STYLE, STRCMD_TEXT_TYPE, STRCMD_COLOR_SET,
                             STRCMD_PRINT_LAYOUT, STRCMD_FIND, STRCMD_FIND_NOCASE, STRCMD_FIND_REGEX,
                             STRCMD_FIND_WORD_NOCASE, STRCMD_FIND_WORD, STRCMD_FIND_TOP, STRCMD_HEADING,
                             STRCMD_MD_JUMP, STRCMD_RESUME_REPLACE, STRCMD_RESUME_OPEN, STRCMD_RESUME_WRITE,
                             5323224, 551952347, 12345};
    const std::string longest(70000, 'a');
    const std::string args[] = {"", "%s%n%d", "/" + longest, longest, "99999999999999999999999", "-1"};
    // Commands that write a file take a bare argument as a name in the working folder.
    namespace fs = std::filesystem;
    const fs::path cwd = fs::current_path(), scratch = fs::temp_directory_path() / ("strcmd" + std::to_string(getpid()));
    fs::create_directories(scratch);
    fs::current_path(scratch);
    HWND tab = nullptr;
    EDITFRAME* f = untitled_frame(&tab);
    text_of(tab)->modified = 0;
    EDITFRAME* bare = make_frame();
    for (EDITFRAME* fr : {f, bare}) {
        for (uint64_t c : cmds) {
            EXPECT_EQ(frame_strcmd(fr, c, 0), 0) << c;
            for (const std::string& a : args) EXPECT_EQ(str(fr, c, a), 0) << c << " " << a.size();
        }
        KillTimer(fr->window, 0);
    }
    EXPECT_EQ(frame_strcmd(nullptr, STRCMD_FIND, 0), 0);
    EXPECT_TRUE(IsWindow(f->window));
    // The resume commands of the second round read the files the first one wrote: the frames
    // they made go before the fixture's own.
    for (int i = 0; i < 100; i++) {
        EDITFRAME* e = editframe_list;
        while (e && std::find(made.begin(), made.end(), e) != made.end()) e = e->next;
        if (!e) break;
        DestroyWindow(e->window);
    }
    mac_drain_queue();
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
    fs::current_path(cwd);
    fs::remove_all(scratch);
}

}  // namespace
