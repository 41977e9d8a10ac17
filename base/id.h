// Packed identifiers: a name of letters and digits read as a bijective base-36 number
// (A-Z are 1-26, 0-9 are 27-36), so a name in a file and the number code compares
// against are the same thing, and every number prints back as its name.
#pragma once
#include <cstdint>

constexpr uint32_t ID_HIGHBASE = 0x85741074u;                // value of "999999"
constexpr int64_t ID_HIGHBASE64 = 0x43A3163A81075074LL;      // value of "999999999999"
constexpr uint32_t ID_DYNCMD_BASE = 0xB71624CCu;
constexpr uint32_t ID_DYNSTR_BASE = 0xCCB5FCCCu;

uint32_t id_pack(const char* name);
int64_t id_pack64(const char* name);
char* id_name(uint32_t id, char* buf);   // buf of at least 8 bytes
char* id_name64(int64_t id, char* buf);  // buf of at least 14 bytes
