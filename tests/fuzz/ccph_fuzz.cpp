// Pre-compiled headers: the bytes follow the magic of a ".ph" file that is replayed item by
// item to "eof" (definitions, pragmas and conditionals carried out); nothing is read past
// its end.
#include <cstring>

#include "fuzzcommon.h"
#include "macro/ccph.h"
#include "macro/compile.h"
#include "macro/ccpre.h"
#include "text/textadd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    cc_init();
    HTEXT t = text_new();
    text_addbytes(t, cc_ph_magic, 10);
    if (size) text_addbytes(t, data, int64_t(size));
    std::string path = fuzz::root() + "/h.ph";
    t->filename = strdup(path.c_str());
    if (cc_open_ph(t)) {
        cc_predefine(0);
        for (int i = 0; i < 200000 && cc_next_token() != 62; i++) {}
    }
    cc_free_state();
    return 0;
}
