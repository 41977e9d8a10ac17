// Dictionary matching into the lattice: every entry of a text's dictionary chain that can
// start at a buffer position, with its inflection ending and the suffixes that may follow it.
// The two matchers (ana_match_reading, ana_match_word, declared in ime/ana.h) mark edges in
// lattice mode, append candidate lines in candidate mode (`candlist` set) and pick one entry
// in best-word mode (`mflags` ANA_BESTWORD).
//
// Invariant: a matcher writes edges only from `wstart` and only of lengths 1 to 31. Best-word
// mode gives the lattice node back as it found it, with only the okurigana bits added; the
// reading matcher in candidate mode marks a scratch node of its own.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/chr.h"
#include "ime/ana.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Marks the edge from `wstart` to end for `curentry` with inflection result g on node; mode
// 0 and 1 refuse entries not used for analysis, 2 accepts them. Returns g, or 0 when the word
// may not stand here.
uint32_t ana_mark_word(ANACTX* c, const uint8_t* end, uint32_t g, ANANODE* node, int mode);
// Runs the suffix chain behind the word that ends at end; 1 when a chain reached `wend`.
int ana_mark_suffixes(ANACTX* c, const uint8_t* end, uint32_t g, ANANODE* node);
// Kana bytes in [first, last), the marks not counted, stopping at a NUL.
int ana_mora_count(const uint8_t* first, const uint8_t* last);
// 1 when the entry has its okurigana form and the last byte of its reading is not the byte
// at p (or there is no p).
int ana_okuri_differs(const DICENTRY* e, const uint8_t* p);
// Appends "ruby:", the note after the entry's word up to ")" and a blank, when the word is
// followed by a blank and "(" in the dictionary text.
void ana_put_note(HTEXT out, const DICENTRY* e);
// Whether a written-form match may stand as the best word: a word of 3 bytes or more, or one
// kanji read with few kana.
int ana_kanji_word_ok(const DICENTRY* e);
// Whether code occurs in the set string (two-byte codes as lead * 256 + trail); 0 never does.
int ana_inset(const char* set, uint32_t code);
// Best-word mode at p for len bytes on a zeroed node: the best entry by written form, or by
// reading; null when none.
const DICENTRY* ana_best_word(ANACTX* c, const uint8_t* p, int len);
const DICENTRY* ana_best_reading(ANACTX* c, const uint8_t* p, int len);

// Calls f for every entry of d whose reading may begin at q: the one-byte bucket of q[0]
// (the entries of one-byte readings), then the two-byte bucket of q when q[1] is a kana, or
// every other entry of the first byte when it is not (a word spelled with a kanji there). A
// text's dictionary walks its two chains. f returns false to stop.
template <class F>
void ana_each_by_reading(const IMEDIC* d, const uint8_t* q, F&& f) {
    if (!d || !q || !q[0] || !d->readbucket) return;
    uint32_t b1 = uint32_t(q[0] & 0x7F) * 128;
    bool two = q[1] && !(chr_class[q[1]] & CHR_SJISLEAD);
    uint32_t b2 = b1 + (q[1] & 0x7F);
    if (d->dflags & DD_TEXT) {
        for (auto* e = static_cast<const TDICENTRY*>(d->readbucket[b1]); e; e = e->next)
            if (!f(static_cast<const DICENTRY*>(e))) return;
        if (two && b2 != b1)
            for (auto* e = static_cast<const TDICENTRY*>(d->readbucket[b2]); e; e = e->next)
                if (!f(static_cast<const DICENTRY*>(e))) return;
        return;
    }
    auto range = [&](const DICENTRY* e, const DICENTRY* end) {
        for (; e && e < end; e++)
            if (!f(e)) return false;
        return true;
    };
    const DICENTRY* first = dic_first_by_reading(d, b1);
    const DICENTRY* end1 = first ? dic_end_by_reading(d, b1) : nullptr;
    if (first && !range(first, end1)) return;
    if (two) {
        range(dic_first_by_reading(d, b2), dic_end_by_reading(d, b2));
    } else if (first) {
        const DICENTRY* e = end1;
        while (e < d->byreading_end && e->readlen && e->reading && uint8_t(e->reading[0]) == q[0]) e++;
        range(end1, e);
    }
}

// ana_each_by_reading for the reading matcher: the entries it offers that a reading or written
// form could match at q, in the same order. An entry whose reading differs from q within its
// first two bytes (three in the two-kana bucket) can match only by its written form
// (DE_HIRAKANJI), so the runs of such entries are stepped over.
template <class F>
void ana_each_by_reading_prefix(const IMEDIC* d, const uint8_t* q, F&& f) {
    if (!d || !q || !q[0] || !d->readbucket || (d->dflags & DD_TEXT) || !d->readskip[0] || !d->readskip[1]) {
        ana_each_by_reading(d, q, f);
        return;
    }
    const bool two = q[1] && !(chr_class[q[1]] & CHR_SJISLEAD);
    const uint32_t b1 = uint32_t(q[0] & 0x7F) * 128, b2 = b1 + (q[1] & 0x7F);
    // Offers the entries from e while in() holds, stepping over runs whose first n bytes differ.
    auto walk = [&](const DICENTRY* e, int n, auto&& in) {
        while (e && e < d->byreading_end && in(e)) {
            if (e->readlen >= n && e->reading && std::memcmp(e->reading, q, size_t(n)) != 0) {
                if ((e->eflags & DE_HIRAKANJI) && !f(e)) return;
                e = d->byreading + d->readskip[n - 2][e - d->byreading];
                continue;
            }
            if (!f(e)) return;
            e++;
        }
    };
    const DICENTRY* first = dic_first_by_reading(d, b1);
    const DICENTRY* end1 = first;
    if (first) {
        while (end1 < d->byreading_end && dic_read_bucket(end1->reading, end1->readlen) == b1) end1++;
        for (const DICENTRY* e = first; e < end1; e++)
            if (!f(e)) return;
    }
    if (two) {
        walk(dic_first_by_reading(d, b2), 3,
             [&](const DICENTRY* e) { return dic_read_bucket(e->reading, e->readlen) == b2; });
    } else if (first) {
        walk(end1, 2, [&](const DICENTRY* e) { return e->readlen && e->reading && uint8_t(e->reading[0]) == q[0]; });
    }
}
