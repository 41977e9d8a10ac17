#include "markup/tagsearch.h"

#include "base/chr.h"
#include "edit/caret.h"
#include "markup/tagrec.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

int64_t tag_find_from(HTEXT t, int64_t pos, int back) {
    if (!t || !t->style || !t->buf) return -1;
    text_cstr(t);  // the gap at the end: logical offsets are buffer offsets
    const char* base = t->buf;
    const int64_t len = text_len(t);
    int64_t found = -1;
    // Lines are scanned from their starts, as the pairing rules need.
    int64_t ls = 0;
    if (!back) {
        ls = pos;
        while (ls > 0 && base[ls - 1] != '\n' && base[ls - 1] != '\r') ls--;
    }
    tag_scan_to(t, nullptr);
    for (int64_t q = ls; q < len;) {
        const char c = base[q];
        if (c == '\r' || c == '\n') {
            q++;
            if (c == '\r' && q < len && base[q] == '\n') q++;
            tag_scan_to(t, nullptr);
            if (back && q >= pos) break;
            continue;
        }
        if (back && q >= pos) break;
        int64_t n = 0;
        uint32_t k = tag_scan(t, base + q, &n);
        if (k && n > 0) {
            if (back) {
                found = q;
            } else if (q > pos) {
                found = q;
                break;
            }
            q += n;
        } else {
            int w = code_charlen(base + q);
            q += w > 0 ? w : 1;
        }
    }
    tag_scan_to(t, nullptr);
    return found;
}

int tag_search(HVIEW v, uint32_t id, uint32_t) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return 0;
    int64_t at = tag_find_from(t, text_getcur(t), id == TAGSEARCH_PREV);
    if (at < 0) {
        statmsg_printf("%s", cfg_u8("見つかりません").c_str());
        return 0;
    }
    text_setcur(t, at);
    caret_sync(v);
    return 1;
}
