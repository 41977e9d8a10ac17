#include "frame/frameseam.h"

#include <string>

#include "text/textstr.h"

namespace {
std::string& seam_log() {
    static std::string log;
    return log;
}
HWND g_answer = nullptr;

HWND note(const char* name, const void* path, uint32_t n) {
    int64_t len = 0;
    const char* p = path ? text_fieldptr(path, &len) : nullptr;
    seam_log() += std::string(name) + ":" + (p ? std::string(p, static_cast<size_t>(len)) : "") + "," +
                  std::to_string(n) + "\n";
    return g_answer;
}
}  // namespace

const char* frame_seam_calls() { return seam_log().c_str(); }
void frame_seam_clear() { seam_log().clear(); }
void frame_seam_answer(HWND w) { g_answer = w; }
void frame_seam_note(const char* name, const void* path, uint32_t n) {
    // Bounded: a long-running process opens many files.
    if (seam_log().size() > 65536) seam_log().clear();
    note(name, path, n);
}
HWND frame_seam_answered() { return g_answer; }

namespace {
int g_refuse = 0;
}
void frame_seam_refuse(int on) { g_refuse = on; }
int frame_seam_refusing() { return g_refuse; }
