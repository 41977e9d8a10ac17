// Transfer encodings of received mail: Base64 decoded from the bytes and from a text in
// place, quoted-printable, backslash-hex escapes and tag stripping with entities; the
// decoded bytes encoded again in the mail layout.
#include "base/codeb64.h"
#include "text/textdecode.h"
#include "fuzzcommon.h"
#include "base/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    int64_t n = static_cast<int64_t>(size);
    int64_t outlen = 0;
    char* d = code_base64decodedup(data, n, &outlen);
    if (d) {
        B64OPTIONS opt = {3, 2, 19, 4, 1, {}};
        int64_t elen = 0;
        mem_free(code_base64encode(d, outlen, &elen, &opt));
        mem_free(code_base64encode(d, outlen, &elen, nullptr));
        mem_free(code_base64encodestr(d, outlen));
        mem_free(d);
    }
    std::string out(static_cast<size_t>(n * 3 / 4 + 3), '\0');
    code_base64decode(data, n, out.data());

    int (*const kTexts[])(HTEXT) = {code_base64decodetext, code_qpdecodetext, code_hexescdecode, code_striptags};
    for (auto f : kTexts) {
        HTEXT t = fuzz::text_of(data, size);
        f(t);
        text_free(t);
    }
    return 0;
}
