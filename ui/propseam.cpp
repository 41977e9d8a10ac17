#include "ui/propseam.h"

#include <string>

#include "base/recfield.h"
#include "host/panel.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "view/dizaro.h"

namespace {
FILERPROC g_filer = nullptr;

std::string field(HTEXT rec, uint32_t key) {
    const char* p = rec_gettext(rec, key);
    if (!p) return {};
    std::string s = p;
    if (size_t e = s.find_first_of("\r\n"); e != std::string::npos) s.resize(e);
    return s;
}

std::string first_line(HTEXT t) {
    std::string s = t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string();
    if (size_t e = s.find_first_of("\r\n"); e != std::string::npos) s.resize(e);
    return s;
}
}  // namespace

const char* prop_item_msgid(HVIEW, const char*) { return nullptr; }
int prop_apply_level(HTEXT, HTEXT, HTEXT, int) { return 0; }
HTEXT cfg_section_record(HTEXT, uint32_t, int) { return nullptr; }

HVIEW prop_target_view(HVIEW dialog) {
    if (!dialog || !dialog->datarec || !text_islive(dialog->datarec)) return nullptr;
    return static_cast<HVIEW>(tobj_getptr(dialog->datarec, CFGSET_VIEW));
}

HTEXT search_dialog(HTEXT, uint32_t) { return nullptr; }

int filer_open_dialog(HTEXT request) {
    if (!request) return 0;
    if (g_filer) return g_filer(request, 0);
    std::string start = field(request, FILER_NAME);
    if (start.empty()) start = field(request, FILER_START);
    HTEXT named = text_new();
    if (!named) return 0;
    if (!start.empty()) tobj_setstr(named, TP_NAME, start.c_str());
    HTEXT chosen = mac_open_panel(named);
    text_free(named);
    if (!chosen) return 0;
    rec_settext(request, FILER_PATH, first_line(chosen).c_str());
    text_free(chosen);
    return 1;
}

int filer_folder_dialog(HTEXT request) {
    if (!request) return 0;
    if (g_filer) return g_filer(request, 1);
    HTEXT path = text_newstr(field(request, FILER_START).c_str());
    if (!path) return 0;
    int ok = mac_folder_panel(path);
    if (ok) rec_settext(request, FILER_PATH, first_line(path).c_str());
    text_free(path);
    return ok;
}

int filer_folder_id(const char*, RECID*) { return 0; }

FILERPROC filer_set_dialog(FILERPROC proc) {
    FILERPROC old = g_filer;
    g_filer = proc;
    return old;
}
