// Pre-compiled headers: the bytes follow the magic of a ".ph" file that is replayed item by
// item to "eof" (definitions, pragmas and conditionals carried out); nothing is read past
// its end.
#include "ccfuzz.h"
#include "macro/ccph.h"
#include "text/textadd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    cc_init();
    HTEXT t = text_new();
    text_addbytes(t, cc_ph_magic, 10);
    if (size) text_addbytes(t, data, int64_t(size));
    fuzz::cc_tokens(t, "h.ph");
    return 0;
}
