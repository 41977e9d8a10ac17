// Dates of texts and records.
#include "text/textdate.h"

#include "text/recfield.h"
#include "text/textstr.h"

uint32_t time_parsetext(const void* x, FILETIME* out) {
    if (!x) return 0;
    int64_t len = 0;
    const char* p = text_fieldptr(x, &len);
    if (!p) return 0;
    return time_parsen(p, len, out, time_bias());
}

int rec_setdate(HTEXT rec) {
    if (!rec) return 0;
    SYSTEMTIME st;
    FILETIME now;
    GetSystemTime(&st);
    SystemTimeToFileTime(&st, &now);
    return rec_sethdrf(rec, 188645, "%t", &now);  // "Date"
}
