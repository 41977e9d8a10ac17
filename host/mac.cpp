#include "host/mac.h"

#include <ctime>

int32_t mac_timezone() {
    tzset();
    return static_cast<int32_t>(timezone / 60);
}
