// Services of the platform's shell: the user's folders and the application's resources.
#include "host/shell.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

#include "base/code.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/winfile.h"
#include "platform/platform.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

// New text holding UTF-8 bytes in the internal code, cursor at 0.
HTEXT internal_of(const std::string& utf8) {
    uint16_t* w = file_utf8_to_wide(utf8.data(), static_cast<int64_t>(utf8.size()));
    if (!w) return nullptr;
    int64_t n = lstrlenW(w);
    std::string s(static_cast<size_t>(3 * n + 3), '\0');
    s.resize(static_cast<size_t>(code_wtomb(w, n, s.data(), static_cast<int64_t>(s.size()))));
    mem_free(w);
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!s.empty() && text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size())) != int64_t(s.size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

}  // namespace

int mac_home_folder(uint16_t* buf, int size) {
    if (!buf || size < 2) return 0;
    std::string home = pf::paths::home();
    uint16_t* w = file_utf8_to_wide(home.data(), static_cast<int64_t>(home.size()));
    int n = w ? std::min(lstrlenW(w), size - 2) : 0;
    // A cut never leaves half of a surrogate pair.
    if (n > 0 && n < lstrlenW(w) && w[n - 1] >= 0xD800 && w[n - 1] < 0xDC00) n--;
    for (int i = 0; i < n; i++) buf[i] = w[i];
    mem_free(w);
    buf[n] = '/';
    buf[n + 1] = 0;
    return n + 1;
}

int mac_home_folder_w(int, uint16_t* buf, int size) { return mac_home_folder(buf, size); }

HTEXT mac_user_folder(int which) {
    switch (which) {
    case MAC_FOLDER_HOME:
        return internal_of(pf::paths::home());
    case MAC_FOLDER_SUPPORT:
        return internal_of(pf::paths::userSupport());
    case MAC_FOLDER_DOCUMENTS:
        return internal_of(pf::paths::documents());
    case MAC_FOLDER_DESKTOP:
        return internal_of(pf::paths::desktop());
    default:
        return nullptr;
    }
}

int32_t mac_timezone() {
    tzset();
    return static_cast<int32_t>(timezone / 60);
}

std::string mac_nsstring(const void* x) {
    int64_t n = 0;
    const char* p = text_fieldptr(x, &n);
    if (!p) return {};
    uint16_t* w = code_mbtowdupn(p, n);
    char* u = file_wide_to_utf8(w, -1);
    std::string s = u ? u : "";
    mem_free(u);
    mem_free(w);
    return s;
}

HTEXT mac_bundle_path(const void* name) {
    int64_t n = 0;
    const char* p = text_fieldptr(name, &n);
    if (!p || n == 0) return nullptr;
    std::string field(p, static_cast<size_t>(n));
    const char* dot = path_ext(field.c_str());
    size_t cut = static_cast<size_t>(dot - field.c_str());
    std::string base = mac_nsstring(field.substr(0, cut).c_str());
    std::string type = cut < field.size() ? mac_nsstring(field.substr(cut + 1).c_str()) : std::string();
    std::optional<pf::Utf8> found = pf::paths::resource(base, type);
    return found ? internal_of(*found) : nullptr;
}

int mac_bundle_load(HTEXT t, const void* name) {
    if (!t) return 0;
    HTEXT path = mac_bundle_path(name);
    if (!path) return 0;
    int ok = text_loadfile(t, text_cstr(path), 0);
    text_free(path);
    return ok ? 1 : 0;
}
