// The table of contents of a PDF book (a command of the outline pane) written into its contents
// section.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdfbook.h"
#include "pdf/pdfbookfixture.h"
#include "search/toc.h"

using namespace pdftest;

namespace {

TEST_F(PdfBook, ContentsOfTheMainTextGoToTheContentsSection) {
    HVIEW v = book("c.pdf", ".Intro\nbody\n..Part\nmore\n");
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    pdf_auto_index(v, BOOK_NOTE);  // from another section too
    EXPECT_EQ(toc_command(v), 1);
    EXPECT_EQ(pdf_variant(t), BOOK_OUTLIN);
    const std::string toc = section(t);
    EXPECT_NE(toc.find("Intro"), std::string::npos) << toc;
    EXPECT_LT(toc.find("Intro"), toc.find("Part")) << toc;
    EXPECT_EQ(toc.find("body"), std::string::npos) << toc;
    EXPECT_TRUE(dialect_sound(bytes(t)));
    // Again: the section is replaced, not added to.
    EXPECT_EQ(toc_command(v), 1);
    EXPECT_EQ(section(t), toc);
    pdf_auto_index(v, BOOK_MAIN);
    EXPECT_EQ(section(t), ".Intro\nbody\n..Part\nmore\n");
}

}  // namespace
