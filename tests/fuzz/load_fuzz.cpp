// A document file opened the way the frame opens it: the loader (header line and
// protection included), the text type, code detection, decoding and line ends. The first
// byte picks the file's extension, the rest is the file.
#include "fuzzcommon.h"
#include "frame/frameload.h"

namespace {
const char* const kNames[] = {"doc.txt", "doc.text", "doc.c", "doc.eml", "doc.ini"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    if (size == 0) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    std::string path = fuzz::file_of(name, data + 1, size - 1);
    HTEXT t = text_newdoc();
    frame_load_file(t, path.c_str(), 0, nullptr);
    text_free(t);
    return 0;
}
