#include "frame/helplink.h"

#include <string>

#include "base/id.h"
#include "text/str.h"
#include "frame/apptarget.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {
constexpr uint32_t kFindTop = 1157325524;  // string command: find from the start, the line on top
}

HWND help_open_link(const void* link, uint32_t) {
    if (!link) return nullptr;
    int64_t n = 0;
    const char* p = text_fieldptr(link, &n);
    if (p && n >= 5 && str_nicmp(p, "id://", 5) == 0) {
        const std::string name(p + 5, size_t(n - 5));
        if (uint32_t id = id_pack(name.c_str())) {
            HWND w = app_open_help_frame("rc://help");
            if (w) {
                HTEXT heading = text_newf("\x81q#%id\x81r", id);  // 〈#name〉
                SendMessage(w, WM_STRCMD, kFindTop, reinterpret_cast<int64_t>(heading));
                text_free(heading);
            }
            return w;
        }
    }
    return app_open_help_frame(link);
}
