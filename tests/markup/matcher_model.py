#!/usr/bin/env python3
"""The advanced search's tree of levels over the paragraphs of a UTF-8 document.

Usage: matcher_model.py DOC LISTS OUT. LISTS holds pattern lists separated by empty lines,
one pattern a line: level, mode (plain or re), flags (decimal) and the pattern, separated
by TABs. OUT gets one line per list: the numbers (from 0) of the matching paragraphs.
A paragraph is a line with its line break; a pattern is looked for in the line without it.
"""
import re
import sys

NOCASE = 0x100


def found(rec, para):
    level, mode, flags, pat = rec
    if mode == "re":
        return re.search(pat, para, re.I if flags & NOCASE else 0) is not None
    if flags & NOCASE:
        # Only ASCII letters fold.
        low = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
        return pat.translate(low) in para.translate(low)
    return pat in para


def group(recs, i, para):
    level = recs[i][0]
    k = i
    while k < len(recs) and recs[k][0] >= level:
        if recs[k][0] == level and found(recs[k], para):
            if k + 1 >= len(recs) or recs[k + 1][0] <= recs[k][0]:
                return True
            if group(recs, k + 1, para):
                return True
        k += 1
    return False


def main():
    doc = open(sys.argv[1], encoding="utf-8").read()
    paras = [p.rstrip("\r\n") for p in doc.splitlines(keepends=True)]
    lists, cur = [], []
    for line in open(sys.argv[2], encoding="utf-8").read().split("\n"):
        if not line:
            if cur:
                lists.append(cur)
            cur = []
            continue
        level, mode, flags, pat = line.split("\t", 3)
        cur.append((int(level) + 1, mode, int(flags), pat))
    if cur:
        lists.append(cur)
    with open(sys.argv[3], "w") as out:
        for recs in lists:
            hits = [str(i) for i, p in enumerate(paras) if recs and group(recs, 0, p)]
            out.write(" ".join(hits) + "\n")


main()
