// Declaration tests: a source read declaration by declaration, the way the top level reads
// it (specifiers, declarators, a function's list and the declarations of its body), and
// the tables it leaves spelled back.
#pragma once
#include <cinttypes>
#include <cstdio>

#include "macro/ccdecl.h"
#include "macro/ccfunc.h"
#include "macro/ccstruct.h"
#include "macro/cctype.h"
#include "tests/macro/ccfixture.h"

class DeclTest : public CcTest {
protected:
    void SetUp() override {
        CcTest::SetUp();
        cc_state.options &= ~CCO_LINEREC;
    }

    // One top-level item; -1 at the end of the source.
    static int top_item() {
        CCSTATE& S = cc_state;
        if (cc_next_token() == 62) return -1;
        cc_unget();
        CCTYPE base;
        CCSTORE st{};
        int r = cc_decl_specifiers_td(&base, &st);
        if (r) return r;
        if (cc_next_token() != 63) {
            cc_unget();
            r = top_declarators(&base, &st);
        }
        if (st.flags & CCD_EXTBLOCK) cc_extern_pop();
        S.tdstate = 0;
        return r;
    }

    static int top_declarators(const CCTYPE* base, CCSTORE* st) {
        CCSTATE& S = cc_state;
        for (;;) {
            CCTYPE t = *base;
            CCTOKEN name;
            if (int r = cc_declarator(&t, &name, st)) return r;
            int code = cc_next_token();
            if (S.tdstate == 1) {
                if (code == 63) return 0;
                if (code == 46) continue;
                return 31;
            }
            auto* s = static_cast<CCSYM*>(cc_hash_find(S.globals, name.name, name.namelen));
            int fresh = !s;
            if (!s) {
                s = static_cast<CCSYM*>(cc_hash_add(S.globals, name.name, name.namelen));
                s->type = t;
            }
            if (code == 1) {
                cc_unget();
                cc_locals_free_to(nullptr);
                int proto = 0;
                if (int r = cc_function_decl(!(st->flags & CCD_STATIC), !(st->flags & CCD_CALLEE), st, fresh, s, &proto, &t))
                    return r;
                return proto ? 0 : body(s);
            }
            if (int r = cc_var_storage(st, fresh, s, &t)) return r;
            code = S.tok.code;
            if (code == 63) return 0;
            if (code != 46) return 31;
        }
    }

    // The declarations of a body; its locals stay for the test to read.
    static int body(CCSYM* fn) {
        CCSTATE& S = cc_state;
        if (cc_next_token() != 60) return 3;
        fn->flags &= ~CCS_DECLONLY;
        S.level = 1;
        S.localsize = 8;
        for (;;) {
            if (cc_next_token() == 61) break;
            cc_unget();
            if (int r = cc_declaration(nullptr, 0)) return r;
        }
        S.level = 0;
        return 0;
    }

    // The first code other than 0 of the source's items, or 0.
    int compile(const std::string& src) {
        open(src, "src.yxc", false);
        for (int i = 0; i < 100000; i++) {
            int r = top_item();
            if (r) return r < 0 ? 0 : r;
        }
        return -2;
    }

    static std::string desc(const CCTYPE& t) {
        char b[160];
        int n = snprintf(b, sizeof b, "k%d p%d w%d s%u", t.kind, t.ptr, t.width, t.size);
        if (t.ndim) {
            n += snprintf(b + n, sizeof b - size_t(n), " [");
            for (int i = 0; i < t.ndim; i++) n += snprintf(b + n, sizeof b - size_t(n), i ? ",%d" : "%d", t.dims[i]);
            n += snprintf(b + n, sizeof b - size_t(n), "]");
        }
        if (t.flags) n += snprintf(b + n, sizeof b - size_t(n), " f%x", t.flags);
        if (t.flags & CCT_BITFIELD) snprintf(b + n, sizeof b - size_t(n), " x%" PRIx64, t.extra);
        return b;
    }

    static CCSYM* sym(const char* name) {
        return static_cast<CCSYM*>(cc_hash_find(cc_state.globals, name, uint32_t(strlen(name))));
    }

    // "c<class> @<address>/<opcode> n<params> F<flags> i<import> <type>"
    static std::string symdesc(const char* name) {
        CCSYM* s = sym(name);
        if (!s) return "none";
        char b[96];
        snprintf(b, sizeof b, "c%d @%u/%d n%d F%x i%u ", s->storage, s->address, s->addrop, s->nparams, s->flags, s->import);
        return b + desc(s->type);
    }

    static CCLOCAL* local(const char* name) {
        for (CCLOCAL* l = cc_state.locals; l; l = l->next)
            if (l->namelen == strlen(name) && !memcmp(l->name, name, l->namelen)) return l;
        return nullptr;
    }

    // "@<offset>/<opcode> <type>"
    static std::string locdesc(const char* name) {
        CCLOCAL* l = local(name);
        if (!l) return "none";
        return "@" + std::to_string(l->offset) + "/" + std::to_string(l->addrop) + " " + desc(l->type);
    }

    static CCSTRUCT* tag(const char* name) {
        return static_cast<CCSTRUCT*>(cc_hash_find(cc_state.tags, name, uint32_t(strlen(name))));
    }

    // "size <n> nat <n> align <n>: name@offset ..." with unnamed members' members inline.
    static std::string layout(CCSTRUCT* s) {
        if (!s) return "none";
        std::string out = "size " + std::to_string(s->size) + " nat " + std::to_string(s->natalign & 15) + " align " +
                          std::to_string((s->shape >> 2) & 15) + ":";
        members(s, out);
        return out;
    }
    static void members(CCSTRUCT* s, std::string& out) {
        for (CCMEMBER* m = s->first; m; m = m->next) {
            if (!m->namelen && m->type.link) {
                out += " {";
                members(static_cast<CCSTRUCT*>(m->type.link), out);
                out += " }@" + std::to_string(m->offset);
                continue;
            }
            out += " " + std::string(m->name, size_t(m->namelen)) + "@" + std::to_string(m->offset);
            if (m->type.flags & CCT_BITFIELD) {
                char b[32];
                snprintf(b, sizeof b, ":%d.%d", int(m->type.extra >> 8), int(m->type.extra & 0xFF));
                out += b;
            }
        }
    }
};
