// Editor frames: the kind table with the list order and the teardown of every record, the
// one-shot placement, a tab made in the calling order on a real file (the first-view command,
// the early and late caret restore, browse mode of a read-only file), and the modal viewer and
// editor with scripted answers.
#include "frame/editframe.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "frame/frameload.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/livefixture.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/viewlist.h"
#include "tests/base/tmphome.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

class EditFrameTest : public LiveUiTest {
protected:
    fs::path root;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("ef");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        EXPECT_EQ(editframe_list, nullptr);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::vector<EDITFRAME*> listed() {
        std::vector<EDITFRAME*> v;
        for (EDITFRAME* f = editframe_list; f; f = f->next) {
            if (f->next) EXPECT_EQ(f->next->prev, f);
            v.push_back(f);
        }
        return v;
    }
};

// ---- Frames by kind ----

TEST_F(EditFrameTest, FramesByKind) {
    struct Case {
        uint32_t given, stored, flags;
        bool tabpane, single, secondary;
        uint32_t body_kind;
    };
    const Case cases[] = {
        {FK_DOCUMENT, FK_DOCUMENT, EF_DOCUMENT, true, false, false, 0},
        {FK_BOARD_FILE, FK_DOCUMENT, EF_DOCUMENT, true, true, false, 0},
        {FK_OWN_WINDOW, FK_DOCUMENT, EF_DOCUMENT, true, true, false, 0},
        {FK_SINGLE, FK_SINGLE, 0, false, false, false, 0},
        {FK_VIEWER, FK_VIEWER, EF_VIEWER, false, false, false, 0},
        {FK_HELP, FK_HELP, 0, false, false, false, FK_SINGLE},
        {FK_BOARD, FK_SECONDARY, 0, false, false, true, 0},
        {FK_SECONDARY, FK_SECONDARY, 0, false, false, true, 0},
        {FK_MODAL, FK_MODAL, 0, false, false, false, 0},
        {FK_MAIL, FK_MAIL, 0, false, false, false, 0},
        {4711, 4711, 0, false, false, false, 0},
    };
    std::vector<EDITFRAME*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EDITFRAME* f = frame_create(c.given);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->window, nullptr);
        made.push_back(f);
        EXPECT_EQ(f->kind, c.stored);
        EXPECT_EQ(f->flags & ~EF_PLACED_ONCE, c.flags);
        EXPECT_EQ(editframe_of(f->window), f);
        HWND tabs = GetDlgItem(f->window, ID_TABPANE);
        EXPECT_EQ(tabs != nullptr, c.tabpane);
        FRAMEINFO* fi = win_get_framerec(f->window);
        ASSERT_NE(fi, nullptr);
        EXPECT_EQ((fi->flags & FI_TABBED) != 0, c.tabpane);
        EXPECT_TRUE(fi->flags2 & FI2_EDITOR);
        EXPECT_EQ(frame_get(f->window, FRAME_PROP_SINGLE), c.single ? 1 : 0);
        EXPECT_EQ((uint32_t(f->window->style) & 0x30000) == 0x30000, c.secondary);
        EXPECT_EQ(uint32_t(frame_get(f->window, KIND_DIALOG)), c.body_kind);
        EXPECT_EQ(win_hook_find(f->window, frame_wndproc), reinterpret_cast<int64_t>(f));
        RECT r{};
        GetWindowRect(f->window, &r);
        EXPECT_EQ(f->placement[2] - f->placement[0], r.right - r.left);
    }
    // Newest first.
    std::vector<EDITFRAME*> expect(made.rbegin(), made.rend());
    EXPECT_EQ(listed(), expect);
    // Destroying each frame unlinks and frees its record, from the middle, the head and the tail;
    // frames owned by a destroyed one go with it.
    std::vector<HWND> windows;
    for (EDITFRAME* f : made) windows.push_back(f->window);
    editframe_last_active = made[4];
    for (size_t i : {size_t(4), made.size() - 1, size_t(5), size_t(1), size_t(2), size_t(3), size_t(6), size_t(7),
                     size_t(8), size_t(9), size_t(0)}) {
        if (!IsWindow(windows[i])) continue;
        DestroyWindow(windows[i]);
        EXPECT_EQ(editframe_of(windows[i]), nullptr);
        expect.clear();
        for (size_t j = made.size(); j-- > 0;)
            if (IsWindow(windows[j])) expect.push_back(made[j]);
        EXPECT_EQ(listed(), expect);
        if (i == 4) EXPECT_EQ(editframe_last_active, nullptr);
    }
    EXPECT_EQ(editframe_list, nullptr);
}

TEST_F(EditFrameTest, SettingsAtCreation) {
    // Documents in frames of their own: every frame gets the single-document property.
    cfg_prefs.opennewwindow2 = 1;
    EDITFRAME* a = frame_create(FK_DOCUMENT);
    EXPECT_EQ(frame_get(a->window, FRAME_PROP_SINGLE), 1);
    cfg_prefs.opennewwindow2 = 0;
    // Borderless frames: bare bars, the flag, and the layout hold given back.
    cfg_prefs.winf = 0x800;
    EDITFRAME* b = frame_create(FK_SINGLE);
    FRAMEINFO* fi = win_get_framerec(b->window);
    EXPECT_TRUE(b->flags & EF_BORDERLESS);
    EXPECT_TRUE(fi->flags & FI_BARE);
    EXPECT_EQ(fi->flags2 & FI2_LAYOUT_HOLD, 0);
    cfg_prefs.winf = 0;
    // Bit 1 of 27731018: no menu bar on frames of the default branch.
    cfg_prefs.prmnb = 0x2;
    EDITFRAME* c = frame_create(FK_SINGLE);
    EXPECT_TRUE(win_get_framerec(c->window)->flags & FI_NOMENUBAR);
    EXPECT_FALSE(win_get_framerec(a->window)->flags & FI_NOMENUBAR);
}

TEST_F(EditFrameTest, OneShotPlacementIsTakenOnce) {
    RECT r{100, 120, 500, 420};
    frame_set_pending_placement(&r);
    EDITFRAME* a = frame_create(FK_DOCUMENT);
    EDITFRAME* b = frame_create(FK_DOCUMENT);
    EXPECT_TRUE(a->flags & EF_PLACED_ONCE);
    EXPECT_FALSE(b->flags & EF_PLACED_ONCE);
    EXPECT_EQ(a->placement[2] - a->placement[0], 400);
    EXPECT_EQ(a->placement[3] - a->placement[1], 300);
    // The modal dialog frame never takes it.
    frame_set_pending_placement(&r);
    EDITFRAME* d = frame_create(FK_MODAL);
    EXPECT_FALSE(d->flags & EF_PLACED_ONCE);
    EXPECT_EQ(frame_take_pending_placement(b->window), 1);
    EXPECT_EQ(frame_take_pending_placement(b->window), 0);
}

// ---- A tab made in the calling order ----

class TabOrder : public EditFrameTest {
protected:
    static int relayouts;
    static int64_t caret_at_relayout;

    // Counts the first-view command and notes where the caret stood when it came.
    static int64_t watch(HWND, uint32_t msg, uint64_t wp, int64_t, void* data) {
        if (msg == WM_FRAMECMD && wp == 899069) {
            relayouts++;
            caret_at_relayout = caret_offset(static_cast<HVIEW>(*static_cast<HVIEW*>(data)));
        }
        return 0;
    }

    // A document of n bytes of ASCII lines, loaded into a new tab of the frame, the text cursor
    // set to pos as the view state would.
    struct Tab {
        HTEXT text = nullptr;
        HVIEW view = nullptr;
    };
    Tab open_tab(EDITFRAME* f, const std::string& path, int64_t pos, HVIEW* watched) {
        Tab tab;
        HWND pane = tab_new(f->window);
        EXPECT_NE(pane, nullptr);
        tab.text = text_newdoc();
        EXPECT_EQ(frame_load_file(tab.text, path.c_str(), 0, nullptr), 1);
        tab.view = frame_new_view(tab.text, pane, f, 0);
        text_free(tab.text);  // the view holds it
        EXPECT_NE(tab.view, nullptr);
        *watched = tab.view;
        frame_view_opened(tab.view);
        text_setcur(tab.text, pos);
        frame_view_ready(tab.view, f);
        return tab;
    }
    static std::string lines(int64_t n) {
        std::string s;
        while (int64_t(s.size()) < n) s += std::string(99, 'a') + "\n";
        return s;
    }
};
int TabOrder::relayouts = 0;
int64_t TabOrder::caret_at_relayout = -1;

TEST_F(TabOrder, MainViewAndFirstViewCommand) {
    relayouts = 0;
    const std::string path = file("doc.txt", lines(3000));
    EDITFRAME* f = frame_create(FK_DOCUMENT);
    HVIEW watched = nullptr;
    win_hook_add(f->window, watch, &watched);
    Tab a = open_tab(f, path, 0, &watched);
    EXPECT_EQ(a.view->ctrlid, ID_MAINVIEW);
    EXPECT_EQ(a.view->createstyle, 0x1600000u | 0x2000u | 0x40000u);
    TABVIEWDATA* d = tabview_get_data(a.view);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame, f);
    EXPECT_TRUE(a.text->inview && a.text->inframe);
    EXPECT_EQ(a.view->notready1, 0u);
    EXPECT_EQ(a.view->notready2, 0u);
    EXPECT_TRUE(a.view->openedmark);
    EXPECT_TRUE(f->flags & EF_FIRST_VIEW_DONE);
    EXPECT_EQ(win_get_panerec(GetParent(a.view->hwnd))->pane_kind, uint32_t(KIND_DOCUMENT));
    EXPECT_EQ(relayouts, 1);
    // A later tab and a second view of a split tab send nothing.
    Tab b = open_tab(f, path, 0, &watched);
    HVIEW second = frame_new_view(b.text, GetParent(b.view->hwnd), f, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ctrlid, ID_SECONDVIEW);
    EXPECT_EQ(second->createstyle, 0x1600000u | 0x40000u);
    EXPECT_EQ(second->notready1, 0u);  // only main views wait for frame_view_ready
    frame_view_ready(second, f);
    EXPECT_EQ(relayouts, 1);
    // The tab views' records go with their views and the frame's with the frame.
    DestroyWindow(f->window);
    EXPECT_EQ(editframe_list, nullptr);
}

TEST_F(TabOrder, CaretRestoredBeforeOrAfterTheFreeze) {
    const std::string path = file("big.txt", lines(250000));
    struct Case {
        int64_t pos;
        int64_t at_first_command;  // where the caret stood inside the freeze
    };
    for (const Case& c : {Case{100000, 100000}, Case{100001, 0}}) {
        SCOPED_TRACE(c.pos);
        relayouts = 0;
        caret_at_relayout = -1;
        EDITFRAME* f = frame_create(FK_DOCUMENT);
        HVIEW watched = nullptr;
        win_hook_add(f->window, watch, &watched);
        Tab t = open_tab(f, path, c.pos, &watched);
        EXPECT_EQ(relayouts, 1);
        EXPECT_EQ(caret_at_relayout, c.at_first_command);
        EXPECT_EQ(caret_offset(t.view), c.pos);
        EXPECT_EQ(text_getcur(t.text), c.pos);
        DestroyWindow(f->window);
    }
}

TEST_F(TabOrder, BrowseMode) {
    const std::string ro = file("ro.txt", lines(500));
    const std::string rw = file("rw.txt", lines(500));
    chmod(ro.c_str(), 0444);
    struct Case {
        const std::string* path;
        uint32_t roopen;  // bit 0 of 1114306178
        uint32_t kind;
        bool editmode;
        bool browse;
    };
    const Case cases[] = {
        {&ro, 0, FK_DOCUMENT, false, true},  // read-only file, option off
        {&rw, 0, FK_DOCUMENT, false, false},
        {&rw, 1, FK_DOCUMENT, false, true},
        {&rw, 1, FK_SINGLE, false, true},
        {&rw, 1, FK_DOCUMENT, true, false},  // the loader asked for an editable text
        {&rw, 1, FK_MAIL, false, false},     // only document and single frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.path + " " + std::to_string(c.roopen) + " " + std::to_string(c.kind));
        cfg_prefs.roopen = c.roopen;
        EDITFRAME* f = frame_create(c.kind);
        HWND pane = c.kind == FK_DOCUMENT ? tab_new(f->window) : win_create_child("textpane", f->window, 0x1010000, 30000);
        HTEXT t = text_newdoc();
        ASSERT_EQ(frame_load_file(t, c.path->c_str(), 0, nullptr), 1);
        t->editmode = c.editmode;
        HVIEW v = frame_new_view(t, pane, f, 0);
        text_free(t);
        ASSERT_NE(v, nullptr);
        frame_view_opened(v);
        frame_view_ready(v, f);
        EXPECT_EQ(view_get_info(v, VI_READ) != 0, c.browse);
        EXPECT_EQ(t->rdonlyfile, c.path == &ro ? 1u : 0u);
        DestroyWindow(f->window);
    }
    cfg_prefs.roopen = 0;
}

// ---- Modal viewer and editor ----

HTEXT doc(const char* s, bool modified) {
    HTEXT t = text_newdoc();
    text_addtext(t, s);
    text_rewind(t);
    t->modified = modified;
    return t;
}

// The main view of the innermost modal dialog.
HVIEW view_in(HWND w) {
    for (HWND c = w ? GetWindow(w, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->ctrlid == ID_MAINVIEW) return c->view;
        if (HVIEW v = view_in(c)) return v;
    }
    return nullptr;
}
HVIEW modal_view() { return view_in(dlg_modal_owner()); }

TEST_F(EditFrameTest, ShowModalKeepsTheModifiedFlag) {
    for (bool modified : {true, false}) {
        HTEXT t = doc("line one\nline two\n", modified);
        int64_t during = -1;
        EDITFRAME* rec = nullptr;
        pf::headless()->modalStep(
            [&] {
                HVIEW v = modal_view();
                ASSERT_NE(v, nullptr);
                during = t->modified;
                rec = editframe_of(dlg_modal_owner());
                EXPECT_EQ(v->text, t);
                EXPECT_EQ(v->ctrlid, ID_MAINVIEW);
                dlg_end_modal(dlg_modal_owner(), DLG_OK);
            },
            20);
        frame_show_modal(t);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(during, 0);
        EXPECT_EQ(bool(t->modified), modified);
        EXPECT_EQ(editframe_list, nullptr);  // the dialog frame closed with its record
        text_free(t);
    }
}

TEST_F(EditFrameTest, EditModalResults) {
    struct Case {
        const char* name;
        bool modified;
        std::vector<int> answers;  // message box buttons after each cancel; 0: end by command
        int result;
        size_t questions;
    };
    const Case cases[] = {
        {"unchanged cancel", false, {}, 0, 0},
        {"changed, yes", true, {DLG_OK}, 1, 1},
        {"changed, no", true, {DLG_NO}, 0, 1},
        {"changed, cancel, then the end command", true, {DLG_CANCEL, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = doc("text\n", c.modified);
        HTEXT sizes = text_new();
        rec_setint(sizes, 15684, 20);
        rec_setint(sizes, 15685, 5);
        size_t questions = 0;
        // Cancel the editor; each answer then goes to the question it raises.
        auto cancel = [] { dlg_end_modal(dlg_modal_owner(), DLG_CANCEL); };
        pf::headless()->modalStep(
            [&] {
                HVIEW v = modal_view();
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(view_get_info(v, 171120), 20 * v->halfwidth);
                EXPECT_EQ(view_get_info(v, 172416), 5 * v->lineheight);
                EDITFRAME* f = editframe_of(dlg_modal_owner());
                ASSERT_NE(f, nullptr);
                EXPECT_TRUE(f->flags & EF_MODAL_EDITOR);
                cancel();
            },
            20);
        for (int a : c.answers) {
            if (a == 0) {
                pf::headless()->modalStep(
                    [&] { SendMessage(dlg_modal_owner(), WM_DOCOMMAND, 888557, 0); }, 20);
                continue;
            }
            pf::headless()->modalStep(
                [&, a] {
                    questions++;
                    std::vector<HWND> rows;
                    std::function<void(HWND)> walk = [&](HWND w) {
                        for (HWND ch = GetWindow(w, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
                            if (ch->view && ch->view->kind == DLG_KIND_BAR) rows.push_back(ch);
                            walk(ch);
                        }
                    };
                    walk(dlg_modal_owner());
                    for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(uint32_t(a)));
                },
                20);
        }
        // Without answers every question would be noted here instead of shown.
        std::vector<std::string> captured;
        if (c.answers.empty()) msgbox_capture(&captured);
        EXPECT_EQ(frame_edit_modal(t, sizes), c.result);
        msgbox_capture(nullptr);
        EXPECT_EQ(questions + captured.size(), c.questions);
        EXPECT_EQ(editframe_list, nullptr);
        text_free(sizes);
        text_free(t);
    }
}

TEST_F(EditFrameTest, ModalHook) {
    EDITFRAME* f = frame_create(FK_MODAL);
    char name[16];
    HTEXT menu = text_newstr((std::string("A\tone\n") + id_name(32847863, name) + "\tpanel\n").c_str());
    EXPECT_EQ(frame_modal_hook(f->window, WM_INITMENUTEXT, 0, reinterpret_cast<int64_t>(menu), f), 0);
    EXPECT_EQ(menu_enabled(menu, 32847863), 0);
    EXPECT_EQ(frame_modal_hook(f->window, WM_DOCOMMAND, 4711, 0, f), 0);
    EXPECT_EQ(frame_modal_hook(f->window, WM_DOCOMMAND, 1151569927, 0, f), 1);
    text_free(menu);
}

}  // namespace
