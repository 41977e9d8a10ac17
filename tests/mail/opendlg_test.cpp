// The open and save dialogs on real frames (panels and modal loops scripted on the headless
// platform): the dialog each kind and style shows, the quick-open box, the overwrite question,
// the prompts' requests, the file-name request in save mode; NEW opens an untitled document
// beside the file.
#include "mail/opendlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "frame/hist.h"
#include "host/geom.h"
#include "host/modal.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "markup/cond.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/msgbox.h"
#include "view/view.h"
#include "view/viewpane.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/frameopen.h"
#include "frame/framewnd.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "tests/base/tmphome.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/livefixture.h"
#include "ui/tab.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

class OpenDlg : public uitest::LiveUiTest {
protected:
    fs::path root;
    HWND w = nullptr;

    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make("od");
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
        tab_settings.keep_window = 1;
        cfg_prefs.resume = 0;
        w = frame_open_text(file("a.txt").c_str(), FOT_NEW_FRAME, nullptr, nullptr);
        mac_drain_queue();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->unscriptedPanels(), 0);
        mac_drain_queue();
        for (int i = 0; editframe_list && i < 100; i++) CallWindowProc(editframe_list->window, WM_CLOSE, 0, FCM_SILENT, 0);
        mac_drain_queue();
        tab_settings = TABSETTINGS{0, 0, 0, 0, SIDE_TOP, SIDE_TOP};
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    std::string file(const std::string& name) {
        const fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << "x\r\n";
        return p.string();
    }
    HVIEW view() {
        HWND tab = frame_viewwnd(editframe_of(w));
        return tab ? tab_view(tab) : nullptr;
    }
    int tabs() {
        int n = 0;
        while (tab_id_at(GetDlgItem(w, ID_TABPANE), n + 1)) n++;
        return n;
    }
    static int frames() {
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) n++;
        return n;
    }
};

// What each open kind shows with the platform style (0): the panel for 720770 and 25960406, the
// quick-open box first for 25943892, the filer box for the others; cancelling opens nothing.
TEST_F(OpenDlg, KindsChooseTheirDialog) {
    const std::string pb = file("b.txt");
    enum Shown { kPanel, kQuick, kBox };
    struct Case {
        uint32_t kind;
        Shown shown;
        int cancelled;  // the result when the user cancels
    } cases[] = {{720770, kPanel, 0},     {25960406, kPanel, 0},  {25943892, kQuick, 1}, {25967540, kBox, 0},
                 {934831443, kBox, 0},    {934118572, kBox, 0},   {934118040, kBox, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const size_t shown = pf::headless()->panelsShown().size();
        bool filer = false, modal = false;
        if (c.shown == kPanel) {
            pf::headless()->queueOpenPanel(std::nullopt);
        } else {
            pf::headless()->modalStep(
                [&] {
                    modal = true;
                    filer = filer_of(dlg_modal_owner()) != nullptr;
                    dlg_end_modal(dlg_modal_owner(), MODAL_CANCEL);
                },
                20);
        }
        EXPECT_EQ(filer_open_command(view(), c.kind), c.cancelled);
        mac_drain_queue();
        EXPECT_EQ(tabs(), 1);
        EXPECT_EQ(pf::headless()->panelsShown().size(), shown + (c.shown == kPanel ? 1 : 0));
        EXPECT_EQ(modal, c.shown != kPanel);
        EXPECT_EQ(filer, c.shown == kBox);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        if (c.shown != kPanel) continue;
        const auto& rec = pf::headless()->panelsShown().back();
        EXPECT_FALSE(rec.save);
        ASSERT_TRUE(rec.folder.has_value());
        EXPECT_EQ(fs::path(*rec.folder).lexically_normal(), (root / "").lexically_normal());  // the folder of the view's file
        // Chosen: a second tab of the same frame.
        pf::headless()->queueOpenPanel(pb);
        EXPECT_EQ(filer_open_command(view(), c.kind), 1);
        mac_drain_queue();
        EXPECT_EQ(frames(), 1);
        ASSERT_EQ(tabs(), 2);
        ASSERT_NE(view(), nullptr);
        EXPECT_STREQ(view()->text->filename, pb.c_str());
        SendMessage(w, WM_DOCOMMAND, 793202995, 0);
        mac_drain_queue();
        ASSERT_EQ(tabs(), 1);
    }
}

// The style of the system setting and of the request, and the request that always wants the box.
TEST_F(OpenDlg, StyleOfTheSettingAndTheRequest) {
    const uint32_t keep = cfg_prefs.ofn;
    struct Case {
        uint32_t style;
        int field;  // the request's own style, -1 none
        bool always;
        bool box;
    } cases[] = {{0, -1, false, false}, {1, -1, false, true}, {0, 1, false, true},
                 {1, 0, false, false},  {0, -1, true, true},  {3, -1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.field << " " << c.always);
        cfg_prefs.ofn = c.style;
        HTEXT req = rec_new();
        rec_setint(req, OPENDLG_KIND, int32_t(OPENDLG_CHOSEN));
        if (c.field >= 0) rec_setint(req, 19670, c.field);
        if (c.always) rec_setint(req, 16944, 1);
        bool filer = false;
        if (c.box)
            pf::headless()->modalStep(
                [&] {
                    filer = filer_of(dlg_modal_owner()) != nullptr;
                    dlg_end_modal(dlg_modal_owner(), MODAL_CANCEL);
                },
                20);
        else
            pf::headless()->queueOpenPanel(std::nullopt);
        EXPECT_EQ(filer_open_dialog(req), 0);
        EXPECT_EQ(filer, c.box);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        text_free(req);
        mac_drain_queue();
    }
    cfg_prefs.ofn = keep;
}

// The quick-open box: a relative name found in the document folder opens at once, without the
// filer box; an empty line goes on to the filer box (style 2).
TEST_F(OpenDlg, QuickBoxOpensANameOfTheDocumentFolder) {
    HTEXT doc = cfg_doc_folder();
    ASSERT_NE(doc, nullptr);
    const fs::path docs = std::string(text_cstr(doc), size_t(text_len(doc)));
    text_free(doc);
    fs::create_directories(docs);
    const fs::path found = docs / "quick-found.txt";
    std::ofstream(found) << "q\r\n";
    auto type_and_ok = [](const char* typed) {
        return [typed] {
            HWND d = dlg_modal_owner();
            HWND field = nullptr;
            for (HWND c = GetWindow(d, GW_CHILD); c && !field; c = GetWindow(c, GW_HWNDNEXT))
                field = GetDlgItem(c, 30200);
            ASSERT_NE(field, nullptr);
            HVIEW fv = view_of_window(field);
            ASSERT_NE(fv, nullptr);
            text_insert(fv->text, typed, 0);
            dlg_end_modal(d, MODAL_OK);
        };
    };
    pf::headless()->modalStep(type_and_ok("quick-found.txt"), 20);
    EXPECT_EQ(filer_open_command(view(), 25943892), 1);
    mac_drain_queue();
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u) << "no filer box after the quick box";
    ASSERT_EQ(tabs(), 2);
    EXPECT_EQ(fs::path(view()->text->filename), found);
    SendMessage(w, WM_DOCOMMAND, 793202995, 0);
    mac_drain_queue();

    bool filer = false;
    pf::headless()->modalStep(type_and_ok(""), 20);
    pf::headless()->modalStep(
        [&] {
            filer = filer_of(dlg_modal_owner()) != nullptr;
            dlg_end_modal(dlg_modal_owner(), MODAL_CANCEL);
        },
        20);
    EXPECT_EQ(filer_open_command(view(), 25943892), 0);
    EXPECT_TRUE(filer);
    fs::remove(found);
}

// The quick box's field is a path field: asked for its folder it names the document folder, the
// owner document's view naming none.
TEST_F(OpenDlg, QuickBoxFieldNamesTheDocumentFolder) {
    HTEXT doc = cfg_doc_folder();
    ASSERT_NE(doc, nullptr);
    const std::string docs(text_cstr(doc), size_t(text_len(doc)));
    text_free(doc);
    std::string asked = "<not asked>";
    int32_t role = 0;
    pf::headless()->modalStep(
        [&] {
            HWND d = dlg_modal_owner();
            HWND field = nullptr;
            for (HWND c = GetWindow(d, GW_CHILD); c && !field; c = GetWindow(c, GW_HWNDNEXT))
                field = GetDlgItem(c, 30200);
            if (HVIEW fv = field ? view_of_window(field) : nullptr) {
                role = fv->historyid;
                HTEXT out = text_new();
                SendMessage(field, WM_GETVAL, 748520, reinterpret_cast<int64_t>(out));
                asked.assign(text_cstr(out), size_t(text_len(out)));
                text_free(out);
            }
            dlg_end_modal(d, MODAL_CANCEL);
        },
        20);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(filer_open_command(view(), 25943892), 1);
    mac_drain_queue();
    EXPECT_EQ(role, int32_t(HIST_RECENTFILES));
    EXPECT_EQ(asked, docs);
}

// The overwrite question refuses unless the answer is yes; it is asked only in save mode with
// field 5418695 and an existing file.
TEST_F(OpenDlg, OverwriteQuestion) {
    const std::string there = file("there.txt");
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    struct Case {
        bool save, ask, exists;
        int result;
    } cases[] = {{true, true, true, 0}, {true, true, false, 1}, {true, false, true, 1}, {false, true, true, 1}};
    for (const Case& c : cases) {
        HTEXT req = rec_new();
        rec_setint(req, OPENDLG_KIND, int32_t(OPENDLG_CHOSEN));
        rec_setint(req, OPENDLG_SAVE, c.save);
        rec_setint(req, 5418695, c.ask);
        rec_settext(req, OPENDLG_CHOSEN, c.exists ? there.c_str() : (root / "none.txt").c_str());
        boxes.clear();
        EXPECT_EQ(opendlg_confirm_overwrite(req), c.result);
        EXPECT_EQ(boxes.size(), c.result ? 0u : 1u);
        text_free(req);
    }
    msgbox_capture(nullptr);
}

// The prompts build their requests: a mail item proposes its title with separators made blanks;
// the attachment prompt starts at the last attachment and remembers the new one.
std::vector<std::string> g_proposed, g_titles;
int record_request(HTEXT req, int) {
    const char* p = rec_gettext(req, OPENDLG_PROPOSED);
    g_proposed.push_back(p ? std::string(p, std::strcspn(p, "\r\n")) : "<none>");
    const char* t = rec_gettext(req, OPENDLG_TITLE);
    g_titles.push_back(t ? std::string(t, std::strcspn(t, "\r\n")) : "<none>");
    rec_settext(req, OPENDLG_CHOSEN, "/tmp/chosen.bin");
    return 1;
}

TEST_F(OpenDlg, PromptsBuildTheirRequests) {
    FILERPROC old = filer_set_dialog(record_request);
    HTEXT item = text_newstr("Subject: x\r\n\r\nbody\r\n");
    tobj_setstr(item, TP_NAME, (root / "item").c_str());
    item->mailmode = 1;
    rec_settext(item, OPENDLG_TITLE, "a/b:c\"d\\e");
    g_proposed.clear();
    HTEXT r = prompt_save_as(item);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(text_cstr(r), "/tmp/chosen.bin");
    text_free(r);
    ASSERT_EQ(g_proposed.size(), 1u);
    EXPECT_EQ(g_proposed[0], "a b c d e.txt");
    EXPECT_EQ(g_titles[0], "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6");  // 名前を付けて保存
    text_free(item);

    HTEXT cond = search_get_cond();
    ASSERT_NE(cond, nullptr);
    rec_settext(cond, 618665, "/tmp/last.jpg");
    text_free(prompt_attach_file(nullptr));
    EXPECT_EQ(g_proposed.back(), "/tmp/last.jpg");
    EXPECT_EQ(std::string(rec_gettext(cond, 618665)).substr(0, 15), "/tmp/chosen.bin");

    HTEXT opts = rec_new();
    rec_settext(opts, OPENDLG_TITLE, "T");
    text_free(prompt_folder_name(opts));
    EXPECT_EQ(g_titles.back(), "T");
    text_free(opts);
    filer_set_dialog(old);
}

// The filer box as a modal dialog: OK on a typed name that exists asks before overwriting, and
// "no" keeps the box open; OK on a new name answers it.
TEST_F(OpenDlg, FilerBoxOverwriteNoKeepsItOpen) {
    file("x.txt");
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, int32_t(OPENDLG_CHOSEN));
    rec_setint(req, OPENDLG_SAVE, 1);
    rec_setint(req, 5418695, 1);
    rec_setint(req, 16944, 1);
    rec_settext(req, OPENDLG_PROPOSED, (root / "x.txt").c_str());
    std::vector<std::string> boxes;
    msgbox_capture(&boxes);
    int oks = 0;
    auto ok_with = [&](const char* name) {
        return [&, name] {
            FILERWND* fw = filer_of(dlg_modal_owner());
            ASSERT_NE(fw, nullptr);
            HVIEW f = filer_pane_view(fw, FILER_ID_NAME);
            ASSERT_NE(f, nullptr);
            text_empty0(f->text);
            text_addstr(f->text, name);
            fw->fieldfocus = FILER_ID_NAME;
            oks++;
            dlg_end_modal(dlg_modal_owner(), MODAL_OK);
        };
    };
    pf::headless()->modalStep(nullptr, 500);  // the folder loads
    pf::headless()->modalStep(ok_with("x.txt"), 20);
    pf::headless()->modalStep(ok_with("y.txt"), 20);
    EXPECT_EQ(filer_open_dialog(req), 1);
    msgbox_capture(nullptr);
    EXPECT_EQ(oks, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\x8F\xE3\x8F\x91\x82\xAB"), std::string::npos) << "the overwrite question";
    const char* got = rec_gettext(req, OPENDLG_CHOSEN);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(fs::path(std::string(got, std::strcspn(got, "\r\n"))), root / "y.txt");
    EXPECT_EQ(dlg_modal_owner(), nullptr) << "the box is closed";
    text_free(req);
}

// The open-text box runs without a modal loop, proposes the text's file in its name field,
// and cancel closes it with its request.
TEST_F(OpenDlg, TextBoxIsModeless) {
    HWND box = filer_open_text_box(view()->text, FILER_OPEN_KIND_TEXTBOX);
    ASSERT_NE(box, nullptr);
    FILERWND* fw = filer_of(box);
    ASSERT_NE(fw, nullptr);
    EXPECT_TRUE(fw->state & FWS_MODELESS);
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    const char* p = rec_gettext(fw->request, OPENDLG_PROPOSED);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fs::path(std::string(p, std::strcspn(p, "\r\n"))), root / "a.txt");
    // The name field is one line along the top, not a column beside the lists.
    HVIEW name = filer_pane_view(fw, FILER_ID_NAME);
    ASSERT_NE(name, nullptr);
    RECT r{};
    GetWindowRect(name->hwnd, &r);
    EXPECT_LT(r.bottom - r.top, 2 * view_line_height(name));
    EXPECT_EQ(SendMessage(box, WM_DOCOMMAND, DLG_CANCEL, 0), 1);
    mac_drain_queue();
    EXPECT_FALSE(IsWindow(box));
}

// Without a view the panel starts where the platform chooses; the OPEN command of a view runs it.
TEST_F(OpenDlg, WithoutAViewAndByCommand) {
    pf::headless()->queueOpenPanel(std::nullopt);
    EXPECT_EQ(filer_open_command(nullptr, 720770), 0);
    EXPECT_FALSE(pf::headless()->panelsShown().back().folder.has_value());
    pf::headless()->queueOpenPanel(file("c.txt"));
    vcmd_exec(view(), 720770);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 2);
}

TEST_F(OpenDlg, FileNameRequestInSaveMode) {
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, OPENDLG_CHOSEN);
    rec_setint(req, OPENDLG_SAVE, 1);
    rec_settext(req, OPENDLG_PROPOSED, (root / "draft").c_str());
    rec_settext(req, 7364, ".md");  // EXT
    const std::string chosen = (root / "final.md").string();
    pf::headless()->queueSavePanel(chosen);
    EXPECT_EQ(opendlg_platform(req), 1);
    const auto& rec = pf::headless()->panelsShown().back();
    EXPECT_TRUE(rec.save);
    ASSERT_TRUE(rec.name.has_value());
    EXPECT_EQ(*rec.name, "draft.md");
    ASSERT_NE(rec_gettext(req, OPENDLG_CHOSEN), nullptr);
    const std::string got = rec_gettext(req, OPENDLG_CHOSEN);
    EXPECT_EQ(got.substr(0, got.find_first_of("\r\n")), chosen);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 1);  // a name is chosen, nothing opens
    // Other kinds are not the platform's.
    rec_setint(req, OPENDLG_KIND, 388556550);
    EXPECT_EQ(opendlg_platform(req), 0);
    text_free(req);

    // Nothing proposed: the panel starts on the owner text's name, else in the document folder,
    // never nowhere (the panel would start where nothing can be saved).
    HTEXT owner = text_new();
    tobj_setstr(owner, TP_NAME, (root / "untitled").c_str());
    for (HTEXT o : {owner, HTEXT(nullptr)}) {
        SCOPED_TRACE(o ? "owner" : "no owner");
        HTEXT r = rec_new();
        rec_setint(r, OPENDLG_KIND, OPENDLG_CHOSEN);
        rec_setint(r, OPENDLG_SAVE, 1);
        if (o) rec_sethtext(r, OPENDLG_OWNER_TEXT, o);
        pf::headless()->queueSavePanel(chosen);
        EXPECT_EQ(opendlg_platform(r), 1);
        const auto& shown = pf::headless()->panelsShown().back();
        ASSERT_TRUE(shown.folder.has_value());
        EXPECT_FALSE(shown.folder->empty());
        if (o) {
            EXPECT_EQ(fs::path(*shown.folder).lexically_normal(), (root / "").lexically_normal());
            ASSERT_TRUE(shown.name.has_value());
            EXPECT_EQ(*shown.name, "untitled");
        }
        text_free(r);
    }
    text_free(owner);
}

// NEW on a view of a file opens an untitled document in a new tab of the same frame, not a file
// named after the launch line.
TEST_F(OpenDlg, NewOpensAnUntitledDocument) {
    HTEXT line = vcmd_new_launch_line(view());
    ASSERT_NE(line, nullptr);  // the file's settings go along
    text_free(line);
    vcmd_exec(view(), VCMD_NEW);
    mac_drain_queue();
    EXPECT_EQ(frames(), 1);
    ASSERT_EQ(tabs(), 2);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(view()->text->hasfile);
    EXPECT_TRUE(!view()->text->filename || !std::strstr(view()->text->filename, "base.es")) << view()->text->filename;
    vcmd_exec(view(), VCMD_NEW);
    mac_drain_queue();
    EXPECT_EQ(tabs(), 3);
}

}  // namespace

// The save box proposes the file name in its name field; OK there saves under it.
TEST_F(OpenDlg, SaveBoxProposesTheName) {
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, int32_t(OPENDLG_CHOSEN));
    rec_setint(req, OPENDLG_SAVE, 1);
    rec_setint(req, 16944, 1);
    rec_settext(req, OPENDLG_PROPOSED, (root / "draft.txt").c_str());
    std::string shown;
    pf::headless()->modalStep(nullptr, 500);  // the folder loads
    pf::headless()->modalStep([&] {
        FILERWND* fw = filer_of(dlg_modal_owner());
        ASSERT_NE(fw, nullptr);
        HVIEW f = filer_pane_view(fw, FILER_ID_NAME);
        ASSERT_NE(f, nullptr);
        shown.assign(text_cstr(f->text), size_t(text_len(f->text)));
        fw->fieldfocus = FILER_ID_NAME;
        dlg_end_modal(dlg_modal_owner(), MODAL_OK);
    }, 20);
    EXPECT_EQ(filer_open_dialog(req), 1);
    EXPECT_EQ(shown, "draft.txt");
    const char* got = rec_gettext(req, OPENDLG_CHOSEN);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(fs::path(std::string(got, std::strcspn(got, "\r\n"))), root / "draft.txt");
    text_free(req);
}

// Style 5 opens the file manager on the owner's folder, its list limited to the first pattern;
// no dialog runs.
TEST_F(OpenDlg, StyleFiveOpensTheFileManager) {
    const uint32_t keep = cfg_prefs.ofn;
    cfg_prefs.ofn = 5;
    HTEXT req = rec_new();
    rec_setint(req, OPENDLG_KIND, int32_t(OPENDLG_OPEN));
    rec_sethtext(req, OPENDLG_OWNER_TEXT, view()->text);
    rec_settext(req, 608519, "*.txt");
    EXPECT_EQ(filer_open_dialog(req), 0);
    mac_drain_queue();
    cfg_prefs.ofn = keep;
    text_free(req);
    FILERWND* fw = nullptr;
    for (HWND f = app_first_window(); f && !fw; f = app_next_window(f)) fw = filer_of(f);
    ASSERT_NE(fw, nullptr) << "a filer window";
    EXPECT_EQ(fw->kind, int32_t(FILER_KIND_FILES));
    EXPECT_EQ(dlg_modal_owner(), nullptr);
    const char* folder = tobj_getstr(fw->list, 10732649);
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(std::string(folder).find(root.filename().string()), std::string::npos) << folder;
    const char* pattern = tobj_getstr(fw->list, 608519);
    ASSERT_NE(pattern, nullptr);
    EXPECT_STREQ(pattern, "*.txt");
    SendMessage(fw->frame, WM_CLOSE, 0, 0);
    mac_drain_queue();
}
