// The program flags the HTML output command reads; no program settings keep them yet.
#pragma once
#include <cstdint>

enum : uint32_t {
    PROGF_OPEN_HTML = 0x1,     // open HTML output with the system opener after writing
    PROGF_CLOSE_TITLED = 0x2,  // first close the windows titled by the system record's text
};
uint32_t prog_flags();
void prog_set_flags(uint32_t flags);
