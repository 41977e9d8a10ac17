// The "DIZARO" window: the record's life with its window and its text, the settings a new view
// takes, re-wrapping on a size change, the hooks and timers the window procedure runs.
#include "tests/view/viewwndfixture.h"

#include "host/geom.h"
#include "host/msg.h"
#include "markup/textstyle.h"
#include "view/font.h"

using namespace viewwndtest;

namespace {

using ViewWindow = ViewWndTest;

int64_t g_seen_ready = 0;
int64_t count_ready(HWND, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg == WM_VIEWOP && wparam == VEV_VIEW_READY) g_seen_ready++;
    return 0;
}

int64_t eat_chars(HWND, uint32_t msg, uint64_t, int64_t, void* data) {
    if (msg != WM_CHAR) return 0;
    ++*static_cast<int*>(data);
    return 1;
}

}  // namespace

TEST_F(ViewWindow, TheRecordLivesWithItsWindowAndHoldsOneReference) {
    HTEXT t = doc("one\ntwo\n");
    HVIEW a = make(t);
    ASSERT_TRUE(a);
    HWND w = a->hwnd;
    EXPECT_EQ(w->view, a);
    EXPECT_EQ(GetWindowLongPtr(w, 0), reinterpret_cast<int64_t>(a));
    EXPECT_EQ(view_of_window(w), a);
    EXPECT_EQ(view_text_of_window(w), t);
    EXPECT_EQ(a->text, t);
    EXPECT_EQ(t->view, a);
    EXPECT_EQ(t->refcount, 2);
    // The window layer's view of the record is the record's first block, at its address.
    EXPECT_EQ(view_host(a), static_cast<VIEWHOST*>(a));
    EXPECT_EQ(host_view(view_host(a)), a);

    // A second view goes behind the first on the text's chain.
    HVIEW b = make(t);
    EXPECT_EQ(t->view, a);
    EXPECT_EQ(view_nextview(a), b);
    EXPECT_EQ(t->refcount, 3);

    view_destroy(a);
    EXPECT_EQ(t->view, b);
    EXPECT_EQ(t->refcount, 2);
    EXPECT_EQ(view_of_window(w), nullptr);
    EXPECT_TRUE(mac_is_destroyed_record(w));
    // A late message finds a window without a view.
    EXPECT_EQ(CallWindowProc(w, WM_TIMER, 100, 0, 0), 0);

    view_destroy(b);
    EXPECT_EQ(t->view, nullptr);
    EXPECT_EQ(t->refcount, 1);
    text_free(t);
}

TEST_F(ViewWindow, WithoutATextOrWithAStringTheViewOwnsItsText) {
    HVIEW empty = view_create(nullptr, frame, 0, 2, 0);
    ASSERT_TRUE(empty && empty->text);
    EXPECT_EQ(text_len(empty->text), 0);
    EXPECT_EQ(empty->text->refcount, 1);
    HVIEW label = view_create("Label", frame, 0, 3, 77);
    ASSERT_TRUE(label && label->text);
    EXPECT_EQ(std::string(text_cstr(label->text)), "Label");
    EXPECT_EQ(label->userdata, 77u);
    EXPECT_EQ(label->ctrlid, 3);
    // Destroying the windows frees both texts (the leak check sees any that stays).
}

TEST_F(ViewWindow, ANewViewTakesItsViewStyleAndTextTypeAndWrapsByThem) {
    replace(CFGKIND_VIEW, styletest::std_id(CFGKIND_VIEW), "test", [](HTEXT r) {
        rec_setfix10(r, VSET_FONTSIZE, 140);
        rec_setint(r, VSET_WRAPMODE, 1);
        rec_setint(r, VSET_WRAPCHARS, 20);
        rec_setint(r, VSET_TAB, 4);
    });
    std::string line(60, 'a');
    HTEXT t = doc(line + "\nb\n");
    HVIEW v = make(t);
    ASSERT_TRUE(v);
    EXPECT_TRUE(t->texttype) << "the text type is assigned by the name";
    ASSERT_TRUE(v->curfont);
    EXPECT_EQ(v->curfont->size, 140);
    EXPECT_EQ(v->tabwidth, 4);
    EXPECT_EQ(v->wrapmode, 1);
    EXPECT_EQ(v->wrapwidth, 20 * v->halfwidth);
    EXPECT_GT(v->lineheight, 0);
    std::vector<Row> rows = all_rows(v);
    ASSERT_GE(rows.size(), 4u);  // the long line wraps, then "b", then the final row
    EXPECT_GT(rows[0].len, 0u);
    EXPECT_LT(rows[0].len, line.size());
    EXPECT_EQ(rows, fresh_rows(v));
    text_free(t);
}

TEST_F(ViewWindow, NarrowingTheWindowReWrapsTheSameTextIntoMoreRows) {
    std::string text;
    for (int i = 0; i < 6; i++) text += "the quick brown fox jumps over the lazy dog again and again\n";
    HTEXT t = doc(text);
    HVIEW v = make(t, 600, 300);
    own(v, VSET_WRAPMODE, 2);
    std::vector<Row> wide = all_rows(v);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 200, 300, SWP_NOZORDER);
    std::vector<Row> narrow = all_rows(v);
    EXPECT_GT(narrow.size(), wide.size());
    ASSERT_FALSE(narrow.empty());
    EXPECT_EQ(narrow.back().pos + narrow.back().len, uint64_t(text_len(t)));
    EXPECT_EQ(narrow, fresh_rows(v));
    text_free(t);
}

TEST_F(ViewWindow, AVerticalStyleTurnsTheWindowAndBack) {
    HTEXT t = doc("縦書き\n");
    HVIEW v = make(t, 300, 200);
    EXPECT_EQ(mac_get_window_option(v->hwnd, 1033580), 0);
    own(v, VSET_VERTICAL, 1);
    EXPECT_EQ(v->vertical, 1);
    EXPECT_EQ(mac_get_window_option(v->hwnd, 1033580), 1) << "the host turns the coordinates";
    own(v, VSET_VERTICAL, 0);
    EXPECT_EQ(mac_get_window_option(v->hwnd, 1033580), 0);
    text_free(t);
}

TEST_F(ViewWindow, TheFirstTickSendsTheReadyEventOnce) {
    HTEXT t = doc("x\n");
    HVIEW v = make(t);
    g_seen_ready = 0;
    ASSERT_EQ(view_set_hook(v, count_ready, nullptr), 1);
    EXPECT_EQ(view_hook_userdata(v, count_ready), 0);
    SendMessage(v->hwnd, WM_TIMER, VIEW_TIMER_TICK, 0);
    SendMessage(v->hwnd, WM_TIMER, VIEW_TIMER_TICK, 0);
    EXPECT_EQ(g_seen_ready, 1);
    text_free(t);
}

TEST_F(ViewWindow, AHookConsumesMessagesBeforeTheView) {
    HTEXT t = doc("x\n");
    HVIEW v = make(t);
    int eaten = 0;
    ASSERT_EQ(view_set_hook(v, eat_chars, &eaten), 1);
    EXPECT_EQ(view_hook_userdata(v, eat_chars), reinterpret_cast<int64_t>(&eaten));
    EXPECT_EQ(SendMessage(v->hwnd, WM_CHAR, 'a', 0), 1);
    EXPECT_EQ(eaten, 1);
    EXPECT_EQ(text_len(t), 2);
    text_free(t);
}

TEST_F(ViewWindow, ReloadKeepsTheCaretAndDropsTheKeyMap) {
    HTEXT t = doc("abc\ndef\n");
    HVIEW v = make(t);
    ASSERT_TRUE(view_keymap(v));
    text_setcur(t, 5);
    view_reload(v);
    EXPECT_EQ(text_getcur(t), 5);
    EXPECT_EQ(v->keys, nullptr);
    text_free(t);
}

// A text crossing the large-document size either way while its rows are laid out, as a reload
// in another code or of a partial window does: rows built at one record size must not be read
// or freed at the other.
TEST_F(ViewWindow, ATextCrossingTheLargeDocumentSizeLaysItsRowsOutAnew) {
    const std::string line = "a row of the large document\n", small = "small\n";
    std::string big;
    while (big.size() <= size_t(VIEW_LARGEDOC_BYTES)) big += line;
    for (const bool shrink : {true, false}) {
        SCOPED_TRACE(shrink ? "large to small" : "small to large");
        HTEXT t = doc(shrink ? big : small);
        HVIEW v = make(t);
        EXPECT_EQ(v->largedoc, shrink ? 1u : 0u);
        ASSERT_NE(view_line(v, 2, 1), nullptr);
        const std::string& now = shrink ? small : big;
        text_erase(t);
        text_insert(t, now.data(), TI_BYTES | uint32_t(now.size()));
        view_reload(v);
        EXPECT_EQ(v->largedoc, shrink ? 0u : 1u);
        const DISPLINE* first = view_line(v, 1, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(v->displines->recsize, view_line_size(v));
        EXPECT_EQ(first->len, (shrink ? small : line).size());
        text_free(t);
    }
}
