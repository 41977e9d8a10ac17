// Rows of a whole layout written as short strings, and the partition check every layout keeps.
#pragma once
#include "tests/view/layoutfixture.h"

namespace rowstest {

// One row: its bytes quoted (line breaks as \n), the level, flag letters (H head, E end of line,
// X hidden, P prefix, O open, C close, M markup row), K special kind, p part kind, B a pattern
// heading, h height.
inline std::string describe(HVIEW v, const DISPLINE* r) {
    std::string text(text_cstr(v->text), size_t(text_len(v->text)));
    std::string s = "'";
    for (char c : text.substr(size_t(r->pos), size_t(r->len))) s += c == '\n' ? std::string("\\n") : std::string(1, c);
    s += "' L" + std::to_string(r->level) + " ";
    const std::pair<uint32_t, char> letters[] = {{DLF_HEAD, 'H'}, {DLF_EOL, 'E'}, {DLF_HIDDEN, 'X'},
                                                 {DLF_PREFIX, 'P'}, {DLF_OPEN, 'O'}, {DLF_CLOSE, 'C'}};
    for (auto [bit, c] : letters)
        if (r->flags & bit) s += c;
    if (r->markup & 1) s += 'M';
    if (uint32_t k = (r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT) s += " K" + std::to_string(k);
    if (uint32_t k = r->kindbits & DLK_PART) s += " p" + std::to_string(k);
    if (r->kindbits & DLK_PATHEAD) s += " B";
    s += " h" + std::to_string(r->height);
    return s;
}

// Every byte of the text belongs to exactly one row, in order, and the last row ends at the text's end.
inline void expect_partition(HVIEW v) {
    int64_t total = view_line_total(v), at = 0;
    for (int64_t n = 1; n <= total; n++) {
        DISPLINE* r = view_line(v, n, 0);
        ASSERT_TRUE(r);
        ASSERT_EQ(int64_t(r->pos), at) << "row " << n;
        at += int64_t(r->len);
    }
    EXPECT_EQ(at, text_len(v->text));
}

inline std::vector<std::string> described(HVIEW v) {
    while (layout_extend(v, 0) > 0) {
    }
    std::vector<std::string> out;
    for (int64_t n = 1, total = view_line_total(v); n <= total; n++) out.push_back(describe(v, view_line(v, n, 0)));
    return out;
}

}  // namespace rowstest
