// View properties by id: every row set and read back as a table, the rows whose answer or side
// differs from a plain store (READ, 25767556, the viewer, the events), the edge-bar ranges, the
// caret-line rows over a wrapped line, the selection freeze and the pending key prefix.
#include <gtest/gtest.h>
#include "view/geom.h"
#include "view/displine.h"
#include "view/ovw.h"

#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/viewinfo.h"
#include "frame/keytab.h"
#include "tests/edit/editfixture.h"
#include "view/viewpane.h"

using namespace edittest;

namespace {

class ViewInfoTest : public EditTest {
protected:
    std::vector<uint32_t> event_ids() const {
        std::vector<uint32_t> ids;
        for (const Event& e : events) ids.push_back(e.id);
        return ids;
    }
};

// Every row named by the property list, for the null-view check.
constexpr uint32_t kAllIds[] = {
    23, 626117, 26767, 385616, 890824, 998399856, 969472322, 566276056, 674730704, 456, 457, 572045,
    20593629, 741390316, 26476, 748441, 561330, 575618, 1124406, 1171062, 40406081, 20903441,
    969471552, 741370368, 741370396, 20593639, 750840240, 21905415, 21905419, 155860, 202000300,
    201980812, 201999169, 201994898, 201978162, 201984628, 201995047, 201998564, 32665727, 584688,
    304110796, 304130284, 20540453, 739456324, 20826192, 749408548, 21000496, 731348910, 846328,
    8447765, 568603820, 1345635702, 1345635732, 29078825, 43122281, 116, 15724625, 25872240,
    217535454, 1154281573, 1154286344, 26929777, 1033580, 136704049, 19902, 325895189, 627269227,
    25712715, 1979653, 515017, 859692, 969477199, 87622753, 20593624, 4061020, 1233049, 5426588,
    491305219, 223960973, 221859702, 222747611, 223768696, 6162925, 39056984, 171205, 25958, 25963,
    17736644, 788594126, 399648, 14387334, 1053059, 15732851, 844, 1093875, 194906110, 934690,
    207158596, 41201796, 2034, 7026, 13671660, 37488296, 37490726, 2251667, 770592, 25767556,
    517955060, 566283534, 1225197376, 1293596372, 1154289476, 731526481, 223539318, 25311, 551541965,
    27435137, 987664938, 680913348, 525407, 1890005, 1124077, 39581569, 388159184, 969979612, 171120,
    172416, 6175778, 6222434, 841829, 21905124, 21905125, 788582864, 788589122, 788595450, 788603371,
    788606188, 1091010822, 24036, 24037, 865316, 865325, 865352, 865361, 10920656, 10943980,
    499758988, 1871617, 25851784, 1293503308, 998130694, 378499590, 378499868, 378499840, 128689115,
    5602046, 1103837630,
};

TEST(ViewInfoNull, NullViewAnswersZeroEverywhere) {
    for (uint32_t id : kAllIds) {
        SCOPED_TRACE(id);
        EXPECT_EQ(view_get_info(nullptr, id), 0);
        EXPECT_EQ(view_set_info(nullptr, id, 1), 0);
    }
    view_info_free(nullptr);
}

// Set, then read back, in the rows' order; each case on a fresh view of two lines.
struct RoundTrip {
    uint32_t id;
    int64_t value;
    int set;      // what view_set_info answers
    int64_t get;  // what view_get_info answers afterwards
};

TEST_F(ViewInfoTest, SetThenGetOverEveryRow) {
    const RoundTrip cases[] = {
        // Window, kind and role
        {626117, 438, 1, 438},
        {26767, 5, 0, 0},
        {385616, 77, 1, 0},            // the control id is written only
        {998399856, 0, 1, 1},
        {969472322, 5, 0, 0},          // no frame record
        {566276056, 5, 0, 0},
        {674730704, 1, 0, 0},          // read only; no prefix pending
        {12345, 1, 0, 0},              // no such row
        // Caret and lines
        {457, 0, 1, 0},
        {572045, 2, 1, 2},
        {20593629, 2, 1, 0},           // stored as the caret line; nothing reads it back as such
        {741390316, 1, 1, 1},
        {26476, 1, 1, 1},
        {748441, 3, 0, 1},             // read only
        {561330, 3, 0, 0},
        {575618, 3, 0, 5},             // "abc" CR LF
        {40406081, 25, 1, 0},          // above 0 becomes 0
        {741370368, 1, 0, 3},          // and the empty last line
        {750840240, 1, 0, 1},
        {21905415, 111, 1, 111},
        {21905419, -4, 1, -4},
        // Selection
        {155860, 393124, 0, 0},        // nothing to freeze
        {201984628, 1, 1, 1},
        {201995047, 2, 1, 2},
        {201998564, 1, 0, 0},
        {32665727, 3, 1, 1},           // bit 0 only
        {32665727, 2, 1, 0},
        // Caret-line flags
        {20540453, 1, 1, 1},
        {739456324, 1, 1, 1},
        {20826192, 1, 1, 1},
        {749408548, 1, 1, 1},
        {21000496, 1, 0, 0},
        {731348910, 385172, 1, 385172},
        {731348910, 32287397, 1, 32287397},
        {731348910, 1293354005, 1, 1293354005},
        {731348910, 7, 1, 0},
        // Input and editing
        {846328, 1, 0, 1},             // READ answers 0 although it ran
        {846328, 256, 0, 1},           // a non-zero value never reads as 0
        {8447765, 1, 1, 1},
        {8447765, 0, 1, 0},            // from 0 the count stays 0
        {568603820, 0, 0, 1},
        {29078825, 5, 1, 1},
        {43122281, 1, 1, 43122281},
        {116, 1, 0, 97},
        {15724625, 292344, 1, 292344},
        {15724625, 292345, 1, 292345},
        {15724625, 10524409, 1, 10524409},
        {15724625, 99, 1, 1},
        {15724625, 0, 1, 0},
        {25872240, 1, 0, 0},
        {217535454, 0, 1, 0},
        {217535454, 1, 1, 1},
        // Display and layout
        {26929777, 1, 1, 1},
        {1033580, 1, 0, 0},
        {136704049, 1, 1, 1},
        {19902, 1, 0, 0},
        {325895189, 1, 1, 1},
        {627269227, 1, 1, 1},
        {627269227, 0, 1, 0},
        {25712715, 1, 1, 1},
        {1979653, 3, 1, 3},
        {1979653, 5, 1, 1},            // two bits
        {859692, 1, 1, 1},
        {859692, 0, 1, 0},
        {969477199, 1, 0, 0},
        {87622753, 1, 0, 0},
        {20593624, 1, 0, 0},
        {4061020, 1, 1, 1},
        {491305219, 1, 1, 1},
        {1233049, 150, 1, 150},
        {1233049, 100, 1, 100},
        {1233049, 0, 1, 100},
        {1233049, 300, 0, 100},        // more than the percentage byte holds
        {1233049, -5, 0, 100},
        {223960973, 1, 0, layouttest::kPitch},
        {25958, 1, 0, 8},
        {25963, 1, 0, 0},
        {17736644, 1, 0, 0},
        {788594126, 1, 0, 0},
        {1053059, 1, 0, 0},
        {15732851, 1, 0, 0},
        {844, 1, 0, 0},
        {1093875, 1, 0, 0},
        {194906110, 1, 1, 0},          // writes the style value, reads the display word
        {934690, 33648718, 1, 1211356532},
        {934690, 77, 0, 1211356532},
        {207158596, 748441, 1, 748441},
        {207158596, 7, 1, 7},
        {41201796, 1, 1, 1},
        {41201796, 0, 1, 0},
        {25767556, 26476, 0, 0},       // answers 0 although it ran; write only
        {517955060, 1, 1, 1},
        {1293596372, 1, 1, 1},
        {731526481, int64_t(1) << 40, 1, int64_t(1) << 40},
        {551541965, 5651084, 1, 5651084},
        {27435137, 30662372, 1, 30662372},
        {680913348, 0x1FF, 1, 0xFF},   // a byte
        {525407, 1, 0, 0},
        {1890005, 1, 0, 0},
        {1124077, 1, 0, 0},
        {39581569, 1, 0, 0},
        {388159184, 1, 0, 0},
        {969979612, 1, 0, 0},
        {171120, 40, 1, 40},
        {172416, 41, 1, 41},
        {6175778, 42, 1, 42},
        {6222434, 43, 1, 43},
        {841829, 44, 1, 44},
        {1091010822, 10, 1, 0},        // not a docked view (kind 438)
        // Counters and state
        {1871617, 1, 1, 0},
        {25851784, 1, 0, 0},
        {1293503308, 1, 0, 0},
        {998130694, 1, 0, 0},
        {378499590, 0, 1, 0},          // nothing to remove
        {378499590, 5, 0, 0},
        {378499868, 5, 1, 0},          // a list-mark filter; the bound object reads back
        {378499840, 1, 0, 0},
        {128689115, 1, 0, 0},
        {5602046, 1, 1, 1},            // a view button with its default tip
        {1103837630, 1, 1, 1},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " = " << c.value);
        HVIEW v = edit_view("abc\r\ndef\r\n");
        EXPECT_EQ(view_set_info(v, c.id, c.value), c.set);
        EXPECT_EQ(view_get_info(v, c.id), c.get);
        DestroyWindow(v->hwnd);
        windows.pop_back();
    }
}

// The extremes of a property value on every row, in a plain view and a docked one: each row
// saturates or refuses, and the sanitizer build stops on any overflow on the way.
TEST_F(ViewInfoTest, ExtremeValuesOnEveryRow) {
    for (int32_t kind : {0, 438}) {
        for (int64_t value : {INT64_MAX, INT64_MIN, INT64_MAX - 1, int64_t(INT32_MAX) + 1}) {
            for (uint32_t id : kAllIds) {
                SCOPED_TRACE(testing::Message() << id << " = " << value << " kind " << kind);
                HVIEW v = edit_view("abc\r\ndef\r\n");
                v->kind = kind;
                text_setcur(v->text, 3);
                view_set_info(v, id, value);
                view_get_info(v, id);
                EXPECT_GE(text_getcur(v->text), 0);
                EXPECT_LE(text_getcur(v->text), text_len(v->text));
                DestroyWindow(v->hwnd);
                windows.pop_back();
            }
        }
    }
    // The docked view's split position saturates at both ends.
    HVIEW v = edit_view("abc\r\n");
    v->kind = 438;
    view_set_info(v, 1091010822, INT64_MAX);
    EXPECT_EQ(view_get_info(v, 1091010822), int64_t(INT32_MAX) - 4352);
    view_set_info(v, 1091010822, INT64_MIN);
    EXPECT_EQ(view_get_info(v, 1091010822), 0);
}

// Rows without a read: where the value went.
TEST_F(ViewInfoTest, WriteOnlyRowsStoreTheirFields) {
    struct Case {
        uint32_t id;
        int64_t value;
        int word;
        uint32_t mask;
        uint32_t expect;
    };
    const Case cases[] = {
        {2034, 3, VIW_OPTS, 0xC0, 0xC0},
        {7026, 1, VIW_OPTS, 0x1000, 0x1000},
        {13671660, 1, VIW_OPTS, 0x20, 0x20},
        {37488296, 1, VIW_OPTS, 0x8, 0x8},
        {37490726, 1, VIW_OPTS, 0x4, 0x4},
        {515017, 2, VIW_FLAGS, 0x30, 0x20},
        {2251667, 1, VIW_LAYOUT, 1u << 23, 1u << 23},
        {1345635732, 1, VIW_INSTATE, 0x10, 0x10},
        {770592, 1, VIW_MISC, VIM_CARETLINE, VIM_CARETLINE},
        {566283534, 1, VIW_FLAGS2, 0x100, 0x100},
        {1225197376, 1, VIW_KEYBITS, 0x20, 0x20},
        {1154289476, 9, VIW_BYTES2, 0xFF, 3},
        {25767556, 1, VIW_BYTES2, 3u << 24, 1u << 24},
        {25767556, 26476, VIW_BYTES2, 3u << 24, 1u << 24},
        {25767556, 7, VIW_BYTES2, 3u << 24, 2u << 24},
        {987664938, 3, VIW_MISC, VIM_DOCKFLAG, VIM_DOCKFLAG},
        {5426588, 1, VIW_STATE, 0x200, 0x200},
        {517955060, 1, VIW_MISC, VIM_CARETPLACE, VIM_CARETPLACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HVIEW v = edit_view("abc\r\n", 0, false);
        view_set_info(v, c.id, c.value);
        EXPECT_EQ(v->vi.w[c.word] & c.mask, c.expect);
    }

    HVIEW v = edit_view("abc\r\n", 0, false);
    v->nomeasure = 1;  // a measured caret would scroll it back
    EXPECT_EQ(view_set_info(v, 40406081, -30), 1);
    EXPECT_EQ(view_get_info(v, 40406081), -30);
    EXPECT_EQ(view_set_info(v, 223539318, -9), 1);
    EXPECT_EQ(v->vi.n[VII_223539318], -9);
    EXPECT_EQ(view_set_info(v, 25311, 12), 1);
    EXPECT_EQ(v->scrollstep, 12);
    EXPECT_EQ(view_set_info(v, 499758988, 30203), 1);
    EXPECT_EQ(v->ctrlid, 30203);
    EXPECT_TRUE(v->boundfield);
    EXPECT_EQ(view_set_info(v, 385616, 23582), 1);
    EXPECT_EQ(v->ctrlid, 23582);
    EXPECT_FALSE(v->boundfield);
    EXPECT_EQ(view_set_info(v, 1345635702, 1), 1);
    EXPECT_TRUE(v->inputflags & INF_LOCKED);
    EXPECT_EQ(view_set_info(v, 194906110, 1), 1);
    EXPECT_EQ(v->vi.styleval & 0x100, 0x100u);
    EXPECT_EQ(view_set_info(v, 934690, 1211348640), 1);
    EXPECT_EQ(v->vi.styleval & 0xFF, 2u);
    // Margins: all four, then pairs, then one each.
    view_set_info(v, 788589122, 5);
    EXPECT_EQ(std::vector<int32_t>(v->vi.margin, v->vi.margin + 4), (std::vector<int32_t>{5, 5, 5, 5}));
    view_set_info(v, 21905124, 1);
    view_set_info(v, 21905125, 2);
    EXPECT_EQ(std::vector<int32_t>(v->vi.margin, v->vi.margin + 4), (std::vector<int32_t>{1, 2, 1, 2}));
    view_set_info(v, 788582864, 7);
    view_set_info(v, 788595450, 8);
    view_set_info(v, 788603371, 9);
    view_set_info(v, 788606188, 10);
    EXPECT_EQ(std::vector<int32_t>(v->vi.margin, v->vi.margin + 4), (std::vector<int32_t>{7, 8, 9, 10}));
    // Sizes 171120, 172416 and 841829 are marked as set, the other two not.
    v->vi.sizeset = 0;
    view_set_info(v, 6175778, 1);
    view_set_info(v, 6222434, 1);
    EXPECT_EQ(v->vi.sizeset, 0);
    view_set_info(v, 171120, 1);
    view_set_info(v, 172416, 1);
    view_set_info(v, 841829, 1);
    EXPECT_EQ(v->vi.sizeset, 0x13);
}

TEST_F(ViewInfoTest, RowsWithEventsAndOddAnswers) {
    HVIEW v = edit_view("abc\r\n");
    events.clear();
    EXPECT_EQ(view_set_info(v, 846328, 1), 0);
    EXPECT_EQ(v->readonly, 1);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{VEV_MODIFIED_CHANGED}));
    events.clear();
    EXPECT_EQ(view_set_info(v, 29078825, 1), 1);
    EXPECT_EQ(view_get_info(v, 116), 119);
    v->vi.w[VIW_INPUT] |= VIN_KANA;
    EXPECT_EQ(view_get_info(v, 116), 107);
    EXPECT_EQ(view_set_info(v, 43122281, 0), 1);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{VEV_STATE_CHANGED, VEV_STATE_CHANGED}));

    // The edit override counts up and down.
    view_set_info(v, 8447765, 1);
    view_set_info(v, 8447765, 1);
    view_set_info(v, 8447765, 0);
    EXPECT_EQ(view_get_info(v, 8447765), 1);

    // A hex view ends when an image state is set; the hidden-line rows refuse in one.
    EXPECT_EQ(view_set_info(v, 136704049, 1), 1);
    EXPECT_EQ(view_set_info(v, 20540453, 1), 0);
    EXPECT_EQ(view_get_info(v, 20540453), 0);
    EXPECT_EQ(view_set_info(v, 15724625, 292344), 1);
    EXPECT_EQ(view_get_info(v, 136704049), 0);
    EXPECT_EQ(view_set_info(v, 136704049, 1), 1);  // and a hex view clears the image state
    EXPECT_EQ(view_get_info(v, 15724625), 0);
}

// The page count: the page of the last line in page layout, two a spread; the lines per page
// from the first numbered line with line numbers on; none otherwise. The overview's pattern.
TEST_F(ViewInfoTest, PageCountAndOverviewPattern) {
    std::string lines;
    for (int i = 0; i < 100; i++) lines += "x\r\n";
    struct Case {
        const char* what;
        uint8_t pagemodes, spread, numbering;
        int32_t lpp, base;
        int64_t pages;
    } const cases[] = {
        {"page layout", 1, 0, 0, 40, 0, 3},
        {"a spread", 1, 1, 0, 40, 0, 6},
        {"numbered lines", 0, 0, 1, 40, 10, 3},  // lines 11 to 101 in 40s
        {"numbered lines, 45 a page", 0, 0, 2, 45, 0, 3},
        {"lines per page without numbers", 0, 0, 0, 40, 0, 0},
        {"neither", 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = edit_view(lines);
        view_line_count(v);
        ASSERT_EQ(view_line_total(v), 101);
        v->rd.pagemodes = c.pagemodes;
        v->spread = c.spread;
        v->mg.numbering = c.numbering;
        v->mg.dispbase = c.base;
        v->rd.linesperpage = c.lpp;
        EXPECT_EQ(view_get_info(v, 969471552), c.pages);
    }
    HVIEW v = edit_view("ab");
    EXPECT_EQ(view_get_info(v, VIEWVAL_OVW_PATTERN), 0);
    v->ovw = ovw_new(v);
    ASSERT_TRUE(v->ovw);
    v->ovw->pattern_str = "ab";
    EXPECT_EQ(view_get_info(v, VIEWVAL_OVW_PATTERN), int64_t(intptr_t(v->ovw->pattern_str)));
    v->ovw->pattern_str = nullptr;
    ovw_release(v);
}

TEST_F(ViewInfoTest, BecomingAViewer) {
    HVIEW v = edit_view("abc\r\n");
    EXPECT_EQ(view_set_info(v, 890824, 0), 1);
    EXPECT_EQ(view_get_info(v, 846328), 0);
    EXPECT_EQ(view_set_info(v, 890824, 1), 1);
    EXPECT_EQ(view_get_info(v, 846328), 1);
    EXPECT_EQ(view_get_info(v, 43122281), 0);
    EXPECT_EQ(view_get_info(v, 680913348), 2);
    EXPECT_TRUE(v->vi.w[VIW_INPUT] & VIN_VIEWER);
    EXPECT_EQ(v->vi.viewer, 890824u);
    EXPECT_EQ(v->vi.styleval & 0xFF, 2u);  // the notation 1211348640
    EXPECT_EQ(v->redrawlock, 0);            // the freeze ended
}

TEST_F(ViewInfoTest, EdgeBarRanges) {
    HVIEW v = edit_view("abc\r\n", 0, false);
    // Not draggable until the maximum lies more than 50 past the minimum.
    view_set_info(v, 865316, 100);
    view_set_info(v, 865325, 150);
    EXPECT_EQ(view_get_info(v, 24036), 0);
    EXPECT_EQ(view_get_info(v, 865325), 0);
    view_set_info(v, 865325, 151);
    EXPECT_EQ(view_get_info(v, 24036), 100);
    EXPECT_EQ(view_get_info(v, 865325), 151);
    EXPECT_EQ(view_get_info(v, 865316), 0);  // no read of its own
    EXPECT_TRUE(v->vi.edge[0].bits & VIE_MINSET);
    // The pane's splitter reads the same range.
    int32_t a = 0, b = 0;
    view_pane_drag_range(v, 0, &a, &b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 151);
    // Both ends -1: an automatic range, draggable.
    view_set_info(v, 24037, -1);
    view_set_info(v, 865361, -1);
    EXPECT_EQ(view_get_info(v, 24037), -1);
    EXPECT_EQ(v->vi.edge[1].bits & (VIE_AUTO | VIE_DRAG | VIE_MINSET), VIE_AUTO | VIE_DRAG);
    // The mode rows set the mode byte and end dragging of the vertical bar.
    EXPECT_EQ(view_set_info(v, 10920656, 349981), 1);
    EXPECT_EQ(v->vi.vmode, 2);
    EXPECT_EQ(view_get_info(v, 24037), 0);
    EXPECT_EQ(view_get_info(v, 24036), 100);
    view_set_info(v, 10943980, 5);
    EXPECT_EQ(v->vi.vmode, 1);
    EXPECT_TRUE(v->vi.w[VIW_MISC] & VIM_VMODESET);

    // A docked view's ranges move with its window: its screen left less saved slot 0.
    v->kind = 438;
    RECT wr{};
    GetWindowRect(v->hwnd, &wr);
    view_set_info(v, 21905415, wr.left - 7);
    EXPECT_EQ(view_get_info(v, 24036), 107);
    EXPECT_EQ(view_get_info(v, 865325), 158);
    KillTimer(v->hwnd, 150);

    // A docked view keeps its splitter share on the axis of its side, offset by 4352; the pane
    // lays it out by the same record.
    v->kind = 438;
    view_set_info(v, 27435137, 566588);
    EXPECT_EQ(view_set_info(v, 1091010822, 30), 1);
    PANELAYOUT pl{};
    view_get_layout(v, &pl);
    EXPECT_EQ(pl.side, 566588);
    EXPECT_EQ(pl.width, PLM_SPLIT + 30);
    EXPECT_EQ(view_get_info(v, 171120), PLM_SPLIT + 30);
    EXPECT_EQ(view_get_info(v, 1091010822), 30);
    view_set_info(v, 27435137, 147086185);
    EXPECT_EQ(view_get_info(v, 1091010822), 0);
    view_set_info(v, 1091010822, -5000);
    EXPECT_EQ(view_get_info(v, 1091010822), 0);  // not below 0
    EXPECT_EQ(v->vi.sizeset & 0x3, 0x3);
}

TEST_F(ViewInfoTest, CaretLineRows) {
    // 8 px per half-width character; wrapped at 40 px, "abcdefgh" takes two rows.
    HVIEW v = edit_view("abcdefgh\r\nxy\r\n", 40, false);
    ASSERT_EQ(view_get_info(v, 741370368), 4);
    EXPECT_EQ(view_get_info(v, 561330), 0);
    EXPECT_EQ(view_get_info(v, 575618), 5);

    // 456: the first character whose right edge reaches x (8 reaches "a", 9 "b").
    struct Hit {
        int64_t x, offset;
    };
    for (Hit h : {Hit{0, 0}, Hit{8, 0}, Hit{9, 1}, Hit{39, 4}, Hit{400, 5}}) {
        SCOPED_TRACE(h.x);
        v->caretdisp = 1;
        EXPECT_EQ(view_set_info(v, 456, h.x), 1);
        EXPECT_EQ(text_getcur(v->text), h.offset);
    }
    // On the last row of a text line the line break is not a place.
    EXPECT_EQ(view_set_info(v, 572045, 2), 1);
    EXPECT_EQ(view_get_info(v, 572045), 2);
    EXPECT_EQ(view_get_info(v, 748441), 1);
    EXPECT_EQ(view_set_info(v, 456, 400), 1);
    EXPECT_EQ(text_getcur(v->text), 8);

    // 739456324 hides the rest of the text line too; 20540453 only the caret line.
    view_set_info(v, 572045, 1);
    EXPECT_EQ(view_set_info(v, 739456324, 1), 1);
    EXPECT_TRUE(view_line(v, 1, 0)->flags & DLF_HIDDEN);
    EXPECT_TRUE(view_line(v, 2, 0)->flags & DLF_HIDDEN);
    EXPECT_FALSE(view_line(v, 3, 0)->flags & DLF_HIDDEN);
    EXPECT_TRUE(v->vi.w[VIW_MISC] & VIM_HIDDEN);
    EXPECT_EQ(view_set_info(v, 20540453, 0), 1);
    EXPECT_FALSE(view_line(v, 1, 0)->flags & DLF_HIDDEN);
    EXPECT_TRUE(view_line(v, 2, 0)->flags & DLF_HIDDEN);
}

TEST_F(ViewInfoTest, CaretPlacementAndMeasures) {
    HVIEW v = edit_view("abcdefgh\r\nxy\r\n");
    // 1124406: the desired x less the horizontal scroll, the caret under it.
    EXPECT_EQ(view_set_info(v, 1124406, 24), 1);
    EXPECT_EQ(text_getcur(v->text), 3);
    POINT p{};
    caret_client_point(v, &p);
    EXPECT_EQ(view_get_info(v, 1124406), p.x);
    EXPECT_EQ(view_get_info(v, 1171062), p.y);
    EXPECT_EQ(view_get_info(v, 456), v->nextx);
    // The edit range against the whole text.
    EXPECT_EQ(view_get_info(v, 304130284), 0);
    EXPECT_EQ(view_get_info(v, 304110796), text_len(v->text));
    // A saved-position slot starts the view's 100-ms timer 150.
    EXPECT_EQ(view_set_info(v, 21905417, 9), 1);
    EXPECT_EQ(view_get_info(v, 21905417), 9);
    EXPECT_TRUE(KillTimer(v->hwnd, 150));

    // The text width in characters: client, wrap width and wrap column, less the number margin.
    RECT r{};
    GetClientRect(v->hwnd, &r);
    v->halfwidth = 8;
    v->numbers = 1;
    v->numdigits = 3;
    v->digitwidth = 8;  // margin: 4 digits, 32 px
    v->wrapwidth = 0;
    v->wrapmode = 0;
    EXPECT_EQ(view_get_info(v, 39056984), (r.right - r.left - 32) / 8);
    v->wrapwidth = 200;
    EXPECT_EQ(view_get_info(v, 39056984), 2 * (200 - 32) / 8);  // half characters
    v->charspacing = 1;
    EXPECT_EQ(view_get_info(v, 39056984), 2 * (200 - 32) / 10);
    v->wrapwidth = 0;
    v->wrapmode = 1;
    v->wrapchars = 40;
    EXPECT_EQ(view_get_info(v, 39056984), (320 - 32) / 8);
    v->halfwidth = 0;
    EXPECT_EQ(view_get_info(v, 39056984), 0);  // no character width: no division
}

TEST_F(ViewInfoTest, SearchHitAtTheCursor) {
    HVIEW v = edit_view("abcdef\r\n", 0, false);
    text_setcur(v->text, 1);
    EXPECT_EQ(view_set_info(v, 1154286344, 3), 1);  // two bytes, the cursor stays
    EXPECT_EQ(v->cb.hlpos, 1);
    EXPECT_EQ(v->cb.hllen, 2);
    EXPECT_EQ(text_getcur(v->text), 1);
    EXPECT_EQ(view_set_info(v, 1154281573, 3), 1);  // the cursor goes after the hit
    EXPECT_EQ(text_getcur(v->text), 3);
    EXPECT_EQ(view_set_info(v, 1154281573, 0), 1);
    EXPECT_EQ(v->cb.hllen, 0);
    EXPECT_EQ(view_set_info(v, 1154286344, int64_t(1) << 40), 1);  // held at the field's size
    EXPECT_EQ(v->cb.hllen, UINT16_MAX);
}

TEST_F(ViewInfoTest, LastLineWithoutBreakRefusesToHide) {
    HVIEW v = edit_view("ab\r\ncd", 0, false);
    view_set_info(v, 572045, 2);
    EXPECT_EQ(view_set_info(v, 20540453, 1), 1);  // answers 1, changes nothing
    EXPECT_EQ(view_get_info(v, 20540453), 0);
    EXPECT_FALSE(v->vi.w[VIW_MISC] & VIM_HIDDEN);
}

TEST_F(ViewInfoTest, SelectionRows) {
    HVIEW v = edit_view("abc def\r\n", 0, false);
    EXPECT_EQ(view_set_info(v, 155860, 393124), 0);
    EXPECT_EQ(view_get_info(v, 155860), 0);
    EXPECT_EQ(view_set_info(v, 155860, 194905927), 1);
    EXPECT_EQ(view_get_info(v, 155860), SELMODE_CHAR);
    EXPECT_EQ(view_get_info(v, 201995047), 1);
    EXPECT_EQ(view_set_info(v, 155860, 393124), 1);
    EXPECT_EQ(view_get_info(v, 155860), SELMODE_CHAR);
    EXPECT_EQ(view_get_info(v, 202000300), view_get_info(v, 201980812));
}

TEST_F(ViewInfoTest, PendingKeyPrefix) {
    HVIEW v = edit_view("abc\r\n");
    EXPECT_EQ(view_get_info(v, 674730704), 0);
    if (!v->keys) v->keys = id_keystate_new();
    id_keyprefix(v->keys, v->hwnd, "^K");
    int64_t p = view_get_info(v, 674730704);
    ASSERT_NE(p, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(p), "^K");
    id_keyprefix(v->keys, v->hwnd, nullptr);
    EXPECT_EQ(view_get_info(v, 674730704), 0);
}

}  // namespace
