// Word edges and the word at the cursor. Edges compare the kinds of neighbouring
// characters (text_chrclass); a sentence mode groups Japanese text by its full stops;
// a text analysed by the input method can follow the analyser's word segments instead.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flags of text_wordedge.
enum : uint32_t {
    WE_BACK = 0x1,
    WE_SENTENCE = 0x2,
    WE_SELF = 0x4,       // an edge at the position counts (backward); segments end before trailing tags
    WE_NOBLANKS = 0x10,  // blanks do not end a word
    WE_NOSYMS = 0x20,    // ASCII symbols are no words of their own
    WE_SEGPART = 0x40,   // segments: the edge before trailing tags or at the reading part
    WE_SEGMENTS = 0x800,
};

// Flags of text_getwordx.
enum : uint32_t {
    GW_NOSEL = 0x1,
    GW_JAPANESE = 0x2,
    GW_NONEMPTYSEL = 0x4,
    GW_TOSTART = 0x100,
    GW_TOEND = 0x200,
    GW_SEGMENTS = 0x800,
};

// Kind of full-width symbols other than the full stop in sentence mode.
constexpr uint32_t CK_SENTSYM = 159932;

// Positions are physical.
int64_t text_wordedge(HTEXT t, int64_t phys, uint32_t flags);
int text_wordnext(HTEXT t);
int text_gotowordedge(HTEXT t);
int64_t text_delword(HTEXT t);
// The word at the cursor as a new text (0 for none); with GW_TOSTART or GW_TOEND the
// cursor moves instead and the result is 1. Unless GW_NOSEL, the first view's selection is
// the word when it lies within the cursor's line; an empty one gives 0, or with
// GW_NONEMPTYSEL is passed over.
intptr_t text_getwordx(HTEXT t, uint32_t flags);
intptr_t text_getword(HTEXT t);
intptr_t text_gotowordstart(HTEXT t);
intptr_t text_gotowordend(HTEXT t);
// The same under the numbers of their flags, as macros call them.
intptr_t text_getword257(HTEXT t);
intptr_t text_getword513(HTEXT t);
int64_t text_wordat(HTEXT t, int64_t phys);
// Length of the run [pos, pos + len) without the inline tags that end it.
int64_t text_tagtrim(HTEXT t, int64_t pos, int64_t len);
