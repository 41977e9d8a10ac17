#include "settings/cfgbak.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/fileutil.h"
#include "text/rec.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

std::string cfg_copy_aside(const char* path) {
    if (!path || !*path || !file_stat(path, nullptr)) return "";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, ".bak-%Y%m%d-%H%M%S", &tm);
    const std::string base = std::string(path) + stamp;
    for (int n = 1; n < 100; n++) {
        std::string to = n == 1 ? base : base + "-" + std::to_string(n);
        if (file_stat(to.c_str(), nullptr)) continue;
        return file_copy(path, to.c_str(), 1) ? to : "";
    }
    return "";
}

std::string cfg_copy_notice(const std::string& copy) {
    if (copy.empty()) return "";
    static const std::string before = cfg_u8("元のファイルを「"), after = cfg_u8("」に残しました。\n");
    return before + copy + after;
}

int64_t cfg_top_junk(HTEXT t) {
    const int64_t len = t ? text_len(t) : 0;
    const char* p = len > 0 ? text_contigat(t, 0) : nullptr;
    if (!p) return 0;
    int64_t i = len >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < len && (p[i] == 0 || p[i] == '\r' || p[i] == '\n')) i++;
    return i;
}

int cfg_trim_top(HTEXT t) {
    if (!t) return 0;
    const int64_t i = cfg_top_junk(t), cur = text_getcur(t);
    if (i) {
        text_setcur(t, 0);
        text_delete(t, i);
    }
    // A text that starts with a record lost its header: an empty one goes before it, or the
    // first record would be taken for the header.
    const int64_t len = text_len(t);
    const char* p = len > 0 ? text_contigat(t, 0) : nullptr;
    const bool headless = p && len >= REC_MARKERTEST && std::memcmp(p, REC_MARKER, REC_MARKERTEST) == 0;
    if (headless) {
        text_setcur(t, 0);
        text_insbytes(t, "\r\n", 2);
    }
    text_setcur(t, std::max<int64_t>(cur - i, 0) + (headless ? 2 : 0));
    return i || headless ? 1 : 0;
}
