// Inflection endings: how many reading bytes after a matched dictionary stem are the word's
// ending, and in which forms the word then stands.
//
// A result is 32 bits: the ending's byte length in bits 0-7 and the forms in bits 24-31; 0
// means the entry cannot stand at the position (ANAF_ in ime/ana.h). The forms decide which
// suffixes may follow.
#pragma once
#include <cstdint>

#include "ime/ana.h"

// The inflection of entry e whose match ends at p (NUL-terminated reading bytes; p[-1] is the
// last byte matched). mode is 1 from the reading matcher, 3 from the written-form matcher.
uint32_t ana_inflection(const DICENTRY* e, const uint8_t* p, int mode);
// Whether the entry may stand with an empty ending: 0 for class 5, the one-kana-stem flag for
// classes 6 and 7, 1 for every other class.
int ana_bare_stem_ok(const DICENTRY* e);
