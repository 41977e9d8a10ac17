// Identifiers of words in texts, and the dynamic identifier lists.
#include "text/textid.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "text/linetab.h"
#include "text/str.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

// ---- Packing the word found in a text or string ----

namespace {

// A name is at most "ID_", "_" and 6 characters, and the packer looks at one byte more:
// a copy of that much of the line, NUL-terminated, keeps the packer inside the line.
uint32_t pack_bounded(const char* p, int64_t len) {
    if (!p) return 0;
    char buf[16];
    int64_t n = len < 0 ? 0 : (len < 15 ? len : 15);
    memcpy(buf, p, static_cast<size_t>(n));
    buf[n] = 0;
    return id_pack(buf);
}

}  // namespace

uint32_t id_oftext(const void* x) {
    int64_t len = 0;
    const char* p = text_line(x, &len);
    return pack_bounded(p, len);
}

uint32_t id_ofstr(const void* x) {
    int64_t len = 0;
    const char* p = text_fieldptr(x, &len);
    return pack_bounded(p, len);
}

uint32_t id_oflowerword(const void* x) {
    int64_t len = 0;
    const char* p = text_line(x, &len);
    if (!p || len <= 0 || !(chr_class[static_cast<unsigned char>(p[0])] & CHR_LOWER)) return 0;
    int64_t i = 1;
    for (; i < len; i++) {
        uint32_t c = chr_class[static_cast<unsigned char>(p[i])];
        if (c & CHR_LOWER) continue;
        if (c & (CHR_DIGIT | CHR_UPPER | CHR_IDEXTRA)) return 0;
        break;  // any other byte ends the word
    }
    return i > 6 ? 0 : pack_bounded(p, i);
}

// ---- Identifier of a command text ----

uint32_t id_ofcommand(const char* cmd) {
    if (!cmd) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(cmd);
    size_t ident = str_identlen(cmd);
    unsigned char follower = p[ident];
    uint32_t packed = id_pack(cmd);
    bool ascii_letter = p[0] < 0x80 && (chr_class[p[0]] & CHR_ALPHA);
    bool kbm = (ascii_letter && ident <= 6 && follower == '(' && p[ident + 1] == '"') ||
               (packed == 627269227u && follower == '{');
    if (kbm || p[0] == '"' || (chr_class[p[0]] & (CHR_SJISLEAD | CHR_EXLEAD)) ||
        (packed == 14341u && follower == ':'))
        return id_dynaddstr(cmd, kbm ? 1 : 0);
    if (packed != 0 && (follower <= ' ' || follower == 0x7F || follower == '(')) return packed;
    return id_dynaddcmd(cmd);
}

// ---- Numbered variants ----

uint32_t id_addnum(uint32_t id, int n) {
    if (n < 0) return 0;
    if (n < 10) return id + static_cast<uint32_t>(n);
    char buf[24];
    id_name(id, buf);
    size_t len = strlen(buf);
    if (len < 2) return 0;
    snprintf(buf + len - 1, sizeof buf - (len - 1), "%d", n);
    return id_oftext(buf);
}

// ---- The dynamic lists ----

namespace {

HTEXT g_cmdlist;  // command names
HTEXT g_strlist;  // strings and keyboard macros

const char BULLETS[] = "\x81\x45\x81\x9e\x81\x9f\x81\xa0\x81\xa1\x81\x9c\x81\x9b\x81\x9d\x81\x99\x81\x9a\x81\xa6\x81\x98";

HTEXT list_make() {
    HTEXT t = text_new();
    if (!t) return nullptr;
    text_linetabinit(t);
    if (!t->linetab) {
        text_free(t);
        return nullptr;
    }
    return t;
}

// Bytes of line n without its line break, contiguous; null when the list has no entry n.
const char* list_entry(HTEXT t, int64_t n, int64_t* len) {
    *len = 0;
    if (!t || n <= 0) return nullptr;
    LINEREC* r = text_linerec(t, n, 1);
    // Every entry ends with its line break, so an empty record is the end, not an entry.
    if (!r || linerec_len(r) == 0) return nullptr;
    int64_t start = r->start, l = linerec_len(r);
    const char* base = text_contigat(t, start);
    if (!base) return nullptr;
    if (l > 0 && base[l - 1] == '\n') l--;
    if (l > 0 && base[l - 1] == '\r') l--;
    *len = l;
    return base;
}

// Line number of an entry equal to the bytes, or 0. One pass over the contiguous
// content: every add searches the whole list.
int64_t list_find(HTEXT t, const char* p, int64_t len, bool nocase) {
    int64_t total = text_len(t);
    const char* base = total > 0 ? text_contigat(t, 0) : nullptr;
    if (!base) return 0;
    const char* end = base + total;
    int64_t n = 1;
    for (const char* q = base; q < end; n++) {
        auto* nl = static_cast<const char*>(memchr(q, '\n', static_cast<size_t>(end - q)));
        const char* e = nl ? nl : end;
        int64_t l = e - q;
        if (l > 0 && q[l - 1] == '\r') l--;
        // Bytes equal with ASCII case folded agree in every bit but 0x20: a cheap test first.
        if (l == len && len > 0 && ((q[l - 1] ^ p[l - 1]) & ~0x20) == 0 &&
            (nocase ? str_nicmp(q, p, static_cast<size_t>(len)) == 0 : memcmp(q, p, static_cast<size_t>(len)) == 0))
            return n;
        q = nl ? nl + 1 : end;
    }
    return 0;
}

// Appends the entry and a line break; its line number, or 0 when the list is full or
// the append fails.
int64_t list_append(HTEXT t, const char* p, int64_t len) {
    text_gotoend(t);
    int64_t n = text_linenumof(t, text_len(t));
    if (n <= 0 || n > ID_DYNMAXLINES) return 0;
    int64_t before = text_len(t);
    if (text_addbytes(t, p, len) != len || text_addnl(t) <= 0) {
        // Leave no half entry behind: the next line numbers stay those of whole entries.
        text_setcur(t, before);
        text_delete(t, text_len(t) - before);
        return 0;
    }
    return n;
}

// The field of cmd: up to TAB, CR, LF or the end.
std::string first_field(const void* cmd) {
    int64_t len = 0;
    const char* p = text_fieldptr(cmd, &len);
    return p && len > 0 ? std::string(p, static_cast<size_t>(len)) : std::string();
}

// Line number of an identifier inside the lookup window, or 0.
int64_t line_of(uint32_t id, uint32_t base, uint32_t end) {
    return id >= base && id < end ? static_cast<int64_t>(id - base) + 1 : 0;
}

HTEXT lookup(HTEXT t, uint32_t id, uint32_t base, uint32_t end) {
    int64_t n = line_of(id, base, end), len;
    if (!t || !list_entry(t, n, &len)) return nullptr;
    text_setcur(t, text_linerec(t, n, 1)->start);
    return t;
}

}  // namespace

uint32_t id_dynaddcmd(const void* cmd) {
    std::string f = first_field(cmd);
    if (f.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(f[0]);
    if (!(c == '\\' || (c < 0x80 && (chr_class[c] & CHR_ALPHA)))) return 0;
    if (!g_cmdlist && !(g_cmdlist = list_make())) return 0;
    int64_t n = list_find(g_cmdlist, f.data(), static_cast<int64_t>(f.size()), true);
    if (!n) n = list_append(g_cmdlist, f.data(), static_cast<int64_t>(f.size()));
    return n ? ID_DYNCMD_BASE - 1 + static_cast<uint32_t>(n) : 0;
}

uint32_t id_dynaddstr(const void* cmd, int kbm) {
    if (!cmd) return 0;
    std::string f = first_field(cmd);
    if (!f.empty() && f.front() == '"') {
        f.erase(0, 1);
        if (!f.empty() && f.back() == '"') f.pop_back();
    }
    if (f.empty()) return 0;
    if (kbm) f.insert(0, "kbm:");
    if (!g_strlist && !(g_strlist = list_make())) return 0;
    int64_t n = list_find(g_strlist, f.data(), static_cast<int64_t>(f.size()), false);
    if (!n) n = list_append(g_strlist, f.data(), static_cast<int64_t>(f.size()));
    return n ? ID_DYNSTR_BASE - 1 + static_cast<uint32_t>(n) : 0;
}

HTEXT id_dynstr(uint32_t id) { return lookup(g_strlist, id, ID_DYNSTR_BASE, ID_DYNSTR_END); }

const void* id_dynlookup(uint32_t id) {
    if (HTEXT t = lookup(g_strlist, id, ID_DYNSTR_BASE, ID_DYNSTR_END)) return t;
    if (HTEXT t = lookup(g_cmdlist, id, ID_DYNCMD_BASE, ID_DYNCMD_END)) return t;
    if (id == ID_BULLETS) return BULLETS;
    return nullptr;
}

HTEXT id_dyncmd(uint32_t id) { return lookup(g_cmdlist, id, ID_DYNCMD_BASE, ID_DYNCMD_END); }

const char* id_dynstrentry(uint32_t id, int64_t* len) {
    return list_entry(g_strlist, line_of(id, ID_DYNSTR_BASE, ID_DYNSTR_END), len);
}

void id_dynclear() {
    if (g_cmdlist) text_free(g_cmdlist);
    if (g_strlist) text_free(g_strlist);
    g_cmdlist = g_strlist = nullptr;
}

HTEXT id_textofbytes(const void* bytes, int64_t len) {
    if (len < 0 || (!bytes && len > 0)) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (len > 0 && text_addbytes(t, bytes, len) != len) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    return t;
}
