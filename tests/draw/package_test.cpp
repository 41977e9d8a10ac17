// The view package end to end: a "DIZARO" view on a fixture takes its settings, paints its rows
// with the renderer, wraps again when narrowed, lays out only line 1 again after an insert there,
// answers HIT and maps Control+S through its key map.
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/id.h"
#include "frame/keytab.h"
#include "host/key.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "tests/draw/rowpaint.h"
#include "tests/view/viewwndfixture.h"
#include "text/textchr.h"
#include "view/font.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

using namespace viewwndtest;

namespace {

std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

std::u16string utf16(const std::string& internal) {
    std::u16string out(internal.size() + 1, u'\0');
    int64_t n = code_mbtow(internal.data(), int64_t(internal.size()), reinterpret_cast<uint16_t*>(out.data()),
                           int64_t(out.size()));
    out.resize(size_t(n));
    return out;
}

class Package : public ViewWndTest {};

}  // namespace

TEST_F(Package, ADizaroViewPaintsWrapsRelaysHitsAndMapsItsKeys) {
    replace(CFGKIND_VIEW, styletest::std_id(CFGKIND_VIEW), "test", [](HTEXT r) {
        rec_setfix10(r, VSET_FONTSIZE, 120);
        rec_setint(r, VSET_WRAPMODE, 2);
        rec_setint(r, VSET_TAB, 4);
    });
    std::string body;
    for (int i = 0; i < 8; i++) body += sjis("日本語の文章と ASCII の混ざった行、かなカナ漢字。") + std::to_string(i) + "\n";
    HTEXT t = doc(body);
    HVIEW v = make(t, 400, 300);
    ASSERT_TRUE(v);
    // Its settings.
    ASSERT_TRUE(v->curfont);
    EXPECT_EQ(v->curfont->size, 120);
    EXPECT_EQ(v->wrapmode, 2);
    EXPECT_EQ(v->tabwidth, 4);

    // Its rows painted by the renderer: the text lines the host drew are the rows' texts.
    ShowWindow(frame, SW_SHOW);
    ASSERT_EQ(view_set_hook(v, rowpaint::paint_hook, v), 1);
    std::vector<Row> wide = all_rows(v);
    ASSERT_GT(wide.size(), 8u);
    pf::headless()->clearRecords();
    v->hwnd->nsview->setNeedsDisplay();
    pf::headless()->pump();
    std::vector<std::u16string> drawn;
    for (const auto& r : pf::headless()->drawCalls())
        if (r.kind == pf::DrawRecord::TextLine) drawn.push_back(r.text);
    ASSERT_GE(drawn.size(), 8u);
    for (size_t i = 0; i < 8; i++) {
        std::string row = body.substr(size_t(wide[i].pos), size_t(wide[i].len));
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
        EXPECT_EQ(drawn[i], utf16(row)) << "row " << i + 1;
    }

    // Narrowed, the same text wraps into more rows, as a fresh layout does.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 200, 300, SWP_NOZORDER);
    std::vector<Row> narrow = all_rows(v);
    EXPECT_GT(narrow.size(), wide.size());
    EXPECT_EQ(narrow, fresh_rows(v));

    // An insert into line 1 lays out only the rows of line 1 again.
    v->relayoutrows = 0;
    text_setcur(t, 4);
    text_insert(t, "x", TI_BYTES | 1);
    std::vector<Row> after = all_rows(v);
    EXPECT_EQ(after, fresh_rows(v));
    size_t line1 = 0;
    while (line1 < after.size() && !(after[line1].flags & DLF_EOL)) line1++;
    EXPECT_EQ(v->relayoutrows, int64_t(line1 + 1));
    EXPECT_EQ(v->relayoutfirst, 1);

    // HIT at the x of the fifth character of row 1: 日 本 x 語 の.
    DISPLINE copy = *view_line(v, 1, 0);
    int64_t p = text_physpos(t, int64_t(copy.pos));
    int64_t x5 = draw_line(v, p, p, DRAWOP_OFFSET_X, 1, &copy, 7);
    v->hitx = x5 * v->unitscale;
    EXPECT_EQ(draw_line(v, p, p, DRAWOP_HIT, 1, &copy, 0), 7);

    // Control+S through the view's key map.
    EXPECT_EQ(id_keyrun(view_keymap(v), v->hwnd, "^S", KEY_QUERY), id_pack("SAVE"));
    text_free(t);
}
