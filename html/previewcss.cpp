// CSS written from a view's own display settings, so that a tagged text drawn with a style
// sheet (and its HTML output) looks as it does in the editor: the page, the heading styles,
// the paragraph styles with their frames, the character styles and links. Everything is
// written in the normalised sheet form: one selector line, one declaration a line, "}" alone.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/id.h"
#include "draw/drawcss.h"
#include "draw/headstyle.h"
#include "html/htmlchr.h"
#include "html/previewcss.h"
#include "markup/styleview.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t KEY_VERTICAL = 1033580, KEY_TEXTCOLOR = 207179444, KEY_BGCOLOR = 207155279, KEY_FACE = 299900,
                   KEY_SIZE = 10796408, KEY_WIDTH = 39056984, KEY_SPACING = 1175887058;
constexpr uint32_t ID_TOP = 26476, ID_LEFT = 566588, ID_RIGHT = 30662372, ID_BOTTOM = 147086185,
                   ID_CENTER = 190475910;

const char kGothic[] = "\x83\x53\x83\x56\x83\x62\x83\x4E";  // ゴシック
const char* const kGothicList[] = {
    "\x9F\xE0\x83\x53\x83\x56\x83\x62\x83\x4E",                                  // 游ゴシック
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",                      // ＭＳ ゴシック
    "\x83\x71\x83\x89\x83\x4D\x83\x6D\x8A\x70\x83\x53\x20\x50\x72\x6F\x20\x57\x33",  // ヒラギノ角ゴ Pro W3
    "sans-serif"};
const char* const kMinchoList[] = {
    "\x9F\xE0\x96\xBE\x92\xA9",                  // 游明朝
    "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"};     // ＭＳ 明朝


// The internal-code string s holds w at a character boundary.
bool holds(const char* s, const char* w) {
    const size_t n = strlen(w);
    for (const char *p = s, *e = s + strlen(s); *p; p += html_chrlen(p, e))
        if (strncmp(p, w, n) == 0) return true;
    return false;
}

// "%.d" and "%..d": a value in tenths or hundredths without trailing zeros.
std::string fixed(int64_t v, int decimals) {
    const int64_t scale = decimals == 1 ? 10 : 100;
    std::string s = v < 0 ? "-" : "";
    const uint64_t a = uint64_t(v < 0 ? -v : v);
    s += std::to_string(a / scale);
    uint64_t frac = a % scale;
    if (frac) {
        char buf[4];
        snprintf(buf, sizeof buf, decimals == 1 ? "%01u" : "%02u", unsigned(frac));
        std::string f = buf;
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "." + f;
    }
    return s;
}
std::string tenths(int64_t v) { return fixed(v, 1); }
std::string hundredths(int64_t v) { return fixed(v, 2); }

std::string idname(uint32_t id) { return css_idname(id); }

struct Out {
    std::string s;
    Out& operator<<(const std::string& x) {
        for (char c : x) {
            if (c == '\n') s += '\r';
            s += c;
        }
        return *this;
    }
};

HTEXT to_text(const Out& o) {
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    if (!o.s.empty()) text_addbytes(t, o.s.data(), int64_t(o.s.size()));
    text_rewind(t);
    return t;
}

bool vertical(HVIEW v) { return v->vertical || style_view_int(v, KEY_VERTICAL); }
int32_t font_size(HVIEW v) { return style_view_int(v, KEY_SIZE); }
// The line spacing in tenths of a point.
int32_t spacing_pt10(HVIEW v) { return win_px_to_pt(style_view_measure(v, KEY_SPACING)); }

void font_family(Out& o, const char* face) {
    if (!face || !*face) return;
    o << "font-family: " << face;
    const bool gothic = holds(face, kGothic);
    auto add = [&](const char* name) {
        if (strcmp(name, face) == 0) return;
        o << ",";
        if (strchr(name, ' ')) o << "\"" << name << "\"";
        else o << name;
    };
    if (gothic)
        for (const char* n : kGothicList) add(n);
    else
        for (const char* n : kMinchoList) add(n);
    o << ";\n";
}

void line_height(Out& o, HVIEW v, int32_t size) {
    if (size <= 0) size = 1;
    o << "line-height: " << hundredths(120 + int64_t(spacing_pt10(v)) * 100 / size) << ";\n";
}

void font_size_rule(Out& o, HVIEW v, int32_t size, bool percent, int32_t factor) {
    const int32_t b = font_size(v);
    const int64_t s = size == 0 ? b : percent ? int64_t(size) * b / 100 : size;
    o << "font-size: " << tenths(s) << "pt;\n";
    if (factor)
        o << "line-height: " << hundredths(int64_t(factor) * (12 * int64_t(b) + 10 * int64_t(spacing_pt10(v))) / 10)
          << "pt;\n";
    else
        line_height(o, v, int32_t(s));
}

void side_box(Out& o, const HEADSTYLE& hs, const CSSSIDE& side, uint32_t name) {
    if (!side.margin && !side.border && !side.padding) return;
    const std::string n = idname(name);
    if (side.margin) o << "margin-" << n << ": " << std::to_string(side.margin) << "px;\n";
    if (side.border)
        o << "border-" << n << ": " << std::to_string(side.border) << "px " << css_color_hex(hs.bordercolor) << " solid;\n";
    if (side.padding) o << "padding-" << n << ": " << std::to_string(side.padding) << "px;\n";
}

// flags: bit 0 bold, bit 1 underline, bit 2 italic.
void text_decoration(Out& o, uint32_t flags) {
    if (flags & 2) o << "text-decoration:underline;\n";
    if (flags & 4) o << "font-style:italic;\n";
    if (flags & 1) o << "font-weight: bold;\n";
}

void colours(Out& o, uint32_t text, uint32_t bg) {
    if (text == bg) return;
    o << "color: " << css_color_hex(text) << ";\n";
    o << "background-color: " << css_color_hex(bg) << ";\n";
}

// One rule's margins and paddings (tenths of an em) and its frame colour.
struct BoxAcc {
    bool vertical;
    int32_t ml, mt, mr, mb;
    int32_t pl, pt, pr, pb;
    uint32_t framecolor;
};

enum : uint32_t {
    FT_1PX = 1, FT_2PX = 2, FT_C1 = 136, FT_C2 = 137, FT_R1 = 676, FT_R2 = 677, FT_RC1 = 23464, FT_RC2 = 23465,
    FT_NULL = 680844, FT_NULLC = 24510387, FT_MTOP = 633004, FT_MBOT = 609680,
};

void frame_rules(Out& o, uint32_t type, BoxAcc& a, bool spacing = true) {
    if (type == FT_MTOP) {
        o << "margin-top: 1em;\n";
        return;
    }
    if (type == FT_MBOT) {
        o << "margin-bottom: 1em;\n";
        return;
    }
    if (type == 0) return;
    int border = 0;
    bool compact = false, round = false;
    switch (type) {
    case FT_1PX: border = 1; break;
    case FT_2PX: border = 2; break;
    case FT_C1: border = 1; compact = true; break;
    case FT_C2: border = 2; compact = true; break;
    case FT_R1: border = 1; round = true; break;
    case FT_R2: border = 2; round = true; break;
    case FT_RC1: border = 1; compact = round = true; break;
    case FT_RC2: border = 2; compact = round = true; break;
    case FT_NULLC: compact = true; break;
    default: break;  // null and anything unknown
    }
    if (spacing) {
        if (!a.vertical && !compact) {
            a.mt += 5, a.mb += 5, a.pt += 6, a.pb += 4, a.pl += 10, a.pr += 10;
        } else if (!a.vertical) {
            a.mt += 3, a.mb += 2, a.pt += 3, a.pb += 2, a.pl += 5, a.pr += 5;
        } else if (!compact) {
            a.ml += 5, a.mr += 5, a.pt += 10, a.pb += 10, a.pl += 6, a.pr += 4;
        } else {
            a.ml += 3, a.mr += 2, a.pt += 5, a.pb += 5, a.pl += 2, a.pr += 3;
        }
    }
    if (border == 1 || border == 2)
        o << "border: " << std::to_string(border) << "px " << css_color_hex(a.framecolor) << " solid;\n";
    if (round) o << "border-radius: 4px;\n";
}

void box_spacing(Out& o, const BoxAcc& a) {
    o << "margin: " << tenths(a.mt) << "em " << tenths(a.mr) << "em " << tenths(a.mb) << "em " << tenths(a.ml) << "em;\n";
    o << "padding: " << tenths(a.pt) << "em " << tenths(a.pr) << "em " << tenths(a.pb) << "em " << tenths(a.pl)
      << "em;\n";
}

// The near-side margin: top in vertical writing, left otherwise; the far side likewise.
int32_t& near_margin(BoxAcc& a) { return a.vertical ? a.mt : a.ml; }
int32_t& far_margin(BoxAcc& a) { return a.vertical ? a.mb : a.mr; }

std::string align_rule(uint8_t align) {
    if (align == 2) return "text-align: " + idname(ID_CENTER) + ";\n";
    if (align >= 3) return "text-align: " + idname(ID_RIGHT) + ";\n";
    return std::string();
}

}  // namespace

std::string css_idname(uint32_t id) {
    char buf[16];
    std::string s = id_name(id, buf);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

const char* css_color_hex(uint32_t c) {
    static thread_local char buf[8];
    snprintf(buf, sizeof buf, "#%02X%02X%02X", unsigned(c & 255), unsigned(c >> 8 & 255), unsigned(c >> 16 & 255));
    return buf;
}

HTEXT css_page_rules(HVIEW v) {
    if (!v) return nullptr;
    Out o;
    const uint32_t fg = uint32_t(style_view_int(v, KEY_TEXTCOLOR)), bg = uint32_t(style_view_int(v, KEY_BGCOLOR));
    o << "html {\n" << "color: " << css_color_hex(fg) << ";\n" << "background-color: " << css_color_hex(bg) << ";\n"
      << "}\n";
    const int32_t size = font_size(v);
    const bool vert = vertical(v);
    o << "body {\n" << "cursor:default;\n";
    char* face = style_view_str(v, KEY_FACE);
    font_family(o, face);
    free(face);
    o << "font-size: " << tenths(size) << "pt;\n";
    line_height(o, v, size);
    const int64_t extent = int64_t(size) * style_view_int(v, KEY_WIDTH) / 2;
    o << idname(vert ? 492556772u : 39056984u) << ": "
      << std::to_string(win_pt_to_px(int(std::min<int64_t>(extent, INT32_MAX))) / 10) << "px;\n";
    if (vert)
        o << "-ms-writing-mode: tb-rl;\n" << "-webkit-writing-mode: vertical-rl;\n" << "writing-mode: vertical-rl;\n"
          << "margin-top: 4em;\n";
    else
        o << "margin: 0 auto;\n" << "margin-bottom: 10em;\n" << "padding-bottom: 3em;\n";
    o << "}\n" << "p {\n" << "margin: 0;\n" << "}\n";
    if (vert)
        o << "ruby {\n" << "position: relative;\n" << "}\n" << "ruby rt {\n" << "position: relative;\n"
          << "top: 1.0ex;\n" << "}\n";
    return to_text(o);
}

HTEXT css_heading_rules(HVIEW v) {
    if (!v || !v->headstyles) return nullptr;
    const HEADSTYLE* hs = static_cast<const HEADSTYLE*>(v->headstyles);
    Out o;
    for (int n = 0; n < 6; ++n) {
        const HEADSTYLE& h = hs[n];
        o << "h" << std::to_string(n + 1) << " {\n" << "margin: 0;\n";
        font_family(o, h.face);
        font_size_rule(o, v, h.size, h.flags & HSF_PERCENT, h.spacing);
        side_box(o, h, h.box[HSIDE_TOP], ID_TOP);
        side_box(o, h, h.box[HSIDE_BOTTOM], ID_BOTTOM);
        side_box(o, h, h.box[HSIDE_LEFT], ID_LEFT);
        side_box(o, h, h.box[HSIDE_RIGHT], ID_RIGHT);
        text_decoration(o, (h.flags & HSF_BOLD ? 1 : 0) | (h.flags & HSF_UNDERLINE ? 2 : 0) | (h.flags & HSF_ITALIC ? 4 : 0));
        if (h.align == ID_RIGHT || h.align == ID_CENTER) o << "text-align: " << idname(h.align) << ";\n";
        colours(o, h.textcolor, h.bgcolor);
        o << "}\n";
    }
    return to_text(o);
}

HTEXT css_span_rules(HVIEW v) {
    if (!v || !v->charstyles) return nullptr;
    Out o;
    auto body = [&](const CHARSTYLE& c, bool padding) {
        font_family(o, c.face);
        font_size_rule(o, v, c.size, c.percent, 0);
        if (c.flags) {
            if (c.flags & CSF_COLOR) o << "color: " << css_color_hex(c.textcolor) << ";\n";
            if (c.flags & CSF_BGCOLOR) o << "background-color: " << css_color_hex(c.bgcolor) << ";\n";
            text_decoration(o, c.flags & 7);
        }
        if (padding && (c.padding & 1)) o << "padding-left: 0.25em;\n" << "padding-right: 0.25em;\n";
        o << "}\n";
    };
    for (int n = 0; n <= 8; ++n) {
        o << "span." << idname(uint32_t(3952 + n)) << " {\n";
        body(v->charstyles[n], true);
    }
    o << "a {\n";
    body(v->charstyles[12], false);
    return to_text(o);
}

HTEXT css_block_rules(HVIEW v) {
    if (!v || !v->parastyles) return nullptr;
    const bool vert = vertical(v);
    Out o;
    const PARASTYLE* list = nullptr;
    bool deflist = false;
    for (const PARASTYLE* p = v->parastyles; p->id; ++p) {
        BoxAcc a{};
        a.vertical = vert;
        a.framecolor = p->framecolor;
        const bool numbered = p->id >= 20800 && p->id <= 20805;
        if (numbered) o << "div." << idname(p->id) << " {\n";
        else if (p->id == PSID_STD) o << "div.std {\n";
        else if (p->id == PSID_TABLE) o << "table {\n";
        else if (p->id == PSID_DEFLIST) o << "dl {\n";
        else if (p->id == PSID_LIST) o << "ul,ol {\n";
        else continue;
        if (p->id == PSID_LIST) {
            list = p;
            near_margin(a) += p->leftindent - 10;
        } else {
            if (p->firstindent) o << "text-indent: " << tenths(int64_t(p->firstindent) - p->leftindent) << "em;\n";
            near_margin(a) += p->leftindent;
        }
        far_margin(a) += p->rightindent;
        if (p->id == PSID_TABLE) o << "border-collapse: collapse;\n";
        frame_rules(o, p->frame, a);
        box_spacing(o, a);
        if (p->id != PSID_DEFLIST) {
            font_family(o, p->face);
            font_size_rule(o, v, p->size, p->percent, 0);
            text_decoration(o, p->deco);
        }
        o << align_rule(p->align);
        colours(o, p->textcolor, p->bgcolor);
        o << "}\n";
        if (numbered && p->textcolor != p->bgcolor) {
            o << "div." << idname(p->id) << " p {\n";
            colours(o, p->textcolor, p->bgcolor);
            o << "}\n";
        }
        if (p->id == PSID_DEFLIST) {
            deflist = true;
            BoxAcc t{};
            t.vertical = vert;
            t.framecolor = p->framecolor;
            o << "dt {\n";
            frame_rules(o, p->termframe, t);
            box_spacing(o, t);
            font_family(o, p->termfont.face);
            font_size_rule(o, v, p->termfont.size, p->termpercent, 0);
            text_decoration(o, p->termdeco);
            colours(o, p->termtext, p->termbg);
            o << "}\n";
            BoxAcc d{};
            d.vertical = vert;
            d.framecolor = p->framecolor;
            near_margin(d) += p->descindent;
            o << "dd {\n";
            frame_rules(o, p->descframe, d);
            box_spacing(o, d);
            font_family(o, p->face);
            font_size_rule(o, v, p->size, p->percent, 0);
            text_decoration(o, p->deco);
            o << "}\n";
        }
        if (p->id == PSID_TABLE) {
            BoxAcc c = a;
            o << "td,th {\n" << "border-collapse: collapse;\n";
            frame_rules(o, p->frame, c, false);
            o << "}\n";
        }
    }
    if (!deflist) {
        BoxAcc d{};
        d.vertical = vert;
        near_margin(d) = 20;
        o << "dd {\n";
        box_spacing(o, d);
        o << "}\n";
    }
    BoxAcc l{};
    l.vertical = vert;
    near_margin(l) = 15;
    o << "li {\n";
    if (list) o << "text-indent: " << tenths(int64_t(list->firstindent) - list->leftindent + 10) << "em;\n";
    box_spacing(o, l);
    o << "}\n" << "strong {\n" << "font-weight:bold;\n" << "}\n" << "em {\n" << "font-style:italic;\n" << "}\n"
      << "u {\n" << "text-decoration:underline;\n" << "}\n";
    return to_text(o);
}
