#include "host/msg.h"

#include "platform/platform.h"

uint32_t GetTickCount() { return static_cast<uint32_t>(pf::clock().realtimeMs()); }
