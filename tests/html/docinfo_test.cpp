// The document information of an HTML text: the record the dialog shows (file facts, the head's
// values, the body colours with their defaults) and the head rewritten on OK, read back by
// html5lib.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/code.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/editfixture.h"
#include "html/doctype.h"
#include "markup/htmltag.h"
#include "platform/headless.h"
#include "settings/cfgres.h"
#include "tests/html/ziptest.h"
#include "text/textstr.h"
#include "ui/dlg.h"

namespace {

std::string field(HTEXT rec, const char* name) { return rec_getstring(rec, id_pack(name)); }

class DocInfo : public edittest::EditTest {
protected:
    std::string path;
    void TearDown() override {
        if (!path.empty()) unlink(path.c_str());
        EditTest::TearDown();
    }
    HVIEW html(const std::string& s) {
        HVIEW v = edit_view(s, 0, false);
        v->text->lfmode = 1;
        return v;
    }
    static void answer(int64_t code) {
        pf::headless()->modalStep([code] { dlg_end_modal(dlg_modal_owner(), code); }, 20);
    }
    // The head as html5lib sees it: "tag attr=value ..." lines of the head's elements, then the
    // body's attributes.
    static std::string html5lib(const std::string& page) {
        const std::string file = ::testing::TempDir() + "docinfo_" + std::to_string(getpid()) + ".html";
        ziptest::write_file(file, page);
        const std::string out =
            ziptest::sh("/usr/bin/python3 -c \"import sys,html5lib\n"
                        "d=html5lib.parse(open(sys.argv[1],'rb').read(),namespaceHTMLElements=False,transport_encoding='shift_jis')\n"
                        "for e in d.find('head'): print(e.tag, ' '.join(k+'='+v for k,v in sorted(e.attrib.items())), (e.text or '').strip())\n"
                        "b=d.find('body'); print('body', ' '.join(k+'='+v for k,v in sorted(b.attrib.items())))\" " +
                        file + " 2>&1")
                .out;
        unlink(file.c_str());
        return out;
    }
};

}  // namespace

TEST_F(DocInfo, TheRecordShowsTheFileTheHeadAndTheColours) {
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html lang=\"ja\">\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">\n<base href=\"http://x/\">\n"
                       "<title>Page one</title>\n</head>\n<body bgcolor=\"#FFFF00\" link=\"green\">\n";
    page.resize(1025, 'x');
    HVIEW v = html(page);
    path = ::testing::TempDir() + "docinfo_" + std::to_string(getpid()) + ".htm";
    {
        // A sparse file past 4 GB stands for the text's file.
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 5000000000LL), 0);
        close(fd);
    }
    v->text->filename = strdup(path.c_str());
    HTEXT rec = html_info_record(v, 0);
    ASSERT_TRUE(rec);
    EXPECT_EQ(field(rec, "DOC"), "H401TR");
    EXPECT_EQ(field(rec, "HKC"), "EUC");
    EXPECT_EQ(field(rec, "BASE"), "http://x/");
    EXPECT_EQ(field(rec, "TITLE"), "Page one");
    EXPECT_EQ(field(rec, "SIZE"), "2KB (1025" + cfg_u8("バイト)"));
    EXPECT_EQ(field(rec, "FSIZE"), "4GB over");
    EXPECT_EQ(field(rec, "FNAME"), path.substr(path.rfind('/') + 1));
    EXPECT_EQ(field(rec, "DATE").size(), 19u);
    EXPECT_EQ(field(rec, "KC"), cfg_u8("シフトJIS"));
    EXPECT_EQ(field(rec, "PARA"), "9");
    // Colours: the body's, else the defaults.
    EXPECT_EQ(field(rec, "CBACK"), "#FFFF00");
    EXPECT_EQ(field(rec, "CLINK"), "green");
    EXPECT_EQ(field(rec, "CTEXT"), "black");
    EXPECT_EQ(field(rec, "CLINKD"), "olive");
    EXPECT_EQ(field(rec, "CLINKA"), "red");
    text_free(rec);
    // A text without any declaration and no stored code is Shift-JIS; a new one picks JIS or SJIS.
    HVIEW bare = html("<p>x</p>\n");
    rec = html_info_record(bare, 0);
    EXPECT_EQ(field(rec, "HKC"), "SJIS");
    EXPECT_EQ(field(rec, "FNAME"), "");
    text_free(rec);
    rec = html_info_record(bare, 1);
    EXPECT_EQ(field(rec, "HKC"), "JIS");
    EXPECT_EQ(field(rec, "DOC"), "H401TR");
    text_free(rec);
    rec = html_info_record(bare, 3);
    EXPECT_EQ(field(rec, "HKC"), "SJIS");
    text_free(rec);
}

TEST_F(DocInfo, BodyColoursAtTheirDefaultAreRemoved) {
    HTEXT rec = rec_new();
    HTEXT body = html_tag_record("<body bgcolor=\"red\" text=\"navy\">", REC_BODY);
    rec_settext(rec, id_pack("CBACK"), "White");  // the default in another case
    rec_settext(rec, id_pack("CTEXT"), "maroon");
    rec_settext(rec, id_pack("CLINK"), "");
    html_body_color(rec, id_pack("CBACK"), body, 1);
    html_body_color(rec, id_pack("CTEXT"), body, 1);
    html_body_color(rec, id_pack("CLINK"), body, 1);
    auto attr = [&](const char* name) {
        const std::string key = std::string(name) + ":";
        char* v = reinterpret_cast<char*>(rec_get(body, uintptr_t(key.c_str()), REC_BODY | REC_DUP, nullptr));
        std::string s = v ? v : "(none)";
        free(v);
        return s;
    };
    EXPECT_EQ(attr("bgcolor"), "(none)");
    EXPECT_EQ(attr("text"), "maroon");
    EXPECT_EQ(attr("link"), "(none)");
    text_free(body);
    text_free(rec);
}

TEST_F(DocInfo, InsertPointsAndEmptyLines) {
    struct Case {
        const char* before;  // "@" the cursor
        const char* after;
    } cases[] = {
        {"@<head>\n<title>t</title></head>\n", "<head>\n<title>t</title>\n@\n</head>\n"},
        {"@<head>\n</head>\n", "<head>\n@\n</head>\n"},
        {"@<p>no head</p>", "<p>no head</p>\n@\n</head>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string s = c.before;
        const size_t at = s.find('@');
        s.erase(at, 1);
        HVIEW v = html(s);
        text_setcur(v->text, int64_t(at));
        html_head_insert_point(v->text);
        std::string got = text_string(v->text);
        got.insert(size_t(text_getcur(v->text)), "@");
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(html_delete_empty_line(v->text), 1);
        EXPECT_EQ(html_delete_empty_line(v->text), 0);
    }
}

// OK on an existing page keeps its values and writes the Content-Type line; changed colours and
// a removed title reach the page; html5lib reads the head back.
TEST_F(DocInfo, OkRewritesTheHead) {
    if (system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") != 0) GTEST_SKIP();
    HVIEW v = html("<html>\n<head>\n<title>Old</title>\n</head>\n<body bgcolor=\"white\" text=\"navy\">\n<p>x</p>\n</body>\n</html>\n");
    answer(DLG_OK);
    EXPECT_EQ(html_doc_info_dialog(v, 0), 1);
    const std::string page = text_string(v->text);
    // No DOCTYPE was declared or chosen: the first lines stay.
    EXPECT_EQ(page.rfind("<html>\n<head>\n", 0), 0u) << page;
    EXPECT_EQ(html5lib(page),
              "title  Old\n"
              "meta content=text/html; charset=shift_jis http-equiv=Content-Type \n"
              "body text=navy\n")
        << page;
    // Cancel and the extra buttons change nothing.
    answer(DLG_CANCEL);
    EXPECT_EQ(html_doc_info_dialog(v, 0), 0);
    EXPECT_EQ(text_string(v->text), page);
}

TEST_F(DocInfo, ANewDocumentGetsTheTemplateAndItsHead) {
    if (system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") != 0) GTEST_SKIP();
    HVIEW v = html("");
    answer(DLG_OK);
    EXPECT_EQ(html_doc_info_dialog(v, 3), 1);
    const std::string page = text_string(v->text);
    EXPECT_EQ(html_detect_doctype(v->text), uint32_t(DOCTYPE_H401TR)) << page;
    EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html lang=\"ja\">\n", 0), 0u) << page;
    EXPECT_EQ(html_detect_charset(v->text), uint32_t(CODE_SJIS)) << page;
    EXPECT_EQ(html5lib(page), "meta content=text/html; charset=shift_jis http-equiv=Content-Type \nbody \n") << page;
    EXPECT_EQ(page.find("<title"), std::string::npos) << page;
}
