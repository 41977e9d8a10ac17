#include "view/viewseam.h"

#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/view_undo.h"

int view_insert_data(HVIEW v, const char* bytes, int64_t n, uint32_t, uint32_t) {
    if (!v || !v->text || !bytes || n < 0 || !text_editable(v->text)) return 0;
    if (n == 0) return 1;
    return text_addbytes(v->text, bytes, n) == n ? 1 : 0;
}
