#include "macro/progrun.h"

#include <string>

#include "base/str.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "text/text.h"

namespace {

std::string export_field(PCMODULE* m, int n) {
    int64_t len = 0;
    const char* line = text_line(m->exports, &len);
    std::string l(line ? line : "", line ? size_t(len) : 0);
    size_t at = 0;
    for (int i = 1; i < n; i++) {
        at = l.find('\t', at);
        if (at == std::string::npos) return {};
        at++;
    }
    return l.substr(at, l.find_first_of("\t\r\n", at) - at);
}

bool has_ext(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

// ---------------- debug flag ----------------

void prog_toggle_debug() { vm_debug = vm_debug ? 0 : 1; }

int prog_debug_flag() { return vm_debug; }

// ---------------- system programs ----------------

intptr_t prog_run_system(const char* name, const char* function, intptr_t arg) {
    if (!name || !*name) return 0;
    std::string ref = std::string("\\\\system\\") + name;
    if (!has_ext(ref)) ref += ".c";
    HTEXT path = prog_ref_path(ref.c_str());
    if (!path) return 0;
    PCMODULE* m = prog_load(path, 1);
    text_free(path);
    if (!m || !function || !*function || !prog_has_export(m, function)) return 0;
    uint64_t r = 0;
    vm_call_view(m, uint32_t(str_atoi(export_field(m, 1).c_str())), uint64_t(arg), &r);
    return intptr_t(r);
}
