// HTML views: tag kinds and drawing classes, stepping between links and fields with TAB, Enter
// on a link, and a field's value edited in the "input" dialog.
#include <gtest/gtest.h>

#include <string>

#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/editfixture.h"
#include "host/focus.h"
#include "host/key.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/htmltag.h"
#include "html/htmlform.h"
#include "platform/headless.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/hooks.h"
#include "view/viewmouse.h"
#include "ui/statmsg.h"

namespace {

class HtmlForm : public edittest::EditTest {
protected:
    HVIEW page(const std::string& html) {
        HVIEW v = edit_view(html, 0, false);
        v->htmlrender = 1;
        return v;
    }
};

TEST_F(HtmlForm, KindsAndClasses) {
    struct {
        const char* tag;
        int cls, sub;
    } cases[] = {
        {"<div>", 1, 0},  {"</div>", 2, 0},  {"<br>", 3, 0},      {"<table>", 4, 0}, {"</form>", 5, 0},
        {"<span>", 6, 0}, {"</span>", 7, 0}, {"<li>", 8, 0},      {"</dd>", 9, 0},   {"<p>", 10, 0},
        {"</p>", 11, 0},  {"<!-- c -->", 12, 0}, {"<img src=x>", 12, 0}, {"<td>", 13, 1}, {"</th>", 14, 2},
        {"<tr>", 15, 1},  {"</tr>", 16, 2},
    };
    HVIEW v = page("x");
    for (auto& c : cases) {
        int sub = -1;
        EXPECT_EQ(html_tag_class(v, c.tag, &sub), c.cls) << c.tag;
        EXPECT_EQ(sub, c.sub) << c.tag;
    }
    ASSERT_NE(v->taglist, nullptr);  // built on first use
    view_taglist_free(v);
    EXPECT_EQ(v->taglist, nullptr);
    HVIEW x = page("<?xml version=\"1.0\"?><r><br></r>");
    EXPECT_EQ(html_tag_is_empty(x, "<br>"), 0);  // XML: only "/>" closes
    EXPECT_EQ(html_tag_is_empty(x, "<br/>"), 1);
    EXPECT_EQ(html_tag_is_empty(v, "<br>"), 1);
}

TEST_F(HtmlForm, TabStepsThroughFieldsAndLinks) {
    HVIEW v = page("<p><a href=\"u1\">one</a> <input type=hidden name=h> <input name=q value=\"\"> <a href=\"u2\">two</a></p>\r\n");
    HTEXT t = v->text;
    const std::string s = text_string(t);
    text_setcur(t, 0);
    ASSERT_EQ(html_link_step(v, 256, 9), 1);
    EXPECT_EQ(text_getcur(t), int64_t(s.find("one")));
    ASSERT_EQ(html_link_step(v, 256, 9), 1);
    EXPECT_EQ(text_getcur(t), int64_t(s.find("<input name=q")));  // the hidden input is skipped
    ASSERT_EQ(html_link_step(v, 256, 9), 1);
    EXPECT_EQ(text_getcur(t), int64_t(s.find("two")));
    const int64_t last = text_getcur(t);
    ASSERT_EQ(html_link_step(v, 256, 9), 1);
    EXPECT_EQ(text_getcur(t), last);
    EXPECT_EQ(html_link_step(v, 256, 65), 0);  // other keys are not taken
    // The link at the cursor, as the operations see it.
    HTEXT out = text_new();
    EXPECT_EQ(html_link_op(v, 9272, -1, out), 1);
    EXPECT_EQ(text_string(out), "u2");
    text_free(out);
}

// The mouse: a release on a link asks the view's owner to open it (event 27876 with the
// address); a release on plain text is left to the view.
TEST_F(HtmlForm, MouseReleaseOnALinkOpensIt) {
    HVIEW v = edit_view("<p><a href=\"u1\">one</a> plain words</p>\r\n");
    v->htmlrender = 1;
    const std::string s = text_string(v->text);
    std::vector<std::string> opened;
    auto hook = [](HWND, uint32_t msg, uint64_t wp, int64_t lp, void* data) -> int64_t {
        if (msg == WM_VIEWOP && wp == 27876 && lp)
            static_cast<std::vector<std::string>*>(data)->push_back(reinterpret_cast<const char*>(lp));
        return 0;
    };
    ASSERT_EQ(win_hook_add(v->hwnd, hook, &opened), 1);
    // The first point over each word, as the view lays it out.
    auto point_over = [&](const char* word) -> int64_t {
        const int64_t from = int64_t(s.find(word)), to = from + int64_t(std::strlen(word));
        for (int x = 0; x < 300; x++) {
            POINT p{x, 10};
            const int64_t pos = view_pos_from_point(v, &p);
            if (pos > from && pos < to) return view_event_point(x, 10);
        }
        return -1;
    };
    const int64_t on_link = point_over("one"), on_text = point_over("plain");
    ASSERT_GE(on_link, 0);
    ASSERT_GE(on_text, 0);
    EXPECT_EQ(html_form_op(v, 822222048, on_text), 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(html_form_op(v, 822222048, on_link), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"u1"});
    EXPECT_EQ(html_form_op(v, 822226503, on_link), 1);  // the move shows the address only
    EXPECT_EQ(opened.size(), 1u);
    v->htmlrender = 0;
    EXPECT_EQ(html_form_op(v, 822222048, on_link), 0);
    win_hook_remove(v->hwnd, hook);
}

TEST_F(HtmlForm, TypedTextEditsTheValueThroughTheDialog) {
    HVIEW v = page("<form><input name=q value=\"old\"></form>\r\n");
    HTEXT t = v->text;
    text_setcur(t, int64_t(std::string("<form>").size()));
    pf::headless()->modalStep(
        [] {
            HWND f = GetFocus();
            ASSERT_TRUE(f && f->view && f->view->text);
            EXPECT_EQ(text_string(f->view->text), "a&b");
            // The caret stands after what was typed, so that typing goes on there.
            caret_to_text(f->view);
            EXPECT_EQ(text_getcur(f->view->text), 3);
            dlg_end_modal(dlg_modal_owner(), DLG_OK);
        },
        20);
    char* typed = strdup("a&b");
    EXPECT_EQ(html_form_op(v, 399648, reinterpret_cast<int64_t>(typed)), 1);
    EXPECT_NE(text_string(t).find("value=\"a&amp;b\""), std::string::npos) << text_string(t);
}

// In a dialog frame TAB and Enter move between the fields and end the dialog; a view whose HTML
// option is on takes them itself, for its own fields and links.
TEST_F(HtmlForm, DialogLeavesTabAndEnterToAnHtmlView) {
    HTEXT work = text_newstr("<a href=\"u\">x</a>");
    HWND d = dlg_new_input("t", "", work);
    ASSERT_TRUE(d && work->view && work->view->hwnd);
    HVIEW fv = work->view;
    SetFocus(fv->hwnd);
    MSG m{};
    m.hwnd = fv->hwnd;
    m.message = WM_KEYDOWN;
    m.wParam = VK_TAB;
    EXPECT_EQ(win_prefilter_alt(&m), 1);
    fv->htmlrender = 1;
    SetFocus(fv->hwnd);
    EXPECT_EQ(win_prefilter_alt(&m), 0);
    m.wParam = VK_RETURN;
    EXPECT_EQ(win_prefilter_alt(&m), 0);
    fv->htmlrender = 0;
    dlg_close(d);
    text_free(work);
}

}  // namespace
