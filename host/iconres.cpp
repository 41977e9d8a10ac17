#include "host/iconres.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/mem.h"
#include "host/gdi.h"
#include "platform/platform.h"

namespace {

constexpr int kSide = 16, kTagSide = 8, kButtonSide = 13;

// The first strip. The numbers other texts name stay where they are: 5 new, 7 save, 28 the
// browser, 34 and 35 shown and plain mail boxes, 36 mail, 37 a web box. A "|" separates names
// tried in turn.
const char* const kIcons[] = {
    "document-open",      "folder",           "folder-open",       "text-x-generic",
    "document-new",       "document-save-as", "document-save",     "document-print",
    "document-print-preview", "edit-undo",    "edit-redo",         "edit-cut",
    "edit-copy",          "edit-paste",       "edit-delete",       "edit-find",
    "edit-find-replace",  "go-previous",      "go-next",           "go-up",
    "go-down",            "view-refresh",     "preferences-system", "help-browser",
    "window-close",       "list-add",         "list-remove",       "web-browser",
    "mail-send",          "mail-reply-sender", "mail-forward",     "mail-attachment",
    "user-trash",         "folder-saved-search|folder-open", "folder", "mail-unread",
    "folder-remote|network-workgroup", "edit-select-all", "format-text-bold", "image-x-generic",
};
// The second strip: marks.
const char* const kMarks[] = {
    "dialog-information", "dialog-warning", "dialog-error", "dialog-question",
    "object-select|emblem-ok", "starred", "non-starred", "emblem-important",
    "mail-read", "mail-unread", "appointment-soon|alarm", "emblem-documents|text-x-generic",
};

// The tag marks: 8 x 8 shapes ('#' ink) for the tag classes 1 to 16 of HTML texts.
const char* const kTagMarks[16][8] = {
    {"#.......", "##......", "###.....", "####....", "###.....", "##......", "#.......", "........"},  // block
    {".......#", "......##", ".....###", "....####", ".....###", "......##", ".......#", "........"},  // block end
    {"......#.", "......#.", "..#...#.", ".##...#.", "#######.", ".##.....", "..#.....", "........"},  // line break
    {"#.......", "##......", "#.#.....", "#..#....", "#.#.....", "##......", "#.......", "........"},  // container
    {".......#", "......##", ".....#.#", "....#..#", ".....#.#", "......##", ".......#", "........"},  // container end
    {"........", ".####...", ".####...", ".####...", ".####...", "........", "........", "........"},  // other
    {"........", "...####.", "...#..#.", "...#..#.", "...####.", "........", "........", "........"},  // other end
    {"###.....", "#.......", "#.......", "#.......", "#.......", "#.......", "###.....", "........"},  // inline
    {".....###", ".......#", ".......#", ".......#", ".......#", ".......#", ".....###", "........"},  // inline end
    {"...#....", "...#....", "...#....", "...#....", "...#....", "........", "...#....", "........"},  // comment
    {"..###...", ".#...#..", ".....#..", "....#...", "...#....", "........", "...#....", "........"},  // processing
    {"..#.#...", ".#####..", "..#.#...", ".#####..", "..#.#...", "........", "........", "........"},  // declaration
    {"#.......", "#.#.....", "#.##....", "#.###...", "#.##....", "#.#.....", "#.......", "........"},  // cell
    {".......#", ".....#.#", "....##.#", "...###.#", "....##.#", ".....#.#", ".......#", "........"},  // cell end
    {"########", "........", "#.......", "##......", "###.....", "##......", "#.......", "........"},  // row
    {"########", "........", ".......#", "......##", ".....###", "......##", ".......#", "........"},  // row end
};

uint32_t premul(uint32_t rgb, uint32_t a) {
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (pm(rgb >> 16 & 0xFF) << 16) | (pm(rgb >> 8 & 0xFF) << 8) | pm(rgb & 0xFF);
}

// Copies an icon's pixels into square n of a strip of side s.
void put(std::vector<uint32_t>& strip, int width, int n, int s, const std::vector<uint32_t>& px) {
    for (int y = 0; y < s; y++)
        for (int x = 0; x < s; x++) strip[size_t(y) * size_t(width) + size_t(n * s + x)] = px[size_t(y * s + x)];
}

// What stands where the theme has no icon: a framed page with its corner turned, so the strip
// keeps its places and the user still sees a button.
std::vector<uint32_t> stand_in(int s, bool dark) {
    std::vector<uint32_t> px(size_t(s * s), 0);
    const uint32_t ink = premul(dark ? 0xBBBBBB : 0x555555, 255);
    const int l = s / 5, r = s - 1 - s / 5, t = 1, b = s - 2, corner = s / 4;
    for (int y = t; y <= b; y++)
        for (int x = l; x <= r; x++) {
            const bool fold = x >= r - corner && y <= t + corner;  // the turned corner
            const bool edge = x == l || y == b || (y == t && !fold) || (x == r && !fold) ||
                              (fold && x - (r - corner) == y - t);
            if (edge) px[size_t(y * s + x)] = ink;
        }
    return px;
}

std::vector<uint32_t> theme_or_stand_in(const char* names, int s, bool dark) {
    std::string all(names);
    for (size_t at = 0; at <= all.size();) {
        size_t bar = all.find('|', at);
        if (bar == std::string::npos) bar = all.size();
        if (std::optional<pf::Image> im = pf::Image::themeIcon(all.substr(at, bar - at), s, dark))
            if (int(im->size().w) == s && int(im->size().h) == s) return im->pixels();
        at = bar + 1;
    }
    return stand_in(s, dark);
}

std::optional<pf::Image> theme_strip(const char* const* names, int count, int s, bool dark) {
    const int width = count * s;
    std::vector<uint32_t> strip(size_t(width) * size_t(s), 0);
    for (int n = 0; n < count; n++) put(strip, width, n, s, theme_or_stand_in(names[n], s, dark));
    return pf::Image::fromPixels(width, s, strip);
}

std::optional<pf::Image> tag_strip(bool dark) {
    const int width = 16 * kTagSide;
    std::vector<uint32_t> strip(size_t(width) * kTagSide, 0);
    const uint32_t ink = premul(dark ? 0x8AB4F8 : 0x3A5F9A, 255);
    for (int n = 0; n < 16; n++)
        for (int y = 0; y < kTagSide; y++)
            for (int x = 0; x < kTagSide; x++)
                if (kTagMarks[n][y][x] == '#') strip[size_t(y) * size_t(width) + size_t(n * kTagSide + x)] = ink;
    return pf::Image::fromPixels(width, kTagSide, strip);
}

// A raised button face: light above and left, dark below and right.
std::optional<pf::Image> button_face(bool dark) {
    const int s = kButtonSide;
    std::vector<uint32_t> px(size_t(s * s), premul(dark ? 0x3C3C3C : 0xE8E8E8, 255));
    for (int i = 0; i < s; i++) {
        px[size_t(i)] = px[size_t(i * s)] = premul(dark ? 0x5A5A5A : 0xFFFFFF, 255);
        px[size_t((s - 1) * s + i)] = px[size_t(i * s + s - 1)] = premul(dark ? 0x1E1E1E : 0x808080, 255);
    }
    return pf::Image::fromPixels(s, s, px);
}

HBITMAP bitmap_of(std::optional<pf::Image> im) {
    if (!im) return nullptr;
    auto* b = static_cast<tagBITMAP*>(mem_zalloc(sizeof(tagBITMAP)));
    if (!b) return nullptr;
    b->tag = GDI_BITMAP;
    b->image = new pf::Image(*im);
    b->width = int32_t(im->size().w);
    b->height = int32_t(im->size().h);
    return b;
}

// The file that replaces a made picture: its resource name and type.
struct FILERES {
    int id;
    const char *name, *type;
};
const FILERES kFiles[] = {{ICONRES_ICONS, "icon", "png"},    {ICONRES_MARKS, "ptn", "png"},
                          {ICONRES_HTMLTAG, "ptnhtml", "bmp"}, {ICONRES_BUTTON, "button", "png"},
                          {ICONRES_TABLES, "tables", "png"},  {ICONRES_BUTTONS16, "btn16", "png"}};

}  // namespace

HBITMAP mac_load_icon_resource(int id, int dark) {
    for (const FILERES& f : kFiles) {
        if (f.id != id) continue;
        if (std::optional<pf::Utf8> path = pf::paths::resource(f.name, f.type)) {
            HBITMAP b = mac_load_image_file(path->c_str());
            if (b && b->image) return b;
            if (b) DeleteObject(b);
        }
        break;
    }
    const bool d = dark != 0 || pf::Image::themeIsDark();
    switch (id) {
    case ICONRES_ICONS:
    case ICONRES_BUTTONS16: return bitmap_of(theme_strip(kIcons, int(std::size(kIcons)), kSide, d));
    case ICONRES_MARKS: return bitmap_of(theme_strip(kMarks, int(std::size(kMarks)), kSide, d));
    case ICONRES_HTMLTAG: return bitmap_of(tag_strip(d));
    case ICONRES_BUTTON: return bitmap_of(button_face(d));
    default: return nullptr;
    }
}

std::string mac_icon_name(int n) {
    if (n < 1 || n > int(std::size(kIcons))) return {};
    std::string s = kIcons[n - 1];
    return s.substr(0, s.find('|'));
}

int mac_icon_side() { return kSide; }

HBITMAP mac_bitmap_scaled(HBITMAP b, int w, int h) {
    if (!b || !b->image || w <= 0 || h <= 0) return nullptr;
    return bitmap_of(b->image->scaled({double(w), double(h)}));
}
