// The configuration folder, the document folder and the program flags.
#include "settings/cfg.h"

#include <mutex>
#include <string>

#include "base/id.h"
#include "base/code.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/winfile.h"
#include "host/shell.h"
#include "text/text.h"
#include "text/textstr.h"

uint32_t cfg_program_flags = 0;

namespace {

std::mutex g_mutex;
std::string g_folder;  // with a trailing "/"

std::string take(HTEXT t) {
    int64_t n = 0;
    const char* p = text_fieldptr(t, &n);
    std::string s = p ? std::string(p, static_cast<size_t>(n)) : std::string();
    text_free(t);
    return s;
}

HTEXT text_of(const std::string& s) { return id_textofbytes(s.data(), int64_t(s.size())); }

// Makes every missing folder of the chain (the support folder may not exist yet).
void make_chain(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i < folder.size() && folder[i] != '/') continue;
        uint16_t* w = code_mbtowdupn(folder.data(), static_cast<int64_t>(i));
        if (w && !PathFileExists(w)) CreateDirectory(w);
        mem_free(w);
    }
}

}  // namespace

HTEXT cfg_folder_current() {
    std::lock_guard lk(g_mutex);
    if (g_folder.empty()) {
        std::string support = take(mac_user_folder(MAC_FOLDER_SUPPORT));
        if (support.empty()) return nullptr;
        if (support.back() != '/') support += '/';
        g_folder = support + "vorevovo.config/";
        make_chain(g_folder);
    }
    return text_of(g_folder);
}

// The system settings record is not kept yet, so no document folder is stored.
HTEXT cfg_doc_folder_get() { return nullptr; }

HTEXT cfg_doc_folder() {
    HTEXT t = cfg_doc_folder_get();
    return t ? t : path_special_folder(0);
}

void cfg_cleanup() {
    std::lock_guard lk(g_mutex);
    g_folder.clear();
}

CFGPREFS cfg_prefs = {};
