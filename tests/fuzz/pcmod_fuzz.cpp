// P-code module files as a macro folder holds them: the bytes are a ".yxp" file; it is
// loaded (every size checked against the bytes left, the whole module verified, its link
// relocations applied) and, when it loads, every link record is resolved as a first call
// through it resolves it (an API function by number, an imported module's export by loading
// that module); then the module is freed.
#include "fuzzcommon.h"
#include "macro/pcmod.h"
#include "macro/vmlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string path = fuzz::file_of("m.yxp", data, size);
    if (PCMODULE* m = pcmod_load(path.c_str())) {
        for (uint64_t o = 4; o + PCL_MINSIZE <= m->linksize; o += pc_rd16(m->link + o)) vm_link_ref(m, m->link + o);
        m->flags &= ~PCM_RELOCATED;  // its module_ondelete is not the point here
        pcmod_free(m);
    }
    return 0;
}
