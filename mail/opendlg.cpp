#include "mail/opendlg.h"

#include <string>

#include "base/recfield.h"
#include "frame/apptarget.h"
#include "host/panel.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

enum : uint32_t { kExt = 7364 };  // "EXT"

// "開く"
const char kTitleOpen[] = "\x8A\x4A\x82\xAD";

// The first line of a panel's answer.
std::string first_line(HTEXT t) {
    const char* s = text_cstr(t);
    std::string p = s ? std::string(s, size_t(text_len(t))) : std::string();
    const size_t e = p.find_first_of("\r\n");
    return e == std::string::npos ? p : p.substr(0, e);
}

// The owner text's file name, the place the panel starts from.
const char* owner_name(HTEXT request) {
    auto* t = static_cast<HTEXT>(rec_getptr(request, OPENDLG_OWNER_TEXT));
    return t && text_islive(t) && t->filename && *t->filename ? t->filename : nullptr;
}

bool open_kind(uint32_t kind) {
    switch (kind) {
    case OPENDLG_OPEN:
    case 25943892:
    case 25960406:
    case 25967540:
    case 934831443: return true;
    default: return false;
    }
}

}  // namespace

int opendlg_platform(HTEXT request) {
    if (!request) return 0;
    const uint32_t kind = uint32_t(rec_getint(request, OPENDLG_KIND));
    if (kind != OPENDLG_CHOSEN && kind != OPENDLG_OPEN) return 0;
    const bool save = kind == OPENDLG_CHOSEN && rec_getint(request, OPENDLG_SAVE);
    HTEXT work = text_new();
    if (!work) return 0;
    std::string start;
    if (save) {
        const char* p = rec_gettext(request, OPENDLG_PROPOSED);
        start = p ? p : "";
        if (const char* ext = rec_gettext(request, kExt); !start.empty() && ext && *ext) {
            HTEXT named = text_newstr(start.c_str());
            if (named) {
                mac_panel_name(named, ext);
                start = first_line(named);
                text_free(named);
            }
        }
    } else if (const char* n = owner_name(request)) {
        start = n;
    }
    if (!start.empty()) tobj_setstr(work, TP_NAME, start.c_str());
    HTEXT chosen = save ? mac_save_panel(work) : mac_open_panel(work);
    text_free(work);
    if (!chosen) return 0;
    const std::string path = first_line(chosen);
    text_free(chosen);
    if (path.empty()) return 0;
    rec_settext(request, OPENDLG_CHOSEN, path.c_str());
    if (kind == OPENDLG_OPEN) app_open_file(path.c_str(), nullptr);
    return 1;
}

int filer_open_command(HVIEW v, uint32_t kind) {
    // The filer's own kinds come with the filer.
    if (!open_kind(kind)) return 0;
    HTEXT request = rec_new();
    if (!request) return 0;
    rec_setint(request, OPENDLG_KIND, int32_t(OPENDLG_OPEN));
    HTEXT owner = v ? v->text : nullptr;
    rec_setptr(request, OPENDLG_OWNER_TEXT, owner);
    rec_setptr(request, OPENDLG_OWNER_WINDOW, v && v->hwnd ? win_get_toplevel(v->hwnd) : nullptr);
    rec_settext(request, OPENDLG_TITLE, kTitleOpen);
    const int r = opendlg_platform(request);
    text_free(request);
    return r;
}
