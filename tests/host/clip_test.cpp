// The clipboard over the headless pasteboard: what a copy puts there, how a paste reads it back,
// and a copy made by another application.
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "host/clip.h"
#include "platform/headless.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

const std::string kPlain = pf::Pasteboard::kString;

HTEXT text_of(const std::string& bytes) {
    HTEXT t = text_new();
    if (!bytes.empty()) text_addbytes(t, bytes.data(), static_cast<int64_t>(bytes.size()));
    text_rewind(t);
    return t;
}

std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), static_cast<size_t>(text_len(t))) : "<null>"; }

class Clip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        chr_init();
    }
    std::map<std::string, std::string> board() { return pf::headless()->pasteboard(); }
};

// "日本" and "ｱ" in the internal code, and the same in UTF-8.
const std::string kNihonSjis = "\x93\xfa\x96\x7b";
const std::string kNihonUtf8 = "\xe6\x97\xa5\xe6\x9c\xac";
const std::string kKanaSjis = "\xb1";
const std::string kKanaUtf8 = "\xef\xbd\xb1";

}  // namespace

TEST_F(Clip, CopyPutsLfLinesAndThePrivateMode) {
    HTEXT t = text_of("one\r\n" + kNihonSjis + "\r\nthree\r\nrest");
    int64_t end = 5 + 4 + 2 + 5 + 2;  // three lines with their breaks
    ASSERT_EQ(mac_clip_set(t, 0, end, id_pack("COPY"), 0), 1);
    auto b = board();
    EXPECT_EQ(b[kPlain], "one\n" + kNihonUtf8 + "\nthree\n");
    EXPECT_EQ(b[CLIP_PRIVATE_TYPE], "copy\r\n0");
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_PRIVATE), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 0);
    EXPECT_EQ(mac_clip_type_id(), id_pack("COPY"));
    // Pasting gives the internal line breaks back.
    HTEXT got = mac_clip_get();
    EXPECT_EQ(bytes(got), "one\r\n" + kNihonSjis + "\r\nthree\r\n");
    text_free(got);
    text_free(t);
}

TEST_F(Clip, BoxFlagIsBitOneOfTheFlags) {
    HTEXT t = text_of("ab\r\ncd");
    struct {
        uint32_t flags;
        int box;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {0xFFFFFFFD, 0}};
    for (auto c : cases) {
        ASSERT_EQ(mac_clip_set(t, 0, 6, id_pack("BOXCPY"), c.flags), 1);
        EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), c.box) << c.flags;
    }
    text_free(t);
}

TEST_F(Clip, IdentifierRoundTrips) {
    HTEXT t = text_of("x");
    for (const char* name : {"A", "COPY", "ZZZZZZ", "999999", "_KEEP", "CUT12"}) {
        uint32_t id = id_pack(name);
        ASSERT_NE(id, 0u) << name;
        mac_clip_set(t, 0, 1, id, 2);
        EXPECT_EQ(mac_clip_type_id(), id) << name << " as " << board()[CLIP_PRIVATE_TYPE];
    }
    text_free(t);
}

TEST_F(Clip, RangeIsOrderedAndClampedAndCharactersStayWhole) {
    HTEXT t = text_of("ab" + kNihonSjis + kKanaSjis);
    mac_clip_set(t, 100, 2, 0, 0);  // reversed, beyond the end
    EXPECT_EQ(board()[kPlain], kNihonUtf8 + kKanaUtf8);
    mac_clip_set(t, -5, 1, 0, 0);
    EXPECT_EQ(board()[kPlain], "a");
    mac_clip_set(t, 3, 3, 0, 0);  // an empty copy is still a copy
    EXPECT_EQ(board()[kPlain], "");
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 1);
    text_free(t);
}

TEST_F(Clip, NullTextCopiesNothingAndKeepsTheOldCopy) {
    HTEXT t = text_of("keep");
    mac_clip_set(t, 0, 4, id_pack("COPY"), 0);
    EXPECT_EQ(mac_clip_set(nullptr, 0, 4, id_pack("CUT"), 2), 0);
    EXPECT_EQ(board()[kPlain], "keep");
    EXPECT_EQ(mac_clip_type_id(), id_pack("COPY"));
    text_free(t);
}

TEST_F(Clip, CopyOfAnotherApplication) {
    pf::headless()->setPasteboard({{kPlain, "x\ny\r\nz\n" + kNihonUtf8}});
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_PRIVATE), 0);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 0);
    EXPECT_EQ(mac_clip_type_id(), 0u);
    HTEXT got = mac_clip_get();
    EXPECT_EQ(bytes(got), "x\r\ny\r\nz\r\n" + kNihonSjis);
    text_free(got);
}

TEST_F(Clip, PasteKeepsNulBytesAndOddPrivateStrings) {
    pf::headless()->setPasteboard({{kPlain, std::string("a\0b", 3)}, {CLIP_PRIVATE_TYPE, "paste\n7"}});
    HTEXT got = mac_clip_get();
    EXPECT_EQ(bytes(got), std::string("a\0b", 3));
    text_free(got);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 7);  // a bare LF and any number are read
    EXPECT_EQ(mac_clip_type_id(), id_pack("PASTE"));
    pf::headless()->setPasteboard({{CLIP_PRIVATE_TYPE, "one line"}});
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 0);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 0);
    EXPECT_EQ(mac_clip_get(), nullptr);
}

TEST_F(Clip, EmptyPasteboard) {
    for (uint32_t f : {0u, 1u, 10u, 13u, 14u, 15u}) EXPECT_EQ(IsClipboardFormatAvailable(f), 0) << f;
    EXPECT_EQ(mac_clip_get(), nullptr);
    EXPECT_EQ(mac_clip_type_id(), 0u);
}

TEST_F(Clip, CopyAndPasteAgreeWithIconv) {
    // Every kana and level-1/2 kanji that iconv maps from CP932, with ASCII and half-width kana
    // between them, goes out as iconv's UTF-8 and comes back byte for byte.
    std::string corpus, expected;
    auto add = [&](const std::string& c) {
        gsize n = 0;
        gchar* u = g_convert(c.data(), gssize(c.size()), "UTF-8", "CP932", nullptr, &n, nullptr);
        if (!u) return;
        corpus += c;
        expected.append(u, n);
        g_free(u);
    };
    for (int lead : {0x82, 0x83, 0x88, 0x89, 0x93, 0x96, 0x9f, 0xe0, 0xea})
        for (int trail = 0x40; trail <= 0xfc; trail++) {
            if (trail == 0x7f) continue;
            add(std::string{char(lead), char(trail)});
            if (trail % 16 == 0) add(std::string{char(0xa0 + trail % 64)} + "a");
        }
    ASSERT_GT(corpus.size(), 2000u);
    HTEXT t = text_of(corpus);
    ASSERT_EQ(mac_clip_set(t, 0, text_len(t), 0, 0), 1);
    EXPECT_EQ(board()[kPlain], expected);
    HTEXT got = mac_clip_get();
    EXPECT_EQ(bytes(got), corpus);
    text_free(got);
    text_free(t);
}
