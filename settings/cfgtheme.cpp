// Colour themes: the theme's item list, the factory themes and applying a theme to the
// view styles.
#include "settings/cfgtheme.h"

#include <cstdint>
#include <string>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "host/gdi.h"
#include "markup/styleview.h"
#include "settings/cfg.h"
#include "settings/cfgitem.h"
#include "settings/cfgres.h"
#include "settings/cfgstyle.h"
#include "settings/cfgset.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"

const uint32_t cfg_theme_env_keys[5] = {5754332, 207155954, 207155960, 207155956, 0};

namespace {

constexpr uint32_t TYPE_RGB = 23582;  // the type word "rgb" of colour items
// Display-mode items that travel with the colours.
constexpr uint32_t MODE_ITEMS[] = {94921818, 94922338, 94922345, 94923044, 94924267, 94926180};
// The environment's colour items, in the order the item list takes them.
constexpr uint32_t ENV_ITEMS[] = {5754332, 207155954, 207155956, 207155960};

struct RELABEL {
    uint32_t first, last;
    const char* label;  // UTF-8; its "1" becomes the key's place in the range
};

const RELABEL RELABELS[] = {
    {207178876, 207178881, "見出し1の文字"},
    {207155548, 207155553, "見出し1の背景"},
    {207161092, 207161097, "見出し1の枠"},
    {207179164, 207179169, "段落スタイル1の文字"},
    {207155836, 207155841, "段落スタイル1の背景"},
    {207161020, 207161025, "段落スタイル1の枠"},
    {5754376, 5754384, "文字スタイル1の文字"},
    {5741416, 5741424, "文字スタイル1の背景"},
    {207172540, 207172545, "アウトラインの見出し1の文字"},
    {5754433, 5754433, "見出し・強調文字"},
    {5754360, 5754360, "リンクの文字"},
    {207178659, 207178659, "表の文字"},
    {207155331, 207155331, "表の背景"},
    {207160515, 207160515, "表の枠"},
    {207179415, 207179415, "定義リストの見出しの文字"},
    {207156087, 207156087, "定義リストの見出しの背景"},
    {207161271, 207161271, "定義リストの枠"},
    {207178623, 207178623, "箇条書きの文字"},
    {207155295, 207155295, "箇条書きの背景"},
    {207160479, 207160479, "箇条書きの枠"},
    {207184488, 207184488, "スマート入力対象文字"},
    {207183827, 207183827, "スマート入力対象背景"},
    {207184512, 207184512, "スマート入力対象下線"},
};

// Colour values that come from the system colours at the time of writing.
constexpr int64_t S5 = int64_t(1) << 40, S6 = int64_t(2) << 40, S8 = int64_t(3) << 40, S5AT95 = int64_t(4) << 40;

// Which column a variant takes: PLAIN black with bit 0; DARK the dark value with bit 1,
// else as PLAIN; EITHER black with either bit.
enum Rule : uint8_t { PLAIN, DARK, EITHER };

struct THEMEVAL {
    uint32_t key;
    int64_t white, black, dark;
    Rule rule;
};

const THEMEVAL THEME_VALUES[] = {
    {207179444, S6, 0xFFFFFF, 0xFFFFFF, PLAIN},
    {207155279, S5, 0x000000, 0x322828, DARK},
    {207155657, S5AT95, 0x282828, 0x282828, PLAIN},
    {207155631, 0xFFE6E6, 0x502800, 0x502800, PLAIN},
    {207155654, 0xC8FFFF, 0x280050, 0x280050, PLAIN},
    {207177456, 0x000000, 0xFFFFFF, 0xFFFFFF, PLAIN},
    {207155647, 0xF8D294, 0xF8D294, 0xF8D294, PLAIN},
    {207177465, 0x000000, 0x000000, 0x000000, PLAIN},
    {207155649, 0xDCDCDC, 0xDCDCDC, 0xDCDCDC, PLAIN},
    {5754678, 0x808080, 0x808080, 0x808080, PLAIN},
    {5754433, 0x500000, 0x80FFFF, 0x80FFFF, PLAIN},
    {207157260, 0x008000, 0x008000, 0x008000, PLAIN},
    {207166300, 0x505050, 0x505050, 0x505050, PLAIN},
    {207154636, 0x505050, 0x505050, 0x505050, PLAIN},
    {207168707, 0x800000, 0x0080FF, 0x0080FF, EITHER},
    {5754474, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, PLAIN},
    {207168711, 0x008000, 0x008000, 0x008000, PLAIN},
    {5755008, S6, 0xFFFFFF, 0xFFFFFF, PLAIN},
    {207177380, 0x0080FF, 0x0080FF, 0x0080FF, PLAIN},
    {94923044, 1, 1, 1, PLAIN},
    {207180516, 0x804000, 0x0080FF, 0x0080FF, EITHER},
    {94926180, 2, 2, 2, PLAIN},
    {207178002, 0x00B4B4, 0x00FFFF, 0x00FFFF, PLAIN},
    {207171553, 0x640064, 0xFF00FF, 0xFF00FF, PLAIN},
    {207176161, 0x828282, 0x828282, 0x828282, PLAIN},
    {207176154, 0x606060, 0x606060, 0x606060, PLAIN},
    {207181206, 0xA00000, 0xA00000, 0xA00000, PLAIN},
    {207176674, 0x1446D2, 0x1446D2, 0x1446D2, PLAIN},
    {207176681, 0xBEC814, 0xBEC814, 0xBEC814, PLAIN},
    {94922345, 4, 4, 4, PLAIN},
    {207178603, 0x808040, 0x808040, 0x808040, PLAIN},
    {207154674, 0x800080, 0x800080, 0x800080, PLAIN},
    {207172684, 0x0000A0, 0x0000FF, 0x0000FF, PLAIN},
    {207172685, 0xA00000, 0x0080FF, 0x0080FF, PLAIN},
    {207172686, 0x00A000, 0x00FF00, 0x00FF00, PLAIN},
    {207164601, S8, S8, S8, PLAIN},
    {207164384, 0xEBAA83, 0xEBAA83, 0xEBAA83, PLAIN},
    {207165048, S6, S6, S6, PLAIN},
    {207164387, S5, S5, S5, PLAIN},
    {207165144, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, PLAIN},
    {94930176, 4, 4, 4, PLAIN},
    {207155331, 0xC8FFFF, 0xC8FFFF, 0xC8FFFF, PLAIN},
    {207156087, 0xC8FFFF, 0xC8FFFF, 0xC8FFFF, PLAIN},
    {5754332, 0x000000, 0xF0F0F0, 0xF0F0F0, EITHER},
    {207155954, 0xF0F0F0, 0x000000, 0x322828, DARK},
    {207155960, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, PLAIN},
    {207155956, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, PLAIN},
    {207157230, 0, -100597761, -100597761, EITHER},
};

struct FACTORYTHEME {
    RECID id;  // the standard record when a is 0
    const char* name;
    int variant;
};

const FACTORYTHEME FACTORY_THEMES[] = {
    {{0, 0, 0, 0}, "標準（黒背景）", CFGTHEME_BLACK},
    {{2016239409u, 704017539u, 854071062u, 846639242u}, "ダーク色背景", CFGTHEME_BLACK | CFGTHEME_DARK},
    {{2016238423u, 893077760u, 818892703u, 807422817u}, "白背景", 0},
};

// Each colour byte scaled to the percentage, at most 255.
uint32_t scale_rgb(uint32_t rgb, int percent) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = ((rgb >> shift) & 0xFF) * static_cast<uint32_t>(percent) / 100;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

int32_t resolve(int64_t v) {
    if (v == S5) return static_cast<int32_t>(GetSysColor(5));
    if (v == S6) return static_cast<int32_t>(GetSysColor(6));
    if (v == S8) return static_cast<int32_t>(GetSysColor(8));
    if (v == S5AT95) return static_cast<int32_t>(scale_rgb(GetSysColor(5), 95));
    return static_cast<int32_t>(v);
}

std::string_view line_at(HTEXT t) {
    int64_t n = 0;
    const char* p = text_line(t, &n);
    return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

std::string_view field(std::string_view line, int k) {
    size_t a = 0;
    for (int i = 1; i < k; i++) {
        size_t tab = line.find('\t', a);
        if (tab == std::string_view::npos) return {};
        a = tab + 1;
    }
    size_t b = line.find('\t', a);
    return line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a);
}

uint32_t pack(std::string_view word) {
    std::string w(word.substr(0, 15));
    return id_pack(w.c_str());
}

bool in(const uint32_t* keys, size_t n, uint32_t key) {
    for (size_t i = 0; i < n; i++)
        if (keys[i] == key) return true;
    return false;
}

// The label with its ASCII "1" (stepping over double-byte characters) replaced by the digit.
std::string numbered(const std::string& label, int digit) {
    std::string s = label;
    for (size_t i = 0; i < s.size(); i++) {
        auto c = static_cast<unsigned char>(s[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            i++;
        } else if (c == '1') {
            s[i] = static_cast<char>('0' + digit);
            break;
        }
    }
    return s;
}

// The line with field 3 replaced (item lines always have one).
std::string with_label(std::string_view line, const std::string& label) {
    std::string l(line);
    size_t a = l.find('\t');
    if (a != std::string::npos) a = l.find('\t', a + 1);
    if (a == std::string::npos) return l;
    size_t b = l.find('\t', a + 1);
    return l.replace(a + 1, (b == std::string::npos ? l.size() : b) - a - 1, label);
}

void add_line(HTEXT t, std::string_view l) {
    text_addbytes(t, l.data(), static_cast<int64_t>(l.size()));
    text_addbytes(t, "\r\n", 2);
}

// The packed keys of a record's body value lines.
std::vector<uint32_t> body_keys(HTEXT rec) {
    std::vector<uint32_t> keys;
    int64_t at = rec_bodypos(rec);
    if (at < 0) return keys;
    const char* p = text_cstr(rec);
    std::string_view body(p + at, static_cast<size_t>(text_len(rec) - at));
    for (size_t a = 0; a < body.size();) {
        size_t e = body.find('\n', a);
        std::string_view l = body.substr(a, e == std::string_view::npos ? std::string_view::npos : e - a);
        size_t colon = l.find(':');
        if (colon != std::string_view::npos && colon > 0)
            if (uint32_t k = pack(l.substr(0, colon))) keys.push_back(k);
        if (e == std::string_view::npos) break;
        a = e + 1;
    }
    return keys;
}

// The theme's values in place of the item keys' values of a view style.
void apply_to(HTEXT style, HTEXT theme, const std::vector<uint32_t>& itemkeys, const std::vector<uint32_t>& values) {
    for (uint32_t k : itemkeys) rec_delete(style, k);
    for (uint32_t k : values) rec_copy(style, k, theme);
}

// The packed field-2 keys of the set's item lines.
std::vector<uint32_t> item_keys(HTEXT set) {
    std::vector<uint32_t> keys;
    const char* items = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
    if (!items) return keys;
    std::string_view all(items);
    for (size_t a = 0; a < all.size();) {
        size_t e = all.find('\n', a);
        std::string_view l = all.substr(a, e == std::string_view::npos ? std::string_view::npos : e - a);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (!l.empty() && l[0] != '.')
            if (uint32_t k = pack(field(l, 2))) keys.push_back(k);
        if (e == std::string_view::npos) break;
        a = e + 1;
    }
    return keys;
}

// Every record of the view-style file gets the theme; the file is saved. Nothing when it
// cannot be read.
void apply_to_file(HTEXT theme, const std::vector<uint32_t>& itemkeys, const std::vector<uint32_t>& values) {
    HTEXT path = cfg_file_path(CFGKIND_VIEW, CFGFILE_CFG);
    HTEXT file = text_new();
    HTEXT out = text_new();
    if (path && file && out && text_loadfile(file, path, 0)) {
        int64_t first = rec_ismarker(text_cstr(file)) ? 0 : rec_nextmarker(file, text_physpos(file, 0));
        if (first < 0) first = text_len(file);
        text_addpart(out, file, 0, first);
        text_setcur(file, first);
        while (HTEXT rec = rec_readnext(file)) {
            apply_to(rec, theme, itemkeys, values);
            rec_append(out, rec);
            text_free(rec);
        }
        text_clear(file);
        text_addtext(file, out);
        text_save(file);
    }
    text_free(out);
    text_free(file);
    text_free(path);
}

}  // namespace

HTEXT cfg_color_item_names() {
    HTEXT out = text_new();
    if (!out) return nullptr;
    if (HTEXT view = cfg_item_defs(CFGKIND_VIEW)) {
        text_rewind(view);
        do {
            std::string_view l = line_at(view);
            if (l.empty() || l[0] == '.') continue;
            uint32_t key = pack(field(l, 2));
            bool colour = pack(field(l, 1)) == TYPE_RGB;
            if (!key || (!colour && !in(MODE_ITEMS, std::size(MODE_ITEMS), key))) continue;
            std::string line(l);
            for (const RELABEL& r : RELABELS) {
                if (key < r.first || key > r.last) continue;
                line = with_label(l, numbered(cfg_u8(r.label), static_cast<int>(key - r.first + 1)));
                break;
            }
            add_line(out, line);
        } while (text_linedown(view));
        text_free(view);
    }
    if (HTEXT env = cfg_item_defs(CFGKIND_ENV)) {
        for (uint32_t key : ENV_ITEMS)
            if (cfg_item_find(env, key)) add_line(out, line_at(env));
        text_free(env);
    }
    text_rewind(out);
    out->modified = 0;
    return out;
}

void cfg_theme_colors(HTEXT record, int variant) {
    if (!record) return;
    for (const THEMEVAL& v : THEME_VALUES) {
        int64_t value = v.white;
        switch (v.rule) {
        case PLAIN: value = (variant & CFGTHEME_BLACK) ? v.black : v.white; break;
        case DARK: value = (variant & CFGTHEME_DARK) ? v.dark : (variant & CFGTHEME_BLACK) ? v.black : v.white; break;
        case EITHER: value = (variant & (CFGTHEME_BLACK | CFGTHEME_DARK)) ? v.black : v.white; break;
        }
        rec_setint(record, v.key, resolve(value));
    }
}

int preset_themes(HTEXT set, HTEXT list) {
    if (!list) return 0;
    for (const FACTORYTHEME& t : FACTORY_THEMES) {
        RECID id = t.id;
        if (!id.a) cfg_std_recid(set, &id);
        HTEXT rec = cfg_rec_make(&id, cfg_u8(t.name).c_str());
        if (!rec) return 0;
        cfg_theme_colors(rec, t.variant);
        rec_append(list, rec);
        text_free(rec);
    }
    return 1;
}

int cfg_view_theme_apply(HVIEW view, const RECID* id, int all) {
    HTEXT themes = cfg_set_open_view(CFGKIND_THEME, view);
    HTEXT theme = cfg_rec_get(themes, id, 0);
    if (!theme) {
        text_free(themes);
        return 0;
    }
    // The environment colours belong to the system record, never to a view style.
    if (HTEXT sys = cfg_sys_record()) {
        if (id) rec_setrecid(sys, CFG_SYS_THEME, id);
        for (const uint32_t* k = cfg_theme_env_keys; *k; k++) {
            if (!rec_has(theme, *k)) continue;
            rec_copy(sys, *k, theme);
            rec_delete(theme, *k);
        }
        text_saveifdirty(sys);
        text_free(sys);
    }
    const std::vector<uint32_t> itemkeys = item_keys(themes);
    const std::vector<uint32_t> values = body_keys(theme);
    HTEXT styles = cfg_set_open_view(CFGKIND_VIEW, view);
    bool embedded = false;
    if (all) {
        apply_to_file(theme, itemkeys, values);
    } else if (HTEXT current = style_view_settings(view)) {
        RECID cur{}, emb{};
        rec_getmsgid(current, nullptr, &cur);
        if (cfg_embedded_id_set(styles, &emb) && rec_idcmp(&cur, &emb) == 0) {
            embedded = true;
        } else if (HTEXT rec = cfg_rec_get(styles, &cur, CFGGET_KEEPOPEN | CFGGET_NOSTD)) {
            // A style the file lacks must not hand its theme to the standard style.
            apply_to(rec, theme, itemkeys, values);
            if (HTEXT list = cfg_set_records(styles, CFGREC_KEEPOPEN)) {
                rec_store(list, rec);
                text_save(list);
            }
            text_free(rec);
        }
    }
    if (all || embedded) {
        if (HTEXT rec = cfg_embedded_rec(styles)) {
            for (uint32_t k : values) rec_copy(rec, k, theme);
            cfg_embed_save(styles, rec);
            text_free(rec);
        }
    }
    text_free(styles);
    text_free(theme);
    text_free(themes);
    return 1;
}
