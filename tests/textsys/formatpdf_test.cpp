// The PDF conversions of the formatter, which reach the PDF layer's string writers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>

#include "text/format.h"
#include "text/textadd.h"
#include "text/textutil.h"

namespace {

std::string vfmt(int mode, const void* f, ...) {
    va_list ap;
    va_start(ap, f);
    HTEXT t = text_vformat(f, ap, mode);
    va_end(ap);
    EXPECT_NE(t, nullptr);
    std::string s = tcontent(t);
    text_free(t);
    return s;
}

// A text holding content, its cursor at pos.
HTEXT make(const std::string& content, int64_t pos) {
    HTEXT t = text_new();
    text_insert(t, content.data(), TI_BYTES | static_cast<uint32_t>(content.size()));
    text_setcur(t, pos);
    return t;
}

}  // namespace

class FormatPdf : public TextTest {};

TEST_F(FormatPdf, Conversions) {
    const uint16_t ascii[] = {'A', 'b', 0};
    const uint16_t kana[] = {0x3042, 0};
    const uint16_t paren[] = {'a', '(', 'b', 0};
    const uint16_t bslash[] = {'a', '\\', 'b', 0};
    const uint16_t lowparen[] = {0x4E28, 0};  // its low byte is "("
    HTEXT field = make("x\tbc\ty", 3);
    struct Case {
        const char* format;
        const void* arg;
        std::string want;
    } cases[] = {
        {"%Rd", reinterpret_cast<const void*>(intptr_t{12}), "12 0 R"},
        {"%Ld", reinterpret_cast<const void*>(intptr_t{1234}), "0000001234"},
        {"%Ld", reinterpret_cast<const void*>(intptr_t{1234567890}), "1234567890"},
        {"%xd", reinterpret_cast<const void*>(intptr_t{150}), "1.25"},
        {"%xd", reinterpret_cast<const void*>(intptr_t{240}), "2"},
        {"%xd", reinterpret_cast<const void*>(intptr_t{6}), "0.05"},
        {"%xd", reinterpret_cast<const void*>(intptr_t{-60}), "-0.50"},
        {"%6xd", reinterpret_cast<const void*>(intptr_t{150}), "  1.25"},
        {"%S", "AB\x01", "<414201>"},
        {"%S", "\xFF", "<ff>"},
        {"%S", nullptr, ""},
        {"%5S", "A", "<41>"},
        {"%WS", ascii, "<00410062>"},
        {"%WS", kana, "<3042>"},
        {"%WS", nullptr, ""},
        {"%Ws", ascii, "(Ab)"},
        {"%Ws", kana, "<feff3042>"},
        {"%Ws", paren, "<feff006100280062>"},
        {"%Ws", bslash, "<feff0061005c0062>"},
        {"%Ws", lowparen, "<feff4e28>"},
        {"%Cs", field, "(bc)"},
        {"%Cs", "\x82\xA0\tz", "<feff3042>"},
        {"%Cs", "", "()"},
        {"%Cs", nullptr, ""},
        {"%s", "a\nb", "a\nb"},
        {"%x", reinterpret_cast<const void*>(intptr_t{255}), "ff"},
        {"%xp", reinterpret_cast<const void*>(intptr_t{255}), "ff"},
    };
    for (const auto& c : cases) {
        // Integer conversions read an int from the list: pass them as such.
        std::string f = c.format;
        bool intarg = f.find('d') != std::string::npos || f == "%x";
        std::string got = intarg ? vfmt(TFMT_PDF, c.format, static_cast<int>(reinterpret_cast<intptr_t>(c.arg)))
                                 : vfmt(TFMT_PDF, c.format, c.arg);
        EXPECT_EQ(got, c.want) << c.format;
    }
    text_free(field);
    EXPECT_EQ(vfmt(TFMT_PDF, "%Rd %Rd\n", 3, 4), "3 0 R 4 0 R\n");
}
