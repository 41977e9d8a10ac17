// The tag table and its dialogs: element lookups, templates, insertion around a selection, the
// direct input, the attribute items and dialog, the table dialog's settings.
#include <gtest/gtest.h>

#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/editfixture.h"
#include "edit/sel.h"
#include "html/tagdlg.h"
#include "platform/headless.h"
#include "search/olblock.h"
#include "edit/oltext.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "tests/html/keyanswer.h"

namespace {

class TagDlg : public edittest::EditTest {
protected:
    keyanswer::Live live;
    void SetUp() override {
        EditTest::SetUp();
        live.start();
    }
    void TearDown() override {
        EditTest::TearDown();
        live.stop();
    }
    // A view on the LF text (kept as CRLF) with the cursor at "@" and a selection from "^".
    HVIEW html(std::string s) {
        const size_t anchor = s.find('^');
        if (anchor != std::string::npos) s.erase(anchor, 1);
        size_t at = s.find('@');
        if (at != std::string::npos) s.erase(at, 1);
        std::string crlf;
        int64_t cat = 0, can = -1;
        size_t an = anchor != std::string::npos && at != std::string::npos && anchor > at ? anchor - 1 : anchor;
        for (size_t i = 0; i <= s.size(); i++) {
            if (i == at) cat = int64_t(crlf.size());
            if (i == an) can = int64_t(crlf.size());
            if (i == s.size()) break;
            if (s[i] == '\n') crlf += '\r';
            crlf += s[i];
        }
        HVIEW v = edit_view(crlf, 0, false);
        text_setcur(v->text, cat);
        caret_sync(v);
        if (can >= 0) sel_set_range(v, cat, can);
        return v;
    }
    static std::string lf(const std::string& s) {
        std::string r;
        for (char c : s)
            if (c != '\r') r += c;
        return r;
    }
    static std::string shown(HVIEW v) {
        std::string s = text_string(v->text);
        s.insert(size_t(text_getcur(v->text)), "@");
        return lf(s);
    }
    static void answer(int64_t code) {
        pf::headless()->modalStep([code] { dlg_end_modal(dlg_modal_owner(), code); }, 20);
    }
};

TEST_F(TagDlg, TableLookups) {
    EXPECT_TRUE(html_is_tag_name("blockquote>"));
    EXPECT_TRUE(html_is_tag_name("TD"));
    EXPECT_FALSE(html_is_tag_name("blockquot"));
    EXPECT_FALSE(html_is_tag_name("x"));
    EXPECT_TRUE(html_is_single("br>"));
    EXPECT_TRUE(html_is_single("IMG src"));
    EXPECT_FALSE(html_is_single("p>"));   // its first line is not single
    EXPECT_FALSE(html_is_single("li "));
    EXPECT_FALSE(html_is_single("nosuch"));
    EXPECT_EQ(html_attr_name_len("data-x=1"), 6);
    auto tpl = [](const char* name, HVIEW v) {
        HTEXT t = html_tag_template(id_pack(name), v);
        std::string s = t ? text_string(t) : "<none>";
        text_free(t);
        return s;
    };
    HVIEW x = html("<?xml version=\"1.0\"?>@");
    HVIEW h = html("<p>@");
    EXPECT_EQ(tpl("br", x), "\t<br />");
    EXPECT_EQ(tpl("br", h), "\t<br>");
    EXPECT_EQ(tpl("td", h), "\t<td>\t</td>");
    EXPECT_EQ(tpl("zz", h), "<none>");
}

TEST_F(TagDlg, InsertionAroundTheSelection) {
    HVIEW v = html("^one\ntwo\nthree@\n");
    EXPECT_EQ(html_insert_tag(v, id_pack("p"), nullptr), 1);
    EXPECT_EQ(lf(text_string(v->text)), "<p>one\ntwo\nthree</p>\n");
    v = html("a@b");
    EXPECT_EQ(html_insert_tag(v, id_pack("b"), nullptr), 1);
    EXPECT_EQ(shown(v), "a<b>@</b>b");
    v = html("<?xml version=\"1.0\"?>\n@");
    html_insert_tag(v, id_pack("br"), nullptr);
    EXPECT_EQ(shown(v), "<?xml version=\"1.0\"?>\n<br />@");
    v = html("x@");
    EXPECT_EQ(html_insert_tag(v, id_pack("nosuch"), nullptr), 0);
    EXPECT_EQ(shown(v), "x@");
}

TEST_F(TagDlg, DirectInputCompletesTheBrackets) {
    for (const char* typed : {"b", "<b", "b>", "<b>"}) {
        HVIEW v = html("x@y");
        keyanswer::type(typed);
        keyanswer::keys({"Return"});
        html_tag_input(v);
        EXPECT_EQ(shown(v), "x<b>@y") << typed;
    }
}

TEST_F(TagDlg, AttributeItems) {
    HTEXT img = html_attr_items("img");
    ASSERT_NE(img, nullptr);
    const std::string s = lf(text_string(img));
    EXPECT_EQ(s.substr(0, s.find('\n') + 1), "src\tsrc\tSTR;histid=URL\n");
    EXPECT_NE(s.find("\nwidth\twidth\tINT\t (%\x8E\x77\x92\xE8\x89\xC2)\n"), std::string::npos);  // (%指定可)
    EXPECT_NE(s.find("\nismap\tismap\tCHKHTM\n"), std::string::npos);
    EXPECT_NE(s.find("\nalign\t*align\tstr=top,middle,bottom,left,right\n"), std::string::npos);
    text_free(img);
    HTEXT opt = html_attr_items("option");
    ASSERT_NE(opt, nullptr);
    EXPECT_NE(lf(text_string(opt)).find("\ndisabled\tdisabled\tCHKHTM\n"), std::string::npos);  // the last bare one
    text_free(opt);
    HTEXT input = html_attr_items("input");
    const std::string in = lf(text_string(input));
    EXPECT_EQ(in.substr(0, 2), "\t\x81");  // the HTML5 note first
    EXPECT_NE(in.find("\nplaceholder\t\x81\xA6*"), std::string::npos);  // ※ and the label
    EXPECT_NE(in.find("\nautofocus\t\x81\xA6" "autofocus\tCHKHTM\n"), std::string::npos);
    text_free(input);
    EXPECT_EQ(html_attr_items("nosuch"), nullptr);
}

TEST_F(TagDlg, AttributeDialogOnlyOnOpeningTags) {
    HVIEW v = html("<img src=\"a.png\"@>");
    answer(DLG_CANCEL);
    EXPECT_EQ(html_attr_dialog(v), 1);
    EXPECT_EQ(shown(v), "<img src=\"a.png\"@>");
    v = html("<p>x</p@>");
    EXPECT_EQ(html_attr_dialog(v), 0);  // a closing tag: no dialog
    v = html("plain@");
    EXPECT_EQ(html_attr_dialog(v), 0);
    answer(DLG_OK);
    v = html("<img src=\"a.png\" alt=x@>");
    EXPECT_EQ(html_attr_dialog(v), 1);
    EXPECT_EQ(lf(text_string(v->text)).substr(0, 4), "<img");
    EXPECT_NE(lf(text_string(v->text)).find("a.png"), std::string::npos);  // OK keeps the values
    EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
}

TEST_F(TagDlg, TableDialogStoresItsSettings) {
    HVIEW v = html("x@");
    answer(DLG_CANCEL);
    EXPECT_EQ(html_table_dialog(v), 0);
    EXPECT_EQ(shown(v), "x@");
    answer(DLG_OK);
    EXPECT_EQ(html_table_dialog(v), 1);  // the defaults: 6 columns, 5 rows
    const std::string out = lf(text_string(v->text));
    size_t rows = 0;
    for (size_t p = out.find("<tr>"); p != std::string::npos; p = out.find("<tr>", p + 1)) rows++;
    EXPECT_EQ(rows, 5u);
    EXPECT_NE(out.find("<tr><td></td><td></td><td></td><td></td><td></td><td></td></tr>"), std::string::npos);
    HTEXT cfg = prog_system_cfg(399648);
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(rec_getint(cfg, id_pack("TABLEX")), 6);
    EXPECT_EQ(rec_getint(cfg, id_pack("TABLEY")), 5);
    ol_cfg_done(cfg);
}

}  // namespace
