// The mail store's network side is not built yet: what the macro run-time calls of it.
#pragma once
#include <cstdint>

// A new TCP socket, or a negative error. No sockets yet: -1.
int64_t socopen();
