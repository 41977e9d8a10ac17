// Resident memory of the benchmark process: a field of /proc/self/status, and the reset of
// its peak (VmHWM) by writing 5 to /proc/self/clear_refs.
#pragma once
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

// A field of /proc/self/status in bytes, 0 when missing.
inline size_t status_bytes(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    size_t n = strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::stoull(line.substr(n + 1)) * 1024;
    return 0;
}

inline bool reset_peak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.close();
    return !f.fail();
}
