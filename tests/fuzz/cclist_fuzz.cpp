// The symbol listing of outside sources: the bytes (after one byte that picks the file's
// extension: a C source, a C++ source, a header or a Quor-C source) are a file the user opened,
// listed by the compiler's lenient declaration parser.
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "macro/cclist.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (!size) return 0;
    static const char* const kNames[] = {"/a.c", "/a.cpp", "/a.h", "/a.yxc"};
    const std::string path = fuzz::root() + kNames[data[0] & 3];
    HTEXT t = fuzz::text_of(data + 1, size - 1);
    t->filename = strdup(path.c_str());
    if (HTEXT l = cc_list_symbols(t)) text_free(l);
    text_free(t);
    return 0;
}
