// A PDF document end to end: made from an empty text, typed into, saved, opened again by the
// loader, saved as UTF-8 and opened again; other PDFs open as source or for viewing.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "base/cfgfixture.h"
#include "base/code.h"
#include "frame/frameload.h"
#include "pdf/pdf.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "ui/msgbox.h"

using namespace pdftest;

namespace {

const std::string kTyped = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x96\x7B\x95\xB6";  // 日本語の本文

class PdfDocument : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        saved = msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(saved);
        TempConfigTest::TearDown();
    }
    std::string section(HTEXT t) {
        uint64_t a = 0, b = 0;
        if (!pdf_edit_region(t, &a, &b)) return "<none>";
        return bytes(t).substr(a, b - a);
    }
    HTEXT load(const std::string& path) {
        HTEXT t = text_newdoc();
        EXPECT_EQ(frame_load_file(t, path.c_str(), 0, nullptr), 1);
        return t;
    }
    std::vector<std::string> boxes;
    std::vector<std::string>* saved = nullptr;
};

}  // namespace

TEST_F(PdfDocument, MadeTypedSavedAndOpenedAgain) {
    if (!have("qpdf")) GTEST_SKIP();
    const std::string a = (root / "a.pdf").string();
    HTEXT t = text_newdoc();
    ASSERT_EQ(tobj_command(t, TC_PDF), 1);
    ASSERT_NE(t->pdf, nullptr);
    ASSERT_EQ(text_saveas(t, a.c_str()), 1);
    text_free(t);

    t = load(a);
    ASSERT_EQ(t->dockind, PDF_DOCKIND);
    ASSERT_TRUE(pdf_has_main_text(t));
    EXPECT_EQ(section(t), "");
    text_setcur(t, int64_t(t->pdf->sectstart));
    ASSERT_EQ(text_insert(t, kTyped.data(), TI_BYTES | uint32_t(kTyped.size())), int64_t(kTyped.size()));
    ASSERT_EQ(text_save(t), 1);
    std::string out;
    EXPECT_EQ(run("qpdf --check " + a + " 2>&1", &out), 0) << out;
    run("qpdf --show-object=" + std::to_string(t->pdf->maintext) + " --raw-stream-data " + a, &out);
    EXPECT_EQ(out, kTyped + "\n");
    text_free(t);

    t = load(a);
    EXPECT_EQ(section(t), kTyped);
    // Saved as UTF-8: the stream holds UTF-8 and says so; the text itself stays in the internal code.
    t->code = CODE_UTF;
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(section(t), kTyped);
    const std::string file = slurp(a);
    EXPECT_NE(file.find("/Subtype (Text/Plain/UTF)"), std::string::npos);
    EXPECT_NE(file.find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x9C\xAC\xE6\x96\x87\n"), std::string::npos);
    EXPECT_EQ(run("qpdf --check " + a + " 2>&1", &out), 0) << out;
    text_free(t);

    t = load(a);
    EXPECT_EQ(section(t), kTyped);
    EXPECT_EQ(t->pdf->maincode, int32_t(CODE_SJISEX));
    // A password is never dropped on the way: a PDF has no header line for the protected
    // form, so the save is refused and the file keeps its bytes.
    const std::string before = slurp(a);
    t->password = strdup("password");
    EXPECT_EQ(text_save(t), 0);
    EXPECT_EQ(slurp(a), before);
    text_free(t);
}

TEST_F(PdfDocument, OtherPdfsOpenAsSourceOrForViewing) {
    // The own dialect without a main text: PDF source, editable.
    HTEXT t = text_new();
    t->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(t, t), 1);  // from a source: no main text
    EXPECT_FALSE(pdf_has_main_text(t));
    spill(root / "src.pdf", bytes(t));
    text_free(t);
    t = load((root / "src.pdf").string());
    EXPECT_EQ(t->dockind, PDF_DOCKIND);
    ASSERT_NE(t->pdf, nullptr);
    EXPECT_EQ(section(t), "<none>");
    text_free(t);
    // A PDF of another program: browse mode, a binary text.
    const std::string other = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 >>\nstartxref\n30\n%%EOF\n";
    spill(root / "other.pdf", other);
    t = load((root / "other.pdf").string());
    EXPECT_EQ(t->pdf, nullptr);
    EXPECT_EQ(t->dockind, 3u);
    EXPECT_EQ(tobj_propgetint(t, 846328), 1);
    EXPECT_EQ(bytes(t), other);
    text_free(t);
}
