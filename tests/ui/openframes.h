// Real editor frames opened from files of a temporary folder, on the live window layer: the
// frames are closed and the folder removed after each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/path.h"
#include "frame/editframe.h"
#include "frame/frameopen.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "livefixture.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"

namespace uitest {

class OpenFramesTest : public LiveUiTest {
protected:
    std::filesystem::path root;
    // The name of the temporary folder ("vv-<tag>-...").
    virtual const char* folder_tag() const { return "of"; }
    void SetUp() override {
        LiveUiTest::SetUp();
        root = testhome::make(folder_tag());
        ASSERT_FALSE(root.empty());
        frame_set_pending_placement(nullptr);
    }
    void TearDown() override {
        for (int i = 0; editframe_list && i < 100; i++) DestroyWindow(editframe_list->window);
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    // The file written with the bytes (its own name and a line end when none are given).
    std::string file(const std::string& name, const std::string& bytes = "") {
        const std::filesystem::path p = root / name;
        std::ofstream(p, std::ios::binary) << (bytes.empty() ? name + "\n" : bytes);
        return p.string();
    }
    // The path opened in a new frame (into null) or in a tab of the frame; the frame window.
    HWND open_in(HWND frame, const std::string& path) {
        HWND w = frame_open_text(path.c_str(), frame ? 0 : uint32_t(FOT_NEW_FRAME), frame, nullptr);
        mac_drain_queue();
        return w;
    }
};

}  // namespace uitest
