#include "html/webseam.h"

#include <string>
#include <string_view>

#include "base/path.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/text.h"

namespace {

constexpr uint32_t WEB_KEY_FOLDER = 1399218966;

// The cache folder with a trailing "/"; "" when there is none.
std::string cache_folder() {
    std::string dir;
    if (HTEXT f = cfg_sys_folder(WEB_KEY_FOLDER)) {
        dir.assign(text_cstr(f), size_t(text_len(f)));
        text_free(f);
    } else if (HTEXT d = cfg_doc_folder()) {
        dir.assign(text_cstr(d), size_t(text_len(d)));
        text_free(d);
        if (dir.empty()) return dir;
        if (dir.back() != '/') dir += '/';
        dir += "web";
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool ascii_nocase_prefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++) {
        unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

int web_is_cached_file(const void* path) {
    int64_t n = 0;
    const char* p = path ? text_line(path, &n) : nullptr;
    if (!p || n <= 0) return 0;
    std::string_view s(p, size_t(n));
    s = s.substr(0, s.find_first_of("\t\r\n"));
    std::string dir = cache_folder();
    return !dir.empty() && s.size() > dir.size() && ascii_nocase_prefix(s, dir) ? 1 : 0;
}
