// Code detection and conversion as loading does it: the bytes' code detected and the text
// decoded in place; then the bytes decoded as each outside code, and the internal-code
// result encoded back to every code (what a save writes).
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "fuzzcommon.h"

namespace {
const uint32_t kCodes[] = {CODE_SJIS, CODE_EUC, CODE_JIS, CODE_UTF, CODE_UTFB, CODE_UNI, CODE_UNIB, CODE_UNIBE, CODE_EURO, CODE_ASCII, CODE_SJISEX};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT t = fuzz::text_of(data, size);
    uint32_t code = code_detect(t);
    code_scan(t);
    code_isutf8(t);
    code_textdecode(t, code);
    text_free(t);

    // The first byte picks the code of a direct conversion.
    if (size == 0) return 0;
    uint32_t c = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    HTEXT d = code_decode(data + 1, static_cast<int64_t>(size - 1), c);
    if (d) {
        std::string internal = fuzz::content(d);
        code_sjissingles(d);
        text_free(d);
        for (uint32_t out : kCodes) {
            text_free(code_encode(internal.data(), static_cast<int64_t>(internal.size()), out, 0));
            if (out == CODE_SJIS)
                text_free(code_encode(internal.data(), static_cast<int64_t>(internal.size()), out, CODE_ASIS));
        }
    }
    // Stored internal-code bytes as they are, encoded for a save.
    text_free(code_encode(data + 1, static_cast<int64_t>(size - 1), c, data[0] & 1 ? CODE_NOBOM : 0));
    return 0;
}
