// The frame title: every tag in its place, the kinds of window, the partial-load range, the
// resume file, the refresh that sets the window title and the tab caption, and the bars rebuilt
// after a change of settings.
#include "frame/frametitle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/id.h"
#include "base/mem.h"
#include "edit/viewinfo.h"
#include "frame/appcmd.h"
#include "frame/framestrcmd.h"
#include "frame/toolbar.h"
#include "view/ovw.h"
#include "platform/headless.h"
#include "settings/cfgres.h"
#include "settings/prefs.h"
#include "tests/frame/tabviewfixture.h"
#include "text/load.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/window.h"

namespace {

using tabviewtest::FrameTest;

std::string ic(const char* u8) { return cfg_u8(u8); }

std::string title_of(EDITFRAME* f, HVIEW v) {
    HTEXT t = frame_title_text(f, v);
    std::string s = t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>";
    text_free(t);
    return s;
}

std::string window_text(HWND w) {
    char* s = win_text_dup(w);
    std::string r = s ? s : "";
    mem_free(s);
    return r;
}

class FrameTitleTest : public FrameTest {
protected:
    void TearDown() override {
        cfg_prefs.prtit = 0;
        FrameTest::TearDown();
    }
};

// One frame per case: a mark set on the frame, its view or its text gives its tag, in the order
// of the title; the kind of window decides the product word and what may follow it.
TEST_F(FrameTitleTest, TagsAndKindsInOrder) {
    struct Case {
        const char* name;
        std::function<void(EDITFRAME*, HVIEW)> set;
        const char* want;  // UTF-8
    };
    char pw[] = "secret", zip[] = "/x/book.zip", epub[] = "/x/Book.EPUB";
    const Case cases[] = {
        {"plain", [](EDITFRAME*, HVIEW) {}, "a.txt - QK Mac"},
        {"modified", [](EDITFRAME*, HVIEW v) { v->text->modified = 1; }, "a.txt(変更) - QK Mac"},
        {"protected", [&](EDITFRAME*, HVIEW v) { v->text->password = pw; }, "a.txt(暗号化) - QK Mac"},
        {"zip member", [&](EDITFRAME*, HVIEW v) { v->text->archive = zip; }, "a.txt(Zip) - QK Mac"},
        {"epub member", [&](EDITFRAME*, HVIEW v) { v->text->archive = epub; }, "a.txt(Epub) - QK Mac"},
        {"second copy", [](EDITFRAME*, HVIEW v) { v->dupmark = 1; }, "a.txt(2重化) - QK Mac"},
        {"browse", [](EDITFRAME*, HVIEW v) { v->readonly = 1; }, "a.txt(閲覧) - QK Mac"},
        {"summary", [](EDITFRAME*, HVIEW v) { v->summarymode = 1; }, "a.txt(要約) - QK Mac"},
        {"searching", [](EDITFRAME*, HVIEW v) { v->searchrun = 1; }, "a.txt(検索中) - QK Mac"},
        {"print preview", [](EDITFRAME*, HVIEW v) { v->previewbits = 1; }, "a.txt(印刷プレビュー) - QK Mac"},
        {"pdf preview", [](EDITFRAME*, HVIEW v) { v->previewbyte = 1, v->pdfpreview = 1; },
         "a.txt(PDFプレビュー) - QK Mac"},
        {"board", [](EDITFRAME*, HVIEW v) { v->vi.w[VIW_MISC] |= VIM_KEYOPT; }, "a.txt - QK Mac Board"},
        {"multi-view", [](EDITFRAME*, HVIEW v) { v->multiview = 1; }, "a.txt - QK Mac(多重化)"},
        {"single document", [](EDITFRAME* f, HVIEW) { frame_set(f->window, FRAME_PROP_SINGLE, 1); },
         "a.txt - QK Mac(sdi)"},
        {"every mark",
         [&](EDITFRAME* f, HVIEW v) {
             v->text->password = pw, v->text->archive = zip, v->text->modified = 1;
             v->dupmark = 1, v->readonly = 1, v->summarymode = 1, v->searchrun = 1, v->previewbits = 1;
             v->vi.w[VIW_MISC] |= VIM_KEYOPT, v->multiview = 1;
             frame_set(f->window, FRAME_PROP_SINGLE, 1);
             win_get_framerec(f->window)->job = f;
         },
         "a.txt(暗号化)(Zip)(変更)(2重化)(閲覧)(要約)(検索中)(印刷プレビュー) - QK Mac Board(sdi)(多重化)(受信中)"},
        // A help frame names the file after "Help: " and never shows the board or "(sdi)".
        {"help",
         [](EDITFRAME* f, HVIEW v) {
             f->kind = FK_HELP, v->vi.w[VIW_MISC] |= VIM_KEYOPT;
             frame_set(f->window, FRAME_PROP_SINGLE, 1);
         },
         "Help: a.txt - Help"},
        {"viewer", [](EDITFRAME* f, HVIEW v) { f->flags |= EF_VIEWER, v->multiview = 1; }, "a.txt - Help"},
        {"modal editor", [](EDITFRAME* f, HVIEW v) { f->flags |= EF_MODAL_EDITOR, v->text->modified = 1; },
         "(変更)テキストボックス"},
        {"full path", [](EDITFRAME*, HVIEW) { cfg_prefs.prtit = 0x4; }, nullptr},
        {"default resume file",
         [](EDITFRAME* f, HVIEW) { f->resume_path = static_cast<char*>(std::calloc(1, 32)), std::strcpy(f->resume_path, "qkcfg://resume.tpj"); },
         "a.txt - QK Mac"},
        {"other resume file",
         [](EDITFRAME* f, HVIEW) { f->resume_path = static_cast<char*>(std::calloc(1, 32)), std::strcpy(f->resume_path, "/w/work.tpj"); },
         "a.txt - QK Mac(work.tpj)"},
        // The stored start line follows the kind part, before the resume file; a help frame shows
        // it too, a text box never.
        {"stored start line",
         [](EDITFRAME* f, HVIEW) {
             std::strcpy(cfg_prefs.qkname, "@qk -new");
             f->resume_path = static_cast<char*>(std::calloc(1, 32)), std::strcpy(f->resume_path, "/w/work.tpj");
         },
         "a.txt - QK Mac @qk -new(work.tpj)"},
        {"stored start line, help",
         [](EDITFRAME* f, HVIEW) { std::strcpy(cfg_prefs.qkname, "@qk -new"), f->kind = FK_HELP; },
         "Help: a.txt - Help @qk -new"},
        {"stored start line, text box",
         [](EDITFRAME* f, HVIEW) { std::strcpy(cfg_prefs.qkname, "@qk -new"), f->flags |= EF_MODAL_EDITOR; },
         "テキストボックス"},
    };
    const std::string path = file("a.txt", "text\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDITFRAME* f = open(path);
        ASSERT_NE(f, nullptr);
        HVIEW v = main_of(f);
        ASSERT_NE(v, nullptr);
        c.set(f, v);
        const std::string want = c.want ? ic(c.want) : path + " - QK Mac";
        EXPECT_EQ(title_of(f, v), want);
        // What the text does not own goes back before the frame closes.
        v->text->password = nullptr, v->text->archive = nullptr, v->text->modified = 0;
        win_get_framerec(f->window)->job = nullptr;
        cfg_prefs.prtit = 0;
        cfg_prefs.qkname[0] = 0;
        DestroyWindow(f->window);
    }
}

TEST_F(FrameTitleTest, UntitledMailAndIndexNames) {
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    EDITFRAME* f = frame_find(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(title_of(f, main_of(f)), ic("(無題1) - QK Mac"));

    // A file named index keeps its folder, and the title ends with where that folder is.
    std::filesystem::create_directories(root / "site");
    const std::string index = file("site/index.html", "<p>\n");
    EDITFRAME* g = open(index);
    EXPECT_EQ(title_of(g, main_of(g)), "site/index.html - QK Mac : " + (root / "site").string() + "/");

    // A mail text is named by its folder and the mail editor's word; nothing else follows.
    HVIEW m = main_of(g);
    m->text->mailmode = 1;
    EXPECT_EQ(title_of(g, m), (root / "site").string() + " - Quorc Message Editor");
    m->text->mailmode = 0;
    EXPECT_EQ(title_of(nullptr, m), "<null>");
}

// A window of a larger file shows its range in whole megabytes; the end never passes the file.
TEST_F(FrameTitleTest, PartialLoadRange) {
    struct Case {
        uint64_t offset, len, size;
        const char* want;
    } cases[] = {
        {3u << 20, 2u << 20, 4u << 20, "a.txt(3-4/4MB) - QK Mac"},
        {0, (3u << 20) / 2, 10u << 20, "a.txt(0-1/10MB) - QK Mac"},
        {(5u << 20) - 1, 1, 6u << 20, "a.txt(4-5/6MB) - QK Mac"},
    };
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HVIEW v = main_of(f);
    PARTWIN pw{};
    for (const Case& c : cases) {
        pw.offset = c.offset, pw.len = c.len, pw.filesize = c.size;
        v->text->partwin = &pw;
        EXPECT_EQ(title_of(f, v), c.want);
        v->text->partwin = nullptr;
    }
}

TEST_F(FrameTitleTest, OverviewTags) {
    uint64_t kw[1] = {0};
    // kind, origin, the bulk-edit positions and flags, the ruby flags.
    auto o = [](int32_t kind, uint32_t origin, uint64_t* pos = nullptr, uint8_t flags = 0, uint8_t ruby = 0) {
        OVWSTATE s{};
        s.kind = kind, s.origin = origin, s.kw_pos = pos, s.flags = flags, s.ruby_flags = ruby;
        return s;
    };
    struct Case {
        OVWSTATE o;
        const char* want;
    } cases[] = {
        {o(25362, 0), "(文字列俯瞰)"},
        {o(720770, 330), "(冒頭俯瞰)"},  // a named kind ignores the block
        {o(867121, 0), "(ルビ俯瞰)"},
        {o(934859, 0), "(会話俯瞰)"},
        {o(1157325524, 0), "(キーワード俯瞰)"},
        {o(1, 330), "(ifブロック俯瞰)"},
        {o(1, 592), "(#ifブロック俯瞰)"},
        {o(1, 141953), "(caseブロック俯瞰)"},
        {o(1, 7), "(ブロック俯瞰)"},
        {o(25362, 0, kw, 0), "(文字列俯瞰)"},  // bulk-edit positions that are not armed
        {o(25362, 0, nullptr, OVWF_BULK_ARMED), "(文字列俯瞰)"},
        {o(867121, 0, kw, OVWF_BULK_ARMED, 4), "(ルビ俯瞰)(一括編集)(俯瞰リストアップ)"},
        {o(867121, 0, nullptr, 0, 2), "(ルビ俯瞰)"},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_title_overview(&c.o), ic(c.want)) << c.want;
    EXPECT_EQ(frame_title_overview(nullptr), "");
}

// The refresh notice sets the window title; a frame without any view window is "QK".
TEST_F(FrameTitleTest, RefreshSetsWindowTitle) {
    EDITFRAME* empty = frame_create(FK_DOCUMENT);
    ASSERT_NE(empty, nullptr);
    SendMessage(empty->window, WM_CHILDNOTIFY, DLG_TITLE, 0);
    EXPECT_EQ(window_text(empty->window), "QK");

    EDITFRAME* f = open(file("a.txt", "text\n"));
    SendMessage(f->window, WM_CHILDNOTIFY, DLG_TITLE, 0);
    EXPECT_EQ(window_text(f->window), "a.txt - QK Mac");
    main_of(f)->text->modified = 1;
    frame_title_refresh(main_of(f));
    EXPECT_EQ(window_text(f->window), ic("a.txt(変更) - QK Mac"));
    main_of(f)->text->modified = 0;
    HTEXT t = frame_view_title(main_of(f), 32);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "a.txt - QK Mac");
    text_free(t);
}

// An untitled text saved through the save panel shows its new name in the title and on its tab.
TEST_F(FrameTitleTest, SavePanelNameReachesTitleAndTab) {
    HWND w = frame_open_text(nullptr, 0, nullptr, nullptr);
    EDITFRAME* f = frame_find(w);
    HVIEW v = main_of(f);
    text_gotoend(v->text);
    text_insert(v->text, "hello", TI_BYTES | 5u);
    v->text->modified = 1;
    const std::string named = (root / "c.txt").string();
    pf::headless()->queueSavePanel(named);
    SendMessage(w, WM_DOCOMMAND, id_pack("SAVE"), 0);
    for (int i = 0; i < 3; i++) mac_drain_queue();
    EXPECT_EQ(pf::headless()->unscriptedPanels(), 0);
    EXPECT_FALSE(v->text->modified);
    EXPECT_EQ(window_text(w), "c.txt - QK Mac");
    EXPECT_EQ(window_text(tab_of(f)), "c.txt");
}

// The frame's string command that shows a file as a second copy marks the view for the title.
TEST_F(FrameTitleTest, SecondCopyMarksTheTitle) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    const std::string other = file("b.txt", "other\n");
    frame_strcmd(f, STRCMD_SECOND_COPY, reinterpret_cast<int64_t>(other.c_str()));
    EXPECT_EQ(title_of(f, main_of(f)), ic("b.txt(2重化)(閲覧) - QK Mac"));
}

// After a change of settings the frame has its menu bar, status strip and toolbar again; a frame
// whose own toolbar choice is hidden gets none.
TEST_F(FrameTitleTest, BarsRebuildAfterSettings) {
    EDITFRAME* f = open(file("a.txt", "text\n"));
    HWND w = f->window;
    for (int id : {int(ID_MENUBAR), int(ID_STATUS), int(ID_TOOLBAR)})
        if (HWND c = GetDlgItem(w, id)) DestroyWindow(c);
    SendMessage(w, WM_CHILDNOTIFY, 191806999, 0);
    for (int id : {int(ID_MENUBAR), int(ID_STATUS), int(ID_TOOLBAR)}) EXPECT_NE(GetDlgItem(w, id), nullptr) << id;
    f->flags |= EF_TOOLBAR_HIDDEN;
    frame_bars_rebuild(f);
    EXPECT_EQ(GetDlgItem(w, ID_TOOLBAR), nullptr);
}

}  // namespace
