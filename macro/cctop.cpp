// The top level of a source: declaration by declaration to its end, with the command
// functions written as a name and a block, pre-text blocks and property lines.
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "text/str.h"
#include "macro/ccdecl.h"
#include "macro/ccerror.h"
#include "macro/ccfunc.h"
#include "macro/cclex.h"
#include "macro/ccstmt.h"
#include "macro/cctype.h"
#include "macro/compile.h"
#include "macro/pcode.h"
#include "markup/heading.h"
#include "markup/headsrc.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

CCSTATE& S = cc_state;
CCSTMT& T = cc_stmt;

bool symlist() { return S.flags & CCF_SYMLIST; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ---------------- pre-text blocks ----------------

int pretext() {
    if (cc_next_token() != 60) return 3;
    const char* p = S.rp;
    const char* e = S.ep;
    while (p < e && *p != '\n') {
        if (*p == 0x1A) return 3;
        p++;
    }
    if (p >= e) return 3;
    const char* first = ++p;
    const char* close = nullptr;
    for (bool linestart = true; p < e; ) {
        uint8_t c = uint8_t(*p);
        if (c == 0x1A || c == 0) return 3;
        if (linestart && c == '}' && (p + 1 >= e || (p[1] != '\r' && p[1] != '\n'))) {
            close = p;
            break;
        }
        linestart = c == '\n';
        p += (chr_class[c] & CHR_SJISLEAD) && p + 1 < e ? 2 : 1;
    }
    if (!close) return 3;
    S.rp = close + 1;
    if (cc_next_token() != 59) return 3;
    CCTOKEN name = S.tok;
    if (cc_next_token() != 63) return 3;
    auto* s = static_cast<CCSYM*>(cc_hash_add(S.globals, name.name, name.namelen));
    if (!s) return 6;
    // A character array: the name stands for the string's address.
    uint32_t n = uint32_t(close - first);
    s->type = cc_type_charptr();
    s->type.ptr = 0;
    s->type.ndim = 1;
    s->type.dims[0] = int32_t(n + 1);
    s->storage = CCS_STATICVAR;
    s->addrop = OP_DATA16;
    s->address = uint32_t(S.data.size());
    cc_data_add(first, n);
    cc_data_add("", 1);
    return 0;
}

// ---------------- property lines ----------------

int property_line() {
    char buf[65];
    memcpy(buf, S.tok.name, S.tok.namelen);
    buf[S.tok.namelen] = 0;
    uint32_t field = id_oftext(buf);
    if (!field) return 1;
    const char* p = S.rp + 1;
    while (p < S.ep && is_blank(*p)) p++;
    const char* e = p;
    while (e < S.ep && *e != '\r' && *e != '\n' && *e != 0) e++;
    std::string value(p, size_t(e - p));
    while (e < S.ep && *e == '\r') e++;
    S.rp = e;
    if (S.properties) {
        if (value.empty()) rec_settext(S.properties, field, nullptr);
        else rec_setf(S.properties, field, "%ns", value.data(), int(value.size()));
    }
    if (field == 6955099) {
        if (str_atoi(value.c_str()) & 1) S.options |= CCO_LINEREC;
        else S.options &= ~CCO_LINEREC;
    } else if (field == 96682158) {
        std::string a = value.substr(0, value.find_first_of(" \t/"));
        if (a.empty()) a = "mine";
        snprintf(S.author, sizeof S.author, "%s", a.c_str());
    }
    return 0;
}

// ---------------- declarators ----------------

// An extern block's `name;`: an existing symbol becomes a function of that p-code module.
void extern_name(const CCTOKEN& name) {
    if (S.extkind != 2 || !S.extpos) return;
    auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name.name, name.namelen));
    if (!s) return;
    s->storage = CCS_IMPORTEDPC;
    s->import = S.extpos;
}

int define_function(CCSYM* s, const CCTYPE* t, const CCSTORE& st, bool cmd) {
    T.infunc = 1;
    if (!(s->flags & CCS_DECLONLY) || !(s->flags & CCS_FUNC)) {
        cc_set_errname(cc_sym_name(s), s->namelen);
        return cc_decl_fail(16, s);
    }
    if (s->storage == CCS_API || s->storage == CCS_IMPORTEDPC) return cc_decl_fail(24, s);
    if (s->storage == CCS_IMPORTED) s->storage = CCS_FUNCTION;
    s->type = *t;
    s->tname = S.tname;
    s->flags &= ~CCS_DECLONLY;
    s->address = uint32_t(S.code.size());
    s->addrop = OP_CODE16;
    s->flags |= CCS_FUNC;
    if (st.flags & CCD_YXAPI) s->flags |= CCS_YXAPI;
    if (!(st.flags & CCD_STATIC)) s->flags |= CCS_PUBLIC;
    if (cmd || (st.flags & CCD_YXCMD)) s->flags |= CCS_COMMAND;
    const char* name = cc_sym_name(s);
    if (!strcmp(name, "main")) T.hasmain = 1;
    T.fn = s;
    T.returned = 0;
    snprintf(S.descfn, sizeof S.descfn, "%s", name);
    S.desccount = (s->flags & CCS_COMMAND) ? 1 : 0;
    int r = cc_function_body();
    T.fn = nullptr;
    S.desccount = 0;
    S.descfn[0] = 0;
    cc_locals_free_to(nullptr);
    S.level = 0;
    return r;
}

int declarators(const CCTYPE* base, CCSTORE* st) {
    bool extblock = st->flags & CCD_EXTBLOCK;
    for (;;) {
        CCTYPE t = *base;
        CCTOKEN name;
        if (int r = cc_declarator(&t, &name, st)) return cc_decl_fail(r, nullptr);
        int code = cc_next_token();
        if (extblock && code == 63) {
            extern_name(name);
            return 0;
        }
        if (S.tdstate == 1) {
            if (code == 63) return 0;
            if (code == 46) continue;
            S.tdstate = 0;
            return 31;
        }
        auto* s = symlist() ? nullptr : static_cast<CCSYM*>(cc_hash_find(S.globals, name.name, name.namelen));
        bool cmd = (S.options & CCO_EXT) && code == 60;
        if (cmd) t = cc_type_fresh();
        bool fresh = !s;
        if (!s) {
            s = static_cast<CCSYM*>(cc_hash_add(S.globals, name.name, name.namelen));
            if (!s) return 6;
            s->type = t;
            s->tname = S.tname;
        }
        if (code != 1 && !cmd) {
            if (extblock) return cc_decl_fail(3, s);
            if (int r = cc_var_storage(st, fresh, s, &t)) return cc_decl_fail(r, s);
            if (!(st->flags & CCD_STATIC)) s->flags |= CCS_PUBLIC;
            code = S.tok.code;
            if (code == 63) return 0;
            if (code == 46) continue;
            return cc_decl_fail(31, s);
        }
        if (cmd) {
            static const char PARAMS[] = "(HTEXT text) {";
            HTEXT in = text_new();
            if (in) text_addbytes(in, PARAMS, int64_t(sizeof PARAMS - 1));
            if (!in || !cc_open_ph(in)) return cc_decl_fail(43, s);
            cc_next_token();
        }
        cc_unget();
        CCTYPE ret = t;
        int proto = 0;
        cc_locals_free_to(nullptr);
        if (int r = cc_function_decl(!(st->flags & CCD_STATIC), !(st->flags & CCD_CALLEE), st, fresh, s, &proto, &t))
            return cc_decl_fail(r, s);
        if (proto) {
            s->flags |= CCS_FUNC;
            if (!(st->flags & CCD_STATIC)) s->flags |= CCS_PUBLIC;
            return 0;
        }
        return define_function(s, cmd ? &ret : &t, *st, cmd);
    }
}

// Symbol listing: `template <...>` before a declaration.
int template_prefix() {
    if (cc_next_token() != 22) return 3;
    for (;;) {
        int code = cc_next_token();
        if (code == 62) return 4;
        if (code == 23) break;
    }
    return cc_next_token() == 62 ? 3 : (cc_unget(), 0);
}

}  // namespace

int cc_decl_fail(int code, CCSYM* s) {
    if (symlist() && s) {
        s->namelen = 0;
        reinterpret_cast<char*>(s)[sizeof(CCSYM)] = 0;
    }
    return code;
}

int cc_pretext_property() {
    if (S.tok.code != 59) return 1;
    if (cc_token_is("pretext")) return pretext();
    if (S.pushback || !S.rp || S.rp >= S.ep || *S.rp != ':') return 1;
    // A class's name before "::" is no property's.
    if (symlist() && S.rp + 1 < S.ep && S.rp[1] == ':') return 1;
    return property_line();
}

int cc_extern_c_skip() {
    if (S.tok.code != 59 || S.tok.namelen != 6) return 1;
    char buf[8];
    memcpy(buf, S.tok.name, 6);
    buf[6] = 0;
    for (char* c = buf; *c; c++) *c = char(tolower(uint8_t(*c)));
    if (id_oftext(buf) != 343581926) return 1;
    const char* p = S.rp;
    const char* e = S.ep;
    while (p && p < e && is_blank(*p)) p++;
    if (!p || e - p < 3 || memcmp(p, "\"C\"", 3)) return 1;
    p += 3;
    while (p < e && is_blank(*p)) p++;
    if (p >= e || *p != '{') return 1;
    S.rp = p + 1;
    S.pushback = 0;
    return 0;
}

int cc_top_declaration() {
    S.localsize = 8;
    S.declpos = -1;
    T.infunc = 0;
    int code = cc_next_token();
    if (code == 61) {
        if (S.nextern) cc_extern_pop();
        else if (T.externc) T.externc = 0;
        return 0;
    }
    if (symlist() && cc_token_is("template")) {
        if (int r = template_prefix()) return r;
    } else {
        cc_unget();
    }
    CCTYPE base;
    CCSTORE st{};
    int r = cc_decl_specifiers_td(&base, &st);
    if (r == 1) base = cc_type_fresh();
    else if (r) return r;
    cc_next_token();
    r = cc_pretext_property();
    if (r != 1) {
        if (st.flags & CCD_EXTBLOCK) cc_extern_pop();
        return r;
    }
    if ((st.flags & CCD_EXTBLOCK) && S.tok.code == 60) return 0;
    if (S.tok.code != 63) {
        cc_unget();
        r = declarators(&base, &st);
    } else {
        r = 0;
    }
    if (st.flags & CCD_EXTBLOCK) cc_extern_pop();
    S.tdstate = 0;
    return r;
}

namespace {

// Symbol listing, after an error inside a function body: reading goes on at the first later
// line that starts a function or class definition; false when none does.
bool resync_at_heading() {
    const char* p = S.rp;
    const char* e = S.ep;
    if (!p || p >= e) return false;
    const void* nl = memchr(p, '\n', size_t(e - p));
    for (p = nl ? static_cast<const char*>(nl) + 1 : e; p < e;) {
        const void* q = memchr(p, '\n', size_t(e - p));
        const char* le = q ? static_cast<const char*>(q) : e;
        int64_t n = le - p;
        if (n > 0 && p[n - 1] == '\r') n--;
        HEADRANGE r{};
        if (outline_c_heading_at(p, n, &r, 0)) {
            S.rp = p;
            return true;
        }
        p = le + 1;
    }
    return false;
}

}  // namespace

int cc_parse_top() {
    for (;;) {
        if (cc_next_token() == 62) return 0;
        cc_unget();
        if (symlist() && cc_extern_c_skip() == 0) T.externc = 1;
        int r = cc_top_declaration();
        if (!r) continue;
        if (!symlist()) {
            // A block has reported and counted a statement error that stops the compile.
            if (T.reported == r) return r;
            if (!cc_check_error(r)) return r;
            continue;
        }
        T.reported = 0;
        S.pushback = 0;
        if (T.infunc && resync_at_heading()) continue;
        if (!cc_skip_statement()) return 0;
    }
}
