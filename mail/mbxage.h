// Maintenance of a mail folder by the age of its month files: carrying open-status messages
// forward, deleting old months on request or by the monthly auto-remove, counting bytes and
// finding the range of years.
#pragma once
#include <cstdint>

struct MAILBOX;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Option bits of mbx_age_walk; the low 8 bits are a number of months.
enum : uint32_t {
    MBXAGE_MONTHS = 0xFF,
    MBXAGE_AUTOREMOVE = 0x100,
    MBXAGE_CARRY = 0x200,
    MBXAGE_SCAN = 0x400,
    MBXAGE_COUNT = 0x800,
    MBXAGE_DELETE = 0x1000,
};

// With MBXAGE_COUNT the bytes counted; else with MBXAGE_CARRY 1 when every carry succeeded;
// else the year range (last year * 65536 + first year). Options 0: the stored range.
int mbx_age_walk(HTEXT mbx, uint32_t options, const uint32_t* last);
int mbx_year_range(HTEXT mbx, uint32_t options);
// The monthly carry of open-status messages; 1 when nothing was due or it succeeded.
int mbx_monthly(MAILBOX* box);
int mbx_age_command(HTEXT mbx, uint32_t options);
int mbx_carry_forward_file(MAILBOX* box, const char* path);
