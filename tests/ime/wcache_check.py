#!/usr/bin/env python3
"""Reads a word cache written beside a document and checks every record against the document.

    wcache_check.py DOCUMENT WCI WCB

Each 144-byte little-endian record: tag 4, the paragraph's length (16 bits), its sampled key, the
CRC-32 of its bytes (zlib.crc32), then the stored analysis block whose positions point into the
data file. Every record must describe a paragraph of the document (by length, key and CRC), its
segments must lie inside that paragraph with their first two bytes, and its arrays and pool must
lie inside the data file. Prints the number of records and exits 1 on the first fault.
"""

import struct
import sys
import zlib

REC = struct.Struct("<HHIII QQ BBHHH QQ HHI 76s I")
SEG = struct.Struct("<HHBBBBBBHH")


def key_of(b):
    n = len(b)
    if n <= 6 or n >= 65536:
        return 0
    k = 0
    for i in range(1, 6):
        k = (k * 192 + ((b[i * n // 6] - 64) & 0xBF)) & 0xFFFFFFFF
    return k or 1


def paragraphs(doc):
    out, start = [], 0
    for i, ch in enumerate(doc):
        if ch == 0x0A:
            out.append(doc[start:i + 1])
            start = i + 1
    if start < len(doc):
        out.append(doc[start:])
    return out


def main(argv):
    doc = open(argv[1], "rb").read()
    wci = open(argv[2], "rb").read()
    wcb = open(argv[3], "rb").read()
    assert REC.size == 144
    if len(wci) % 144:
        print("record file length", len(wci))
        return 1
    paras = {}
    for p in paragraphs(doc):
        paras.setdefault((len(p) & 0xFFFF, key_of(p), zlib.crc32(p)), p)
    n = len(wci) // 144
    for i in range(n):
        (tag, ln, key, crc, z1, segpos, markpos, state, _s1, nsegs, nmarks, _s2, hasstats, poolpos,
         poolused, poolstored, _s3, _stats, z2) = REC.unpack_from(wci, i * 144)
        where = "record %d" % i
        if tag != 4 or state != 1 or z1 or z2:
            print(where, "tag/state/zero", tag, state, z1, z2)
            return 1
        p = paras.get((ln, key, crc))
        if p is None:
            print(where, "matches no paragraph", ln, key, crc)
            return 1
        if segpos + nsegs * 14 > len(wcb) or (nmarks and markpos + nmarks * 14 > len(wcb)):
            print(where, "arrays outside the data")
            return 1
        if poolstored and (poolpos + poolstored > len(wcb) or poolused > poolstored or
                           wcb[poolpos + poolstored - 1] != 0):
            print(where, "pool outside the data or not ended")
            return 1
        last = 0
        for s in range(nsegs):
            off, flags, kind, wordlen, length, attr, lat, dicf, reading, first = SEG.unpack_from(wcb, segpos + s * 14)
            if length == 0 or off < last or off + length > len(p):
                print(where, "segment", s, "outside its paragraph", off, length, len(p))
                return 1
            want = p[off] * 256 + (p[off + 1] if length >= 2 else 0)
            if first != want:
                print(where, "segment", s, "first bytes", hex(first), hex(want))
                return 1
            if reading and reading >= poolstored:
                print(where, "segment", s, "reading outside the pool")
                return 1
            last = off + length
    print("records", n)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
