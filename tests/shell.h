// The standard output of a shell command, for tests that check against outside tools.
#pragma once
#include <cstdio>
#include <string>

namespace testshell {

inline std::string output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace testshell
