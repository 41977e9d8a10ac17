// Per-file records and window placements: the lists in a configuration folder of the test's
// own, the cut of a long list, the key rules, the code and caret rules of the reader, a caret
// that survives closing and reopening a tab on a real view, and a tool kind's placement.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/base/tmphome.h"
#include "base/code.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/tabview.h"
#include "frame/filerec.h"
#include "host/geom.h"
#include "settings/cfg.h"
#include "text/load.h"
#include "text/textline.h"
#include "text/text.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/uifixture.h"
#include "view/viewwnd.h"

namespace fs = std::filesystem;

namespace {

std::string slurp_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string line_at_cursor(HTEXT t) {
    std::string s(text_cstr(t), size_t(text_len(t)));
    size_t a = size_t(text_getcur(t));
    return s.substr(a, s.find_first_of("\r\n", a) - a);
}

// A frame answering the window-kind query with the help kind.
int64_t answer_kind(HWND, uint32_t msg, uint64_t wp, int64_t, void*) {
    return msg == WM_GETVAL && wp == VAL_APPKIND ? FK_HELP : 0;
}

class FileRec : public uitest::UiTest {
protected:
    fs::path root, cfg;

    void SetUp() override {
        UiTest::SetUp();
        root = testhome::make("filerec");
        ASSERT_FALSE(root.empty());
        HTEXT c = cfg_folder_current();
        cfg = std::string(text_cstr(c), size_t(text_len(c)));
        text_free(c);
        fs::create_directories(cfg);
        win_trace_clear();
    }
    void TearDown() override {
        cfg_cleanup();
        path_cleanup();
        UiTest::TearDown();
        fs::remove_all(root);
    }
    fs::path list_file(uint32_t id) {
        HTEXT p = cfg_make_path(id, CFGFILE_HST, 0);
        fs::path r = std::string(text_cstr(p), size_t(text_len(p)));
        text_free(p);
        return r;
    }
    // A named document text of n lines "line k".
    HTEXT document(const fs::path& file, int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\r\n";
        std::ofstream(file, std::ios::binary) << s;
        HTEXT t = text_newdoc();
        EXPECT_EQ(text_loadfile(t, file.c_str(), 0), 1);
        return t;
    }
    // A tab's main view in a frame window, with its pane state as the tab view hook's data.
    HVIEW tab_view(HWND frame, HTEXT t) {
        HVIEW v = view_create(t, frame, 0, ID_MAINVIEW, 0);
        if (!v) return nullptr;
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        auto* d = static_cast<TABVIEWDATA*>(calloc(1, sizeof(TABVIEWDATA)));
        view_set_hook(v, tabview_hook, d);
        return v;
    }
};

TEST_F(FileRec, ALongListIsCutTo296OnLoading) {
    for (int n : {300, 301}) {
        SCOPED_TRACE(n);
        cfg_cleanup();
        std::string s;
        for (int i = 1; i <= n; i++) s += "/k" + std::to_string(i) + "\tab: 1\r\n";
        std::ofstream(list_file(FRL_FILES), std::ios::binary) << s;
        HTEXT l = filerec_list(FRL_FILES, 0);
        ASSERT_NE(l, nullptr);
        const int keep = n > FRL_CUT_ABOVE ? FRL_KEEP : n;
        std::string c(text_cstr(l), size_t(text_len(l)));
        EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), keep);
        EXPECT_EQ(filerec_find(l, "/k1"), 1);
        EXPECT_EQ(filerec_find(l, ("/k" + std::to_string(keep)).c_str()), 1);
        EXPECT_EQ(filerec_find(l, ("/k" + std::to_string(keep + 1)).c_str()), 0);
        // The list is shared while the settings cache is on.
        HTEXT again = filerec_list(FRL_FILES, 1);
        EXPECT_EQ(again, l);
        text_free(again);
        text_free(l);
        cfg_cache_flush();  // the last reference goes: the cut list is written back
        std::string f = slurp_file(list_file(FRL_FILES));
        EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), keep);
    }
}

TEST_F(FileRec, KeysCompareByBytesWithTheArchiveRule) {
    std::ofstream(list_file(FRL_FILES), std::ios::binary)
        << "/d/Notes.txt\tab: 1\r\n/d/Book.zip/OEBPS/Ch1.html\tab: 2\r\n/d/x.EPUB/a/B.xhtml\tab: 3\r\n";
    HTEXT l = filerec_list(FRL_FILES, 0);
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* key;
        const char* line;  // the entry found, null for none
    };
    const Case cases[] = {
        {"/d/Notes.txt", "/d/Notes.txt\tab: 1"},
        {"/d/notes.txt", nullptr},                                    // file names keep their case
        {"/d/Book.zip\\oebps\\ch1.HTML", "/d/Book.zip/OEBPS/Ch1.html"},  // inside the archive
        {"/d/Book.ZIP\\OEBPS\\Ch1.html", nullptr},                     // the archive's own name differs
        {"/d/book.zip\\OEBPS\\Ch1.html", nullptr},
        {"/d/Book.zip\\OEBPS\\Ch1.htm", nullptr},                      // another length
        {"/d/Book.zip/oebps/ch1.html", nullptr},                       // the rule needs the "\" form
        {"/d/x.EPUB\\A\\b.XHTML", "/d/x.EPUB/a/B.xhtml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int found = filerec_find(l, c.key);
        EXPECT_EQ(found, c.line ? 1 : 0);
        if (found && c.line) {
            EXPECT_EQ(line_at_cursor(l).rfind(c.line, 0), 0u);
        }
    }
    text_free(l);
}

TEST_F(FileRec, StoredCodesFollowTheCurrentCode) {
    struct Case {
        uint32_t stored, current, set;
        int reload;
    };
    const Case cases[] = {
        {CODE_EURO, CODE_SJIS, CODE_EURO, 1},  {CODE_EURO, CODE_SJISEX, 0, 0}, {CODE_EURO, CODE_UTF, 0, 0},
        {CODE_EURO, 0, 0, 0},                  {CODE_SJIS, CODE_EURO, CODE_SJIS, 1},
        {CODE_SJIS, CODE_EUC, CODE_SJIS, 1},   {CODE_SJIS, CODE_UTF, 0, 0},
        {CODE_UTF, CODE_UTF, CODE_UTF, 0},     {CODE_UTF, CODE_SJIS, CODE_UTF, 1},
        {CODE_SJISEX, 0, CODE_SJISEX, 0},      {CODE_SJISEX, CODE_SJIS, CODE_SJISEX, 0},
        {CODE_SJISEX, CODE_EUC, CODE_SJISEX, 1}, {CODE_EUC, CODE_SJIS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " on " << c.current);
        int reload = -1;
        EXPECT_EQ(tabstate_code_rule(c.stored, c.current, &reload), c.set);
        EXPECT_EQ(reload, c.reload);
    }
}

TEST_F(FileRec, AStoredEuroCodeIsAppliedToSjisTextsOnly) {
    HWND frame = UiTest::frame();
    const fs::path file = root / "latin.txt";
    char k[16], c[16];
    std::ofstream(list_file(FRL_FILES), std::ios::binary)
        << file.string() << "\t" << id_name(TS_CODE, k) << ": " << id_name(CODE_EURO, c) << "\r\n";
    for (uint32_t current : {uint32_t(CODE_SJIS), uint32_t(CODE_UTF)}) {
        SCOPED_TRACE(current);
        HTEXT t = document(file, 3);
        t->code = current;
        HVIEW v = tab_view(frame, t);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(filerec_state0(v, 0), 1);
        EXPECT_EQ(t->code, current == CODE_SJIS ? uint32_t(CODE_EURO) : current);
        EXPECT_EQ(filerec_code(t), uint32_t(CODE_EURO));
        DestroyWindow(v->hwnd);
        text_free(t);
    }
}

TEST_F(FileRec, TheCaretLimit) {
    struct Case {
        int64_t offset;
        uint32_t typeopt;
        int restored;
    };
    const Case cases[] = {{9999999, 0, 1}, {10000000, 0, 0}, {10000000, 2, 1}, {5, 1, 0}, {5, 3, 1}, {20000000, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(tabstate_caret_rule(c.offset, c.typeopt), c.restored);
    }
}

TEST_F(FileRec, TheCaretAtLine50SurvivesClosingAndReopeningATab) {
    HWND frame = UiTest::frame();
    ASSERT_NE(frame, nullptr);
    const fs::path file = root / "doc.txt";
    HTEXT t = document(file, 100);
    HVIEW v = tab_view(frame, t);
    ASSERT_NE(v, nullptr);
    const int64_t line50 = text_lineoffset(t, 50);
    text_setcur(t, line50);
    caret_from_text(v, 0);
    ASSERT_EQ(caret_offset(v), line50);
    frame_pane_state(v)->pane_percent = 140;  // written as at most 100
    EXPECT_EQ(filerec_state0(v, FRS_SAVE), 1);
    DestroyWindow(v->hwnd);
    text_free(t);
    cfg_cache_flush();  // the list is written and forgotten
    std::string f = slurp_file(list_file(FRL_FILES));
    EXPECT_EQ(f.rfind(file.string() + "\t", 0), 0u) << f;

    t = document(file, 100);
    v = tab_view(frame, t);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(caret_offset(v), 0);
    EXPECT_EQ(filerec_state0(v, 0), 1);
    EXPECT_EQ(caret_offset(v), line50);
    EXPECT_EQ(frame_pane_state(v)->pane_percent, 100);
    EXPECT_GE(frame_pane_state(v)->restore_row, 1);
    DestroyWindow(v->hwnd);
    text_free(t);

    // Another file has no entry: defaults only, nothing restored.
    HTEXT other = document(root / "other.txt", 10);
    v = tab_view(frame, other);
    EXPECT_EQ(filerec_state0(v, 0), 0);
    EXPECT_EQ(caret_offset(v), 0);
    DestroyWindow(v->hwnd);
    text_free(other);
}

TEST_F(FileRec, AStoredOffsetOf10000000IsNotRestored) {
    HWND frame = UiTest::frame();
    const fs::path file = root / "big.txt";
    char name[16];
    std::ofstream(list_file(FRL_FILES), std::ios::binary)
        << file.string() << "\t" << id_name(TS_CARET, name) << ": 10000000\r\n";
    HTEXT t = document(file, 30);
    HVIEW v = tab_view(frame, t);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(filerec_state0(v, 0), 1);
    EXPECT_EQ(caret_offset(v), 0);  // restored, it would stand at the end of the text
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(FileRec, AFrameWithoutTabsIsPlacedFromItsTabState) {
    HWND w = UiTest::frame();
    SetWindowPos(w, HWND_TOP, 50, 70, 500, 400, SWP_NOZORDER);
    RECT saved{};
    GetWindowRect(w, &saved);
    EDITFRAME f{};
    f.window = w;
    f.kind = FK_SINGLE;
    HTEXT t = document(root / "single.txt", 5);
    HVIEW v = tab_view(w, t);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(filerec_state(v, FRS_SAVE, &f), 1);
    SetWindowPos(w, HWND_TOP, 10, 10, 200, 150, SWP_NOZORDER);
    EXPECT_EQ(filerec_state(v, 0, &f), 1);
    RECT now{};
    GetWindowRect(w, &now);
    EXPECT_EQ(now.left, saved.left);
    EXPECT_EQ(now.top, saved.top);
    EXPECT_EQ(now.right, saved.right);
    EXPECT_EQ(now.bottom, saved.bottom);
    EXPECT_EQ(f.flags, uint32_t(EF_SIZED_TO_TEXT));  // placed; the restoring mark is gone again

    // A frame with tabs keeps no placement in its tabs' records.
    f.flags = EF_DOCUMENT;
    EXPECT_EQ(filerec_state(v, FRS_SAVE, &f), 1);
    auto list = reinterpret_cast<HTEXT>(filerec_state(v, FRS_LOOKUP, &f));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rec_getint(list, TS_PLACED), 0);
    EXPECT_NE(rec_gettext(list, TS_PLACE), nullptr);  // the earlier placement is kept
    text_free(list);
    SetWindowPos(w, HWND_TOP, 10, 10, 200, 150, SWP_NOZORDER);
    filerec_state(v, 0, &f);
    GetWindowRect(w, &now);
    EXPECT_EQ(now.left, 10);
    DestroyWindow(v->hwnd);
    text_free(t);
}

TEST_F(FileRec, ANameHoldingALineBreakGetsNoRecord) {
    HWND frame = UiTest::frame();
    HTEXT t = document(root / "plain.txt", 3);
    // The loader takes a path's first field only, so the name is given as the file system has it.
    free(t->filename);
    t->filename = strdup((root / "a\nb.txt").c_str());
    HVIEW v = tab_view(frame, t);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(filerec_state0(v, FRS_SAVE), 0);
    EXPECT_EQ(filerec_state("/x/a\nb", FRS_SAVE | FRS_KEY, nullptr), 0);
    std::string trace = win_trace_contents();
    EXPECT_NE(trace.find("TAB, CR or LF"), std::string::npos) << trace;
    DestroyWindow(v->hwnd);
    text_free(t);
    cfg_cache_flush();
    EXPECT_EQ(slurp_file(list_file(FRL_FILES)), "");
}

TEST_F(FileRec, AToolKindsPlacementRoundTrips) {
    const uint32_t kind = 27725852;
    EXPECT_EQ(frame_has_placement(kind), 0);
    EXPECT_EQ(placement_tool_window(kind), 0);         // no entry: a pane
    EXPECT_EQ(placement_tool_window(912422), 1);       // always a window
    EXPECT_EQ(placement_tool_value(kind, PL_STATUS), -1);
    HWND w = UiTest::frame();
    ASSERT_NE(w, nullptr);
    win_get_framerec(w)->tool_kind = kind;
    SetWindowPos(w, HWND_TOP, 40, 60, 320, 200, SWP_NOZORDER);
    RECT before{};
    GetWindowRect(w, &before);
    EXPECT_EQ(frame_placement(w, 1), 1);
    SetWindowPos(w, HWND_TOP, 300, 300, 100, 100, SWP_NOZORDER);
    EXPECT_EQ(frame_placement(w, 0), 1);
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(frame_has_placement(kind), 1);
    EXPECT_EQ(placement_tool_window(kind), 1);  // stored as a window of its own
    EXPECT_EQ(frame_placement(w, 2), 1);
    EXPECT_EQ(placement_tool_value(kind, PL_STATUS), 0);
    EXPECT_EQ(placement_tool_value(kind, PL_TOP), 0);
    EXPECT_EQ(placement_tool_value(kind, 12345678), -1);
    // Kinds without placement.
    EXPECT_EQ(placement_list(w, FRL_FRAMES, FK_DOCUMENT, 1), 0);
    EXPECT_EQ(placement_list(w, FRL_FRAMES, 0, 1), 0);

    // A pane of the tool kind keeps its bar orientation.
    HWND p = pane(w, 0, 0, 100, 100, ID_TOOLPANE);
    FRAMEINFO* pr = win_get_panerec(p);
    ASSERT_NE(pr, nullptr);
    pr->tool_kind = 890575;
    pr->flags3 = FI3_TOOLBAR_VERTICAL;
    EXPECT_EQ(frame_placement(p, 1), 1);
    pr->flags3 = FI3_MENU_VERTICAL;
    EXPECT_EQ(frame_placement(p, 0), 0);  // not placed, only its bars
    EXPECT_EQ(pr->flags3 & (FI3_MENU_VERTICAL | FI3_TOOLBAR_VERTICAL), FI3_TOOLBAR_VERTICAL);
    EXPECT_EQ(placement_tool_value(890575, TS_PLACED), 0);

    // A frame window of a kind it answers goes to the frame list, a window of its own.
    HWND help = UiTest::frame();
    win_hook_add(help, answer_kind, nullptr);
    SetWindowPos(help, HWND_TOP, 20, 30, 300, 240, SWP_NOZORDER);
    EXPECT_EQ(placement_own_window(FK_HELP), 1);  // the default without entry
    EXPECT_EQ(frame_placement(help, 1), 1);
    EXPECT_EQ(frame_placement(help, 2), 1);
    EXPECT_EQ(frame_placement(help, PL_STATUS), 0);
    EXPECT_EQ(frame_has_placement(FK_HELP), 0);  // tool kinds only

    cfg_cache_flush();  // written back; a fresh load still knows both kinds
    EXPECT_EQ(frame_has_placement(kind), 1);
    EXPECT_EQ(frame_has_placement(890575), 1);
    std::string f = slurp_file(list_file(FRL_TOOLS));
    EXPECT_EQ(std::count(f.begin(), f.end(), '\n'), 2) << f;
    char name[16];
    EXPECT_EQ(slurp_file(list_file(FRL_FRAMES)).rfind(std::string(id_name(FK_HELP, name)) + "\t", 0), 0u);
}

TEST_F(FileRec, EmbeddingStylesAddsWhatIsMissingOnce) {
    HTEXT t = text_newdoc();
    text_setstr(t, "body\r\n");
    EXPECT_EQ(frame_embed_styles(t), 1);
    EXPECT_EQ(t->textheader, 1u);
    EXPECT_EQ(std::string(text_cstr(t)).rfind("text-header: 1.00", 0), 0u) << text_cstr(t);
    // The factory ".text" type, and the view style that type names.
    EXPECT_TRUE(rec_hashdr(t, 192410911));
    EXPECT_TRUE(rec_hashdr(t, 192514523));
    EXPECT_EQ(frame_embed_styles(t), 0);  // nothing more to add
    text_free(t);
}

TEST_F(FileRec, RecordPreparationMarksAPlainTextAndFillsItsTypeOnce) {
    HTEXT t = text_newdoc();
    text_setstr(t, "body\r\n");
    text_setcur(t, 2);
    doc_record_prepare(t);
    const std::string once = text_cstr(t);
    EXPECT_EQ(t->formatmode, 1u);
    EXPECT_TRUE(rec_hashdr(t, 192410911));
    // The content is the record's body, the cursor still on its "d".
    EXPECT_EQ(std::string(text_cstr(t) + rec_bodypos(t)), "body\r\n");
    EXPECT_EQ(text_getcur(t), rec_bodypos(t) + 2);
    // A second preparation changes nothing.
    doc_record_prepare(t);
    EXPECT_EQ(std::string(text_cstr(t)), once);
    // A record document keeps its header and gets only the missing field.
    text_setstr(t, "KC: UTF\r\n\r\nbody\r\n");
    t->formatmode = 1, t->textheader = 1;
    doc_record_prepare(t);
    const std::string rec = text_cstr(t);
    EXPECT_EQ(rec.rfind("KC: UTF\r\n", 0), 0u) << rec;
    EXPECT_TRUE(rec_hashdr(t, 192410911));
    EXPECT_EQ(std::string(text_cstr(t) + rec_bodypos(t)), "body\r\n");
    doc_record_prepare(nullptr);
    text_free(t);
}

}  // namespace
