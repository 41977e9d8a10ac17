#include "macro/ccstruct.h"

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "macro/ccdecl.h"
#include "macro/ccfunc.h"
#include "macro/cclist.h"
#include "macro/ccpre.h"
#include "macro/cctype.h"
#include "macro/compile.h"

namespace {

CCSTATE& S = cc_state;

// Bodies inside bodies recurse: a hostile source stops here instead of at the stack's end.
constexpr int MAX_NESTING = 256;

bool is(const char* w) { return cc_token_is(w); }

CCSTRUCT* record_of(const CCTYPE* t) {
    return t->kind == CCT_BLOCK && !(t->flags & CCT_FLOAT) ? static_cast<CCSTRUCT*>(t->link) : nullptr;
}

int natural_alignment(const CCTYPE* t) {
    if (t->ptr) return 8;
    if (t->size == 1) return 1;
    if (t->size > 4) return 8;
    return t->size == 4 ? 4 : 2;
}

void close_unit(CCSTRUCT* s) {
    if (!s->bfunit) return;
    s->offset += s->bfunit;
    s->bfunit = 0;
    s->bfused = 0;
}

uint32_t add_sat(uint32_t a, uint32_t b) { return b > UINT32_MAX - a ? UINT32_MAX : a + b; }

// Offsets of an unnamed member's members become offsets from the structure that takes it.
void shift_members(CCSTRUCT* s, uint32_t by, int depth) {
    if (depth > MAX_NESTING) return;
    for (CCMEMBER* m = s->first; m; m = m->next) {
        m->offset = add_sat(m->offset, by);
        if (!m->namelen && !m->method)
            if (CCSTRUCT* inner = record_of(&m->type)) shift_members(inner, by, depth + 1);
    }
}

CCMEMBER* find_member(CCSTRUCT* s, const char* name, uint32_t len, int depth) {
    if (!s || depth > MAX_NESTING) return nullptr;
    for (CCMEMBER* m = s->first; m; m = m->next) {
        if (uint32_t(m->namelen) == len && len && !memcmp(m->name, name, len)) return m;
        if (!m->namelen && !m->method)
            if (CCMEMBER* f = find_member(record_of(&m->type), name, len, depth + 1)) return f;
    }
    return nullptr;
}

CCMEMBER* append(CCSTRUCT* s, const char* name, int32_t len) {
    auto* m = static_cast<CCMEMBER*>(calloc(1, sizeof(CCMEMBER) + size_t(len)));
    if (!m) return nullptr;
    m->namelen = len;
    if (len) memcpy(m->name, name, size_t(len));
    if (S.flags & CCF_SYMLIST) cc_list_note(m, S.declpos >= 0 ? S.declpos : cc_list_tokpos());
    if (s->last) s->last->next = m;
    else s->first = m;
    s->last = m;
    return m;
}

// A member of a structure type needs its layout: a tag declared but not yet defined has none.
int complete_member(const CCTYPE* t, const CCSTRUCT* s) {
    CCSTRUCT* inner = record_of(t);
    if (!inner || t->ptr || (t->flags & CCT_INDIRECT) || inner->size) return 0;
    // The listing takes members of structures that headers it does not read define; only a
    // structure that would contain itself is refused there.
    if ((S.flags & CCF_SYMLIST) && inner != s && inner != S.outerstruct) return 0;
    cc_set_errname(cc_struct_name(inner), inner->namelen);
    return 58;
}

bool symlist() { return S.flags & CCF_SYMLIST; }

// Symbol listing: the rest of a member that could not be read, through its ';' or through a
// balanced brace block (a member function's body); the structure's own '}' is left for the
// body to end on. 0, or 3 when the source ends.
int skip_member() {
    int depth = 0;
    for (;;) {
        const int code = cc_next_token();
        if (code == 62) return 3;
        if (code == 60) {
            depth++;
        } else if (code == 61) {
            if (!depth) {
                cc_unget();
                return 0;
            }
            if (--depth == 0) return 0;
        } else if (code == 63 && !depth) {
            return 0;
        }
    }
}

int class_method(CCSTRUCT* s, bool add);

// One member declaration from its first token; readonly: a second body under multidef.
int member(CCSTRUCT* s, bool readonly) {
    const bool cls = s->shape & 2;
    if (cls && (S.tok.code == 59 || S.tok.code == 11))
        if (int r = class_method(s, !readonly); r != 1) return r;
    cc_unget();
    CCTYPE mt;
    int r = cc_decl_specifiers(&mt, nullptr);
    if (r) return r == 1 ? 3 : r;
    if (cc_next_token() == 63) {
        // An unnamed member. A structure named by its tag or by a typedef here only
        // declares: its record is shared, so its members' offsets cannot be made offsets
        // from this structure.
        CCSTRUCT* inner = record_of(&mt);
        bool tagonly = inner && (inner->namelen || S.tname);
        if (!readonly && !tagonly) {
            if ((r = complete_member(&mt, s))) return r;
            if (!cc_struct_add_member(s, &mt, "", 0)) return 12;
        }
        return 0;
    }
    cc_unget();
    for (;;) {
        CCTYPE d = mt;
        CCTOKEN name;
        if ((r = cc_declarator(&d, &name, nullptr))) return r;
        int code = cc_next_token();
        if (code == 34) {
            // Bit-fields fill integer units of up to eight bytes.
            bool integer = (d.kind == CCT_SIGNED || d.kind == CCT_UNSIGNED) && !cc_type_level(&d) &&
                           d.size && d.size <= 8;
            code = cc_next_token();
            if (code != 56 && code != 57) return 3;
            if (!integer || S.tok.value < 0) return 3;
            // A width past the unit is cut to the unit's bits.
            d.flags |= CCT_BITFIELD;
            d.extra = uint64_t(std::min<int64_t>(S.tok.value, int64_t(d.size) * 8)) << 8;
            code = cc_next_token();
        }
        // The listing reads a declarator without a name; it declares no member (and one of
        // the structure's own type would contain itself).
        if (!readonly && name.namelen) {
            if ((r = complete_member(&d, s))) return r;
            if (!symlist() && find_member(s, name.name, name.namelen, 0)) {
                S.errtok = name;
                cc_set_errname(name.name, name.namelen);
                return 16;
            }
            if (!cc_struct_add_member(s, &d, name.name, name.namelen)) return 12;
        }
        if (code == 46) continue;
        if (code == 63) return 0;
        return 31;
    }
}

// The members through the closing brace; readonly: a second body under multidef.
int body(CCSTRUCT* s, bool readonly) {
    for (;;) {
        const int code = cc_next_token();
        if (code == 61) {
            if (!readonly) cc_struct_add_member(s, nullptr, nullptr, 0);
            return 0;
        }
        if (code == 62) return 3;
        // The ';' after a member function's body.
        if (code == 63 && symlist()) continue;
        if ((s->shape & 2) && (is("public") || is("private") || is("protected"))) {
            char word[16];
            snprintf(word, sizeof word, "%.*s:", int(S.tok.namelen), S.tok.name);
            if (cc_next_token() != 34) return 3;
            if (!readonly) {
                CCMEMBER* m = append(s, word, int32_t(strlen(word)));
                if (!m) return 12;
                m->type.kind = CCT_VOID;
                m->offset = s->offset;
            }
            continue;
        }
        const int r = member(s, readonly);
        if (!r) continue;
        // Listing goes on after a member it cannot read: the member's own ';' or body ends
        // it, and a '}' that ended it early is the structure's.
        if (!symlist() || S.tok.code == 62) return r;
        if (!S.pushback && S.tok.code == 63) continue;
        if (!S.pushback && S.tok.code == 61) {
            cc_unget();
            continue;
        }
        if (skip_member()) return 3;
    }
}

bool word_char(char c) { return c == '_' || isalnum(uint8_t(c)); }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool word_start(const char* p, const char* e) { return p < e && word_char(*p) && !isdigit(uint8_t(*p)); }

const char* word_end(const char* p, const char* e) {
    while (p < e && word_char(*p)) p++;
    return p;
}

// Over a template's balanced "<...>" at p; false when it does not close on the line's words.
bool skip_angles(const char*& p, const char* e, std::string* into) {
    int depth = 0;
    for (; p < e; p++) {
        if (*p == '<') depth++;
        else if (*p == '>' && --depth == 0) break;
        else if (!blank(*p) && !word_char(*p) && !strchr(",*&:", *p)) return false;
        if (depth > MAX_NESTING) return false;
        if (!blank(*p)) into->push_back(*p);
    }
    if (p >= e) return false;
    into->push_back(*p++);
    return true;
}

// Over a balanced parenthesised list of words at p ('(' included); false when it is none.
bool skip_parens(const char*& p, const char* e) {
    int depth = 0;
    for (; p < e; p++) {
        const char c = *p;
        if (c == '(') depth++;
        else if (c == ')' && --depth == 0) break;
        else if (!blank(c) && !word_char(c) && !strchr("[]*&,:.=-<>", c)) return false;
        if (depth > MAX_NESTING) return false;
    }
    if (p >= e) return false;
    p++;
    return true;
}

// The raw bytes from the current identifier: words, "*" and "&" up to a parenthesised list,
// then qualifier words and the ';', '=' (pure or defaulted), ':' (an initialiser list) or
// '{' (a body) that end a member function's head. A qualified name or a template's
// arguments stay one word; a "~" makes the destructor's name. Gives the '(' and fills the
// words before the name and the name; null when the line is no member function. The bytes
// are read, not lexed, so nothing the lexer does (a directive, a conditional) happens twice
// when the line is read again.
const char* method_shape(std::string* words, std::string* name) {
    const char* p = S.tokstart;
    const char* e = S.ep;
    if (cc_list_tokpos() < 0 || !e || p >= e || p > S.rp || S.pushback || S.replay) return nullptr;
    std::string last;
    for (;;) {
        while (p < e && blank(*p)) p++;
        if (p >= e) return nullptr;
        const bool tilde = *p == '~' && word_start(p + 1, e);
        if (tilde || word_start(p, e)) {
            if (!last.empty()) *words += (words->empty() ? "" : " ") + last;
            if (tilde) p++;
            const char* w = p;
            p = word_end(p, e);
            last.assign(tilde ? "~" : "");
            last.append(w, size_t(p - w));
            // An operator's name is no word of the list.
            if (last == "operator") return nullptr;
            if (tilde) continue;
            for (;;) {
                if (e - p > 2 && p[0] == ':' && p[1] == ':' && word_start(p + 2, e)) {
                    w = p;
                    p = word_end(p + 2, e);
                    last.append(w, size_t(p - w));
                } else if (p < e && *p == '<') {
                    if (!skip_angles(p, e, &last)) return nullptr;
                } else {
                    break;
                }
            }
        } else if ((*p == '*' || *p == '&') && !last.empty()) {
            *words += (words->empty() ? "" : " ") + last;
            last = std::string(1, *p++);
        } else {
            break;
        }
    }
    if (*p != '(' || last.empty() || !(word_char(last[0]) || last[0] == '~')) return nullptr;
    *name = last;
    const char* open = p;
    if (!skip_parens(p, e)) return nullptr;
    for (;;) {
        while (p < e && blank(*p)) p++;
        if (!word_start(p, e)) break;
        const char* w = p;
        p = word_end(p, e);
        const std::string q(w, size_t(p - w));
        if (q != "const" && q != "volatile" && q != "override" && q != "final" && q != "noexcept" && q != "throw")
            return nullptr;
        while (p < e && blank(*p)) p++;
        if ((q == "noexcept" || q == "throw") && p < e && *p == '(' && !skip_parens(p, e)) return nullptr;
    }
    if (p >= e) return nullptr;
    if (*p == ';' || *p == '{' || *p == '=' || (*p == ':' && (p + 1 >= e || p[1] != ':'))) return open;
    return nullptr;
}

// A member function's head at the current identifier becomes a method member (unless only
// read); its body, pure or default mark and qualifiers are stepped over.
int class_method(CCSTRUCT* s, bool add) {
    std::string words, name;
    const char* open = method_shape(&words, &name);
    if (!open) return 1;
    const int64_t at = cc_list_tokpos();
    S.rp = open;
    S.pushback = 0;
    if (!add) return skip_member();
    CCTYPE rt = cc_type_fresh();
    if (name[0] == '~') {
        rt.kind = CCT_VOID;
    } else if (s->namelen && name.size() == s->namelen && !memcmp(name.data(), cc_struct_name(s), s->namelen)) {
        // A constructor makes an object of its class.
        rt.kind = CCT_BLOCK;
        rt.link = s;
    } else {
        rt.kind = CCT_UNRESOLVED;
        rt.link = words.empty() ? nullptr : cc_unresolved(words.data(), uint32_t(words.size()));
    }
    auto* m = static_cast<CCSYM*>(cc_hash_add(S.methods, name.data(), uint32_t(name.size())));
    if (!m) return 6;
    m->type = rt;
    int proto = 1;
    // A list the parser could not read is still listed, with "..." for what it lost.
    if (cc_function_decl(1, 1, nullptr, 1, m, &proto, &m->type)) m->flags |= CCS_PARAMERR;
    CCMEMBER* member = cc_struct_add_member(s, &rt, name.data(), int32_t(name.size()));
    if (!member) return 12;
    member->method = m;
    if (at >= 0) member->srcpos = uint64_t(at);
    if (!S.pushback && S.tok.code == 63) return 0;
    return skip_member();
}

}  // namespace

int cc_class_method(CCSTRUCT* s) { return class_method(s, true); }

int cc_struct_specifier(CCTYPE* t, int word) {
    int code = cc_next_token();
    CCSTRUCT* s;
    bool fresh = true;
    if (code == 59) {
        s = static_cast<CCSTRUCT*>(cc_hash_find(S.tags, S.tok.name, S.tok.namelen));
        fresh = !s;
        if (!s) s = static_cast<CCSTRUCT*>(cc_hash_add(S.tags, S.tok.name, S.tok.namelen));
        code = cc_next_token();
    } else {
        s = static_cast<CCSTRUCT*>(cc_hash_add(S.tags, "", 0));
    }
    if (!s) return 11;
    if (fresh) {
        s->shape = uint8_t((s->shape & ~3) | word);
    } else if ((s->shape & 3) != word && !(S.flags & CCF_SYMLIST)) {
        // The same tag as another kind would change the layout of what was declared with it.
        cc_set_errname(cc_struct_name(s), s->namelen);
        return 24;
    }
    if (word == 2 && code == 34) {
        // A base list: each base is a member of its name, the last name of a qualified one
        // (ns::Base), outside its template's arguments. A class defined before keeps its bases.
        const bool add = !s->defined;
        CCTOKEN base{};
        int64_t at = -1;
        int angles = 0;
        for (;;) {
            code = cc_next_token();
            if (code == 22) angles++;
            else if (code == 23 || code == 20) angles = std::max(0, angles - (code == 20 ? 2 : 1));
            if (angles && code != 60 && code != 62) continue;
            if (code == 59 && !is("public") && !is("private") && !is("protected") && !is("virtual")) {
                base = S.tok;
                at = cc_list_tokpos();
            }
            if (code != 46 && code != 60 && code != 62) continue;
            if (add && base.namelen) {
                CCMEMBER* m = append(s, base.name, base.namelen);
                if (!m) return 12;
                m->type.kind = CCT_BLOCK;
                m->type.size = m->type.width = 4;
                if (at >= 0) m->srcpos = uint64_t(at);
            }
            base.namelen = 0;
            if (code == 62) return 3;
            if (code == 60) break;
        }
    }
    if (code == 60) {
        if (int r = cc_struct_body(s)) return r;
    } else {
        cc_unget();
    }
    t->kind = CCT_BLOCK;
    t->ptr = 0;
    t->link = s;
    t->size = s->size;
    return 0;
}

int cc_struct_body(CCSTRUCT* s) {
    bool readonly = false;
    if (s->size || (symlist() && s->defined)) {
        if (!(S.options & CCO_MULTIDEF)) {
            cc_set_errname(cc_struct_name(s), s->namelen);
            return 16;
        }
        readonly = true;
    }
    if (S.structdepth >= MAX_NESTING) return 26;
    if (++S.structdepth == 1) S.outerstruct = s;
    int r = body(s, readonly);
    if (--S.structdepth == 0) S.outerstruct = nullptr;
    return r;
}

CCMEMBER* cc_struct_add_member(CCSTRUCT* s, const CCTYPE* t, const char* name, int32_t len) {
    if (!t && !name) {
        s->defined = 1;
        close_unit(s);
        if (!(s->natalign & 15)) s->natalign = (s->natalign & ~15) | 1;
        s->size = cc_align(s->offset, s->natalign & 15);
        return reinterpret_cast<CCMEMBER*>(s);
    }
    CCMEMBER* m = append(s, name, len);
    if (!m) return nullptr;
    m->type = *t;
    CCSTRUCT* inner = record_of(t);
    uint32_t size = cc_type_size(t);
    if (s->shape & 1) {
        if (size == UINT32_MAX) return nullptr;
        if (size > s->offset) s->offset = size;
        m->offset = 0;
        return m;
    }
    // A structure whose size does not fit in 32 bits cannot be laid out.
    if (size == UINT32_MAX || s->offset > UINT32_MAX - 16) return nullptr;
    bool bitfield = t->flags & CCT_BITFIELD;
    uint32_t unit = t->size;
    if (bitfield) {
        uint32_t width = uint32_t(t->extra >> 8);
        if (s->bfunit && s->bfunit == unit && s->bfused && s->bfused + width > unit * 8) {
            s->offset += unit;
            s->bfused = 0;
        } else if (s->bfunit != unit) {
            close_unit(s);
            s->bfunit = uint8_t(unit);
        }
    } else {
        close_unit(s);
    }
    int nat = natural_alignment(t);
    if (nat > (s->natalign & 15)) s->natalign = uint8_t((s->natalign & ~15) | nat);
    int a = 1;
    int recorded = inner ? (inner->shape >> 2) & 15 : 0;
    if (S.align == 2) {
        a = inner && recorded ? recorded : (t->size == 1 && !t->ptr ? 1 : 2);
    } else if (S.align >= 4) {
        if (inner && recorded) a = t->ptr ? 8 : recorded;
        else a = nat;
    }
    if (a != 1 && a != 2 && a != 4 && a != 8) a = 8;
    s->offset = cc_align(s->offset, a);
    if (a > ((s->shape >> 2) & 15)) s->shape = uint8_t((s->shape & 3) | (a << 2));
    m->offset = s->offset;
    if (!len && name && inner) shift_members(inner, m->offset, 0);
    if (bitfield) {
        uint32_t width = uint32_t(t->extra >> 8);
        if (width > unit * 8) width = unit * 8;
        m->type.extra = (uint64_t(width) << 8) | s->bfused;
        s->bfused = uint8_t(s->bfused + width);
    } else {
        s->offset = add_sat(s->offset, size);
        if (s->offset > UINT32_MAX - 16) return nullptr;
    }
    return m;
}

CCMEMBER* cc_struct_find_member(CCSTRUCT* s, const char* name, uint32_t len) { return find_member(s, name, len, 0); }

int cc_enum_specifier(CCTYPE* t) {
    int code = cc_next_token();
    if (code == 59) {
        *t = cc_type_fresh();
        if (int r = cc_typedef_add(t, S.tok.name, S.tok.namelen)) return r;
        code = cc_next_token();
    }
    if (code != 60) return 3;
    int64_t counter = 0;
    for (;;) {
        code = cc_next_token();
        if (code == 61) break;
        if (code != 59) return 3;
        CCTOKEN name = S.tok;
        code = cc_next_token();
        if (code == 35) {
            int64_t v = 0;
            if (int r = cc_const_expr(&v)) return r;
            counter = v;
            code = cc_next_token();
        }
        // A new constant hides an older symbol of its name.
        auto* s = static_cast<CCSYM*>(cc_hash_add(S.globals, name.name, name.namelen));
        if (!s) return 6;
        s->type = cc_type_fresh();
        s->flags = CCS_ENUMCONST;
        s->value = int32_t(counter);
        if (code == 46) {
            counter = int32_t(counter) + int64_t(1);
            continue;
        }
        if (code == 61) break;
        return 3;
    }
    *t = cc_type_fresh();
    return 0;
}
