// The macro API tables: numbers below 9000 are the editor's functions, 9000 to 9037 the
// Windows-style functions. Each filled slot holds an adapter of one signature, made from
// its function's own signature: it takes the macro's arguments as 64-bit slots and returns
// the function's result widened to 64 bits. No function is ever called through a pointer
// of another type.
#pragma once
#include <array>
#include <cstdint>

typedef int64_t (*VMAPIFN)(const uint64_t* args, int n);

enum { YXAPI_COUNT = 714, WINAPI_FIRST = 9000, WINAPI_COUNT = 38 };

extern const std::array<VMAPIFN, YXAPI_COUNT> yxapi_table;
extern const std::array<VMAPIFN, WINAPI_COUNT> winapi_table;

// The adapter of an API number; null for an empty slot or a number outside both ranges.
VMAPIFN vm_api_lookup(uint32_t number);
// The adapter when the address is one of the tables' functions, else null.
VMAPIFN vm_api_function(uint64_t address);
