// The frame list and closing on hand-made frames: finding records, the tab views, the tab walk's
// operations as one table, closing with scripted answers to the save questions (real saves
// through the view's save command), the session file's lines against a text written by hand,
// and the session conditions of closing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "host/msg.h"
#include "tests/frame/framelistfixture.h"
#include "text/textadd.h"
#include "ui/uimetrics.h"
#include "view/viewwnd.h"

using namespace frametest;
using filetest::answer_no;
using filetest::answer_yes;
using filetest::note_message;
using filetest::read_file;
using filetest::write_file;

namespace {

std::string bytes_of(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : ""; }

// The session text with each tab line cut after its path: the tab state record is the per-file
// records' own matter.
std::string without_states(const std::string& s) {
    std::string out;
    size_t at = 0;
    while (at < s.size()) {
        size_t e = s.find('\n', at);
        std::string line = s.substr(at, e == std::string::npos ? std::string::npos : e - at);
        at = e == std::string::npos ? s.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("file\t", 0) == 0) {
            size_t t2 = line.find('\t', 5);
            if (t2 != std::string::npos) line.resize(t2 + 1);
        }
        out += line + "\n";
    }
    return out;
}

int64_t g_closes = 0;
int64_t close_hook(HWND, uint32_t msg, uint64_t, int64_t, void*) {
    if (msg != WM_CLOSE) return 0;
    g_closes++;
    return 1;  // the tool stays; the walk only asks
}

class FrameList : public FrameListTest {};

TEST_F(FrameList, FindTabbedAndViews) {
    EDITFRAME* a = make_frame();
    EDITFRAME* b = make_frame(0, FK_SINGLE);
    EXPECT_EQ(frame_find(a->window), a);
    EXPECT_EQ(frame_find(b->window), b);
    EXPECT_EQ(frame_find(nullptr), nullptr);
    EXPECT_EQ(frame_is_tabbed(a), 1);
    EXPECT_EQ(frame_is_tabbed(b), 0);
    win_get_framerec(a->window)->flags2 |= FI2_FLOATING;
    EXPECT_EQ(frame_is_tabbed(a), 0);
    win_get_framerec(a->window)->flags2 &= ~FI2_FLOATING;

    HWND t1 = add_tab(a, 0, path("one.txt"));
    EXPECT_EQ(win_in_tabbed_frame(tab_view(t1)->hwnd), 1);
    EXPECT_EQ(frame_viewwnd(a), t1);
    // A second view of the same text is the tab's view; one of another text is not.
    HVIEW first = tab_view(t1);
    HVIEW other = view_create(nullptr, t1, 0, ID_SECONDVIEW, 0);
    EXPECT_EQ(tab_view(t1), first);
    DestroyWindow(other->hwnd);
    HVIEW second = view_create(first->text, t1, 0, ID_SECONDVIEW, 0);
    EXPECT_EQ(tab_view(t1), second);
    // Shown elsewhere: another tab of this frame, or a tab of another frame.
    EXPECT_EQ(frame_shows_text(a, first, t1), 0);
    EXPECT_EQ(frame_doc_shown_elsewhere(a, t1), 0);
    HWND t2 = add_tab(b->window == nullptr ? a : make_frame(), 0, "", first->text);
    EXPECT_EQ(frame_doc_shown_elsewhere(a, t1), 1);
    EXPECT_EQ(frame_shows_text(a, first, nullptr), 1);
    (void)t2;
    // A tool pane as the current tab has no view window.
    HWND tool = add_tool(a, 0, 4711);
    SendMessage(GetParent(tool), WM_DOCOMMAND, TB_ACTIVATE, tool->id);
    EXPECT_EQ(frame_viewwnd(a), nullptr);
}

TEST_F(FrameList, SidelistWidth) {
    const int px = win_ui_size_px();
    EXPECT_EQ(frame_sidelist_width(), 40 * px);
}

// The walk's operations over a pane with a modified text, an asked one, an untitled one and a
// tool tab, and over a second pane.
TEST_F(FrameList, WalkOperations) {
    EDITFRAME* f = make_frame();
    HWND a = add_tab(f, 0, path("a.txt"));
    HWND b = add_tab(f, 0, path("b.txt"));
    HWND u = add_tab(f, 0, "");
    HWND tool = add_tool(f, 0, 4711);
    HWND c = add_tab(f, 1, path("c.txt"));
    win_hook_add(tool, close_hook, nullptr);
    change(a);
    text_of(b)->b32 |= TEXT_ASKED;
    // The untitled text has its default name, which is no file: the path list leaves it out.
    HTEXT ut = text_of(u);
    ASSERT_FALSE(ut->hasfile);
    std::free(ut->filename);
    ut->filename = strdup((dir + "/home/Documents/noname").c_str());
    win_framerec_of(tool)->flags3 |= FI3_CLOSING;
    struct Case {
        uint32_t op;
        int flags;
        HWND except;
        int64_t result;
    } cases[] = {
        {WALK_ALL_SAVED, 0, nullptr, 0},
        {WALK_ALL_SAVED, 0, a, 1},
        {WALK_COUNT_UNASKED, 0, nullptr, 3},  // a, the untitled one and c
        {WALK_COUNT_TOOLS, 0, nullptr, 1},
        {WALK_COUNT_TOOLS, FCLOSE_FORCE, nullptr, 0},
        {WALK_LIST_PATHS, 0, nullptr, 3},
        {WALK_CLEAR_ASKED, 0, nullptr, 1},
        {WALK_COUNT_UNASKED, 0, nullptr, 4},
        {WALK_COUNT_UNASKED, 0, c, 3},
        {WALK_FORGET, 0, nullptr, 1},
        {WALK_ALL_SAVED, 0, nullptr, 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(frame_tabs_walk(f, k.op, k.except, k.flags).result, k.result) << k.op << " flags " << k.flags;
    EXPECT_EQ(bytes_of(f->name_list), path("a.txt") + "\r\n" + path("b.txt") + "\r\n" + path("c.txt") + "\r\n");
    EXPECT_FALSE(win_framerec_of(tool)->flags3 & FI3_CLOSING);
    EXPECT_FALSE(text_of(a)->modified);
    // Closing asks each tool once: marked, sent WM_CLOSE; a second walk does not ask again.
    g_closes = 0;
    EXPECT_EQ(frame_tabs_walk(f, WALK_CLOSE, nullptr, 0).result, 1);
    mac_drain_queue();  // a close is always delivered from the queue
    EXPECT_EQ(g_closes, 1);
    EXPECT_TRUE(win_framerec_of(tool)->flags3 & FI3_CLOSING);
    frame_tabs_walk(f, WALK_CLOSE, nullptr, 0);
    mac_drain_queue();
    EXPECT_EQ(g_closes, 1);
    (void)u;
}

// ---- Closing ----

// Three modified documents: the current one is asked first, then the others in tab order; a
// cancel keeps the frame open with what was saved before it.
TEST_F(FrameList, CloseAsksInOrderAndCancelKeepsFrame) {
    cfg_prefs.resume = 0;
    EDITFRAME* f = make_frame();
    HWND a = add_tab(f, 0, path("a.txt"), nullptr, "a\r\n");
    HWND b = add_tab(f, 0, path("b.txt"), nullptr, "b\r\n");
    HWND c = add_tab(f, 0, path("c.txt"), nullptr, "c\r\n");
    SendMessage(GetParent(b), WM_DOCOMMAND, TB_ACTIVATE, b->id);
    for (HWND t : {a, b, c}) change(t);
    std::string m1, m2, m3;
    note_message(&m1);
    answer_yes();
    note_message(&m2);
    answer_yes();
    note_message(&m3);  // and no answer: the box is cancelled
    const FRAMEWALK r = frame_close(f, 0);
    EXPECT_EQ(r.result, 0);
    EXPECT_NE(m1.find("b.txt"), std::string::npos) << m1;
    EXPECT_NE(m2.find("a.txt"), std::string::npos) << m2;
    EXPECT_NE(m3.find("c.txt"), std::string::npos) << m3;
    EXPECT_EQ(read_file(path("b.txt")), "b\r\n!");
    EXPECT_EQ(read_file(path("a.txt")), "a\r\n!");
    EXPECT_EQ(read_file(path("c.txt")), "c\r\n");
    EXPECT_TRUE(text_of(c)->modified);
    EXPECT_TRUE(IsWindow(f->window));
}

struct CloseCase {
    const char* name;
    int shared;        // 1: the document in two tabs of the frame; 2: a frame without tabs whose
                       // document another frame shows
    int answers;       // scripted "no" answers given
    int64_t result;
    int boxes;         // questions shown
    int flags = 0;
};

TEST_F(FrameList, CloseEdgeCases) {
    const CloseCase cases[] = {
        {"document in two tabs is asked once", 1, 1, 1, 1},
        {"frame without tabs shown elsewhere", 2, 0, 1, 0},
        {"flag 8 closes by WM_CLOSE without prompts", 0, 0, 1, 0, FCLOSE_FORCE},
    };
    for (const CloseCase& k : cases) {
        SCOPED_TRACE(k.name);
        cfg_prefs.resume = 0;
        std::vector<std::string> msgs(2);
        EDITFRAME* f;
        if (k.shared == 0) {
            f = make_frame();
            change(add_tab(f, 0, path("s.txt")));
        } else if (k.shared == 1) {
            f = make_frame();
            HWND a = add_tab(f, 0, path("s.txt"));
            add_tab(f, 0, "", text_of(a));
            change(a);
        } else {
            EDITFRAME* other = make_frame();
            HWND a = add_tab(other, 0, path("s.txt"));
            change(a);
            f = make_frame(0, FK_SINGLE);
            HWND pane = win_create_child("textpane", f->window, 0x1010000, ID_TEXTPANE);
            view_create(text_of(a), pane, 0, ID_MAINVIEW, 0);
        }
        for (int i = 0; i < k.answers; i++) {
            note_message(&msgs[size_t(i)]);
            answer_no();
        }
        EXPECT_EQ(frame_close(f, k.flags).result, k.result);
        int shown = 0;
        for (const std::string& m : msgs) shown += !m.empty();
        EXPECT_EQ(shown, k.boxes);
        EXPECT_EQ(h().modalStepsLeft(), 0u);
        for (EDITFRAME* g : made) {
            editframe_unlink(g);
            DestroyWindow(g->window);
            std::free(g);
        }
        made.clear();
    }
}

// Yes saves through the view's save command; a save that fails leaves the text modified and
// the frame open.
TEST_F(FrameList, FailedSaveKeepsFrameOpen) {
    cfg_prefs.resume = 0;
    filetest::ModesObeyed modes;
    EDITFRAME* f = make_frame();
    std::filesystem::create_directories(dir + "/ro");
    HWND a = add_tab(f, 0, path("ro/a.txt"));
    change(a);
    chmod(path("ro/a.txt").c_str(), 0444);
    chmod((dir + "/ro").c_str(), 0555);
    answer_yes();
    EXPECT_EQ(frame_close(f, 0).result, 0);
    EXPECT_TRUE(text_of(a)->modified);
    EXPECT_TRUE(IsWindow(f->window));
    EXPECT_EQ(read_file(path("ro/a.txt")), "x\r\n");
    chmod((dir + "/ro").c_str(), 0755);
    // Flag 1 asks whether to discard: yes closes without saving and forgets the change.
    answer_yes();
    EXPECT_EQ(frame_close(f, FCLOSE_DISCARD).result, 1);
    EXPECT_FALSE(text_of(a)->modified);
    EXPECT_EQ(read_file(path("ro/a.txt")), "x\r\n");
}

// The session conditions of closing: (restore setting, document tabs, flags) -> what
// "resume.tpj" holds afterwards.
TEST_F(FrameList, CloseWritesSessionByRestoreSetting) {
    struct Case {
        uint32_t restore;
        int tabs;
        int flags;
        bool written;  // the old content replaced
        bool empty;
    } cases[] = {
        {0, 2, 0, false, false}, {1, 1, 0, false, false}, {1, 2, 0, true, false},
        {2, 1, 0, true, false},  {2, 1, FCLOSE_NOSESSION, true, true}, {2, 1, FCLOSE_FORCE, false, false},
    };
    const std::string resume = cfg_dir + "/resume.tpj";
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "restore " << k.restore << " tabs " << k.tabs << " flags " << k.flags);
        write_file(resume, "old\n");
        cfg_prefs.resume = k.restore;
        EDITFRAME* f = make_frame();
        for (int i = 0; i < k.tabs; i++) add_tab(f, 0, path("t" + std::to_string(i) + ".txt"));
        EXPECT_EQ(frame_close(f, k.flags).result, 1);
        const std::string got = read_file(resume);
        EXPECT_EQ(got != "old\n", k.written) << got;
        EXPECT_EQ(got.empty(), k.empty) << got;
        if (k.written && !k.empty) EXPECT_NE(got.find(path("t0.txt")), std::string::npos) << got;
        editframe_unlink(f);
        DestroyWindow(f->window);
        std::free(f);
        made.pop_back();
    }
}

// A session-bound frame with a session file of its own rewrites that file with every tab and
// leaves "resume.tpj" alone; under flag 4 it writes nothing. A file that cannot be read in 10
// tries is not written.
TEST_F(FrameList, BoundFrameAndUnreadableSessionFile) {
    const std::string resume = cfg_dir + "/resume.tpj", own = path("own.tpj");
    for (int flags : {0, int(FCLOSE_NOSESSION)}) {
        SCOPED_TRACE(flags);
        write_file(resume, "old\n");
        write_file(own, "mine\n");
        EDITFRAME* f = make_frame(EF_DOCUMENT | EF_SESSION_BOUND);
        f->resume_path = strdup(own.c_str());
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) add_tab(f, 0, path(n));
        EXPECT_EQ(frame_close(f, flags).result, 1);
        EXPECT_EQ(read_file(resume), "old\n");
        const std::string got = read_file(own);
        if (flags) {
            EXPECT_EQ(got, "mine\n");
        } else {
            for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(got.find(path(n)), std::string::npos) << got;
            EXPECT_EQ(got.find("mine"), std::string::npos);
        }
    }
    std::filesystem::create_directories(path("folder.tpj"));
    EXPECT_EQ(frame_write_session(made.back(), path("folder.tpj").c_str(), FSESS_CLEAR), 0);
}

// ---- Session lines ----

// Two split panes side by side at 40 percent, pane 1 active and the pane texts open into; more
// tabs in pane 0 than the limit of 3 with the active one last; a previous tab; a tool; a path
// that cannot stand in a line.
TEST_F(FrameList, SessionLinesByHand) {
    cfg_prefs.resmax = 3;
    EDITFRAME* f = make_frame();
    FRAMEINFO* fi = win_get_framerec(f->window);
    fi->split_mode = SPLIT_SIDE;
    std::vector<HWND> p0;
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) p0.push_back(add_tab(f, 0, path(n)));
    SendMessage(GetParent(p0[3]), WM_DOCOMMAND, TB_ACTIVATE, p0[3]->id);
    SendMessage(GetParent(p0[4]), WM_DOCOMMAND, TB_ACTIVATE, p0[4]->id);
    HWND g = add_tab(f, 1, path("g.txt"));
    HWND h1 = add_tab(f, 1, path("h.txt"));
    // A Linux name may hold a TAB; the path layer reads fields, so the name is put in by hand.
    HWND bad = add_tab(f, 1, path("x_y.txt"));
    *std::strrchr(text_of(bad)->filename, '_') = '\t';
    add_tool(f, 1, 1888);
    SendMessage(GetParent(h1), WM_DOCOMMAND, TB_ACTIVATE, h1->id);
    SendMessage(GetParent(g), WM_DOCOMMAND, TB_ACTIVATE, g->id);
    fi->split_pct[1] = 40;
    fi->active_pane = 1;
    fi->text_pane = 1;
    (void)bad;
    (void)h1;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(f->window, &wp);
    const RECT& r = wp.rcWindow;
    const std::string place = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                              "," + std::to_string(r.bottom) + ",0";
    HTEXT out = text_new();
    win_trace_clear();
    frame_session_lines(out, f, FSESS_LIMIT);
    const std::string d = dir + "/";
    const std::string expected = "rect\t" + place + "\n"
                                 "split\twsp2\n"
                                 "rate\t40\n"
                                 "row\t0\n"
                                 "file\t" + d + "a.txt\t\n"
                                 "file\t" + d + "b.txt\t\n"
                                 "file\t" + d + "e.txt\t\n"
                                 "popup\t" + d + "e.txt\n"
                                 "row\t1\n"
                                 "file\t" + d + "g.txt\t\n"
                                 "file\t" + d + "h.txt\t\n"
                                 "tool\tapp\n"
                                 "rowf\t1\n"
                                 "popups\t" + d + "h.txt\n"
                                 "popupf\t" + d + "g.txt\n";
    EXPECT_EQ(without_states(bytes_of(out)), expected);
    EXPECT_NE(win_trace_contents().find("TAB, CR or LF"), std::string::npos);
    text_free(out);
}

}  // namespace
