#include "base/cp932.h"

#include "base/cp932_tables.inc"

static_assert(sizeof cp932_dectable == 60 * 189 * sizeof(uint16_t));
static_assert(sizeof cp932_encindex == 4096 * sizeof(uint16_t));
static_assert(sizeof cp932_encblocks[0] == 16 * sizeof(uint16_t));

// Block 0 is empty, every group points at a block that exists, units 0-127 carry no entry.
static constexpr bool cp932_indexok()
{
    for (uint16_t e : cp932_encblocks[0])
        if (e != 0)
            return false;
    for (uint16_t b : cp932_encindex)
        if (b >= sizeof cp932_encblocks / sizeof cp932_encblocks[0])
            return false;
    for (unsigned g = 0; g < 8; g++)
        if (cp932_encindex[g] != 0)
            return false;
    return true;
}
static_assert(cp932_indexok());

uint16_t cp932_towide(unsigned lead, unsigned trail)
{
    if (trail < 0x40 || trail > 0xFC)
        return CP932_NOCHAR;
    if (lead >= 0x81 && lead <= 0x9F)
        return cp932_dectable[lead - 0x81][trail - 0x40];
    if (lead >= 0xE0 && lead <= 0xFC)
        return cp932_dectable[lead - 0xC1][trail - 0x40];
    return CP932_NOCHAR;
}

uint16_t cp932_kanatowide(unsigned char b)
{
    return b >= 0xA1 && b <= 0xDF ? uint16_t(0xFF61 + (b - 0xA1)) : uint16_t(CP932_NOCHAR);
}

uint16_t cp932_fromwide(uint16_t unit)
{
    return cp932_encblocks[cp932_encindex[unit >> 4]][unit & 15];
}
