#!/usr/bin/env python3
"""Writes the document fixtures of the loading and saving tests from Unicode strings.

Every file here is made by Python's own codecs (cp932, euc_jp, iso2022_jp, utf-8,
utf-16, latin-1), never by the system under test. The internal code is code page 932
plus a three-byte form for each UTF-16 unit the code page lacks: lead 0x80 below
0x8000, else 0xA0, then 0x40 + (u & 0x7FFF) // 188 and 0x40 + (u & 0x7FFF) % 188.
Run it from anywhere: python3 tests/data/doc/make_fixtures.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def units(ch):
    b = ch.encode('utf-16-le')
    return [b[i] | b[i + 1] << 8 for i in range(0, len(b), 2)]


def internal(text):
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode('cp932')
            continue
        except UnicodeEncodeError:
            pass
        for u in units(ch):
            low = u & 0x7FFF
            out += bytes([0xA0 if u >= 0x8000 else 0x80, 0x40 + low // 188, 0x40 + low % 188])
    return bytes(out)


def breaks(lines, nl):
    return ''.join(line + nl for line in lines)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


# ---- The main road: a Shift-JIS document with a half-width kana line and characters
# outside code page 932 (U+00E9, and U+20B9F beyond the BMP) in the three-byte form.
ROAD = [
    '道の試験: 日本語の文書',
    'ﾊﾝｶｸ ｶﾀｶﾅ ﾃﾞｽ｡',
    'café と 𠮟る',
    '最後の行',
]
INSERTED = '挿入した二行目です'
write('road_sjis.txt', internal(breaks(ROAD, '\r\n')))
road_edited = ROAD[:1] + [INSERTED] + ROAD[1:]
write('road_inserted_sjis.txt', internal(INSERTED + '\r\n'))
write('road_edited_utf8bom.txt', b'\xef\xbb\xbf' + breaks(road_edited, '\r\n').encode('utf-8'))

# ---- The round trip: one text in every code and line break.
JAPANESE = [
    'Round trip 往復のテスト',
    'ひらがな、カタカナ、漢字。',
    '',
    'ASCII only line',
    '終わり',
]
LATIN = ['café naïve', 'crème brûlée', 'prix × quantité ÷ 2', 'fin']
ASCII = ['plain text only', '', 'third line']
NEWLINES = {'crlf': '\r\n', 'lf': '\n', 'cr': '\r'}


def jis(text):
    # Our writer leaves double-byte mode with ESC ( J (JIS X 0201 Roman), Python's with
    # ESC ( B (ASCII); the texts hold neither "\" nor "~", where the two sets differ.
    return text.encode('iso2022_jp').replace(b'\x1b(B', b'\x1b(J')


CODES = {
    'sjis': (JAPANESE, lambda s: s.encode('cp932')),
    'euc': (JAPANESE, lambda s: s.encode('euc_jp')),
    'jis': (JAPANESE, jis),
    'utf8': (JAPANESE, lambda s: s.encode('utf-8')),
    'utf8bom': (JAPANESE, lambda s: b'\xef\xbb\xbf' + s.encode('utf-8')),
    'uni': (JAPANESE, lambda s: b'\xff\xfe' + s.encode('utf-16-le')),
    'unib': (JAPANESE, lambda s: s.encode('utf-16-le')),
    'unibe': (JAPANESE, lambda s: b'\xfe\xff' + s.encode('utf-16-be')),
    'latin': (LATIN, lambda s: s.encode('latin-1')),
    'ascii': (ASCII, lambda s: s.encode('ascii')),
}
for code, (lines, enc) in CODES.items():
    for nl, brk in NEWLINES.items():
        write('rt_%s_%s.txt' % (code, nl), enc(breaks(lines, brk)))
write('rt_japanese_internal.txt', internal(breaks(JAPANESE, '\r\n')))
write('rt_latin_internal.txt', internal(breaks(LATIN, '\r\n')))
write('rt_ascii_internal.txt', internal(breaks(ASCII, '\r\n')))
