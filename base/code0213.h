// JIS X 0213 characters that code page 932 lacks, by plane, row and cell.
#pragma once
#include <cstdint>

// The character of a JIS X 0213:2004 plane-row-cell: a unit of the Basic Multilingual
// Plane, or a surrogate pair (high unit in bits 16-31); 0 when not covered. Covered are
// plane 1 rows 14, 15 and 84-94, plane 1 row 47 cells 51-94, and plane 2 rows 1, 3, 4
// and 5 (cells 1-94).
uint32_t code_specialchar(int plane, int row, int cell);
