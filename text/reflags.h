// The option and flag words of the regular expression engine (markup/re.h), which the text's
// own search passes through its roads.
#pragma once
#include <cstdint>

// Option word of re_new / re_compile / re_update.
constexpr uint32_t RE_NOCASE = 0x100;  // ASCII letters match without case
// Flags word of re_new / re_compile / re_update.
constexpr uint32_t RE_BYTES = 0x40;  // every byte is one character
// Extra word of re_new.
constexpr uint32_t RE_SMALL = 0x1;  // the small step budget (100,000 steps an attempt)

// Flags of re_search.
enum : uint32_t {
    RE_NOTBOL = 0x1,       // the start is not a line start
    RE_WORDBEFORE = 0x2,   // the character before the start is a word character
    RE_NOTEOL = 0x4,       // the end is not a line end
    RE_WORDAFTER = 0x8,    // the character after the end is a word character (kept, unused)
    RE_BACKWARD = 0x100,   // the match nearest the end
    RE_ANCHORED = 0x400,   // only the first start position (forward)
};
