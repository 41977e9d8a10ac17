#include "ime/ime.h"

THRMUTEX ime_mutex;

namespace {
bool g_ready = false;
}

// The input method keeps no analysis state for texts yet.
void ime_text_detach(HTEXT) {}

void ime_module_init() {
    if (g_ready) return;
    g_ready = thr_mutex_init(&ime_mutex) == 1;
}

void ime_on_command(HVIEW, uint32_t) {}
