// A private configuration for a benchmark: a temporary folder as home and support folder on the
// headless backend, with the path and settings caches emptied. The caller removes the folder.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/text.h"

inline std::filesystem::path bench_temp_home(const char* tag) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / (std::string("vv-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::exit(1);
    fs::path root = tmpl;
    chr_init();
    text_poolinit();
    pf::init(pf::Backend::Headless);
    pf::headless()->setHome((root / "home").string());
    pf::headless()->setSupport((root / "support").string());
    fs::create_directories(root / "home");
    path_cleanup();
    cfg_cleanup();
    return root;
}
