// Macro sources: the bytes are a source text read through the lexer and the preprocessor
// (directives, conditionals, macro expansion, includes beside it) token by token to "eof".
#include <cstring>

#include "fuzzcommon.h"
#include "macro/cclex.h"
#include "macro/compile.h"
#include "macro/ccpre.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    cc_init();
    HTEXT t = fuzz::text_of(data, size);
    std::string path = fuzz::root() + "/src.yxc";
    t->filename = strdup(path.c_str());
    if (cc_open_ph(t)) {
        cc_predefine(0);
        // Expansions may double at every level: a bounded number of tokens is enough here.
        for (int i = 0; i < 200000 && cc_next_token() != 62; i++) {}
    }
    cc_free_state();
    return 0;
}
