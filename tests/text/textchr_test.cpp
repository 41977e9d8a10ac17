// Characters at a pointer and at the cursor, character kinds, line keys.
// Internal-code bytes of the characters outside code page 932 were produced with
// Python (cp932, and the three-byte form of each UTF-16 unit), not by this code.
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "textutil.h"

namespace {

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    return t;
}

// A character and what follows it; the padding keeps every read inside the array.
std::string padded(const std::string& s) { return s + std::string(10, '\0'); }

}  // namespace

using TextChr = TextTest;

TEST_F(TextChr, LengthCodeAndKindOfEachCharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        int len;
        uint32_t code;
        uint32_t kind;
    };
    const Case cases[] = {
        {"letter", "A", 1, 0x41, CK_ALNUM},
        {"digit", "7", 1, 0x37, CK_ALNUM},
        {"dollar", "$", 1, 0x24, CK_ALNUM},
        {"underscore", "_", 1, 0x5F, CK_ALNUM},
        {"tab", "\t", 1, 9, CK_SPACE},
        {"space", " ", 1, 0x20, CK_SPACE},
        {"lf", "\n", 1, 0x0A, CK_LF},
        {"form feed", "\f", 1, 0x0C, CK_LF},
        {"ctrl-z", "\x1A", 1, 0x1A, CK_LF},
        {"cr lf", "\r\n", 2, 0x0D0A, CK_LF},
        {"lone cr", "\rx", 1, 0x0D, CK_LF},
        {"hash", "#", 1, 0x23, CK_SYMBOL},
        {"full-width space", "\x81\x40", 2, 0x8140, CK_ZSPACE},
        {"katakana a", "\x83\x41", 2, 0x8341, CK_KATA},
        {"prolonged sound", "\x81\x5B", 2, 0x815B, CK_KATA},
        {"hiragana a", "\x82\xA0", 2, 0x82A0, CK_HIRA},
        {"full-width A", "\x82\x60", 2, 0x8260, CK_ZALNUM},
        {"full-width 0", "\x82\x4F", 2, 0x824F, CK_ZALNUM},
        {"bracket", "\x81\x75", 2, 0x8175, CK_ZSYM},
        {"greek alpha", "\x83\x9F", 2, 0x839F, CK_ZSYM},
        {"kanji", "\x88\x9F", 2, 0x889F, CK_KANJI},
        {"half-width kana", "\xB1", 1, 0xB1, CK_KANA},
        {"e acute (unit 233)", "\x80\x41\x6D", 3, 0x80416D, CK_ALNUM},
        {"copyright (unit 169)", "\x80\x40\xE9", 3, 0x8040E9, CK_SYMBOL},
        {"U+4E02", "\x80\xAA\x6A", 3, 0x80AA6A, CK_KANJI},
        {"U+FF5F", "\xA0\xED\x93", 3, 0xA0ED93, CK_KANJI},
        {"surrogate pair U+20B9F", "\xA0\xB8\x62\xA0\xC2\x67", 6, 0xD842DF9F, CK_KANJI},
        {"kanji with selector", std::string("\x8A\x8B") + "\xA0\xBC\x70\xA0\xBE\xB8", 8, 0x8A8B, CK_KANJI},
        {"three-byte with last selector", std::string("\x80\xAA\x6A") + "\xA0\xBC\x70\xA0\xBF\xEB", 9, 0x80AA6A, CK_KANJI},
        {"lead without trail", "\x82\x20", 1, 0, CK_NONE},
        {"lead at the end", "\x82", 1, 0, CK_NONE},
        {"extended lead, low bytes", "\x80\x30\x30", 1, 0, CK_NONE},
        {"byte 0xFD", "\xFD", 1, 0, CK_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = padded(c.bytes);
        EXPECT_EQ(text_chrlen(b.data()), c.len);
        EXPECT_EQ(text_chrcode(b.data()), c.code);
        EXPECT_EQ(text_chrclass(b.data()), c.kind);
        HTEXT t = text_of(c.bytes);
        EXPECT_EQ(text_chrlenat(t, text_physpos(t, 0)), c.len);
        EXPECT_EQ(text_chrcodeat(t, text_physpos(t, 0)), c.code);
        if (c.code) {
            EXPECT_EQ(text_codeclass(t, c.code), c.kind);
        }
        text_free(t);
    }
    EXPECT_EQ(text_chrlen(nullptr), 0);
    EXPECT_EQ(text_chrcode(nullptr), 0u);
    EXPECT_EQ(text_chrclass(nullptr), CK_NONE);
}

TEST_F(TextChr, WordCharacters) {
    const std::pair<const char*, int> cases[] = {
        {"a", 1}, {"_", 1}, {" ", 0}, {"#", 0}, {"\x82\xA0", 1}, {"\x83\x41", 1}, {"\xB1", 1}, {"\x82\x60", 1},
        {"\x88\x9F", 1}, {"\x81\x40", 0}, {"\x81\x75", 0}, {"\x80\x41\x6D", 1}, {"\x82\x20", 0},
    };
    for (auto& [s, w] : cases) {
        std::string b = padded(s);
        EXPECT_EQ(text_iswordchr(b.data()), w) << s;
    }
}

// The length of a character never runs past the piece it lies in, even when the bytes
// behind the piece would continue it.
TEST_F(TextChr, LengthAtAPositionStaysInsideItsPiece) {
    HTEXT t = text_of("ab\r\n\x82");
    EXPECT_EQ(text_chrlenat(t, text_physpos(t, 4)), 1);
    EXPECT_EQ(text_chrlenat(t, text_physpos(t, 5)), 0);  // the end
    EXPECT_EQ(text_chrlenat(t, -1), 0);
    EXPECT_EQ(text_chrlenat(nullptr, 0), 0);
    text_free(t);
    // A lead byte closing the first piece, with a stale byte behind it in the gap that
    // would pass for a trail byte.
    t = text_of("ab\x82");
    text_movegap(t, -1);
    ASSERT_GT(t->gapend, t->gapstart);
    t->buf[t->gapstart] = '\x40';
    EXPECT_EQ(text_chrlenat(t, 2), 1);
    EXPECT_EQ(text_chrcodeat(t, 2), 0u);
    text_free(t);
}

TEST_F(TextChr, InsertingCharactersByCode) {
    struct Case {
        uint32_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x82A0, "\x82\xA0"},
        {0x80AA6A, "\x80\xAA\x6A"},
        {0xD842DF9F, "\xA0\xB8\x62\xA0\xC2\x67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HTEXT t = text_of("[]");
        text_setcur(t, 1);
        EXPECT_EQ(text_inschar(t, c.code), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(tcontent(t), "[" + c.bytes + "]");
        EXPECT_EQ(text_getcur(t), 1);
        EXPECT_EQ(text_curchr(t), c.code);
        EXPECT_EQ(text_chrlenat(t, t->cur), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(text_addchar(t, c.code), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(text_getcur(t), 1 + static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(text_prevchrcode(t), c.code);
        text_free(t);
    }
    // A code above 255 that is no character still goes in as its bytes.
    HTEXT t = text_new();
    EXPECT_EQ(text_inschar(t, 0x0D0A), 2);
    EXPECT_EQ(tcontent(t), "\r\n");
    EXPECT_EQ(text_inschar(nullptr, 0x41), 0);
    text_free(t);
}

TEST_F(TextChr, CursorStepsAndDeletesWholeCharacters) {
    std::string pair = "\xA0\xB8\x62\xA0\xC2\x67";
    HTEXT t = text_of("a" + pair + "\r\nb");
    EXPECT_EQ(text_isbol(t), 1);
    EXPECT_EQ(text_nextchar(t), 1);
    EXPECT_EQ(text_nextchar(t), 1);
    EXPECT_EQ(text_getcur(t), 7);  // over the pair in one step
    EXPECT_EQ(text_nextchar(t), 1);
    EXPECT_EQ(text_getcur(t), 9);  // CR LF is one step
    EXPECT_EQ(text_isbol(t), 1);
    EXPECT_EQ(text_nextchar(t), 1);
    EXPECT_EQ(text_iseof(t), 1);
    EXPECT_EQ(text_nextchar(t), 0);

    text_setcur(t, 1);
    EXPECT_EQ(text_delchar(t), 6);
    EXPECT_EQ(tcontent(t), "a\r\nb");
    EXPECT_EQ(text_delchar(t), 2);
    EXPECT_EQ(tcontent(t), "ab");
    text_gotoend(t);
    EXPECT_EQ(text_delchar(t), 0);

    text_setcur(t, 1);
    EXPECT_EQ(*text_curptr(t), 'b');
    EXPECT_EQ(*text_lineptr(t), 'a');
    EXPECT_EQ(text_gotobol(t), 1);
    EXPECT_EQ(text_getcur(t), 0);
    text_free(t);
}

// The caret's place among the non-blank characters of its line survives a change that
// only adds or removes blanks.
TEST_F(TextChr, NonBlankColumnSurvivesBlankChanges) {
    std::string before = "  a\x82\xA0 b\tc\r\n";
    std::string after = "a \x82\xA0\t\tb c  \r\n";
    const char targets[] = {'a', '\x82', 'b', 'c'};
    for (char want : targets) {
        HTEXT t = text_of("x\r\n" + before);
        int64_t at = 3 + static_cast<int64_t>(before.find(want));
        text_setcur(t, at);
        int64_t k = text_nbcount(t);
        HTEXT u = text_of("x\r\n" + after);
        text_setcur(u, 3);
        EXPECT_EQ(text_gotonbcol(u, k), 1);
        EXPECT_EQ(text_getcur(u), 3 + static_cast<int64_t>(after.find(want))) << "character " << int(want & 0xFF);
        text_free(t);
        text_free(u);
    }
    // Counting the cursor's character only when it is no blank; never past the line end.
    HTEXT t = text_of("ab  \r\nc");
    text_setcur(t, 2);
    EXPECT_EQ(text_nbcount(t), 2);
    text_setcur(t, 0);
    EXPECT_EQ(text_gotonbcol(t, 9), 1);
    EXPECT_EQ(text_getcur(t), 4);  // before the CR LF
    EXPECT_EQ(text_gotonbcol(t, 0), 1);
    EXPECT_EQ(text_getcur(t), 4);
    text_free(t);
}

TEST_F(TextChr, HeadingIdsAndFencesOfLines) {
    struct Case {
        const char* line;
        int32_t headid;
        int fence;
    };
    const Case cases[] = {
        {"Name: x\r\n", static_cast<int32_t>(id_pack("Name")), 0},
        {"_ab\r\n", static_cast<int32_t>(id_pack("_ab")), 0},
        {"_1\r\n", 0, 0},
        {"1abc\r\n", 0, 0},
        {"\r\n", -1, 0},
        {"\n", -1, 0},
        {"\t\t```\r\n", 0, 1},
        {"```js\n", 0, 1},
        {"````\r\n", 0, 0},
        {"``\r\n", 0, 0},
        {"x```\r\n", static_cast<int32_t>(id_pack("x")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line stands second, so its record does not start at 0.
        HTEXT t = text_of(std::string("top\r\n") + c.line + "rest");
        LINEREC r{};
        r.start = 5;
        r.lenmark = static_cast<uint32_t>(strlen(c.line)) | LINEREC_MARK;
        r.fence = c.fence ? 0 : LINEREC_FENCE;  // the opposite, so both ways are seen
        EXPECT_EQ(text_lineheadid(t, &r), c.headid);
        EXPECT_EQ(text_linefence(t, &r), c.fence);
        EXPECT_EQ(r.fence & LINEREC_FENCE, c.fence ? LINEREC_FENCE : 0);
        text_free(t);
    }
    // A last line without line break is packed from its own bytes only.
    HTEXT t = text_of("a\r\nAbc");
    text_setcur(t, 3);
    text_movegap(t, -1);
    t->buf[t->gapstart] = 'D';  // stale byte behind the content
    LINEREC r{};
    r.start = 3;
    r.lenmark = 3;
    EXPECT_EQ(text_lineheadid(t, &r), static_cast<int32_t>(id_pack("Abc")));
    EXPECT_EQ(text_lineheadid(t, nullptr), 0);
    EXPECT_EQ(text_lineheadid(nullptr, &r), 0);
    EXPECT_EQ(text_linefence(nullptr, &r), 0);
    text_free(t);
}

TEST_F(TextChr, NullTextsGiveTheNoneValue) {
    EXPECT_EQ(text_curptr(nullptr), nullptr);
    EXPECT_EQ(text_lineptr(nullptr), nullptr);
    EXPECT_EQ(text_iseof(nullptr), 1);  // nothing more to read
    EXPECT_EQ(text_isbol(nullptr), 0);
    EXPECT_EQ(text_gotobol(nullptr), 0);
    EXPECT_EQ(text_nextchar(nullptr), 0);
    EXPECT_EQ(text_delchar(nullptr), 0);
    EXPECT_EQ(text_addchar(nullptr, 0x41), 0);
    EXPECT_EQ(text_nbcount(nullptr), 0);
    EXPECT_EQ(text_gotonbcol(nullptr, 1), 0);
}
