// The UTF-16 form of the host's text measuring.
#pragma once
#include <cstdint>

#include "base/inert.h"

// Extent of count UTF-16 units as the host measures internal-code text (host/textout.h): a lone
// LF counts as CR LF, as the text would hold it. 1 when measured, 0 without a size or memory.
int GetTextExtentPoint32W(HDC dc, const uint16_t* s, int count, SIZE* size);
