#!/usr/bin/env python3
"""Writes the small detection and round-trip fixtures of this folder from Unicode strings,
with Python's own codecs (utf-8, cp932), never with the system under test.

The internal code is code page 932 plus a three-byte form for each UTF-16 unit the code
page lacks, and for U+F8F0-U+F8F3, whose single bytes 0xA0 and 0xFD-0xFF mean something
else in the internal code: lead 0x80 below 0x8000, else 0xA0, then 0x40 + (u & 0x7FFF) // 188
and 0x40 + (u & 0x7FFF) % 188. (cp932.txt and outside.txt are older and not made here.)
Run it from anywhere: python3 tests/data/code/make_fixtures.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def form(u):
    low = u & 0x7FFF
    return bytes([0xA0 if u >= 0x8000 else 0x80, 0x40 + low // 188, 0x40 + low % 188])


def internal(text):
    out = bytearray()
    for ch in text:
        try:
            b = ch.encode('cp932')
            if len(b) == 1 and b[0] >= 0x80 and not 0xA1 <= b[0] <= 0xDF:
                raise UnicodeEncodeError('cp932', ch, 0, 1, 'a lead byte of the internal code')
            out += b
            continue
        except UnicodeEncodeError:
            pass
        b = ch.encode('utf-16-le', 'surrogatepass')
        for i in range(0, len(b), 2):
            out += form(b[i] | b[i + 1] << 8)
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


# UTF-8 whose first non-ASCII character needs four bytes.
EMOJI = 'smile 😀 café\r\nsecond line\r\n'
write('utf8_emoji.txt', EMOJI.encode('utf-8'))
write('utf8_emoji_internal.txt', internal(EMOJI))

# UTF-8 with one stray byte (a Latin-1 é just before a line end) after more than a
# hundred three-byte characters, which decide the detection by themselves.
LINE = 'これは正しいＵＴＦ－８の行です。\r\n'
HEAD = LINE * 8
TAIL = 'the line after it\r\n'
write('utf8_stray.txt', HEAD.encode('utf-8') + b'a stray byte: caf\xe9\r\n' + TAIL.encode('utf-8'))
# The stray byte starts no character and is kept as the unit U+DC00 + byte (Python's
# surrogateescape), which a save writes back as the byte; the bytes after it stay.
KEPT = HEAD + 'a stray byte: caf\udce9\r\n' + TAIL
write('utf8_stray_internal.txt', internal(KEPT))
write('utf8_stray_saved.txt', KEPT.encode('utf-8', 'surrogateescape'))

# Shift-JIS with the code page's single bytes 0xA0 and 0xFD (U+F8F0, U+F8F1).
SINGLES = 'a\uf8f0\r\nb\uf8f1c\r\n'
write('sjis_singles.txt', SINGLES.encode('cp932'))
write('sjis_singles_internal.txt', internal(SINGLES))
