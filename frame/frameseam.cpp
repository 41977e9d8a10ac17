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

HWND frame_open_kind(const void* path, uint32_t options) { return note("frame_open_kind", path, options); }
HWND frame_open_single(const void* path, uint32_t kind) { return note("frame_open_single", path, kind); }
HWND board_open(const void* path) { return note("board_open", path, 0); }
// These make nothing yet, whatever a test answers.
HWND help_open(const void* path, uint32_t kind) { return note("help_open", path, kind), nullptr; }
HWND mail_msg_open(const void* path, uint32_t kind) { return note("mail_msg_open", path, kind), nullptr; }
HWND filer_open_kind(uint32_t kind, const void* path) { return note("filer_open_kind", path, kind), nullptr; }
HWND resume_open(const void* path, int mode) { return note("resume_open", path, uint32_t(mode)), nullptr; }
HWND prog_app_exec(uint32_t kind, const void* arg, int) { return note("prog_app_exec", arg, kind), nullptr; }
void prog_plugin_event(const void*, uint32_t) {}
void prog_speech_setup(int) {}
int web_open_cached(const void*, int) { return 0; }

// ---- Archives (H27) ----
int zip_open_dialog(HTEXT) { return 0; }

const char* frame_seam_calls() { return seam_log().c_str(); }
void frame_seam_clear() { seam_log().clear(); }
void frame_seam_answer(HWND w) { g_answer = w; }
