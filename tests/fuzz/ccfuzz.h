// What the compiler-front targets share: the text bound to a file of the fuzz folder,
// read token by token to "eof" from a fresh compiler state.
#pragma once
#include <cstring>

#include "fuzzcommon.h"
#include "macro/cclex.h"
#include "macro/compile.h"
#include "macro/ccpre.h"

namespace fuzz {
inline void cc_tokens(HTEXT t, const char* name) {
    std::string path = root() + "/" + name;
    t->filename = strdup(path.c_str());
    if (cc_open_ph(t)) {
        cc_predefine(0);
        // Expansions may double at every level: a bounded number of tokens is enough here.
        for (int i = 0; i < 200000 && cc_next_token() != 62; i++) {}
    }
    cc_free_state();
}
}  // namespace fuzz
