#include "settings/colorname.h"

#include <cstdio>

#include "text/text.h"
#include "text/format.h"
#include "text/textadd.h"

namespace {

HTMLCOLOR g_colors[HTML_COLOR_COUNT + 1] = {
    {"none (std)", 0xFF000000}, {"transparent (std)", 0xFFFFFFFF}, {"grey (std)", 0x808080},
    {"gainsboro", 0xDCDCDC}, {"lightgrey", 0xD3D3D3}, {"silver (std)", 0xC0C0C0},
    {"darkgray", 0xA9A9A9}, {"dimgray", 0x696969}, {"black (std)", 0x000000},
    {"white (std)", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"snow", 0xFFFAFA},
    {"ghostwhite", 0xF8F8FF}, {"mintcream", 0xF5FFFA}, {"azure", 0xF0FFFF},
    {"ivory", 0xFFFFF0}, {"floralwhite", 0xFFFAF0}, {"aliceblue", 0xF0F8FF},
    {"lavenderblush", 0xFFF0F5}, {"seashell", 0xFFF5EE}, {"honeydew", 0xF0FFF0},
    {"lightyellow", 0xFFFFE0}, {"lightcyan", 0xE0FFFF}, {"aqua (std)", 0x00FFFF},
    {"teal (std)", 0x008080}, {"darkcyan", 0x008B8B}, {"cadetblue", 0x5F9EA0},
    {"lightseagreen", 0x20B2AA}, {"mediumaquamarine", 0x66CDAA}, {"mediumturquoise", 0x48D1CC},
    {"darkturquoise", 0x00CED1}, {"turquoise", 0x40E0D0}, {"honeydewtad", 0x1EDEAA},
    {"aquamarine", 0x7FFFD4}, {"cyan", 0x00FFFF}, {"blue (std)", 0x0000FF},
    {"midnightblue", 0x191970}, {"navy (std)", 0x000080}, {"darkblue", 0x00008B},
    {"darkslateblue", 0x483D8B}, {"indigo", 0x4B0082}, {"steelblue", 0x4682B4},
    {"mediumblue", 0x0000CD}, {"royalblue", 0x4169E1}, {"dodgerblue", 0x1E90FF},
    {"cornflowerblue", 0x6495ED}, {"deepskyblue", 0x00BFFF}, {"skyblue", 0x87CEEB},
    {"lightskyblue", 0x87CEFA}, {"lightblue", 0xADD8E6}, {"powderblue", 0xB0E0E6},
    {"paleturquoise", 0xAFEEEE}, {"lightsteelblue", 0xB0C4DE}, {"lightslategray", 0x778899},
    {"slategray", 0x708090}, {"green (std)", 0x008000}, {"darkslategray", 0x2F4F4F},
    {"darkgreen", 0x006400}, {"forestgreen", 0x228B22}, {"seagreen", 0x2E8B57},
    {"mediumseagreen", 0x3CB371}, {"limegreen", 0x32CD32}, {"lime (std)", 0x00FF00},
    {"chartreuse", 0x7FFF00}, {"lawngreen", 0x7CFC00}, {"greenyellow", 0xADFF2F},
    {"darkolivegreen", 0x556B2F}, {"olivedrab", 0x6B8E23}, {"olive (std)", 0x808000},
    {"yellowgreen", 0x9ACD32}, {"darkseagreen", 0x8FBC8F}, {"lightgreen", 0x90EE90},
    {"palegreen", 0x98FB98}, {"springgreen", 0x00FF7F}, {"mediumspringgreen", 0x00FA9A},
    {"purple (std)", 0x800080}, {"darkmagenta", 0x8B008B}, {"darkviolet", 0x9400D3},
    {"blueviolet", 0x8A2BE2}, {"darkorchid", 0x9932CC}, {"mediumorchid", 0xBA55D3},
    {"mediumslateblue", 0x7B68EE}, {"slateblue", 0x6A5ACD}, {"mediumpurple", 0x9370DB},
    {"orchid", 0xDA70D6}, {"magenta", 0xFF00FF}, {"fuchsia (std)", 0xFF00FF},
    {"violet", 0xEE82EE}, {"plum", 0xDDA0DD}, {"thistle", 0xD8BFD8},
    {"lavender", 0xE6E6FA}, {"red (std)", 0xFF0000}, {"crimson", 0xDC143C},
    {"mediumvioletred", 0xC71585}, {"palevioletred", 0xDB7093}, {"orangered", 0xFF4500},
    {"tomato", 0xFF6347}, {"darkorange", 0xFF8C00}, {"orange", 0xFFA500},
    {"coral", 0xFF7F50}, {"salmon", 0xFA8072}, {"lightcoral", 0xF08080},
    {"lightsalmon", 0xFFA07A}, {"deeppink", 0xFF1493}, {"hotpink", 0xFF69B4},
    {"lightpink", 0xFFB6C1}, {"pink", 0xFFC0CB}, {"mistyrose", 0xFFE4E1},
    {"maroon (std)", 0x800000}, {"darkred", 0x8B0000}, {"saddlebrown", 0x8B4513},
    {"sienna", 0xA0522D}, {"brown", 0xA52A2A}, {"firebrick", 0xB22222},
    {"indianred", 0xCD5C5C}, {"chocolate", 0xD2691E}, {"darksalmon", 0xE9967A},
    {"peachpuff", 0xFFDAB9}, {"bisque", 0xFFE4C4}, {"blanchedalmond", 0xFFEBCD},
    {"rosybrown", 0xBC8F8F}, {"darkgoldenrod", 0xB8860B}, {"peru", 0xCD853F},
    {"sandybrown", 0xF4A460}, {"tan", 0xD2B48C}, {"burlywood", 0xDEB887},
    {"navajowhite", 0xFFDEAD}, {"moccasin", 0xFFE4B5}, {"wheat", 0xF5DEB3},
    {"papayawhip", 0xFFEFD5}, {"antiquewhite", 0xFAEBD7}, {"oldlace", 0xFDF5E6},
    {"linen", 0xFAF0E6}, {"yellow (std)", 0xFFFF00}, {"goldenrod", 0xDAA520},
    {"gold", 0xFFD700}, {"darkkhaki", 0xBDB76B}, {"khaki", 0xF0E68C},
    {"palegoldenrod", 0xEEE8AA}, {"lemonchiffon", 0xFFFACD}, {"beige", 0xF5F5DC},
    {"lightgoldenrodyellow", 0xFAFAD2}, {"cornsilk", 0xFFF8DC},
    {nullptr, 0},
};
bool g_converted = false;

bool ident_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

}  // namespace

void html_color_table_init() {
    if (g_converted) return;
    for (HTMLCOLOR* r = g_colors; r->name; r++) {
        uint32_t x = r->value;
        r->value = (x & 0xFF00FF00u) | ((x & 0xFF) << 16) | ((x >> 16) & 0xFF);
    }
    g_converted = true;
}

const HTMLCOLOR* html_color_row(int i) {
    html_color_table_init();
    return i >= 0 && i < HTML_COLOR_COUNT ? &g_colors[i] : nullptr;
}

int html_color_name(const char* p, int64_t len, uint32_t* color) {
    html_color_table_init();
    if (!p || len <= 0) return 0;
    for (const HTMLCOLOR* r = g_colors; r->name; r++) {
        int64_t n = 0;
        while (ident_byte(r->name[n])) n++;
        if (n != len) continue;
        int64_t k = 0;
        while (k < n && lower(p[k]) == lower(r->name[k])) k++;
        if (k < n) continue;
        if (color) *color = r->value;
        return 1;
    }
    return 0;
}

int html_color_index(uint32_t color) {
    html_color_table_init();
    for (int i = 0; g_colors[i].name; i++)
        if (g_colors[i].value == color) return i + 1;
    return 0;
}

HTEXT html_color_list() {
    html_color_table_init();
    HTEXT t = text_new();
    if (!t) return nullptr;
    for (const HTMLCOLOR* r = g_colors; r->name; r++) {
        // The square is U+25A0 in the internal code.
        text_printf(t, " %cc%c=%zd%c\x81\xA1", 0x1F, 0x1D, int32_t(r->value), 0x1E);
        text_printf(t, "%c/c%c ", 0x1F, 0x1E);
        text_addstr(t, r->name);
        text_addstr(t, "\n");
    }
    return t;
}
