// The document text of the typing benchmarks, in the internal code.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>

inline // Lines of 40 to 119 bytes of words and kana, CR LF ends, repeated to the size.
std::string make_text(size_t bytes) {
    std::string unit;
    for (int i = 0; unit.size() < (1u << 20); i++) {
        int n = 40 + (i * 37) % 80;
        for (int k = 0; k < n; k++) unit += (k % 9 == 8) ? ' ' : char('a' + (i + k) % 26);
        if (i % 3 == 0) unit += "\x82\xa0\x82\xa2";
        unit += "\r\n";
    }
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes) s.append(unit, 0, std::min(unit.size(), bytes - s.size()));
    return s + "\r\n";
}
