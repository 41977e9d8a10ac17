// What the HTML writers and converters share inside the folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace htmli {

// A line of a string: its content [start, end) without the line break, the next line at next.
struct Line {
    int64_t start, end, next;
};
// The lines of s from offset from; a last line without a break counts when it is not empty.
std::vector<Line> lines_of(const std::string& s, int64_t from = 0);
// "<name>" or "</name>" of a packed identifier, its name in lower case.
std::string tag_of(uint32_t id, bool closing);

}  // namespace htmli
