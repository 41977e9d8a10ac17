#!/usr/bin/env python3
"""An independent reader of the input method's dictionary cache (".idx").

    dic_cache_check.py DICTIONARY CACHE

Reads the cache by its published layout (little-endian: magic, version, size, file time, N,
highest reading bucket, highest word bucket; 16,384 and 65,536 slots of 8 bytes; two arrays
of N 24-byte records whose string fields are offsets into the dictionary text plus 1) and
checks it against the plain dictionary text. Prints "ok N" and exits 0, or prints what does
not hold and exits 1.
"""

import struct
import sys
from bisect import bisect_right

MAGIC, VERSION = 0x01BBB529, 101
READ_SLOTS, WORD_SLOTS = 16384, 65536
TABLES = 32 + (READ_SLOTS + WORD_SLOTS) * 8
REC = struct.Struct("<QQIBBBB")
assert REC.size == 24
AMBIGUOUS = "曖昧".encode("cp932")


class Bad(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Bad(what)


def read_bucket(r):
    if not r:
        return 0
    b0 = r[0]
    b1 = r[1] if len(r) >= 2 and b0 else 0
    return (b0 & 0x7F) * 128 + (b1 & 0x7F)


def word_key(w):
    if not w:
        return 0
    b0 = w[0]
    b1 = w[1] if len(w) >= 2 and b0 else 0
    return b0 * 256 + b1


def lines_of(text):
    """(start offset, bytes without the line end) of every line."""
    out, at = [], 0
    while at < len(text):
        nl = text.find(b"\n", at)
        end = len(text) if nl < 0 else nl
        body = text[at:end]
        if body.endswith(b"\r"):
            body = body[:-1]
        out.append((at, body))
        at = len(text) if nl < 0 else nl + 1
    return out


def expected(line):
    """What the published rules make of a line: (reading, word, attr, note) uncut, or None."""
    if line.startswith(b"#") or b"\t" not in line:
        return None
    fields = line.split(b"\t")
    reading, word = fields[0], fields[1]
    note = False
    i = word.find(b" (")
    if i >= 0 and word.find(b")", i + 2) >= 0:
        note = not word[i + 2:].startswith(AMBIGUOUS)
        word = word[:i]
    attr = 0
    if len(fields) > 2:
        a = fields[2]
        if a.startswith(b"0x"):
            digits = b""
            for c in a[2:]:
                if chr(c) not in "0123456789abcdefABCDEF":
                    break
                digits += bytes([c])
            attr = int(digits, 16) if digits else 0
        else:
            digits = b""
            for c in a:
                if not 48 <= c <= 57:
                    break
                digits += bytes([c])
            attr = int(digits) if digits else 0
    return reading, word, attr & 0xFFFFFFFF, note


def cut_lengths(reading, word, attr):
    """Reading and word lengths after the stem cut, and the one-kana-stem flag."""
    cls, row = attr & 0xFF, (attr >> 8) & 0xF
    has_row = 1 <= row <= 13
    voiced = row in (3, 5, 7, 10)
    one = False
    k = 0
    if cls == 5 and has_row:
        k = 3 if voiced else 2
    elif cls in (6, 7):
        if len(reading) == 2:
            one, k = True, 2
        elif has_row:
            k = 5 if voiced else 4
    elif cls == 2:
        k = 2
    wcut = k - (k & 1)
    rcut = (k & 1) + wcut // 2
    rl = len(reading) - rcut if k and len(reading) > rcut else len(reading)
    wl = len(word) - wcut if k and len(word) > wcut else len(word)
    return rl, wl, one


def main(dic_path, cache_path):
    text = open(dic_path, "rb").read()
    data = open(cache_path, "rb").read()
    check(len(data) >= 32, "cache shorter than its header")
    magic, version, size, ft_lo, ft_hi, n, readlast, wordlast = struct.unpack_from("<IIIIIIII", data, 0)
    check(magic == MAGIC, "magic %#x" % magic)
    check(version == VERSION, "version %d" % version)
    check(size == len(text) & 0xFFFFFFFF, "size %d, dictionary %d" % (size, len(text)))
    lines = lines_of(text)
    check(n == len(lines), "N %d, the text has %d lines" % (n, len(lines)))
    check(len(data) == TABLES + 48 * n, "cache of %d bytes, %d expected" % (len(data), TABLES + 48 * n))
    rslots = struct.unpack_from("<%dQ" % READ_SLOTS, data, 32)
    wslots = struct.unpack_from("<%dQ" % WORD_SLOTS, data, 32 + READ_SLOTS * 8)
    base_r, base_w = TABLES, TABLES + 24 * n
    byread = [REC.unpack_from(data, base_r + 24 * i) for i in range(n)]
    byword = [REC.unpack_from(data, base_w + 24 * i) for i in range(n)]
    starts = [s for s, _ in lines]

    def string(off, ln):
        if off == 0:
            check(ln == 0, "a length of %d without a string" % ln)
            return b""
        check(off - 1 + ln <= len(text), "string at %d+%d past the text" % (off - 1, ln))
        return text[off - 1:off - 1 + ln]

    def line_of(off):
        return bisect_right(starts, off - 1) - 1

    # Reading array: every record against its own line, then the order.
    keyed = []
    zeros = 0
    for i, (roff, woff, attr, rl, wl, ef, packed) in enumerate(byread):
        if (roff, woff, attr, rl, wl, ef, packed) == (0, 0, 0, 0, 0, 0, 0):
            zeros += 1
            check(i == zeros - 1, "a zero record at %d after other records" % i)
            keyed.append((b"", -1))
            continue
        r, w = string(roff, rl), string(woff, wl)
        li = line_of(roff if roff else woff)
        exp = expected(lines[li][1])
        check(exp is not None, "record %d stands for the skipped line %d" % (i, li + 1))
        er, ew, eattr, enote = exp
        check(attr == eattr, "line %d: attribute %#x, %#x expected" % (li + 1, attr, eattr))
        erl, ewl, one = cut_lengths(er, ew, eattr)
        check(r == er[:erl] and rl == erl, "line %d: reading %r, %r expected" % (li + 1, r, er[:erl]))
        check(w == ew[:ewl] and wl == ewl, "line %d: word %r, %r expected" % (li + 1, w, ew[:ewl]))
        check(bool(ef & 0x1) == one, "line %d: one-kana-stem flag" % (li + 1))
        okuri = bool(ew) and bool(attr & 0x4000)
        check(bool(ef & 0x2) == okuri and bool(ef & 0x10) == okuri, "line %d: okurigana flags" % (li + 1))
        check(bool(ef & 0x20) == enote, "line %d: note flag" % (li + 1))
        row = (attr >> 8) & 0xF
        check(packed == ((row * 16) | (attr + 1)) & 0xFF, "line %d: packed %#x" % (li + 1, packed))
        keyed.append((r, li))
    # Skipped lines leave zero records: as many as the text has.
    check(zeros == sum(1 for _, body in lines if expected(body) is None),
          "%d zero records for %d skipped lines" % (zeros, sum(1 for _, b in lines if expected(b) is None)))
    for i in range(zeros + 1, n):
        a, b = keyed[i - 1], keyed[i]
        check(a[0] < b[0] or (a[0] == b[0] and a[1] < b[1]),
              "reading array out of order at %d: %r line %d, %r line %d" % (i, a[0], a[1] + 1, b[0], b[1] + 1))

    # Reading buckets: each slot on its bucket's first record, each used bucket in a slot.
    first = {}
    for i, (r, li) in enumerate(keyed):
        if li >= 0:
            first.setdefault(read_bucket(r), i)
    for b in range(READ_SLOTS):
        want = first.get(b, -1) + 1
        check(rslots[b] == want, "reading slot %d holds %d, %d expected" % (b, rslots[b], want))
    check(readlast == (max(first) if first else 0), "highest reading bucket %d" % readlast)

    # Word array: the same records, sorted by word, with the reading of reading-less ones cleared.
    def as_word_record(rec):
        roff, woff, attr, rl, wl, ef, packed = rec
        return (0 if rl == 0 else roff, woff, attr, rl, wl, ef, packed)

    check(sorted(as_word_record(x) for x in byread) == sorted(byword), "word array holds other records")
    words = [string(rec[1], rec[4]) for rec in byword]
    for i in range(1, n):
        check(words[i - 1] <= words[i], "word array out of order at %d" % i)
    runs = {}
    for i, w in enumerate(words):
        if w:
            runs.setdefault(word_key(w), []).append(i)
    used = [k for k in range(WORD_SLOTS) if wslots[k]]
    check(wordlast == (max(runs) if runs else 0), "highest word bucket %d" % wordlast)
    for k in range(WORD_SLOTS):
        want = runs[k][0] + 1 if k in runs else 0
        check(wslots[k] == want, "word slot %d holds %d, %d expected" % (k, wslots[k], want))
    for k, idx in runs.items():
        # The end of the run as a lookup finds it: the slot of k + 1, else the next set slot
        # up to the highest word bucket, else the array's end.
        end = n
        for k2 in range(k + 1, wordlast + 1):
            if wslots[k2]:
                end = wslots[k2] - 1
                break
        start = wslots[k] - 1
        check(list(range(start, end)) == idx, "run of word key %#x is %d..%d, not %s" % (k, start, end, idx[:4]))
    print("ok %d" % n)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        sys.exit(main(sys.argv[1], sys.argv[2]))
    except Bad as e:
        print("bad: %s" % e)
        sys.exit(1)
