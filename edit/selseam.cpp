#include "edit/selseam.h"

#include <string>

// ---- Executor routines: markup lookups and link targets (edit/vcmdunit.cpp) ----
namespace {
std::string& link_log() {
    static std::string s;
    return s;
}
}  // namespace

void link_seam_note(const char* name, const char* arg) {
    // Seams on busy paths record too: a log nobody reads must not grow without end.
    if (link_log().size() > 65536) link_log().clear();
    link_log() += std::string(name ? name : "") + ":" + (arg ? arg : "") + "\n";
}
const char* link_seam_calls() { return link_log().c_str(); }
void link_seam_clear() { link_log().clear(); }
