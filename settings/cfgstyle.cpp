// The styles of a view: the style-choice record's keys, finding and choosing a style,
// embedded styles in their stored attribute form, copying styles to and from a document's
// stored state, and the broadcast of changed records.
#include "settings/printset.h"
#include "settings/cfgstyle.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "frame/app.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "view/pdfroads.h"
#include "ui/framenew.h"
#include "frame/sidepane.h"
#include "ui/propdlg.h"
#include "settings/cfgset.h"
#include "settings/presetprint.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewapply.h"

const uint32_t cfg_style_kinds[5] = {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_COLOR, CFGKIND_PARA, CFGKIND_PRINT};

namespace {

struct STYLEKEYS {
    uint32_t kind, chosen, embedded;
};
const STYLEKEYS KEYS[] = {
    {CFGKIND_FILE, 551848735, 192410911},  {CFGKIND_VIEW, 551952347, 192514523},
    {CFGKIND_COLOR, 15307608, 5323224},    {CFGKIND_PRINT, 15324572, 5340188},
    {CFGKIND_PARA, 15313720, 5329336},
};

// The embedded VIEW, PRINT and PARA keys of a PDF document's variants.
struct VARIANTKEYS {
    uint32_t variant, view, print, para;
};
const VARIANTKEYS VARIANTS[] = {
    {15775116, 191928047, 191927680, 191927827},  {34038581, 192421823, 192421456, 192421603},
    {388717254, 191782895, 191782528, 191782675}, {492179526, 191855471, 191855104, 191855251},
    {943213586, 192192431, 192192064, 192192211},
};

// The value keys of the embedded pass with per-variant keys.
const uint32_t VARIANT_VALUES[] = {CFG_STYLE_RECIDKEY, 34038581, 492179526, 943213586, 15775116, 388717254};

// Values that travel with a document's styles.
const uint32_t DOC_VALUES[] = {20886,    33648846, 943219208, 437010,   1033580, 1406051425, 39056984,
                               1552402122, 10796406, 27729733, 25958, 4333, 191730998};

constexpr uint32_t OPT_FIXEDSTYLES = 0x4000;   // options1: the text type cannot be changed
constexpr uint32_t SECTION_LINE = 846423;      // + n: the name of body line n in section mode
constexpr uint32_t STORE_PLAIN = uint32_t(REC_ATTR_PARAMS) | uint32_t(REC_BODY);
constexpr uint32_t STORE_SECTIONS = REC_BODY;
constexpr uint32_t VIEW_PARA = 388655032;      // a view style's paragraph style
constexpr uint32_t NOTICE_PDF = 203983067;     // WM_ASYNCNOTIFY to a view showing a PDF

const STYLEKEYS* keys_of(uint32_t kind) {
    for (const STYLEKEYS& k : KEYS)
        if (k.kind == kind) return &k;
    return nullptr;
}

uint32_t kind_of(HTEXT set) { return set ? static_cast<uint32_t>(tobj_getint(set, CFGSET_KIND)) : 0; }
HVIEW view_of(HTEXT set) { return set ? static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW)) : nullptr; }
bool is_style_kind(uint32_t kind) { return keys_of(kind) != nullptr; }

bool pdf_main(HVIEW v) { return v && v->text && text_road_or(0, pdf_roads.has_main_text, v->text); }

bool same_id(HTEXT rec, const RECID* id) {
    RECID got{};
    return rec && id && rec_getmsgid(rec, nullptr, &got) && rec_idcmp(&got, id) == 0;
}

// The body lines of a record, without their line ends.
std::vector<std::string> body_lines(HTEXT rec) {
    std::vector<std::string> lines;
    int64_t at = rec_bodypos(rec);
    if (at < 0) return lines;
    rec_detail::View v = rec_detail::view(rec);
    while (at < v.end) {
        int64_t e = rec_detail::lineend(v.p, at, v.end);
        lines.emplace_back(v.p + at, size_t(e - at));
        at = rec_detail::nextline(v.p, at, v.end);
    }
    return lines;
}

// A record of an empty header and the lines as its body.
HTEXT record_of_lines(const std::vector<std::string>& lines) {
    std::string s = "\r\n";
    for (const std::string& l : lines) s += l + "\r\n";
    HTEXT t = text_new();
    if (t) text_setstr(t, s.c_str());
    return t;
}

std::string section_name(size_t n) {
    char b[16];
    id_name(SECTION_LINE + uint32_t(n), b);
    return b;
}

// The stored attribute form of a record. Section lines are free lines, so each becomes a
// field named after its place; the TAB after the colon keeps leading blanks of the line.
std::string stored_form(HTEXT set, HTEXT record) {
    HTEXT list = nullptr;
    if (tobj_getint(set, CFGSET_SECTIONS)) {
        std::vector<std::string> lines = body_lines(record);
        for (size_t i = 0; i < lines.size(); i++) lines[i] = section_name(i + 1) + ":\t" + lines[i];
        HTEXT named = record_of_lines(lines);
        list = rec_toattrs(named, STORE_SECTIONS);
        text_free(named);
    } else {
        list = rec_toattrs(record, STORE_PLAIN);
    }
    std::string s = list ? std::string(text_cstr(list), size_t(text_len(list))) : std::string();
    text_free(list);
    return s;
}

// The record of a stored attribute form; an empty record when it does not convert.
HTEXT from_stored(HTEXT set, const char* p, int64_t n) {
    const bool sections = tobj_getint(set, CFGSET_SECTIONS) != 0;
    HTEXT rec = p && n > 0 ? rec_fromattrs(p, n, sections ? STORE_SECTIONS : STORE_PLAIN) : nullptr;
    if (rec && sections) {
        std::vector<std::string> lines = body_lines(rec);
        for (std::string& l : lines) {
            size_t c = l.find(':');
            if (c == std::string::npos) continue;
            size_t s = c + 1;
            if (s < l.size() && (l[s] == ' ' || l[s] == '\t')) s++;
            l.erase(0, s);
        }
        text_free(rec);
        rec = record_of_lines(lines);
    }
    if (!rec) rec = record_of_lines({});
    return rec;
}

// The bytes of a body value or a header field; false when the field is missing.
bool stored_value(HTEXT rec, uint32_t key, bool header, const char** p, int64_t* n) {
    if (!rec || !(header ? rec_hashdr(rec, key) : rec_has(rec, key))) return false;
    *n = 0;
    *p = reinterpret_cast<const char*>(rec_get(rec, key, (header ? REC_MAILNAME : REC_IDKEY | REC_BODY) | REC_RAW, n));
    if (!*p) *n = 0;
    return true;
}

// An empty record with the factory values of the kind.
HTEXT defaults_record(HTEXT set, uint32_t kind) {
    HTEXT rec = record_of_lines({});
    if (!rec) return nullptr;
    switch (kind) {
    case CFGKIND_VIEW: style_view_defaults(rec); break;
    case CFGKIND_PRINT: print_layout_defaults(rec); break;
    case CFGKIND_FILE:
    case CFGKIND_COLOR:
    case CFGKIND_PARA: break;
    default:
        if (const void* desc = tobj_getptr(set, CFGSET_DIALOG)) prop_dialog_flags(rec, nullptr, desc, 4);
        break;
    }
    return rec;
}

// The change queue: record IDs in their printed form, one a line.
HTEXT g_changes = nullptr;

template <class F>
void each_target(F post) {
    for (HWND w = app_first_window(); w; w = app_next_window(w)) post(w);
    for (HWND f = frame_of_thread(nullptr); f; f = frame_of_thread(f)) post(f);
}

int64_t word(uint32_t w) { return static_cast<int64_t>(w); }

void notify_view(HVIEW v, uint32_t msg, uint64_t wparam, int64_t lparam) {
    switch (msg) {
    case CFGMSG_CHANGED1:
        v->pendingid[0] = uint32_t(wparam);
        v->pendingid[1] = uint32_t(lparam);
        break;
    case CFGMSG_CHANGED2: {
        RECID id{v->pendingid[0], v->pendingid[1], uint32_t(wparam), uint32_t(lparam)};
        cfg_view_style_changed(v, &id);
        break;
    }
    case CFGMSG_PDFNOTICE:
        if (v->showspdf && v->hwnd && v->hwnd != reinterpret_cast<HWND>(wparam) &&
            v->hwnd != reinterpret_cast<HWND>(lparam))
            PostMessage(v->hwnd, WM_ASYNCNOTIFY, NOTICE_PDF, 0);
        break;
    default: break;
    }
}

void notify_below(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (HVIEW v = view_of_window(c)) notify_view(v, msg, wparam, lparam);
        notify_below(c, msg, wparam, lparam);
    }
}

}  // namespace

// ---- Embedded style IDs and keys ----

uint32_t cfg_embedded_index(const RECID* id) {
    if (!id || id->a != CFG_EMBEDDED_A || id->b != CFG_EMBEDDED_B || id->c != CFG_EMBEDDED_C) return 0;
    return id->d;
}

RECID* cfg_embedded_id(RECID* out, uint32_t kind) {
    if (out) *out = {CFG_EMBEDDED_A, CFG_EMBEDDED_B, CFG_EMBEDDED_C, kind};
    return out;
}

uint32_t cfg_embedded_key(HVIEW, uint32_t kind, uint32_t variant) {
    for (const VARIANTKEYS& v : VARIANTS) {
        if (v.variant != variant) continue;
        switch (kind) {
        case CFGKIND_VIEW: return v.view;
        case CFGKIND_PRINT: return v.print;
        case CFGKIND_PARA: return v.para;
        default: return 0;
        }
    }
    return 0;
}

uint32_t cfg_style_key(HVIEW view, uint32_t kind, int embedded, uint32_t variant) {
    const STYLEKEYS* k = keys_of(kind);
    if (!k) return 0;
    if (embedded == 1 && kind != CFGKIND_FILE && kind != CFGKIND_COLOR && pdf_main(view))
        if (uint32_t vk = cfg_embedded_key(view, kind, variant)) return vk;
    return embedded ? k->embedded : k->chosen;
}

uint32_t cfg_style_key_view(HVIEW view, uint32_t kind, int embedded) {
    uint32_t variant = view && view->text ? text_road_or(0, pdf_roads.variant, view->text) : 0;
    return cfg_style_key(view, kind, embedded, variant);
}

// ---- The styles of a view ----

RECID* cfg_style_id(HVIEW view, uint32_t kind, RECID* out) {
    if (!out) return nullptr;
    *out = RECID{};
    uint32_t key = cfg_style_key_view(view, kind, 0);
    if (!key || (kind == CFGKIND_FILE && view && (view->options1 & OPT_FIXEDSTYLES))) return out;
    if (view && view->stylechoice && rec_has(view->stylechoice, key) && rec_getrecid(view->stylechoice, key, out))
        return out;
    HTEXT type = view && view->text ? style_text_type(view->text) : nullptr;
    if (kind == CFGKIND_FILE && type && rec_getmsgid(type, nullptr, out)) return out;
    if (kind == CFGKIND_PARA) {
        HTEXT disp = style_view_settings(view);
        if (disp && rec_has(disp, VIEW_PARA) && rec_getrecid(disp, VIEW_PARA, out)) return out;
    }
    if (type && rec_has(type, kind) && rec_getrecid(type, kind, out)) return out;
    return cfg_std_recid_kind(kind, out);
}

RECID* cfg_style_set(HVIEW view, uint32_t kind, RECID* id) {
    if (!view || !id || !view->stylechoice) return nullptr;
    if (kind == CFGKIND_FILE && (view->options1 & OPT_FIXEDSTYLES)) return nullptr;
    uint32_t vkey = pdf_main(view) ? cfg_embedded_key(view, kind, text_road_or(0, pdf_roads.variant, view->text)) : 0;
    if (vkey) {
        RECID emb;
        cfg_embedded_id(&emb, kind);
        if (rec_idcmp(id, &emb) != 0) {
            HTEXT set = cfg_set_open_view(kind, view);
            if (HTEXT rec = cfg_rec_get(set, id, 0)) {
                cfg_rec_copy_into(set, rec, view->stylechoice, vkey, 0);
                text_free(rec);
            }
            text_free(set);
            text_road(pdf_roads.save_settings, view, view->text);
            *id = emb;
        }
        return id;
    }
    uint32_t key = cfg_style_key(view, kind, 0, 0);
    if (!key || !rec_setrecid(view->stylechoice, key, id)) return nullptr;
    return id;
}

// ---- Embedded styles ----

RECID* cfg_embedded_id_set(HTEXT set, RECID* out) {
    uint32_t kind = kind_of(set);
    if (!out || !view_of(set) || !is_style_kind(kind)) return nullptr;
    return cfg_embedded_id(out, kind);
}

HTEXT cfg_embedded_rec(HTEXT set) {
    HVIEW v = view_of(set);
    if (!v || !v->stylechoice) return nullptr;
    uint32_t kind = kind_of(set);
    return cfg_embedded_build(set, cfg_style_key_view(v, kind, 1), kind);
}

HTEXT cfg_embedded_build(HTEXT set, uint32_t key, uint32_t kind) {
    HVIEW v = view_of(set);
    if (!v || !v->stylechoice || !key) return nullptr;
    const char* p = nullptr;
    int64_t n = 0;
    bool found;
    if (v->text && v->text->formatmode == 1)
        found = stored_value(v->text, key, true, &p, &n);
    else if (pdf_main(v))
        found = stored_value(text_road_or(nullptr, pdf_roads.read_sys_stream, v->text), key, false, &p, &n);
    else
        found = stored_value(v->stylechoice, key, false, &p, &n);

    HTEXT rec = nullptr;
    if (found) {
        rec = from_stored(set, p, n);
    } else {
        if (kind) {
            RECID cur;
            cfg_style_id(v, kind, &cur);
            rec = cfg_rec_get(set, &cur, CFGGET_NOEMBED);
        }
        if (!rec) rec = defaults_record(set, kind);
    }
    if (!rec) return nullptr;
    RECID emb;
    rec_setmsgid(rec, nullptr, cfg_embedded_id(&emb, kind_of(set)));
    rec->ltheadids = 1;
    text_linetabinit(rec);
    rec->modified = 0;
    return rec;
}

int cfg_rec_copy_into(HTEXT set, HTEXT record, HTEXT target, uint32_t key, int flags) {
    if (!record || !target || !key) return 0;
    std::string s = stored_form(set, record);
    if (flags & CFGCOPY_HEADER) {
        const char* p = nullptr;
        int64_t n = 0;
        if (stored_value(target, key, true, &p, &n) && std::string_view(p ? p : "", size_t(n)) == s) return 1;
        return rec_sethdrraw(target, key, s.c_str());
    }
    // Raw: a text value would end at the first TAB of a section line.
    return rec_setraw(target, key, s.c_str());
}

int cfg_embed_store(HTEXT set, HTEXT record, HTEXT target, int flags) {
    HVIEW v = view_of(set);
    if (!v) return 0;
    return cfg_rec_copy_into(set, record, target, cfg_style_key_view(v, kind_of(set), 1), flags);
}

int cfg_embed_save(HTEXT set, HTEXT record) {
    RECID id{};
    if (!record || !rec_getmsgid(record, nullptr, &id)) return 0;
    uint32_t kind = cfg_embedded_index(&id);
    if (!kind) return 0;
    HVIEW v = view_of(set);
    if (kind == kind_of(set) && v && v->stylechoice) {
        cfg_embed_store(set, record, v->stylechoice, 0);
        if (pdf_main(v)) text_road(pdf_roads.save_settings, v, v->text);
    }
    return 1;
}

int cfg_embed_current(HVIEW view, uint32_t kind, uint32_t variant, uint32_t key, HTEXT target) {
    const STYLEKEYS* k = keys_of(kind);
    if (!view || !view->stylechoice || !target || !key || !k) return 0;
    HTEXT set = cfg_set_open_view(kind, view);
    RECID cur;
    cfg_style_id(view, kind, &cur);
    HTEXT rec;
    if (cfg_embedded_index(&cur) == kind) {
        // The view shows its embedded style already: the copy is the stored one of the variant.
        uint32_t from = variant && variant != CFG_STYLE_RECIDKEY ? cfg_embedded_key(view, kind, variant)
                                                                   : cfg_style_key(view, kind, 1, 0);
        rec = cfg_embedded_build(set, from ? from : key, kind);
    } else {
        rec = cfg_rec_get(set, &cur, CFGGET_NOEMBED);
        if (!rec) rec = defaults_record(set, kind);
    }
    int ok = 0;
    if (rec) {
        RECID emb;
        ok = cfg_rec_copy_into(set, rec, target, key, 0) && rec_setrecid(target, k->chosen, cfg_embedded_id(&emb, kind));
        text_free(rec);
    }
    text_free(set);
    return ok;
}

void cfg_embed_styles(HVIEW view, HTEXT record, int flags) {
    if (!view || !view->stylechoice || !record) return;
    HTEXT choice = view->stylechoice;
    HTEXT src = (flags & CFGEMB_TORECORD) ? choice : record;
    HTEXT dst = (flags & CFGEMB_TORECORD) ? record : choice;
    if (view->text && view->text->formatmode == 1) {
        // A ".text" document keeps these styles in its own header.
        for (uint32_t kind : {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT}) {
            RECID emb;
            rec_setrecid(choice, keys_of(kind)->chosen, cfg_embedded_id(&emb, kind));
        }
    } else {
        const bool current = (flags & CFGEMB_CURRENT) && !(flags & CFGEMB_CHOSEN);
        for (int pass = 0; pass < 2; pass++) {
            if (pass == 1 && (flags & CFGEMB_CHOSEN)) break;
            const bool variants = pass == 1 && (flags & CFGEMB_VARIANTS);
            const size_t nvalues = variants ? sizeof VARIANT_VALUES / sizeof VARIANT_VALUES[0] : 1;
            for (uint32_t kind : cfg_style_kinds) {
                for (size_t i = 0; i < nvalues; i++) {
                    uint32_t vk = VARIANT_VALUES[i];
                    uint32_t key =
                        vk == CFG_STYLE_RECIDKEY ? cfg_style_key(view, kind, pass, 0) : cfg_embedded_key(view, kind, vk);
                    if (!key) continue;
                    if (current) {
                        if (pass == 1) cfg_embed_current(view, kind, vk, key, dst);
                        continue;
                    }
                    if (rec_has(src, key)) rec_copy(dst, key, src);
                }
            }
        }
    }
    for (uint32_t key : DOC_VALUES)
        if (rec_has(src, key)) rec_copy(dst, key, src);
}

// ---- Change broadcasting ----

int cfg_rec_store_notify(HTEXT set, HTEXT list, HTEXT record) {
    int stored = rec_store(list, record);
    RECID id{};
    if (kind_of(set) != CFGKIND_ENV && record && rec_getmsgid(record, nullptr, &id)) cfg_note_change(set, &id);
    return stored;
}

void cfg_note_change(HTEXT set, const RECID* id) {
    if (!id || cfg_embedded_index(id) || cfg_rec_special(set, id)) return;
    if (!g_changes && !(g_changes = text_new())) return;
    text_gotoend(g_changes);
    text_printf(g_changes, "%m\n", id);
}

const char* cfg_pending_changes() { return g_changes ? text_cstr(g_changes) : ""; }

void cfg_flush_changes() {
    if (!g_changes || text_len(g_changes) == 0) return;
    // Posting may run nothing here, but take the lines first all the same.
    std::string lines(text_cstr(g_changes), size_t(text_len(g_changes)));
    text_clear(g_changes);
    for (size_t a = 0; a < lines.size();) {
        size_t e = lines.find('\n', a);
        if (e == std::string::npos) e = lines.size();
        std::string line = lines.substr(a, e - a);
        a = e + 1;
        RECID id{};
        if (line.find('<') == std::string::npos || !rec_idparse(&id, line.c_str())) continue;
        each_target([&](HWND w) {
            PostMessage(w, CFGMSG_CHANGED1, id.a, word(id.b));
            PostMessage(w, CFGMSG_CHANGED2, id.c, word(id.d));
        });
    }
}

int cfg_frame_notify(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    if (msg != CFGMSG_CHANGED1 && msg != CFGMSG_CHANGED2 && msg != CFGMSG_PDFNOTICE) return 0;
    if (w) notify_below(w, msg, wparam, lparam);
    return 1;
}

void cfg_view_style_changed(HVIEW view, const RECID* id) {
    if (!view || !id || !view->text || view->printjob || view->text->formatmode == 1) return;
    HTEXT t = view->text;
    if (same_id(t->texttype, id)) {
        style_assign(t, id, view);
        style_reapply(t);
        return;
    }
    if (same_id(style_view_settings(view), id)) {
        style_view_reset(view);
        view_reload(view);
        if (HVIEW pane = outline_find_pane(view)) view_reload(pane);
        return;
    }
    RECID cur;
    if (view->ruleset ? same_id(view->ruleset, id) : rec_idcmp(cfg_style_id(view, CFGKIND_COLOR, &cur), id) == 0) {
        syn_build_rules(view);
        return;
    }
    if (rec_idcmp(cfg_style_id(view, CFGKIND_PARA, &cur), id) == 0) {
        view_reload(view);
        return;
    }
    if (same_id(print_settings(view), id)) {
        print_settings_reset(view);
        if (view->pagelayout) view_reload(view);
    }
}

void app_broadcast(uint32_t msg, uint64_t wparam, int64_t lparam) {
    each_target([&](HWND w) {
        PostMessage(w, msg, wparam, lparam);
        PostMessage(w, msg, wparam, lparam);
    });
}
