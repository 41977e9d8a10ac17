// Jumps from chosen candidates into editor frames: by line or by byte address, in the frame
// that already shows the file or in a new one, through a launch line, and from the current line
// of a second-level list.
#include <gtest/gtest.h>

#include <string>

#include "edit/caret.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "frame/AppDelegate.h"
#include "smart/qin.h"
#include "smart/qinchoose.h"
#include "text/format.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/openframes.h"
#include "view/dizaro.h"

namespace {

class QinOpenTest : public uitest::OpenFramesTest {
protected:
    const char* folder_tag() const override { return "qo"; }
    void TearDown() override {
        if (qin_pop.popup && IsWindow(qin_pop.popup)) DestroyWindow(qin_pop.popup);
        qin_pop = {};
        OpenFramesTest::TearDown();
    }
    // The current view of each frame that shows the file, and how many do.
    static HVIEW view_of_file(const std::string& path, int* frames = nullptr) {
        HVIEW found = nullptr;
        int n = 0;
        for (EDITFRAME* f = editframe_list; f; f = f->next) {
            HVIEW v = frame_view(f);
            const char* name = v && v->text ? tobj_getstr(v->text, TP_FILENAME) : nullptr;
            if (name && path == name) found = v, n++;
        }
        if (frames) *frames = n;
        return found;
    }
    // Once the posted commands ran: the caret of the view that shows the file, or -1.
    static int64_t caret_in(const std::string& path, int* frames = nullptr) {
        mac_drain_queue();
        HVIEW v = view_of_file(path, frames);
        if (!v) return -1;
        caret_to_text(v);
        return text_getcur(v->text);
    }
};

TEST_F(QinOpenTest, JumpsByLineOrAddressInTheFrameOfTheFile) {
    const std::string a = file("a.txt", "one\ntwo\nthree\nfour\n");
    ASSERT_NE(open_in(nullptr, a), nullptr);
    ASSERT_NE(open_in(nullptr, file("b.txt", "other\n")), nullptr);
    struct Case {
        int64_t value;
        uint32_t flags;
        int64_t pos;
    } cases[] = {
        {3, 0x100, 10},  // line 3 (the text keeps CR LF)
        {5, 0, 5},       // byte 5
        {1, 0x101, 0},   // no work pane shows it: the frame as without 0x1
        {14, 0x1, 14},
        {9, 0, 8},       // inside the CR LF: its start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.flags);
        ASSERT_EQ(qin_open_at(a.c_str(), c.value, c.flags), 1);
        int frames = 0;
        EXPECT_EQ(caret_in(a, &frames), c.pos);
        EXPECT_EQ(frames, 1);  // the frame that had it, no second copy
    }
    // A file not open yet gets a frame of its own, directly or through a launch line (a
    // blank in the path stays inside its word).
    const std::string c = file("c.txt", "alpha\nbeta\n");
    ASSERT_EQ(qin_open_at(c.c_str(), 2, 0x100), 1);
    EXPECT_EQ(caret_in(c), 7);
    const std::string d = file("with blank.txt", "one\ntwo\nthree\n");
    ASSERT_EQ(qin_open_at(d.c_str(), 3, 0x102), 1);
    EXPECT_EQ(caret_in(d), 10);
}

TEST_F(QinOpenTest, ASecondLevelLineJumpsByItsParagraphOrAddress) {
    const std::string a = file("a.txt", "one\ntwo\nthree\nfour\n");
    ASSERT_NE(open_in(nullptr, a), nullptr);
    mac_drain_queue();
    struct Case {
        const char* line;
        int64_t pos;
    } cases[] = {
        {"para:4\tfour\r\n", 17},
        {"adr:11 x:1\tthree\r\n", 11},
        {"q:rem\tnothing\r\n", -1},  // neither tag: no jump
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT list = text_newstr(c.line);
        qin_pop.target = view_of_file(a);
        ASSERT_NE(qin_show_popup(list, 0), nullptr);
        EXPECT_EQ(qin_jump_to_candidate(a.c_str(), 0, 0), c.pos >= 0 ? 1 : 0);
        if (c.pos >= 0) EXPECT_EQ(caret_in(a), c.pos);
        DestroyWindow(qin_pop.popup);
        qin_pop = {};
        text_free(list);
    }
}

}  // namespace
