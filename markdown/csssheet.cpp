// A view's style sheet: which sheet it uses, the normalised form, and the declarations of an
// element by plain selector and in the context of its ancestors, cached per view.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/path.h"
#include "text/str.h"
#include "draw/drawcss.h"
#include "host/panel.h"
#include "html/html.h"
#include "html/htmlchr.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "markup/styleview.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/cfg.h"
#include "settings/cfgres.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t KEY_SHEET = 4591, KEY_LAYOUT = 934805259, KEY_PARAMODE = 33648846;
constexpr uint32_t RES_SHEET = 4591, RES_WEB = 29990, RES_DEFAULT = 5950660;
constexpr uint8_t KIND_MARKDOWN = 14, KIND_MARKDOWN_HEADINGS = 22;


HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (!s.empty()) text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
    return t;
}

void append(HTEXT& t, const std::string& s) {
    if (s.empty()) return;
    if (!t) {
        t = text_of(s);
        return;
    }
    text_gotoend(t);
    text_addbytes(t, s.data(), int64_t(s.size()));
}

std::string cut79(const char* name) { return std::string(name, strnlen(name, 79)); }

// The declarations every view with a chosen sheet starts from, before the sheet's own.
std::string builtin_decls(const char* name, bool vertical) {
    const std::string n = name;
    if (n == "a" || n == "u") return "text-decoration:underline;\r\n";
    if (n == "dd") return vertical ? "margin-top: 2em;\r\n" : "margin-left: 2em;\r\n";
    if (n == "em") return "font-style:italic;\r\n";
    if (n == "strong" || (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'))
        return vertical ? "font-weight:bold;\r\nmargin-left: 0.6em;\r\nmargin-right: 0.6em;\r\n"
                        : "font-weight:bold;\r\nmargin-top: 0.6em;\r\nmargin-bottom: 0.6em;\r\n";
    if (n == "li") return vertical ? "margin-top:1.5em;\r\n" : "margin-left:1.5em;\r\n";
    return std::string();
}

bool same_key(uint32_t id, const char* name, uint32_t eid, const char* ename) {
    return id ? id == eid : strcmp(ename, cut79(name).c_str()) == 0;
}

void set_name(char (&dst)[80], const char* name) {
    const std::string n = cut79(name);
    memcpy(dst, n.c_str(), n.size() + 1);
}

bool contains_nocase(const std::string& s, const char* w) {
    const size_t n = strlen(w);
    for (size_t i = 0; i + n <= s.size(); ++i)
        if (strncasecmp(s.c_str() + i, w, n) == 0) return true;
    return false;
}

HTEXT settings_sheet(HVIEW v) {
    HTEXT t = nullptr;
    for (HTEXT part : {css_page_rules(v), css_heading_rules(v), css_block_rules(v), css_span_rules(v)}) {
        if (!part) continue;
        append(t, text_string(part));
        text_free(part);
    }
    if (!t) t = text_newdoc();
    return t;
}

// Loads the named sheet: beside the document, then in the configuration folder; 1 when loaded.
bool load_named(HVIEW v, const std::string& name, HTEXT into) {
    HTEXT path = text_new();
    if (!path) return false;
    if (v->text && v->text->filename) text_addstr(path, v->text->filename);
    text_gotoend(path);
    path_join(path, name.empty() ? nullptr : name.c_str());
    bool ok = !name.empty() && text_loadfile(into, text_cstr(path), TL_PLAIN | TL_WORK) == 1;
    text_free(path);
    if (!ok && !name.empty() && !path_is_absolute(name.c_str())) {
        HTEXT cfgpath = cfg_folder_current();
        if (cfgpath) {
            text_gotoend(cfgpath);
            path_join(cfgpath, name.c_str());
            ok = text_loadfile(into, text_cstr(cfgpath), TL_PLAIN | TL_WORK) == 1;
            text_free(cfgpath);
        }
    }
    return ok;
}

}  // namespace

// ---- Shared helpers ----

std::string css_any_string(const void* x) {
    if (!x) return std::string();
    if (text_ishandle(x)) return text_string(static_cast<HTEXT>(const_cast<void*>(x)));
    return static_cast<const char*>(x);
}

bool css_next_line(const std::string& s, size_t& i, std::string_view* line) {
    if (i >= s.size()) return false;
    size_t e = s.find('\n', i);
    const size_t next = e == std::string::npos ? s.size() : e + 1;
    if (e == std::string::npos) e = s.size();
    if (e > i && s[e - 1] == '\r') --e;
    *line = std::string_view(s.data() + i, e - i);
    i = next;
    return true;
}

std::vector<std::string> css_split_lines(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    for (std::string_view line; css_next_line(s, i, &line);) out.emplace_back(line);
    return out;
}

const std::string* css_font_families(HVIEW v) {
    if (!v) return nullptr;
    if (!v->fontfamilies) v->fontfamilies = font_family_list(v->hwnd, 0, 0, 0);
    // The list is read for every family declaration drawn: keep its bytes while it is the same.
    static thread_local HTEXT last = nullptr;
    static thread_local int64_t lastlen = -1;
    static thread_local std::string cache;
    if (last != v->fontfamilies || lastlen != text_len(v->fontfamilies)) {
        cache = v->fontfamilies ? text_string(v->fontfamilies) : std::string();
        last = v->fontfamilies;
        lastlen = v->fontfamilies ? text_len(v->fontfamilies) : -1;
    }
    return &cache;
}

bool css_family_listed(const std::string& list, const std::string& name) {
    for (const std::string& ln : css_split_lines(list))
        if (ln == name) return true;
    return false;
}

int32_t css_setting_int(HVIEW v, uint32_t key) { return v ? style_view_int(v, key) : 0; }

int64_t css_rule_at(const std::string& s, const char* selector, int64_t from) {
    const size_t n = strlen(selector);
    if (!n) return -1;
    size_t i = size_t(std::max<int64_t>(from, 0));
    for (std::string_view line; css_next_line(s, i, &line);) {
        if (!line.empty() && line.back() == '{') {
            for (size_t at = line.find(selector); at != std::string_view::npos; at = line.find(selector, at + 1)) {
                // Sheets as written may keep blanks after a ",": the normalised form has none.
                size_t b = at;
                while (b > 0 && line[b - 1] == ' ') --b;
                if (b > 0 && line[b - 1] != ',') continue;
                if (b == 0 && b != at) continue;
                const std::string_view rest = line.substr(at + n);
                if ((!rest.empty() && rest[0] == ',') || rest.substr(0, 2) == " {") return int64_t(i);
            }
        }
    }
    return -1;
}

// ---- Normalising ----

HTEXT css_normalize(const void* src) {
    const std::string in = css_any_string(src);
    std::string out;
    out.reserve(in.size() + in.size() / 4);
    int depth = 0;
    bool pending = false, comment = false;
    auto at_line_start = [&out] { return out.empty() || out.back() == '\n'; };
    auto newline = [&out, &at_line_start] {
        if (!at_line_start()) out += "\r\n";
    };
    for (const std::string& ln : css_split_lines(in)) {
        char quote = 0;  // a quote never runs past its line
        const size_t n = ln.size();
        for (size_t i = 0; i < n;) {
            const char c = ln[i];
            if (comment) {
                if (c == '*' && i + 1 < n && ln[i + 1] == '/') {
                    comment = false;
                    i += 2;
                } else {
                    i += size_t(html_chrlen(ln.data() + i, ln.data() + n));
                }
                continue;
            }
            if (quote) {
                if (const size_t k = size_t(html_chrlen(ln.data() + i, ln.data() + n)); k > 1) {
                    out.append(ln, i, k);
                    i += k;
                    continue;
                }
                out += c;
                if (c == quote) quote = 0;
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && ln[i + 1] == '*') {
                comment = true;
                i += 2;
                continue;
            }
            if ((c == '/' && i + 1 < n && ln[i + 1] == '/') || c == '@') break;
            if (depth == 0 && (c == ',' || c == '>')) {
                if (!out.empty() && out.back() == ' ') out.pop_back();
                out += c;
                ++i;
                while (i < n && ln[i] == ' ') ++i;
                continue;
            }
            if (c == '{' || (c == ';' && depth > 0)) {
                out += c;
                ++i;
                while (i < n && ln[i] == ' ') ++i;
                pending = true;
                if (c == '{') ++depth;
                continue;
            }
            if (c == '}' && depth == 0) {
                // The close of a dropped at-rule block: a line of its own, so that the rule after
                // it still starts a line.
                newline();
                out += "}\r\n";
                pending = false;
                ++i;
                continue;
            }
            if (c == '}' && depth > 0) {
                newline();
                out += "}\r\n";
                pending = false;
                --depth;
                ++i;
                continue;
            }
            if (c == ' ') {
                while (i < n && ln[i] == ' ') ++i;
                // Blanks go between words only: never at the start of a line.
                if (!pending && !at_line_start()) out += ' ';
                continue;
            }
            if (pending) {
                newline();
                pending = false;
            }
            if (c == '"' || c == '\'') quote = c;
            if (const size_t k = size_t(html_chrlen(ln.data() + i, ln.data() + n)); k > 1) {
                out.append(ln, i, k);
                i += k;
            } else {
                out += c;
                ++i;
            }
        }
    }
    return text_of(out);
}

// ---- Rule lookup ----

HTEXT css_rules_of(HTEXT sheet, const char* selector) {
    if (!sheet || !selector || !*selector) return nullptr;
    const std::string s = text_string(sheet);
    std::string out;
    bool found = false;
    for (int64_t at = css_rule_at(s, selector, 0); at >= 0; at = css_rule_at(s, selector, at)) {
        found = true;
        size_t i = size_t(at);
        for (std::string_view line; i < s.size() && s[i] != '}' && css_next_line(s, i, &line);) {
            out += line;
            out += "\r\n";
        }
        at = int64_t(i);
    }
    return found ? text_of(out) : nullptr;
}

uint32_t css_selector_id(const char* name) {
    if (!name) return 0;
    size_t n = 0;
    while (name[n] && n <= 6) {
        const char c = name[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
        ++n;
    }
    if (!n || n > 6) return 0;
    char buf[8];
    for (size_t i = 0; i < n; ++i) buf[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
    buf[n] = 0;
    return id_pack(buf);
}

HTEXT css_dup(HTEXT t) { return t ? text_dup(t) : nullptr; }

HTEXT css_selector_rules(HVIEW v, const char* name) {
    if (!v || !name) return nullptr;
    const uint32_t id = css_selector_id(name);
    for (SELRULES* e = v->selrules; e; e = e->next)
        if (same_key(id, name, e->id, e->name)) return css_dup(e->decls);
    HTEXT decls = css_rules_of(v->csssheet, name);
    if (v->csssheetflag) {
        const std::string pre = builtin_decls(name, v->vertical);
        if (!pre.empty()) {
            HTEXT t = text_of(pre);
            if (decls) {
                append(t, text_string(decls));
                text_free(decls);
            }
            decls = t;
        }
    }
    SELRULES* e = static_cast<SELRULES*>(calloc(1, sizeof(SELRULES)));
    if (!e) return decls;
    e->id = id;
    set_name(e->name, name);
    e->decls = decls;
    e->next = v->selrules;
    if (v->selrules) v->selrules->prev = e;
    v->selrules = e;
    return css_dup(decls);
}

HTEXT css_element_rules(HVIEW v, const char* name) {
    if (!v || !name) return nullptr;
    if (!v->csspath) return css_selector_rules(v, name);
    const std::string path = text_string(v->csspath);
    HTEXT result = nullptr;
    if (path.empty()) {
        result = css_selector_rules(v, name);
    } else {
        const uint32_t id = css_selector_id(name);
        bool hit = false;
        for (CTXRULES* e = v->ctxrules; e && !hit; e = e->next)
            if (same_key(id, name, e->id, e->name) && e->pathlen == int64_t(path.size()) &&
                memcmp(e->path, path.data(), path.size()) == 0) {
                result = css_dup(e->decls);
                hit = true;
            }
        if (!hit) {
            result = css_selector_rules(v, name);
            const std::vector<std::string> anc = css_split_lines(path);
            for (size_t k = 0; k < anc.size(); ++k) {
                auto add = [&](const std::string& sel) {
                    if (HTEXT r = css_rules_of(v->csssheet, sel.c_str())) {
                        append(result, text_string(r));
                        text_free(r);
                    }
                };
                add(anc[k] + " " + name);
                if (k + 1 == anc.size()) add(anc[k] + ">" + name);
            }
            CTXRULES* e = static_cast<CTXRULES*>(calloc(1, sizeof(CTXRULES)));
            if (e) {
                e->id = id;
                set_name(e->name, name);
                e->path = static_cast<char*>(malloc(path.size() + 1));
                if (e->path) memcpy(e->path, path.c_str(), path.size() + 1);
                e->pathlen = e->path ? int64_t(path.size()) : -1;
                e->decls = css_dup(result);
                e->next = v->ctxrules;
                if (v->ctxrules) v->ctxrules->prev = e;
                v->ctxrules = e;
            }
        }
    }
    text_gotoend(v->csspath);
    text_addbytes(v->csspath, name, int64_t(strlen(name)));
    text_addbytes(v->csspath, "\r\n", 2);
    return result;
}

void css_append_rules(HVIEW v, const char* name, HTEXT out) {
    HTEXT r = css_element_rules(v, name);
    if (!r) return;
    if (out) {
        text_gotoend(out);
        text_addtext(out, r);
    }
    text_free(r);
}

const char* css_inline_element(uint32_t kind) {
    switch (kind) {
    case 2:
    case 98: return "strong";
    case 9:
    case 350: return "em";
    case 21:
    case 782: return "u";
    case 25382: return "sub";
    case 25396: return "sup";
    case 5198405: return "code";
    case 5610899:
    case 20593862: return "a";
    case 225360652: return "span.search";
    default: return nullptr;
    }
}

// ---- The view's sheet ----

void css_view_sheet(HVIEW v) {
    if (!v || v->csssheet) return;
    std::string name = v->cssname;
    if (name.empty()) {
        if (char* s = style_view_str(v, KEY_SHEET)) {
            name = s;
            free(s);
        }
    }
    const bool markdown = v->text && v->text->dockind == KIND_MARKDOWN;
    if (!v->csssettings && (!name.empty() || markdown)) {
        HTEXT src = text_new();
        if (!src) return;
        if (!load_named(v, name, src)) {
            text_empty0(src);
            cfg_load_resource(src, contains_nocase(name, "web10.css") ? RES_WEB : RES_SHEET);
        }
        v->csssheet = css_normalize(src);
        text_free(src);
        return;
    }
    v->csssheet = settings_sheet(v);
}

void css_install_default(int kind) {
    static const struct {
        uint32_t res;
        const char* name;
    } files[] = {{RES_DEFAULT, "1std.css"}};
    bool first = true;
    for (const auto& f : files) {
        const bool css = path_ext_is(f.name, ".css") || path_ext_is(f.name, "css");
        if ((kind == 0) != css) continue;
        HTEXT path = cfg_folder_current();
        if (!path) return;
        text_gotoend(path);
        path_join(path, f.name);
        const std::string p = text_string(path);
        FILE* probe = fopen(p.c_str(), "rb");
        const bool wasfirst = first;
        first = false;
        if (probe) {
            fclose(probe);
            text_free(path);
            if (wasfirst) return;
            continue;
        }
        HTEXT doc = text_newdoc();
        if (doc && cfg_load_resource(doc, f.res)) text_saveas(doc, p.c_str());
        text_free(doc);
        text_free(path);
    }
}

void view_css_free(HVIEW v, int flag) {
    if (!v) return;
    draw_css_forget(v);
    text_free(v->csssheet);
    v->csssheet = nullptr;
    text_free(v->fontfamilies);
    v->fontfamilies = nullptr;
    text_free(v->csspath);
    v->csspath = nullptr;
    free(v->csspara);
    v->csspara = nullptr;
    free(v->csspage);
    v->csspage = nullptr;
    css_inline_free(v);
    for (SELRULES* e = v->selrules; e;) {
        SELRULES* n = e->next;
        text_free(e->decls);
        free(e);
        e = n;
    }
    v->selrules = nullptr;
    for (CTXRULES* e = v->ctxrules; e;) {
        CTXRULES* n = e->next;
        text_free(e->decls);
        free(e->path);
        free(e);
        e = n;
    }
    v->ctxrules = nullptr;
    v->cssboxes = 0;
    if (flag) v->cssname[0] = 0;
}

namespace {

// The sheet styles Markdown elements: a text known as Markdown by its headings alone is read
// with the whole block structure once a preview draws it with a sheet.
void preview_as_markdown(HVIEW v) {
    HTEXT t = v->text;
    if (!t || t->dockind != KIND_MARKDOWN_HEADINGS) return;
    t->dockind = KIND_MARKDOWN;
    // Its inline marks are read as Markdown too, in the text's dialect, so that spans take their
    // elements' styles. Compiling the text type again gives back the kind's own style.
    if (!t->style) t->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
    if (TEXTSTYLE* st = t->style; st && st->notation != NOTATION_MARKDOWN) {
        uint32_t d = (st->flags & STYLEF_MDDIALECT) >> STYLEF_MDDIALECT_SHIFT;
        if (!d) d = t->mddialect ? t->mddialect : 2;
        st->flags = (st->flags & ~STYLEF_MDDIALECT) | (d << STYLEF_MDDIALECT_SHIFT);
        st->notation = NOTATION_MARKDOWN;
    }
    text_droplinetab(t);
}

}  // namespace

void css_view_settings(HVIEW v) {
    if (!v) return;
    view_css_free(v, 0);
    v->csslayout = uint32_t(style_view_int(v, KEY_LAYOUT)) & 3;
    v->paramode = style_view_int(v, KEY_PARAMODE) == 2 ? 2 : 0;
    char* name = style_view_str(v, KEY_SHEET);
    v->csssheetflag = (name && *name) || v->cssname[0] || v->csssettings;
    free(name);
    if (v->markdown == 2) {
        preview_as_markdown(v);
        v->cssdraw |= CSSD_ON;
    }
    // The layout mode is 1 or 2: a view whose settings name none lays out the boxes.
    if (v->cssdraw && !v->csslayout) v->csslayout = 2;
    if (v->cssdraw) md_css_parse(v, -1, 0, nullptr);
}

void css_set_draw_mode(HVIEW v, int on) {
    if (!v) return;
    view_css_free(v, 0);
    if (on) preview_as_markdown(v);
    v->cssdraw = on ? (v->cssdraw | CSSD_ON) : 0;
    if (v->cssdraw && !v->csslayout) v->csslayout = 2;
    if (v->cssdraw) md_css_parse(v, -1, 0, nullptr);
}
