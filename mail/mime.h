// MIME messages as record texts: type, encoding and code names, the multipart structure
// (boundary lists and the part navigator), decoding into the internal code and encoding for
// sending, and composing multipart messages with attachments.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Message kinds (mime_msgkind).
enum : uint32_t {
    MIME_KIND_NEWS = 660511,
    MIME_KIND_WEB = 37094203,
    MIME_KIND_MAIL = 608160,
    MIME_KIND_NOTE = 673349,
};

// Content types that are only written.
enum : uint32_t {
    MIME_JPEG = 487483,
    MIME_GIF = 9402,
};

// Headers and fields of the MIME records by packed identifier.
enum : uint32_t {
    MIME_HDR_CTE = 190454224,    // "Content-Transfer-Encoding:"
    MIME_HDR_CDISP = 188562111,  // "Content-Disposition:"
    MIME_HDR_VERSION = 618665,   // "MIME-Version:"
    MIME_HDR_NEWS = 886053832,   // "Newsgroups:"
    MIME_HDR_TO = 735,
    MIME_HDR_CC = 111,
    MIME_HDR_BCC = 2703,
    MIME_HDR_OLDTYPE = 1124367,   // Content-Type before the message was held in the internal code
    MIME_HDR_OLDENC = 40476867,   // its transfer encoding then
    MIME_HDR_OLDSUBJ = 1485226805,// its subject then
    MIME_HDR_NEW = 1138091,
    MIME_HDR_RECVD = 1481659276,
    MIME_HDR_EDATE = 1459774949,
    // Part-information record.
    MIME_PI_TYPE = 966101,
    MIME_PI_NAME = 654953,
    MIME_PI_FNAME = 10732649,
    MIME_PI_FILE = 292037,
    MIME_PI_DATA = 188641,
    MIME_PI_FORM = 618665,
    MIME_PI_CTYPE = 6004949,
};

// ---- Types and structure ----

// Name of a content-type identifier; null for one that is never written.
const char* mime_typename(uint32_t id);
// Identifier of the record's Content-Type main value; 0 without the header or for a type
// not in the table.
uint32_t mime_typeid(HTEXT rec);
// Sets the main value of the Content-Type (creating the header), parameters kept; 1 or 0.
int mime_settype(HTEXT rec, uint32_t id);
// 1 when the Content-Type main value holds the word "multipart" (case ignored).
int mime_ismultipart(HTEXT rec);
// Name of a transfer-encoding identifier; "" for any other.
const char* mime_encname(uint32_t id);
uint32_t mime_msgkind(HTEXT rec);
// Appends the record's "boundary" parameter to the list unless it holds it; 1 when added.
int mime_add_boundary(HTEXT list, HTEXT rec);
// +i on an opening line of boundary i of the list, -i on its closing line, else 0.
int mime_boundary_at(HTEXT t, HTEXT list);
// New text with the header block at the cursor (up to the first empty line); cursor kept.
HTEXT mime_part_header(HTEXT t);
// Moves the message's cursor to a boundary position by the flags; 1, or 0 when none. A null
// list stands for a work list of the call's own.
int mime_find_boundary(HTEXT m, HTEXT list, uint32_t flags);

// ---- Decoding and encoding ----

// Decodes the message in place; flags bit 0: from the legacy store, already internal.
void mime_decode_message(HTEXT m, uint32_t flags);
int mime_decode_part(HTEXT p, int legacy);
int mime_decode_header(HTEXT t);
int mime_decode_words(HTEXT t);
int mime_normalise_params(HTEXT rec);
int mime_mark_internal(HTEXT rec);
int mime_stamp_received(HTEXT rec);
// Encodes for sending; 1 for a multipart message, 0 for a single part.
int mime_encode_message(HTEXT m);
int mime_encode_header(HTEXT rec);
int mime_encode_words(HTEXT t);
int mime_encode_word(HTEXT t, int64_t start, int64_t len, uint32_t code);
int mime_encode_body(HTEXT rec);
int text_addspaces(HTEXT t, int64_t n);

// ---- Composition ----

int mime_make_multipart(HTEXT m, int form);
// Direction 1 writes the record's type and names into the header, 0 reads them; 1 or 0.
int mime_part_attachment(HTEXT header, HTEXT info, int direction);
int mime_add_part(HTEXT m, const char* path, HTEXT info);
int mime_attach(HTEXT m, const char* path, HTEXT info);
int mime_attach_chosen(HTEXT m);  // macro 44
