// The display settings of a view: finding and caching the view style, single settings with
// their fixed answers and the text-type fallback, measures, choosing and editing the view
// style, and the factory values of a view-style record.
#include "settings/printset.h"
#include "markup/styleview.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "text/str.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "markup/styletype.h"
#include "settings/cfgedit.h"
#include "settings/cfgres.h"
#include "settings/cfglist.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgtheme.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "ui/propmaint.h"
#include "view/dizaro.h"
#include "view/viewkind.h"
#include "view/viewapply.h"

const RECID style_view_control_id{0x781B7224u, 0x220CD18Cu, 0x827E5C8Eu, 0x85FE57C2u};
const RECID style_view_form_id{0x782761C6u, 0x375AAF81u, 0x054624C7u, 0x0499EB08u};

namespace {

constexpr uint32_t KIND_PLAINSYS = 912440;  // a view kind drawn in the system's colours
constexpr uint32_t KIND_LISTLIKE = 257044003;
constexpr uint8_t ROLE_CR = 13, ROLE_DOT = '.', ROLE_DASH = '-';
constexpr uint32_t CONTROL_FLAG = 388670567;  // the control style marks itself
constexpr uint32_t MSG_STYLE = 1345636211;    // WM_VIEWOP: the view style changes
constexpr uint32_t PICKED = 1151569927, TOLIST = 788178677, PICKED_FIELD = 707;

// Strings of the internal code, converted once.
struct STRINGS {
    std::string gothic, head, nostart, noend, hanging, memo, control;
    STRINGS()
        : gothic(cfg_u8("ＭＳ ゴシック")),
          head(cfg_u8("游ゴシック")),
          nostart(cfg_u8("]}):;,.-?!ﾞﾟ｣･~・：；？！゛゜‐’”）〕］｝〉》」』】")),
          noend(cfg_u8("[{(‘“（〔［｛〈《「『【")),
          hanging(cfg_u8(",.､｡、。，．")),
          memo(cfg_u8("メモ、注釈（出力なし）")),
          control(cfg_u8("コントロール")) {}
};
const STRINGS& strings() {
    static const STRINGS s;
    return s;
}

// The two program-wide built-in records (UI thread only).
HTEXT g_control = nullptr;
HTEXT g_form = nullptr;

// A copy that reads by field index, as the set's copies do.
HTEXT indexed_copy(HTEXT rec) {
    HTEXT c = rec ? text_dup(rec) : nullptr;
    if (c) {
        c->ltheadids = 1;
        text_linetabinit(c);
    }
    return c;
}

HTEXT builtin(HTEXT* cache, const RECID* id) {
    if (!*cache) {
        HTEXT set = cfg_set_open(CFGKIND_VIEW);
        *cache = cfg_rec_get(set, id, 0);
        text_free(set);
        if (*cache && cache == &g_control && !rec_has(*cache, CONTROL_FLAG)) rec_setint(*cache, CONTROL_FLAG, 1);
    }
    return indexed_copy(*cache);
}

bool in(uint32_t key, std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys)
        if (k == key) return true;
    return false;
}

// The fixed answer of a view for the key, if it has one.
bool fixed_answer(HVIEW v, uint32_t key, int32_t* out) {
    if (v->plainmode) {
        if (key == 540909) return *out = 1, true;
        if (in(key, {770262, 27720690, 27729733, 27739622, 31228614, 207155631, 207155654, 997763763, 998183667}))
            return *out = 0, true;
        if (key == 27211000) return *out = 4, true;
        if (key == 1211340280) return *out = 2, true;
    }
    if (uint32_t(v->kind) == KIND_PLAINSYS) {
        if (key == 27739622) return *out = 0, true;
        if (key == 207155279) return *out = int32_t(GetSysColor(4)), true;
        if (key == 207179444) return *out = int32_t(GetSysColor(9)), true;
    }
    if (v->role == ROLE_DASH && in(key, {770262, 770592, 27729733, 27739622, 997763763})) return *out = 0, true;
    if (v->kind != 0 && uint32_t(v->kind) != KIND_LISTLIKE && v->role != ROLE_CR &&
        in(key, {770592, 27729733, 27739622, 997763763}))
        return *out = 0, true;
    return false;
}

// The field's value and length; null when missing or empty.
const char* value_of(HTEXT rec, uint32_t key, int64_t* n) {
    *n = 0;
    auto* p = rec ? reinterpret_cast<const char*>(rec_get(rec, key, REC_IDKEY | REC_BODY | REC_RAW, n)) : nullptr;
    if (!p) *n = 0;
    return p;
}

RECID msgid_of(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

HTEXT view_set(HVIEW v) { return cfg_set_open_view(CFGKIND_VIEW, v); }

}  // namespace

// ---- Reading ----

HTEXT style_view_settings(HVIEW v) {
    if (!v) return nullptr;
    if (v->setoverride) return v->setoverride;
    if (v->dispset) return v->dispset;
    if (view_is_form_kind(v) && (v->dispset = style_view_form())) return v->dispset;
    if (view_is_special(v) && (v->dispset = style_view_control_copy())) return v->dispset;
    RECID id = v->viewstyleid;
    if (rec_idisnull(&id)) cfg_style_id(v, CFGKIND_VIEW, &id);
    v->dispset = style_view_load(v, &id);
    return v->dispset;
}

int32_t style_view_int(HVIEW v, uint32_t key) {
    if (!v) return 0;
    int32_t fixed = 0;
    if (fixed_answer(v, key, &fixed)) return fixed;
    HTEXT s = style_view_settings(v);
    return s ? rec_getint(s, key) : 0;
}

int32_t style_view_fixed(HVIEW v, uint32_t key) {
    HTEXT s = style_view_settings(v);
    return s ? rec_getfix10(s, key) : 0;
}

char* style_view_str(HVIEW v, uint32_t key) {
    HTEXT s = style_view_settings(v);
    return s ? rec_getdup(s, key) : nullptr;
}

int32_t style_view_measure(HVIEW v, uint32_t key) { return style_measure_of(v, style_view_settings(v), key); }

int32_t style_measure_of(HVIEW v, HTEXT record, uint32_t key) {
    int64_t n = 0;
    const char* p = value_of(record, key, &n);
    if (!p) return 0;
    std::string s(p, size_t(n));
    return style_parse_measure(s.c_str(), v);
}

int style_view_has_unit(HVIEW v, uint32_t key) {
    int64_t n = 0;
    const char* p = value_of(style_view_settings(v), key, &n);
    int64_t e = 0;
    while (p && e < n && p[e] != '\t') e++;
    if (e == 0) return 0;
    unsigned char c = uint8_t(p[e - 1]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? 1 : 0;
}

int style_view_uses_type(HVIEW v) {
    return v && view_is_editor_view(v) && v->role != ROLE_CR && v->role != ROLE_DOT ? 1 : 0;
}

int32_t style_view_type_int(HVIEW v, uint32_t key) {
    if (!v) return 0;
    int32_t fixed = 0;
    HTEXT s = style_view_settings(v);
    if (fixed_answer(v, key, &fixed) || (s && rec_has(s, key))) return style_view_int(v, key);
    return style_view_uses_type(v) ? style_type_int(v->text, key) : 0;
}

const char* style_view_type_str(HVIEW v, uint32_t key) {
    if (!v) return nullptr;
    HTEXT s = style_view_settings(v);
    if (s && rec_has(s, key)) return rec_gettext(s, key);
    if (!style_view_uses_type(v)) return nullptr;
    HTEXT type = style_text_type(v->text);
    return type ? rec_gettext(type, key) : nullptr;
}

int32_t style_parse_measure(const char* s, HVIEW v) {
    if (!s) return 0;
    bool negative = *s == '-';
    if (negative) s++;
    // A long run of digits would overflow on its way to the clamp: it saturates instead.
    int64_t n = 0;
    for (; *s >= '0' && *s <= '9'; s++) n = n < 100000000000LL ? n * 10 + (*s - '0') : n;
    int64_t value = n * 100;
    if (*s == '.' && s[1] >= '0' && s[1] <= '9') {
        value += (s[1] - '0') * 10;
        s += 2;
        if (*s >= '0' && *s <= '9') value += *s++ - '0';
        while (*s >= '0' && *s <= '9') s++;
    }
    if (v) {
        if (*s == 'C' || *s == 'c') value *= v->halfwidth;
        else if (*s == 'L' || *s == 'l') value *= v->lineheight;
    }
    int64_t r = (negative ? -value : value) / 10;
    if (r > INT32_MAX) r = INT32_MAX;
    if (r < INT32_MIN) r = INT32_MIN;
    return int32_t(r);
}

// ---- The view's copy ----

void style_view_reset(HVIEW v) {
    if (!v) return;
    HTEXT old = v->dispset;
    v->dispset = nullptr;
    text_free(old);
    v->dispstate = 0;
    v->pairing = 0;
}

void style_view_reset_keep(HVIEW v, const void* name) {
    if (!v) return;
    style_view_reset(v);
    HTEXT copy = name ? text_dup(name) : nullptr;
    HTEXT old = v->keptname;
    v->keptname = copy;
    text_free(old);
}

void style_view_reload(HVIEW v) {
    if (!v || !v->dispset) {
        style_view_reset(v);
        return;
    }
    RECID id = msgid_of(v->dispset);
    style_view_reset(v);
    // Built-in copies come from the program-wide records, as they came first.
    if (view_is_form_kind(v) || view_is_special(v)) style_view_settings(v);
    else v->dispset = style_view_load(v, &id);
}

void style_view_free(HVIEW v) {
    if (!v) return;
    style_view_reset(v);
    text_free(v->keptname);
    v->keptname = nullptr;
}

HTEXT style_view_record_of(HTEXT set, HVIEW v) {
    if (!set) return nullptr;
    RECID id = v ? v->viewstyleid : RECID{};
    if (rec_idisnull(&id)) cfg_style_id(v, CFGKIND_VIEW, &id);
    return cfg_rec_get(set, &id, 0);
}

HTEXT style_view_load(HVIEW v, const RECID* id) {
    HTEXT set = view_set(v);
    HTEXT rec = cfg_rec_get(set, id, 0);
    text_free(set);
    return rec;
}

intptr_t style_view_setx(HVIEW v, const RECID* id, int flags) {
    if (!v) return (flags & STYLEVIEW_QUIET) ? 2 : 0;
    print_settings_reset(v);
    v->printset = 0;
    const bool quiet = flags & (STYLEVIEW_RECORDONLY | STYLEVIEW_QUIET);
    if (!quiet && v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, MSG_STYLE, 21389);
    style_view_reset(v);
    RECID choice = id ? *id : RECID{};
    cfg_style_set(v, CFGKIND_VIEW, &choice);
    if (!(flags & STYLEVIEW_RECORDONLY)) {
        HTEXT s = style_view_settings(v);
        HTEXT t = v->text;
        if (s && t && t->embedstyles && !t->partwin) {
            // The document keeps its view style in itself.
            HTEXT set = view_set(v);
            RECID emb;
            if (cfg_embedded_id_set(set, &emb)) {
                rec_setmsgid(s, nullptr, &emb);
                cfg_style_set(v, CFGKIND_VIEW, &emb);
                tobj_addheader(t);
                cfg_embed_store(set, s, t, CFGCOPY_HEADER);
            }
            text_free(set);
        }
    }
    if (quiet) return 1;
    view_reload(v);
    if (!v->hwnd) return 0;
    PostMessage(v->hwnd, WM_VIEWOP, CFGKIND_VIEW, 238808);
    return SendMessage(v->hwnd, WM_VIEWOP, MSG_STYLE, 766640);
}

intptr_t style_view_set(HVIEW v, const RECID* id) { return style_view_setx(v, id, 0); }

// ---- Dialogs ----

intptr_t style_view_dialog(HVIEW v) {
    if (!v) return 0;
    HTEXT set = view_set(v);
    HTEXT rec = indexed_copy(style_view_settings(v));
    intptr_t r = cfg_edit_dialog(set, rec, 0);
    text_free(rec);
    if (r == PICKED) {
        RECID id{};
        if (const char* s = tobj_getstr(set, PICKED_FIELD)) rec_idparse(&id, s);
        style_view_set(v, &id);
    } else if (r == TOLIST) {
        style_view_list_dialog(v, 0);
    } else if (r) {
        style_view_reload(v);
        if (v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, CFGKIND_VIEW, 238808);
        view_reload(v);
    }
    text_free(set);
    return r;
}

intptr_t style_view_list_dialog(HVIEW v, int flags) {
    if (!v) return 0;
    HTEXT set = view_set(v);
    RECID id = msgid_of(style_view_settings(v));
    intptr_t r = cfg_list_dialog(set, &id, flags);
    text_free(set);
    if (!r) return 0;
    if (flags & 0x100) return r;
    if (flags & 4) return 0;
    style_choice_clear(v);
    style_view_set(v, &id);
    return 1;
}

// ---- Factory values ----

void style_view_defaults(HTEXT rec) {
    if (!rec) return;
    const STRINGS& s = strings();
    cfg_theme_colors(rec, 0);
    rec_settext(rec, 299900, s.gothic.c_str());
    rec_setfix10(rec, 10796408, 110);
    rec_settext(rec, 10796232, s.gothic.c_str());
    rec_setint(rec, 388664360, 11);
    rec_setint(rec, 1175887058, 1);
    rec_setint(rec, 928055678, 1);
    rec_setint(rec, 25958, 8);
    rec_setint(rec, 39056984, 80);
    rec_setint(rec, 1406051425, 1);
    rec_setint(rec, 998071672, 4);
    for (uint32_t k : {566269756u, 20593624u, 770262u, 27720690u, 27739622u, 998183667u, 997858452u, 27729733u, 525394u})
        rec_setint(rec, k, 1);
    rec_settext(rec, 680924140, s.nostart.c_str());
    rec_settext(rec, 680904652, s.noend.c_str());
    rec_settext(rec, 680923778, s.hanging.c_str());
    const RECID colorset{0x781B7224u, 0x220CD18Eu, 0x827E5E24u, 0x85FE57C2u};
    rec_setrecid(rec, 5754798, &colorset);
    rec_setint(rec, 207165048, 0x1987FF);
    rec_setint(rec, 207164387, int32_t(GetSysColor(5)));
    style_head_defaults(rec, 0);
}

void style_view_init(HTEXT rec, int) { style_view_defaults(rec); }

void style_head_defaults(HTEXT rec, int colors) {
    if (!rec) return;
    rec_setint(rec, 207155631, 0xFFE6E6);
    rec_setint(rec, 207155654, 0xC8FFFF);
    if (colors) return;
    const char* F = strings().head.c_str();
    struct V {
        uint32_t key;
        int32_t n;
        const char* s;  // a string value instead of n; F is the face
    };
    const V values[] = {
        {147251979, 1, nullptr}, {10796535, 0, F}, {2636919, 1, nullptr}, {147252375, 24510387, nullptr},
        {207161271, 0xDCAA5A, nullptr}, {15775083, 0, "0.5"}, {10795851, 0, F},
        {388646451, 0, F}, {147248307, 1, nullptr}, {207160479, 0xDCAA5A, nullptr},
        {10796428, 0, F}, {388670716, 0, "200%"}, {741371032, 0, "3"}, {2636380, 1, nullptr},
        {142012, 190475910, nullptr}, {1176684364, 0, "0.5L"},
        {10796429, 0, F}, {388670717, 0, "120%"}, {741371033, 0, "2"}, {2636381, 1, nullptr},
        {1176684365, 0, "0.4L"}, {1175844701, 0, "0.4L frame=1 int=0.2L"},
        {94919104, 1, nullptr}, {1211350528, 2, nullptr}, {388665281, 0, F}, {94919105, 1, nullptr},
        {147267137, 1, nullptr}, {1211350529, 2, nullptr}, {2260290, 190475910, nullptr}, {147267138, 1, nullptr},
        {1211350530, 2, nullptr},
        {567917635, 4, nullptr}, {568710787, 4, nullptr}, {1211350531, 2, nullptr}, {207179168, 0, nullptr},
        {207155840, 0x86FDFA, nullptr}, {1211350532, 2, nullptr}, {207179169, 0, nullptr},
        {207155841, 0xF0F0F0, nullptr}, {1211350533, 3, nullptr},
        {1097416581, 0, strings().memo.c_str()},
        {10795816, 0, F}, {2636200, 1, nullptr}, {33648184, 2, nullptr}, {2636201, 2, nullptr},
        {33648185, 2, nullptr}, {33648186, 2, nullptr},
        {10795818, 0, F}, {2636202, 65545, nullptr}, {5754378, 28637, nullptr}, {33648186, 2, nullptr},
        {10795819, 0, F}, {2636203, 9, nullptr}, {5754379, 200, nullptr},
        {10795820, 0, F}, {2636204, 9, nullptr}, {5754380, 0xC80000, nullptr},
        {10795821, 0, F}, {2636205, 9, nullptr}, {5754381, 0xFF0000, nullptr}, {33648189, 3, nullptr},
        {30483357, 0, strings().memo.c_str()},
        {10795800, 0, F}, {2636184, 10, nullptr}, {5754360, 0xFF0000, nullptr},
    };
    for (const V& v : values) {
        if (v.s) rec_settext(rec, v.key, v.s);
        else rec_setint(rec, v.key, v.n);
    }
    // Heading levels 3 to 6: the face and the flags.
    for (uint32_t n = 2; n < 6; n++) {
        rec_settext(rec, 10796428 + n, F);
        rec_setint(rec, 2636380 + n, 1);
    }
    rec_delete(rec, 388648685);
    rec_delete(rec, 388648686);
}

void style_view_control(HTEXT rec) {
    if (!rec) return;
    rec_setmsgid(rec, nullptr, &style_view_control_id);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, strings().control.c_str());
    rec_deletebyname(rec, "ext:");
    style_view_defaults(rec);
    rec_setfix10(rec, 10796408, 90);
    rec_settext(rec, 299900, strings().gothic.c_str());
    rec_setint(rec, CONTROL_FLAG, 1);
    for (uint32_t k : {207155631u, 207155654u}) rec_delete(rec, k);
    for (uint32_t k = 388670716; k <= 388670721; k++) rec_delete(rec, k);
    rec_setint(rec, 25958, 4);
    rec_setint(rec, 4333, 1);
    for (uint32_t k : {32663204u, 494480u, 492556772u, 980177126u, 113188u, 1175897644u, 1175887058u, 393602189u,
                       393180534u, 393970628u, 566288696u})
        rec_setint(rec, k, 0);
    rec_setintnew(rec, 207179444, int32_t(GetSysColor(6)));
    rec_setintnew(rec, 207155279, int32_t(GetSysColor(5)));
    rec_setintnew(rec, 207177456, 0);
    rec_setintnew(rec, 207155647, 0xECAA82);
}

void style_view_plain(HTEXT rec) {
    if (!rec) return;
    for (uint32_t k : {770262u, 27739622u, 998183667u, 997763763u, 997858452u, 27720690u, 27729733u, 770592u, 770310u,
                       31228614u})
        rec_setint(rec, k, 0);
}

// ---- The program-wide built-in copies ----

HTEXT style_view_control_copy() { return builtin(&g_control, &style_view_control_id); }
HTEXT style_view_form() { return builtin(&g_form, &style_view_form_id); }

void style_view_drop_builtin() {
    text_free(g_control);
    text_free(g_form);
    g_control = g_form = nullptr;
}
