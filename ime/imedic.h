// The input method's dictionary set: the four system dictionaries, the user dictionary and the
// additional dictionaries of text types, and each text's chain over them.
//
// Invariant: a dictionary of the set, once made, stays at its address until the process ends
// (a reload refills it in place), and its entries change only while the lookup lock is held
// exclusively. Lookups that walk entries hold it shared (ImeDicRead) for as long as they keep
// entry pointers. Lock order: the lookup lock first, then ime_mutex; never the other way.
#pragma once
#include <cstdint>

#include "ime/dic.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct ANACTX;

// The input-method state of a text (`imestate`): its resolved chain and learned words.
struct WCACHE;
struct IMETEXTSTATE {
    uint8_t chained;     // the chain is resolved
    uint8_t ndic;        // additional dictionaries of the text type (0 to 2)
    uint8_t dicidx[2];   // their indexes in the table of additional dictionaries
    IMEDIC* tdic;        // the text's learned words (DD_TEXT), made on first use
    WCACHE* wcache;      // the word cache, made on first use (ime/wcache.h)
    uint8_t idleflags;   // IME_IDLE_CACHEPASS: the first cache pass was made
};

// The text's state (ime_mutex held); made zeroed when create is 1. Null without a text or
// memory.
IMETEXTSTATE* ime_text_state(HTEXT t, int create);

// Lookups hold this for as long as they walk a dictionary's entries.
struct ImeDicRead {
    ImeDicRead();
    ~ImeDicRead();
    ImeDicRead(const ImeDicRead&) = delete;
    ImeDicRead& operator=(const ImeDicRead&) = delete;
};
// A reload in place: the lookup lock exclusively, then ime_mutex. Never taken by a thread that
// holds ImeDicRead or ime_mutex.
struct ImeDicWrite {
    ImeDicWrite();
    ~ImeDicWrite();
    ImeDicWrite(const ImeDicWrite&) = delete;
    ImeDicWrite& operator=(const ImeDicWrite&) = delete;
};

// The system dictionaries, each loaded on first use; null when its file cannot be loaded.
// The main one carries its text sorted by word and the kanji index; the proper-noun one
// (DD_PROPER) is tried again on every call while it is missing.
IMEDIC* ime_dic_main();
// The kanji index slot of a two-byte code, or -1.
int ime_kanji_slot(unsigned lead, unsigned trail);
IMEDIC* ime_dic_suffix();
IMEDIC* ime_dic_alt();
IMEDIC* ime_dic_proper();
// Loads all four, so that their caches exist before first use.
void ime_dic_preload();

// 1 + the table index of the text type's additional dictionary which (0 NDIC1, 1 NDIC2),
// loading and adding it when no entry has its path; 0 for an empty setting, a file that does
// not load or a full table (traced).
int ime_dic_additional(HTEXT t, int which);
// The dictionary at a position of the text's chain: 0 the text's learned words, then the
// additional ones, the user's, the main and the proper-noun dictionary, those that are not
// loaded left out; null past the end.
IMEDIC* ime_dic_chain(HTEXT t, int pos);
// Forgets the text's resolved chain, so that it is resolved again on next use.
void ime_dic_chain_reset(HTEXT t);
// Reloads the changed dictionary files; nothing while the focus view composes.
void ime_dic_refresh();

// The number of bytes at p that spell the entry's word, or 0. p is NUL-terminated. A marker
// byte 1 of the engine's working copy continues in the source text of ctx (0 without one).
int dic_match_word(const char* p, const DICENTRY* e, const ANACTX* ctx);
// The source position of the first entry of ctx's position maps at or after the working-copy
// pointer, or null.
const char* ana_source_pos(const ANACTX* ctx, const char* p);
// A new work text of the dictionary words that begin at p (a NUL-terminated copy of the
// text's bytes): "length TAB word TAB reading" lines, the longest first; null when none.
HTEXT ime_word_readings(HTEXT t, const char* p);
// How often a symbol occurs in the text, at most 99: codes 0 to 3 the numeral run counters,
// else a symbol of the 0x81 row or an ASCII symbol; 0 for other codes.
int ime_symbol_count(HTEXT t, uint32_t code);

// Tests: forgets every dictionary of the set, as a new process would start.
void ime_dic_set_clear();
