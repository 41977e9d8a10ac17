// Another program's PDF as loaded: converted into the dialect (or refused); a result must
// attach and be sound.
#include "fuzzcommon.h"
#include "pdf/pdf.h"
#include "pdf/pdfread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT t = fuzz::text_of(data, size);
    if (HTEXT r = pdf_read(t)) {
        if (!pdf_attach(r, 0)) abort();
        text_free(r);
    }
    text_free(t);
    return 0;
}
