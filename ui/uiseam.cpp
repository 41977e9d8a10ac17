#include "ui/uiseam.h"

#include <string>

#include "host/msg.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"








namespace {
std::string g_shell_calls;
}  // namespace

const char* shell_seam_calls() { return g_shell_calls.c_str(); }

void shell_seam_clear() { g_shell_calls.clear(); }
