// CSS declarations read into style records: words, lengths with their units, font sizes,
// border widths, font and text declarations, and the box sides of an element.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/id.h"
#include "edit/vcolor.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/viewkind.h"

namespace {

constexpr uint32_t W_DECORATION = 193227, W_BACKGROUND = 107838, W_VERTICAL = 1033580, W_SMALLER = 1170755010,
                   W_INHERIT = 794657425, W_PADDING = 20776, W_WRITING = 1421900431;
constexpr uint32_t W_COLOR = 5754798, W_FONT = 299900, W_LINE = 572045, W_SIZE = 899069, W_STYLE = 32878661,
                   W_FAMILY = 365095321, W_HEIGHT = 492556772, W_WEIGHT = 1399549412, W_TEXT = 940484,
                   W_ALIGN = 2251418, W_INDENT = 567903836, W_BOLD = 113188, W_ITALIC = 577850439,
                   W_NORMAL = 872577408, W_NONE = 673133, W_BORDER = 146971782, W_MARGIN = 788589122,
                   W_TOP = 26476, W_LEFT = 566588, W_RIGHT = 30662372, W_BOTTOM = 147086185, W_WIDTH = 39056984,
                   W_RADIUS = 1090269847, W_SOLID = 32628424, W_CENTER = 190475910, W_THIN = 943826,
                   W_THICK = 33977351, W_MEDIUM = 794657425, W_SMALL = 32520972, W_LARGE = 20225633, W_X = 24,
                   W_XX = 888, W_EM = 193, W_EX = 204, W_PT = 596, W_PX = 600, W_EM2 = 23521, W_EX2 = 23532,
                   W_LARGER = 728122806;
constexpr uint32_t KEY_FONTSIZE = 10796408;

inline bool lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// Past the word at p (letters and digits).
const char* word_end(const char* p) {
    while (alnum(*p)) ++p;
    return p;
}
void skip1(const char*& p) {
    if (*p == ' ') ++p;
}
bool starts_word(const char* p, const char* w) {
    const size_t n = strlen(w);
    return strncmp(p, w, n) == 0 && !css_ident_char(p[n]);
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool printing(HVIEW v) { return v && v->printdc && v->devres > 0; }
HWND view_window(HVIEW v) { return v ? v->hwnd : nullptr; }

}  // namespace

bool css_ident_char(char c) { return alnum(c) || c == '_' || c == '$'; }

uint32_t css_word_id(const char* p) {
    if (!p) return 0;
    size_t n = 0;
    while (lower(p[n])) ++n;
    if (n == 10 || n == 8 || n == 7) {
        static const struct {
            const char* w;
            uint32_t id;
        } table[] = {{"decoration", W_DECORATION}, {"background", W_BACKGROUND}, {"vertical", W_VERTICAL},
                     {"smaller", W_SMALLER},       {"inherit", W_INHERIT},       {"padding", W_PADDING},
                     {"writing", W_WRITING}};
        for (const auto& e : table)
            if (strlen(e.w) == n && memcmp(p, e.w, n) == 0) return e.id;
        return 0;
    }
    char buf[8];
    size_t k = 0;
    while (alnum(p[k])) {
        if (k == 6) return 0;
        buf[k] = p[k] >= 'a' && p[k] <= 'z' ? char(p[k] - 32) : p[k];
        ++k;
    }
    if (!k) return 0;
    buf[k] = 0;
    return id_pack(buf);
}

int css_font_size_keyword(const char** pp) {
    const char* p = *pp;
    uint32_t id = css_word_id(p);
    const char* e = word_end(p);
    int prefix = 0;
    if ((id == W_X || id == W_XX) && *e == '-') {
        prefix = id == W_X ? 1 : 2;
        p = e + 1;
        id = css_word_id(p);
        e = word_end(p);
    }
    int r = 0;
    switch (id) {
    case W_SMALL: r = 11 - prefix; break;
    case W_LARGE: r = 13 + prefix; break;
    case W_MEDIUM: r = 12; break;
    case W_SMALLER: r = prefix ? 0 : -80; break;
    case W_LARGER: r = prefix ? 0 : -120; break;
    default: break;
    }
    // The long table words are read by their lower-case run only.
    if (r && (id == W_SMALLER || id == W_INHERIT)) e = p + 7;
    if (r) *pp = e;
    return r;
}

int css_border_width_keyword(const char** pp) {
    const char* p = *pp;
    const uint32_t id = css_word_id(p);
    int r = id == W_THIN ? 1 : id == W_MEDIUM ? 3 : id == W_THICK ? 6 : 0;
    if (r) *pp = id == W_INHERIT ? p + 7 : word_end(p);
    return r;
}

int css_length(const char** pp, HEADSTYLE* hs, uint32_t mode, HVIEW v) {
    if (!pp || !*pp || !hs) return 0;
    const char* p = *pp;
    const bool neg = *p == '-';
    if (neg) ++p;
    if (!digit(*p)) {
        if (!(mode & CSSL_FONT)) {
            const int r = css_border_width_keyword(&p);
            if (r) *pp = p;
            return r;
        }
        const int k = css_font_size_keyword(&p);
        if (!k) return 0;
        *pp = p;
        if (k > 0) return k * 10;
        // A percentage of the base size, as a relative value.
        const int64_t h = int64_t(hs->basesize) * -k;
        if (printing(v)) return clamp32(h * 720 / v->devres / 10 / 10);
        return clamp32(win_px_to_pt(clamp32(h)) / 10);
    }
    int64_t h = 0;
    while (digit(*p)) {
        h = std::min<int64_t>(h * 10 + (*p - '0'), INT32_MAX);
        ++p;
    }
    h *= 100;
    if (*p == '.') {
        ++p;
        if (digit(*p)) h += (*p++ - '0') * 10;
        if (digit(*p)) h += *p++ - '0';
        while (digit(*p)) ++p;
    }
    const int64_t base = hs->basesize;
    bool relative = false;
    if (*p == '%') {
        h = h * base / 100;
        relative = true;
        ++p;
    } else if ((mode & CSSL_FONT) && v && v->cssfixedsize) {
        const int tenths = css_setting_int(v, KEY_FONTSIZE);
        h = int64_t(view_pt_to_px(view_window(v), tenths)) * 10;
    } else {
        uint32_t id = lower(*p) || (*p >= 'A' && *p <= 'Z') ? css_word_id(p) : 0;
        const bool word = id != 0 || alnum(*p);
        if (!word) id = (mode & CSSL_LINE) ? 0 : (mode & CSSL_POINTS) ? W_PT : W_EM;
        const char* after = word_end(p);
        if (id == W_EM || id == W_EM2) {
            h *= base;
            relative = true;
            if (word) p = after;
        } else if (id == W_EX || id == W_EX2) {
            h *= base / 2;
            relative = true;
            if (word) p = after;
        } else if (!word && (mode & CSSL_LINE)) {
            h *= base;
            relative = true;
        } else if (id == W_PT) {
            h = view_pt_to_px(view_window(v), clamp32(h));
            if (word) p = after;
        } else if (id == W_PX) {
            p = after;
        }
    }
    h = std::clamp<int64_t>(h, INT32_MIN / 2, INT32_MAX / 2);
    int64_t r;
    if (printing(v)) {
        const int64_t pt = relative ? h * 720 / v->devres / 10 : win_px_to_pt(clamp32(h));
        r = (mode & CSSL_FONT) ? pt / 10 : pt * v->devres / 720 / 10;
    } else {
        r = (mode & CSSL_FONT) ? win_px_to_pt(clamp32(h)) / 10 : h / 100;
    }
    *pp = p;
    return clamp32(neg ? -r : r);
}

void css_font_reset(HEADSTYLE* hs) {
    if (!hs) return;
    hs->face[0] = 0;
    hs->size = 0;
    hs->flags &= uint16_t(~(HSF_BOLD | HSF_UNDERLINE | HSF_ITALIC));
}

void css_font_part(uint32_t sub, const char** pp, HEADSTYLE* hs, HVIEW v) {
    if (!pp || !*pp || !hs) return;
    const char* p = *pp;
    switch (sub) {
    case W_SIZE: {
        hs->size = css_length(&p, hs, CSSL_FONT, v);
        hs->basesize = printing(v) ? clamp32(int64_t(hs->size) * v->devres / 720)
                                   : view_pt_to_px(view_window(v), hs->size) / 10;
        hs->lineheight = 0;
        *pp = p;
        break;
    }
    case W_STYLE:
        if (css_word_id(p) == W_ITALIC || starts_word(p, "oblique"))
            hs->flags |= HSF_ITALIC;
        else
            hs->flags &= uint16_t(~HSF_ITALIC);
        break;
    case W_FAMILY: {
        const std::string* list = v ? css_font_families(v) : nullptr;
        for (;;) {
            skip1(p);
            std::string name;
            if (*p == '"') {
                const char* q = strchr(p + 1, '"');
                if (!q) break;
                name.assign(p + 1, q);
                p = q + 1;
            } else {
                const char* q = p;
                while (*q && *q != ' ' && *q != ',' && *q != ';' && *q != '\r' && *q != '\n') ++q;
                name.assign(p, q);
                p = q;
            }
            if (!name.empty() && list && css_family_listed(*list, name)) {
                const size_t n = std::min<size_t>(name.size(), sizeof hs->face - 1);
                memcpy(hs->face, name.data(), n);
                hs->face[n] = 0;
                break;
            }
            while (*p == ' ') ++p;
            if (*p != ',') break;
            ++p;
        }
        *pp = p;
        break;
    }
    case W_WEIGHT: {
        bool bold = true;
        const uint32_t id = css_word_id(p);
        if (id == W_NORMAL || id == W_NONE) bold = false;
        if (digit(*p)) {
            int64_t n = 0;
            for (const char* q = p; digit(*q); ++q) n = std::min<int64_t>(n * 10 + (*q - '0'), INT32_MAX);
            if (n <= 100) bold = false;
        }
        if (bold)
            hs->flags |= HSF_BOLD;
        else
            hs->flags &= uint16_t(~HSF_BOLD);
        *pp = word_end(p);
        break;
    }
    default: break;
    }
}

void css_apply_decls(const void* decls, HEADSTYLE* hs, HVIEW v, uint32_t flags) {
    if (!decls || !hs) return;
    const std::string all = css_any_string(decls);
    std::string lineheight;
    bool haslh = false;
    for (const std::string& ln : css_split_lines(all)) {
        const char* p = ln.c_str();
        const uint32_t id = css_word_id(p);
        const char* e = word_end(p);
        switch (id) {
        case W_BACKGROUND:
            if (*e == '-' && css_word_id(e + 1) == W_COLOR && e[6] == ':') {
                const char* q = e + 7;
                skip1(q);
                hs->bgcolor = md_parse_color(&q, v);
            } else if (*e == ':') {
                const char* q = e + 1;
                skip1(q);
                while (*q && *q != ';') {
                    const char* c = q;
                    const uint32_t col = md_parse_color(&c, v);
                    if (c != q) {
                        hs->bgcolor = col;
                        break;
                    }
                    while (*q && *q != ' ' && *q != ';') ++q;
                    if (*q != ' ') break;
                    ++q;
                }
            }
            break;
        case W_FONT:
        case W_LINE:
            if (*e == '-') {
                const uint32_t sub = css_word_id(e + 1);
                const char* q = word_end(e + 1);
                if (*q != ':' || (sub != W_SIZE && sub != W_STYLE && sub != W_FAMILY && sub != W_HEIGHT && sub != W_WEIGHT))
                    break;
                ++q;
                skip1(q);
                if (id == W_LINE) {
                    if (sub == W_HEIGHT) {
                        lineheight = q;
                        haslh = true;
                    }
                } else if (sub != W_HEIGHT) {
                    css_font_part(sub, &q, hs, v);
                }
            } else if (*e == ':' && id == W_FONT) {
                const char* q = e + 1;
                skip1(q);
                css_font_reset(hs);
                haslh = false;
                bool size = false;
                while (*q) {
                    if (*q == ' ') {
                        ++q;
                        continue;
                    }
                    const char* k = q;
                    if (digit(*q) || css_font_size_keyword(&k)) {
                        size = true;
                        break;
                    }
                    if (!alnum(*q)) break;
                    if (css_word_id(q) == W_BOLD) hs->flags |= HSF_BOLD;
                    q = word_end(q);
                }
                if (size) {
                    css_font_part(W_SIZE, &q, hs, v);
                    skip1(q);
                    if (*q == '/') {
                        ++q;
                        lineheight = q;
                        haslh = true;
                        HEADSTYLE scratch = *hs;
                        css_length(&q, &scratch, CSSL_LINE, v);
                    }
                    css_font_part(W_FAMILY, &q, hs, v);
                }
            }
            break;
        case W_COLOR:
            if (*e == ':') {
                const char* q = e + 1;
                skip1(q);
                hs->textcolor = md_parse_color(&q, v);
            }
            break;
        case W_TEXT: {
            if (*e != '-') break;
            const uint32_t sub = css_word_id(e + 1);
            const char* q = sub == W_DECORATION ? e + 11 : word_end(e + 1);
            if (!sub || *q != ':') break;
            ++q;
            skip1(q);
            if (sub == W_DECORATION) {
                if (starts_word(q, "underline"))
                    hs->flags |= HSF_UNDERLINE;
                else
                    hs->flags &= uint16_t(~HSF_UNDERLINE);
            } else if (sub == W_ALIGN) {
                if (!css_box_mode(v)) {
                    hs->align = 0;
                } else {
                    const uint32_t a = css_word_id(q);
                    if (a == W_RIGHT || a == W_CENTER) hs->align = a;
                    else if (a == W_LEFT) hs->align = 0;
                }
            } else if (sub == W_INDENT) {
                if (css_box_mode(v)) hs->indent = css_length(&q, hs, 0, v);
            }
            break;
        }
        case W_WRITING:
            if ((flags & CSSA_PAGE) && strncmp(p + 7, "-mode:", 6) == 0) {
                const char* q = p + 13;
                skip1(q);
                if (strncmp(q, "vertical-rl", 11) == 0) hs->flags |= HSF_VERTICAL;
            }
            break;
        default: break;
        }
    }
    if (haslh) {
        const char* q = lineheight.c_str();
        hs->lineheight = css_length(&q, hs, CSSL_LINE, v);
    }
}

namespace {

// The record side of a CSS side: turned in vertical writing.
int record_side(uint32_t side, bool vertical) {
    if (vertical) {
        switch (side) {
        case W_TOP: return HSIDE_LEFT;
        case W_BOTTOM: return HSIDE_RIGHT;
        case W_LEFT: return HSIDE_TOP;
        default: return HSIDE_BOTTOM;
        }
    }
    switch (side) {
    case W_TOP: return HSIDE_TOP;
    case W_BOTTOM: return HSIDE_BOTTOM;
    case W_LEFT: return HSIDE_LEFT;
    default: return HSIDE_RIGHT;
    }
}

bool is_side(uint32_t w) { return w == W_TOP || w == W_LEFT || w == W_RIGHT || w == W_BOTTOM; }

}  // namespace

void css_apply_boxes(const void* decls, HEADSTYLE* hs, HVIEW v) {
    if (!hs) return;
    for (CSSSIDE& s : hs->box) {
        s = CSSSIDE{};
        s.bordercolor = 0xFFFFFFFFu;
    }
    if (v && view_is_outline_kind(v) && v->csssettings) return;
    if (!decls) return;
    const bool vertical = v && v->vertical;
    const int zoom = v && !printing(v) && v->zoom && v->zoom != 100 ? v->zoom : 0;
    auto zoomed = [zoom](int32_t x) {
        if (!zoom) return x;
        const int32_t z = clamp32(int64_t(x) * zoom / 100);
        return x && !z ? 1 : z;
    };
    const std::string all = css_any_string(decls);
    for (const std::string& ln : css_split_lines(all)) {
        const char* p = ln.c_str();
        const uint32_t prop = css_word_id(p);
        if (prop != W_BORDER && prop != W_MARGIN && prop != W_PADDING) continue;
        p = prop == W_PADDING ? p + 7 : word_end(p);
        uint32_t side = 0, sub = 0;
        if (*p == '-') {
            const uint32_t w = css_word_id(p + 1);
            p = word_end(p + 1);
            if (is_side(w)) {
                side = w;
                if (*p == '-') {
                    sub = css_word_id(p + 1);
                    p = word_end(p + 1);
                    if (*p == '-') {
                        const uint32_t w4 = css_word_id(p + 1);
                        p = word_end(p + 1);
                        if (w4 == W_RADIUS) sub = W_RADIUS;
                    }
                }
            } else {
                sub = w;
            }
        }
        if (sub == W_RADIUS && side) continue;
        if (*p != ':') continue;
        ++p;
        skip1(p);
        const char* value = p;
        int32_t vals[4] = {0, 0, 0, 0};
        int nvals = 1;
        bool solid = false;
        uint32_t color = 0xFFFFFFFFu;
        if (sub == 0 || sub == W_WIDTH || sub == W_RADIUS) vals[0] = css_length(&p, hs, 0, v);
        if (prop == W_BORDER && sub == 0) {
            skip1(p);
            const char* c = p;
            uint32_t col = md_parse_color(&c, v);
            if (c != p) {
                color = col;
                p = c;
            }
            skip1(p);
            if (alnum(*p)) {
                if (css_word_id(p) == W_SOLID) solid = true;
                p = word_end(p);
            }
            skip1(p);
            c = p;
            col = md_parse_color(&c, v);
            if (c != p) color = col;
        } else if (prop != W_BORDER && sub == 0 && !side) {
            while (nvals < 4) {
                const char* q = p;
                skip1(q);
                const char* before = q;
                const int32_t x = css_length(&q, hs, 0, v);
                if (q == before) break;
                vals[nvals++] = x;
                p = q;
            }
        }
        // CSS sides in the order top, right, bottom, left.
        int32_t byside[4];
        switch (nvals) {
        case 2: byside[0] = byside[2] = vals[0]; byside[1] = byside[3] = vals[1]; break;
        case 3: byside[0] = vals[0]; byside[1] = byside[3] = vals[1]; byside[2] = vals[2]; break;
        case 4: std::copy(vals, vals + 4, byside); break;
        default: std::fill(byside, byside + 4, vals[0]); break;
        }
        static const uint32_t order[4] = {W_TOP, W_RIGHT, W_BOTTOM, W_LEFT};
        for (int i = 0; i < 4; ++i) {
            if (side && order[i] != side) continue;
            CSSSIDE& s = hs->box[record_side(order[i], vertical)];
            const int32_t x = zoomed(byside[i]);
            if (prop == W_PADDING && !sub) {
                s.padding = x;
            } else if (prop == W_MARGIN && !sub) {
                s.margin = x;
            } else if (prop == W_BORDER) {
                if (!sub) {
                    s.border = x;
                    s.flags |= CSSB_WIDTH;
                    s.bordercolor = color;
                    if (solid) s.flags |= CSSB_SOLID;
                    else s.flags &= uint8_t(~CSSB_SOLID);
                } else if (sub == W_COLOR) {
                    const char* c = value;
                    s.bordercolor = md_parse_color(&c, v);
                } else if (sub == W_STYLE) {
                    if (css_word_id(value) == W_SOLID) s.flags |= CSSB_SOLID;
                    else s.flags &= uint8_t(~CSSB_SOLID);
                } else if (sub == W_WIDTH) {
                    s.border = x;
                    s.flags |= CSSB_WIDTH;
                } else if (sub == W_RADIUS) {
                    if (vals[0]) s.flags |= CSSB_ROUND;
                    else s.flags &= uint8_t(~CSSB_ROUND);
                }
            }
        }
    }
    for (CSSSIDE& s : hs->box) {
        if (!(s.flags & CSSB_SOLID)) s.border = 0;
        else if (!(s.flags & CSSB_WIDTH)) s.border = 3;
    }
}

bool css_box_mode(HVIEW v) {
    if (!v) return false;
    if (v->csslayout == 2) return true;
    if (v->cssdraw & CSSD_EXPLICIT) return !(v->cssdraw & CSSD_NOBOXES);
    return v->csslayout == 1 && !v->cssname[0] && v->setoverride;
}
