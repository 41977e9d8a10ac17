// The factory print layouts: each is the base values plus its own.
#include <string>
#include <vector>

#include "settings/presetfixture.h"
#include "settings/presetprint.h"

using namespace presettest;

namespace {

class PresetPrintTest : public PresetTest {};

constexpr uint32_t LINEMODE = 1406051425, CHARS = 39056984, LINES = 492556772, COLUMNS = 4333, SPREAD = 26929793,
                   FONT = 299900, SIZE = 10796408, LEFT = 1175886906, RIGHT = 1175894827, PAPER = 26941446,
                   ORIENT = 937652636, HEADER = 998071672, FOOTER = 997991840, SECOND = 1162529021,
                   HDRTEXT = 492179526, HDRTEXT2 = 13671677, FTRTEXT = 388717254, FTRTEXT2 = 10797725,
                   VERTICAL = 1033580, COLGAP = 1175875501;

TEST_F(PresetPrintTest, EachLayoutIsTheBasePlusItsOwnValues) {
    Records prints(CFGKIND_PRINT);
    ASSERT_EQ(prints.recs.size(), 10u);
    const std::vector<std::string> ids = {
        idstr(styletest::std_id(CFGKIND_PRINT)),
        id(0x781B7224, 0x23BEB283, 0x09CDCCE2, 0x09B9EDEF), id(0x781B7224, 0x1870B401, 0x09CBB656, 0x09A914FD),
        id(0x781B7224, 0x19DC3B03, 0x09B05572, 0x09C6BF7D), id(0x781B7224, 0x2B0D2A00, 0x09B36C0D, 0x09D06A59),
        id(0x781B7224, 0x1835C382, 0x09BA3C76, 0x09F5F59E), id(0x781B7224, 0x1EDFDF80, 0x09C1056F, 0x094F019B),
        id(0x781B7224, 0x1F0A7483, 0x09B64C1F, 0x09CC96D9), id(0x781B7224, 0x24218583, 0x09BA8C0C, 0x09F5F59E),
        id(0x781B7224, 0x338FA180, 0x09C40F4E, 0x095F0BCC)};
    for (size_t i = 0; i < ids.size(); i++) EXPECT_EQ(idstr(msgid(prints.recs[i])), ids[i]) << i;

    // The standard layout holds exactly the base values.
    HTEXT a4 = prints.named("A4横書き");
    const struct {
        uint32_t key;
        const char* bytes;  // UTF-8
    } base[] = {
        {LINEMODE, "2"},   {CHARS, "80"},   {LINES, "66"},        {COLUMNS, "1"},         {SPREAD, "0"},
        {FONT, "ＭＳ 明朝"}, {SIZE, "10"}, {1175897644, "20"},   {1175874320, "20"},     {LEFT, "20"},
        {RIGHT, "20"},      {1181520873, "1"}, {1175887058, "1.5"}, {COLGAP, "10"},      {1175895059, "20"},
        {PAPER, "9"},       {ORIENT, "1"},   {HEADER, "0"},        {FOOTER, "0"},         {SECOND, "0"},
        {HDRTEXT, "<filename>||<date> <time>"}, {HDRTEXT2, "(none)"}, {FTRTEXT, "|<page>"}, {FTRTEXT2, "(none)"},
        {1175881717, "10"}, {1175879504, "15"}, {388655029, "ＭＳ ゴシック"}, {388375093, "8"},
        {1235127436, "1"},  {566381917, "33"}, {1363134533, "1"},  {VERTICAL, "(none)"},
    };
    for (const auto& b : base) EXPECT_EQ(u8(val(a4, b.key)), b.bytes) << b.key;

    // Own values over the base; what a layout does not set is the base again, except the
    // vertical writing an earlier layout set.
    const struct {
        const char* name;
        uint32_t key;
        const char* bytes;
    } cases[] = {
        {"A4横書き(2段組)", COLUMNS, "2"},          {"A4横書き(2段組)", SIZE, "9"},
        {"A4横書き(雑誌原稿)", LINEMODE, "1"},      {"A4横書き(雑誌原稿)", CHARS, "36"},
        {"A4横書き(雑誌原稿)", COLUMNS, "3"},       {"A4横書き(雑誌原稿)", COLGAP, "8"},
        {"B5横書き", COLUMNS, "1"},                 {"B5横書き", SIZE, "10"},
        {"B5横書き", PAPER, "13"},                  {"B5横書き", LEFT, "20"},
        {"B5横書き", VERTICAL, "(none)"},           {"A4縦書き", VERTICAL, "1"},
        {"A4縦書き", ORIENT, "2"},                  {"A4縦書き40文字40行", SIZE, "12"},
        {"A4縦書き40文字40行", LEFT, "30"},         {"A4縦書き40文字40行", HDRTEXT2, "(none)"},
        {"A4縦書き40文字40行(見開き)", LINES, "20"}, {"A4縦書き40文字40行(見開き)", SPREAD, "1"},
        {"A4縦書き40文字40行(見開き)", HEADER, "1"}, {"A4縦書き40文字40行(見開き)", SECOND, "1"},
        {"A4縦書き40文字40行(見開き)", HDRTEXT, "||<title1>"}, {"A4縦書き40文字40行(見開き)", HDRTEXT2, "<title2>"},
        {"A4縦書き40文字40行(見開き)", FTRTEXT, "||<page>"},   {"A4縦書き40文字40行(見開き)", FTRTEXT2, "<page>"},
        // The spread's texts and switches do not leak into the next layout.
        {"B5縦書き", HDRTEXT, "<filename>||<date> <time>"}, {"B5縦書き", HDRTEXT2, "(none)"},
        {"B5縦書き", FTRTEXT2, "(none)"},           {"B5縦書き", HEADER, "0"},
        {"B5縦書き", SPREAD, "0"},                  {"B5縦書き", LINES, "66"},
        {"B5縦書き", VERTICAL, "1"},                {"B5縦書き40文字40行", LEFT, "25"},
        {"B5縦書き40文字40行(見開き)", LEFT, "13.5"}, {"B5縦書き40文字40行(見開き)", RIGHT, "13.5"},
        {"B5縦書き40文字40行(見開き)", PAPER, "13"},  {"B5縦書き40文字40行(見開き)", FTRTEXT2, "<page>"},
        {"B5縦書き40文字40行(見開き)", SIZE, "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(val(prints.named(c.name), c.key)), c.bytes) << c.name << " " << c.key;
}

// The embedded-style builder asks for the base values of a bare record.
TEST_F(PresetPrintTest, TheDefaultsFillABareRecord) {
    HTEXT rec = rec_new();
    print_layout_defaults(rec);
    EXPECT_EQ(val(rec, CHARS), "80");
    EXPECT_EQ(u8(val(rec, FTRTEXT)), "|<page>");
    text_free(rec);
    print_layout_defaults(nullptr);
}

}  // namespace
