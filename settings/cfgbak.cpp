#include "settings/cfgbak.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/fileutil.h"
#include "base/rec.h"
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

int cfg_trim_top(HTEXT t) {
    if (!t) return 0;
    int64_t len = text_len(t);
    const char* p = len > 0 ? text_contigat(t, 0) : nullptr;
    if (!p) return 0;
    int64_t i = 0;
    auto at = [&](int64_t k) { return k < len ? unsigned(static_cast<unsigned char>(p[k])) : 0x100u; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) i = 3;
    while (i < len && (at(i) == 0 || at(i) == '\r' || at(i) == '\n')) i++;
    const int64_t cur = text_getcur(t);
    if (i) {
        text_setcur(t, 0);
        text_delete(t, i);
        len -= i;
        p = len > 0 ? text_contigat(t, 0) : nullptr;
    }
    // A text that starts with a record lost its header: an empty one goes before it, or the
    // first record would be taken for the header.
    const bool headless = p && len >= REC_MARKERTEST && std::memcmp(p, REC_MARKER, REC_MARKERTEST) == 0;
    if (headless) {
        text_setcur(t, 0);
        text_insbytes(t, "\r\n", 2);
    }
    text_setcur(t, std::max<int64_t>(cur - i, 0) + (headless ? 2 : 0));
    return i || headless ? 1 : 0;
}
