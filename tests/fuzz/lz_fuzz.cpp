// The LZ packer's blocks and protected documents: a block unpacked plain and with the keys
// of a password; the bytes as a stored protected document (a "text-header:" line with
// PASSWD, then the packed body) checked, its header items read and decoded with the
// password into a new text and in place.
#include "base/mem.h"
#include "fuzzcommon.h"
#include "text/lz.h"
#include "text/tobjprot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    int64_t n = static_cast<int64_t>(size);
    int64_t out = 0;
    mem_free(lz_unpack(data, n, &out, nullptr));
    uint32_t words[2];
    if (lz_password_words("secret", words)) mem_free(lz_unpack(data, n, &out, words));

    HTEXT t = fuzz::text_of(data, size);
    tobj_headerver(t);
    tobj_hdritem(t, TOBJ_PASSWD);
    tobj_hdritem(t, 10732649);
    if (tobj_isprotected(t)) {
        text_free(tobj_decode(t, "secret", TDC_NEWTEXT));
        tobj_decode(t, "secret", TDC_INPLACE);
    }
    tobj_decodecheck(t);
    text_free(t);
    std::string s = fuzz::str_of(data, size);
    tobj_hdrparse(s.c_str());
    lz_password_words(s.c_str(), words);
    return 0;
}
