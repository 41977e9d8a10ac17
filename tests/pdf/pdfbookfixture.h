// A book of the PDF dialect opened in a frame, for the tests of books and their sections.
#pragma once
#include <string>

#include "pdf/pdf.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "printfixture.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/dizaro.h"

namespace pdftest {

std::string section(HTEXT t) {
    const std::string s = bytes(t);
    return s.substr(size_t(t->pdf->sectstart), size_t(t->pdf->sectend - t->pdf->sectstart));
}

class PdfBook : public printtest::PrintFrameTest {
protected:
    const char* folder_tag() const override { return "pbook"; }
    // A book of the dialect with the main text, opened in a frame.
    HVIEW book(const std::string& name, const std::string& main) {
        const std::string a = (root / name).string();
        HTEXT t = text_newdoc();
        EXPECT_EQ(tobj_command(t, TC_PDF), 1);
        EXPECT_EQ(pdf_open_main_text(t), 1);
        text_insert(t, main.data(), TI_BYTES | uint32_t(main.size()));
        EXPECT_EQ(text_saveas(t, a.c_str()), 1);
        text_free(t);
        return open_view(a);
    }
    static void type(HVIEW v, const std::string& s) {
        text_setcur(v->text, int64_t(v->text->pdf->sectstart));
        text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
    }
};

}  // namespace pdftest
