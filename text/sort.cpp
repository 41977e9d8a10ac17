// Line sorting over a contiguous copy of the text: entries point into the copy, are
// ordered in place, and the block goes back as one delete and one insert.
#include "text/sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/datetime.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/services.h"
#include "text/str.h"
#include "text/strfield.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "base/trace.h"

namespace {

constexpr int kMaxLevel = 1295;

// Two digits: a level written "%02zd" may be followed by letters.
int level_of(const char* line) { return static_cast<int>(str_atol36n(line, 2)); }

int sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int cmp_key(const SORTTAB* tab, const char* a, int32_t alen, const char* b, int32_t blen) {
    if (tab->options & SORTOPT_NUM) {
        int32_t x = a ? alen : 0, y = b ? blen : 0;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    size_t n = static_cast<size_t>(std::min(alen, blen));
    int r = n ? ((tab->options & SORTOPT_CASE) ? std::strncmp(a, b, n) : str_nicmp(a, b, n)) : 0;
    if (r) return sign(r);
    return alen < blen ? -1 : alen > blen ? 1 : 0;
}

}  // namespace

// ---- CSV fields ----

const char* str_csvfieldend(const char* p) {
    if (!p) return nullptr;
    bool quoted = *p == '"';
    int quotes = 0;
    for (;; ++p) {
        char c = *p;
        if (c == 0 || c == '\r' || c == '\n') return p;
        if (c == '"') ++quotes;
        if (c == ',' && (!quoted || quotes >= 2)) return p;
    }
}

const char* str_csvfield(const char* p, int n) {
    if (!p || n <= 0) return nullptr;
    for (int i = 1; i < n; ++i) {
        p = str_csvfieldend(p);
        if (*p != ',') return nullptr;
        ++p;
    }
    return p;
}

int64_t str_csvfieldlen(const char* p) { return p ? str_csvfieldend(p) - p : 0; }

// ---- Ordering ----

// Negative when a sorts before b; equal keys keep the order of the line numbers.
int text_sortcmp(const SORTTAB* tab, const SORTKEY* a, const SORTKEY* b) {
    int r = cmp_key(tab, a->key, a->keylen, b->key, b->keylen) * tab->dir;
    if (!r && (tab->options & SORTOPT_KEY2)) r = cmp_key(tab, a->key2, a->key2len, b->key2, b->key2len) * tab->dir2;
    if (!r) r = a->linenum < b->linenum ? -1 : a->linenum > b->linenum ? 1 : 0;
    return r;
}

void text_sortswap(SORTTAB* tab, uint32_t i, uint32_t j) { std::swap(tab->entries[i - 1], tab->entries[j - 1]); }

void text_siftdown(SORTTAB* tab, uint32_t i, uint32_t n) {
    SORTKEY* e = tab->entries;
    while (2 * i <= n) {
        uint32_t c = 2 * i;
        if (c < n && text_sortcmp(tab, &e[c - 1], &e[c]) < 0) ++c;
        if (text_sortcmp(tab, &e[i - 1], &e[c - 1]) >= 0) break;
        text_sortswap(tab, i, c);
        i = c;
    }
}

void text_heapsort(SORTTAB* tab) {
    uint32_t n = tab->count;
    if (n < 2) return;
    for (uint32_t i = std::min(n / 2 + 1, n - 1); i >= 1; --i) text_siftdown(tab, i, n);
    for (uint32_t k = n - 1; k >= 1; --k) {
        text_sortswap(tab, 1, k + 1);
        text_siftdown(tab, 1, k);
    }
}

namespace {

// Siblings sorted under their parents: each entry, in text order, goes before the end
// of its parent's subtree or before the first later-sorting sibling.
void tree_sort(SORTTAB* tab) {
    std::vector<SORTKEY> out;
    out.reserve(tab->count + 10);
    size_t prev = 0;
    for (uint32_t i = 0; i < tab->count; ++i) {
        const SORTKEY& e = tab->entries[i];
        int c = level_of(e.line);
        size_t parent = SIZE_MAX;
        for (size_t j = std::min(prev + 1, out.size()); j-- > 0;)
            if (level_of(out[j].line) < c) {
                parent = j;
                break;
            }
        size_t at = parent == SIZE_MAX ? 0 : parent + 1;
        for (; at < out.size(); ++at) {
            int l = level_of(out[at].line);
            if (l < c || (l == c && text_sortcmp(tab, &e, &out[at]) < 0)) break;
        }
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), e);
        prev = at;
    }
    std::copy(out.begin(), out.end(), tab->entries);
}

void put_level(char* line, int level) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    level = std::clamp(level, 1, kMaxLevel);
    line[0] = digits[level / 36];
    line[1] = digits[level % 36];
}

// The key of a line: by tag, CSV field or TAB field; the line itself with length 0 when absent.
const char* find_field(const char* line, int field, uint32_t tag, int tagflags, bool csv, int32_t* len) {
    const char* k = nullptr;
    if (tag)
        k = str_tagfield(line, tag, tagflags);
    else if (csv)
        k = str_csvfield(line, field);
    else
        k = str_field(line, field);
    if (!k) {
        *len = 0;
        return nullptr;
    }
    *len = static_cast<int32_t>(csv && !tag ? str_csvfieldlen(k) : str_len(k));
    return k;
}

}  // namespace


// ---- Threading ----

namespace {

bool same(const char* a, int32_t alen, const char* b, int32_t blen) {
    return a && b && alen == blen && std::memcmp(a, b, static_cast<size_t>(alen)) == 0;
}

// Whether entry e refers to key k: its first reference, or one of the later ones.
bool refers(const SORTKEY& e, const char* k, int32_t klen) {
    if (!e.key2 || !k) return false;
    if (same(e.key2, e.key2len, k, klen)) return true;
    if (!(e.linelen & 2)) return false;
    const char* p = e.key2 + e.key2len;
    for (;;) {
        if (*p == ' ') ++p;
        if (*p != '<') return false;
        const char* q = p;
        while (*q && *q != '>' && *q != '\t' && *q != '\r' && *q != '\n') ++q;
        if (*q != '>') return false;
        if (same(p, static_cast<int32_t>(q - p + 1), k, klen)) return true;
        p = q + 1;
    }
}

uint32_t subtree_end(const std::vector<SORTKEY>& v, uint32_t i) {
    int l = level_of(v[i].line);
    uint32_t j = i + 1;
    while (j < v.size() && level_of(v[j].line) > l) ++j;
    return j;  // one past the last member
}

// Moves [a, b) so that it starts where `to` (outside it) was.
void move_block(std::vector<SORTKEY>& v, uint32_t a, uint32_t b, uint32_t to) {
    auto it = v.begin();
    if (to < a)
        std::rotate(it + to, it + a, it + b);
    else
        std::rotate(it + a, it + b, it + to);
}

}  // namespace

int text_sortthread(SORTTAB* tab) {
    if (!tab || !tab->threadfield) return 0;
    std::vector<SORTKEY> v(tab->entries, tab->entries + tab->count);
    for (SORTKEY& e : v) {
        e.key = str_field(e.line, static_cast<int>(tab->threadfield));
        e.keylen = e.key ? static_cast<int32_t>(str_len(e.key)) : 0;
        e.key2 = nullptr;
        e.key2len = 0;
        e.linelen &= ~3u;
        const char* r = str_field(e.line, static_cast<int>(tab->threadfield) + 1);
        if (r && *r == '<') {
            const char* q = r;
            while (*q && *q != '>' && *q != '\t' && *q != '\r' && *q != '\n') ++q;
            if (*q == '>') {
                e.key2 = r;
                e.key2len = static_cast<int32_t>(q - r + 1);
                const char* n = q + 1;
                if (*n == ' ') ++n;
                if (*n == '<') e.linelen |= 2;
            }
        }
    }
    uint32_t t0 = GetTickCount();
    int moves = 0;
    auto timed_out = [&] {
        if (++moves % 5) return false;
        if (GetTickCount() - t0 <= 5000) return false;
        svc_status_printf("%s", "\x83\x5c\x81\x5b\x83\x67\x92\x86\x8e\x7e");  // "sort stopped"
        return true;
    };
    const uint32_t n = static_cast<uint32_t>(v.size());
    for (uint32_t i = 0; i < n; ++i) {
        int parent = -1;
        for (uint32_t j = i; j-- > 0;)
            if (refers(v[i], v[j].key, v[j].keylen)) {
                parent = static_cast<int>(j);
                break;
            }
        if (parent < 0) continue;
        put_level(const_cast<char*>(v[i].line), level_of(v[parent].line) + 1);
        uint32_t end = subtree_end(v, static_cast<uint32_t>(parent));
        if (end < i) move_block(v, i, i + 1, end);
        if (timed_out()) goto done;
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (uint32_t i = 0; i < n && !moved; ++i) {
            if (level_of(v[i].line) != 1 || (v[i].linelen & 1)) continue;
            v[i].linelen |= 1;
            uint32_t send = subtree_end(v, i);
            uint32_t p = 0;
            for (; p < n; ++p)
                if (p != i && refers(v[i], v[p].key, v[p].keylen)) break;
            if (p == n || (p > i && p < send)) continue;  // none, or inside its own subtree
            int delta = level_of(v[p].line) + 1 - 1;
            for (uint32_t k = i; k < send; ++k) put_level(const_cast<char*>(v[k].line), level_of(v[k].line) + delta);
            uint32_t pend = subtree_end(v, p);
            move_block(v, i, send, pend);
            moved = true;
            if (timed_out()) goto done;
        }
    }
done:
    std::copy(v.begin(), v.end(), tab->entries);
    return 0;
}

// ---- The sort ----

int text_sort(HTEXT t, int64_t first, int64_t last, uint32_t flags, uint32_t keytag, uint32_t keytag2) {
    if (!t || !t->buf || t->recsize) return 0;
    if (flags & SORT_BODY) {
        int64_t b = rec_bodyptr(t);
        first = b < 0 ? -1 : text_linenum(t, b);
    }
    if (first == 0) first = 1;
    int64_t nlines = text_linecount(t);
    if (last < 0 || last > nlines) last = nlines;

    // A contiguous copy with a NUL behind it: keys point into it, the text stays untouched.
    std::string buf;
    buf.reserve(static_cast<size_t>(text_len(t)) + 1);
    buf.append(t->buf, t->gapstart);
    buf.append(t->buf + t->gapend, t->buffsize - t->gapend);
    const int64_t len = static_cast<int64_t>(buf.size());
    const char* base = buf.c_str();

    int64_t rs = text_rangestart(t), re = text_rangeend(t);
    if (t->restricted) {
        first = std::max(first, text_linenum(t, rs));
        if (re > rs) last = std::min(last, text_linenum(t, re - 1));
    }
    if (first < 1 || first >= last) return 0;

    // Lines first..last, each taken only when its line break lies inside the visible part:
    // a final line without one stays where it is.
    std::vector<SORTKEY> ents;
    std::vector<int64_t> member;  // group mode: bytes of member lines behind each entry
    SORTTAB tab{};
    tab.text = t;
    tab.dir = (flags & SORT_DESC) ? -1 : 1;
    tab.dir2 = (flags & SORT_DESC2) ? -1 : 1;
    if (!(flags & SORT_NOCASE)) tab.options |= SORTOPT_CASE;
    const bool group = flags & SORT_GROUP;
    const bool groupcount = group && (flags & SORT_THREAD);
    int field = static_cast<int>(flags & SORT_FIELD);
    int field2 = static_cast<int>((flags & SORT_FIELD2) >> 8);
    const bool thread = (flags & SORT_THREAD) && !group;
    if (thread) {
        tab.threadfield = field ? static_cast<uint32_t>(field) : 1;
        field = field2;
        field2 = 0;
    }
    if (groupcount) {
        tab.options |= SORTOPT_NUM | SORTOPT_VALUE;
        flags &= ~(SORT_NUM36 | SORT_NUM);
    } else {
        if (!thread && (field2 || ((flags & SORT_EXT) && (flags & SORT_EXTNAME)) || keytag2)) tab.options |= SORTOPT_KEY2;
        if (flags & (SORT_NUM36 | SORT_NUM | SORT_LENGTH)) tab.options |= SORTOPT_NUM | SORTOPT_VALUE;
    }
    const bool csv = flags & SORT_CSV;
    const int tagflags = t->dockind == 'f' ? STRF_WORDS : STRF_PLAIN;

    int64_t start = text_lineoffset(t, first);
    if (start < 0) return 0;
    int64_t pos = start, lead = 0;  // lead: group mode, bytes before the first level-1 line
    // Lines end where the text's own line walk ends them: in CR mode a lone CR as well.
    const bool crmode = t->lineflags[0] & TLF0_CRMODE;
    for (int64_t n = first; n <= last && pos < len && pos < re; ++n) {
        int64_t eol = crmode ? str_lineendpos(base, pos, len - pos) : str_lfpos(base, pos, len - pos);
        if (eol < 0) break;
        int64_t end = eol + 1;
        if (end > re) break;
        char* line = &buf[static_cast<size_t>(pos)];
        uint32_t ll = static_cast<uint32_t>(end - pos);
        if (group && level_of(line) != 1) {
            if (ents.empty())
                lead += ll;
            else {
                member.back() += ll;
                if (groupcount) ents.back().keylen += 1;
            }
        } else {
            if ((flags & (SORT_LEVEL1 | SORT_THREAD)) && !group && level_of(line) != 1 && ll >= 3) {
                put_level(line, 1);
                t->buf[text_physpos(t, pos)] = line[0];
                t->buf[text_physpos(t, pos + 1)] = line[1];
            }
            SORTKEY e{};
            e.line = line;
            e.linenum = static_cast<uint32_t>(n);
            e.linelen = ll << 2;
            e.key = line;
            if (!groupcount) {
                int32_t kl = 0;
                const char* k = (field || keytag) ? find_field(line, field, keytag, tagflags, csv, &kl) : line;
                if (!field && !keytag) kl = static_cast<int32_t>(ll);
                const char* fieldstart = k;
                if (!k) k = line;
                e.key = k;
                // A line without the field is keyed by the line itself, numbers included.
                if (flags & SORT_NUM36)
                    e.keylen = static_cast<int32_t>(str_atol36(k));
                else if (flags & SORT_NUM)
                    e.keylen = static_cast<int32_t>(str_atoi(k));
                else if (flags & SORT_EXT) {
                    const char* x = fieldstart ? path_ext(k) : k;
                    if (!x || x < k || x > k + kl) x = k + kl;
                    e.key = x;
                    e.keylen = static_cast<int32_t>(k + kl - x);
                } else
                    e.keylen = kl;
                if (tab.options & SORTOPT_KEY2) {
                    if ((flags & SORT_EXT) && (flags & SORT_EXTNAME)) {
                        e.key2 = fieldstart;
                        e.key2len = fieldstart ? static_cast<int32_t>(e.key - fieldstart) : 0;
                    } else {
                        int32_t l2 = 0;
                        e.key2 = find_field(line, field2, keytag2, tagflags, csv, &l2);
                        e.key2len = l2;
                        if (e.key2 && (flags & SORT_NUM36))
                            e.key2len = static_cast<int32_t>(str_atol36(e.key2));
                        else if (e.key2 && (flags & SORT_NUM))
                            e.key2len = static_cast<int32_t>(str_atoi(e.key2));
                        else if (e.key2 && (flags & SORT_LENGTH))
                            e.key2len = e.keylen;
                    }
                }
            }
            ents.push_back(e);
            member.push_back(0);
        }
        pos = end;
    }
    const int64_t total = pos - start;
    if (ents.size() < 2) return 0;
    tab.entries = ents.data();
    tab.count = static_cast<uint32_t>(ents.size());
    tab.start = static_cast<uint64_t>(start);
    tab.total = static_cast<uint64_t>(total);

    // Member spans follow their entries through the sort.
    std::vector<int64_t> memberof(static_cast<size_t>(last - first + 2), 0);
    for (size_t i = 0; i < ents.size(); ++i) memberof[ents[i].linenum - first] = member[i];

    if (flags & SORT_TREE)
        tree_sort(&tab);
    else
        text_heapsort(&tab);
    if (thread) text_sortthread(&tab);

    // Rebuild; the cursor keeps its offset inside its line or group.
    int64_t cur = text_getcur(t);
    int64_t newcur = -1;
    std::string out;
    out.reserve(static_cast<size_t>(total) + 1024);
    if (lead) {
        out.append(base + start, static_cast<size_t>(lead));
        if (cur >= start && cur < start + lead) newcur = cur;
    }
    for (const SORTKEY& e : ents) {
        int64_t from = e.line - base;
        int64_t n = (e.linelen >> 2) + memberof[e.linenum - first];
        if (cur >= from && cur < from + n) newcur = start + static_cast<int64_t>(out.size()) + (cur - from);
        out.append(e.line, static_cast<size_t>(n));
    }
    if (static_cast<int64_t>(out.size()) != total) {
        win_trace("text_sort: rebuilt %lld bytes for %lld, text left unsorted", static_cast<long long>(out.size()),
                  static_cast<long long>(total));
        return 0;
    }
    HTEXT nt = text_new();
    if (!nt) return 0;
    text_insbytes(nt, out.data(), static_cast<int64_t>(out.size()));
    text_setcur(t, start);
    if (text_delete(t, total) == total) text_instext(t, nt);
    text_free(nt);
    text_setcur(t, newcur >= 0 ? newcur : cur);
    return 0;
}

int text_sortall(HTEXT t, uint32_t flags) { return text_sort(t, 0, -1, flags, 0, 0); }

int text_sortfields(HTEXT t, int64_t first, int64_t last, uint32_t flags) {
    return text_sort(t, first, last, flags, 0, 0);
}

int text_sortprops(HTEXT t, HTEXT props) {
    if (!t) return 0;
    int64_t first = rec_getint(props, 26476), last = rec_getint(props, 6988);
    if (!first && !last) last = -1;
    uint32_t flags = static_cast<uint32_t>(rec_getint(props, 626117));
    // A kind-6 text names its key column by a string, and columns are not looked up by
    // name: no key would be found, so the order stays as it is.
    if (t->dockind == 6 && rec_has(props, 750829)) return 0;
    uint32_t tag = static_cast<uint32_t>(rec_getint(props, 750829));
    uint32_t tag2 = static_cast<uint32_t>(rec_getint(props, 27029873));
    return text_sort(t, first, last, flags, tag, tag2);
}
