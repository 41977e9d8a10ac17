// Text-type assignment and the compiled style: choosing a text's type, compiling it into
// the style, the option fields and the text kind, and choosing a view's type by command.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/caret.h"
#include "markup/htmlroads.h"
#include "view/imeroads.h"
#include "frame/app.h"
#include "frame/appcmd.h"
#include "view/ovw.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/textstyle.h"
#include "markup/headrule.h"
#include "markup/re.h"
#include "view/smartroads.h"
#include "settings/cfg.h"
#include "settings/cfglist.h"
#include "settings/cfgedit.h"
#include "settings/cfgres.h"
#include "frame/sidepane.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/view.h"
#include "view/redraw.h"
#include "view/viewapply.h"

namespace {

// Notations, heading modes and languages that compilation tells apart.
enum : uint32_t {
    N_JIS = 854,
    N_BRACKET = 86893561,
    N_KAKUYOMU = 514929,
    N_JTEXT = 17736644,
    N_BRACKETLINKS = 22451,
    N_MARKDOWN = 788594126,
    N_MARKDOWN_STORED = 472,
    N_TEX = 26124,
    N_2918 = 2918,
    N_NOSTYLE = 658695,
    N_SYNTAX3 = 26400,
    H_PATTERNS = 1,
    H_HTML = 399648,
    H_MARKDOWN2 = 612335,
    H_32059657 = 32059657,
};

// Keys of the type read here.
enum : uint32_t {
    K_SPECIALVALUE = 5316,
    K_DISPMODE = 87645926,
    K_DEFINITIONS = 183642608,
    K_MDDIALECT = 793744853,
    K_BULLETS = 5414060,
    K_LAYOUT = 87622753,
    K_VIEWOPT2 = 87621915,
};

// Fields of the sets and dialog results.
enum : uint32_t {
    F_EXT = 7364,
    F_PICKED = 707,
    F_RECID = 17176,
    R_PICKED = 1151569927,
    R_TOLIST = 788178677,
};

constexpr uint32_t OPT_FIXEDSTYLES = 0x4000;  // view options1: the type cannot be changed
constexpr int CONTENT_LINES = 50;

// Runtime bits of preference 25947726; the load stores bits 0 and 4 inverted.
constexpr uint32_t OPENF_BRACKET_OK = 0x01;
constexpr uint32_t OPENF_SCREENPLAY = 0x02;
constexpr uint32_t OPENF_TEXT_ALWAYS = 0x10;

struct STRINGS {
    std::string jisname, bracketname, playname, bullets, symbols, jismark, open, close, wide;
    STRINGS()
        : jisname(cfg_u8("JISテキスト")),
          bracketname(cfg_u8("青空文庫テキスト")),
          playname(cfg_u8("脚本")),
          bullets(cfg_u8("・◇◆□■●○◎☆★※§")),
          symbols(cfg_u8("【テキスト中に現れる記号について】")),
          jismark(cfg_u8("＿∥.tag.jis∥＿")),
          open(cfg_u8("「")),
          close(cfg_u8("」")),
          wide(cfg_u8("　")) {}
};
const STRINGS& strings() {
    static const STRINGS s;
    return s;
}

// The rule table: open key and close key (0 none).
struct RULEROW {
    uint32_t open, close;
};
constexpr RULEROW RULE_ROWS[STYLE_MAXRULES] = {
    {136, 2238976252u}, {137, 2238976253u}, {138, 2238976254u}, {139, 2238976255u}, {140, 2238976256u},
    {141, 2238976257u}, {142, 2238976258u}, {143, 2238976259u}, {144, 2238976260u}, {2, 2238976118u},
    {9, 2238976125u},   {21, 2238976137u},  {25382, 2239001498u}, {25396, 2239001512u}, {STYLE_COLBREAK, 0},
    {STYLE_MARKER_A, 0}, {STYLE_MARKER_B, 0},
};
static_assert(2238976252u == 136u + 2238976116u && 2239001512u == 25396u + 2238976116u, "close kinds of the open keys");

bool is_region(uint32_t key) { return key >= 136 && key <= 144; }

bool alnum(uint8_t c) { return chr_class[c] & CHR_ALNUM; }

// Length of the first field of a rule string (up to TAB, CR, LF or its end).
size_t field_len(const char* s) {
    size_t n = 0;
    while (s[n] && s[n] != '\t' && s[n] != '\r' && s[n] != '\n') n++;
    return n;
}

// The first field of the type's string under key, or null when missing or empty.
const char* rule_string(HTEXT type, uint32_t key, size_t* n) {
    const char* s = key ? rec_gettext(type, key) : nullptr;
    *n = s ? field_len(s) : 0;
    return *n ? s : nullptr;
}

char* dupn(const char* s, size_t n) {
    char* d = static_cast<char*>(malloc(n + 1));
    if (!d) return nullptr;
    memcpy(d, s, n);
    d[n] = 0;
    return d;
}

// The last character of s (n bytes), walking whole characters.
const char* last_char(const char* s, size_t n) {
    const char* last = s;
    for (const char* q = s; q < s + n;) {
        last = q;
        int w = code_charlen(q);
        q += w > 0 ? w : 1;
    }
    return last;
}

bool ext_is(const char* e, const char* want) { return e && str_icmp(e, want) == 0; }

RECID msgid_of(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

// ---- The content test ----

// One line of a text read in place: lines lie in one storage run, except a long line the
// gap splits, which is copied.
struct LINEREADER {
    HTEXT t;
    int64_t pos, end;
    std::string joined;

    // The next line without its line break; false at the end.
    bool next(const char** p, int64_t* n) {
        if (pos >= end) return false;
        int64_t phys = text_physpos(t, pos);
        int64_t runend = phys < int64_t(t->gapstart) ? int64_t(t->gapstart) : int64_t(t->buffsize);
        int64_t runlen = std::min<int64_t>(runend - phys, end - pos);
        const char* b = t->buf + phys;
        const char* lf = static_cast<const char*>(memchr(b, '\n', size_t(runlen)));
        int64_t len;
        if (lf) {
            len = lf - b;
            pos += len + 1;
            *p = b;
        } else if (pos + runlen >= end) {
            len = runlen;
            pos = end;
            *p = b;
        } else {
            // The gap splits this line: join both parts.
            joined.assign(b, size_t(runlen));
            const char* b2 = t->buf + t->gapend;
            int64_t rest = std::min<int64_t>(int64_t(t->buffsize - t->gapend), end - pos - runlen);
            const char* lf2 = static_cast<const char*>(memchr(b2, '\n', size_t(rest)));
            int64_t take = lf2 ? lf2 - b2 : rest;
            joined.append(b2, size_t(take));
            pos += runlen + take + (lf2 ? 1 : 0);
            *p = joined.data();
            len = int64_t(joined.size());
        }
        if (len > 0 && (*p)[len - 1] == '\r') len--;
        *n = len;
        return true;
    }
};

bool starts_with(const char* p, int64_t n, const std::string& s) {
    return n >= int64_t(s.size()) && memcmp(p, s.data(), s.size()) == 0;
}

// ---- Compilation ----

// Counting weights from the seven digits of key 4179, in half characters.
void set_weights(HTEXT t, uint32_t v) {
    auto d = [v](int i) { return (v >> (4 * i)) & 0xF; };
    uint8_t* w = t->weights;
    w[0] = d(1) ? 1 : 2;
    w[1] = d(0) ? 2 : 4;
    w[2] = d(2) == 0 ? 2 : d(2) == 2 ? 0 : 4;
    w[3] = d(5) ? 2 : 0;
    w[4] = d(4) ? w[0] : 0;
    w[5] = d(3) ? w[1] : 0;
    w[6] = d(6) ? 4 : 2;
}

void copy_options(HTEXT t, HTEXT type) {
    auto get = [type](uint32_t key) { return uint32_t(rec_getint(type, key)); };
    t->typeopt2 = get(214159469) & 3;
    int32_t indent = rec_getint(type, TYPE_AUTOINDENT);
    t->autoindent = uint32_t(indent == TYPE_AUTOINDENT_OLD4 ? 4 : indent) & 7;
    t->indentspaces = get(1211121651) & 1;
    t->evflag = get(492179492) & 1;
    t->cmdflag = get(214161846) & 1;
    t->trimtrail = get(5946486) & 1;
    t->tabtospace = get(5975260) & 1;
    t->kanaconv = get(5553865) & 3;
    t->mdopts = (get(793506534) >> 16) & 3;
    set_weights(t, get(4179));
    uint32_t undo = get(1277210639);
    t->b48 = undo & 1;
    t->undorecord = (undo & 2) ? 0 : 1;
    t->headopt = (get(492179382) >> 1) & 1;
    uint32_t eol = get(10595238);
    t->typeopt = eol & 3;
    t->eolextra = (eol >> 4) & 1;
    // The first view's own choice of completion options wins over the type's; bit 29 of the
    // word is the middle-match choice completion stores there.
    HTEXT choice = t->view ? t->view->stylechoice : nullptr;
    bool own = choice && rec_has(choice, QIN_COMPLETION);
    const uint32_t completion = uint32_t(rec_getint(own ? choice : type, QIN_COMPLETION));
    t->complopts = uint16_t(completion);
    t->qinmid = (completion & QIN_MIDBIT) ? 1 : 0;
    t->complset = own || rec_has(type, QIN_COMPLETION);
    uint32_t html = get(517944354);
    t->htmlopts = ((html >> 12) & 1) | (((html >> 16) & 1) << 1) | (((html >> 20) & 1) << 2);
    t->inputconv = uint16_t(get(1410));
}

void set_dialect(TEXTSTYLE* s, uint32_t dialect) {
    if (s) s->flags = (s->flags & ~STYLEF_MDDIALECT) | ((dialect & 3) << STYLEF_MDDIALECT_SHIFT);
}

// The text kind by language, heading mode, notation and extension; true when the
// Markdown branch took it (compilation ends there).
bool set_text_kind(HTEXT t, HTEXT type, int32_t h) {
    const uint32_t lang = uint32_t(rec_getint(type, TYPE_LANGUAGE));
    const uint32_t note = uint32_t(rec_getint(type, TYPE_NOTATION));
    const uint32_t head = uint32_t(h);
    static const struct {
        uint32_t lang;
        uint8_t kind;
    } LANGS[] = {{3, 13}, {127, 20}, {379, 17}, {21040, 18}, {468649, 19}};
    for (auto& l : LANGS)
        if (lang == l.lang) return t->dockind = l.kind, false;
    if (head == H_HTML) return t->dockind = 1, false;
    if (head == N_MARKDOWN || head == H_MARKDOWN2) {
        t->dockind = note == N_MARKDOWN_STORED ? 14 : 22;
        t->mdvariant = head == H_MARKDOWN2;
        t->mddialect = uint32_t(rec_getint(type, K_MDDIALECT)) == 439324022u ? 1 : 2;
        set_dialect(t->style, t->mddialect);
        return true;
    }
    if (head == H_32059657) return t->dockind = 16, false;
    static const struct {
        uint32_t note;
        uint8_t kind;
    } NOTES[] = {{N_TEX, 5}, {N_MARKDOWN, 14}, {N_JTEXT, 21}, {N_2918, 6}, {N_NOSTYLE, 7}};
    for (auto& n : NOTES)
        if (note == n.note) return t->dockind = n.kind, false;
    const char* name = tobj_getstr(t, TP_NAME);
    const char* e = name ? path_ext(name) : nullptr;
    if (!e || !*e) return false;
    static const struct {
        const char* ext;
        uint8_t kind;
    } EXTS[] = {{".pdf", 9}, {".bk", 12}, {".zip", 10}, {".epub", 11}, {".css", 15}};
    if (style_is_image_ext(e)) return t->dockind = 4, false;
    for (auto& x : EXTS)
        if (ext_is(e, x.ext)) return t->dockind = x.kind, false;
    if (style_is_binary_ext(e)) t->dockind = 3;
    return false;
}

// A built-in tagged type of type modes 1 and 3.
HTEXT builtin_type(uint32_t notation) {
    HTEXT r = rec_new();
    if (!r) return nullptr;
    rec_setint(r, TYPE_NOTATION, int32_t(notation));
    rec_setint(r, K_DISPMODE, 3);
    rec_setint(r, K_LAYOUT, 1);
    rec_setint(r, K_VIEWOPT2, 1);
    rec_settextnew(r, K_BULLETS, strings().bullets.c_str());
    rec_setint(r, TYPE_QUOTEDLINKS, 1);
    return r;
}

HTEXT file_set(HVIEW view) { return cfg_set_open_view(CFGKIND_FILE, view); }

// The path of the converted copy: beside the text, or in the document folder, with the
// chosen type's extension.
std::string convert_path(HTEXT t, const char* ext) {
    std::string path;
    const bool infolder = t->mailmode || !t->hasname || !t->filename || app_derived_in_doc_folder();
    if (infolder) {
        HTEXT folder = cfg_doc_folder();
        if (folder) path.assign(text_cstr(folder), size_t(text_len(folder)));
        text_free(folder);
        if (path.empty() || path.back() != '/') path += '/';
        if (t->filename && !t->mailmode) {
            const char* base = path_filename(t->filename);
            if (base) path += base;
        }
    } else {
        path = t->filename;
    }
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += ext_is(ext, ".pdf") ? ".txt.pdf" : (ext ? ext : "");
    return path;
}

intptr_t launch_convert(HTEXT t, HTEXT result) {
    const char* ext = rec_gettext(result, F_EXT);
    const char* id = rec_gettext(result, F_RECID);
    std::string path = convert_path(t, ext);
    HTEXT cmd = text_newf("-base.es(\"%es\") -tag(\"%cs\")", path.c_str(), id ? id : "");
    if (!cmd) return 0;
    std::string line(text_cstr(cmd), size_t(text_len(cmd)));
    text_free(cmd);
    if (ext_is(ext, ".pdf")) {
        // The switch is the identifier's name, spelled in lower case.
        HTEXT sw = text_newf("%id", 974460359u);
        std::string name = sw ? std::string(text_cstr(sw), size_t(text_len(sw))) : std::string();
        text_free(sw);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        line += " -" + name;
    }
    if (ext_is(ext, ".text")) line += " -jtext";
    line += " -clnul";
    app_run_cmdline(line.c_str());
    return 1;
}

}  // namespace

// ---- Assignment ----

void style_detach(HTEXT t) {
    if (!t) return;
    HTEXT type = t->texttype;
    t->texttype = nullptr;
    text_free(type);
    outline_free_patterns(t);
    style_free(t->style);
    t->style = nullptr;
}

int style_assign(HTEXT t, const RECID* id, HVIEW view) {
    if (!t) return 0;
    style_detach(t);
    t->explicittype = 0;
    t->imevalid = 0;
    if (t->typemode == 2) return 0;
    if (t->typemode == 1 || t->typemode == 3) {
        t->texttype = builtin_type(t->typemode == 3 ? N_JIS : N_BRACKETLINKS);
    } else {
        HTEXT set = file_set(view);
        RECID stdid;
        cfg_std_recid(set, &stdid);
        HTEXT type;
        if (id) {
            type = cfg_rec_get(set, id, 0);
            t->explicittype = 1;
        } else {
            type = cfg_rec_get(set, style_text_ext(t), CFGGET_EXT);
            RECID got = msgid_of(type);
            if (type && rec_idcmp(&got, &stdid) == 0) {
                uint32_t k = style_content_kind(t);
                if (k == STYLE_CONTENT_BRACKET && !(cfg_prefs.openf & OPENF_BRACKET_OK)) k = 0;
                if (k == STYLE_CONTENT_SCREENPLAY && !(cfg_prefs.openf & OPENF_SCREENPLAY)) k = 0;
                const STRINGS& s = strings();
                const char* name = k == STYLE_CONTENT_JIS ? s.jisname.c_str()
                                   : k == STYLE_CONTENT_BRACKET ? s.bracketname.c_str()
                                   : k == STYLE_CONTENT_SCREENPLAY ? s.playname.c_str()
                                                                   : nullptr;
                if (name) {
                    if (HTEXT named = cfg_rec_get(set, name, CFGGET_NAME)) {
                        text_free(type);
                        type = named;
                    }
                }
            }
        }
        text_free(set);
        t->texttype = type;
    }
    return t->texttype ? style_compile_text(t) : 0;
}

uint32_t style_content_kind(HTEXT t) {
    if (!t || !t->buf) return 0;
    const STRINGS& s = strings();
    LINEREADER lines{t, text_viewstart(t), text_viewend(t), {}};
    bool armed = false;
    int dialogue = 0;
    const char* p;
    int64_t n;
    for (int i = 0; i < CONTENT_LINES && lines.next(&p, &n); i++) {
        if (armed && starts_with(p, n, s.symbols)) return STYLE_CONTENT_BRACKET;
        armed = n >= 2 && p[0] == '-' && p[1] == '-';
        const char* from = p;
        if (n > 0 && (*p == '\t' || *p == ' ')) from = p + 1;
        else if (starts_with(p, n, s.wide)) from = p + s.wide.size();
        const char* open = nullptr;
        const char* last = nullptr;
        for (const char* q = p; q < p + n;) {
            int w = code_charlen(q);
            if (w < 1 || q + w > p + n) w = 1;
            if (w == 2 && !open && q >= from && memcmp(q, s.open.data(), 2) == 0) open = q;
            if (uint8_t(*q) == uint8_t(s.jismark[0]) && p + n - q >= int64_t(s.jismark.size()) &&
                memcmp(q, s.jismark.data(), s.jismark.size()) == 0)
                return STYLE_CONTENT_JIS;
            last = q;
            q += w;
        }
        if (open && open - from < 20 && p + n - open >= 3 && last && p + n - last == 2 &&
            memcmp(last, s.close.data(), 2) == 0)
            dialogue++;
    }
    return dialogue >= 3 ? uint32_t(STYLE_CONTENT_SCREENPLAY) : 0u;
}

// ---- Compilation ----

int style_compile_text(HTEXT t) {
    if (!t || t->typemode == 2) return 0;
    HTEXT type = t->texttype;
    if (!type) return 0;
    int32_t h = rec_getint(type, TYPE_HEADMODE);
    outline_free_patterns(t);
    if (t->typemode == 1 || t->typemode == 3 || t->rawload) {
        t->typenoid = 0;
        h = 0;
    } else {
        RECID id = msgid_of(type);
        t->typenoid = rec_idisnull(&id) ? 1 : 0;
    }
    style_free(t->style);
    t->style = style_compile(t, type);
    t->imevalid = 0;
    text_road(ime_roads.dic_chain_reset, t);
    t->headpatmode = h == H_PATTERNS;
    copy_options(t, type);
    set_dialect(t->style, t->mddialect);
    if (t->fixedtype) return 1;
    t->dockind = 0;
    t->embedstyles = 0;
    const char* name = tobj_getstr(t, TP_NAME);
    // A viewer's text has no file of its own to keep a view's settings in.
    if (!t->viewertext && ext_is(name ? path_ext(name) : nullptr, ".text"))
        t->embedstyles = (cfg_prefs.openf & OPENF_TEXT_ALWAYS) || tobj_headerver(t) ? 1 : 0;
    if (t->style) {
        if (text_road_or(0, html_roads.is_web, t, 1)) t->style->flags |= STYLEF_WEB;
        else t->style->flags &= ~STYLEF_WEB;
    }
    set_text_kind(t, type, h);
    return 1;
}

TEXTSTYLE* style_compile(HTEXT t, HTEXT type) {
    if (!type) return nullptr;
    uint32_t a = t && t->forcedjis ? N_JIS : uint32_t(rec_getint(type, TYPE_NOTATION));
    const bool b = rec_getint(type, K_DEFINITIONS) != 0;
    // Markdown is stored as 472; a stored Markdown id counts as no notation.
    if (a == N_MARKDOWN) a = 0;
    else if (a == N_MARKDOWN_STORED) a = N_MARKDOWN;
    const bool c = a == N_JIS || rec_getint(type, TYPE_QUOTEDLINKS) != 0;
    const bool d = style_compile_rules(type, nullptr) != 0;
    if (a == N_NOSTYLE) return nullptr;
    uint32_t f = a;
    if (t && t->fixedtype) {
        if (t->dockind == 14) f = N_MARKDOWN;
        else if (t->dockind == 21) f = N_JTEXT;
    }
    const bool m = a == N_BRACKET;
    if (!f && !m && !c && !b && !d) return nullptr;
    auto* s = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
    if (!s) return nullptr;
    s->notation = f;
    const uint32_t fe = f == N_SYNTAX3 ? 3 : f;
    if (rec_getint(type, K_DISPMODE) == 8124) s->special = uint32_t(rec_getint(type, K_SPECIALVALUE));
    uint32_t fl = 0;
    if (m) fl |= STYLEF_ANNOTTAGS;
    if (c) fl |= STYLEF_FILELINKS;
    if (b) fl |= STYLEF_DEFINITIONS;
    if (text_road_or(0, html_roads.is_web, type, 1)) fl |= STYLEF_WEB;
    if (fe == N_BRACKET || fe == N_KAKUYOMU || fe == N_JTEXT) fl |= STYLEF_RUBY;
    if (fe == N_KAKUYOMU) fl |= STYLEF_EMPHASIS;
    if (fe == N_BRACKETLINKS) fl |= STYLEF_FILELINKS | STYLEF_ANNOTATIONS | STYLEF_ANNOTTAGS | STYLEF_RUBY;
    else if (m) fl |= STYLEF_ANNOTATIONS;
    if (fe <= 3) fl |= fe << STYLEF_SYNTAX_SHIFT;
    if (fe != 1 && d) fl |= STYLEF_RULETAGS;
    s->flags = fl;
    if (d) style_compile_rules(type, s);
    return s;
}

int style_compile_rules(HTEXT type, TEXTSTYLE* s) {
    if (!type) return 0;
    size_t n = 0;
    if (!s) {
        for (const RULEROW& row : RULE_ROWS)
            if (rule_string(type, row.open, &n)) return 1;
        return 0;
    }
    s->matchflags = uint32_t(rec_getint(type, STYLE_MATCHKEY));
    for (const RULEROW& row : RULE_ROWS) {
        const char* open = rule_string(type, row.open, &n);
        if (!open || s->nrules >= STYLE_MAXRULES) continue;
        char* copy = dupn(open, n);
        if (!copy) continue;
        STYLERULE& r = s->rules[s->nrules++];
        if (is_region(row.open)) s->regionflags |= 1;
        r.open = copy;
        r.openlen = uint32_t(n);
        size_t cn = 0;
        if (const char* close = rule_string(type, row.close, &cn)) {
            r.close = dupn(close, cn);
            r.closelen = r.close ? uint32_t(cn) : 0;
            r.closekind = r.close ? row.close : 0;
            r.kind = row.open;
            continue;
        }
        if (n >= 2 && copy[0] == '(' && copy[n - 1] == ')') {
            r.regex = re_new(copy, (s->matchflags & STYLEM_NOCASE) ? 0x100 : 0, 0, 0);
            if (r.regex) s->flags |= STYLEF_REGEXRULE;
        }
        if (s->matchflags & STYLEM_WORDS) {
            const char* last = last_char(copy, n);
            if (code_charlen(last) == 1 && alnum(uint8_t(*last))) r.boundary |= STYLEB_ENDALNUM;
            if (alnum(uint8_t(copy[0]))) r.boundary |= STYLEB_STARTALNUM;
        }
        switch (row.open) {
        case 2: r.kind = 98; break;
        case 9: r.kind = 350; break;
        case 21: r.kind = 782; break;
        case STYLE_COLBREAK:
            r.kind = row.open;
            s->colbreak = s->nrules;
            break;
        case STYLE_MARKER_A:
        case STYLE_MARKER_B:
            r.kind = row.open;
            (row.open == STYLE_MARKER_A ? s->markera : s->markerb) = s->nrules;
            if (!r.regex) r.openlen = uint32_t(style_unescape_tabs(r.open));
            break;
        default: r.kind = is_region(row.open) ? 4852 + (row.open - 136) : row.open; break;
        }
    }
    return int(s->nrules);
}

int style_unescape_tabs(char* s) {
    if (!s) return 0;
    char* out = s;
    for (const char* q = s; *q;) {
        if (q[0] == '\\' && q[1] == 't') {
            *out++ = '\t';
            q += 2;
            continue;
        }
        int w = code_charlen(q);
        if (w < 1) w = 1;
        for (int k = 0; k < w && *q; k++) *out++ = *q++;
    }
    *out = 0;
    return int(out - s);
}

int style_reapply(HTEXT t) {
    style_compile_text(t);
    style_refresh_views(t);
    return 1;
}

void style_refresh_views(HTEXT t) {
    if (!t || !t->view) return;
    HVIEW first = t->view;
    HVIEW pane = outline_find_pane(first);
    const int64_t caret = caret_offset(first);
    for (HVIEW v = first; v; v = view_nextview(v)) {
        if (v != pane) {
            style_view_reload(v);
            view_reload(v);
            continue;
        }
        HTEXT folds = view_folds_save(v);
        view_lock_redraw(v, 1);
        style_view_reload(v);
        view_reload(v);
        outline_unfold_all(v);
        view_folds_restore(v, folds, 0);
        text_free(folds);
        if (caret >= 0) text_setcur(t, caret);
        caret_sync(v);
        view_lock_redraw(v, 0);
    }
}

int style_set_type_record(HTEXT t, HTEXT record) {
    if (!t) return 1;
    HTEXT copy = record ? text_dup(record) : nullptr;
    style_detach(t);
    t->texttype = copy;
    style_reapply(t);
    return 1;
}

HTEXT style_type_copy_for_view(HTEXT t, HVIEW view) {
    HTEXT type = style_text_type(t);
    if (!type) return nullptr;
    RECID id = msgid_of(type);
    HTEXT set = file_set(view);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    text_free(set);
    return rec;
}

void style_set_text_type(HVIEW view, const RECID* id) {
    HTEXT t = view ? view->text : nullptr;
    if (!t) return;
    RECID choice = id ? *id : RECID{};
    cfg_style_set(view, CFGKIND_FILE, &choice);
    style_assign(t, id, view);
    style_view_reset(view);
    style_view_settings(view);
    text_droplinetab(t);
    if (t->embedstyles && !t->partwin && t->texttype) {
        // The document keeps its type in itself.
        HTEXT set = file_set(view);
        RECID emb;
        if (cfg_embedded_id_set(set, &emb)) {
            rec_setmsgid(t->texttype, nullptr, &emb);
            cfg_style_set(view, CFGKIND_FILE, &emb);
            tobj_addheader(t);
            cfg_embed_store(set, t->texttype, t, CFGCOPY_HEADER);
        }
        text_free(set);
    }
    style_refresh_views(t);
}

// ---- Dialogs ----

intptr_t style_type_dialog(HVIEW view) {
    HTEXT t = view ? view->text : nullptr;
    if (!t) return 0;
    HTEXT set = file_set(view);
    tobj_setstr(set, F_EXT, style_text_ext(t));
    RECID id;
    cfg_style_id(view, CFGKIND_FILE, &id);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    intptr_t r = cfg_edit_dialog(set, rec, 0);
    if (r == R_PICKED) {
        RECID picked{};
        if (const char* s = tobj_getstr(set, F_PICKED)) rec_idparse(&picked, s);
        style_set_text_type(view, &picked);
    } else if (r) {
        RECID edited = msgid_of(rec);
        style_assign(t, &edited, view);
        text_linetabclear(t);
        style_reapply(t);
        if (r == R_TOLIST) style_type_list_dialog(view, 0);
    }
    text_free(rec);
    text_free(set);
    return r;
}

intptr_t style_type_list_dialog(HVIEW view, int flags) {
    HTEXT t = view ? view->text : nullptr;
    if (!t || (view->options1 & OPT_FIXEDSTYLES)) return 0;
    HTEXT set = file_set(view);
    tobj_setstr(set, F_EXT, style_text_ext(t));
    RECID id = msgid_of(style_text_type(t));
    intptr_t r = cfg_list_dialog(set, &id, flags);
    intptr_t answer = 0;
    if (!r) {
        answer = 0;
    } else if (flags & STYLELIST_RECORD) {
        answer = reinterpret_cast<intptr_t>(cfg_rec_get(set, &id, 0));
    } else if (flags & STYLELIST_RESULT) {
        answer = r;
    } else if (flags & STYLELIST_CONVERT) {
        // In this mode the dialog answers with its options record.
        HTEXT result = reinterpret_cast<HTEXT>(r);
        answer = text_ishandle(result) ? launch_convert(t, result) : 0;
        if (text_ishandle(result)) text_free(result);
    } else {
        style_set_text_type(view, &id);
        answer = r;
    }
    text_free(set);
    return answer;
}

intptr_t style_type_convert(HVIEW view) { return style_type_list_dialog(view, STYLELIST_CONVERT); }

int style_set_typename(HTEXT t, const void* name) {
    RECID id;
    if (!t || !name || !cfg_rec_find_id(CFGKIND_FILE, name, &id)) return 0;
    if (t->view) {
        style_set_text_type(t->view, &id);
    } else {
        style_assign(t, &id, nullptr);
        style_refresh_views(t);
    }
    return 1;
}

int style_text_info(HTEXT t, HTEXT rec) {
    if (!t || !rec) return 0;
    rec_setint(rec, STI_KIND, int32_t(t->dockind));
    if (!t->style) return 0;
    rec_settext(rec, STI_NAME, t->texttype ? cfg_rec_title(t->texttype) : "");
    rec_setint(rec, STI_NOTATION, int32_t(t->style->notation));
    rec_setint(rec, STI_RULES, int32_t(t->style->nrules));
    rec_setint(rec, STI_FLAGS, int32_t(t->style->flags));
    return 1;
}
