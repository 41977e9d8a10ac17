// Program states for macros: a small set of values and switches that macro programs read
// and change by packed identifier. Each answers from a fixed value, a flag of the running
// system, a runtime option, the system record or another subsystem. UI thread only.
#pragma once
#include <cstdint>

// Keys with a lasting effect.
enum : uint32_t {
    CFG_STATE_TIPS = 33986971,       // bit 2 of the option byte 1225197376, inverted
    CFG_STATE_OPTBYTE = 1225197376,  // system-record key of that option byte
};

// The run-time flag that stops the completion candidates from being built: set by the
// state 14341, cleared by 669100684; memory only.
extern uint8_t qin_build_stopped;

// The value of a program state; 0 for a key that is not one.
int64_t cfg_get_state(uint32_t key);  // macro 590
// Acts on a program state: 1 when the action has a lasting effect, else 0 (and 0 for a
// key that is not one, which does nothing).
int cfg_set_state(uint32_t key);  // macro 611
// 2 for 5766428, 1 for 788594166, 0 otherwise.
int cfg_const_query(uint32_t key);  // macro 694
