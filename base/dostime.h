// MS-DOS dates and times, as ZIP headers and mail attachments carry them: date =
// day + month x 32 + (year - 1980) x 512, time = second / 2 + minute x 32 + hour x 2048.
// They hold no zone; the file times here count UTC seconds (base/datetime.h).
#pragma once
#include <cstdint>

struct FILETIME;

// The file time of a DOS date and time; 0 when the year lies outside 1980 to 2107.
// Fields out of range carry over as SystemTimeToFileTime does.
int dos_to_filetime(uint16_t dosdate, uint16_t dostime, FILETIME* ft);
// The DOS date and time of a file time (seconds rounded down to even); 0, with the
// outputs left as they were, when the year lies outside 1980 to 2107.
int filetime_to_dos(const FILETIME* ft, uint16_t* dosdate, uint16_t* dostime);
