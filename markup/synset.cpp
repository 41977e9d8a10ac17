#include "markup/synset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "markup/mdroads.h"
#include "markup/syncolor.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "markup/syntype.h"
#include "markup/styleview.h"
#include "settings/cfgedit.h"
#include "settings/cfgres.h"
#include "settings/cfglist.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "edit/vload.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/linebreak.h"
#include "view/view_undo.h"

namespace {

constexpr uint32_t OPT_FIXEDSTYLES = 0x4000;
constexpr uint32_t TYPE_COLORSET = 5754798;  // the text type's colour-rule set
constexpr uint32_t SETQ_CHOSEN = 707;        // the record ID the edit dialog ended on
constexpr intptr_t DLG_LIST = 788178677;     // the edit dialog asked for the list
constexpr intptr_t DLG_SAVEAS = 1151569927;  // the edit dialog saved under a new ID

struct EXTMAP {
    uint32_t ext, language;
};
const EXTMAP EXTENSIONS[] = {
    {3, 3},           {4480, 3},         {8, 8},           {22, 1339509859}, {379, 379},
    {588, 753636},    {4149, 753636},    {650, 867121},    {1993, 1993},     {2647, 3430839},
    {2648, 2648},     {4591, 4591},      {8334, 300044},   {11068, 11068},   {11101, 399648},
    {399648, 399648}, {32312352, 399648}, {12177, 12177},  {20791, 970028832}, {21040, 21040},
    {21448, 21448},   {25248, 25248},    {26124, 26124},   {28603, 30500},   {30500, 30500},
    {28804, 1036956}, {1036956, 1036956}, {31584, 31584},  {468649, 468649}, {572236, 572236},
    {631278, 631278}, {867121, 867121},  {32997692, 32997692},
};

bool is_null(const RECID& id) { return !(id.a | id.b | id.c | id.d); }

// The identifier packed from the letters and digits after the extension's ".".
uint32_t ext_id(const char* ext) {
    char buf[8];
    int n = 0;
    for (const char* p = ext + 1; *p && n < 7 && (chr_class[static_cast<unsigned char>(*p)] & CHR_ALNUM); p++) buf[n++] = *p;
    if (n == 0 || n > 6) return 0;
    buf[n] = 0;
    return id_pack(buf);
}

// A rule text: an empty line, then the rule lines.
HTEXT rule_text() {
    HTEXT t = text_new();
    if (t) text_addnl(t);
    return t;
}

// The rules of a list view of mode 2.
void list_rules(HTEXT t) {
    syn_write_rule(t, COLSTY_STRING, 0x000080, RULE_QUOTED, "\"", "\"", 0, SYNW_INC | SYNW_ESCBS);
    syn_write_rule(t, COLSTY_KEYWORD, 0x008000, RULE_KEYWORDS,
                   "if else elseif endif for while do include class new switch case default global var", nullptr, 0, 0);
    syn_write_rule(t, COLSTY_KEYWORD, 0x008000, RULE_TEX, nullptr, nullptr, 3, 0);
    syn_write_rule(t, COLSTY_TAG, 0x808040, RULE_HTML_TAG, nullptr, nullptr, 0, 0);
    syn_write_rule(t, COLSTY_ATTRIBUTE, 0x800080, RULE_HTML_ATTR, nullptr, nullptr, 0, 0);
    syn_write_rule(t, COLSTY_NUMBER, 0x000080, RULE_REGEX, "0x[0-9a-fA-F]+", nullptr, 0, 0);
    syn_write_rule(t, COLSTY_NUMBER, 0x000080, RULE_REGEX, "<(\\d+)>", nullptr, 0, 0);
}

bool has_scheme(const char* s) {
    for (const char* sc : {"file://", "qk://", "qkcfg://", "icloud://"})
        if (strncmp(s, sc, strlen(sc)) == 0) return true;
    return false;
}

uint32_t class_of(const char* p) {
    uint32_t code = text_chrcode(p);
    if (code == 0x8183) return 43786720;  // "＜"
    if (code == 0x8184) return 43786721;  // "＞"
    return layout_char_class(code);
}

// An emphasis list: bracket pairs become quoted rules, the rest one word or symbol list.
void emphasis_rules(HTEXT t, const char* v, uint32_t col, uint32_t atr) {
    std::string words, word;
    bool symbols = false;
    auto end_word = [&] {
        if (word.empty()) return;
        if (!words.empty()) words += ' ';
        words += word;
        word.clear();
    };
    for (const char* p = v; *p;) {
        int k = text_chrlen(p);
        if (k <= 0) k = 1;
        const char* nx = p + k;
        uint32_t cls = class_of(p);
        if (*nx) {
            uint32_t ncls = class_of(nx);
            int nk = text_chrlen(nx);
            if (nk <= 0) nk = 1;
            if ((k == 1 && cls == 116704 && nk == 1 && ncls == 116705) || (cls == 43786720 && ncls == 43786721)) {
                std::string s1(p, static_cast<size_t>(k)), s2(nx, static_cast<size_t>(nk));
                syn_write_rule(t, 0, col, RULE_QUOTED, s1.c_str(), s2.c_str(), atr, SYNW_INC);
                p = nx + nk;
                continue;
            }
        }
        if (*p == ' ' || cls == 1604781185) {
            end_word();
        } else {
            for (int i = 0; i < k; i++) {
                unsigned char c = static_cast<unsigned char>(p[i]);
                if (k > 1 || !((chr_class[c] & CHR_ALNUM) || c == '$' || c == '_')) symbols = true;
            }
            word.append(p, static_cast<size_t>(k));
        }
        p = nx;
    }
    end_word();
    if (!words.empty()) syn_write_rule(t, 0, col, symbols ? RULE_SYMBOLS : RULE_KEYWORDS, words.c_str(), nullptr, atr, 0);
}

// The rules of a view in print layout, from its display settings.
void print_rules(HVIEW v, HTEXT t) {
    HTEXT disp = style_view_settings(v);
    syn_write_rule(t, COLSTY_HIGHLIGHT, 0x0080FF, RULE_HIGHLIGHT, nullptr, nullptr, 3, 0);
    syn_write_rule(t, 0, v->tagcolor, RULE_MARKUP, nullptr, nullptr, 0, 0);
    if (!disp) return;
    if (rec_getint(disp, 5754966) & 1) syn_write_rule(t, COLSTY_LINK, 0x804000, RULE_URL, nullptr, nullptr, 2, 0);
    struct QUOTE {
        uint32_t key, exprkey, colsty;
        const char* expr;
    };
    const QUOTE quotes[] = {{27737178, 1183312986, COLSTY_COMMENT2, "^[>＞]"}, {27737185, 1183312993, COLSTY_COMMENT, "^[#＃]"}};
    for (const QUOTE& q : quotes) {
        int32_t mode = rec_getint(disp, q.key);
        std::string expr;
        if (mode == 1) {
            expr = cfg_u8(q.expr);
        } else if (mode == 2) {
            char* e = rec_getdup(disp, q.exprkey);
            if (e) expr.assign(e, strcspn(e, "\t\r\n"));
            free(e);
        }
        if (!expr.empty()) syn_write_rule(t, q.colsty, 0, RULE_REGEX_TO_EOL, expr.c_str(), nullptr, 0, SYNW_INC);
    }
    for (uint32_t i = 0; i < 5; i++) {
        char* e = rec_getdup(disp, 32870008 + i);
        std::string value = e ? std::string(e, strcspn(e, "\r\n")) : std::string();
        free(e);
        if (value.empty()) continue;
        // The emphasis colours of the display preferences are not kept yet: role 0, colour 0.
        if (has_scheme(value.c_str())) syn_write_rule(t, 0, 0, RULE_SYMBOLS, value.c_str(), nullptr, 0, 0);
        else emphasis_rules(t, value.c_str(), 0, 0);
    }
}

std::map<HVIEW, int>& builds() {
    static std::map<HVIEW, int> m;
    return m;
}

void set_rules(HVIEW v, COLORRULE* rules) {
    v->rules = rules;
    v->currules = rules;
}

void free_fences(HVIEW v) {
    delete v->fencemap;
    v->fencemap = nullptr;
    if (!v->codeblocks) return;
    int64_t n = text_len(v->codeblocks) / static_cast<int64_t>(sizeof(SYNFENCE));
    const char* p = text_cstr(v->codeblocks);
    for (int64_t i = 0; i < n; i++) {
        SYNFENCE f;
        memcpy(&f, p + i * static_cast<int64_t>(sizeof f), sizeof f);
        syn_rules_free(f.rules);
    }
    text_free(v->codeblocks);
    v->codeblocks = nullptr;
}

}  // namespace

RECID* syn_auto_id(RECID* out) {
    *out = RECID{0, 0, REC_IDSPECIAL, CFGSET_AUTO};
    return out;
}

int64_t syn_ext_language(uint32_t extid) {
    for (const EXTMAP& e : EXTENSIONS)
        if (e.ext == extid) return e.language;
    return -1;
}

int syn_applies(HVIEW v) {
    if (!v) return 0;
    // Image views, hex views and list-source views show no text to colour.
    if ((v->layoutstate & 0x18) || v->hexbytes || v->listsrc) return 0;
    if ((v->listflags & SYNL_MODE) == 2 && (cfg_prefs.rsvf & 0x200)) return 1;
    switch (static_cast<uint32_t>(v->kind)) {
    case 0: case 238808: case 257044003: case 1345636102: return 1;
    default: break;
    }
    return (v->colorflags & SYNF_HLMODE) && !(v->colorflags & SYNF_FILTER) ? 1 : 0;
}

RECID* syn_rule_set_id(HVIEW v, RECID* out, const char* ext) {
    if (!out) return nullptr;
    RECID autoid, std;
    syn_auto_id(&autoid);
    cfg_std_recid_kind(CFGKIND_COLOR, &std);
    RECID id{};
    if (ext) {
        HTEXT types = cfg_set_open(CFGKIND_FILE);
        // Only a text type that names the extension counts: for any other extension the
        // extension itself decides below.
        HTEXT type = cfg_rec_get(types, ext, CFGGET_EXT | CFGGET_NOSTD);
        if (type) rec_getrecid(type, TYPE_COLORSET, &id);
        text_free(type);
        text_free(types);
        if (is_null(id) || rec_idcmp(&id, &std) == 0) id = autoid;
    } else {
        cfg_style_id(v, CFGKIND_COLOR, &id);
    }
    if (rec_idcmp(&id, &autoid) != 0) {
        *out = id;
        return out;
    }
    const char* e = ext;
    if (!e) {
        e = v && v->text ? vcmd_text_ext(v->text) : nullptr;
        if (!e || !*e) e = ".txt";
    }
    uint32_t language = 0;
    if (e[0] == '.') {
        uint32_t x = ext_id(e);
        int64_t l = syn_ext_language(x);
        language = l >= 0 ? static_cast<uint32_t>(l) : ext ? x : 0;
    }
    return syn_type_id(out, language);
}

void syn_reset(HVIEW v) {
    if (!v) return;
    v->colorstart = 0;
    v->colorflags &= static_cast<uint16_t>(~(SYNF_PREPROC | SYNF_HILITE | SYNF_MARKUP));
    v->conddepth = 0;
    v->condrow = 0;
    syn_highlight_free(v);
    syn_rules_free(v->rules);
    v->rules = nullptr;
    free_fences(v);
    v->currules = nullptr;
}

namespace {

bool is_markdown(HTEXT t) { return t && (t->dockind == 14 || t->dockind == 22); }
bool holds_code_blocks(HTEXT t) { return t && (is_markdown(t) || t->dockind == 21); }

// The fence language of a Markdown line. A kind-22 text keeps no block structure of its lines,
// so its fenced blocks come from one scan of the text, made again after each edit.
uint32_t fence_language(HVIEW v, int64_t linestart) {
    HTEXT t = v->text;
    const int64_t log = text_logpos(t, linestart);
    if (t->dockind != 22) {
        const LINEREC* attrs = text_road_or<LINEREC*>(nullptr, md_roads.line_attrs, t, text_linenum(t, log));
        return attrs ? text_road_or(0u, md_roads.fence_kind_at, t, attrs) : 0;
    }
    SYNFENCEMAP*& m = v->fencemap;
    if (!m) m = new SYNFENCEMAP{};
    if (m->text != t || m->modcount != t->modcount || m->len != text_len(t)) {
        m->text = t;
        m->modcount = t->modcount;
        m->len = text_len(t);
        m->blocks.clear();
        text_road(md_roads.fence_blocks, text_range_string(t, 0, m->len), &m->blocks);
    }
    auto it = std::upper_bound(m->blocks.begin(), m->blocks.end(), log,
                               [](int64_t x, const MDFENCEBLOCK& b) { return x < b.start; });
    if (it == m->blocks.begin()) return 0;
    --it;
    return log < it->end ? it->kind : 0;
}

}  // namespace

void syn_clear_line_states(HVIEW v) {
    if (!v) return;
    v->colorstart = 0;
    v->condrow = 0;
    int64_t n = view_line_total(v);
    for (int64_t i = 1; i <= n; i++) syn_line_clear(view_line(v, i, 0));
}

void syn_load_set(HVIEW v, const RECID* id) {
    if (!v) return;
    syn_rules_free(v->rules);
    set_rules(v, nullptr);
    v->colorflags &= static_cast<uint16_t>(~(SYNF_PREPROC | SYNF_HILITE | SYNF_MARKUP));
    text_free(v->ruleset);
    v->ruleset = nullptr;
    // Markdown and J-texts hold code blocks coloured by their own language's rules.
    const bool blocks = holds_code_blocks(v->text);
    v->colorflags = static_cast<uint16_t>(blocks ? v->colorflags | SYNF_PERLINE : v->colorflags & ~SYNF_PERLINE);
    if (!id || is_null(*id)) return;
    HTEXT set = cfg_set_open_view(CFGKIND_COLOR, v);
    HTEXT rec = cfg_rec_get(set, id, 0);
    text_free(set);
    if (rec && rec_bodypos(rec) >= 0) {
        set_rules(v, syn_parse_rules(v, rec));
        syn_clear_line_states(v);
    } else {
        win_trace_show("%s\n", cfg_u8("色分け設定が読み込めません").c_str());
    }
    v->ruleset = rec;
}

int syn_build_rules_count(HVIEW v) {
    auto it = builds().find(v);
    return it == builds().end() ? 0 : it->second;
}

void syn_build_rules_clear() { builds().clear(); }

void syn_build_rules(HVIEW v) {
    if (!v) return;
    builds()[v]++;
    syn_reset(v);
    text_free(v->ruleset);
    v->ruleset = nullptr;
    if (v->hexbytes) {
        syn_load_set(v, nullptr);
        return;
    }
    if (!syn_applies(v) || !v->coloring) return;
    HTEXT t = nullptr;
    if ((v->listflags & SYNL_MODE) == 2) {
        t = rule_text();
        if (t) list_rules(t);
    } else if (!v->printlayout && !v->pagelayout) {
        RECID id;
        syn_load_set(v, syn_rule_set_id(v, &id, nullptr));
        return;
    } else {
        t = rule_text();
        if (t) print_rules(v, t);
    }
    if (!t) return;
    set_rules(v, syn_parse_rules(v, t));
    v->ruleset = t;
    syn_clear_line_states(v);
}

void syn_set_color_set(HVIEW v, const RECID* id) {
    if (!v || !id) return;
    if (v->options1 & OPT_FIXEDSTYLES) {
        syn_load_set(v, id);
        return;
    }
    RECID chosen = *id;
    cfg_style_set(v, CFGKIND_COLOR, &chosen);
    syn_reset(v);
    text_free(v->ruleset);
    v->ruleset = nullptr;
    syn_build_rules(v);
    if (is_null(*id)) syn_clear_line_states(v);
}

int syn_choose_set(HVIEW v, int direct) {
    if (!v) return 0;
    RECID id{};
    if (v->ruleset) rec_getmsgid(v->ruleset, nullptr, &id);
    HTEXT set = cfg_set_open_view(CFGKIND_COLOR, v);
    intptr_t answer = 0;
    bool list = direct != 0;
    if (!direct) {
        HTEXT rec = cfg_rec_get(set, &id, CFGGET_NOSTD);
        if (!rec) {
            list = true;
        } else {
            answer = cfg_edit_dialog(set, rec, 32);
            if (answer == DLG_LIST) list = true;
            else if (answer == DLG_SAVEAS) rec_getrecid(set, SETQ_CHOSEN, &id);
        }
        text_free(rec);
    }
    if (list) answer = cfg_list_dialog(set, &id, 0);
    text_free(set);
    if (!answer) return 0;
    syn_set_color_set(v, &id);
    view_redraw(v);
    return 1;
}

HTEXT syn_view_set_record(HVIEW v) {
    if (!v || !v->ruleset) return nullptr;
    RECID id{};
    if (!rec_getmsgid(v->ruleset, nullptr, &id)) return text_dup(v->ruleset);
    HTEXT set = cfg_set_open_view(CFGKIND_COLOR, v);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    text_free(set);
    return rec ? rec : text_dup(v->ruleset);
}

HTEXT view_style_record(HVIEW v) { return syn_view_set_record(v); }

COLORRULE* syn_line_rules(HVIEW v, int64_t linestart) {
    if (!v || !v->rules || !v->text || !v->text->buf) return nullptr;
    if (!(v->colorflags & SYNF_PERLINE)) return v->rules;
    COLORRULE* list = v->rules;
    if (is_markdown(v->text)) {
        if (uint32_t lang = fence_language(v, linestart)) {
            char name[16] = ".";
            id_name(lang, name + 1);
            list = syn_fence_rules(v, name);
        }
    }
    v->currules = list;
    return list;
}

COLORRULE* syn_fence_rules(HVIEW v, const char* name) {
    if (!v || !name) return nullptr;
    if (v->codeblocks) {
        int64_t n = text_len(v->codeblocks) / static_cast<int64_t>(sizeof(SYNFENCE));
        const char* p = text_cstr(v->codeblocks);
        for (int64_t i = 0; i < n; i++) {
            SYNFENCE f;
            memcpy(&f, p + i * static_cast<int64_t>(sizeof f), sizeof f);
            if (strcmp(f.name, name) == 0) return f.rules;
        }
    }
    RECID id;
    syn_rule_set_id(v, &id, name);
    if (is_null(id)) return nullptr;
    HTEXT set = cfg_set_open_view(CFGKIND_COLOR, v);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    text_free(set);
    COLORRULE* rules = rec ? syn_parse_rules(v, rec) : nullptr;
    text_free(rec);
    if (!rules) return nullptr;
    if (!v->codeblocks) {
        v->codeblocks = text_new();
        if (!v->codeblocks) {
            syn_rules_free(rules);
            return nullptr;
        }
        text_setrecsize(v->codeblocks, sizeof(SYNFENCE));
    }
    SYNFENCE f{};
    strncpy(f.name, name, sizeof f.name - 1);
    f.id = id;
    f.rules = rules;
    text_gotoend(v->codeblocks);
    if (text_addbytes(v->codeblocks, &f, sizeof f) != static_cast<int64_t>(sizeof f)) {
        syn_rules_free(rules);
        return nullptr;
    }
    return rules;
}
