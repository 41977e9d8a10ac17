// JIS X 0213 characters by plane, row and cell.
#include "base/code0213.h"

#include <cstddef>

#include "base/code0213.inc"

static_assert(sizeof code0213_cells / sizeof code0213_cells[0] == sizeof code0213_rowids / sizeof code0213_rowids[0]);

uint32_t code_specialchar(int plane, int row, int cell) {
    if (cell < 1 || cell > 94) return 0;
    for (size_t i = 0; i < sizeof code0213_rowids / sizeof code0213_rowids[0]; i++)
        if (code0213_rowids[i].plane == plane && code0213_rowids[i].row == row) return code0213_cells[i][cell - 1];
    return 0;
}
