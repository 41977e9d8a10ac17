// Scrambled setting values: secrets (passwords of property items, the POST data of web
// items, a field of network requests) are kept in the settings files as "-"-separated
// base-36 numbers, one per group of up to four bytes, keyed by the record ID of the record
// that holds them, so a value copied into another record does not read back there.
//
// This hides a value from a casual look at a file; it is no cipher. Nothing here writes a
// plain value anywhere but into the text or record it is asked to.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Where scrambled values live.
enum : uint32_t {
    CFG_ITEM_SECRET = 970050352,     // property item type whose value is stored scrambled
    CFG_WEB_POSTDATA = 41077424,     // header field of a web-item record: the POST data
    CFG_WEB_POSTSCRAMBLED = 1478680745,  // flag of a web-item record: its POST data is scrambled
    CFG_NET_SECRET = 11032151,       // field of a network request record
};

// New text (cursor at the top), the caller's: flag bit 0 set scrambles the plain string
// `value`, clear unscrambles the stored form `value` (a text stands for its current line).
// The key comes from the record's "Message-Id:" (all zero without one, or for null).
// Null only when memory runs out.
HTEXT cfg_scramble(HTEXT record, const void* value, int flags);
// Replaces the body field `key` of the record by its unscrambled or scrambled text when
// the field is present and not empty.
void cfg_unscramble_field(HTEXT record, uint32_t key);
void cfg_scramble_field(HTEXT record, uint32_t key);
// The same two under the names macros call them by.
void cfg_field_encode(HTEXT record, uint32_t key);
void cfg_field_decode(HTEXT record, uint32_t key);
