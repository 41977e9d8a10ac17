#include "macro/pcode.h"

namespace {
constexpr uint8_t oplen(int op) {
    switch (op) {
    case 12: case 13: case 48: case 49: case 50: case 51: case 176: case 218: return 1;
    case 144: case 146: case 148: case 150: case 152: case 154: return 2;
    case 140: case 141: case 180: return 3;
    case 145: case 147: case 149: case 151: case 153: case 155: case 167: case 232: return 4;
    case 168: return 5;
    case 156: case 160: case 161: return 8;
    default: break;
    }
    if ((op >= 36 && op <= 45) || (op >= 169 && op <= 174)) return 1;
    if (op >= 162 && op <= 166) return 2;
    return 0;
}

constexpr std::array<uint8_t, 256> make_table() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; i++) t[i] = oplen(i);
    return t;
}
}  // namespace

constinit const std::array<uint8_t, 256> pcode_oplen = make_table();
