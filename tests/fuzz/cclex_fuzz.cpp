// Macro sources: the bytes are a source text read through the lexer and the preprocessor
// (directives, conditionals, macro expansion, includes beside it) token by token to "eof".
#include "ccfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    cc_init();
    fuzz::cc_tokens(fuzz::text_of(data, size), "src.yxc");
    return 0;
}
