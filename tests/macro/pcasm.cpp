#include "pcasm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "text/recfield.h"
#include "macro/cclink.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "macro/vmlink.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"

namespace {

// Operand forms: 0 none, w/b one byte, B bit field (3 bytes), h u16 or label offset, s s16,
// S s32, u u32 or label offset, q u64, j s16 jump, J u16 jump, T switch table, W walk,
// E entry, R refer, L referlocal, F double sub-operation.
struct OPDEF {
    const char* name;
    uint8_t code;
    char form;
};

const OPDEF OPS[] = {
    {"[*]", 7, '0'},   {"[-]", 9, '0'},    {"!", 10, '0'},     {"~", 11, '0'},     {"++", 12, 'w'},
    {"--", 13, 'w'},   {"*", 15, '0'},     {"/", 16, '0'},     {"%", 17, '0'},     {"+", 18, '0'},
    {"-", 19, '0'},    {">>", 20, '0'},    {"<<", 21, '0'},    {"<", 22, '0'},     {">", 23, '0'},
    {"<=", 24, '0'},   {">=", 25, '0'},    {"==", 26, '0'},    {"!=", 27, '0'},    {"&", 28, '0'},
    {"^", 29, '0'},    {"|", 30, '0'},     {"?", 33, '0'},     {"+=", 36, 'w'},    {"-=", 37, 'w'},
    {"*=", 38, 'w'},   {"/=", 39, 'w'},    {"%=", 40, 'w'},    {">>=", 41, 'w'},   {"<<=", 42, 'w'},
    {"&=", 43, 'w'},   {"^=", 44, 'w'},    {"|=", 45, 'w'},    {"+=n", 48, 'w'},   {"-=n", 49, 'w'},
    {"++n", 50, 'w'},  {"--n", 51, 'w'},   {"u<", 52, '0'},    {"u>", 53, '0'},    {"u<=", 54, '0'},
    {"u>=", 55, '0'},  {"1[*]", 67, '0'},  {"2[*]", 68, '0'},  {"4[*]", 69, '0'},  {"8[*]", 70, '0'},
    {"1=", 71, '0'},   {"2=", 72, '0'},    {"4=", 73, '0'},    {"8=", 74, '0'},    {"nop", 128, '0'},
    {"end", 129, '0'}, {"break", 130, '0'}, {";", 131, '0'},   {";use", 132, '0'}, {"setz", 133, '0'},
    {"setnz", 134, '0'}, {"sbyte", 135, '0'}, {"sword", 136, '0'}, {"byte", 137, '0'}, {"word", 138, '0'},
    {"dword->word", 139, '0'}, {"bit=", 140, 'B'}, {"bit[*]", 141, 'B'}, {"sdword", 142, '0'},
    {"dword", 143, '0'}, {"k16", 144, 'h'},  {"k32", 145, 'u'},  {"base", 146, 's'},  {"base32", 147, 'S'},
    {"basei", 148, 's'}, {"basei32", 149, 'S'}, {"code+", 150, 'h'}, {"code+32", 151, 'u'},
    {"data+", 152, 'h'}, {"data+32", 153, 'u'}, {"bss+", 154, 'h'}, {"bss+32", 155, 'u'}, {"k64", 156, 'q'},
    {"referlocal", 160, 'L'}, {"refer", 161, 'R'}, {"jmp", 162, 'j'}, {"jz", 163, 'j'}, {"jnz", 164, 'j'},
    {"or", 165, 'J'},  {"and", 166, 'J'},  {"switch", 167, 'T'}, {"entry", 168, 'E'}, {"call", 169, 'b'},
    {"callext170", 170, 'b'}, {"callext", 171, 'b'}, {"callext172", 172, 'b'}, {"callextdw", 173, 'b'},
    {"ret", 174, 'b'}, {"retc", 175, '0'}, {"delarg", 176, 'b'}, {"newobj", 177, '0'}, {"addref", 178, '0'},
    {"delete", 179, '0'}, {"walk", 180, 'W'}, {"ret_thread", 181, '0'}, {"textget", 192, '0'},
    {"textset", 193, '0'}, {"textcall", 194, '0'}, {"viewget", 195, '0'}, {"viewset", 196, '0'},
    {"viewcall", 197, '0'}, {"wndget", 198, '0'}, {"wndset", 199, '0'}, {"wndcall", 200, '0'},
    {"newyxstr", 201, '0'}, {"settext", 202, '0'}, {"addtext", 203, '0'}, {"cmptext", 204, '0'},
    {"newaddtext", 205, '0'}, {"textindex", 206, '0'}, {"newtext", 207, '0'}, {"+f", 208, '0'},
    {"-f", 209, '0'},  {"*f", 210, '0'},   {"/f", 211, '0'},   {"negf", 212, '0'}, {"int->float", 213, '0'},
    {"int->float[2]", 214, '0'}, {"float->int", 215, '0'}, {"float->float", 216, '0'},
    {"clear_auto_double", 217, '0'}, {"fop", 218, 'F'}, {"memset", 224, '0'}, {"memcpy", 225, '0'},
    {"memcmp", 226, '0'}, {"line", 232, 'u'},
};

const std::map<std::string, uint8_t> FOPS = {{"<f", 22},  {">f", 23},  {"<=f", 24}, {">=f", 25}, {"==f", 26},
                                             {"!=f", 27}, {"+=f", 36}, {"-=f", 37}, {"*=f", 38}, {"/=f", 39}};

struct Fixup {
    size_t at;        // where the value goes
    std::string label;
    int kind;         // j s16 from at, J u16 from at, h/u code label offset, d/D data label (u16/u32),
                      // b/B bss label (u16/u32), c case target, q code/data/bss word, p symbol pointer
    size_t from;      // the switch position for case targets
};

struct Asm {
    std::string code, data, imports = std::string(4, '\0');
    uint32_t bss = 0;
    std::map<std::string, uint32_t> clabels, dlabels, blabels;
    std::map<std::string, CCSYM*> syms;
    std::vector<Fixup> cfix, dfix;
    std::map<std::string, size_t> switches;  // table label -> switch position
    std::string table;                        // the table case entries belong to
    std::vector<std::pair<std::string, CCSYM*>> vars;  // var symbols with their labels
    std::vector<std::string> cmdregs, toolregs;
    bool indata = false;
    uint32_t curimport = 0;
    std::string err;

    bool fail(const std::string& e) {
        if (err.empty()) err = e;
        return false;
    }

    static bool number(const std::string& t, int64_t* v) {
        if (t.size() == 3 && t[0] == '\'' && t[2] == '\'') {
            *v = uint8_t(t[1]);
            return true;
        }
        char* end = nullptr;
        errno = 0;
        long long x = strtoll(t.c_str(), &end, 0);
        if (errno == ERANGE) x = int64_t(strtoull(t.c_str(), &end, 0));
        if (t.empty() || *end) return false;
        *v = x;
        return true;
    }

    void put(std::string& s, uint64_t v, int n) {
        for (int i = 0; i < n; i++) s += char(uint8_t(v >> (8 * i)));
    }

    CCSYM* addsym(const std::string& name, uint8_t storage, uint8_t addrop, uint8_t nparams, uint16_t flags) {
        auto* s = static_cast<CCSYM*>(cc_hash_add(cc_state.globals, name.c_str(), uint32_t(name.size())));
        s->storage = storage;
        s->addrop = addrop;
        s->nparams = nparams;
        s->flags = flags;
        syms[name] = s;
        return s;
    }

    void reloc(uint32_t offset, uint8_t kind, uint32_t value) {
        PCRELOC r{offset, kind, {0, 0, 0}, value};
        text_setcur(cc_state.relocs, text_len(cc_state.relocs));
        text_addbytes(cc_state.relocs, &r, sizeof r);
    }

    // A numeric operand, or a label / symbol to fix up later.
    bool operand(const std::string& t, int n, char kind) {
        int64_t v;
        if (number(t, &v)) {
            put(code, uint64_t(v), n);
            return true;
        }
        cfix.push_back({code.size(), t, kind, 0});
        put(code, 0, n);
        return true;
    }

    bool instruction(const std::vector<std::string>& w) {
        const std::string& m = w[0];
        if (m == "op") {
            for (size_t i = 1; i < w.size(); i++) {
                int64_t v;
                if (!number(w[i], &v)) return fail("op: " + w[i]);
                code += char(uint8_t(v));
            }
            return true;
        }
        static const std::map<std::string, const OPDEF*> byname = [] {
            std::map<std::string, const OPDEF*> t;
            for (const OPDEF& o : OPS) t[o.name] = &o;
            return t;
        }();
        auto it = byname.find(m);
        if (it == byname.end()) return fail("unknown mnemonic " + m);
        const OPDEF* d = it->second;
        size_t at = code.size();
        code += char(d->code);
        auto need = [&](size_t k) { return w.size() == k + 1 || fail(m + ": operands"); };
        int64_t v;
        switch (d->form) {
        case '0': return need(0);
        case 'w': case 'b':
            if (!need(1) || !number(w[1], &v)) return fail(m + ": byte");
            code += char(uint8_t(v));
            return true;
        case 'F':
            if (!need(1)) return false;
            if (FOPS.count(w[1])) v = FOPS.at(w[1]);
            else if (!number(w[1], &v)) return fail("fop " + w[1]);
            code += char(uint8_t(v));
            return true;
        case 'B':
            if (!need(3)) return false;
            for (int i = 1; i <= 3; i++) {
                if (!number(w[i], &v)) return fail(m + ": bit field");
                code += char(uint8_t(v));
            }
            return true;
        case 'h':
            return need(1) && operand(w[1], 2, d->code == 150 ? 'h' : d->code == 152 ? 'd' : d->code == 154 ? 'b' : 'h');
        case 'u':
            return need(1) && operand(w[1], 4, d->code == 151 ? 'u' : d->code == 153 ? 'D' : d->code == 155 ? 'B' : 'u');
        case 's':
            if (!need(1) || !number(w[1], &v)) return fail(m + ": offset");
            put(code, uint64_t(v), 2);
            return true;
        case 'S':
            if (!need(1) || !number(w[1], &v)) return fail(m + ": offset");
            put(code, uint64_t(v), 4);
            return true;
        case 'q':
            if (!need(1) || !number(w[1], &v)) return fail(m + ": constant");
            put(code, uint64_t(v), 8);
            return true;
        case 'j': case 'J':
            if (!need(1)) return false;
            if (number(w[1], &v)) {
                put(code, uint64_t(v), 2);
                return true;
            }
            cfix.push_back({code.size(), w[1], d->form, 0});
            put(code, 0, 2);
            return true;
        case 'T':
            if (!need(1)) return false;
            switches[w[1]] = at;
            return operand(w[1], 4, 'D');
        case 'W':
            if (!need(2) || !number(w[1], &v)) return fail("walk: flags");
            code += char(uint8_t(v));
            cfix.push_back({code.size(), w[2], 'j', 0});
            put(code, 0, 2);
            return true;
        case 'E': {
            int64_t size;
            if (!need(2) || !number(w[1], &v) || !number(w[2], &size)) return fail("entry: operands");
            code += char(uint8_t(v));
            put(code, uint64_t(size), 4);
            return true;
        }
        case 'R': case 'L':
            if (!need(1)) return false;
            cfix.push_back({code.size(), w[1], 'p', 0});
            put(code, 0, 8);
            return true;
        default: return fail("form");
        }
    }

    bool datum(const std::vector<std::string>& w) {
        const std::string& m = w[0];
        int64_t v;
        if (m == "s") {
            if (w.size() != 2) return fail("s: one string");
            data += w[1];
            data += '\0';
            return true;
        }
        if (m == "f") {
            double x = strtod(w.at(1).c_str(), nullptr);
            uint64_t u;
            memcpy(&u, &x, 8);
            put(data, u, 8);
            return true;
        }
        if (m == "case") {
            if (w.size() != 3 || !number(w[1], &v)) return fail("case VALUE LABEL");
            put(data, uint64_t(v), 4);
            dfix.push_back({data.size(), w[2], 'c', 0});
            put(data, 0, 4);
            return true;
        }
        if (m == "endcase") {
            put(data, 0, 8);
            return true;
        }
        int n = m == "b" ? 1 : m == "w" ? 2 : m == "d" ? 4 : m == "q" ? 8 : 0;
        if (!n || w.size() != 2) return fail("unknown data item " + m);
        if (number(w[1], &v)) {
            put(data, uint64_t(v), n);
            return true;
        }
        size_t colon = w[1].find(':');
        if (n != 8 || colon == std::string::npos) return fail("data value " + w[1]);
        std::string kind = w[1].substr(0, colon), label = w[1].substr(colon + 1);
        uint32_t at = uint32_t(data.size());
        if (kind == "sym") {
            if (!syms.count(label)) return fail("unknown symbol " + label);
            reloc(at, OP_REFER, cc_sym_ref(syms[label]));
            put(data, 0, 8);
            return true;
        }
        uint8_t rk = kind == "code" ? OP_CODE16 : kind == "data" ? OP_DATA16 : kind == "bss" ? OP_BSS16 : 0;
        if (!rk) return fail("data value " + w[1]);
        reloc(at, rk, 0);
        dfix.push_back({data.size(), label, rk, 0});
        put(data, 0, 8);
        return true;
    }

    bool line(const std::vector<std::string>& w) {
        const std::string& m = w[0];
        if (m == ".code" || m == ".data") {
            indata = m == ".data";
            return true;
        }
        if (m.size() > 1 && m.back() == ':' && w.size() == 1) {
            std::string l = m.substr(0, m.size() - 1);
            (indata ? dlabels : clabels)[l] = uint32_t(indata ? data.size() : code.size());
            return true;
        }
        if (m == "func") {
            int64_t np;
            if (w.size() < 3 || !number(w[2], &np)) return fail("func NAME NPARAMS");
            bool cmd = false;
            std::string desc;
            for (size_t i = 3; i < w.size(); i++) {
                if (w[i] == "cmd") cmd = true;
                else if (w[i] == "desc" && i + 1 < w.size()) desc = w[++i];
            }
            CCSYM* s = addsym(w[1], CCS_FUNCTION, OP_CODE16, uint8_t(np), uint16_t(0x0040 | (cmd ? CCS_COMMAND : 0)));
            s->address = uint32_t(code.size());
            clabels[w[1]] = s->address;
            if (!desc.empty()) {
                text_gotoend(cc_state.descriptions);
                text_addstr(cc_state.descriptions, (w[1] + "\t" + desc + "\n").c_str());
            }
            return true;
        }
        if (m == "api") {
            int64_t n;
            if (w.size() != 3 || !number(w[2], &n)) return fail("api NAME NUMBER");
            addsym(w[1], CCS_API, 0, 0, CCS_DECLONLY | 0x0040)->import = uint32_t(n);
            return true;
        }
        if (m == "import") {
            if (w.size() != 2) return fail("import NAME");
            const std::string& name = w[1];
            uint32_t len = uint32_t(name.size()) + 32;
            curimport = uint32_t(imports.size());
            std::string rec(len, '\0');
            rec[0] = char(len & 0xFF);
            rec[1] = char(len >> 8);
            bool src = name.size() > 4 && (name.ends_with(".yxc") || name.ends_with(".c"));
            rec[PCI_SOURCE] = src ? 1 : 0;
            rec[PCI_NAMELEN] = char(name.size());
            memcpy(rec.data() + PCI_NAME, name.data(), name.size());
            imports += rec;
            return true;
        }
        if (m == "extern") {
            int64_t np;
            if (w.size() != 3 || !number(w[2], &np)) return fail("extern NAME NPARAMS");
            addsym(w[1], CCS_IMPORTED, OP_CODE16, uint8_t(np), CCS_DECLONLY | 0x0040)->import = curimport;
            return true;
        }
        if (m == "var") {
            if (w.size() != 4) return fail("var NAME data|bss LABEL");
            CCSYM* s = addsym(w[1], CCS_VARIABLE, w[2] == "data" ? OP_DATA16 : OP_BSS16, 0, 0);
            vars.push_back({w[3], s});
            return true;
        }
        if (m == "reloc160") {
            if (w.size() != 2 || !syms.count(w[1])) return fail("reloc160 VARIABLE");
            reloc(0, OP_REFERLOCAL, cc_sym_ref(syms[w[1]]));
            return true;
        }
        if (m == "bss") {
            int64_t n;
            if (w.size() != 3 || !number(w[2], &n)) return fail("bss NAME SIZE");
            blabels[w[1]] = bss;
            bss += uint32_t(n);
            return true;
        }
        if (m == "prop") {
            int64_t id, v;
            if (w.size() != 3 || !number(w[1], &id)) return fail("prop ID VALUE");
            if (number(w[2], &v))
                rec_setint(cc_state.properties, uint32_t(id), int32_t(v));
            else
                rec_settext(cc_state.properties, uint32_t(id), w[2].c_str());
            return true;
        }
        if (m == "cmdreg" || m == "toolreg") {
            (m == "cmdreg" ? cmdregs : toolregs).push_back(w.size() > 1 ? w[1] : "");
            return true;
        }
        return indata ? datum(w) : instruction(w);
    }

    static std::vector<std::string> words(const std::string& l, bool* bad) {
        std::vector<std::string> w;
        for (size_t i = 0; i < l.size();) {
            char c = l[i];
            if (c == ' ' || c == '\t') {
                i++;
                continue;
            }
            if (c == '#') break;
            if (c == '"') {
                std::string s;
                for (i++; i < l.size() && l[i] != '"'; i++) {
                    if (l[i] == '\\' && i + 1 < l.size()) {
                        char e = l[++i];
                        s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                    } else {
                        s += l[i];
                    }
                }
                if (i >= l.size()) *bad = true;
                i++;
                w.push_back(s);
                continue;
            }
            size_t j = i;
            while (j < l.size() && l[j] != ' ' && l[j] != '\t') j++;
            w.push_back(l.substr(i, j - i));
            i = j;
        }
        return w;
    }

    bool resolve() {
        for (const Fixup& f : cfix) {
            uint64_t v;
            if (f.kind == 'p') {
                if (!syms.count(f.label)) return fail("unknown symbol " + f.label);
                v = uintptr_t(syms[f.label]);
                for (int i = 0; i < 8; i++) code[f.at + i] = char(uint8_t(v >> (8 * i)));
                continue;
            }
            const auto& labels = (f.kind == 'd' || f.kind == 'D') ? dlabels : (f.kind == 'b' || f.kind == 'B') ? blabels : clabels;
            if (!labels.count(f.label)) return fail("unknown label " + f.label);
            uint32_t t = labels.at(f.label);
            int n = (f.kind == 'u' || f.kind == 'D' || f.kind == 'B') ? 4 : 2;
            v = (f.kind == 'j' || f.kind == 'J') ? uint64_t(int64_t(t) - int64_t(f.at)) : t;
            for (int i = 0; i < n; i++) code[f.at + i] = char(uint8_t(v >> (8 * i)));
        }
        for (const Fixup& f : dfix) {
            const auto& labels = f.kind == OP_DATA16 ? dlabels : f.kind == OP_BSS16 ? blabels : clabels;
            if (!labels.count(f.label)) return fail("unknown label " + f.label);
            uint64_t v = labels.at(f.label);
            int n = 8;
            if (f.kind == 'c') {
                // The table is the data label before the entry that a switch names.
                std::string tab;
                uint32_t best = 0;
                for (auto& [name, off] : dlabels)
                    if (off <= f.at && off >= best && switches.count(name)) tab = name, best = off;
                if (tab.empty()) return fail("case outside a switch table");
                v = uint64_t(labels.at(f.label) - switches[tab]);
                n = 2;
            }
            for (int i = 0; i < n; i++) data[f.at + i] = char(uint8_t(v >> (8 * i)));
        }
        for (auto& [label, s] : vars) {
            const auto& labels = s->addrop == OP_DATA16 ? dlabels : blabels;
            if (!labels.count(label)) return fail("unknown label " + label);
            s->address = labels.at(label);
        }
        return true;
    }
};

HTEXT lines_text(const std::vector<std::string>& lines) {
    HTEXT t = text_new();
    for (const std::string& l : lines) text_addstr(t, (l + "\n").c_str());
    text_rewind(t);
    return t;
}

uint8_t* copy_of(HTEXT t, uint32_t* size) {
    *size = t ? uint32_t(text_len(t)) : 0;
    if (!*size) return nullptr;
    auto* p = pcmod_alloc(*size, 0);
    memcpy(p, text_contigat(t, 0), *size);
    return p;
}

void state_free() {
    cc_hash_free(cc_state.globals);
    text_free(cc_state.relocs);
    text_free(cc_state.link);
    text_free(cc_state.properties);
    text_free(cc_state.descriptions);
    text_free(cc_state.symrefs);
    cc_state = CCSTATE{};
}

}  // namespace

PCMODULE* pcasm_build(const std::string& src, const std::string& path, std::string* err) {
    state_free();
    cc_state.globals = cc_hash_new(int32_t(sizeof(CCSYM)), 0);
    cc_state.relocs = text_new();
    text_setrecsize(cc_state.relocs, sizeof(PCRELOC));
    cc_state.properties = rec_new();
    rec_settext(cc_state.properties, PCP_AUTHOR, "mine");
    cc_state.descriptions = text_new();
    Asm a;
    std::istringstream in(src);
    std::string l;
    int lineno = 0;
    bool ok = true;
    while (ok && std::getline(in, l)) {
        lineno++;
        bool bad = false;
        std::vector<std::string> w = Asm::words(l, &bad);
        if (bad) ok = a.fail("unterminated string");
        else if (!w.empty()) ok = a.line(w);
        if (!ok) a.err = "line " + std::to_string(lineno) + ": " + a.err;
    }
    ok = ok && a.resolve();
    PCMODULE* m = nullptr;
    if (ok) {
        a.code += char(OP_END);
        m = pcmod_new();
        m->codesize = uint32_t(a.code.size());
        m->code = pcmod_alloc_code(m->codesize);
        memcpy(m->code, a.code.data(), a.code.size());
        ok = cc_link_check() && vm_walk_code(m->code) && cc_state.errors == 0;
        if (!ok) a.err = "link failed";
    }
    if (ok) {
        m->bsssize = a.bss;
        m->bss = pcmod_alloc(a.bss, 1);
        m->datasize = uint32_t(a.data.size());
        m->data = pcmod_alloc(m->datasize, 0);
        if (m->datasize) memcpy(m->data, a.data.data(), a.data.size());
        m->link = copy_of(cc_state.link, &m->linksize);
        m->relocations = copy_of(cc_state.relocs, &m->relocsize);
        m->reloccount = int32_t(m->relocsize / sizeof(PCRELOC));
        if (a.imports.size() > 4) {
            m->importsize = uint32_t(a.imports.size());
            m->import = pcmod_alloc(m->importsize, 0);
            memcpy(m->import, a.imports.data(), a.imports.size());
        }
        m->exports = cc_export_list(1);
        m->commands = cc_export_list(0);
        m->cmdregs = lines_text(a.cmdregs);
        m->toolregs = lines_text(a.toolregs);
        m->properties = cc_state.properties;
        cc_state.properties = nullptr;
        m->path = strdup(path.c_str());
        m->flags = PCM_CLEARLOCALS;
    } else if (m) {
        pcmod_free(m);
        m = nullptr;
    }
    state_free();
    if (err) *err = a.err;
    return m;
}

bool pcasm_save(const std::string& src, const std::string& path, std::string* err) {
    PCMODULE* m = pcasm_build(src, path, err);
    if (!m) return false;
    bool ok = pcmod_save(m, path.c_str()) != 0;
    pcmod_free(m);
    return ok;
}

PCMODULE* pcasm_load(const std::string& src, const std::string& path, std::string* err) {
    if (!pcasm_save(src, path, err)) return nullptr;
    PCMODULE* m = pcmod_load(path.c_str());
    if (!m && err && err->empty()) *err = "load failed";
    return m;
}

PCMODULE* pcasm_ready(const std::string& src, std::string* err) {
    PCMODULE* m = pcasm_build(src, "", err);
    if (m && !pcmod_verify(m)) {
        if (err) *err = "check failed";
        m->flags &= ~PCM_RELOCATED;
        pcmod_free(m);
        return nullptr;
    }
    if (m) vm_relocate(m);
    return m;
}

int64_t pcasm_export(PCMODULE* m, const char* name) {
    if (!m || !m->exports) return -1;
    int64_t r = -1;
    text_rewind(m->exports);
    do {
        int64_t n = 0;
        const char* line = text_line(m->exports, &n);
        std::string s(line ? line : "", line ? size_t(n) : 0);
        size_t t1 = s.find('\t'), t2 = s.find('\t', t1 + 1);
        if (t1 != std::string::npos && s.substr(t1 + 1, t2 - t1 - 1) == name) {
            r = strtoll(s.c_str(), nullptr, 10);
            break;
        }
    } while (text_linedown(m->exports));
    text_rewind(m->exports);
    return r;
}

std::string pcasm_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void pcasm_write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
