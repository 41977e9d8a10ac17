#include "macro/ccfunc.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "macro/ccerror.h"
#include "macro/cctype.h"
#include "macro/compile.h"

namespace {

CCSTATE& S = cc_state;

bool symlist() { return S.flags & CCF_SYMLIST; }

// Parameter lists inside parameter lists recurse: a hostile source stops here.
constexpr int MAX_NESTING = 256;
// The parameter count is one byte.
constexpr int MAX_PARAMS = 255;

// The names of the K&R list being declared, in list order, and whether each was declared.
// K&R lists do not nest, so one list is open at a time.
struct KnrName {
    CCTOKEN tok;
    bool declared;
};
std::vector<KnrName> knr_names;

// The K&R declarations after the list, up to the body's '{'.
int knr_declarations(CCSYM* s, int isnew, int names) {
    if (S.knr) return 3;
    if (!isnew && !symlist()) {
        if (names != s->nparams) return 51;
        s->nparams = 0;
    }
    if (isnew) {
        s->nparams = 0;
        // The types go to the list positions of their names, whatever the declaration order.
        CCTYPE slot = cc_type_fresh();
        for (int i = 0; i < names; i++)
            if (int r = cc_param_type_add(s, &slot, i)) return r;
    }
    S.knr++;
    int r = 0;
    for (;;) {
        int code = cc_next_token();
        if (code == 60) {
            cc_unget();
            break;
        }
        if (code != 59 && code != 58) {
            r = 3;
            break;
        }
        cc_unget();
        r = cc_declaration(s, isnew);
        // The listing ends the list at a word that starts no declaration: it stays unread.
        if (r == 1 && symlist()) {
            r = 0;
            break;
        }
        if (r == 1) r = 3;
        if (r) break;
    }
    S.knr--;
    if (r) return r;
    if (s->nparams != names && !symlist()) return 51;
    return 0;
}

int param_list(CCSYM* s, int isnew, int* proto) {
    if (!*proto) S.parambytes = 0;
    if (cc_next_token() != 1) return 32;
    CCLOCAL* mark = S.locals;
    int n = 0, names = 0;
    bool variadic = false, typed = false;
    if (cc_next_token() != 2) {
        cc_unget();
        for (;;) {
            int code = cc_next_token();
            if (code == 5) {
                if (cc_next_token() != 5 || cc_next_token() != 5 || cc_next_token() != 2) return 3;
                variadic = true;
                break;
            }
            cc_unget();
            CCTYPE pt;
            int r = cc_decl_specifiers(&pt, nullptr);
            if (r == 1) {
                if (cc_next_token() != 59 || typed) return 3;
                if (*proto && !symlist()) return 24;
                if (!names) knr_names.clear();
                knr_names.push_back(KnrName{S.tok, false});
                names++;
            } else if (r) {
                return r;
            } else {
                if (names && !symlist()) return 3;
                typed = true;
                bool done = false;
                if (pt.kind == CCT_VOID && !pt.ptr) {
                    if (cc_next_token() == 2) {
                        if (n) return 3;
                        done = true;
                    } else {
                        cc_unget();
                    }
                }
                if (done) break;
                CCTOKEN name;
                int noname = 1;
                if ((r = cc_declarator_read(&pt, &name, &noname, nullptr))) return r;
                if (noname) *proto = 1;
                cc_type_decay(&pt);
                if (n >= MAX_PARAMS) return 53;
                if (!isnew && !symlist() && n < s->nparams && uint32_t(s->value) + uint32_t(n) < S.nptypes &&
                    !cc_types_match(&S.ptypes[s->value + n], &pt))
                    cc_warning(24);
                if (!*proto) {
                    if (!cc_local_new(&pt, name.name, name.namelen, S.parambytes)) return 5;
                    S.parambytes += 8;
                }
                if (isnew && (r = cc_param_type_add(s, &pt, n))) return r;
                n++;
            }
            code = cc_next_token();
            if (code == 2) break;
            if (code == 46) continue;
            s->flags |= CCS_PARAMERR;
            return 34;
        }
    }
    if (symlist()) {
        // A constructor's initialiser list stands between its parameters and its body.
        if (cc_next_token() == 34) {
            int code;
            while ((code = cc_next_token()) != 60 && code != 62) {}
        }
        cc_unget();
    }
    if (names) {
        if (int r = knr_declarations(s, isnew, names)) return r;
        n = names;
    }
    if (n && !*proto) {
        // Callers of a callee-cleaned function push the arguments first to last, so its last
        // parameter lies next to the frame.
        bool callee = !(s->flags & CCS_CALLERCLEAN) && !variadic && !(s->flags & CCS_VARYARG);
        int32_t top = 8 * (n - 1);
        for (CCLOCAL* l = S.locals; l && l != mark; l = l->next) l->offset = callee ? 16 + top - l->offset : l->offset + 16;
    }
    if (!*proto && S.parambytes >= 256) return 53;
    if (isnew) {
        s->nparams = uint8_t(n);
        if (variadic) s->flags |= CCS_CALLERCLEAN | CCS_VARIADIC;
        else s->flags &= ~CCS_VARIADIC;
    } else if (!symlist() && (n != s->nparams || variadic != bool(s->flags & CCS_VARIADIC))) {
        return 24;
    }
    return 0;
}

}  // namespace

int cc_param_list(CCSYM* s, int isnew, int* proto) {
    if (S.plistdepth >= MAX_NESTING) return 55;
    S.plistdepth++;
    CCLOCAL* mark = S.locals;
    int r = param_list(s, isnew, proto);
    S.plistdepth--;
    if (r) cc_locals_free_to(mark);  // no parameters of a list that failed stay behind
    if (!S.knr) knr_names.clear();
    return r;
}

int cc_knr_position(const char* name, uint32_t len) {
    for (size_t i = 0; i < knr_names.size(); i++) {
        KnrName& k = knr_names[i];
        if (k.tok.namelen != len || memcmp(k.tok.name, name, len)) continue;
        if (k.declared) return -2;
        k.declared = true;
        return int(i);
    }
    return -1;
}

int cc_function_decl(int notstatic, int callerclean, CCSTORE* st, int isnew, CCSYM* s, int* proto, CCTYPE* t) {
    int32_t fl = st ? st->flags : 0;
    uint8_t own = notstatic ? CCS_FUNCTION : CCS_STATICFN;
    if (isnew) {
        s->flags |= CCS_DECLONLY;
        s->storage = own;
        if (callerclean || (fl & CCD_VARYARG)) s->flags |= CCS_CALLERCLEAN;
        if (fl & CCD_VARYARG) s->flags |= CCS_VARYARG;
        if (fl & CCD_NEWOBJ) s->flags |= CCS_NEWOBJ;
        if (fl & CCD_THREAD) s->flags |= CCS_THREAD;
    } else if (!symlist()) {
        if (!cc_types_match(&s->type, t)) cc_warning(24);
        bool stop;
        if (s->storage == CCS_IMPORTED || s->storage == CCS_API || s->storage == CCS_IMPORTEDPC) stop = !notstatic;
        else stop = s->storage != own;
        // A variadic function is caller-cleaned whatever its words say.
        bool cleaned = callerclean || (fl & CCD_VARYARG);
        if (!(s->flags & CCS_VARIADIC) && cleaned != bool(s->flags & CCS_CALLERCLEAN)) stop = true;
        if (bool(fl & CCD_NEWOBJ) != bool(s->flags & CCS_NEWOBJ)) stop = true;
        if (stop) return 24;
    }
    CCLOCAL* mark = S.locals;
    s->flags |= CCS_FUNC;
    if (int r = cc_param_list(s, isnew, proto)) return r;
    if (cc_next_token() == 63) {
        cc_locals_free_to(mark);
        if (fl & CCD_TEXTAPI) {
            s->storage = CCS_API;
            s->import = uint32_t(st->api);
        } else if (S.extkind) {
            s->storage = S.extkind == 1 ? CCS_IMPORTED : CCS_IMPORTEDPC;
            s->import = S.extpos;
        } else {
            s->storage = own;
        }
        *proto = 1;
        return 0;
    }
    cc_unget();
    if (*proto && !symlist()) {
        cc_locals_free_to(mark);
        return 3;
    }
    return 0;
}

CCLOCAL* cc_local_new(const CCTYPE* t, const char* name, uint32_t len, int32_t offset) {
    if (len > 255) len = 255;
    auto* l = static_cast<CCLOCAL*>(calloc(1, sizeof(CCLOCAL) + len));
    if (!l) return nullptr;
    l->type = *t;
    l->tname = S.tname;
    l->addrop = 146;
    l->offset = offset;
    l->level = S.level;
    l->namelen = uint8_t(len);
    if (len) memcpy(l->name, name, len);
    l->next = S.locals;
    S.locals = l;
    return l;
}

void cc_locals_free_to(CCLOCAL* keep) {
    while (S.locals && S.locals != keep) {
        CCLOCAL* next = S.locals->next;
        free(S.locals);
        S.locals = next;
    }
}

int cc_param_type_add(CCSYM* fn, const CCTYPE* t, int i) {
    if (S.nptypes == S.capptypes) {
        uint32_t cap = S.capptypes + 1000;
        auto* p = static_cast<CCTYPE*>(malloc(sizeof(CCTYPE) * cap));
        if (!p) return 55;
        if (S.nptypes) memcpy(p, S.ptypes, sizeof(CCTYPE) * S.nptypes);
        free(S.ptypes);
        S.ptypes = p;
        S.capptypes = cap;
    }
    if (i == 0) fn->value = int32_t(S.nptypes);
    S.ptypes[S.nptypes++] = *t;
    return 0;
}
