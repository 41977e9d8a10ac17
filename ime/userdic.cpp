#include "ime/userdic.h"

#include <string>

#include "text/fileutil.h"
#include "ime/dic.h"
#include "ime/imedic.h"
#include "settings/cfg.h"
#include "text/text.h"

namespace {

IMEDIC* g_user = nullptr;

}  // namespace

HTEXT ime_userdic_path() {
    HTEXT folder = cfg_folder_current();
    if (!folder) return nullptr;
    std::string p(text_cstr(folder), size_t(text_len(folder)));
    text_free(folder);
    return text_newstr((p + "qk~dic.ime").c_str());
}

IMEDIC* ime_userdic() { return g_user; }

void ime_userdic_load_missing() {
    if (g_user) return;
    HTEXT path = ime_userdic_path();
    if (path && file_is_file(text_cstr(path))) g_user = dic_new(text_cstr(path));
    text_free(path);
}

void ime_userdic_refresh_locked() {
    if (g_user)
        dic_reload_if_changed(g_user);
    else
        ime_userdic_load_missing();
}

void ime_userdic_reload() {
    ImeDicWrite lk;
    ime_userdic_refresh_locked();
}

void ime_userdic_clear() {
    dic_delete(g_user);
    g_user = nullptr;
}
