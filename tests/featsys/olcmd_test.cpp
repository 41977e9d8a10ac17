// The outline pane's commands on a document view and a pane of one text in one window: the
// caret-line edits (split, join, levels, new headings, swaps) as data cases in dots, "#", TeX and
// HTML, each undone by one step; the heading commands (copy and cut with and without a selection,
// paste into a body with its headings neutralised, title from the body, block levels, titles to
// the clipboard); the insert dialog answered by script; and the commands without a document view.
#include <gtest/gtest.h>

#include <string>

#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "markup/heading.h"
#include "search/olblock.h"
#include "search/olcmd.h"
#include "edit/oltext.h"
#include "ui/olpane.h"
#include "settings/prefs.h"
#include "tests/ui/dlganswer.h"
#include "tests/view/viewwndfixture.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/dlg.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/fold.h"
#include "view/geom.h"
#include "view/menu.h"

using namespace viewwndtest;

namespace {

std::string content(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

std::string clipboard() {
    HTEXT w = text_new();
    clip_get_text(w);
    std::string s;
    for (char c : content(w))
        if (c != '\r') s += c;
    text_free(w);
    return s;
}
void set_clipboard(const std::string& s) {
    HTEXT w = text_newstr(s.c_str());
    clip_copy_text(w);
    text_free(w);
}

class OlCmd : public ViewWndTest {
protected:
    HTEXT t = nullptr;
    HVIEW d = nullptr, pane = nullptr;

    void open(const std::string& s, uint8_t kind = 0) {
        close();
        t = doc(s);
        undo_new(t);
        d = make(t);
        if (kind) t->dockind = kind;
        pane = view_create(t, frame, OUTLINE_STYLE_LIST, 30202, 0);
        ASSERT_TRUE(d && pane);
        pane->kind = int32_t(OLK_PANE);
        SetWindowPos(pane->hwnd, HWND_TOP, 400, 0, 200, 300, SWP_NOZORDER);
        view_layout_reset(pane);
        view_line_count(pane);
    }
    void close() {
        if (pane) DestroyWindow(pane->hwnd);
        if (d) DestroyWindow(d->hwnd);
        text_free(t);
        pane = d = nullptr;
        t = nullptr;
    }
    void TearDown() override {
        close();
        ViewWndTest::TearDown();
    }
    // The pane's caret on the heading whose line starts with marker, col bytes into its title.
    void pane_at(const std::string& marker, int col) {
        const int64_t ls = int64_t(content(t).find(marker));
        ASSERT_GE(ls, 0) << marker;
        view_line_count(pane);
        for (int64_t k = 1; const DISPLINE* l = view_line(pane, k, 1); k++) {
            if (outline_entry_parastart(l) != ls) continue;
            ASSERT_TRUE(caret_goto_line(pane, k));
            pane->vc.column = uint64_t(col);
            return;
        }
        FAIL() << "no row for " << marker;
    }
    void doc_at(const std::string& marker) {
        text_setcur(t, int64_t(content(t).find(marker)));
        caret_sync(d);
    }
};

TEST_F(OlCmd, CaretLineEdits) {
    struct Case {
        const char* text;
        uint8_t kind;
        const char* line;
        int col;
        uint32_t id;
        const char* after;  // null: unchanged
    } cases[] = {
        // Enter in a title: the tail becomes a heading of the same level after the block.
        {".Alpha\nbody\n..sub\n.B\n", 0, ".Alpha", 2, VCMD_LF, ".Al\nbody\n..sub\n.pha\n.B\n"},
        // Enter at column 0: an empty heading above.
        {".A\nx\n", 0, ".A", 0, VCMD_LF, ".\n.A\nx\n"},
        // Backspace at column 0 of the first heading: nothing.
        {".A\n.B\n", 0, ".A", 0, VCMD_BS, nullptr},
        {"x\n.A\n.B\n", 0, ".B", 0, VCMD_BS, "x\n.AB\n"},
        // Delete at the end of a title pulls the next title in.
        {".A\nx\n.B\ny\n", 0, ".A", 1, VCMD_DELETE, ".AB\nx\ny\n"},
        {".A\n", 0, ".A", 0, VCMD_TAB, "..A\n"},
        {"..A\n", 0, "..A", 0, 934493, ".A\n"},
        {".A\n..a\n.B\n", 0, ".A", 0, 1444, ".A\n..a\n.\n.B\n"},     // a sibling after the block
        {".A\n..a\n.B\n", 0, ".A", 0, 5424196, ".A\n..\n..a\n.B\n"},  // a child before the first one
        {".A\na\n.B\nb\n", 0, ".B", 0, 27795, ".B\nb\n.A\na\n"},     // swap with the previous block
        {".A\n..a\n.B\n", 0, ".A", 0, 1103845395, "..A\n...a\n.B\n"},  // the whole block one lower
        {".A\n", 0, ".A", 0, 20397171, nullptr},                       // no level above 1
        // "#" headings.
        {"# One\ntext\n# Two\n", TEXTK_MARKDOWN, "# One", 1, VCMD_LF, "# O\ntext\n# ne\n# Two\n"},
        {"# One\n", TEXTK_MARKDOWN, "# One", 0, VCMD_TAB, "## One\n"},
        // HTML: a new last heading goes before a freshly written "</body>".
        {"<h1>A</h1>\n", TEXTK_HTML, "<h1>A", 1, 1444, "<h1>A</h1>\n<h1></h1>\n</body>\n"},
        // TeX.
        {"\\section{A}\nx\n", TEXTK_TEX, "\\section", 1, 1444, "\\section{A}\nx\n\\section{}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " id " + std::to_string(c.id));
        open(c.text, c.kind);
        pane_at(c.line, c.col);
        const int r = outline_pane_command(pane, c.id, 1);
        EXPECT_EQ(content(t), c.after ? c.after : c.text);
        if (c.after) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
            EXPECT_EQ(content(t), c.text);
        }
    }
}

TEST_F(OlCmd, TabOnAFoldedHeadingShiftsTheBlock) {
    open(".A\n..a\n.B\n");
    pane_at(".A", 0);
    ASSERT_TRUE(view_fold(pane, pane->caretdisp, FOLD_ON));
    EXPECT_EQ(outline_pane_command(pane, VCMD_TAB, 1), 1);
    EXPECT_EQ(content(t), "..A\n...a\n.B\n");
    view_line_count(pane);
    const DISPLINE* l = view_line(pane, pane->caretdisp, 0);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->flags & DLF_FOLDED);
}

TEST_F(OlCmd, CopyCutAndPaste) {
    open(".A\na\n.B\nb\n");
    // Without a selection the block.
    doc_at(".B");
    EXPECT_EQ(outline_heading_command(pane, OLH_COPY), 1);
    EXPECT_EQ(clipboard(), ".B\nb\n");
    // With one, a plain copy.
    text_setcur(t, 3);
    caret_sync(d);
    sel_begin(d, 0);
    text_setcur(t, 4);
    caret_sync(d);
    sel_follow_caret(d, 1);
    if (sel_nonempty(d)) {
        EXPECT_EQ(outline_heading_command(pane, OLH_COPY), 1);
        EXPECT_EQ(clipboard(), "a");
    }
    sel_clear(d);
    // Cut the first block; one undo brings it back.
    doc_at(".A");
    EXPECT_EQ(outline_heading_command(pane, OLH_CUT_BLOCK), 1);
    EXPECT_EQ(content(t), ".B\nb\n");
    EXPECT_EQ(clipboard(), ".A\na\n");
    EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(content(t), ".A\na\n.B\nb\n");
    // Pasted headings entering a body become body lines.
    set_clipboard(".X\nline\n");
    doc_at(".A");
    EXPECT_EQ(outline_heading_command(pane, OLH_PASTE_BODY), 1);
    EXPECT_EQ(content(t), ".A\n .X\nline\na\n.B\nb\n");
    // A clipboard that starts with a heading goes before the heading line.
    set_clipboard(".N\nn");
    doc_at(".B");
    EXPECT_EQ(outline_heading_command(pane, OLH_PASTE), 1);
    EXPECT_EQ(content(t), ".A\n .X\nline\na\n.N\nn\n.B\nb\n");
}

TEST_F(OlCmd, BodiesTitlesAndLevels) {
    open(".A\nfirst\nsecond\n.B\n.C\nc\n");
    doc_at(".A");
    EXPECT_EQ(outline_heading_command(pane, OLH_COPY_BODY), 1);
    EXPECT_EQ(clipboard(), "first\nsecond\n");
    EXPECT_EQ(outline_heading_command(pane, OLH_TITLE_FROM_BODY), 1);
    EXPECT_EQ(content(t), ".first\nfirst\nsecond\n.B\n.C\nc\n");
    // A heading followed at once by another takes no title.
    doc_at(".B");
    EXPECT_EQ(outline_heading_command(pane, OLH_TITLE_FROM_BODY), 0);
    // The whole block one level lower, then raising it twice stops at level 1.
    doc_at(".C");
    EXPECT_EQ(outline_heading_command(pane, OLH_LOWER_BLOCK), 1);
    EXPECT_EQ(content(t), ".first\nfirst\nsecond\n.B\n..C\nc\n");
    doc_at("..C");
    EXPECT_EQ(outline_heading_command(pane, OLH_RAISE_BLOCK), 1);
    win_trace_clear();
    doc_at(".C");
    EXPECT_EQ(outline_heading_command(pane, OLH_RAISE_BLOCK), 0);
    EXPECT_EQ(content(t), ".first\nfirst\nsecond\n.B\n.C\nc\n");
    EXPECT_NE(win_trace_contents().find("\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6"), std::string::npos);
    // The caret's title to the clipboard.
    doc_at("c\n");
    EXPECT_EQ(outline_heading_command(pane, OLH_COPY_TITLES), 1);
    EXPECT_EQ(clipboard(), "C\n");
}

TEST_F(OlCmd, InsertDialog) {
    open(".A\nx\n.B\n");
    doc_at("x\n");
    // A child of ".A", placed before the next heading of level 2 or higher.
    dlganswer::button(DLG_OK);
    EXPECT_EQ(outline_heading_command(pane, OLH_INSERT_CHILD), 1);
    EXPECT_EQ(content(t), ".A\nx\n..A\n\n.B\n");
    EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(content(t), ".A\nx\n.B\n");
    // A child of a level-6 heading is refused and the dialog opens again.
    open("......F\n");
    doc_at("......F");
    win_trace_clear();
    dlganswer::button(DLG_OK);
    dlganswer::button(DLG_CANCEL);
    EXPECT_EQ(outline_heading_command(pane, OLH_INSERT_CHILD), 0);
    EXPECT_EQ(content(t), "......F\n");
    EXPECT_NE(win_trace_contents().find("\x82\x50\x81\x60\x82\x55"), std::string::npos);  // "１～６"
}

TEST_F(OlCmd, WithoutADocumentViewOnlyFoldsAct) {
    HTEXT w = doc(".A\n..a\n");
    HVIEW lone = view_create(w, frame, OUTLINE_STYLE_LIST, 30202, 0);
    ASSERT_TRUE(lone);
    lone->kind = int32_t(OLK_PANE);
    view_line_count(lone);
    EXPECT_EQ(outline_find_docview(lone), nullptr);
    EXPECT_EQ(outline_pane_command(lone, 25762347, 1), 0);  // fold all acts, answers 0
    const DISPLINE* l = view_line(lone, 1, 0);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->flags & DLF_FOLDED);
    EXPECT_EQ(outline_pane_command(lone, VCMD_LF, 1), 0);
    EXPECT_EQ(content(w), ".A\n..a\n");
    DestroyWindow(lone->hwnd);
    text_free(w);
}

TEST_F(OlCmd, RubyOfPaneRows) {
    // "《あ》" after a title is its reading; another row takes it over by the ruby input.
    const std::string ruby = "\x81\x73\x82\xA0\x81\x74";
    open(".Alpha" + ruby + "\nbody\n.Beta\n");
    pane_at(".Alpha", 0);
    const DISPLINE* row = view_line(pane, pane->caretdisp, 0);
    ASSERT_TRUE(row);
    int64_t at[4];
    ASSERT_EQ(outline_find_ruby(t, row, at, 1), 1) << row->pos << " " << row->len << " " << row->level;
    EXPECT_EQ(at[0], -1);
    EXPECT_EQ(content(t).substr(size_t(at[2]), size_t(at[3] - at[2])), "\x82\xA0");
    ASSERT_EQ(outline_find_ruby(t, row, at, 0), 1);
    EXPECT_EQ(at[3] - at[2], 6);
    pane_at(".Beta", 0);
    EXPECT_EQ(outline_pane_command(pane, 867121, 0), 0);
    EXPECT_EQ(content(t), ".Alpha" + ruby + "\nbody\n.Beta" + ruby + "\n");
    EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
    // The deletion of the row's ruby keeps its base, one undo step.
    pane_at(".Alpha", 0);
    EXPECT_EQ(outline_pane_command(pane, 250846081, 0), 0);
    EXPECT_EQ(content(t).substr(0, 7), ".Alpha\n");
    EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(content(t).substr(0, 12), ".Alpha" + ruby);
}

TEST_F(OlCmd, ContextMenuOfThePane) {
    // The editable pane offers the heading commands; a read-only one the viewing section and
    // the modal viewer last. The checks follow the pane's state and the fixed heading row.
    open(".A\nbody\n..a\n");
    outline_pane_keys(pane);
    const uint32_t edit = 927386840, fixed_row = 944040;
    const uint32_t saved = cfg_prefs.oljmp;
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        cfg_prefs.oljmp = uint32_t(row);
        pane->readonly = 0;
        HTEXT m = outline_context_menu(pane, d);
        ASSERT_TRUE(m);
        const std::string lines = content(m);
        EXPECT_NE(lines.find("OLMD\t"), std::string::npos);
        EXPECT_EQ(lines.find("DIALOG\t"), std::string::npos);
        // The pane's own keys stand beside their items.
        const size_t cut = lines.find("OLCUT\t");
        ASSERT_NE(cut, std::string::npos);
        EXPECT_NE(lines.substr(cut, lines.find('\n', cut) - cut).find("\x07\x81\x4FX"), std::string::npos) << lines;  // ＾X
        EXPECT_EQ(menu_state(m, edit) & MS_CHECKED, MS_CHECKED);
        EXPECT_EQ(menu_state(m, fixed_row) & MS_CHECKED, row ? MS_CHECKED : 0u);
        text_free(m);

        pane->readonly = 1;
        m = outline_context_menu(pane, d);
        ASSERT_TRUE(m);
        const std::string view_lines = content(m);
        EXPECT_EQ(view_lines.find("OLMD\t"), std::string::npos);
        EXPECT_NE(view_lines.find("OLFIL\t"), std::string::npos);
        EXPECT_EQ(view_lines.rfind("DIALOG\t"), view_lines.rfind('\n', view_lines.size() - 2) + 1);
        EXPECT_EQ(menu_state(m, edit) & MS_CHECKED, 0u);
        EXPECT_EQ(menu_state(m, fixed_row) & MS_CHECKED, row ? MS_CHECKED : 0u);
        text_free(m);
    }
    cfg_prefs.oljmp = saved;
    pane->readonly = 0;
}

TEST_F(OlCmd, NeutraliseAndMarks) {
    HTEXT w = text_newstr(".a\nb\n..c\n");
    EXPECT_EQ(outline_neutralise_headings(w), 1);
    EXPECT_EQ(content(w), " .a\nb\n ..c\n");
    EXPECT_EQ(outline_neutralise_headings(w), 0);
    text_free(w);
    struct Case {
        uint8_t kind;
        int level;
        const char* out;
        int64_t cursor;
    } marks[] = {
        {0, 3, "...", 3},
        {TEXTK_MARKDOWN, 2, "## ", 3},
        {TEXTK_HTML, 2, "<h2></h2>", 4},
        {TEXTK_TEX, 4, "\\section{}", 9},
    };
    for (const Case& c : marks) {
        HTEXT m = text_new();
        m->dockind = c.kind;
        EXPECT_EQ(outline_insert_mark(m, c.level, 0), 1);
        EXPECT_EQ(content(m), c.out);
        EXPECT_EQ(text_getcur(m), c.cursor);
        text_free(m);
    }
}

}  // namespace
