#include "edit/selseam.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "host/shell.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/fold.h"

namespace {
std::map<std::pair<HWND, int>, std::pair<int32_t[4], int>>& mark_rects() {
    static std::map<std::pair<HWND, int>, std::pair<int32_t[4], int>> m;
    return m;
}
}  // namespace

void mac_set_mark_rect(HWND w, int kind, const void* rec, int) {
    if (!w || !rec) return;
    auto& e = mark_rects()[{w, kind}];
    std::memcpy(e.first, rec, 16);
    e.second = 1;
}

int mac_get_mark_rect(HWND w, int kind, void* rec) {
    auto it = mark_rects().find({w, kind});
    if (it == mark_rects().end() || !rec) return 0;
    std::memcpy(rec, it->second.first, 16);
    return 1;
}

uint16_t text_input_conv_word(HTEXT) { return 0; }
void text_conv_input(HTEXT, void*, uint16_t) {}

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

int vcmd_parent_command(HVIEW, uint32_t id) {
    link_seam_note("parent", std::to_string(id).c_str());
    return 0;
}
int link_open_url(const char* url) {
    link_seam_note("browser", url);
    return url && *url ? mac_open_url(url) : 0;
}
