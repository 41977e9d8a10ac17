#!/usr/bin/env python3
"""A model of the spelling check's proposals, written from its description, for the test.

    spell_model.py LIST WORDS OUT

LIST is a word list (bytes, one word a line), WORDS one misspelled word a line; OUT gets, per
word, the word, a TAB and its proposals joined by TABs, in the order the check proposes them.
"""

import sys


def index_of(c):
    if 65 <= c <= 90:
        return c - 64
    if 97 <= c <= 122:
        return c - 64
    return {39: 59, 45: 60}.get(c, 0)


def build(data):
    words = {}
    for line in data.replace(b"\r", b"").split(b"\n"):
        if 2 < len(line) <= 255 and index_of(line[0]) and index_of(line[1]):
            words.setdefault(line, line)
    return words


def find(words, w):
    if len(w) <= 1:
        return None
    first = w[0]
    tries = [first + 32 if 65 <= first <= 90 else first, first - 32 if 97 <= first <= 122 else first]
    for t in dict.fromkeys(tries):
        cand = bytes([t]) + w[1:]
        if cand in words:
            return cand
    return None


def suggest(words, w):
    out = []

    def attempt(c):
        p = find(words, c)
        if p is not None and p not in out:
            out.append(p)

    letters = [bytes([c]) for c in range(97, 123)]
    n = len(w)
    for i in range(n):
        for ch in letters:
            attempt(w[:i] + ch + w[i + 1:])
        if n > 1:
            attempt(w[:i] + w[i + 1:])
        for ch in letters:
            attempt(w[:i] + ch + w[i:])
    for i in range(n - 1):
        attempt(w[:i] + w[i + 1:i + 2] + w[i:i + 1] + w[i + 2:])
    if not out and n > 2:
        for i in range(n - 1):
            attempt(w[:i] + w[i + 2:])
    return out


def main(argv):
    with open(argv[1], "rb") as f:
        words = build(f.read())
    with open(argv[2], "rb") as f:
        queries = [q for q in f.read().split(b"\n") if q]
    with open(argv[3], "wb") as f:
        for q in queries:
            f.write(b"\t".join([q] + suggest(words, q)) + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
