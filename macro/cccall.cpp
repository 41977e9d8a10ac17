#include "macro/cccall.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "macro/ccerror.h"
#include "macro/ccexpr.h"
#include "macro/pcode.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

CCSTATE& S = cc_state;

bool symlist() { return S.flags & CCF_SYMLIST; }

bool cleaned(const CCCALL* c) { return c->callee && (c->callee->flags & CCS_CALLERCLEAN); }

bool plain_int(const CCTYPE* t) {
    return cc_type_level(t) == 0 && (t->kind == CCT_UNSIGNED || t->kind == CCT_SIGNED);
}

// The arguments between first and last, split at the commas outside brackets.
std::vector<std::pair<int, int>> split_arguments(int first, int last) {
    std::vector<std::pair<int, int>> out;
    if (last < first) return out;
    int paren = 0, bracket = 0, from = first;
    for (int i = first; i <= last; i++) {
        switch (S.tokbuf[i].code) {
        case 1: paren++; break;
        case 2: paren--; break;
        case 3: bracket++; break;
        case 4: bracket--; break;
        case 46:
            if (!paren && !bracket) {
                out.emplace_back(from, i - 1);
                from = i + 1;
            }
            break;
        default: break;
        }
    }
    out.emplace_back(from, last);
    return out;
}

// Pushes the value of the caller's local `text`: 1, or 0 when there is none.
int push_caller_text() {
    CCLOCAL* l = cc_local_find("text", 4);
    if (!l) return 0;
    cc_emit_addr(l->addrop, l->offset);
    CCTYPE t = l->type;
    cc_type_ref(&t);
    cc_load(&t);
    return 1;
}

int compile_argument(const std::pair<int, int>& a, CCTYPE* t) {
    *t = CCTYPE{};
    int r = cc_subexpression(a.first, a.second, t);
    if (!r) cc_type_decay(t);
    return r;
}

// The API-name list: the names of the API header's functions, made once.
struct ApiNames {
    bool made = false;
    std::unordered_set<std::string> lines;
};
ApiNames api_names;

void make_api_names() {
    api_names.made = true;
    HTEXT t = text_new();
    if (!t) return;
    std::string all;
    if (text_load(t, "qk://text.h")) all = text_string(t);
    text_free(t);
    std::vector<std::string> lines;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    size_t start = lines.size();
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].find("\\system\\yxclib.c") != std::string::npos) {
            start = i + 1;
            break;
        }
    if (start == lines.size()) {
        // No marker: the header stays whole.
        for (const std::string& l : lines) api_names.lines.insert(l);
        return;
    }
    static const char* const EXCLUDED[] = {"yxstrcpylen", "yxchIsKanji", "yxchIsReturn"};
    for (size_t i = start; i < lines.size(); i++) {
        const std::string& l = lines[i];
        if (l.find("YXAPI") == std::string::npos) break;
        size_t paren = l.find('(');
        if (paren == std::string::npos) continue;
        size_t e = paren;
        while (e > 0 && (l[e - 1] == ' ' || l[e - 1] == '\t')) e--;
        size_t b = e;
        while (b > 0 && (l[b - 1] == '_' || isalnum(uint8_t(l[b - 1])))) b--;
        std::string word = l.substr(b, e - b);
        if (word.compare(0, 2, "yx") != 0) continue;
        bool skip = false;
        for (const char* x : EXCLUDED) skip |= word == x;
        if (!skip) api_names.lines.insert(word);
    }
}

}  // namespace

int cc_call_arg_check(CCCALL* c, CCTYPE* arg) {
    if (symlist()) return 0;
    if (c->flags & CCC_HANDLE) {
        if (c->count == 0) {
            int level = cc_type_level(arg);
            if (arg->kind == CCT_TEXT) c->flags |= CCC_TEXTARG;
            else if (plain_int(arg) || (level == 1 && (arg->kind == CCT_WND || arg->kind == CCT_VOID)))
                c->flags |= CCC_INTARG;
        }
        c->count++;
        return 0;
    }
    CCSYM* f = c->callee;
    int n = cleaned(c) ? int(f->nparams) - int(c->count) : int(c->count) + 1;
    if (n < 1 || n > f->nparams || uint32_t(f->value) + uint32_t(n) - 1 >= S.nptypes) return 51;
    CCTYPE p = S.ptypes[uint32_t(f->value) + uint32_t(n) - 1];
    cc_type_decay(&p);
    bool pf = (p.flags & CCT_FLOAT) && p.kind == CCT_BLOCK && p.ptr == 0;
    if (pf && cc_type_is_float(arg)) {
        cc_emit_byte(OP_FCOPY);
    } else if (pf) {
        cc_emit_byte(OP_ITOF);
        cc_type_double(arg);
    } else if (cc_type_is_float(arg)) {
        cc_emit_byte(OP_FTOI);
        cc_type_int(arg);
    }
    if (cc_type_level(&p) >= 1 && plain_int(arg)) {
        if ((arg->flags & (CCT_CONSTVAL | CCT_ZERO)) != (CCT_CONSTVAL | CCT_ZERO)) cc_warning(52);
    } else if (!cc_type_compatible(&p, arg)) {
        win_trace("(\x88\xF8\x90\x94%d\x82\xC5\x83G\x83\x89\x81[)\n", n);  // (引数%dでエラー)
        return 52;
    }
    c->count++;
    c->bytes += 8;
    return c->bytes > 255 ? 53 : 0;
}

int cc_call_args(CCCALL* c, int first, int last) {
    c->count = 0;
    c->bytes = 0;
    const bool api = c->flags & CCC_APIMARK;
    if (last < first && !api) return 0;
    std::vector<std::pair<int, int>> args = split_arguments(first, last);
    CCTYPE t;
    if (cleaned(c)) {
        CCSYM* f = c->callee;
        if (f->flags & CCS_VARYARG) {
            cc_emit_addr(OP_K16, 0);
            c->bytes += 8;
        }
        size_t n = args.size() + (api ? 1 : 0);
        bool variadic = f->flags & CCS_VARIADIC;
        if (!symlist() && (n < f->nparams || (n > f->nparams && !variadic))) return 51;
        uint32_t extra = 0;
        for (size_t k = args.size(); k-- > 0;) {
            if (int r = compile_argument(args[k], &t)) return r;
            size_t position = k + 1 + (api ? 1 : 0);
            if (position <= f->nparams) {
                if (int r = cc_call_arg_check(c, &t)) return r;
            } else {
                extra++;
                c->bytes += 8;
                if (c->bytes > 255 && !symlist()) return 53;
            }
        }
        if (api) {
            if (!push_caller_text() && !symlist()) return 51;
            c->count++;
            c->bytes += 8;
            if (c->bytes > 255 && !symlist()) return 53;
        }
        c->count = uint8_t(c->count + extra);
        return 0;
    }
    for (const auto& a : args) {
        if (int r = compile_argument(a, &t)) return r;
        if (int r = cc_call_arg_check(c, &t)) return r;
    }
    return 0;
}

int cc_call(CCSYM* callee, int first, int last, CCTYPE* t, int* lvalue, int mode) {
    CCCALL c{callee, 0, 0, 0};
    if (mode & CC_CALL_HANDLE) c.flags |= CCC_HANDLE;
    if (mode & CC_CALL_API) c.flags |= CCC_APIMARK;
    const CCTYPE handle = *t;
    if (!callee && !(c.flags & CCC_HANDLE)) {
        if (!symlist()) return 3;
    }
    if (!(mode & CC_CALL_NOARGS)) {
        if (int r = cc_call_args(&c, first, last)) return r;
    }
    *lvalue = 0;
    if (symlist()) {
        if (callee) *t = callee->type;
        else cc_type_int(t);
        t->flags &= uint16_t(~CCT_LVALUE);
        return 0;
    }
    if (c.flags & CCC_HANDLE) {
        if (c.count > 1) return 51;
        if (c.count == 0) {
            cc_emit_const(0);
            c.count = 1;
            c.flags |= CCC_INTARG;
        }
        if (handle.kind == CCT_WND) {
            if (!(c.flags & CCC_INTARG)) return 52;
            cc_emit_byte(OP_WNDCALL);
        } else {
            if (c.flags & CCC_TEXTARG) cc_emit_const(940484);
            else if (c.flags & CCC_INTARG) cc_emit_const(12188);
            else return 52;
            cc_emit_byte(handle.kind == CCT_TEXT ? OP_TEXTCALL : OP_VIEWCALL);
        }
        if (handle.flags & CCT_TEXTPROP) *t = cc_type_handle(CCT_TEXT);
        else cc_type_int(t);
        return 0;
    }
    bool variadic = callee->flags & CCS_VARIADIC;
    if (c.count != callee->nparams && !(variadic && c.count > callee->nparams)) {
        if ((callee->flags & CCS_COMMAND) && callee->nparams == 1 && c.count == 0) {
            if (!push_caller_text()) cc_emit_const(0);
            c.count = 1;
            c.bytes += 8;
        } else {
            return 51;
        }
    }
    const bool caller = callee->flags & CCS_CALLERCLEAN;
    if (callee->storage == CCS_API || callee->storage == CCS_IMPORTEDPC) {
        const CCTYPE& rt = callee->type;
        bool small = cc_type_size(&rt) <= 2 && rt.ptr == 0 && !rt.ndim;
        cc_emit_byte(small ? (caller ? OP_CALLEXT : OP_CALLEXT170) : (caller ? OP_CALLEXTDW : OP_CALLEXT172));
        cc_emit_u8(uint8_t(c.bytes));
        if (small && rt.kind == CCT_SIGNED) cc_emit_byte(OP_SWORD);
    } else {
        cc_emit_byte(OP_CALL);
        cc_emit_u8(uint8_t(c.bytes));
        if (caller && c.bytes) {
            cc_emit_byte(OP_DELARG);
            cc_emit_u8(uint8_t(c.bytes));
        }
    }
    if (callee->flags & CCS_NEWOBJ) cc_emit_byte(OP_NEWOBJ);
    *t = callee->type;
    t->flags &= uint16_t(~(CCT_LVALUE | CCT_CONSTVAL | CCT_ZERO));
    if (t->kind != CCT_FUNC) t->extra = 0;
    return 0;
}

CCSYM* cc_api_method_find(CCHASH* table, const char* name, uint32_t len) {
    if (!len || !name || symlist()) return nullptr;
    if (!api_names.made) make_api_names();
    std::string want = "yx";
    want.append(name, len > 61 ? 61 : len);
    if (!api_names.lines.count(want)) return nullptr;
    return static_cast<CCSYM*>(cc_hash_find(table, want.data(), uint32_t(want.size())));
}

void cc_api_names_release() {
    api_names.lines.clear();
    api_names.made = false;
}
