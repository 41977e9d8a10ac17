// Raw deflate streams as archive members and compressed texts carry them: inflated with
// and without a size limit (a stream must never allocate past what it produces), and the
// result deflated again.
#include "fuzzcommon.h"
#include "html/deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static HTEXT obj = deflate_new();
    int64_t n = static_cast<int64_t>(size);
    HTEXT a = inflate_bytes(obj, data, n, 1 << 20);
    text_free(a);
    HTEXT b = inflate_bytes(obj, data, n, -1);
    if (b) {
        text_free(deflate_text(obj, b));
        text_free(b);
    }
    HTEXT src = fuzz::text_of(data, size);
    text_free(inflate_text(obj, src));
    text_free(src);
    return 0;
}
