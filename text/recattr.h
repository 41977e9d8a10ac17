// Attribute lists on one line (the own form, XML attributes, TAB items, MIME header
// parameters, bare values) read into records of field lines and written back, so the
// field operations can work on the pairs.
//
// Malformed input ends the reading at the first item that does not fit; the pairs
// read before it stay in the result.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// List syntaxes and options (flags of rec_fromattrs and rec_toattrs). REC_BODY
// (0x400), REC_TEXTKEY (0x4000) and REC_ONELINE (0x800000, the TAB items) come from
// text/recfield.h.
enum : uint32_t {
    REC_ATTR_PARAMS = 0x1000000,  // "value; name=value; ..."
    REC_ATTR_XML = 0x2000000,     // name="value" name='value' name=value name
    REC_ATTR_LOWER = 0x4000000,   // writing parameters: names in lower case
    REC_ATTR_BARE = 0x8000000,    // writing parameters: values without quotes
    REC_ATTR_LINES = 0x10000000,  // "=value =value": one line per item
};

// A new record (not marked modified) from a list: a string of len bytes, or a text
// standing for its current line (len unused). Null for a null list or zero length.
HTEXT rec_fromattrs(const void* list, int64_t len, uint32_t flags);  // macro 572
HTEXT rec_fromattrstr(HTEXT t, uint32_t flags);                      // macro 484
// A new work text holding the list made from the record's field lines.
HTEXT rec_toattrs(HTEXT rec, uint32_t flags);  // macro 483
// The parameters of a mail header's value as a new record; null when it is missing.
HTEXT rec_gethdrparams(HTEXT rec, uint32_t hdr);                 // macro 493
int rec_sethdrparams(HTEXT rec, uint32_t hdr, HTEXT params);     // macro 489
