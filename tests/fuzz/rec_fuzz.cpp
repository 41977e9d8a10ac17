// Record texts as settings files and mail hold them: a text of records split at marker
// lines, each record's header fields read in every value format, by name, by packed and
// by mail-header identifier, folded lines joined, the body found, MIME parameters and the
// record's identifier parsed.
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "fuzzcommon.h"

namespace {
const char* const kNames[] = {"Subject:", "Message-Id:", "Date:", "Content-Type:", "From:", "x:a:", "Cfgver:", "ext:"};
const uint32_t kHdrs[] = {REC_HDR_MSGID, REC_HDR_CTYPE, REC_HDR_SUBJECT, REC_HDR_DATE, REC_HDR_CREATED, REC_HDR_MODIFIED, REC_HDR_REFERENCE};
const uint32_t kIds[] = {328, 654953, 34038581, 191831526, 16944, 940484};

void read_fields(HTEXT rec) {
    for (const char* n : kNames) {
        int64_t len = 0;
        rec_getrawbyname(rec, n, &len);
        rec_gettextbyname(rec, n);
        free(rec_getdupbyname(rec, n));
        rec_getintbyname(rec, n);
        text_free(rec_getnewtextbyname(rec, n));
    }
    for (uint32_t h : kHdrs) {
        rec_gethdrtext(rec, h);
        free(rec_gethdrdup(rec, h));
        rec_gethdrint(rec, h);
        text_free(rec_gethdrparams(rec, h));
    }
    for (uint32_t id : kIds) {
        int64_t len = 0;
        rec_getraw(rec, id, &len);
        rec_getint(rec, id);
        rec_getfix10(rec, id);
        rec_getfix100(rec, id);
        rec_getidval(rec, id);
        free(rec_getwstr(rec, id));
        RECID r;
        rec_getrecid(rec, id, &r);
        char buf[64];
        rec_gethex(rec, id, buf, sizeof buf);
        rec_ispercent(rec, id);
    }
    RECID m;
    if (rec_getmsgid(rec, nullptr, &m)) {
        char buf[REC_IDFORMLEN + 8];
        rec_idformat(&m, buf);
    }
    rec_bodypos(rec);
    rec_bodyptr(rec);
    text_free(rec_getbody(rec));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT t = fuzz::text_of(data, size);
    for (int n = 0; n < 16; n++) {
        HTEXT rec = rec_readnext(t);
        if (!rec) break;
        if (n % 2) rec_unfold(rec);
        read_fields(rec);
        text_free(rec);
    }
    // The whole text as one record, and a record looked up by a field's value.
    text_setcur(t, 0);
    read_fields(t);
    int64_t len = 0;
    rec_findfield(t, "Subject:", "x", 0, &len);
    text_free(rec_findbyfield(t, "Message-Id:", "<0000000-0000000-0000000-0000000>", 0));
    std::string s = fuzz::str_of(data, size);
    RECID id;
    rec_idparse(&id, s.c_str());
    rec_idsum36(s.c_str());
    text_free(t);
    return 0;
}
