// Status labels and line colours of list lines: the bytes of the labels and the colour for
// flag words, checked against a table written out by hand.
#include "mail/mbxstatus.h"

#include <gtest/gtest.h>

#include <string>

#include "mail/mbxint.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "view/dizaro.h"

namespace {

// Field 2 of a message line with the flag word.
std::string field2(uint32_t flags) { return "001 0000 " + mbxi::b36(flags) + " 0 0 0 0 0\tkey"; }

constexpr uint32_t kText = 0x000001, kHeld = 0x000002, kTask = 0x000003, kSend = 0x000004, kNew = 0x0A0B0C;

struct StatusCase {
    uint32_t flags;
    std::string labels;
    uint32_t colour;
};

const std::string kTplus = "\x1Ftplus\x1E";
const std::string kAttach = "\x1F" "C\x1D=" + mbxi::b36(kNew) + "\x1E\x93Y\x1F/C\x1E";

}  // namespace

TEST(MbxStatus, LabelsAndColours) {
    tagDIZARO v{};
    v.colorsok = 1;
    v.textfg = kText, v.heldfg = kHeld, v.taskfg = kTask, v.sendfg = kSend, v.newfg = kNew;
    const uint32_t* fixed = cfg_prefs.statcolor;
    const StatusCase cases[] = {
        {0x18, "\x95\xDB\x97\xAF", kHeld},
        {0x405, "\x90V\x92\x85 \x8E\xF3\x90M " + kAttach, kNew},
        {0x2, kTplus, fixed[0]},
        {0x102, "", fixed[0]},
        {0x82, kTplus, fixed[0]},
        {0x0, "", kText},
        // Every single bit.
        {0x1, "\x8E\xF3\x90M", kText},
        {0x4, "\x90V\x92\x85", kNew},
        {0x8, "\x81\xA6", kTask},
        {0x10, "\x91\x97\x90M", kSend},
        {0x20, "", kText},
        {0x40, "", kText},
        {0x80, "", kText},
        {0x100, "", kText},
        {0x200, "\x81\x9A", kText},
        {0x400, kAttach, kText},
        {0x800, "\x94\xBC", kText},
        {0x1000, "\x96\xF1", kText},
        {0x2000, "\x8D\xED\x8F\x9C", kText},
        {0x4000, "", fixed[2]},
        {0x8000, "", fixed[1]},
        {0x10000, "", fixed[3]},
        {0x20000, "\x8D\xCF", kText},
        // Order and blanks: the file mark takes no blank, every later label one.
        {0x2 | 0x8 | 0x4 | 0x2000, kTplus + "\x81\xA6 \x90V\x92\x85 \x8D\xED\x8F\x9C", kTask},
        {0x10 | 0x4 | 0x8000, "\x91\x97\x90M \x90V\x92\x85", kSend},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const std::string f = field2(c.flags);
        EXPECT_EQ(mbx_status_flags(f.c_str()), c.flags);
        uint32_t colour = 0xDEAD;
        HTEXT t = mbx_status_labels(&v, f.c_str(), &colour);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), c.labels);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(mbx_status_colour(&v, c.flags), c.colour);
        text_free(t);
    }
}

TEST(MbxStatus, ShortFieldsAndNoView) {
    EXPECT_EQ(mbx_status_flags(nullptr), 0u);
    EXPECT_EQ(mbx_status_flags("001 0000"), 0u);
    EXPECT_EQ(mbx_status_flags("001 0000\t4"), 0u);  // the word after the TAB is another field's
    EXPECT_EQ(mbx_status_flags("  1  2  z "), 35u);
    HTEXT t = mbx_status_labels(nullptr, "001 0000 4", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(text_cstr(t)), "\x90V\x92\x85");
    text_free(t);
    // Without a view the defaults of a plain view hold: flags alike give colours alike.
    EXPECT_EQ(mbx_status_colour(nullptr, 4), mbx_status_colour(nullptr, 0x405));
    EXPECT_NE(mbx_status_colour(nullptr, 4), mbx_status_colour(nullptr, 0));
}
