#!/usr/bin/env python3
"""Counts the words and compounds of a Japanese word list from dumped paragraph segments.

Input (argv[1]): lines "P<TAB>hex of the paragraph's bytes" followed by its segments
"S<TAB>offset<TAB>flags<TAB>kind<TAB>wordlen<TAB>len<TAB>hex of the reading or -".
Output: "n<TAB>reading:form<TAB>count" lines (n the list: 1 to 4 segments), sorted, bytes as hex.
"""
import sys
from collections import Counter

GO, O, NAMA, NAKAGURO = b"\x82\xb2", b"\x82\xa8", b"\x90\xb6", b"\x81\x45"


def hira(w):
    return len(w) == 2 and 0x829F <= int.from_bytes(w, "big") <= 0x82F1


def kata(w):
    return len(w) == 2 and 0x8340 <= int.from_bytes(w, "big") <= 0x8396 and w != b"\x83\x7f"


def ascii_alnum(b):
    return len(b) == 1 and b.isascii() and b.isalnum()


def count(lists, i, form, reading):
    for r in reading.split(b"\t"):
        if r:
            lists[i][r + b":" + form] += 1


def paragraph(para, segs, lists):
    for k, first in enumerate(segs):
        if not first["flags"] & 4:
            continue
        form, reading, end = b"", b"", first["offset"]
        for i in range(4):
            if k + i >= len(segs):
                break
            s = segs[k + i]
            if s["len"] == 0 or (i > 0 and s["offset"] != end):
                break
            w = para[s["offset"]:s["offset"] + s["len"]]
            if hira(w):
                break
            pre = s["flags"] & 3
            if pre and i > 0:
                break
            if pre:
                form += w[:pre]
                if pre == 2 and w[:2] == GO:
                    reading += b"\xba\xde"
                elif pre == 2 and w[:2] == O:
                    reading += b"\xb5"
            stem_end = min(s["wordlen"] if s["wordlen"] > pre else s["len"], s["len"])
            stem = w[pre:stem_end]
            form += stem
            if i == 0 and stem == NAMA:
                reading += b"\xc5\xcf"
            elif s["reading"]:
                reading += s["reading"]
            else:
                reading += stem
            count(lists, i, form, reading)
            end = s["offset"] + s["len"]
            if stem_end < s["len"]:
                if s["len"] - stem_end >= 6 and i < 3:
                    count(lists, i + 1, form + w[stem_end:], reading)
                break
            after = para[end:]
            if s["kind"] & 7 == 1 and after:
                if (after[:1] == b" " and ascii_alnum(after[1:2])) or after[:1] == b"-":
                    form += after[:1]
                    reading += after[:1]
                    end += 1
            elif s["kind"] & 7 == 3 and after[:2] == NAKAGURO and kata(after[2:4]):
                form += after[:2]
                end += 2


def main():
    lists = [Counter() for _ in range(4)]
    para, segs = None, []
    with open(sys.argv[1], encoding="ascii") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "P":
                if para is not None:
                    paragraph(para, segs, lists)
                para, segs = bytes.fromhex(parts[1]), []
            elif parts[0] == "S":
                off, flags, kind, wordlen, ln = map(int, parts[1:6])
                rd = None if parts[6] == "-" else bytes.fromhex(parts[6])
                segs.append(dict(offset=off, flags=flags, kind=kind, wordlen=wordlen, len=ln, reading=rd))
    if para is not None:
        paragraph(para, segs, lists)
    out = []
    for i, c in enumerate(lists):
        for key, n in c.items():
            out.append(f"{i + 1}\t{key.hex()}\t{n}")
    print("\n".join(sorted(out)))


if __name__ == "__main__":
    main()
