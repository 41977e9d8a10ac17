// The macro compiler: the bytes compiled as a ".yxc" source with the shipped header (read
// in its pre-compiled form, made once). Every module it gives passes the module check, and
// the compiler state is released after every input.
#include <filesystem>

#include "ccfuzz.h"
#include "macro/pcmod.h"
#include "text/load.h"

namespace {

// The shipped header beside the fuzzed source, pre-compiled once.
void header_once() {
    static bool done = [] {
        std::string h = fuzz::root() + "/text.h";
        std::filesystem::copy_file(VV_APIH_DIR "/text.h", h, std::filesystem::copy_options::overwrite_existing);
        HTEXT t = text_new();
        if (text_loadfile(t, h.c_str(), 0)) cc_compile(t, 0);
        text_free(t);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    header_once();
    HTEXT t = fuzz::text_of(data, size);
    std::string path = fuzz::root() + "/src.yxc";
    t->filename = strdup(path.c_str());
    // Unrelocated: nothing the source imports is loaded.
    PCMODULE* m = cc_compile(t, 1);
    text_free(t);
    if (cc_state.inited) abort();  // the state outlived its compile
    if (m) {
        if (!pcmod_verify(m)) abort();
        pcmod_free(m);
    }
    return 0;
}
