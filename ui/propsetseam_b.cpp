// Stand-ins for the setting-item and style-maintenance modules of the settings list; see
// propsetseam_b.h. Each answers what is true without those modules.
#include "ui/propsetseam_b.h"

#include <string>

#include "base/rec.h"
#include "base/recfield.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

namespace {

HTEXT g_target = nullptr;

std::string contents(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The set's normalised item lines with its "prp:" tag on every item line; its headings at the
// level given by `dots`.
std::string tagged_items(HTEXT set, const char* dots) {
    const char* defs = set ? static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS)) : nullptr;
    HTEXT items = defs ? prop_normalise(defs, 0) : nullptr;
    const std::string all = contents(items);
    text_free(items);
    std::string out;
    char tag[40];
    std::snprintf(tag, sizeof tag, "\tprp:%p", static_cast<void*>(set));
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        at = e == std::string::npos ? all.size() : e + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '.') out += dots + line.substr(line.find_first_not_of('.')) + "\n";
        else out += line + tag + "\n";
    }
    return out;
}

void append(HTEXT list, const std::string& s) {
    if (!list || s.empty()) return;
    text_gotoend(list);
    text_insert(list, s.data(), TI_BYTES | uint32_t(s.size()));
}

}  // namespace

// temporary: built by ui/propcat.cpp
HTEXT prop_settings_text() {
    HTEXT t = text_new();
    if (t) t->kind = 2;
    return t;
}

// temporary: built by ui/propcat.cpp
HTEXT prop_settings_target(HTEXT list) {
    HTEXT old = g_target;
    g_target = list;
    return old;
}

// temporary: built by ui/propcat.cpp — the twelve page headings, every item on the first page.
void prop_settings_build_pages(HVIEW, HTEXT style_set, HTEXT type_set, HTEXT env_set, HTEXT extra_set, int flags) {
    static const char* const kMain[] = {
        "\x8A\xEE\x96{(&1)", "\x83t\x83H\x83\x93\x83g(&2)", "\x83X\x83^\x83" "C\x83\x8B(&3)",
        "\x95\xB6\x8E\x9A\x83X\x83^\x83" "C\x83\x8B(&4)", "\x92i\x97\x8E\x83X\x83^\x83" "C\x83\x8B(&5)",
        "\x8C\xA9\x8Fo\x83X\x83^\x83" "C\x83\x8B(&6)", "\x83" "A\x83" "E\x83g\x83\x89\x83" "C\x83\x93(&7)",
        "\x90" "F\x95\xAA\x82\xAF(&8)", "\x93\xFC\x97\xCD(&9)", "\x83t\x83" "@\x83" "C\x83\x8B(&0)",
        "\x83" "E\x83" "B\x83\x93\x83h\x83" "E(&A)", "\x83" "C\x83\x93\x83^\x81[\x83t\x83" "F\x81[\x83X(&B)"};
    const int pages = (flags & 8) ? 1 : 12;
    for (int i = 0; i < pages; i++) {
        std::string s = std::string("..") + kMain[i] + "\n";
        if (i == 0) {
            if (flags & 8) {
                s += tagged_items(env_set, "...");
            } else {
                for (HTEXT set : {extra_set ? extra_set : style_set, type_set, env_set}) s += tagged_items(set, "...");
            }
        }
        append(g_target, s);
    }
}

// temporary: built by ui/propcat.cpp — each set's items under its name, in key order.
void prop_settings_build_list(HTEXT list, HTEXT work) {
    for (uint32_t key = 33857451; key <= 33857460; key++) {
        HTEXT set = rec_gethtext(work, key);
        if (!set) continue;
        const char* name = tobj_getstr(set, CFGSET_TITLE);
        char sel[96];
        std::snprintf(sel, sizeof sel, "msgsel\t%u\t\x83X\x83^\x83" "C\x83\x8B(&L)\tprp:%p\n",
                      unsigned(tobj_getint(set, CFGSET_KIND)), static_cast<void*>(set));
        append(list, std::string(".") + (name ? name : "") + "\n" + sel + tagged_items(set, ".."));
    }
}

// temporary: built by ui/propmaint.cpp
void prop_settings_cmd(HVIEW, uint32_t) {}

// temporary: built by ui/propmaint.cpp
void prop_settings_apply_record(HVIEW, HTEXT, HTEXT) {}

// temporary: built by ui/propmaint.cpp — the set of the first line that names one of the kind.
HTEXT prop_settings_find_set(HVIEW list, uint32_t kind) {
    const std::string all = contents(list ? list->text : nullptr);
    for (size_t at = all.find("prp:"); at != std::string::npos; at = all.find("prp:", at + 4)) {
        void* p = nullptr;
        if (std::sscanf(all.c_str() + at + 4, "%p", &p) != 1 || !p) continue;
        HTEXT set = static_cast<HTEXT>(p);
        if (text_islive(set) && uint32_t(tobj_getint(set, CFGSET_KIND)) == kind) return set;
    }
    return nullptr;
}

// temporary: built by ui/propmaint.cpp — no class callbacks; a change of a view-style,
// print-layout or paragraph item schedules the live preview.
int64_t prop_settings_dispatch(HWND w, uint32_t msg, uint64_t wparam, int64_t) {
    HVIEW v = w ? w->view : nullptr;
    if (!v || msg != WM_PROPCMD || uint32_t(wparam) != PROPEV_CHANGED) return 0;
    HTEXT set = HTEXT(const_cast<void*>(prop_cur_text(v, PROPK_RECORD)));
    const uint32_t kind = set && text_islive(set) ? uint32_t(tobj_getint(set, CFGSET_KIND)) : 0;
    if (kind == CFGKIND_VIEW || kind == CFGKIND_PRINT || kind == CFGKIND_PARA) SetTimer(w, 99, 300);
    return 0;
}

// temporary: built by ui/propmaint.cpp — the current records take the list's values.
HTEXT prop_settings_record_copy(HVIEW list, HTEXT set, HVIEW view, HTEXT base) {
    if (!view || !set) return nullptr;
    prop_store_all(list);
    HTEXT from = base ? base : prop_current_record(set);
    return from ? text_dup(from) : nullptr;
}

// temporary: built by ui/propmaint.cpp — a modified record goes into the set's file.
int prop_settings_save_set(HTEXT set, HTEXT) {
    HTEXT r = prop_current_record(set);
    if (!r || !r->modified) return 1;
    if (uint32_t(tobj_getint(set, CFGSET_KIND)) == CFGKIND_ENV) return 1;
    if (HTEXT list = cfg_set_records(set, 1)) {
        rec_store(list, r);
        if (list->modified) cfg_records_save(list);
    }
    return 1;
}

// temporary: built by ui/propmaint.cpp
void prop_settings_embed_all(HVIEW, HTEXT, HTEXT, HTEXT, HTEXT, HTEXT, HTEXT, HTEXT) {}

// temporary: built by ui/propmaint.cpp
void prop_clear_styles(HTEXT, uint32_t, HVIEW) {}
