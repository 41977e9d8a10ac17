#!/usr/bin/env python3
"""Reads an unscrambled packed block (argv[1]) and writes its bytes (argv[2]).

Written from the block layout alone: magic 0x3F0D, block length + 1, unpacked length,
then tokens most significant bit first: 0 + 8-bit byte, or 1 + (length - 3) in 4 bits
+ (distance - 3) in 12 bits. Exits 1 on anything that is no valid block."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
magic, stored, size = struct.unpack_from("<HII", data, 0)
if magic != 0x3F0D or stored - 1 > len(data) or stored < 11:
    sys.exit(1)
stream = data[10:stored - 1] + bytes(4)
nbits = (stored - 1 - 10) * 8
pos, out = 0, bytearray()


def take(n):
    global pos
    word = int.from_bytes(stream[pos >> 3:(pos >> 3) + 4], "big")
    shift = 32 - (pos & 7) - n
    pos += n
    return (word >> shift) & ((1 << n) - 1)


while nbits - pos >= 9 and len(out) < size:
    if take(1) == 0:
        out.append(take(8))
        continue
    length, dist = take(4) + 3, take(12) + 3
    if dist > len(out) or length > dist:
        sys.exit(1)
    out += out[len(out) - dist:len(out) - dist + length]
if len(out) != size or not 0 <= nbits - pos < 8:
    sys.exit(1)
open(sys.argv[2], "wb").write(out)
