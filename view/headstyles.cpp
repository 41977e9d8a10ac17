#include "view/headstyles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "draw/headstyle.h"
#include "host/gdi.h"
#include "text/recfield.h"
#include "markup/styleview.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {

constexpr int kLevels = 6;

struct Styles {
    const HEADSTYLE* table[kLevels];  // first: the view points at it
    HEADSTYLE s[kLevels];
};

// The blocks made here; a view may also be given a table by someone else.
std::set<const void*>& owned() {
    static std::set<const void*> m;
    return m;
}

int32_t px(int32_t tenths) { return std::clamp(tenths / 10, 0, 0x7FFF); }

// A string setting as the view sees it: its own value first, then its view style's (free it).
char* setting(HVIEW v, uint32_t key) {
    if (v->stylechoice && rec_has(v->stylechoice, key)) return rec_getdup(v->stylechoice, key);
    return style_view_str(v, key);
}

}  // namespace

void head_style_size(HEADSTYLE* hs, const char* text) {
    if (!hs) return;
    hs->size = 0;
    hs->flags &= uint16_t(~HSF_PERCENT);
    if (!text) return;
    const char* p = text;
    while (*p == ' ') p++;
    int64_t n = 0, frac = 0;
    for (; *p >= '0' && *p <= '9'; p++) n = std::min<int64_t>(n * 10 + (*p - '0'), 100000);
    if (*p == '.') {
        p++;
        if (*p >= '0' && *p <= '9') frac = *p++ - '0';
        while (*p >= '0' && *p <= '9') p++;
    }
    if (*p == '%') {
        hs->size = int32_t(n);
        hs->flags |= HSF_PERCENT;
    } else {
        hs->size = int32_t(std::min<int64_t>(n * 10 + frac, 1000000));
    }
}

void head_style_space(HVIEW v, HEADSIDE* side, const char* text) {
    if (!side) return;
    side->margin = side->frame = side->inset = 0;
    if (!text) return;
    side->margin = px(style_parse_measure(text, v));
    // Further words: frame=measure, int=measure.
    for (const char* p = text; (p = std::strchr(p, ' ')) != nullptr;) {
        while (*p == ' ') p++;
        if (!std::strncmp(p, "frame=", 6)) side->frame = px(style_parse_measure(p + 6, v));
        else if (!std::strncmp(p, "int=", 4)) side->inset = px(style_parse_measure(p + 4, v));
    }
}

void view_head_styles_free(HVIEW v) {
    if (!v || !v->headstyles) return;
    auto it = owned().find(v->headstyles);
    if (it == owned().end()) return;
    Styles* b = static_cast<Styles*>(const_cast<void*>(v->headstyles));
    for (HEADSTYLE& s : b->s)
        if (s.bandbrush) DeleteObject(s.bandbrush);
    owned().erase(it);
    delete b;
    v->headstyles = nullptr;
}

void view_head_styles_apply(HVIEW v) {
    if (!v) return;
    view_head_styles_free(v);
    if (v->headstyles) return;  // a table someone else gave the view stays
    if (!view_is_plain_kind(v) || view_is_field_kind(v)) return;
    Styles* b = new (std::nothrow) Styles{};
    if (!b) return;
    bool any = false;
    for (int n = 0; n < kLevels; n++) {
        char* face = setting(v, HEADKEY_FACE + uint32_t(n));
        char* size = setting(v, HEADKEY_SIZE + uint32_t(n));
        char* attrs = setting(v, HEADKEY_ATTRS + uint32_t(n));
        char* above = setting(v, HEADKEY_ABOVE + uint32_t(n));
        char* below = setting(v, HEADKEY_BELOW + uint32_t(n));
        if (face || size || attrs || above || below) {
            HEADSTYLE& s = b->s[n];
            if (face) {
                // Cut at a whole character within the field.
                size_t len = 0;
                while (face[len] && len < sizeof s.face - 1) {
                    const size_t cl = (uint8_t(face[len]) >= 0x81 && uint8_t(face[len]) <= 0x9F) ||
                                              (uint8_t(face[len]) >= 0xE0 && uint8_t(face[len]) <= 0xFC)
                                          ? 2
                                          : 1;
                    if (len + cl > sizeof s.face - 1 || (cl == 2 && !face[len + 1])) break;
                    len += cl;
                }
                std::memcpy(s.face, face, len);
            }
            s.flags = attrs ? uint16_t(std::strtoul(attrs, nullptr, 10) & 0xFFFF & ~HSF_PERCENT) : 0;
            head_style_size(&s, size);
            head_style_space(v, &s.side[HSIDE_TOP], above);
            head_style_space(v, &s.side[HSIDE_BOTTOM], below);
            b->table[n] = &s;
            any = true;
        }
        std::free(face);
        std::free(size);
        std::free(attrs);
        std::free(above);
        std::free(below);
    }
    if (!any) {
        delete b;
        return;
    }
    owned().insert(b);
    v->headstyles = b;
}
