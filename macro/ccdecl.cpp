#include "macro/ccdecl.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "macro/ccerror.h"
#include "macro/ccfunc.h"
#include "macro/cclex.h"
#include "macro/cclist.h"
#include "macro/ccpre.h"
#include "macro/ccstruct.h"
#include "macro/cctype.h"
#include "macro/compile.h"
#include "macro/pcmod.h"
#include "text/text.h"

namespace {

CCSTATE& S = cc_state;

bool is(const char* w) { return cc_token_is(w); }

bool symlist() { return S.flags & CCF_SYMLIST; }

struct BASEWORD {
    const char* word;
    uint8_t kind;  // 0xFF: an integer, signed unless unsigned was read
    uint8_t ptr;
    uint32_t size;
    uint16_t flags;
};
constexpr uint8_t INT = 0xFF;
const BASEWORD BASEWORDS[] = {
    {"void", CCT_VOID, 0, 0, 0},         {"int", INT, 0, 4, 0},          {"_int64", INT, 0, 8, 0},
    {"long", INT, 0, 4, 0},              {"short", INT, 0, 2, 0},        {"char", INT, 0, 1, 0},
    {"LPARAM", CCT_SIGNED, 0, 8, CCT_PARAMWORD}, {"WPARAM", CCT_SIGNED, 0, 8, CCT_PARAMWORD},
    {"HTEXT", CCT_TEXT, 1, 8, 0},        {"YX", CCT_TEXT, 0, 8, 0},      {"yx", CCT_TEXT, 0, 8, 0},
    {"yxstr", CCT_TEXT, 1, 8, CCT_YXSTR}, {"HVIEW", CCT_VIEW, 1, 8, 0},  {"HWND", CCT_WND, 1, 8, 0},
    {"STR", CCT_STR, 1, 8, 0},           {"CLM", CCT_CLM, 1, 8, 0},      {"double", CCT_BLOCK, 0, 8, CCT_FLOAT},
    {"float", CCT_BLOCK, 0, 8, CCT_FLOAT},
};

const BASEWORD* base_word() {
    for (const BASEWORD& b : BASEWORDS)
        if (is(b.word)) return &b;
    return nullptr;
}

// Reads the storage words; 0, or a message code.
int storage_words(CCSTORE* st, bool* any) {
    for (;;) {
        int code = cc_next_token();
        if (code == 58) {
            // One block per declaration: the declaration closes only one.
            if (st->flags & CCD_EXTBLOCK) return 3;
            if (int r = cc_extern_module()) return r;
            st->flags |= CCD_EXTBLOCK;
        } else if (is("typedef")) {
            st->flags |= CCD_TYPEDEF;
        } else if (is("static")) {
            st->flags |= CCD_STATIC;
        } else if (is("extern")) {
            st->flags |= CCD_EXTERN;
            S.flags |= CCF_RAWONE;
            int next = cc_next_token();
            S.flags &= ~CCF_RAWONE;
            if (next == 58) {
                if (st->flags & CCD_EXTBLOCK) return 3;
                if (int r = cc_extern_module()) return r;
                st->flags |= CCD_EXTBLOCK;
            } else {
                cc_unget();
            }
        } else if (is("const")) {
            st->flags |= CCD_CONST;
        } else if (is("friend")) {
            st->flags |= CCD_FRIEND;
        } else if (!is("register")) {
            return 0;
        }
        *any = true;
    }
}

// Steps over blanks and stars (counted) to the next word of the raw source and over it: the
// word's start, or null (p at the byte that is no word).
// A '#' that starts its line starts a directive.
bool directive_at(const char* p) {
    const HTEXT in = S.ninputs > 0 ? S.inputs[S.ninputs - 1].text : nullptr;
    const char* b = in ? text_cstr(in) : nullptr;
    if (!b || p < b || p > b + text_len(in)) return false;
    while (p > b && (p[-1] == ' ' || p[-1] == '\t')) p--;
    return p == b || p[-1] == '\n';
}

// Over blanks, comments and directive lines of the raw source: what the parser never sees as
// tokens.
void skip_blanks(const char*& p, const char* e) {
    for (;;) {
        while (p < e && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) p++;
        if (p < e && *p == '#' && directive_at(p)) {
            while (p < e && *p != '\n') p += *p == '\\' && e - p > 1 ? 2 : 1;
            continue;
        }
        if (e - p < 2 || p[0] != '/' || (p[1] != '*' && p[1] != '/')) return;
        if (p[1] == '/') {
            const void* nl = memchr(p, '\n', size_t(e - p));
            p = nl ? static_cast<const char*>(nl) : e;
            continue;
        }
        const char* q = p + 2;
        while (e - q >= 2 && !(q[0] == '*' && q[1] == '/')) q++;
        p = e - q >= 2 ? q + 2 : e;
    }
}

const char* next_word(const char*& p, const char* e, int* stars, bool* annotated = nullptr) {
    for (;; p++) {
        skip_blanks(p, e);
        // An annotation and its argument are stepped over: they are never the name or its type.
        if (const char* a = (S.flags & CCF_SYMLIST) ? cc_annotation_end(p, e) : nullptr) {
            if (annotated) *annotated = true;
            p = a - 1;
            continue;
        }
        if (p >= e || (*p != '*' && *p != '&')) break;
        ++*stars;
    }
    if (p >= e || (*p != '_' && !isalpha(uint8_t(*p)))) return nullptr;
    const char* w = p;
    while (p < e && (*p == '_' || isalnum(uint8_t(*p)))) p++;
    return w;
}

// Symbol listing: the unknown word just read is a type name (1) when a declarator follows
// it (a name, or "*" or "&" before one); a word followed by a known type or storage word is a
// macro word of no effect (2), as are API macro words; else it is the declarator (0).
int unknown_word_kind() {
    if (cc_is_api_macro(S.tok.name, S.tok.namelen)) return 2;
    const char* p = S.rp;
    const char* e = S.ep;
    if (!p) return 0;
    static const char* const WORDS[] = {"struct", "union", "class", "enum", "unsigned", "signed", "const",
                                        "static", "extern", "typedef", "inline", "volatile", "register"};
    auto known = [&](const std::string& w) {
        for (const BASEWORD& b : BASEWORDS)
            if (w == b.word) return true;
        for (const char* k : WORDS)
            if (w == k) return true;
        auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, w.data(), uint32_t(w.size())));
        return s && (s->flags & CCS_TYPEDEF);
    };
    // The words and stars up to the declarator's end: with three words or more the first is
    // a macro word; with two, the first is the type and the second the name.
    int words = 1, stars = 0;
    while (const char* w = next_word(p, e, &stars)) {
        const std::string word(w, size_t(p - w));
        if (known(word)) return stars ? 1 : 2;
        if (++words >= 3) return stars ? 1 : 2;
    }
    if (words == 2 || stars) return 1;
    return 0;
}

// Symbol listing: the declared name stands behind macro words ("int EXPORT f(void)", "char *
// API name"): with two words or more before the end of the declarator's name, reading goes
// on at the last one, and the stars stepped over belong to the type.
void skip_macro_words(CCTYPE* t) {
    const char* p = S.tokstart;
    const char* e = S.ep;
    if (!p || !S.rp || p >= e || S.rp - p > 64 + 1) return;
    const char* last = nullptr;
    int words = 0, stars = 0;
    bool annotated = false;
    for (const char* w; (w = next_word(p, e, &stars, &annotated)); words++) last = w;
    if (words < (annotated ? 1 : 2) || p >= e || !strchr(";,:()[=", *p)) return;
    S.rp = last;
    S.pushback = 0;
    if (t->ptr + stars <= 255) {
        t->ptr = uint8_t(t->ptr + stars);
        t->stars = uint8_t(t->stars + stars);
    }
}

}  // namespace

// ---------------- specifiers ----------------

int cc_decl_specifiers(CCTYPE* t, CCSTORE* st) {
    S.tname = nullptr;
    bool any = false;
    if (st) {
        st->flags = 0;
        st->api = 0;
        if (int r = storage_words(st, &any)) return r;
    } else {
        while (cc_next_token() == 59 && is("const")) {}
    }
    *t = cc_type_fresh();
    if (st && (st->flags & CCD_CONST)) t->flags |= CCT_CONST;
    if (S.tok.code != 59) {
        cc_unget();
        return st && any ? 0 : 1;
    }
    bool uns = false, sign = false;
    if (is("unsigned") || is("signed")) {
        uns = is("unsigned");
        sign = !uns;
        if (uns) t->kind = CCT_UNSIGNED;
        if (cc_next_token() != 59) {
            cc_unget();
            t->width = uint8_t(t->size);
            return 0;
        }
    }
    if (const BASEWORD* b = base_word()) {
        bool charword = !strcmp(b->word, "char");
        bool longword = !strcmp(b->word, "long") || !strcmp(b->word, "short");
        if (b->kind == INT) {
            t->kind = uns || (charword && !sign && (S.options & CCO_CHARUNS)) ? CCT_UNSIGNED : CCT_SIGNED;
        } else {
            t->kind = b->kind;
        }
        t->ptr = b->ptr;
        t->size = b->size;
        t->flags |= b->flags;
        if (longword && cc_next_token() != 59) cc_unget();
        else if (longword && !is("int")) cc_unget();
    } else if (is("struct") || is("union") || (is("class") && symlist())) {
        if (int r = cc_struct_specifier(t, is("struct") ? 0 : is("union") ? 1 : 2)) return r;
    } else if (is("enum")) {
        if (int r = cc_enum_specifier(t)) return r;
    } else {
        auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, S.tok.name, S.tok.namelen));
        if (s && (s->flags & CCS_TYPEDEF)) {
            uint16_t keep = t->flags & CCT_CONST;
            *t = s->type;
            t->flags |= keep;
            if (t->kind == CCT_BLOCK && t->link) t->size = static_cast<CCSTRUCT*>(t->link)->size;
            S.tname = s;
        } else if (int k = symlist() && !uns && !sign ? unknown_word_kind() : 0; k == 2) {
            // A macro word before the declaration: read the specifiers behind it.
            const CCSTORE before = st ? *st : CCSTORE{};
            int r = cc_decl_specifiers(t, st);
            if (st) st->flags |= before.flags;
            return r == 1 && st && (st->flags || any) ? 0 : r;
        } else if (k == 1) {
            // A name used as a type that this source does not declare.
            t->kind = CCT_UNRESOLVED;
            t->link = cc_unresolved(S.tok.name, S.tok.namelen);
        } else {
            cc_unget();
            // The name is the declarator: `static x;`, `unsigned n;`.
            if (!uns && !sign && !any) return 1;
            t->width = uint8_t(t->size);
            return 0;
        }
    }
    for (;;) {
        cc_next_token();
        if (is("const")) {
            if (st) {
                st->flags |= CCD_CONST;
                t->flags |= CCT_CONST;
            }
            continue;
        }
        if (!st) break;
        int r = cc_call_modifier(st);
        if (r == 1) break;
        if (r) return r;
    }
    cc_unget();
    if (symlist() && (S.tok.code == 59 || S.tok.code == 15)) skip_macro_words(t);
    t->width = uint8_t(t->size);
    return 0;
}

int cc_decl_specifiers_td(CCTYPE* t, CCSTORE* st) {
    int r = cc_decl_specifiers(t, st);
    if (r || !(st->flags & CCD_TYPEDEF)) return r;
    if (S.tdstate) return 3;
    S.tdstate = 1;
    return 0;
}

int cc_call_modifier(CCSTORE* st) {
    if (S.tok.code != 59) return 1;
    int32_t set = 0, clear = 0;
    if (is("cdecl") || is("_cdecl")) {
        clear = CCD_CALLEE;
    } else if (is("pascal") || is("_pascal") || is("stdcall") || is("_stdcall")) {
        set = CCD_CALLEE;
    } else if (is("_varyarg")) {
        if (!(S.options & CCO_EXT)) return 75;
        set = CCD_VARYARG;
    } else if (is("_yxapi")) {
        set = CCD_YXAPI;
    } else if (is("_yxcmd")) {
        set = CCD_YXCMD;
    } else if (is("newobj")) {
        set = CCD_NEWOBJ;
    } else if (is("_thread")) {
        set = CCD_THREAD;
    } else if (is("textapi")) {
        if (!st) return symlist() ? 0 : 3;
        if (cc_next_token() != 1) return 3;
        int code = cc_next_token();
        if (code != 56 && code != 57) return 3;
        int32_t n = int32_t(S.tok.value);
        if (cc_next_token() != 2) return 3;
        st->api = n;
        set = CCD_TEXTAPI;
    } else {
        return symlist() && cc_is_api_macro(S.tok.name, S.tok.namelen) ? 0 : 1;
    }
    if (!st) return symlist() ? 0 : 3;
    st->flags = (st->flags | set) & ~clear;
    return 0;
}

int cc_is_api_macro(const char* word, uint32_t len) {
    static const char* const WORDS[] = {"STDAPI", "SHSTDAPI", "NTSYSAPI", "WINGDIAPI", "WINADVAPI",
                                        "WINBASEAPI", "WINUSERAPI", "WINCOMMCTRLAPI"};
    if (!word || !len || len > 63) return 0;
    char buf[64];
    memcpy(buf, word, len);
    buf[len] = 0;
    if (len <= 6) {
        uint32_t id = id_oftext(buf);
        if (id == 7830 || id == 659718 || id == 5757536 || id == 1406493657u) return 1;
    }
    for (const char* w : WORDS)
        if (!strcmp(buf, w)) return 1;
    return 0;
}

// ---------------- extern blocks and import records ----------------

uint32_t cc_import_find(const char* name) {
    const std::string& seg = S.imports;
    size_t n = strlen(name);
    for (size_t at = 4; at + PCI_MINSIZE <= seg.size();) {
        const auto* r = reinterpret_cast<const uint8_t*>(seg.data() + at);
        uint16_t len = pc_rd16(r + PCI_LEN);
        if (len < PCI_MINSIZE || at + len > seg.size()) break;
        if (r[PCI_NAMELEN] == n && !strncasecmp(reinterpret_cast<const char*>(r + PCI_NAME), name, n)) return uint32_t(at);
        at += len;
    }
    return 0;
}

uint32_t cc_import_add(const char* name) {
    size_t n = strlen(name);
    if (n > 255) return 0;
    size_t len = n + 32;
    if (S.options & CCO_WINCE) len = (len + 3) & ~size_t(3);
    if (S.imports.empty()) S.imports.assign(4, '\0');
    if (S.imports.size() + len > UINT32_MAX) return 0;
    uint32_t at = uint32_t(S.imports.size());
    std::string rec(len, '\0');
    auto* p = reinterpret_cast<uint8_t*>(rec.data());
    pc_wr16(p + PCI_LEN, uint16_t(len));
    p[PCI_NAMELEN] = uint8_t(n);
    memcpy(p + PCI_NAME, name, n);
    S.imports += rec;
    return at;
}

int cc_extern_module() {
    if (S.tok.code != 58) return 1;
    if (!(S.options & CCO_EXT)) return 75;
    if (S.nextern >= CC_MAXEXTERN) return 61;
    if (S.tok.pool >= S.data.size()) return 56;
    std::string name(S.data.c_str() + S.tok.pool);
    // The module name is no data of the program.
    if (S.tok.pool + name.size() + 1 == S.data.size()) S.data.resize(S.tok.pool);
    uint32_t pos = cc_import_find(name.c_str());
    if (!pos) pos = cc_import_add(name.c_str());
    if (!pos) return 56;
    const char* dot = strrchr(name.c_str(), '.');
    bool source = dot && (!strcasecmp(dot, ".c") || !strcasecmp(dot, ".yxc"));
    if (source) S.imports[pos + PCI_SOURCE] = 1;
    S.ext[S.nextern++] = CCEXTERN{uint8_t(source ? 1 : 2), pos};
    S.extkind = source ? 1 : 2;
    S.extpos = pos;
    return 0;
}

void cc_extern_pop() {
    if (S.nextern > 0) S.nextern--;
    S.extkind = S.nextern ? S.ext[S.nextern - 1].kind : 0;
    S.extpos = S.nextern ? S.ext[S.nextern - 1].pos : 0;
}

// ---------------- typedef names ----------------

namespace {

// Function types hold their own anonymous list symbol: two of them are the same when their
// return and parameter types are.
bool same_typedef(const CCTYPE* a, const CCTYPE* b) {
    if (!memcmp(a, b, sizeof *a)) return true;
    if (a->kind != CCT_FUNC || b->kind != CCT_FUNC) return false;
    CCTYPE x = *a, y = *b;
    x.extra = y.extra = 0;
    if (memcmp(&x, &y, sizeof x)) return false;
    const auto* f = reinterpret_cast<const CCSYM*>(uintptr_t(a->extra));
    const auto* g = reinterpret_cast<const CCSYM*>(uintptr_t(b->extra));
    if (!f || !g || memcmp(&f->type, &g->type, sizeof f->type) || f->nparams != g->nparams ||
        (f->flags & (CCS_VARIADIC | CCS_CALLERCLEAN)) != (g->flags & (CCS_VARIADIC | CCS_CALLERCLEAN)))
        return false;
    for (uint32_t i = 0; i < f->nparams; i++) {
        uint32_t p = uint32_t(f->value) + i, q = uint32_t(g->value) + i;
        if (p >= S.nptypes || q >= S.nptypes || memcmp(&S.ptypes[p], &S.ptypes[q], sizeof(CCTYPE))) return false;
    }
    return true;
}

}  // namespace

int cc_typedef_add(const CCTYPE* t, const char* name, uint32_t len) {
    if (auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name, len))) {
        if ((s->flags & CCS_TYPEDEF) && ((S.options & CCO_MULTIDEF) || same_typedef(&s->type, t))) return 0;
        cc_set_errname(name, len);
        return 16;
    }
    auto* s = static_cast<CCSYM*>(cc_hash_add(S.globals, name, len));
    if (!s) return 6;
    s->type = *t;
    s->flags = CCS_TYPEDEF;
    return 0;
}

int cc_token_is(const char* word) {
    size_t n = strlen(word);
    return S.tok.code == 59 && S.tok.namelen == n && !memcmp(S.tok.name, word, n);
}

void cc_set_errname(const char* name, uint32_t len) {
    uint32_t n = len < sizeof S.errname - 1 ? len : uint32_t(sizeof S.errname - 1);
    memcpy(S.errname, name, n);
    S.errname[n] = 0;
}

int cc_const_expr(int64_t* v) {
    size_t mark = S.code.size();
    int r = cc_if_expr(0);
    if (!r) {
        cc_emit_byte(129);
        r = cc_eval_const(uint32_t(mark), v, 0) ? 0 : 28;
    }
    S.code.resize(mark);
    return r;
}

int cc_skip_statement() {
    for (;;) {
        int code = cc_next_token();
        if (code == 63) return 1;
        if (code == 62) return 0;
    }
}

// ---------------- declarators ----------------

namespace {

// The bound of a dimension at the current token: > 0, or a negated message code.
int64_t dimension() {
    int64_t v = 0;
    if (int r = cc_const_expr(&v)) return -r;
    if (v <= 0 || v > INT32_MAX) return -29;
    return v;
}

// Symbol listing, a declarator qualified by its class: A::A is a constructor, which makes an
// object of the class; A::~A is the destructor, listed by that name, returning nothing.
void class_function(CCTYPE* t, const CCTOKEN& cls, CCTOKEN* name, bool tilde) {
    CCTYPE c = cc_type_fresh();
    c.nameent = t->nameent;
    if (tilde) {
        if (name->namelen + 1 >= sizeof name->name) return;
        memmove(name->name + 1, name->name, name->namelen);
        name->name[0] = '~';
        name->name[++name->namelen] = 0;
        c.kind = CCT_VOID;
    } else if (name->namelen == cls.namelen && !memcmp(name->name, cls.name, cls.namelen)) {
        if (void* tag = cc_hash_find(S.tags, cls.name, cls.namelen)) {
            c.kind = CCT_BLOCK;
            c.link = tag;
        } else {
            c.kind = CCT_UNRESOLVED;
            c.link = cc_unresolved(cls.name, cls.namelen);
        }
    } else {
        return;
    }
    *t = c;
}

// A word of the language's types, which no declarator may name.
bool type_keyword() {
    static const char* const WORDS[] = {"void", "char", "short", "int", "long", "float", "double",
                                        "signed", "unsigned", "struct", "union", "enum"};
    for (const char* w : WORDS)
        if (is(w)) return true;
    return false;
}

bool builtin_handle_name(const CCTOKEN& t) {
    auto is_name = [&](const char* w) { return t.namelen == strlen(w) && !memcmp(t.name, w, t.namelen); };
    return is_name("HWND") || is_name("LPARAM") || is_name("WPARAM");
}

}  // namespace

int cc_declarator_read(CCTYPE* t, CCTOKEN* name, int* noname, CCSTORE* st) {
    if (noname) *noname = 1;
    int depth = 0, instars = 0;
    CCSTORE inner{};
    bool opened = false;
    auto finish = [&](int r) {
        if (opened) cc_extern_pop();
        return r;
    };
    int code;
    for (;;) {
        code = cc_next_token();
        // A C++ reference is marked as a pointer is, as the listing's name search counts it.
        if ((code == 28 || code == 31) && symlist()) code = 15;
        if (code == 15) {
            if (t->ptr == 255 || instars == 255) return finish(3);
            if (depth) {
                instars++;
            } else {
                t->ptr++;
                t->stars++;
            }
            continue;
        }
        if (code == 77 && symlist()) continue;
        if (code == 1) {
            depth++;
            continue;
        }
        int r = cc_call_modifier(depth ? &inner : st);
        if (!r) continue;
        if (r != 1) return finish(r);
        if (code == 58) {
            if (!depth && !symlist()) return finish(3);
            if (opened) cc_extern_pop();  // one block per declarator
            opened = false;
            if ((r = cc_extern_module())) return finish(r);
            opened = true;
            continue;
        }
        break;
    }
    if (name) {
        name->namelen = 0;
        name->name[0] = 0;
    }
    if (code == 59 && !symlist() && type_keyword()) return finish(3);
    if (code == 59) {
        if (noname) *noname = 0;
        if (symlist()) {
            S.declpos = cc_list_tokpos();
            t->nameent = cc_unresolved(S.tok.name, S.tok.namelen);
        }
        if (name) *name = S.tok;
        else if (!symlist()) return finish(3);
        CCTOKEN prev = S.tok;
        code = cc_next_token();
        // A class's own name before "::" (A::f, A::~A) only qualifies the declared name.
        CCTOKEN qual{};
        bool tilde = false;
        while (code == 77 && symlist()) {
            qual = prev;
            code = cc_next_token();
            tilde = code == 11;
            if (tilde) code = cc_next_token();
            if (code != 59) break;
            S.declpos = cc_list_tokpos();
            t->nameent = cc_unresolved(S.tok.name, S.tok.namelen);
            if (name) *name = S.tok;
            prev = S.tok;
            code = cc_next_token();
        }
        if (qual.namelen && name && name->namelen) class_function(t, qual, name, tilde);
    }
    int outer = t->ndim;  // dimensions of the specifiers' type, before the declarator's own
    while (code == 3) {
        if (t->ndim >= 3) return finish(13);
        code = cc_next_token();
        int64_t bound = 0;
        if (code != 4) {
            cc_unget();
            bound = symlist() ? 1 : dimension();
            if (bound < 0) return finish(int(-bound));
            if (cc_next_token() != 4) return finish(37);
        }
        t->dims[t->ndim++] = int32_t(bound);
        code = cc_next_token();
    }
    if (depth || S.tdstate == 1) {
        for (int i = 0; i < depth; i++, code = cc_next_token())
            if (code != 2) return finish(3);
        if (code == 1) {
            cc_unget();
            auto* fs = static_cast<CCSYM*>(cc_hash_add(S.globals, "", 0));
            if (!fs) return finish(6);
            // The dimensions inside the parentheses belong to the declared name, not to the
            // function's return type.
            fs->type = *t;
            fs->type.ndim = uint8_t(outer);
            for (int i = outer; i < 3; i++) fs->type.dims[i] = 0;
            int own = t->ndim - outer;
            for (int i = 0; i < 3; i++) t->dims[i] = i < own ? t->dims[outer + i] : 0;
            t->ndim = uint8_t(own);
            if (!(inner.flags & CCD_CALLEE)) fs->flags |= CCS_CALLERCLEAN;
            if (S.extkind) {
                fs->storage = S.extkind == 1 ? CCS_IMPORTED : CCS_IMPORTEDPC;
                fs->import = S.extpos;
            }
            uint8_t td = S.tdstate;
            if (td == 1) S.tdstate = 2;
            int proto = 1;
            int r = cc_param_list(fs, 1, &proto);
            if (td == 1) S.tdstate = 1;
            if (r) return finish(r);
            t->kind = CCT_FUNC;
            t->width = 8;
            t->size = 8;
            t->ptr = uint8_t(instars > 0 ? instars - 1 : 0);
            t->extra = uint64_t(uintptr_t(fs));
        } else {
            if (t->ptr + instars > 255) return finish(3);
            t->ptr = uint8_t(t->ptr + instars);
            cc_unget();
        }
    } else {
        cc_unget();
    }
    if (S.tdstate == 1 && !S.structdepth && name && name->namelen) {
        if ((S.options & CCO_WINH) && builtin_handle_name(*name)) return finish(0);
        if (int r = cc_typedef_add(t, name->name, name->namelen)) return finish(r);
    }
    return finish(0);
}

int cc_declarator(CCTYPE* t, CCTOKEN* name, CCSTORE* st) {
    int noname = 1;
    if (int r = cc_declarator_read(t, name, &noname, st)) return r;
    return noname && !symlist() ? 3 : 0;
}
