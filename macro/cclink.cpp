#include "macro/cclink.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/recfield.h"
#include "macro/cclist.h"
#include "macro/pcmod.h"
#include "macro/pcode.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/window.h"

CCSTATE cc_state{};

// ---------------- hash tables ----------------

namespace {

int digit_value(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 36;
    return 62;
}

// Names are bucketed by length class, so lookups compare only names of equal length.
uint32_t bucket_of(const char* name, uint32_t len) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < len && i < 8; i++) sum = uint8_t(sum + digit_value(uint8_t(name[i])));
    if (len <= 5) return sum;
    if (len <= 15) return (len - 5) * 256 + sum;
    return 2816 + sum;
}

struct ENTRY {
    ENTRY* next;
    uint32_t namelen;
};

void free_owned(const CCHASH* h, ENTRY* e) {
    auto* words = reinterpret_cast<void**>(e);
    if ((h->freemode & 1) && h->hdrsize >= 7 * 8) {
        for (void* b = words[6]; b;) {
            void* next = *static_cast<void**>(b);
            free(b);
            b = next;
        }
    }
    if ((h->freemode & 2) && h->hdrsize >= 6 * 8) free(words[5]);
}

}  // namespace

CCHASH* cc_hash_new(int32_t hdrsize, uint8_t freemode) {
    auto* h = static_cast<CCHASH*>(calloc(1, sizeof(CCHASH)));
    if (!h) return nullptr;
    h->hdrsize = hdrsize < int32_t(sizeof(ENTRY)) ? int32_t(sizeof(ENTRY)) : hdrsize;
    h->freemode = freemode & 3;
    return h;
}

void cc_hash_clear(CCHASH* h) {
    if (!h) return;
    for (void*& head : h->buckets) {
        for (auto* e = static_cast<ENTRY*>(head); e;) {
            ENTRY* next = e->next;
            free_owned(h, e);
            free(e);
            e = next;
        }
        head = nullptr;
    }
}

void cc_hash_free(CCHASH* h) {
    cc_hash_clear(h);
    free(h);
}

void* cc_hash_find(CCHASH* h, const char* name, uint32_t len) {
    if (!h || !name || !len) return nullptr;
    for (auto* e = static_cast<ENTRY*>(h->buckets[bucket_of(name, len)]); e; e = e->next)
        if (e->namelen == len && !memcmp(reinterpret_cast<char*>(e) + h->hdrsize, name, len)) return e;
    return nullptr;
}

void* cc_hash_add(CCHASH* h, const char* name, uint32_t len) {
    if (!h || !name) return nullptr;
    auto* e = static_cast<ENTRY*>(calloc(1, size_t(h->hdrsize) + len + 1));
    if (!e) return nullptr;
    e->namelen = len;
    memcpy(reinterpret_cast<char*>(e) + h->hdrsize, name, len);
    void*& head = h->buckets[bucket_of(name, len)];
    e->next = static_cast<ENTRY*>(head);
    head = e;
    if ((cc_state.flags & CCF_SYMLIST) && (h == cc_state.globals || h == cc_state.tags))
        cc_list_note(e, h == cc_state.globals && cc_state.declpos >= 0 ? cc_state.declpos : cc_list_tokpos());
    return e;
}

int cc_hash_remove(CCHASH* h, void* entry) {
    auto* e = static_cast<ENTRY*>(entry);
    if (!h || !e) return 0;
    ENTRY** at = reinterpret_cast<ENTRY**>(&h->buckets[bucket_of(reinterpret_cast<char*>(e) + h->hdrsize, e->namelen)]);
    for (; *at; at = &(*at)->next)
        if (*at == e) {
            *at = e->next;
            return 1;
        }
    return 0;
}

const char* cc_sym_name(const CCSYM* s) { return reinterpret_cast<const char*>(s) + sizeof(CCSYM); }

uint32_t cc_sym_ref(CCSYM* s) {
    if (!cc_state.symrefs) {
        cc_state.symrefs = text_new();
        if (!cc_state.symrefs) return 0;
        text_setrecsize(cc_state.symrefs, 8);
    }
    if (!text_pushptr(cc_state.symrefs, s)) return 0;
    return uint32_t(text_len(cc_state.symrefs) / 8);
}

// ---------------- link records ----------------

namespace {

CCSYM* sym_of_ref(uint32_t ref) { return static_cast<CCSYM*>(text_ptrrec(cc_state.symrefs, ref)); }

void link_error(const char* fmt, const CCSYM* s) {
    win_trace(fmt, cc_sym_name(s));
    cc_state.errors++;
}

const char* const UNDEFINED = "\x83\x8A\x83\x93\x83\x4E\x83\x47\x83\x89\x81\x5B: %s \x82\xAA\x92\xE8\x8B\x60\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\n";  // リンクエラー: %s が定義されていません
const char* const LOCALLY_DEFINED = "\x83\x8A\x83\x93\x83\x4E\x83\x47\x83\x89\x81\x5B: %s \x82\xCD\x83\x43\x83\x93\x83\x7C\x81\x5B\x83\x67\x82\xB7\x82\xE9\x82\xCC\x82\xC9\x81\x41\x83\x8D\x81\x5B\x83\x4A\x83\x8B\x82\xC5\x92\xE8\x8B\x60\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\n";  // リンクエラー: %s はインポートするのに、ローカルで定義されています

uint8_t* finish_operand(uint8_t* operand, uint32_t value) {
    pc_wr32(operand, value);
    memset(operand + 4, OP_NOP, 4);
    return operand + 8;
}

}  // namespace

uint32_t cc_link_record(CCSYM* s) {
    if (!s) return 0;
    if (!cc_state.link) {
        cc_state.link = text_new();
        static const uint8_t zero[4] = {};
        if (!cc_state.link || text_addbytes(cc_state.link, zero, 4) != 4) return 0;
    }
    uint32_t namelen = s->storage == CCS_API ? 0 : s->namelen;
    uint32_t len = namelen + PCL_MINSIZE;
    if (cc_state.windowsce) len = (len + 3) & ~3u;
    if (len > 0xFFFF) return 0;
    std::string rec(len, '\0');
    auto* p = reinterpret_cast<uint8_t*>(rec.data());
    pc_wr16(p + PCL_LEN, uint16_t(len));
    p[PCL_KIND] = s->storage;
    p[PCL_FLAGS] = (s->flags & CCS_COMMAND) ? 1 : 0;
    pc_wr32(p + PCL_NUMBER, s->import);
    pc_wr64(p + PCL_ADDR, s->address);
    p[PCL_NPARAMS] = s->nparams;
    p[PCL_NAMELEN] = uint8_t(namelen);
    memcpy(p + PCL_NAME, cc_sym_name(s), namelen);
    int64_t offset = text_len(cc_state.link);
    text_setcur(cc_state.link, offset);
    if (text_addbytes(cc_state.link, p, len) != int64_t(len)) return 0;
    return uint32_t(offset);
}

int cc_link_check() {
    if (CCHASH* h = cc_state.globals) {
        for (void* head : h->buckets) {
            for (auto* s = static_cast<CCSYM*>(head); s; s = s->next) {
                if ((s->flags & CCS_DECLONLY) || (s->storage != CCS_FUNCTION && s->storage != CCS_VARIABLE)) continue;
                if (!(s->linkindex = cc_link_record(s))) return 0;
            }
        }
    }
    int64_t n = cc_state.relocs ? text_len(cc_state.relocs) / int64_t(sizeof(PCRELOC)) : 0;
    uint8_t* base = n ? reinterpret_cast<uint8_t*>(text_contigat(cc_state.relocs, 0)) : nullptr;
    for (int64_t i = 0; i < n; i++) {
        PCRELOC r;
        memcpy(&r, base + i * sizeof r, sizeof r);
        if (r.kind != OP_REFERLOCAL && r.kind != OP_REFER) continue;
        CCSYM* s = sym_of_ref(r.value);
        if (!s) return 0;
        if (r.kind == OP_REFERLOCAL) {
            if (s->flags & CCS_DECLONLY) {
                link_error(UNDEFINED, s);
                return 0;
            }
            r.kind = OP_DATA16;
            r.offset = s->address;
        } else {
            if (!(s->flags & CCS_DECLONLY)) {
                link_error(LOCALLY_DEFINED, s);
                return 0;
            }
            if (!s->linkindex && !(s->linkindex = cc_link_record(s))) {
                cc_state.errors++;
                win_trace("(0): error[62] %s\n", cc_sym_name(s));
                return 0;
            }
            r.value = s->linkindex;
        }
        memcpy(base + i * sizeof r, &r, sizeof r);
    }
    return 1;
}

uint8_t* cc_link_global(uint8_t* operand) {
    auto* s = reinterpret_cast<CCSYM*>(uintptr_t(pc_rd64(operand)));
    if (!s) return nullptr;
    if (s->flags & CCS_DECLONLY) {
        link_error(UNDEFINED, s);
        return nullptr;
    }
    operand[-1] = OP_CODE32;
    return finish_operand(operand, s->address);
}

uint8_t* cc_link_extern(uint8_t* operand) {
    auto* s = reinterpret_cast<CCSYM*>(uintptr_t(pc_rd64(operand)));
    if (!s) return nullptr;
    if (!(s->flags & CCS_DECLONLY)) {
        operand[-1] = uint8_t(s->addrop + 1);
        return finish_operand(operand, s->address);
    }
    if (!s->linkindex && !(s->linkindex = cc_link_record(s))) return nullptr;
    return finish_operand(operand, s->linkindex);
}

// ---------------- export and command lists ----------------

std::string cc_description_of(const char* name, size_t len, bool* found) {
    *found = false;
    HTEXT d = cc_state.descriptions;
    if (!d || !text_len(d)) return {};
    int64_t keep = text_getcur(d);
    std::string r;
    text_rewind(d);
    do {
        int64_t n = 0;
        const char* line = text_line(d, &n);
        if (!line) break;
        const char* tab = static_cast<const char*>(memchr(line, '\t', size_t(n)));
        if (tab && size_t(tab - line) == len && !memcmp(line, name, len)) {
            r.assign(tab + 1, size_t(line + n - tab - 1));
            if (const char* t2 = static_cast<const char*>(memchr(r.data(), '\t', r.size()))) r.resize(size_t(t2 - r.data()));
            *found = true;
            break;
        }
    } while (text_linedown(d));
    text_setcur(d, keep);
    return r;
}

namespace {

struct ENTRYPOINT {
    const char* name;
    uint8_t nparams;
    uint32_t field;
};
const ENTRYPOINT ENTRYPOINTS[] = {
    {"appmain", 1, PCP_APPMAIN},         {"plugin", 1, PCP_PLUGIN},      {"plugin_editor", 1, PCP_PLUGIN_EDITOR},
    {"module_ondelete", 0, PCP_ONDELETE}, {"module_onnew", 0, PCP_ONNEW},
};

}  // namespace

HTEXT cc_export_list(int all) {
    HTEXT link = cc_state.link;
    if (!link) return nullptr;
    HTEXT list = text_new();
    if (!list) return nullptr;
    int64_t size = text_len(link);
    const auto* seg = reinterpret_cast<const uint8_t*>(text_contigat(link, 0));
    for (int64_t o = 4; seg && o + PCL_MINSIZE <= size;) {
        const uint8_t* r = seg + o;
        uint16_t len = pc_rd16(r + PCL_LEN);
        if (len < PCL_MINSIZE) break;
        if (r[PCL_KIND] == PCL_FUNCTION) {
            const char* name = reinterpret_cast<const char*>(r + PCL_NAME);
            size_t namelen = r[PCL_NAMELEN];
            uint32_t off = uint32_t(pc_rd64(r + PCL_ADDR));
            uint8_t np = r[PCL_NPARAMS];
            if (all || (np == 1 && (r[PCL_FLAGS] & 1))) {
                std::string line = std::to_string(off) + "\t" + std::string(name, namelen) + "\t" + std::to_string(np);
                bool found;
                std::string desc = cc_description_of(name, namelen, &found);
                if (found) line += "\t" + desc;
                line += "\n";
                text_addstr(list, line.c_str());
            }
            for (const ENTRYPOINT& e : ENTRYPOINTS)
                if (e.nparams == np && strlen(e.name) == namelen && !memcmp(e.name, name, namelen) && cc_state.properties)
                    rec_setint(cc_state.properties, e.field, int32_t(off));
        }
        o += len;
    }
    text_rewind(list);
    return list;
}
