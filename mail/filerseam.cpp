#include "mail/filerseam.h"

namespace {
uint32_t g_last_command = 0;
}

int filer_command(FILERWND*, uint32_t cmd) {
    g_last_command = cmd;
    return 0;
}
uint32_t filer_last_command() { return g_last_command; }
int filer_focus_preview(FILERWND*, uint32_t, int) { return 0; }
void filer_apply_style(FILERWND*) {}
