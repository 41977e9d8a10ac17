// Fonts: the face table, the one Pango context, measuring and the layouts drawing uses.
//
// Fontconfig never reports a face as missing (it hands back DejaVu Sans for any unknown name), so the
// faces the host asks for go through a table of ours to installed families, and any other name counts
// only when an installed family carries exactly that name.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/backend.h"

namespace pf {
namespace detail {
namespace {

struct Candidate {
    const char* family;
    PangoWeight weight;
    PangoStyle style;
};

struct FaceEntry {
    const char* face;
    Candidate candidates[2];  // the first installed one wins
};

const FaceEntry kFaces[] = {
    {"HiraKakuProN-W6", {{"Noto Sans CJK JP", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL}, {}}},
    {"YuGothic", {{"Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"YuMincho",
     {{"Noto Serif CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
      {"IPAMincho", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}}},
    {"Andale Mono", {{"Noto Sans Mono CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"Times-Roman", {{"DejaVu Serif", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"Helvetica-BoldOblique", {{"DejaVu Sans", PANGO_WEIGHT_BOLD, PANGO_STYLE_OBLIQUE}, {}}},
    // The faces views ask for, horizontal and with "@" for vertical writing.
    {"ＭＳ ゴシック", {{"Noto Sans Mono CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"@ＭＳ ゴシック", {{"Noto Sans Mono CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"FixedSys", {{"Noto Sans Mono CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"@FixedSys", {{"Noto Sans Mono CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"MS UI Gothic", {{"Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"@MS UI Gothic", {{"Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"游ゴシック", {{"Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"@游ゴシック", {{"Noto Sans CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}, {}}},
    {"ＭＳ 明朝",
     {{"Noto Serif CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
      {"IPAMincho", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}}},
    {"@ＭＳ 明朝",
     {{"Noto Serif CJK JP", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
      {"IPAMincho", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL}}},
};

const char* const kSystemFamilies[] = {"Noto Sans CJK JP", "DejaVu Sans"};
constexpr double kSystemFontSize = 13;

Utf8 lower(Utf8 s) {
    for (char& c : s) c = char(g_ascii_tolower(c));
    return s;
}

struct FamilyList {
    std::vector<Utf8> names;  // sorted
    std::set<Utf8> lowerNames;
};

const FamilyList& familyList() {
    static FamilyList* list = [] {
        auto* l = new FamilyList;
        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(pango_context_get_font_map(pangoContext()), &families, &n);
        for (int i = 0; i < n; i++) {
            Utf8 name = pango_font_family_get_name(families[i]);
            l->lowerNames.insert(lower(name));
            l->names.push_back(std::move(name));
        }
        g_free(families);
        std::sort(l->names.begin(), l->names.end());
        l->names.erase(std::unique(l->names.begin(), l->names.end()), l->names.end());
        return l;
    }();
    return *list;
}

bool installed(const char* family) { return familyList().lowerNames.count(lower(family)) > 0; }

// The installed family's own spelling of a name given in any case.
Utf8 installedSpelling(const Utf8& family) {
    for (const Utf8& n : familyList().names)
        if (lower(n) == lower(family)) return n;
    return family;
}

Font makeFont(const Utf8& face, const Utf8& family, PangoWeight weight, PangoStyle style, double size) {
    auto impl = std::make_shared<Font::Impl>();
    impl->face = face;
    impl->family = family;
    impl->weight = weight;
    impl->style = style;
    impl->size = size;
    impl->desc = pango_font_description_new();
    pango_font_description_set_family(impl->desc, family.c_str());
    pango_font_description_set_weight(impl->desc, weight);
    pango_font_description_set_style(impl->desc, style);
    pango_font_description_set_absolute_size(impl->desc, size * PANGO_SCALE);
    Font f;
    f.impl = std::move(impl);
    return f;
}

const Font::Impl& defaultFont() {
    static Font* f = new Font(Font::boldSystem(kSystemFontSize));
    return *f->impl;
}

guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void addColor(PangoAttrList* list, bool background, const Color& c, guint start, guint end) {
    PangoAttribute* a = background ? pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b))
                                   : pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b));
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
    PangoAttribute* alpha = background ? pango_attr_background_alpha_new(channel(c.a))
                                       : pango_attr_foreground_alpha_new(channel(c.a));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD. offsets[i] is the byte offset of unit i.
Utf8 convert(const Utf16& s, std::vector<std::size_t>* offsets) {
    Utf8 out;
    out.reserve(s.size() * 3);
    if (offsets) offsets->assign(s.size() + 1, 0);
    for (std::size_t i = 0; i < s.size(); i++) {
        if (offsets) (*offsets)[i] = out.size();
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            i++;
            if (offsets) (*offsets)[i] = out.size();  // the low half points at its character
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char buf[6];
        int n = g_unichar_to_utf8(gunichar(c), buf);
        out.append(buf, std::size_t(n));
    }
    if (offsets) (*offsets)[s.size()] = out.size();
    return out;
}

}  // namespace

PangoContext* pangoContext() {
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, o);
        cairo_font_options_destroy(o);
        pango_cairo_context_set_resolution(c, 72);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_gravity_hint(c, PANGO_GRAVITY_HINT_NATURAL);
        // Fixed, not the locale's: fallback fonts for Han characters then pick the Japanese forms.
        pango_context_set_language(c, pango_language_from_string("ja-jp"));
        return c;
    }();
    return ctx;
}

std::recursive_mutex& pangoLock() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

Utf8 utf16ToUtf8(const Utf16& s) { return convert(s, nullptr); }

std::size_t utf8OffsetOfUnit(const Utf8& utf8, std::size_t unit) {
    // Walks the UTF-8, counting two units for characters outside the BMP.
    std::size_t units = 0, i = 0;
    while (i < utf8.size() && units < unit) {
        gunichar c = g_utf8_get_char_validated(utf8.data() + i, gssize(utf8.size() - i));
        const char* next = g_utf8_find_next_char(utf8.data() + i, utf8.data() + utf8.size());
        std::size_t len = next ? std::size_t(next - (utf8.data() + i)) : utf8.size() - i;
        units += (c != gunichar(-1) && c != gunichar(-2) && c >= 0x10000) ? 2 : 1;
        i += len;
    }
    return i;
}

PangoLayout* makeLayout(const TextLine& line, bool vertical, double kern) {
    PangoContext* ctx = pangoContext();
    pango_context_set_base_gravity(ctx, vertical ? PANGO_GRAVITY_EAST : PANGO_GRAVITY_SOUTH);
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    std::vector<std::size_t> offsets;
    Utf8 text = convert(line.text, &offsets);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    pango_layout_set_font_description(layout, line.font.impl ? line.font.impl->desc : defaultFont().desc);

    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(std::lround(kern * PANGO_SCALE))));
    // Pair kerning off like ligatures: the host measures character by character, and a drawn line
    // must be exactly as wide as the sum of its measured characters.
    pango_attr_list_insert(attrs, pango_attr_font_features_new("liga=0, clig=0, kern=0"));
    addColor(attrs, false, line.foreground, 0, G_MAXUINT);
    auto range = [&](const TextLine::Run& r, bool background) {
        std::size_t start = std::min(r.start, line.text.size());
        std::size_t end = std::min(line.text.size(), start + std::min(r.length, line.text.size() - start));
        if (end > start) addColor(attrs, background, r.color, guint(offsets[start]), guint(offsets[end]));
    };
    for (const auto& r : line.foregroundRuns) range(r, false);
    for (const auto& r : line.backgroundRuns) range(r, true);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

namespace {

Size measureLine(const TextLine& line, double kern) {
    std::lock_guard lock(pangoLock());
    if (BackendImpl* b = current()) b->measured(line.text);
    PangoLayout* layout = makeLayout(line, false, kern);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

}  // namespace

Font fontOfFamily(const Utf8& family, PangoWeight weight, PangoStyle style, double size) {
    if (!(size > 0) || !std::isfinite(size)) size = kSystemFontSize;
    std::lock_guard lock(pangoLock());
    Utf8 f = installedSpelling(family);
    return makeFont(f, f, weight, style, size);
}

}  // namespace detail

std::optional<Font> Font::named(const Utf8& face, double size) {
    if (face.empty() || !(size > 0) || !std::isfinite(size)) return std::nullopt;
    std::lock_guard lock(detail::pangoLock());
    for (const auto& e : detail::kFaces) {
        if (face != e.face) continue;
        for (const auto& c : e.candidates)
            if (c.family && detail::installed(c.family)) return detail::makeFont(face, c.family, c.weight, c.style, size);
        return std::nullopt;
    }
    if (!detail::installed(face.c_str())) return std::nullopt;
    return detail::makeFont(face, detail::installedSpelling(face), PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL, size);
}

Font Font::boldSystem(double size) {
    if (!(size > 0) || !std::isfinite(size)) size = detail::kSystemFontSize;
    std::lock_guard lock(detail::pangoLock());
    const char* family = detail::kSystemFamilies[1];
    for (const char* f : detail::kSystemFamilies)
        if (detail::installed(f)) {
            family = f;
            break;
        }
    return detail::makeFont("system-bold", family, PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL, size);
}

Font Font::withTraits(bool bold, bool italic) const {
    const Impl& i = impl ? *impl : detail::defaultFont();
    PangoWeight weight = bold && i.weight < PANGO_WEIGHT_BOLD ? PANGO_WEIGHT_BOLD : i.weight;
    PangoStyle style = italic && i.style == PANGO_STYLE_NORMAL ? PANGO_STYLE_ITALIC : i.style;
    if (weight == i.weight && style == i.style) return *this;
    std::lock_guard lock(detail::pangoLock());
    return detail::makeFont(i.face, i.family, weight, style, i.size);
}

double Font::systemFontSize() { return detail::kSystemFontSize; }

std::vector<Utf8> Font::families() {
    std::lock_guard lock(detail::pangoLock());
    return detail::familyList().names;
}

Utf8 Font::displayName() const {
    const Impl& i = impl ? *impl : detail::defaultFont();
    Utf8 name = i.family;
    if (i.weight >= PANGO_WEIGHT_BOLD) name += " Bold";
    if (i.style == PANGO_STYLE_OBLIQUE) name += " Oblique";
    if (i.style == PANGO_STYLE_ITALIC) name += " Italic";
    return name;
}

Utf8 Font::faceName() const { return impl ? impl->face : detail::defaultFont().face; }
Utf8 Font::family() const { return impl ? impl->family : detail::defaultFont().family; }
double Font::pointSize() const { return impl ? impl->size : detail::defaultFont().size; }

Size Font::measure(const Utf16& text, double kern) const {
    TextLine line;
    line.text = text;
    line.font = *this;
    return detail::measureLine(line, kern);
}

Size TextLine::measure() const { return detail::measureLine(*this, 0); }

}  // namespace pf
