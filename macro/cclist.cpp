#include "macro/cclist.h"

#include <cstddef>
#include <cstring>
#include <strings.h>

#include "base/id.h"
#include "text/textid.h"
#include "macro/ccdecl.h"
#include "macro/cclex.h"
#include "macro/cclink.h"
#include "macro/ccpre.h"
#include "macro/ccstmt.h"
#include "macro/compile.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

CCSTATE& S = cc_state;

// Symbols, tags and members share the head that the listing writes into.
struct LISTHEAD {
    void* next;
    uint32_t namelen;
    uint32_t pad;
    uint64_t srcpos, cmtpos;
};
static_assert(offsetof(CCSYM, srcpos) == offsetof(LISTHEAD, srcpos) &&
              offsetof(CCSYM, cmtpos) == offsetof(LISTHEAD, cmtpos));
static_assert(offsetof(CCSTRUCT, srcpos) == offsetof(LISTHEAD, srcpos) &&
              offsetof(CCSTRUCT, cmtpos) == offsetof(LISTHEAD, cmtpos));
static_assert(offsetof(CCMEMBER, srcpos) == offsetof(LISTHEAD, srcpos) &&
              offsetof(CCMEMBER, cmtpos) == offsetof(LISTHEAD, cmtpos));

enum : uint32_t {
    SEC_MACROS = 250554893,
    SEC_STRUCTS = 1183316816,
    SEC_CLASSES = 5600719,
    SEC_TYPEDEFS = 938490,
    SEC_TDSTRUCTS = 32851194,
    SEC_PUBLICFNS = 307659,
    SEC_STATICFNS = 20463051,
    SEC_DECLFNS = 250570443,
    SEC_PUBLICVARS = 28566,
    SEC_STATICVARS = 588438,
    SEC_ENUMS = 252193,
};

std::string id_lower(uint32_t id) {
    char b[16];
    std::string s = id_name(id, b);
    for (char& c : s) c = char(tolower(uint8_t(c)));
    return s;
}

std::string id_upper(uint32_t id) {
    std::string s = id_lower(id);
    for (char& c : s) c = char(toupper(uint8_t(c)));
    return s;
}

// The comment kept at the position, as one line.
std::string comment_at(uint64_t pos) {
    if (!pos || !S.comments || int64_t(pos) >= text_len(S.comments)) return {};
    return text_cstr(S.comments) + pos;
}

// The position field: the line's fourth field "//adr:%d" and the comment.
void put_pos(std::string& line, uint64_t srcpos, uint64_t cmtpos) {
    if (!srcpos && !cmtpos) return;
    size_t start = line.rfind('\n');
    start = start == std::string::npos ? 0 : start + 1;
    int tabs = 0;
    size_t cut = std::string::npos;
    for (size_t i = start; i < line.size(); i++)
        if (line[i] == '\t' && ++tabs == 3) {
            cut = i + 1;
            break;
        }
    if (cut != std::string::npos) line.resize(cut);
    else line.append(size_t(3 - tabs), '\t');
    line += "//adr:" + std::to_string(srcpos) + comment_at(cmtpos);
}

template <typename T>
void put_pos(std::string& line, const T* e) {
    put_pos(line, e->srcpos, e->cmtpos);
}

const char* sym_name(const CCSYM* s) { return cc_sym_name(s); }

void put_signature(std::string& out, const CCSYM* fn) {
    if (!S.ptypes) return;
    out += cc_list_type(&fn->type, 3);
    out += "\t(";
    for (uint32_t i = 0; i < fn->nparams; i++) {
        const uint32_t at = uint32_t(fn->value) + i;
        if (at >= S.nptypes) break;
        if (i) out += ",";
        const CCTYPE& p = S.ptypes[at];
        out += cc_list_type(&p, 2);
        if (p.nameent && *cc_unresolved_name(p.nameent)) out += std::string(" ") + cc_unresolved_name(p.nameent);
    }
    if (fn->flags & (CCS_VARIADIC | CCS_PARAMERR)) out += "...";
    out += ")";
}

void put_members(std::string& out, CCSTRUCT* st) {
    const bool cls = st->shape & 2;
    for (CCMEMBER* m = st->first; m; m = m->next) {
        if (m->namelen > 0) {
            std::string line(m->name, size_t(m->namelen));
            if (m->method) put_signature(line, m->method);
            else if (cls && m->type.kind == CCT_BLOCK && !m->type.link) line += "\t" + id_lower(SEC_CLASSES);
            else line += cc_list_type(&m->type, 1);
            put_pos(line, m);
            out += line + "\n";
        } else if (m->type.kind == CCT_BLOCK && m->type.link) {
            auto* inner = static_cast<CCSTRUCT*>(m->type.link);
            out += std::string(cc_struct_name(inner)) + "\t" + id_lower(SEC_STRUCTS) + "\n";
        }
    }
}

void put_section(std::string& out, const std::string& text, uint32_t id) {
    if (text.empty()) return;
    out += "." + id_lower(id) + "\n" + text;
}

void cc_list_macros(std::string& out) {
    out += "." + id_lower(SEC_MACROS) + "\n";
    for (void* b : S.macros->buckets)
        for (auto* m = static_cast<CCMACRO*>(b); m; m = m->next) {
            if (!m->namelen) continue;
            std::string line = std::string(cc_macro_name(m), m->namelen) + "\t";
            const char* p = m->body ? m->body : "";
            const char* e = p + (m->body ? strnlen(p, m->bodylen) : 0);
            auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
            while (p < e) {
                while (p < e && blank(*p)) p++;
                const char* w = p;
                while (p < e && !blank(*p)) p++;
                if (p == w) break;
                line.append(w, size_t(p - w));
                if (p < e) line += ' ';
            }
            put_pos(line, uint64_t(m->defpos > 0 ? m->defpos : 0), uint64_t(m->cmtpos));
            out += line + "\n";
        }
}

void cc_list_structs(std::string& out) {
    std::string structs, classes;
    for (void* b : S.tags->buckets)
        for (auto* st = static_cast<CCSTRUCT*>(b); st; st = st->next) {
            if (!st->namelen || !st->first) continue;
            std::string& to = (st->shape & 2) ? classes : structs;
            std::string line = ".." + std::string(cc_struct_name(st), st->namelen);
            put_pos(line, st);
            to += line + "\n";
            put_members(to, st);
        }
    put_section(out, structs, SEC_STRUCTS);
    put_section(out, classes, SEC_CLASSES);
}

bool reserved_unresolved(const CCTYPE& t) {
    return t.kind == CCT_UNRESOLVED && t.link && cc_is_reserved(cc_unresolved_name(t.link));
}

void cc_list_globals(std::string& out) {
    std::string typedefs, tdstructs, pubfns, staticfns, declfns, pubvars, staticvars, enums;
    for (void* b : S.globals->buckets)
        for (auto* s = static_cast<CCSYM*>(b); s; s = s->next) {
            if (!s->namelen || (s->flags & CCS_LABEL)) continue;
            std::string line = std::string(sym_name(s), s->namelen);
            if (s->flags & CCS_TYPEDEF) {
                auto* st = s->type.kind == CCT_BLOCK ? static_cast<CCSTRUCT*>(s->type.link) : nullptr;
                if (st && st->first) {
                    line = ".." + line;
                    put_pos(line, s);
                    tdstructs += line + "\n";
                    put_members(tdstructs, st);
                } else {
                    line += cc_list_type(&s->type, 1);
                    put_pos(line, s);
                    typedefs += line + "\n";
                }
                continue;
            }
            if (s->flags & CCS_FUNC) {
                const bool pub = s->flags & CCS_PUBLIC, decl = s->flags & CCS_DECLONLY;
                std::string* to = pub && decl ? &declfns : pub ? &pubfns : decl ? nullptr : &staticfns;
                if (!to) continue;
                put_signature(line, s);
                put_pos(line, s);
                *to += line + "\n";
                continue;
            }
            if (s->flags & CCS_ENUMCONST) {
                line += "\t";
                put_pos(line, s);
                enums += line + "\n";
                continue;
            }
            if (cc_is_reserved(line.c_str()) || reserved_unresolved(s->type)) continue;
            line += cc_list_type(&s->type, 3);
            put_pos(line, s);
            ((s->flags & (CCS_PUBLIC | CCS_DECLONLY)) ? pubvars : staticvars) += line + "\n";
        }
    put_section(out, typedefs, SEC_TYPEDEFS);
    put_section(out, tdstructs, SEC_TDSTRUCTS);
    put_section(out, pubfns, SEC_PUBLICFNS);
    put_section(out, staticfns, SEC_STATICFNS);
    put_section(out, declfns, SEC_DECLFNS);
    put_section(out, pubvars, SEC_PUBLICVARS);
    put_section(out, staticvars, SEC_STATICVARS);
    put_section(out, enums, SEC_ENUMS);
}

bool yxc_file(HTEXT t) {
    const char* f = t->filename;
    if (!f) return false;
    const size_t n = strlen(f);
    return n >= 4 && !strcasecmp(f + n - 4, ".yxc");
}

}  // namespace

// ---------------- what the parser records ----------------

int64_t cc_list_tokpos() {
    if (S.ninputs < 1 || !S.tokstart) return -1;
    const CCINPUT& in = S.inputs[S.ninputs - 1];
    if (S.ninputs != 1 || in.macro || !in.text) return -1;
    const char* base = text_cstr(in.text);
    if (S.tokstart < base || S.tokstart > base + text_len(in.text)) return -1;
    return S.tokstart - base;
}

void cc_list_note(void* entry, int64_t srcpos) {
    auto* h = static_cast<LISTHEAD*>(entry);
    h->srcpos = uint64_t(srcpos > 0 ? srcpos : 0);
    h->cmtpos = cc_comment_pos(1);
}

uint64_t cc_comment_pos(int mode) {
    const uint64_t at = S.cmtpending;
    if (mode) S.cmtpending = S.cmtexpire = 0;
    return at;
}

void cc_list_comment(const char* p, const char* e) {
    if (!S.comments || S.ninputs != 1 || !p || e <= p) return;
    if (e - p >= 2 && e[-1] == '/' && e[-2] == '*') e -= 2;
    std::string c;
    for (; p < e; p++) {
        char ch = *p;
        if (ch == '\r' || ch == '\n' || ch == '\t' || ch == 0) ch = ' ';
        if (ch == ' ' && (c.empty() || c.back() == ' ')) continue;
        c.push_back(ch);
    }
    while (!c.empty() && c.back() == ' ') c.pop_back();
    if (c.empty()) return;
    text_setcur(S.comments, text_len(S.comments));
    const uint64_t at = uint64_t(text_len(S.comments));
    text_addbytes(S.comments, c.c_str(), int64_t(c.size() + 1));
    S.cmtpending = at;
    S.cmtexpire = 0;
}

void cc_list_boundary() {
    if (S.cmtpending) S.cmtexpire = 1;
}

void cc_list_include(const char* name, int quoted) {
    HTEXT list = quoted ? S.quoted : S.includes;
    if (!list || !name || !*name) return;
    text_setcur(list, text_len(list));
    text_addbytes(list, name, int64_t(strlen(name)));
    text_addbytes(list, "\n", 1);
}

void* cc_unresolved(const char* name, uint32_t len) {
    if (!S.unresolved || !name) return nullptr;
    if (void* e = cc_hash_find(S.unresolved, name, len)) return e;
    return cc_hash_add(S.unresolved, name, len);
}

const char* cc_unresolved_name(const void* e) {
    if (!e || !S.unresolved) return "";
    return static_cast<const char*>(e) + S.unresolved->hdrsize;
}

// ---------------- the listing ----------------

std::string cc_list_type(const CCTYPE* t, int options) {
    std::string s = (options & 1) ? "\t" : "";
    int stars = t->ptr;
    switch (t->kind) {
    case CCT_VOID: s += id_lower(1046200); break;
    case CCT_FUNC: s += "funcptr"; break;
    case CCT_BLOCK: {
        auto* st = static_cast<CCSTRUCT*>(t->link);
        if (!st) s += "struct";
        else if (st->namelen) s += cc_struct_name(st);
        else if (CCSYM* td = cc_find_typedef(st)) s += cc_sym_name(td);
        else s += "typedef-struct";
        break;
    }
    case CCT_TEXT: s += "HTEXT"; stars--; break;
    case CCT_VIEW: s += "HVIEW"; stars--; break;
    case CCT_WND: s += "HWND"; stars--; break;
    case CCT_STR: s += id_upper(25362); stars--; break;
    case CCT_CLM: s += id_upper(4333); stars--; break;
    case CCT_UNRESOLVED: s += t->link ? cc_unresolved_name(t->link) : "extern"; break;
    default: s += id_lower(t->size == 1 ? 150390 : t->size == 2 ? 1093180 : 12188); break;
    }
    if (options & 2)
        for (int i = 0; i < stars; i++) s += '*';
    return s;
}

CCSYM* cc_find_typedef(const CCSTRUCT* st) {
    if (!st || !S.globals) return nullptr;
    for (void* b : S.globals->buckets)
        for (auto* s = static_cast<CCSYM*>(b); s; s = s->next)
            if (s->namelen && (s->flags & CCS_TYPEDEF) && s->type.kind == CCT_BLOCK && s->type.link == st) return s;
    return nullptr;
}

int cc_is_reserved(const char* name) {
    switch (id_oflowerword(name)) {
    case 330: case 141953: case 249521: case 4205567: case 1097750246: return 1;
    default: return 0;
    }
}

HTEXT cc_list_symbols(HTEXT text) {
    if (!text || !cc_lock()) return nullptr;
    if (S.inited) {
        // A compile on this thread is running below us: its state is not ours.
        cc_unlock();
        return nullptr;
    }
    const int64_t cursor = text_getcur(text);
    cc_init();
    HTEXT listing = nullptr;
    if (cc_open_ph(text_addref(text))) {
        S.options |= CCO_EXT;
        S.options &= ~(CCO_LINEREC | CCO_WINCE);
        S.unresolved = cc_hash_new(12, 0);
        // A method entry is a whole symbol before its name; ours is larger than 118 bytes.
        S.methods = cc_hash_new(int32_t(sizeof(CCSYM) > 118 ? sizeof(CCSYM) : 118), 0);
        S.includes = text_new();
        S.quoted = text_new();
        S.comments = text_new();
        if (S.comments) text_addbytes(S.comments, " ", 2);
        S.declpos = -1;
        S.flags |= CCF_SYMLIST | CCF_COLONS;
        S.options |= CCO_MULTIDEF;
        cc_predefine(0);
        cc_parse_top();
        std::string out;
        // A quoted name is looked for beside the source, an angle-bracketed one in the include
        // folders: the two lists apart.
        if (S.quoted && text_len(S.quoted)) out += ".inc\n" + text_string(S.quoted);
        if (yxc_file(text)) cc_list_include("text.h", 0);
        if (S.includes && text_len(S.includes)) out += ".incgl\n" + text_string(S.includes);
        cc_list_macros(out);
        cc_list_structs(out);
        cc_list_globals(out);
        listing = text_newdoc();
        if (listing) {
            text_setsizes(listing, 256000, 256000);
            text_addbytes(listing, out.data(), int64_t(out.size()));
            text_rewind(listing);
        }
    }
    cc_free_state();
    text_setcur(text, cursor);
    cc_unlock();
    return listing;
}
