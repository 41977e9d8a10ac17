// Property item descriptions: the normalised item lines of the description cases, bit masks,
// and random description lines normalised without a fault.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/chr.h"
#include "text/text.h"
#include "ui/prop.h"

namespace {

std::string norm(const std::string& desc, int mode = 0) {
    HTEXT t = prop_normalise(desc.c_str(), mode);
    std::string s(text_cstr(t), size_t(text_len(t)));
    EXPECT_EQ(text_getcur(t), text_len(t));
    text_free(t);
    return s;
}

TEST(PropItems, DescriptionLinesNormalise) {
    chr_init();
    text_poolinit();
    struct Case {
        const char* desc;
        int mode;
        const char* item;
    };
    const Case cases[] = {
        {"FFIND-~8:\tlabel\tcheck", 0, "chkinv\tFFIND\tlabel\tbit:8\r\n"},
        {"FFIND-~8:\tlabel\tint", 0, "int\tFFIND\tlabel\tbit:8\r\n"},  // "~" only inverts check boxes
        {"OPT-2,2\tl\tcheck", 0, "check\tOPT\tl\tbit:2,2\r\n"},
        {"OPT-2,1\tl\tcheck", 0, "check\tOPT\tl\tbit:2,1\r\n"},
        {"OPT-3,20\tl\tcheck", 0, "check\tOPT\tl\tbit:3,20\r\n"},
        {"TOOLONGNAME\tl\tstr", 0, "str\t\tl\r\n"},
        {"TITLE\tl\tstr", 1, "str\tTITLE:\tl\r\n"},
        {"FIND:\tl\tstr", 1, "str\tFIND:\tl\r\n"},
        {"LVL\tl\tchoice=0:a,1:b", 0, "choice\tLVL\tl\tlist:0:a,1:b\r\n"},
        {"LVL\tl\tchoice;str=0:a,1:b", 0, "choice\tLVL\tl\tlist:0:a,1:b\r\n"},
        {"N\tl\tint;def=3;str=1,2,3", 0, "int\tN\tl\tdef:3\tlist:1,2,3\r\n"},
        {"N\tl\tstr;fit", 0, "str\tN\tl\r\n"},
        {"N\tl\tstr;lcx=10;fit;help=hed:x", 0, "str\tN\tl\tlcx:10\thelp:hed:x\r\n"},
        {"N\tl\tstr;histid=SEARCH more", 0, "str\tN\tl\thistid:search\r\n"},
        {"N\tl\tstr;;def=1", 0, "str\tN\tl\r\n"},  // an empty key ends the options
        {"N\tl\tstr;2ref", 0, "str\tN\tl\r\n"},
        {"SIZE\tl\tint\tKB", 0, "int\tSIZE\tl\tKB\r\n"},
        {"NULL", 0, "NULL\r\n"},
        {".basic", 0, ".basic\r\n"},
        {"a\tb", 0, "a\tb\r\n"},
        {"N\tl\tlongtypename", 0, "\tN\tl\r\n"},
        {"N\tl\t", 0, "\tN\tl\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(norm(c.desc, c.mode), c.item) << c.desc;
    // Several lines, each ended by CR LF; the caller's text is left as it was.
    HTEXT d = text_newstr(".h\nA\tx\tcheck\n");
    std::string before(text_cstr(d), size_t(text_len(d)));
    HTEXT t = prop_normalise(d, 0);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), ".h\r\ncheck\tA\tx\r\n");
    EXPECT_EQ(std::string(text_cstr(d), size_t(text_len(d))), before);
    text_free(t);
    text_free(d);
}

TEST(PropItems, BitMasksAndWidths) {
    EXPECT_EQ(prop_bit_mask(1), 1u);
    EXPECT_EQ(prop_bit_mask(2), 3u);
    EXPECT_EQ(prop_bit_mask(16), 0xFFFFu);
    EXPECT_EQ(prop_bit_mask(17), 1u);
    EXPECT_EQ(prop_bit_width(8, 2), 2);
    EXPECT_EQ(prop_bit_width(8, 20), 1);
    EXPECT_EQ(prop_bit_width(100, 4), 1);  // N of three digits
    // Two items on one field 0x35: bit 0 and bits 4-5.
    EXPECT_EQ(prop_bits_get(0x35, 0, 0), 1u);
    EXPECT_EQ(prop_bits_get(0x35, 4, 2), 3u);
    int64_t field = 0x35;
    EXPECT_EQ(prop_bits_put(&field, 4, 2, 0), 1);
    EXPECT_EQ(field, 0x05);
    EXPECT_EQ(prop_bits_put(&field, 4, 2, 0xFF), 1);  // only its own bits
    EXPECT_EQ(field, 0x35);
    // A bit number of 32 or more reads 0 and stores nothing; stored fields stay 32-bit.
    EXPECT_EQ(prop_bits_get(-1, 40, 2), 0u);
    EXPECT_EQ(prop_bits_put(&field, 99, 1, 1), 0);
    EXPECT_EQ(field, 0x35);
    field = int64_t(0x1FFFFFFFFLL);
    EXPECT_EQ(prop_bits_put(&field, 31, 0, 0), 1);
    EXPECT_EQ(field, int64_t(0x7FFFFFFF));
}

TEST(PropItems, RandomDescriptionLinesNormaliseWithoutFault) {
    chr_init();
    text_poolinit();
    std::mt19937 rng(7);
    const char alphabet[] = "AZaz09_-~,;=:.\t\t\t \x82\xA0\x81\r\n";
    std::string desc;
    for (int line = 0; line < 5000; line++) {
        int n = int(rng() % 40);
        for (int i = 0; i < n; i++) desc += alphabet[rng() % (sizeof alphabet - 1)];
        desc += '\n';
    }
    for (int mode : {0, 1}) {
        HTEXT t = prop_normalise(desc.c_str(), mode);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(text_len(t), 0);
        text_free(t);
    }
}

}  // namespace
