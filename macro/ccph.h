// Pre-compiled headers (a header saved as the token stream read from it, replayed in its
// place) and the search of included headers.
#pragma once
#include <cstdint>

#include "macro/cclink.h"

extern const char cc_ph_magic[11];
extern const char* const cc_ph_words[29];

int cc_make_ph();
int cc_ph_next();
int cc_ph_keyword();
void cc_ph_define(const CCTOKEN* name, const char* body, uint32_t len);
void cc_ph_undef(const CCTOKEN* name);
void cc_ph_untypedef(const CCTOKEN* name);
void cc_ph_pragma(int kind, int value);
void cc_untypedef();

int cc_include(const char* name, int quoted);
int cc_header_module(HTEXT text);
