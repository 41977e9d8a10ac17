#include "ui/dlgicon.h"

#include <cstdlib>

#include "draw/drawtag.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "host/wnd.h"

namespace {
constexpr char kPrefix[] = "&(icon ";
constexpr int kGap = 3;

// The strip and the icon's square in it, or null when the strip lacks that icon.
tagBITMAP* strip_with(int icon) {
    if (icon <= 0) return nullptr;
    ICONENTRY* e = icon_cache_get(nullptr, ICONSTRIP_FIRST);
    tagBITMAP* b = e ? e->bitmap : nullptr;
    if (!b || !b->image || b->height <= 0 || int64_t(icon) * b->height > b->width) return nullptr;
    return b;
}
}  // namespace

int dlg_label_icon(const std::string& label) {
    if (label.rfind(kPrefix, 0) != 0 || label.find(')') == std::string::npos) return 0;
    const long n = std::strtol(label.c_str() + sizeof kPrefix - 1, nullptr, 10);
    return n > 0 && n < 10000 ? int(n) : 0;
}

int dlg_label_icon_width(const std::string& label) {
    const tagBITMAP* b = strip_with(dlg_label_icon(label));
    return b ? b->height + kGap : 0;
}

int dlg_draw_label_icon(HDC dc, const std::string& label, int x, int top, int height) {
    const int icon = dlg_label_icon(label);
    tagBITMAP* b = strip_with(icon);
    if (!b || !dc) return 0;
    const int side = b->height;
    HGDIOBJ old = SelectObject(dc, b);
    BitBlt(dc, x, top + (height - side) / 2, side, side, dc, (icon - 1) * side, 0, 0);
    SelectObject(dc, old);
    return side + kGap;
}
