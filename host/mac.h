// Services of the platform's shell and runtime.
// Least bodies until the shell services are built.
#pragma once
#include <cstdint>

// Local time zone in minutes west of UTC (the C library's standard-time offset).
int32_t mac_timezone();
