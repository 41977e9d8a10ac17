// Packed identifiers: a name of letters and digits read as a bijective base-36 number
// (A-Z are 1-26, 0-9 are 27-36), so a name in a file and the number code compares
// against are the same thing, and every number prints back as its name.
#pragma once
#include <cstdint>

constexpr uint32_t ID_HIGHBASE = 0x85741074u;                // value of "999999"
constexpr int64_t ID_HIGHBASE64 = 0x43A3163A81075074LL;      // value of "999999999999"
// Dynamic identifiers: a list base plus the line number minus 1. A lookup accepts ten
// lines more than can be added.
constexpr uint32_t ID_DYNCMD_BASE = 0xB71624CCu;  // command-name list
constexpr uint32_t ID_DYNSTR_BASE = 0xCCB5FCCCu;  // string list (strings, keyboard macros)
constexpr uint32_t ID_DYNCMD_END = 0xB80364E8u;   // first identifier past the lookup window
constexpr uint32_t ID_DYNSTR_END = 0xCDA33CE8u;
constexpr int64_t ID_DYNMAXLINES = 15548434;      // lines either list can hold
constexpr uint32_t ID_BULLETS = 5414060u;         // stands for the row of bullet characters

uint32_t id_pack(const char* name);
int64_t id_pack64(const char* name);
char* id_name(uint32_t id, char* buf);   // buf of at least 8 bytes
char* id_name64(int64_t id, char* buf);  // buf of at least 14 bytes
