// Icons of the desktop's icon theme. Without a desktop (the headless backend) the theme is read
// from the icon folders under the system's data folders: the named theme's sized folders, then
// hicolor. A symbolic icon is a shape in its alpha: it takes
// the theme's text colour, as the desktop draws it.
#include <glib.h>

#include <algorithm>
#include <cstdlib>

#include "platform/backend.h"

namespace pf {
namespace {

constexpr const char* kThemes[] = {"Adwaita", "hicolor"};
constexpr int kSizes[] = {16, 24, 32, 48, 22, 64};

bool isFile(const Utf8& p) { return g_file_test(p.c_str(), G_FILE_TEST_IS_REGULAR); }

// A sized folder's contexts hold the icon; empty when none does.
Utf8 findIn(const Utf8& folder, const Utf8& file) {
    GDir* d = g_dir_open(folder.c_str(), 0, nullptr);
    if (!d) return {};
    std::vector<Utf8> contexts;
    while (const char* e = g_dir_read_name(d)) contexts.emplace_back(e);
    g_dir_close(d);
    std::sort(contexts.begin(), contexts.end());  // the same answer on every machine of a kind
    for (const Utf8& c : contexts)
        if (isFile(folder + "/" + c + "/" + file)) return folder + "/" + c + "/" + file;
    return {};
}

// The symbolic icon's shape in one colour, its alpha kept.
std::vector<std::uint32_t> tinted(const std::vector<std::uint32_t>& px, std::uint32_t rgb) {
    std::vector<std::uint32_t> out(px.size());
    for (std::size_t i = 0; i < px.size(); i++) {
        const std::uint32_t a = px[i] >> 24;
        auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        out[i] = (a << 24) | (pm(rgb >> 16 & 0xFF) << 16) | (pm(rgb >> 8 & 0xFF) << 8) | pm(rgb & 0xFF);
    }
    return out;
}

std::optional<Image> loadAt(const Utf8& path, int size, bool symbolic, bool dark) {
    std::optional<Image> im = Image::fromFile(path);
    if (!im) return std::nullopt;
    if (int(im->size().w) != size || int(im->size().h) != size) im = im->scaled({double(size), double(size)});
    if (!im || !symbolic) return im;
    // Adwaita's text colours, light on a dark theme.
    return Image::fromPixels(size, size, tinted(im->pixels(), dark ? 0xEEEEEC : 0x2E3436));
}

}  // namespace

std::optional<Image> detail::BackendImpl::themeIcon(const Utf8& name, int size, bool dark) {
    if (name.empty() || size <= 0 || name.find('/') != Utf8::npos) return std::nullopt;
    // As the desktop looks up a name: the icon of that very name in the nearest size first, its
    // symbolic form only where the theme has no other.
    std::vector<int> sizes{size};
    for (int s : kSizes)
        if (s != size) sizes.push_back(s);
    std::stable_sort(sizes.begin(), sizes.end(), [size](int a, int b) { return std::abs(a - size) < std::abs(b - size); });
    std::vector<Utf8> bases;
    for (const gchar* const* d = g_get_system_data_dirs(); d && *d; d++) bases.push_back(Utf8(*d) + "/icons");
    for (const char* theme : kThemes)
        for (bool symbolic : {false, true})
            for (int s : sizes)
                for (const Utf8& base : bases) {
                    const Utf8 folder = base + "/" + theme + "/" + std::to_string(s) + "x" + std::to_string(s);
                    const Utf8 file = symbolic ? name + "-symbolic.symbolic.png" : name + ".png";
                    if (Utf8 p = findIn(folder, file); !p.empty()) return loadAt(p, size, symbolic, dark);
                }
    return std::nullopt;
}

std::optional<Image> Image::themeIcon(const Utf8& name, int size, bool dark) {
    if (detail::BackendImpl* b = detail::current()) return b->themeIcon(name, size, dark);
    return std::nullopt;
}

bool Image::themeIsDark() {
    detail::BackendImpl* b = detail::current();
    return b && b->darkTheme();
}

}  // namespace pf
