// Macro declarations: the bytes are the declarations of a function body, read one
// declaration statement after another (specifiers, declarators, structure bodies, parameter
// lists, extern blocks) until "eof" or a code that stops a compile.
#include "ccfuzz.h"
#include "macro/ccdecl.h"
#include "macro/ccerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    cc_init();
    HTEXT t = fuzz::text_of(data, size);
    std::string path = fuzz::root() + "/src.yxc";
    t->filename = strdup(path.c_str());
    if (cc_open_ph(t)) {
        cc_predefine(0);
        cc_state.level = 1;
        cc_state.localsize = 8;
        for (int i = 0; i < 100000; i++) {
            if (cc_next_token() == 62) break;
            cc_unget();
            int r = cc_declaration(nullptr, 0);
            if (r == 1) r = 3;
            if (r && (!cc_check_error(r) || !cc_skip_statement())) break;
        }
    }
    cc_free_state();
    return 0;
}
