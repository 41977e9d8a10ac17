// Candidate list texts of the input method in tests: built from UTF-8 lines, read back as lines
// and as their words.
#pragma once
#include <string>
#include <vector>

#include "cp932.h"
#include "ime/imepool.h"
#include "text/text.h"
#include "text/textstr.h"

namespace imetest {

using testcp932::from_utf8;
using testcp932::to_utf8;

// The lines of a list text as UTF-8, line breaks removed.
inline std::vector<std::string> lines_of(HTEXT t) {
    std::vector<std::string> v;
    std::string s = to_utf8(text_string(t));
    for (size_t at = 0; at < s.size();) {
        size_t nl = s.find('\n', at);
        if (nl == std::string::npos) nl = s.size();
        std::string l = s.substr(at, nl - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
        at = nl + 1;
    }
    return v;
}

// Field 2 of every line.
inline std::vector<std::string> words_of(HTEXT t) {
    std::vector<std::string> v;
    for (const std::string& l : lines_of(t)) {
        size_t tab = l.find('\t');
        v.push_back(tab == std::string::npos ? std::string("?") : l.substr(tab + 1, l.find('\t', tab + 1) - tab - 1));
    }
    return v;
}

inline HTEXT list_of(const std::string& utf8) {
    HTEXT t = ime_new_listtext();
    std::string b = from_utf8(utf8);
    text_insert(t, b.data(), TI_BYTES | uint32_t(b.size()));
    text_rewind(t);
    return t;
}

}  // namespace imetest
