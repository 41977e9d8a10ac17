// A fresh temporary folder for a test: its "home" becomes the headless platform's home folder
// and "support" its application-support folder, with the path and settings caches dropped so
// that everything reads the new folders.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "text/path.h"
#include "platform/headless.h"
#include "settings/cfg.h"

namespace testhome {

// The new folder; empty (with a test failure) when none could be made.
inline std::filesystem::path make(const char* tag) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::path(::testing::TempDir()) / (std::string("vv-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "no temporary folder " << tmpl;
        return {};
    }
    fs::path root = tmpl;
    fs::create_directories(root / "home");
    pf::headless()->setHome((root / "home").string());
    pf::headless()->setSupport((root / "support").string());
    path_cleanup();
    cfg_cleanup();
    return root;
}

}  // namespace testhome
