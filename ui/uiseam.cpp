#include "ui/uiseam.h"

#include <string>

#include "host/msg.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"

void view_broadcast_settings(HWND, uint32_t, uint64_t, int64_t) {}


int view_set_prop(HVIEW, uint32_t, int64_t) { return 0; }

int view_set_setting(HVIEW, uint32_t, int64_t) { return 0; }

int64_t view_event(HVIEW, uint32_t, int64_t) { return 0; }

void cfg_changes_flush() {}


namespace {
std::string g_shell_calls;
}  // namespace

const char* shell_seam_calls() { return g_shell_calls.c_str(); }

void shell_seam_clear() { g_shell_calls.clear(); }
