// The system input method's composition inside the view's text, through the headless backend's
// script: shown as ordinary bytes without undo steps or the modified flag, removed before the
// commit, which goes through the view's typing path; the ranges and the candidate rectangle.
#include "docfixture.h"
#include "host/geom.h"
#include "edit/sel.h"
#include "view/view.h"

namespace {

using namespace doctest;

class ImeTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        w = docView(0, 0, 300, 200, 0, "ab\r\n");
        text_setcur(text(w), 2);  // before the line end
        SetFocus(w);
        h().pump();
        log().all.clear();
    }
    WinView& nv() { return *w->nsview; }
    HWND w = nullptr;
};

TEST_F(ImeTest, CompositionIsShownInTheTextWithoutUndoOrModified) {
    int64_t undo0 = undoLog(w);
    h().imePreedit(nv(), u"\u3042\u3044", {1, 1});
    EXPECT_EQ(bytes(w), "ab\x82\xA0\x82\xA2\r\n");
    EXPECT_TRUE(nv().hasMarkedText());
    EXPECT_EQ(nv().markedRange, (pf::TextRange{0, 2}));
    EXPECT_EQ(nv().adrime, 2);
    EXPECT_EQ(nv().lenime, 4);
    tagDIZARO* v = w->view;
    EXPECT_EQ(v->sysimestart, 2);
    EXPECT_EQ(v->sysimelen, 4);
    EXPECT_EQ(v->sysimesegstart, 4);  // the second character
    EXPECT_EQ(v->sysimeseglen, 2);
    EXPECT_EQ(v->sysimebits & (SYSIME_SHOWN | SYSIME_SEGMENT), SYSIME_SHOWN | SYSIME_SEGMENT);
    EXPECT_EQ(text_getcur(text(w)), 4);  // at the segment
    // A new preedit replaces the old one in place.
    h().imePreedit(nv(), u"\u65e5", {0, 0});
    EXPECT_EQ(bytes(w), "ab\x93\xFA\r\n");
    EXPECT_EQ(v->sysimebits & SYSIME_SEGMENT, 0u);
    EXPECT_EQ(text(w)->modified, 0u);
    EXPECT_EQ(undoLog(w), undo0);
    // Without display lines there is no valid caret: an empty typed insert places it first.
    EXPECT_EQ(viewops(w), (std::vector<std::string>{""}));
    log().all.clear();

    // The commit removes it and types the text: one undo step, modified.
    h().imeCommit(nv(), u"\u3042");
    EXPECT_EQ(bytes(w), "ab\x82\xA0\r\n");
    EXPECT_FALSE(nv().hasMarkedText());
    EXPECT_EQ(v->sysimebits & SYSIME_SHOWN, 0u);
    EXPECT_EQ(text(w)->modified, 1u);
    EXPECT_GT(undoLog(w), undo0);
    EXPECT_EQ(viewops(w), std::vector<std::string>{"\x82\xA0"});
    ASSERT_EQ(undo_can(text(w), 0), 1);
}

TEST_F(ImeTest, CancelLeavesTheTextAsItWas) {
    text(w)->modified = 0;
    h().imePreedit(nv(), u"u3042", {0, 5});
    EXPECT_EQ(bytes(w), "abu3042\r\n");
    h().imeCancel(nv());
    EXPECT_EQ(bytes(w), "ab\r\n");
    EXPECT_EQ(text(w)->modified, 0u);
    EXPECT_EQ(undo_can(text(w), 0), 0);
    EXPECT_FALSE(nv().hasMarkedText());
    EXPECT_EQ(nv().markedRange.location, pf::TextRange::NotFound);
    // A modified document stays modified.
    text(w)->modified = 1;
    h().imePreedit(nv(), u"x", {0, 0});
    h().imeCancel(nv());
    EXPECT_EQ(text(w)->modified, 1u);
    // mac_ime_commit drops it too, and tells the input method.
    h().imePreedit(nv(), u"\u3042", {0, 0});
    int before = h().imeDiscards();
    mac_ime_commit(w);
    EXPECT_EQ(bytes(w), "ab\r\n");
    EXPECT_FALSE(nv().hasMarkedText());
    EXPECT_EQ(h().imeDiscards(), before + 1);
}

TEST_F(ImeTest, ReadOnlyTextDiscardsTheCompositionAtOnce) {
    text(w)->rdonly = 1;
    h().imePreedit(nv(), u"\u3042", {0, 1});
    EXPECT_EQ(bytes(w), "ab\r\n");
    EXPECT_FALSE(nv().hasMarkedText());
    EXPECT_EQ(h().imeDiscards(), 1);
    EXPECT_EQ(w->view->sysimebits & SYSIME_SHOWN, 0u);
    text(w)->rdonly = 0;
}

TEST_F(ImeTest, CommitsByKindOfText) {
    struct Case {
        const char* what;
        pf::Utf16 text;
        int32_t kind;
        uint32_t options;
        std::vector<Msg> posts;
        std::vector<std::string> ops;
    } cases[] = {
        {"full-width space", u"\u3000", 0, 0, {{WM_KEYDOWN, 32, 0}, {WM_CHAR, 0x8140, 0}}, {}},
        {"half-width space", u" ", 0, 0, {{WM_KEYDOWN, 32, 0}, {WM_CHAR, 32, 0}}, {}},
        {"one letter", u"a", 0, 0, {{WM_VIEWOP, VIEWOP_INSERT_TYPED, 0}}, {"a"}},
        {"a letter in a list view", u"a", 22087196, 0, {{WM_KEYDOWN, 'A', 0}}, {}},
        {"a comma in a menu view", u",", 613533, 0, {{WM_CHAR, ',', 0}}, {}},
        {"wave dash as it is", u"\u301C", 0, 0, {{WM_VIEWOP, VIEWOP_INSERT_IME, 0}}, {"\x80\x81\xA0"}},
        {"wave dash as the full-width tilde", u"a\u301Cb", 0, IMEOPT_WAVEDASH, {{WM_VIEWOP, VIEWOP_INSERT_IME, 0}},
         {"a\x81\x60" "b"}},
    };
    for (const Case& c : cases) {
        w->view->kind = c.kind;
        mac_ime_options = c.options;
        got(w, {});
        h().imeCommit(nv(), c.text);
        auto ops = viewops(w);
        EXPECT_EQ(got(w, {WM_KEYDOWN, WM_CHAR, WM_VIEWOP}), c.posts) << c.what;
        EXPECT_EQ(ops, c.ops) << c.what;
    }
    w->view->kind = 0;
}

TEST_F(ImeTest, SelectedRangeAndReconversionText) {
    HTEXT t = text(w);
    text_setcur(t, 0);
    text_insert(t, "x\r\n\x82\xA0\x82\xA2z", 0);  // "x", then a line "あいz" before "ab"
    // Nothing selected: {0, 0}.
    EXPECT_EQ(nv().querySelectedRange(), (pf::TextRange{0, 0}));
    // A selection answers a byte offset and a count of characters.
    w->view->selmode = 1;
    text_setcur(t, 3);
    sel_set_range(w->view, 3, 10);  // the whole line "あいzab"
    EXPECT_EQ(nv().querySelectedRange(), (pf::TextRange{3, 5}));
    EXPECT_NE(w->view->sysimebits & SYSIME_OFFERED, 0u);
    view_clear_selection(w->view, 0);

    // Reconversion text: whole characters from a byte position, never past the end.
    EXPECT_EQ(nv().substringForRange({3, 2}), pf::Utf16(u"\u3042\u3044"));
    EXPECT_EQ(nv().substringForRange({7, 50}), pf::Utf16(u"zab\r\n"));
    EXPECT_EQ(nv().substringForRange({1000, 1}), std::nullopt);
    EXPECT_EQ(nv().substringForRange({3, 0}), std::nullopt);
    EXPECT_EQ(w->view->sysimebits & SYSIME_RECONV, 0u);
    // While composing: the composition's own characters, nothing beyond it.
    text_setcur(t, 0);
    h().imePreedit(nv(), u"\u65e5\u672c", {0, 2});
    EXPECT_EQ(nv().substringForRange({1, 1}), pf::Utf16(u"\u672c"));
    EXPECT_EQ(nv().substringForRange({1, 2}), std::nullopt);
    EXPECT_EQ(nv().substringForRange({3, 0}), std::nullopt);
    EXPECT_EQ(nv().querySelectedRange(), (pf::TextRange{0, 2}));
    h().imeCancel(nv());
}

TEST_F(ImeTest, CandidateRectangleCoversTheCaretsCharacter) {
    int S = 0, sw = 0;
    mac_screen_size(&sw, &S);
    RECT wr{};
    ASSERT_TRUE(GetWindowRect(w, &wr));
    SetCaretPos(w, 24, 32, 1);  // client coordinates
    pf::Rect r = nv().firstRectForCharacterRange({0, 1});
    EXPECT_EQ(r, (pf::Rect{double(wr.left + 24), double(S - wr.top - 32 - 16), 12, 16}));
    // Two characters of the range on the caret's line.
    r = nv().firstRectForCharacterRange({0, 2});
    EXPECT_EQ(r.w, 24);
    EXPECT_FALSE(nv().drawsVerticallyForCharacterAtIndex(0));

    // Vertical writing: the line height is the width.
    mac_set_window_option(w, 1033580, 1);
    mac_update_client_area(w, 0);
    ASSERT_TRUE(GetWindowRect(w, &wr));
    SetCaretPos(w, 24, 32, 1);
    r = nv().firstRectForCharacterRange({0, 1});
    EXPECT_EQ(r, (pf::Rect{double(wr.right - 32 - 16), double(S - wr.top - 24 - 12), 16, 12}));
    EXPECT_TRUE(nv().drawsVerticallyForCharacterAtIndex(0));
    // A range past the end of the text stops there: no character to cover.
    text_setcur(text(w), 0);
    EXPECT_EQ(nv().firstRectForCharacterRange({100, 1}).h, 0);
}

}  // namespace
