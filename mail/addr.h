// Address lists: one address a line, a TAB and the display name; parsed from and written back
// to header values, merged and subtracted, and offered as a text object.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Messages of the address-list object.
enum : uint32_t {
    ADDR_Q_MERGE = 1444,
    ADDR_Q_REMOVE = 5376,
    ADDR_Q_FORMAT = 9272,
    ADDR_P_UNQUOTE = 998081,
    ADDR_P_VALUE = 9006240,
};

// A new rewound list from the header value (text or string: its first field); null for null.
HTEXT addr_parse(const void* value, int unquote);
// Appends the lines of b whose address a lacks; 1, or 0 when either is missing.
int addr_merge(HTEXT a, HTEXT b);
// Deletes from a the first line matching each line of b; the count deleted.
int addr_remove(HTEXT a, HTEXT b);
// A new text with the header value: "name <address>" or "<address>", joined by ", ".
HTEXT addr_format(HTEXT list);
HTEXT addrlist_new();
intptr_t addrlist_proc(HTEXT t, uint32_t msg, uint64_t wparam, intptr_t lparam);
