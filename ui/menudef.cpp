#include "ui/menudef.h"

#include <string>
#include <string_view>

#include "base/id.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/tobj.h"

namespace {

constexpr uint32_t kStdResource = 22087207;
constexpr uint32_t kBoardTop = 613533, kStdKeepLevels = 10515909;

HTEXT g_std = nullptr;  // the standard resource, kept for the whole run
int g_std_loads = 0;

int dot_level(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && line[n] == '.') n++;
    return int(n);
}

// The packed name after the dots, read like a command word.
uint32_t header_id(std::string_view line, int dots) {
    char word[16] = {};
    size_t i = size_t(dots);
    for (int k = 0; k < 15 && i < line.size(); k++, i++) {
        char c = line[i];
        if (c == '\t' || c == '\r' || c == '\n' || c == '(' || uint8_t(c) <= ' ') break;
        word[k] = c;
    }
    return id_pack(word);
}

HTEXT new_menu_text() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    t->plain = 1;
    tobj_setstr(t, TP_DATA, "std");
    return t;
}

HTEXT resource_of(int set) {
    if (set == int(MENUSET_STD)) {
        if (!g_std) {
            g_std = text_new();
            g_std_loads++;
            // Only a resource that loaded is kept; a failed load is tried again next time.
            if (g_std && !cfg_load_resource(g_std, kStdResource)) {
                text_free(g_std);
                g_std = nullptr;
            }
        }
        return g_std ? text_addref(g_std) : nullptr;
    }
    if (set != int(MENUSET_BOARD) && set != int(MENUSET_IME)) return nullptr;
    HTEXT t = text_new();
    if (t && !cfg_load_resource(t, uint32_t(set))) {
        text_free(t);
        return nullptr;
    }
    return t;
}

}  // namespace

HTEXT menu_cut_section(HTEXT resource, uint32_t section, int keep_levels) {
    HTEXT out = new_menu_text();
    if (!out || !resource || !section) return out;
    const char* s = text_cstr(resource);
    int64_t n = text_len(resource);
    if (!s || n <= 0) return out;
    std::string_view all(s, size_t(n));
    // Find the header, then the line that ends its body.
    size_t pos = 0, body = std::string_view::npos, end = all.size();
    int level = 0;
    bool nested = false;
    while (pos < all.size()) {
        size_t eol = all.find('\n', pos);
        size_t next = eol == std::string_view::npos ? all.size() : eol + 1;
        std::string_view line = all.substr(pos, next - pos);
        int k = dot_level(line);
        if (body == std::string_view::npos) {
            // A header on the last line has no body and does not count.
            if (k > 0 && next < all.size() && header_id(line, k) == section) {
                body = next;
                level = k;
            }
        } else if (k > 0 && k <= level) {
            end = pos;
            break;
        } else if (k > level) {
            nested = true;
        }
        pos = next;
    }
    if (body == std::string_view::npos || body >= end) return out;
    std::string copy(all.substr(body, end - body));
    if (nested && !keep_levels) {
        // Nested headers lose the section's own level.
        std::string lowered;
        lowered.reserve(copy.size());
        for (size_t p = 0; p < copy.size();) {
            size_t eol = copy.find('\n', p);
            size_t next = eol == std::string::npos ? copy.size() : eol + 1;
            std::string_view line(copy.data() + p, next - p);
            int k = dot_level(line);
            lowered.append(k > level ? line.substr(size_t(level)) : line);
            p = next;
        }
        copy.swap(lowered);
    }
    text_insert(out, copy.data(), uint32_t(copy.size()) | TI_BYTES);
    text_rewind(out);
    return out;
}

HTEXT menu_get_def(int set, uint32_t section) {
    HTEXT res = resource_of(set);
    if (!res) return new_menu_text();
    int64_t cur = text_getcur(res);
    bool keep = (set == int(MENUSET_BOARD) && section == kBoardTop) || section == kStdKeepLevels;
    HTEXT out = menu_cut_section(res, section, keep);
    text_setcur(res, cur);
    text_free(res);
    return out ? out : new_menu_text();
}

HTEXT menu_get_std(uint32_t section) { return menu_get_def(0, section); }

int menu_std_loads() { return g_std_loads; }
