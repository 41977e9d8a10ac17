#!/usr/bin/env python3
"""Counts a cp932 file the way the editor's statistics classify characters.

usage: stat_oracle.py FILE W0 W1 W2 W3 W4 W5 W6
prints: chars visible words kanji hira kata hkana ext mlines tags weighted
"""
import re
import sys


def classify(ch):
    b = ch.encode('cp932')
    if len(b) == 1:
        c = b[0]
        if 0xA1 <= c <= 0xDF:
            return 'kana'
        if chr(c).isascii() and (chr(c).isalnum() or c in b'$_'):
            return 'alnum'
        if c in b'\t ':
            return 'space'
        if c in b'\n\f\r\x1a':
            return 'lf'
        return 'symbol'
    code = b[0] << 8 | b[1]
    if code == 0x8140:
        return 'zspace'
    if 0x8340 <= code <= 0x8396 or 0x8152 <= code <= 0x815B:
        return 'kata'
    if 0x829F <= code <= 0x82F1:
        return 'hira'
    if 0x824F <= code <= 0x8258 or 0x8260 <= code <= 0x829A:
        return 'zalnum'
    return 'zsym' if code < 0x889F else 'kanji'


def width(cl):
    if cl in ('hira', 'kata', 'kanji', 'zsym', 'zalnum', 'zspace'):
        return 2
    return 0 if cl == 'lf' else 1


def main():
    text = open(sys.argv[1], 'rb').read().decode('cp932')
    w = [int(x) for x in sys.argv[2:9]]
    t = dict.fromkeys('chars visible words kanji hira kata hkana ext mlines tags weighted'.split(), 0)
    prev_word = False
    for line in [l for l in re.split('(?<=\n)', text) if l]:
        rows, used = 1, 0
        for ch in line:
            cl = classify(ch)
            word = cl == 'alnum'
            t['words'] += word and not prev_word
            prev_word = word
            if cl != 'lf':
                t['chars'] += 1
            if cl == 'lf':
                t['weighted'] += w[2]
            elif cl == 'space':
                t['weighted'] += w[3] if ch == '\t' else w[4]
            elif cl == 'zspace':
                t['weighted'] += w[5]
            else:
                t['visible'] += 1
                if cl in ('hira', 'kata', 'kanji'):
                    t[cl] += 1
                    t['weighted'] += w[1]
                elif cl == 'kana':
                    t['hkana'] += 1
                    t['weighted'] += w[0]
                elif cl in ('zsym', 'zalnum'):
                    t['weighted'] += w[6]
                else:
                    t['weighted'] += w[0]
            cw = width(cl)
            if used + cw > 40:
                rows += 1
                used = 0
            used += cw
        t['mlines'] += rows
    print(' '.join(str(v) for v in t.values()))


main()
