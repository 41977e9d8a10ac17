// Documents of real frames for the print and PDF tests: a text file opened in a frame of its own,
// message boxes captured, and the system settings the PDF output reads.
#pragma once
#include <string>
#include <vector>

#include "text/recfield.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "ui/msgbox.h"
#include "ui/openframes.h"
#include "view/dizaro.h"

namespace printtest {

class PrintFrameTest : public uitest::OpenFramesTest {
protected:
    std::vector<std::string> shown;
    void SetUp() override {
        OpenFramesTest::SetUp();
        cfg_sys_reset();
        msgbox_capture(&shown);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        OpenFramesTest::TearDown();
    }
    // The main view of a new frame on the file.
    HVIEW open_view(const std::string& path) {
        HWND w = open_in(nullptr, path);
        EDITFRAME* f = w ? frame_find(w) : nullptr;
        return f ? frame_view(f) : nullptr;
    }
    static void sys(uint32_t key, int32_t value) {
        HTEXT s = cfg_sys_record();
        rec_setint(s, key, value);
        text_free(s);
    }
    static void sys_text(uint32_t key, const std::string& value) {
        HTEXT s = cfg_sys_record();
        rec_settext(s, key, value.c_str());
        text_free(s);
    }
};

}  // namespace printtest
