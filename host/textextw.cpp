#include "host/textextw.h"

#include <algorithm>
#include <climits>

#include "base/code.h"
#include "base/mem.h"
#include "host/textout.h"
#include "text/text.h"
#include "text/textadd.h"

int GetTextExtentPoint32W(HDC dc, const uint16_t* s, int count, SIZE* size) {
    if (!size) return 0;
    if (!s || count <= 0) return GetTextExtentPoint(dc, "", 0, size);
    char* mb = code_wtombdupn(s, count);
    if (!mb) return 0;
    // Through a text, so line ends are measured as the text would hold them.
    HTEXT t = text_new();
    if (!t) {
        mem_free(mb);
        return 0;
    }
    text_addstr(t, mb);
    mem_free(mb);
    int len = int(std::min<int64_t>(text_len(t), INT_MAX));
    int r = GetTextExtentPoint(dc, text_cstr(t), len, size);
    text_free(t);
    return r;
}
