// temporary: built by ime/anamatch
#include "ime/ana.h"

void ana_match_reading(ANACTX*, const uint8_t*) {}
void ana_match_word(ANACTX*, const uint8_t*) {}
// temporary: built by ime/anasuffix
int ana_suffix_chain(ANACTX*, const uint8_t*, uint32_t, ANANODE*, int) { return 0; }
