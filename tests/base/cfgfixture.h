// A test whose home, support and configuration folders live in a temporary folder of its
// own, so the real ones are never seen.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TempConfigTest : public ::testing::Test {
protected:
    std::filesystem::path root;  // the test's temporary folder
    std::filesystem::path cfg;   // the configuration folder inside it

    void SetUp() override {
        namespace fs = std::filesystem;
        chr_init();
        text_poolinit();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-cfg-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "home");
        pf::headless()->setHome((root / "home").string());
        pf::headless()->setSupport((root / "support").string());
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg = c ? std::string(text_cstr(c), size_t(text_len(c))) : std::string();
        text_free(c);
        ASSERT_EQ(cfg.string().rfind((root / "support").string(), 0), 0u) << cfg;
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        pf::headless()->reset();
        std::filesystem::remove_all(root);
    }
};
