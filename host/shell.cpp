// Services of the platform's shell: the user's folders, the application's resources, opening URLs
// and files with their default applications, input sources and unique identifiers.
#include "host/shell.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/datetime.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/winfile.h"
#include "platform/platform.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "base/trace.h"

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

int32_t mac_timezone() { return time_bias(); }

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
    // A shipped file is read, never written: the text is a copy bound to no file, so that saving
    // it (a menu bar that has the keys when SAVE is pressed) cannot write over the bundle.
    if (ok) tobj_propsetstr(t, TP_FILENAME, "");
    return ok ? 1 : 0;
}

// ---- Opening things, input sources, identifiers ----

std::string mac_utf8_of(const char* p, int64_t n) {
    std::string s;
    if (!p) return s;
    // A piece at a time between NUL bytes, which the wide forms cannot carry; no character
    // of the internal code holds a 0 byte.
    int64_t at = 0;
    while (at < n) {
        const void* z = std::memchr(p + at, 0, static_cast<size_t>(n - at));
        int64_t end = z ? static_cast<const char*>(z) - p : n;
        int64_t units = end > at ? code_mbtow(p + at, end - at, nullptr, 0) : 0;
        if (units > 0) {
            std::vector<uint16_t> w(static_cast<size_t>(units) + 1);
            units = code_mbtow(p + at, end - at, w.data(), units);
            char* u = file_wide_to_utf8(w.data(), units);
            if (u) s += u;
            mem_free(u);
        }
        if (!z) break;
        s += '\0';
        at = end + 1;
    }
    return s;
}

HTEXT mac_text_of_utf8(const std::string& utf8) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    // Converted a piece at a time between NUL bytes, which the wide forms cannot carry.
    size_t at = 0;
    while (at <= utf8.size()) {
        size_t nul = utf8.find('\0', at);
        size_t end = nul == std::string::npos ? utf8.size() : nul;
        if (end > at) {
            uint16_t* w = file_utf8_to_wide(utf8.data() + at, static_cast<int64_t>(end - at));
            if (!w) {
                text_free(t);
                return nullptr;
            }
            int64_t units = lstrlenW(w);
            std::string s(static_cast<size_t>(3 * units + 3), '\0');
            s.resize(static_cast<size_t>(code_wtomb(w, units, s.data(), static_cast<int64_t>(s.size()))));
            mem_free(w);
            if (!s.empty() && text_addbytes(t, s.data(), static_cast<int64_t>(s.size())) != int64_t(s.size())) {
                text_free(t);
                return nullptr;
            }
        }
        if (nul == std::string::npos) break;
        if (text_addbytes(t, "", 1) != 1) {
            text_free(t);
            return nullptr;
        }
        at = nul + 1;
    }
    text_rewind(t);
    return t;
}

HTEXT mac_url_escape(const void* x) {
    if (!x) return nullptr;
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : mac_nsstring(x)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!out.empty() && text_addbytes(t, out.data(), static_cast<int64_t>(out.size())) != int64_t(out.size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

int mac_open_url(const void* url) {
    HTEXT esc = mac_url_escape(url);
    if (!esc) return 0;
    std::string u(text_cstr(esc), static_cast<size_t>(text_len(esc)));
    text_free(esc);
    // Handed to the scheme's handler as one argument, never through a shell.
    return pf::workspace::openURL(u) ? 1 : 0;
}

int mac_open_file(const void* path) {
    std::string p = mac_nsstring(path);
    if (p.empty()) return 0;
    return pf::workspace::openFile(p) ? 1 : 0;
}

HTEXT mac_input_source() {
    std::optional<pf::Utf8> id = pf::selectedKeyboardInputSource();
    if (!id) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!id->empty() && text_addbytes(t, id->data(), static_cast<int64_t>(id->size())) != int64_t(id->size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

void mac_select_kotoeri() {
    std::optional<pf::Utf8> id = pf::selectedKeyboardInputSource();
    win_trace("%s\n", id ? id->c_str() : "");
    pf::selectKeyboardInputSource("com.apple.inputmethod.Kotoeri.Japanese");
}

HTEXT mac_uuid() {
    std::string u = pf::uuidString();
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (text_addbytes(t, u.data(), static_cast<int64_t>(u.size())) != int64_t(u.size())) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}

void mac_nslog(const void* x) {
    if (!x) return;
    int64_t n = text_anylen(x);
    const char* p = text_ishandle(x) ? text_cstr(static_cast<HTEXT>(const_cast<void*>(x))) : static_cast<const char*>(x);
    pf::log(mac_utf8_of(p, n));
}
