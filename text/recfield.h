// Header fields and typed values of record texts. Three cores take a key and one
// flags word: rec_find, rec_set, rec_get; the accessors below fix the flags.
//
// The flags' low byte is the value format; the bits above pick the key kind and where
// the field lives. Without REC_IDKEY, REC_MAILNAME, REC_ID64 and REC_TEXTKEY the key
// is a string that already is the name with its colon ("Subject:").
//
// Keys and values travel in 64-bit slots (as macro programs pass them): a key is a
// packed identifier, a mail-header identifier, a 64-bit identifier or a pointer to a
// text or string; a value is a number or a pointer, as its format says.
// Values returned as pointers point into the record's buffer and stay valid until the
// record changes.
#pragma once
#include <cstdint>
#include <string>

#include "text/rec.h"

static_assert(sizeof(uintptr_t) == 8 && sizeof(intptr_t) == 8, "keys and values are 64-bit slots");

enum : uint32_t {
    // Value formats.
    REC_RAW = 0,
    REC_TEXT = 1,
    REC_DUP = 2,
    REC_WSTR = 3,
    REC_INT = 4,
    REC_FIX10 = 5,
    REC_FIX100 = 6,
    REC_IDNAME = 7,
    REC_RECID = 8,
    REC_LP = 9,
    REC_NEWTEXT = 10,
    REC_HTEXT = 11,
    REC_FORMAT = 0xFF,

    REC_IDKEY = 0x100,
    REC_MAILNAME = 0x200,
    REC_BODY = 0x400,
    REC_KEEP = 0x800,
    REC_FOLD = 0x1000,
    REC_DELALL = 0x2000,
    REC_TEXTKEY = 0x4000,
    REC_ID64 = 0x8000,
    REC_TABSEP = 0x10000,
    REC_ONELINE = 0x800000,
    REC_IFCHANGED = 0x4000000,
    REC_EXISTING = 0x8000000,
    REC_EMPTYIFNONE = 0x10000000,
    REC_INSPOS = 0x20000000,
};

// Mail-header identifiers the record store itself uses.
enum : uint32_t {
    REC_HDR_MSGID = 17176,        // "Message-Id:"
    REC_HDR_CTYPE = 6004949,      // "Content-Type:"
    REC_HDR_SUBJECT = 34038581,   // "Subject:"
    REC_HDR_DATE = 188645,        // "Date:"
    REC_HDR_STAMPTEST = 41201429, // tested by rec_touch before the date is renewed
    REC_HDR_CREATED = 1456415717,
    REC_HDR_MODIFIED = 1459774949,
    REC_HDR_REFERENCE = 1493367269,
};

constexpr int REC_NAMEBUF = 80;

// ---- Cores ----

const char* rec_fieldname(char* buf, uintptr_t key, uint32_t flags);
const char* rec_fieldnameof(HTEXT rec, uintptr_t key, uint32_t flags);
int64_t rec_find(HTEXT rec, uintptr_t key, uint32_t flags);
int rec_set(HTEXT rec, uintptr_t key, uint32_t flags, intptr_t value);
// out: the length (int64_t*) for REC_RAW, the RECID for REC_RECID; may be null.
intptr_t rec_get(HTEXT rec, uintptr_t key, uint32_t flags, void* out);  // macro 495
int rec_deletefield(HTEXT rec, uintptr_t key, uint32_t flags);          // macro 549
int rec_appendfield(HTEXT rec, uintptr_t key, const void* value, uint32_t flags);
int rec_hasfield(HTEXT rec, uintptr_t key, uint32_t flags);
int rec_copyfield(HTEXT dst, uintptr_t key, HTEXT src, uint32_t flags);
int rec_merge(HTEXT dst, HTEXT src, uint32_t flags);  // macro 515
int rec_cmpfield(HTEXT rec, uintptr_t key, uint32_t keyflags, const void* s, uint32_t matchflags);
int rec_fieldnamelen(const char* p);
int rec_isxfield(const char* p);
int rec_deleteprivate(HTEXT rec, uint32_t flags);
HTEXT rec_parsehtext(const char* p);
int64_t rec_sethtextraw(HTEXT t, HTEXT h);
int rec_ownhtext(HTEXT rec, HTEXT t);    // macro 645
int rec_unownhtext(HTEXT rec, HTEXT t);  // macro 646
int rec_unfold(HTEXT rec);
int rec_stampmodified(HTEXT rec);
int rec_initnew(HTEXT t);
HTEXT rec_new();  // macro 502

// ---- Setters ----

int rec_setraw(HTEXT rec, uint32_t id, const void* value);        // macro 233
int rec_setrawbyname(HTEXT rec, const char* name, const void* value);  // 471
int rec_sethdrraw(HTEXT rec, uint32_t hdr, const void* value);    // 487
int rec_settext(HTEXT rec, uint32_t id, const void* value);       // 232
int rec_settextbyname(HTEXT rec, const char* name, const void* value);  // 472
int rec_sethdrtext(HTEXT rec, uint32_t hdr, const void* value);   // 486
int rec_setint(HTEXT rec, uint32_t id, int32_t value);            // 230
int rec_setintbyname(HTEXT rec, const char* name, int32_t value); // 470
int rec_sethdrint(HTEXT rec, uint32_t hdr, int32_t value);        // 485
int rec_setfix10(HTEXT rec, uint32_t id, int32_t value);
int rec_setfix100(HTEXT rec, uint32_t id, int32_t value);
int rec_setidval(HTEXT rec, uint32_t id, uint32_t value);         // 231
int rec_setrecid(HTEXT rec, uint32_t id, const RECID* value);     // 237
int rec_setmsgid(HTEXT rec, const char* name, const RECID* value);  // 473; null name: "Message-Id:"
int rec_setptr(HTEXT rec, uint32_t id, const void* value);        // 235
int rec_sethdrptr(HTEXT rec, uint32_t hdr, const void* value);
int rec_setf(HTEXT rec, uint32_t id, const char* format, ...);    // 236
int rec_setfbyname(HTEXT rec, const char* name, const char* format, ...);  // 474
int rec_sethdrf(HTEXT rec, uint32_t hdr, const char* format, ...);  // 488
int rec_sethtext(HTEXT rec, uint32_t id, HTEXT value);            // 234
int rec_sethtextbyname(HTEXT rec, const char* name, HTEXT value);
// Only when the field is missing.
int rec_setrawnew(HTEXT rec, uint32_t id, const void* value);     // 238
int rec_settextnew(HTEXT rec, uint32_t id, const void* value);
int rec_setintnew(HTEXT rec, uint32_t id, int32_t value);         // 239
// 64-bit keys.
int rec_setint64key(HTEXT rec, int64_t key, int32_t value);
int rec_settext64key(HTEXT rec, int64_t key, const void* value);
// Null or empty deletes the field.
int rec_setwstr(HTEXT rec, uint32_t id, const uint16_t* value);
int rec_setbytes(HTEXT rec, uint32_t id, const void* p, int64_t n);
int rec_sethex(HTEXT rec, uint32_t id, const void* p, int64_t n);

// ---- Getters ----

const char* rec_getraw(HTEXT rec, uint32_t id, int64_t* len);
const char* rec_getrawbyname(HTEXT rec, const char* name, int64_t* len);  // 476
const char* rec_gettext(HTEXT rec, uint32_t id);                  // 244
const char* rec_gettextbyname(HTEXT rec, const char* name);       // 477
const char* rec_gethdrtext(HTEXT rec, uint32_t hdr);              // 491
char* rec_getdup(HTEXT rec, uint32_t id);                         // 245
// The value as a string of its own (empty when missing).
std::string rec_getstring(HTEXT rec, uint32_t id);
char* rec_getdupbyname(HTEXT rec, const char* name);              // 478
char* rec_gethdrdup(HTEXT rec, uint32_t hdr);                     // 492
uint16_t* rec_getwstr(HTEXT rec, uint32_t id);                    // 246
int32_t rec_getint(HTEXT rec, uint32_t id);                       // 240
int32_t rec_getintbyname(HTEXT rec, const char* name);            // 475
int32_t rec_gethdrint(HTEXT rec, uint32_t hdr);                   // 490
int32_t rec_getfix10(HTEXT rec, uint32_t id);
int32_t rec_getfix100(HTEXT rec, uint32_t id);
uint32_t rec_getidval(HTEXT rec, uint32_t id);                    // 241
RECID* rec_getrecid(HTEXT rec, uint32_t id, RECID* out);          // 250
RECID* rec_getmsgid(HTEXT rec, const char* name, RECID* out);     // 479; null name: "Message-Id:"
void* rec_getptr(HTEXT rec, uint32_t id);                         // 248
void* rec_gethdrptr(HTEXT rec, uint32_t hdr);
HTEXT rec_getnewtext(HTEXT rec, uint32_t id);                     // 249
HTEXT rec_getnewtextbyname(HTEXT rec, const char* name);          // 480
HTEXT rec_getnewtextbyname2(HTEXT rec, const char* name);
HTEXT rec_gethtext(HTEXT rec, uint32_t id);                       // 247
int32_t rec_getint64key(HTEXT rec, int64_t key);
const char* rec_gettext64key(HTEXT rec, int64_t key);
// Bytes read from hexadecimal digit pairs into buf (zeroed first); the count filled.
int64_t rec_gethex(HTEXT rec, uint32_t id, void* buf, int64_t size);
// When missing, the default is written and returned.
int32_t rec_getintdef(HTEXT rec, uint32_t id, int32_t def);       // 607
const char* rec_gettextdef(HTEXT rec, uint32_t id, const char* def);  // 608
int rec_ispercent(HTEXT rec, uint32_t id);

// ---- Presence, deletion, copies ----

int rec_has(HTEXT rec, uint32_t id);                              // 251
int rec_delete(HTEXT rec, uint32_t id);                           // 253
int rec_copy(HTEXT dst, uint32_t id, HTEXT src);                  // 252
int rec_hasbyname(HTEXT rec, const char* name);                   // 482
int rec_deletebyname(HTEXT rec, const char* name);                // 481
int rec_hashdr(HTEXT rec, uint32_t hdr);                          // 494
int rec_deletehdr(HTEXT rec, uint32_t hdr);                       // 496
int rec_copyhdr(HTEXT dst, uint32_t hdr, HTEXT src);              // 497
int rec_cmphdr(HTEXT rec, uint32_t hdr, const void* s, uint32_t matchflags);
int rec_mergebody(HTEXT dst, HTEXT src, uint32_t flags);
