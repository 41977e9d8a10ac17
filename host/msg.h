// The message queue of the window-system emulation. Least part until the queue is built:
// the clock every time comparison of the host uses.
#pragma once
#include <cstdint>

// Milliseconds of the platform's real-time clock, kept in 32 bits (it wraps); compare
// two values by their unsigned difference.
uint32_t GetTickCount();
