#!/usr/bin/env python3
"""Readings and words for checking the conversion candidates against a known dictionary.

    skk_words.py SKK-JISYO IPADIC-FOLDER OUT [--count 1000]

Takes the okuri-nasi entries of an SKK dictionary (EUC-JP) whose first candidate W, its
annotation removed, is an ipadic word with that reading, orders them by the word's ipadic cost
(the commonest first; ipadic's symbols are no words) and writes the first COUNT to OUT in Shift_JIS, one per line: the
reading in the editor's reading form (half-width katakana, voiced marks apart), a TAB and W.
Exits 77 when an input is missing.
"""

import argparse
import glob
import os
import sys
import unicodedata


def half_map():
    m = {}
    for cp in range(0xFF61, 0xFFA0):
        h = chr(cp)
        f = unicodedata.normalize("NFKC", h)
        if len(f) == 1:
            m[f] = h
    m["\u3099"] = "\uff9e"  # combining voiced mark
    m["\u309a"] = "\uff9f"
    return m


HALF = half_map()


def to_reading(hira):
    """Hiragana (and ー) to the half-width reading form; None when a character has none."""
    out = []
    for ch in unicodedata.normalize("NFD", hira):
        if "\u3041" <= ch <= "\u3096":
            ch = chr(ord(ch) + 0x60)
        h = HALF.get(ch)
        if h is None:
            return None
        out.append(h)
    return "".join(out)


def kata_to_hira(s):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in s)


def ipadic_costs(folder):
    costs = {}
    for path in glob.glob(os.path.join(folder, "*.csv")):
        with open(path, encoding="euc-jp", errors="replace") as f:
            for line in f:
                p = line.rstrip("\n").split(",")
                if len(p) < 12 or p[4] == "記号":  # symbols are no words
                    continue
                key = (p[0], kata_to_hira(p[11]))
                try:
                    c = int(p[3])
                except ValueError:
                    continue
                if key not in costs or c < costs[key]:
                    costs[key] = c
    return costs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("skk")
    ap.add_argument("ipadic")
    ap.add_argument("out")
    ap.add_argument("--count", type=int, default=1000)
    a = ap.parse_args()
    if not os.path.exists(a.skk) or not glob.glob(os.path.join(a.ipadic, "*.csv")):
        print("SKK-JISYO.L or ipadic's sources are missing (skkdic, mecab-ipadic)")
        return 77
    costs = ipadic_costs(a.ipadic)
    picked = []
    nasi = False
    with open(a.skk, encoding="euc-jp", errors="replace") as f:
        for line in f:
            if line.startswith(";;"):
                if "okuri-nasi" in line:
                    nasi = True
                continue
            if not nasi or " /" not in line:
                continue
            reading, rest = line.rstrip("\n").split(" /", 1)
            first = rest.split("/", 1)[0].split(";", 1)[0]
            if not first or not all("\u3041" <= c <= "\u3096" or c == "ー" for c in reading):
                continue
            cost = costs.get((first, reading))
            r = to_reading(reading)
            if cost is None or r is None:
                continue
            try:
                (r + "\t" + first).encode("cp932")
            except UnicodeEncodeError:
                continue
            picked.append((cost, r, first))
    picked.sort(key=lambda x: x[0])
    with open(a.out, "w", encoding="cp932", newline="\n") as f:
        for _, r, w in picked[: a.count]:
            f.write(r + "\t" + w + "\n")
    print("%d entries, %d written" % (len(picked), min(len(picked), a.count)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
