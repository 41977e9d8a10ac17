#include "pdf/pdfstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/code.h"
#include "pdf/pdf.h"
#include "pdf/pdfdict.h"
#include "pdftestutil.h"
#include "text/textadd.h"

using namespace pdftest;

namespace {

class PdfStrings : public PdfTest {};

std::string written(const std::vector<uint16_t>& w, int flags) {
    HTEXT t = lf_text("");
    static const uint16_t none = 0;
    pdf_write_wstring(t, w.empty() ? &none : w.data(), int64_t(w.size()), flags);
    std::string s = bytes(t);
    text_free(t);
    return s;
}

// Decodes the string at the start of s (its opening bracket at 0).
std::string decoded(const std::string& s, bool* ok, int64_t* width = nullptr, int flags = 0) {
    HTEXT t = lf_text(s);
    HTEXT d = pdf_string_edit(t, 0, 1, nullptr, -1, flags);
    *ok = d != nullptr;
    std::string r = d ? bytes(d) : "";
    if (width) *width = pdf_string_width(d);
    text_free(d);
    text_free(t);
    return r;
}

// The internal-code bytes of one unit.
std::string internal(uint16_t u) {
    char b[8];
    int n = code_wtomb1(u, b);
    return std::string(b, size_t(n));
}

}  // namespace

TEST_F(PdfStrings, WrittenForms) {
    struct Case {
        std::vector<uint16_t> w;
        int flags;
        std::string want;
    } cases[] = {
        {{'A', 'B', 'C'}, PDFW_BOM, "(ABC)"},
        {{'A', '(', 'B'}, PDFW_BOM, "<feff004100280042>"},
        {{'a', '\\'}, PDFW_BOM, "<feff0061005c>"},
        {{0x3042}, PDFW_BOM, "<feff3042>"},
        {{0x3042}, 0, "<3042>"},
        {{'A', 'B'}, 0, "<00410042>"},
        {{'A', 'B'}, PDFW_BYTES, "(AB)"},
        {{'A', ')'}, PDFW_BYTES, "<4129>"},
        {{0x3042, 'A', 0x0D}, PDFW_BYTES, "<42410d>"},  // two digits a unit, whatever the unit
        {{0x3042}, PDFW_BARE | PDFW_HEX, "3042"},
        {{0x3042}, PDFW_BARE | PDFW_BOM, std::string("\xFE\xFF\x30\x42", 4)},
        {{'A'}, PDFW_BARE, std::string("\0A", 2)},
        {{}, PDFW_BOM, "()"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.w, c.flags), c.want) << c.want;
    HTEXT t = lf_text("");
    EXPECT_EQ(pdf_write_wstring(t, nullptr, -1, PDFW_BOM), 0);
    EXPECT_EQ(bytes(t), "");
    text_free(t);
}

TEST_F(PdfStrings, DecodedForms) {
    struct Case {
        std::string s;
        bool ok;
        std::string want;
        int64_t width;
    } cases[] = {
        {"<feff30423044>", true, "\x82\xA0\x82\xA2", 12},
        {"<30423044>", true, "\x82\xA0\x82\xA2", 8},
        {"<41>", true, internal(0x4100), 2},
        {"<0041 0042>", true, "AB", 9},
        {"<0041000d0042>", true, "A\nB", 12},
        {"<00410000>", false, "", 0},
        {std::string("(\xFE\xFF\x30\x42)", 6), true, "\x82\xA0", 4},
        {std::string("(\xFE\xFF\x30\x42\x30\x44\n(", 9), true, "\x82\xA0\x82\xA2", 6},  // unclosed: to the line end
        {"(plain)", false, "", 0},
        {"<zz>", false, "", 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        int64_t width = -1;
        std::string got = decoded(c.s, &ok, &width, PDFS_LF);
        EXPECT_EQ(ok, c.ok) << c.s;
        if (!c.ok) continue;
        EXPECT_EQ(got, c.want) << c.s;
        EXPECT_EQ(width, c.width) << c.s;
    }
    // Without flag 1 a line break decodes as a blank; a string must follow a blank or a line start.
    bool ok = false;
    EXPECT_EQ(decoded("<0041000a0042>", &ok), "A B");
    HTEXT t = lf_text("x<0041>");
    EXPECT_EQ(pdf_string_edit(t, 0, 2, nullptr, -1, 0), nullptr);
    text_free(t);
}

TEST_F(PdfStrings, ReplacingKeepsTheForm) {
    struct Case {
        std::string before, after;
    } cases[] = {
        {"/T <feff30423044> x", "/T (x) x"},
        {"/T <30423044> x", "/T <0078> x"},
        {"/T <feff3042> x", "/T (x) x"},
    };
    for (const Case& c : cases) {
        HTEXT t = lf_text(c.before);
        ASSERT_NE(pdf_string_edit(t, 0, 4, "x", -1, PDFS_REPLACE), nullptr) << c.before;
        EXPECT_EQ(bytes(t), c.after);
        text_free(t);
    }
    HTEXT t = lf_text("/T <feff3042> x");
    ASSERT_NE(pdf_string_edit(t, 0, 4, "\x82\xA2", -1, PDFS_REPLACE), nullptr);
    EXPECT_EQ(bytes(t), "/T <feff3044> x");
    text_free(t);
}

TEST_F(PdfStrings, MainTextCodeAndFigures) {
    HTEXT t = text_new();
    t->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(t, nullptr), 1);
    ASSERT_TRUE(pdf_goto_object(t, t->pdf->maintext, 0));
    ASSERT_EQ(pdf_set_main_code(t, 27942), 1);
    EXPECT_NE(bytes(t).find("(Text/Plain/UTF)\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(bytes(t)));
    text_setcur(t, 0);
    EXPECT_EQ(pdf_set_main_code(t, 27942), 0);
    // A figure object named by its "%Cs" form.
    int32_t n = pdf_new_object(t);
    const std::string fig = "<</Length 0000000003\n/fn_usr <feff3042>\n>>\nstream\nab\nendstream\n";
    text_insert(t, fig.data(), TI_BYTES | uint32_t(fig.size()));
    ASSERT_TRUE(dialect_sound(bytes(t)));
    EXPECT_EQ(pdf_find_figure(t, "\x82\xA0"), 1);
    EXPECT_EQ(t->pdf->lookup, n);
    EXPECT_EQ(pdf_find_figure(t, "\x82\xA2"), 0);
    HTEXT u = text_new();
    u->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(u, nullptr), 1);
    EXPECT_EQ(pdf_copy_user_objects(u, t), 1);
    EXPECT_EQ(pdf_find_figure(u, "\x82\xA0"), 1);
    EXPECT_TRUE(dialect_sound(bytes(u)));
    text_free(u);
    text_free(t);
}

TEST_F(PdfStrings, DictionaryCases) {
    HTEXT t = lf_text("<< /Type /Page /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> /Box [0 0 -1.5 2] /S (a\\)b) /H <0a> >>\n");
    HTEXT d = pdf_dict_at_cursor(t);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pdf_dict_value(d, "Type"), "/Page");
    EXPECT_EQ(pdf_dict_value(d, "Contents"), "5 0 R");
    EXPECT_EQ(pdf_dict_value(d, "S"), "(a\\)b)");
    EXPECT_EQ(pdf_dict_value(d, "H"), "<0a>");
    HTEXT res = pdf_dict_nested(d, "Resources");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->dockind, PDF_KIND_DICT);
    EXPECT_EQ(pdf_dict_nested(d, "Box")->dockind, PDF_KIND_ARRAY);
    EXPECT_EQ(text_getcur(t), text_len(t));
    HTEXT out = lf_text("");
    pdf_dict_write(out, d, 1);
    EXPECT_EQ(bytes(out), "<</Type /Page/Contents 5 0 R/Resources <</Font <</F1 7 0 R>>>>/Box [0 0 -1.5 2 ]/S (a\\)b)/H <0a>>>");
    // Set, delete, add.
    EXPECT_EQ(pdf_dict_setint(d, "Contents", 6), 1);
    EXPECT_EQ(pdf_dict_getint(d, "Contents"), 6);
    EXPECT_EQ(pdf_dict_delete(d, "Resources"), 1);
    EXPECT_EQ(pdf_dict_nested(d, "Resources"), nullptr);
    EXPECT_EQ(pdf_dict_delete(d, "Missing"), 0);
    EXPECT_EQ(pdf_dict_set(d, "New", "/X"), 1);
    EXPECT_EQ(pdf_dict_value(d, "New"), "/X");
    text_free(out);
    text_free(d);
    text_free(t);
    for (const char* bad : {"<< /A true >>", "<< /A [1 null] >>", "<< /A 1 0 obj >>", "<< /A 1", "<< /A (x >>", "<< A 1 >>"}) {
        HTEXT b = lf_text(bad);
        EXPECT_EQ(pdf_dict_at_cursor(b), nullptr) << bad;
        text_free(b);
    }
    // Deep nesting is refused rather than followed.
    std::string deep = "<< /A ";
    for (int i = 0; i < 5000; i++) deep += "[";
    HTEXT b = lf_text(deep);
    EXPECT_EQ(pdf_dict_at_cursor(b), nullptr);
    text_free(b);
    const std::string fixed = "<</Length 0000000012\n", shortlen = "<</Length 12\n";
    EXPECT_TRUE(pdf_has_fixed_length(fixed.data(), fixed.data() + fixed.size()));
    EXPECT_FALSE(pdf_has_fixed_length(shortlen.data(), shortlen.data() + shortlen.size()));
}
