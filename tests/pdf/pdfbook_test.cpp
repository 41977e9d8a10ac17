// Book sections of a PDF document in a real frame: names, opening and making sections, the
// index commands, and the export that writes each section that has content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/framelist.h"
#include "frame/framequery.h"
#include "pdf/pdf.h"
#include "pdf/pdfbook.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfstr.h"
#include "pdf/printjob.h"
#include "settings/printset.h"
#include "text/recfield.h"
#include "pdftestutil.h"
#include "pdf/pdfbookfixture.h"
#include "printfixture.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/openframes.h"
#include "view/dizaro.h"

using namespace pdftest;
namespace fs = std::filesystem;

namespace {

TEST(PdfBookNames, SectionNames) {
    EXPECT_STREQ(pdf_section_name(BOOK_TITLE), "\x95\x8E\x86");
    EXPECT_STREQ(pdf_section_name(BOOK_MAIN), "\x96{\x95\xB6");
    EXPECT_STREQ(pdf_section_name(BOOK_INDEX), "\x8D\xF5\x88\xF8");
    EXPECT_EQ(pdf_section_name(BOOK_NOTE), nullptr);
    EXPECT_EQ(pdf_section_name(12345), nullptr);
}

TEST(PdfBookIndex, FilterKeepsUsefulTerms) {
    std::string commas;
    for (int i = 0; i < 21; i++) commas += std::to_string(i) + ",";
    HTEXT t = text_new();
    const std::string in = "2024\t1\n1.5\t2\nx\t3\nterm\t4,7\nmany\t" + commas + "9\nok\t" + commas.substr(0, 40) + "\n" +
                           std::string(41, 'w') + "\t1\n";
    text_addbytes(t, in.data(), int64_t(in.size()));
    pdf_index_filter(t);
    text_cstr(t);
    EXPECT_EQ(std::string(t->buf, size_t(text_len(t))), "term\t4,7\nok\t" + commas.substr(0, 40) + "\n");
    text_free(t);
}

TEST_F(PdfBook, ASectionIsMadeOnceAndOpenedAgain) {
    HVIEW v = book("a.pdf", "the body\n");
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    ASSERT_EQ(pdf_variant(t), BOOK_MAIN);
    EXPECT_EQ(pdf_find_section(v, BOOK_NOTE), 0);
    EXPECT_EQ(pdf_auto_index(v, BOOK_NOTE), 0);
    const int32_t note = pdf_find_section(v, BOOK_NOTE);
    EXPECT_GT(note, 0);
    EXPECT_EQ(pdf_variant(t), BOOK_NOTE);
    EXPECT_TRUE(pdf_section_empty(t));
    type(v, "a note\n");
    pdf_auto_index(v, BOOK_MAIN);
    EXPECT_EQ(section(t), "the body\n");
    pdf_auto_index(v, BOOK_NOTE);
    EXPECT_EQ(pdf_find_section(v, BOOK_NOTE), note) << "the same object";
    EXPECT_EQ(section(t), "a note\n");
    EXPECT_TRUE(dialect_sound(bytes(t)));
    EXPECT_EQ(pdf_auto_index(v, BOOK_FONPDF), 1);
    EXPECT_EQ(pdf_variant(t), BOOK_MAIN);
    EXPECT_TRUE(dialect_sound(bytes(t)));
}

TEST_F(PdfBook, IndexTextAndItsUpdate) {
    HVIEW v = book("i.pdf", "alpha\nbeta alpha\ngamma\nalpha\n");
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    // Without an index the update only explains itself.
    EXPECT_EQ(pdf_index_update(v), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(pdf_find_section(v, BOOK_INDEX), 0);

    HTEXT idx = text_new();
    text_addbytes(idx, "alpha\t\ngamma\t99\nkeep\tx\ty\n", 25);
    pdf_set_section_text(v, idx);
    text_free(idx);
    EXPECT_EQ(pdf_variant(t), BOOK_INDEX);
    EXPECT_EQ(section(t), "alpha\t\ngamma\t99\nkeep\tx\ty\n");
    ASSERT_EQ(pdf_index_update(v), 1);
    // A view without pages lists the caret lines; a line with a third field stays.
    EXPECT_EQ(section(t), "alpha\t1,2,4\ngamma\t3\nkeep\tx\ty\n");
    EXPECT_TRUE(dialect_sound(bytes(t)));
    EXPECT_EQ(pdf_auto_index(nullptr, BOOK_IDXFLA), 0);
}

TEST_F(PdfBook, ExportWritesTheSectionsWithContent) {
    HVIEW v = book("b.pdf", "BODYTEXT here\n");
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    pdf_auto_index(v, BOOK_TITLE);
    type(v, "TITLETEXT\n");
    pdf_auto_index(v, BOOK_HEADER);  // made, left empty
    pdf_auto_index(v, BOOK_MAIN);
    ASSERT_EQ(text_save(t), 1);
    HTEXT ps = print_settings(v);
    ASSERT_NE(ps, nullptr);
    rec_setint(ps, PS_OPTIONS, PSO_SPLIT);
    sys(PRINT_ENV_CONFIRM, 3);
    print_dialog(v, PRINT_PDF);
    const fs::path sub = root / "b";
    ASSERT_TRUE(fs::is_directory(sub));
    EXPECT_TRUE(fs::exists(sub / "b-p001-tit.pdf"));
    EXPECT_FALSE(fs::exists(sub / "b-p002-hed.pdf")) << "an empty preface is left out";
    int body = 0;
    for (const auto& e : fs::directory_iterator(sub)) {
        const std::string n = e.path().filename().string();
        if (n.find("-hed") != std::string::npos) ADD_FAILURE() << n;
        if (n.find("-tit") == std::string::npos) body++;
        if (have("qpdf")) {
            std::string out;
            EXPECT_EQ(run("qpdf --check '" + e.path().string() + "' 2>&1", &out), 0) << out;
        }
    }
    EXPECT_EQ(body, 1);
    if (have("pdftotext")) {
        std::string out;
        run("pdftotext '" + (sub / "b-p001-tit.pdf").string() + "' -", &out);
        EXPECT_NE(out.find("TITLETEXT"), std::string::npos) << out;
    }
    EXPECT_EQ(pdf_variant(v->text), BOOK_MAIN) << "the view shows its main text again";
}

// PDF output of a whole book (the view command's no-dialog form): the book is left as it was and
// the output beside it carries the book's main text, whichever section the job opened last.
TEST_F(PdfBook, ExportLeavesTheBookAndEmbedsItsMainText) {
    HVIEW v = book("k.pdf", "BODYTEXT here\n");
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    pdf_auto_index(v, BOOK_TITLE);
    type(v, "TITLETEXT\n");
    pdf_auto_index(v, BOOK_FOOTER);
    type(v, "COLOPHON text\n");
    pdf_auto_index(v, BOOK_MAIN);
    ASSERT_EQ(text_save(t), 1);
    const std::string path = (root / "k.pdf").string(), before = slurp(path);
    print_dialog(v, PRINT_NODIALOG | PRINT_PDF);
    EXPECT_EQ(slurp(path), before) << "the book is not written over";
    const std::string out = path + ".pdf";
    ASSERT_TRUE(fs::exists(out));
    if (have("qpdf")) {
        std::string msg;
        EXPECT_EQ(run("qpdf --check '" + out + "' 2>&1", &msg), 0) << msg;
        EXPECT_EQ(msg.find("WARNING"), std::string::npos) << msg;
    }
    if (have("pdftotext")) {
        std::string text;
        run("pdftotext '" + out + "' -", &text);
        for (const char* s : {"TITLETEXT", "BODYTEXT", "COLOPHON"}) EXPECT_NE(text.find(s), std::string::npos) << s << text;
    }
    // The output's own main text is the book's, and its source line makes it the book's output.
    HVIEW ov = open_view(out);
    ASSERT_NE(ov, nullptr);
    ASSERT_NE(ov->text->pdf, nullptr);
    EXPECT_EQ(section(ov->text), "BODYTEXT here\n");
    EXPECT_TRUE(pdf_is_own_output(out.c_str(), v->text));
    EXPECT_EQ(pdf_variant(v->text), BOOK_MAIN);
    EXPECT_EQ(section(v->text), "BODYTEXT here\n");
}

}  // namespace
