// A folder of the test process's own for fixed-name scratch folders and pictures, so that tests of
// one binary run side by side (ctest -j) without clearing each other's files. Made on first use
// under the temporary folder; main() removes it at the end unless a test failed.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gui {

inline std::string& procTmpPath() {
    static std::string dir;
    return dir;
}

inline const std::string& procTmp() {
    std::string& dir = procTmpPath();
    if (dir.empty()) {
        const char* t = getenv("TMPDIR");
        std::string tmpl = std::string(t && *t == '/' ? t : "/tmp") + "/vv-gui-" + std::to_string(getpid()) + "-XXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
    }
    return dir;
}

// <process folder>/name, made.
inline std::string procTmp(const std::string& name) {
    std::string d = procTmp() + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
}

}  // namespace gui
