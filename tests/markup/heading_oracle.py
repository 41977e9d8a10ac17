#!/usr/bin/env python3
"""An independent heading recogniser, written from the description of the heading conventions.

Usage: heading_oracle.py LIST
LIST holds one line per file: the set name, the bytes file, the results file (TAB separated).
A results file has one line per text line: "line level start len kind flags".
Prints the counts per set and kind; exits 1 at the first differences (file and line).
"""
import re
import sys
from collections import Counter

WORD = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$_")
LETTER = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
BLANK = set(b" \t")
GT_FULL = b"\x81\x84"  # the full-width ">" in the internal code


def packs(word, name):
    """The packed identifier of a word equals that of name: letters and digits, any case."""
    return word.isalnum() and word.isascii() and word.upper() == name.encode()


def is_lead(c):
    return 0x81 <= c <= 0x9F or 0xE0 <= c <= 0xFC


# ---- dots: the count of leading "." is the level (a byte at most), a date stamp is cut ----
def dots(line):
    n = len(line) - len(line.lstrip(b"."))
    if not n:
        return None
    end = len(line)
    if len(line) >= 14 and re.fullmatch(rb":[0-9]{6}:[0-9]{6}", line[-14:]) and len(line) - 14 >= n:
        end = len(line) - 14
    return (min(n, 255), n, end - n, 1, 2)


# ---- "#" headings of a Markdown text (kind 14) ----
def skip_quotes(line, i):
    while True:
        if line[i:i + 1] == b">":
            i += 1
        elif line[i:i + 2] == GT_FULL:
            i += 2
        else:
            return i


def markdown(line, nextline, variant):
    q = skip_quotes(line, 0)
    h = q
    while line[h:h + 1] == b"#":
        h += 1
    n = h - q
    if n and variant in (1, 2) and line[h:h + 1] != b" ":
        n = 0
    if n:
        s = h
        while line[s:s + 1] == b" ":
            s += 1
        e = len(line)
        while e > s and line[e - 1] in BLANK:
            e -= 1
        while e > s and line[e - 1:e] == b"#":
            e -= 1
        while e > s and line[e - 1] in BLANK:
            e -= 1
        return (min(n, 255), s, e - s, 14, 0)
    if variant in (0, 2):
        d = q
        while line[d:d + 1] == b".":
            d += 1
        if d > q:
            return (min(d - q, 255), d, len(line) - d, 1, 0)
    if nextline is None:
        return None
    u = nextline[skip_quotes(nextline, 0):]
    for ch, level in ((b"=", 1), (b"-", 2)):
        if len(u) >= 2 and u == ch * len(u):
            return (level, 0, len(line), 13, 0)
    return None


# ---- C-like function definitions (mode 0), then Objective-C methods ----
def c_heading(line):
    n = len(line)
    i = 0
    while i < n and line[i] in BLANK:
        i += 1
    if i >= n:
        return None
    if b"(" not in line:
        return c_brace_line(line)
    pos = 0
    words = 0
    while True:
        r = c_scan(line, pos, words)
        if r is None:
            return None
        kind, a, b = r
        if kind == "accept":
            word = line[a:b]
            for bad in ("DO", "IF", "FOR", "WHILE", "RETURN", "SWITCH"):
                if packs(word, bad):
                    return None
            if word == b"int":
                return (b, 0)  # an empty title at the "("
            return (a, b - a)
        pos, words = a, b  # resume after the ")", the words counted so far kept


def c_scan(line, pos, words):
    """Step 3 from pos; ("accept", word start, word end), ("resume", pos, 0) or None."""
    n = len(line)
    word_start = None
    word_end = None  # set when the open word has ended
    i = pos
    while i < n:
        c = line[i]
        if line[i:i + 2] == b"//":
            return None
        if line[i:i + 2] == b"/*":
            j = line.find(b"*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if word_start is not None and word_end is None and c not in WORD:
            word_end = i
            if line[word_start:i].lower() == b"operator":
                j = i
                while j < n and line[j] in BLANK:
                    j += 1
                while j < n and line[j] < 0x80 and chr(line[j]) in "!\"#$%&'*+,-./:;<=>?@[\\]^`{|}~" and line[j] != ord("("):
                    j += 1
                word_end = j
                i = j
                if i >= n:
                    break
                c = line[i]
        if c in b'"#+-/={}' or line[i:i + 2] == b"&&":
            return None
        if c in b"|." or is_lead(c):
            return None
        if word_end is not None:
            if c in BLANK:
                i += 1
                continue
            if c == ord("("):
                if words < 2:
                    return None
                return c_params(line, i, word_start, word_end, words)
            word_start = word_end = None
            if c in LETTER or c == ord("_"):
                word_start = i
                words += 1
            i += 1
            continue
        if word_start is None:
            if c in LETTER or c == ord("_"):
                j = i
                while j < n and line[j] in WORD:
                    j += 1
                w = line[i:j].lower()
                if w in (b"_declspec", b"__declspec"):
                    i = j
                    continue
                word_start = i
                words += 1
            i += 1
            continue
        i += 1  # inside a word
    return None


def c_params(line, i, a, b, words):
    n = len(line)
    depth = 1
    count = 0
    j = i + 1
    while j < n:
        c = line[j]
        if line[j:j + 2] == b"/*":
            k = line.find(b"*/", j + 2)
            j = n if k < 0 else k + 2
            continue
        if c in b'"#+-':
            return None
        if c == ord("("):
            depth += 1
        elif c == ord(")"):
            if depth > 1:
                depth -= 1
            else:
                return c_after(line, j + 1, a, b, words)
        elif is_lead(c) or c == ord("/") or (c == ord("&") and line[j - 1] == ord("(") and line[j + 2:j + 3] == b")"):
            return None
        elif c == ord("*") and depth == 1 and count == 0:
            return None
        if depth == 1 and c not in BLANK and c not in b"()":
            count += 1
        j += 1
    return ("accept", a, b)


def c_after(line, j, a, b, words):
    n = len(line)
    while j < n:
        c = line[j]
        if c in BLANK:
            j += 1
            continue
        if line[j:j + 2] == b"/*":
            k = line.find(b"*/", j + 2)
            j = n if k < 0 else k + 2
            continue
        if line[j:j + 2] == b"//":
            return ("accept", a, b)
        if c in WORD:
            k = j
            while k < n and line[k] in WORD:
                k += 1
            if packs(line[j:k], "CONST"):
                j = k
                continue
            return ("resume", j, words)
        if c == ord(";"):
            return None
        if c == ord("{"):
            return ("accept", a, b)
        j += 1
    return ("accept", a, b)


def c_brace_line(line):
    n = len(line)
    j = 0
    while j < n and line[j] in WORD:
        j += 1
    if j == 0:
        return None
    run = line[:j]
    k = j
    while k < n and line[k] in BLANK:
        k += 1
    if line[k:k + 1] != b"{":
        return None
    k += 1
    while k < n:
        if line[k] in BLANK:
            k += 1
        elif line[k:k + 2] == b"//":
            break
        elif line[k:k + 2] == b"/*":
            e = line.find(b"*/", k + 2)
            if e < 0:
                break
            k = e + 2
        else:
            return None
    if run == b"pretext" or any(packs(run, w) for w in ("TRY", "ENUM", "STRUCT")):
        return None
    return (0, j)


def objc_method(line):
    n = len(line)
    i = 0
    while i < n and line[i] in BLANK:
        i += 1
    if line[i:i + 1] != b"-":
        return None
    i += 1
    while i < n and line[i] in BLANK:
        i += 1
    if line[i:i + 1] != b"(":
        return None
    k = line.find(b")", i)
    if k < 0:
        return None
    s = k + 1
    while s < n and line[s] in BLANK:
        s += 1
    colon = line.find(b":", s)
    if colon >= 0:
        e = colon
        while e > s and line[e - 1] in BLANK:
            e -= 1
        return (s, e - s)
    if s < n and line[s] in LETTER:
        e = s
        while e < n and line[e:e + 1].isalnum() and line[e] < 0x80:
            e += 1
        return (s, e - s)
    return None


# ---- the heading rules of the C and Python types ----
def rules_c(line):
    chosen = None
    tabs = len(line) - len(line.lstrip(b"\t"))
    # Level 2: the literal "//##"; level 3: the C recogniser, then Objective-C methods.
    if line[tabs:].startswith(b"//##"):
        chosen = (2, tabs + 4, len(line) - tabs - 4, 1, 0)
    r = c_heading(line) or objc_method(line)
    if r:
        return (3, r[0], r[1], 6, 0)
    return chosen


PY_DEF = re.compile(rb"^def[ ]+([A-Za-z0-9_]*)")


def rules_py(line):
    if len(line) >= 512:
        return None
    m = PY_DEF.match(line)
    if not m:
        return None
    return (1, m.start(1), m.end(1) - m.start(1), 4, 0)


def check(setname, data, results):
    lines = data.split(b"\n")
    if data.endswith(b"\n"):
        lines.pop()
    got = {}
    for row in results.splitlines():
        k, *vals = map(int, row.split())
        got[k] = tuple(vals)
    counts = Counter()
    bad = []
    for k, raw in enumerate(lines):
        line = raw.split(b"\r")[0]
        nxt = lines[k + 1].split(b"\r")[0] if k + 1 < len(lines) else None
        if setname == "sh":
            want = dots(line)
        elif setname == "md":
            want = markdown(line, nxt, 1)
        elif setname == "c":
            want = rules_c(line)
        else:
            want = rules_py(line)
        want = want or (0, 0, 0, 0, 0)
        have = got.get(k, None)
        if have is None:
            bad.append((k, "no result", want))
            continue
        if have[0] == 0:
            have = (0, 0, 0, 0, 0)
        if have != want:
            bad.append((k, have, want))
        if want[0]:
            counts[want[3]] += 1
    return counts, bad, len(lines), len(got)


def main():
    total = {}
    failed = False
    for entry in open(sys.argv[1], encoding="utf-8").read().splitlines():
        setname, path, respath, origin = entry.split("\t")
        data = open(path, "rb").read()
        counts, bad, nlines, nres = check(setname, data, open(respath).read())
        total.setdefault(setname, Counter()).update(counts)
        if nlines != nres:
            print(f"{origin}: {nres} results for {nlines} lines")
            failed = True
        rows = data.split(b"\n")
        for k, have, want in bad[:5]:
            print(f"{origin}:{k + 1}: got {have}, want {want}: {rows[k][:120]!r}")
            failed = True
    for setname, c in sorted(total.items()):
        print(setname, " ".join(f"kind {k}: {v}" for k, v in sorted(c.items())) or "no headings")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
