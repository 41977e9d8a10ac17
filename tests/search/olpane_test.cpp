// The three views of one text (document, outline pane, heading bar) on view windows of the
// headless platform: each window finds its own, the heading bar follows the caret's heading and
// keeps its layout inside one heading, the document follows the pane (onto the body line in
// heading-bar mode), the fold keys of a read-only pane (vertical writing turned), space paging,
// and the key lines a new pane gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/caret.h"
#include "frame/keytab.h"
#include "search/find.h"
#include "ui/olpane.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "host/focus.h"
#include "settings/prefs.h"
#include "tests/view/viewwndfixture.h"
#include "text/textline.h"
#include "ui/outline.h"
#include "view/fold.h"
#include "view/geom.h"
#include "view/keymap.h"
#include "view/viewapply.h"

using namespace viewwndtest;

namespace {

std::string content(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

struct Trio {
    HVIEW doc = nullptr, pane = nullptr, bar = nullptr;
};

class OlPane : public ViewWndTest {
protected:
    HTEXT t = nullptr;

    Trio trio(HWND parent, bool bar = true) {
        Trio r;
        r.doc = view_create(t, parent, 0, 1, 0);
        SetWindowPos(r.doc->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
        r.pane = view_create(t, parent, OUTLINE_STYLE_LIST, 30202, 0);
        r.pane->kind = int32_t(OLK_PANE);
        SetWindowPos(r.pane->hwnd, HWND_TOP, 400, 0, 200, 300, SWP_NOZORDER);
        view_layout_reset(r.pane);
        if (bar) {
            r.bar = view_create(t, parent, 0, 30199, 0);
            r.bar->kind = int32_t(OLK_HEADBAR);
            r.bar->role = OL_ROLE_HEADBAR;
            r.doc->olflags |= OLF_HEADBAR;
            SetWindowPos(r.bar->hwnd, HWND_TOP, 0, 300, 400, 20, SWP_NOZORDER);
        }
        view_line_count(r.pane);
        view_line_count(r.doc);
        return r;
    }
    void TearDown() override {
        mac_windows_reset();
        text_free(t);
        ViewWndTest::TearDown();
    }
    int64_t at(const std::string& marker) { return int64_t(content(t).find(marker)); }
    int64_t pane_row(HVIEW pane, const std::string& marker) {
        for (int64_t k = 1; const DISPLINE* l = view_line(pane, k, 1); k++)
            if (outline_entry_parastart(l) == at(marker)) return k;
        return 0;
    }
};

TEST_F(OlPane, EachWindowFindsItsOwnViews) {
    t = doc(".A\na\n.B\nb\n");
    const Trio one = trio(frame);
    HWND other = top();
    const Trio two = trio(other);
    for (const Trio* x : {&one, &two}) {
        EXPECT_EQ(outline_find_docview(x->pane), x->doc);
        EXPECT_EQ(outline_find_docview(x->bar), x->doc);
        EXPECT_EQ(outline_find_docview(x->doc), x->doc);
        EXPECT_EQ(outline_find_headlist(x->doc), x->bar);
        EXPECT_EQ(outline_find_headlist(x->pane), x->bar);
        EXPECT_EQ(outline_find_headlist(x->bar), x->bar);
        EXPECT_EQ(outline_find_pane(x->doc), x->pane);
    }
    // A list that acts as its own document view is taken at once.
    one.pane->olflags |= OLF_OWNDOC;
    EXPECT_EQ(outline_find_docview(one.doc), one.doc);  // the document comes first in its window
    EXPECT_EQ(outline_find_docview(one.pane), one.doc);
}

TEST_F(OlPane, HeadingBarFollowsTheCaretHeading) {
    t = doc("intro\n.A\na1\na2\n.B\nb\n");
    const Trio v = trio(frame);
    v.bar->headbarpos = -1;
    EXPECT_EQ(outline_on_text_changed(v.doc, at("intro")), 1);
    EXPECT_EQ(v.bar->headbarpos, 0);  // above the first heading: the text's start
    EXPECT_EQ(outline_on_text_changed(v.doc, at("a1")), 1);
    EXPECT_EQ(v.bar->headbarpos, at(".A"));
    // Within the same heading the bar is left alone.
    EXPECT_EQ(outline_on_text_changed(v.doc, at("a2")), 0);
    EXPECT_EQ(outline_on_text_changed(v.doc, at("b\n")), 1);
    EXPECT_EQ(v.bar->headbarpos, at(".B"));
    // The bar's one shown row is that heading's line.
    std::vector<int64_t> shown;
    for (int64_t k = 1; const DISPLINE* l = view_line(v.bar, k, 1); k++)
        if (view_line_visible(v.bar, l)) shown.push_back(int64_t(l->pos));
    EXPECT_EQ(shown, std::vector<int64_t>{at(".B")});
    // Without a bar nothing happens.
    HVIEW lone = view_create(t, top(), 0, 1, 0);
    EXPECT_EQ(outline_on_text_changed(lone, at("a1")), 0);
}

// A match found on the heading the bar shows is shown in the bar, which takes the focus from the
// document; one in the body goes back to the document.
TEST_F(OlPane, FoundHeadingsAreShownInTheBar) {
    t = doc(".A\na\n.B\nb\n");
    const Trio v = trio(frame);
    SetFocus(v.doc->hwnd);
    search_show_match(t, at(".B") + 1, 1, 1);
    EXPECT_EQ(v.bar->headbarpos, at(".B"));
    EXPECT_EQ(GetFocus(), v.bar->hwnd);
    EXPECT_EQ(sel_start(v.bar), at(".B") + 1);
    EXPECT_EQ(sel_end(v.bar), at(".B") + 2);
    search_show_match(t, at("b\n"), 1, 1);
    EXPECT_EQ(GetFocus(), v.doc->hwnd);
    EXPECT_TRUE(sel_covers_pos(v.doc, at("b\n")));
}

// Typing on a heading of the pane edits that heading's line of the document.
TEST_F(OlPane, TypingIntoAPaneHeadingEditsTheDocument) {
    t = doc(".A\na\n.B\nb\n");
    const Trio v = trio(frame);
    SetFocus(v.pane->hwnd);
    ASSERT_TRUE(caret_goto_line(v.pane, pane_row(v.pane, ".B")));
    vcmd_insert_typed(v.pane, "x", 0);
    EXPECT_EQ(content(t), ".A\na\n.xB\nb\n");
}

TEST_F(OlPane, DocumentFollowsThePane) {
    t = doc(".A\nbody\n.B\n.C\nc\n");
    const Trio v = trio(frame);
    // With a heading bar the document caret goes onto the body line ...
    ASSERT_TRUE(caret_goto_line(v.pane, pane_row(v.pane, ".A")));
    outline_view_event(v.pane, OLE_PARA, 0);
    caret_to_text(v.doc);
    EXPECT_EQ(text_getcur(t), at("body"));
    EXPECT_EQ(v.bar->headbarpos, at(".A"));
    // ... or to the end of the heading line when another heading follows at once.
    ASSERT_TRUE(caret_goto_line(v.pane, pane_row(v.pane, ".B")));
    outline_view_event(v.pane, OLE_PARA, 0);
    caret_to_text(v.doc);
    EXPECT_EQ(text_getcur(t), at(".B") + 2);
    // Without a bar, the heading itself.
    for (HVIEW x : {v.bar, v.pane, v.doc}) DestroyWindow(x->hwnd);
    const Trio w = trio(frame, false);
    ASSERT_TRUE(caret_goto_line(w.pane, pane_row(w.pane, ".C")));
    outline_view_event(w.pane, OLE_PARA, 0);
    caret_to_text(w.doc);
    EXPECT_EQ(text_getcur(t), at(".C"));
}

TEST_F(OlPane, FoldKeysOfAReadOnlyPane) {
    t = doc(".A\n..a\n...x\n..b\n...y\n.B\n..c\n");
    const Trio v = trio(frame, false);
    HVIEW p = v.pane;
    p->readonly = 1;
    auto folded = [&](const char* m) {
        const DISPLINE* l = view_line(p, pane_row(p, m), 0);
        return l && (l->flags & DLF_FOLDED);
    };
    // Left on a heading with open children folds it, Right opens it.
    ASSERT_TRUE(caret_goto_line(p, pane_row(p, "..a")));
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 1);
    EXPECT_TRUE(folded("..a"));
    EXPECT_EQ(outline_fold_key(p, OLKEY_RIGHT), 1);
    EXPECT_FALSE(folded("..a"));
    // On a leaf, Left folds the foldable siblings of the leaf's parent's children ...
    ASSERT_TRUE(caret_goto_line(p, pane_row(p, "...x")));
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 1);  // no siblings: to the parent
    EXPECT_EQ(p->caretdisp, pane_row(p, "..a"));
    // ... and on "..a" again: it folds.
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 1);
    EXPECT_TRUE(folded("..a"));
    // With "..a" folded, Left on it folds its sibling "..b".
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 1);
    EXPECT_TRUE(folded("..b"));
    // In vertical writing Up folds and Down opens.
    p->vertical = 1;
    ASSERT_TRUE(caret_goto_line(p, pane_row(p, ".B")));
    EXPECT_EQ(outline_fold_key(p, OLKEY_UP), 1);
    EXPECT_TRUE(folded(".B"));
    EXPECT_EQ(outline_fold_key(p, OLKEY_DOWN), 1);
    EXPECT_FALSE(folded(".B"));
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 0);  // Left is Up there: no heading move
    // The fold commands act as the keys.
    EXPECT_EQ(outline_view_event(p, OLE_UNHANDLED, OLC_LEFT), 0);
    p->vertical = 0;
    EXPECT_EQ(outline_view_event(p, OLE_UNHANDLED, OLC_LEFT), 1);
    EXPECT_TRUE(folded(".B"));
    // An editable pane leaves a key without a fold change to its own handling.
    p->readonly = 0;
    ASSERT_TRUE(caret_goto_line(p, pane_row(p, "..c")));
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 0);
}

TEST_F(OlPane, LeafAtTopLevelFoldsEverything) {
    t = doc(".A\n..a\n.B\n");
    const Trio v = trio(frame, false);
    HVIEW p = v.pane;
    p->readonly = 1;
    ASSERT_TRUE(caret_goto_line(p, pane_row(p, ".B")));
    EXPECT_EQ(outline_fold_key(p, OLKEY_LEFT), 1);
    const DISPLINE* a = view_line(p, pane_row(p, ".A"), 0);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->flags & DLF_FOLDED);
}

TEST_F(OlPane, SpacePagesAReadOnlyPane) {
    std::string s;
    for (int i = 0; i < 200; i++) s += ".h" + std::to_string(i) + "\nbody\n";
    t = doc(s);
    const Trio v = trio(frame, false);
    v.pane->readonly = 1;
    const int32_t top0 = v.doc->toprow;
    EXPECT_EQ(outline_view_event(v.pane, OLE_TYPED, int64_t(intptr_t(" "))), 1);
    EXPECT_GT(v.doc->toprow, top0);
    EXPECT_EQ(outline_view_event(v.pane, OLE_TYPED, int64_t(intptr_t("a"))), 0);
    // A name filter takes the typing.
    v.pane->filtercond = text_newstr("h1");
    EXPECT_EQ(outline_view_event(v.pane, OLE_TYPED, int64_t(intptr_t(" "))), 0);
    text_free(v.pane->filtercond);
    v.pane->filtercond = nullptr;
}

TEST_F(OlPane, NewPaneKeys) {
    t = doc(".A\n");
    const Trio v = trio(frame, false);
    outline_pane_keys(v.pane);
    KEYSTATE* ks = view_keymap(v.pane);
    ASSERT_TRUE(ks && ks->table);
    const std::string keys = content(ks->table);
    EXPECT_EQ(keys.rfind("^X\tOLCUT\n", 0), 0u) << keys.substr(0, 80);
    EXPECT_NE(keys.find("^{Down}\tOLMD\n"), std::string::npos);
    // Applied settings drop the map; the next key builds it again, the pane's lines in front,
    // once.
    view_apply_settings(v.pane, 0);
    const std::string again = content(view_keymap(v.pane)->table);
    EXPECT_EQ(again, keys);
    // The emacs-style set keeps its own ^X prefix.
    const uint32_t saved = cfg_prefs.key;
    cfg_prefs.key = OL_KEYSET_EMACS;
    view_keymap_build(v.pane);
    const std::string emacs = content(view_keymap(v.pane)->table);
    cfg_prefs.key = saved;
    EXPECT_EQ(emacs.find("^X\tOLCUT"), std::string::npos);
    EXPECT_EQ(emacs.rfind("^C\tOLCOPY\n", 0), 0u) << emacs.substr(0, 80);
}

}  // namespace
