#!/usr/bin/env python3
"""Block structure of program lines, written from the rules of the block analysis alone.

usage: blkscan_model.py FILE KIND WORD
Prints one line per text line: opener closer start end (start and end are 1-based line
numbers, 0 for none), for block kinds 1, 2 and 5 (braces with the C comment and string rules,
TAB indentation, column indentation). The text's lines are its LF-separated runs; the run
after the last LF is a line too, empty when the text ends with a line break.
"""
import sys

DQ, SQ, SL2, SLST, PAST, BRC, HASH = 1 << 4, 1 << 5, 1 << 6, 1 << 7, 1 << 8, 1 << 9, 1 << 10


def pack(word):
    """Letters and digits, case folded, at most six; "_" or a seventh character gives 0."""
    a = 0
    n = 0
    for ch in word:
        c = chr(ch).upper() if ch < 128 else ''
        if 'A' <= c <= 'Z':
            a = a * 36 + ord(c) - 64
        elif '0' <= c <= '9':
            a = a * 36 + ord(c) - 48 + 27
        elif c == '_':
            return 0
        else:
            break
        n += 1
        if n > 6:
            return 0
    return a


IF, ELIF, ELSE, ENDIF, IFDEF, IFNDEF = (pack(w) for w in (b"if", b"elif", b"else", b"endif", b"ifdef", b"ifndef"))


def sjis_len(b, i):
    c = b[i]
    if (0x81 <= c <= 0x9F or 0xE0 <= c <= 0xFC) and i + 1 < len(b):
        return 2
    return 1


class Line:
    def __init__(self, data, brk):
        self.data = data  # without CR LF / LF
        self.brk = brk


def split(raw):
    out = []
    start = 0
    while True:
        k = raw.find(b"\n", start)
        if k < 0:
            out.append(Line(raw[start:], False))
            return out
        run = raw[start:k]
        if run.endswith(b"\r"):
            run = run[:-1]
        out.append(Line(run, True))
        start = k + 1


def scan(line, word, mode):
    """(opens-like result, closes, pp_open flag, pp_close flag) of one line by mode."""
    kind = word & 15
    b = line.data
    nul = b.find(b"\0")
    if nul >= 0:
        b = b[:nul]
        brk = False
    else:
        brk = line.brk
    opens = closes = ppo = ppc = 0
    state = "n"
    esc = False
    i = 0
    while i < len(b):
        n = sjis_len(b, i)
        c = b[i:i + 1]
        c2 = b[i:i + 2]
        if esc:
            esc = False
            i += n
            continue
        if state in ("/*", "(*", "{"):
            if state == "/*" and c2 == b"*/" or state == "(*" and c2 == b"*)":
                state = "n"
                i += 2
            elif state == "{" and c == b"}":
                state = "n"
                i += 1
            else:
                i += n
            continue
        if state == '"' and c == b'"' or state == "'" and c == b"'":
            state = "n"
            i += 1
            continue
        if c == b"\\":
            esc = True
            i += 1
            continue
        if state != "n":
            i += n
            continue
        if c2 == b"//" and word & SL2:
            break
        if c2 == b"/*" and word & SLST:
            state = "/*"
            i += 2
            continue
        if c2 == b"(*" and word & PAST:
            state = "(*"
            i += 2
            continue
        if c == b"#" and word & HASH:
            break
        if c == b'"' and word & DQ or c == b"'" and word & SQ:
            state = c.decode()
            i += 1
            continue
        if c == b"{":
            if kind == 2:
                opens += 1
            elif word & BRC:
                state = "{"
            i += 1
            continue
        if c == b"}":
            if kind == 2:
                if opens:
                    opens -= 1
                else:
                    closes += 1
            i += 1
            continue
        if c == b"#":
            w = pack(b[i + 1:i + 9])
            if w == IF or w in (IFDEF, IFNDEF):
                ppo += 1
            elif w in (ELIF, ELSE, ENDIF):
                if ppo:
                    ppo -= 1
                else:
                    ppc += 1
                if w != ENDIF:
                    ppo += 1
            break
        i += n
    if not brk:
        return 0, 0, False, False
    if mode == 3:
        return opens, closes, False, False
    if mode == 592:
        return ppo, ppc, False, False
    # 124 and 4480
    if ppo:
        return ppo, ppc, True, False
    if mode == 4480 and ppc:
        return opens, ppc, False, True
    return opens, closes, False, False


def tabs(line):
    if line is None:
        return 0
    n = 0
    while n < len(line.data) and line.data[n:n + 1] == b"\t":
        n += 1
    return n


def cols(line):
    if line is None:
        return 0
    c = 0
    for ch in line.data:
        if ch == 9:
            c += 8
        elif ch == 32:
            c += 1
        else:
            return -1 if ch == 35 else c
    return c


class Model:
    def __init__(self, lines, word):
        self.L = lines
        self.word = word
        self.kind = word & 15

    def at(self, i):
        return self.L[i] if 0 <= i < len(self.L) else None

    def opener(self, i):
        k = self.kind
        if k == 1:
            return tabs(self.at(i + 1)) > tabs(self.L[i])
        if k == 5:
            c = cols(self.L[i])
            return c != -1 and c < cols(self.at(i + 1))
        if k == 0:
            return False
        return scan(self.L[i], self.word, 124)[0] != 0

    def closer(self, i):
        k = self.kind
        if k == 1:
            return tabs(self.L[i]) < tabs(self.at(i - 1))
        if k == 5:
            c = cols(self.L[i])
            return c != -1 and c < cols(self.at(i - 1))
        if k == 0:
            return False
        return scan(self.L[i], self.word, 4480)[1] != 0

    def find(self, i, back):
        d = -1 if back else 1
        k = self.kind
        if k == 0:
            return None
        if k in (1, 5):
            mine = tabs(self.L[i]) if k == 1 else cols(self.L[i])
            j = i + d
            while 0 <= j < len(self.L):
                if k == 1:
                    ok = self.opener(j) if back else self.closer(j)
                    if ok and tabs(self.L[j]) <= mine:
                        return j
                else:
                    c = cols(self.L[j])
                    if c != -1 and c <= mine:
                        return j
                j += d
            return None
        first = 4480 if back else 124
        o, c, ppo, ppc = scan(self.L[i], self.word, first)
        n = c if back else o
        if back:
            mode = 592 if (ppo or ppc) else 3
        else:
            mode = 592 if ppo else 3
        if n == 0:
            n, mode = 1, first
        j = i + d
        while 0 <= j < len(self.L):
            o, c, ppo, ppc = scan(self.L[j], self.word, mode)
            if mode == first and (c or o):
                mode = 592 if (ppo or ppc) else 3
            meet, more = (o, c) if back else (c, o)
            if n - meet < 1:
                return j
            n = more + (n - meet)
            j += d
        return None


def main():
    path, kind, word = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    raw = open(path, "rb").read()
    lines = split(raw)
    m = Model(lines, (word & ~15) | kind)
    out = []
    for i in range(len(lines)):
        s = m.find(i, True)
        e = m.find(i, False)
        out.append("%d %d %d %d" % (int(m.opener(i)), int(m.closer(i)), 0 if s is None else s + 1,
                                    0 if e is None else e + 1))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
