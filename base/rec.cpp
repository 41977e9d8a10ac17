#include "base/rec.h"

#include <cstring>

#include "text/text.h"

// The owned list is a record-array text of 8-byte text handles.
void rec_freeowned(HTEXT rec) {
    if (!rec || !rec->ownedtexts) return;
    HTEXT list = rec->ownedtexts;
    rec->ownedtexts = nullptr;
    const char* p = text_cstr(list);
    int64_t n = text_len(list) / 8;
    for (int64_t i = 0; i < n; i++) {
        HTEXT owned;
        memcpy(&owned, p + i * 8, sizeof owned);
        text_free(owned);
    }
    text_free(list);
}
