// The general pasteboard, the workspace and unique identifiers: the calls go to the running backend;
// what both backends share (the in-process map, URI checks, random UUIDs) lives here.
#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/backend.h"
#include "platform/inputsource.h"

namespace pf {
namespace {

Utf8 randomUuid() {
    char* s = g_uuid_string_random();
    Utf8 u = s;
    g_free(s);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

namespace detail {

void BackendImpl::pasteboardDeclare(const std::vector<Utf8>& types) {
    pasteboard_.declared = types;
    pasteboard_.values.clear();
}

bool BackendImpl::pasteboardSet(const Utf8& type, const Utf8& value) {
    auto& d = pasteboard_.declared;
    if (std::find(d.begin(), d.end(), type) == d.end()) return false;
    pasteboard_.values[type] = value;
    return true;
}

std::optional<Utf8> BackendImpl::pasteboardGet(const Utf8& type) {
    auto it = pasteboard_.values.find(type);
    if (it == pasteboard_.values.end()) return std::nullopt;
    return it->second;
}

bool BackendImpl::pasteboardHas(const Utf8& type) { return pasteboard_.values.count(type) != 0; }

Utf8 BackendImpl::uuid() { return randomUuid(); }

}  // namespace detail

Pasteboard& Pasteboard::general() {
    static Pasteboard p;
    return p;
}

void Pasteboard::declareTypes(const std::vector<Utf8>& types) {
    if (detail::BackendImpl* b = detail::current()) b->pasteboardDeclare(types);
}

bool Pasteboard::setString(const Utf8& type, const Utf8& value) {
    detail::BackendImpl* b = detail::current();
    return b && b->pasteboardSet(type, value);
}

std::optional<Utf8> Pasteboard::string(const Utf8& type) {
    detail::BackendImpl* b = detail::current();
    return b ? b->pasteboardGet(type) : std::nullopt;
}

bool Pasteboard::hasType(const Utf8& type) {
    detail::BackendImpl* b = detail::current();
    return b && b->pasteboardHas(type);
}

void Pasteboard::store() {
    if (detail::BackendImpl* b = detail::current()) b->pasteboardStore();
}

namespace workspace {

bool openURL(const Utf8& url) {
    // Only a well-formed absolute URI goes out, and only to the default handler of its scheme:
    // nothing is ever handed to a shell.
    // GLib's parser lets blanks and some other characters through that no URI may hold.
    static const char allowed[] = "-._~:/?#[]@!$&'()*+,;=%";
    for (unsigned char c : url) {
        bool ok = c < 0x80 && (std::isalnum(c) || (c && std::strchr(allowed, c)));
        if (!ok) return false;
    }
    if (url.empty() || !g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
    detail::BackendImpl* b = detail::current();
    return b && b->openURI(url);
}

bool openFile(const Utf8& path) {
    if (path.empty() || path.find('\0') != Utf8::npos) return false;
    gchar* abs = g_canonicalize_filename(path.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(abs, nullptr, nullptr);
    g_free(abs);
    if (!uri) return false;
    Utf8 u = uri;
    g_free(uri);
    detail::BackendImpl* b = detail::current();
    return b && b->openURI(u);
}

}  // namespace workspace

std::optional<Utf8> selectedKeyboardInputSource() { return inputsource::selected(); }
bool selectKeyboardInputSource(const Utf8& id) { return inputsource::select(id); }

Utf8 uuidString() {
    detail::BackendImpl* b = detail::current();
    return b ? b->uuid() : randomUuid();
}

}  // namespace pf
