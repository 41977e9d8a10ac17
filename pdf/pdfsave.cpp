#include "pdf/pdfsave.h"

#include <algorithm>

#include "base/code.h"
#include "pdf/pdf.h"
#include "pdf/pdfstr.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textline.h"

int pdf_prepare_save(HTEXT t, HTEXT* copy) {
    PDFDOC* d = t->pdf;
    if (!d->maintext) return 1;
    const uint32_t code = t->code == CODE_UTF ? CODE_UTF : CODE_SJISEX;
    if (uint32_t(d->maincode) != code) {
        const int64_t cur = text_getcur(t);
        const uint64_t start = d->sectstart;
        if (!pdf_goto_object(t, d->maintext, 0) || !pdf_set_main_code(t, code)) {
            text_setcur(t, cur);
            return 0;
        }
        // The rewritten name lies before the open range: the cursor moves with it.
        text_setcur(t, std::min<int64_t>(cur + int64_t(d->sectstart) - int64_t(start), text_len(t)));
    }
    if (code != CODE_UTF) return 1;
    HTEXT c = pdf_text_copy(t);
    if (!c || !text_range_utf8(c, 0)) {
        text_free(c);
        return 0;
    }
    *copy = c;
    return 1;
}
