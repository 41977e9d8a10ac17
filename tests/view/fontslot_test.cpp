// The face table: screen faces to PDF font slots and back, a slot's style, kind and widths.
#include <gtest/gtest.h>

#include <string>

#include "view/fontslot.h"

namespace {

TEST(PdfFaces, TheFaceTableBothWays) {
    const char* mincho = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";  // ＭＳ 明朝
    const char* gothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
    const std::string atMincho = std::string("@") + mincho;
    struct Case {
        const char* face;
        uint32_t flags;
        uint32_t slot;
        const char* screen;
    };
    const Case cases[] = {
        {atMincho.c_str(), 0, 247411021, mincho},
        {"\x96\xBE\x92\xA9", 0, 247411021, mincho},
        {gothic, PDF_FACE_LATIN, 247411020, gothic},
        {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", PDF_FACE_LATIN, 247411000, "Times New Roman"},
        {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", 0, 247411021, mincho},
        {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", PDF_FACE_LATIN, 247411006, "Arial"},
        {"Arial Black", PDF_FACE_LATIN, 247411006, "Arial"},
        {"Arial Black", 0, 247411020, gothic},
        {"Courier New", PDF_FACE_LATIN, 247411003, "Courier New"},
        {"Times", 0, 247411021, mincho},
        {"Century", PDF_FACE_LATIN, 247411020, gothic},
        {"\x97\x5C\x96\xBE\x92\xA9", 0, 247411021, mincho},  // 游明朝
        {nullptr, 0, 247411020, gothic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face ? c.face : "(null)");
        EXPECT_EQ(pdf_font_slot(c.face, c.flags), c.slot);
        EXPECT_STREQ(pdf_font_face(c.face, c.flags), c.screen);
    }
    EXPECT_STREQ(pdf_font_screen_face("\x96\xBE\x92\xA9"), mincho);
    EXPECT_STREQ(pdf_font_screen_face("Helvetica-Bold"), "Arial");
    EXPECT_STREQ(pdf_font_screen_face("Courier"), "Courier New");
    EXPECT_STREQ(pdf_font_screen_face("Times-Italic"), "Times New Roman");
    EXPECT_STREQ(pdf_font_screen_face("IPAMincho"), "IPAMincho");
    EXPECT_EQ(pdf_font_screen_face(nullptr), nullptr);

    for (uint32_t n = 0; n < 26; n++) {
        uint32_t slot = 247411000 + n;
        EXPECT_EQ(pdf_font_style_bits(slot), n < 9 && n % 3 == 1 ? 256u : n < 9 && n % 3 == 2 ? 1024u : 0u) << n;
        EXPECT_EQ(pdf_font_kind(slot), n >= 20 ? 84 : 73) << n;
        const uint16_t* w = pdf_font_widths(slot);
        if (n == 0 || n == 2) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w[0], 110);
            EXPECT_EQ(w['W' - 32], 314);
        } else if (n >= 6 && n <= 8) {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w['@' - 32], 340);
        } else {
            EXPECT_EQ(w, nullptr) << n;
        }
    }
}

}  // namespace
