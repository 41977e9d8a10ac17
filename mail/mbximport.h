// Import of a legacy single-file mailbox (".mbx" with its ".cfg") into an open mail folder.
#pragma once
#include <cstdint>

#include "base/datetime.h"

struct MAILBOX;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// The parsed status of a legacy message.
struct LEGACYSTAT {
    uint8_t second;   // the status value's second character
    uint8_t flags;    // bit 0 read, 1 task, 2 not to be stored, 3, 4 and 5 (see the import)
    uint32_t number;
    FILETIME times[4];
};

void mbx_import_file(HTEXT mbx, const char* path);
void mbx_import_legacy(MAILBOX* box, const char* path);
// Parses a status value of the length (34: Base64 block, 7: five digits); 1 when parsed.
int mbx_legacy_status(const char* value, int len, LEGACYSTAT* out);
// One DOS date word and time word (little-endian) as a file time; zero for two zero words.
int mbx_legacy_time(const uint8_t* bytes, FILETIME* ft);
