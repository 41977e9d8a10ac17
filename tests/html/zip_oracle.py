#!/usr/bin/env python3
"""The independent side of the ZIP and deflate tests: Python's zlib and zipfile.

  inflate RAW OUT        raw-inflate RAW (wbits -15) into OUT; exit 3 when RAW also
                         inflates as a zlib stream (it must carry no zlib header)
  deflate IN OUT         raw-deflate IN at level 9 into OUT
  crc FILE...            zlib.crc32 of each file, one decimal per line
  info ZIP               one JSON object per entry as zipfile reads it (its data checked
                         against the CRC), then a line {"comment": ...}
  make DIR               the tool archives of the tests, made by zipfile, into DIR
  walk FILE              the local headers from the start, one JSON object each
"""
import io
import json
import os
import struct
import sys
import zipfile
import zlib


def inflate(raw_path, out_path):
    raw = open(raw_path, 'rb').read()
    data = zlib.decompress(raw, -15)
    open(out_path, 'wb').write(data)
    try:
        zlib.decompress(raw)
    except zlib.error:
        return 0
    return 3


def deflate(in_path, out_path):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = open(in_path, 'rb').read()
    open(out_path, 'wb').write(c.compress(data) + c.flush())
    return 0


def info(path):
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            data = z.read(i)  # raises on a CRC mismatch
            print(json.dumps({
                'name': i.filename, 'method': i.compress_type, 'crc': i.CRC,
                'date_time': list(i.date_time), 'flags': i.flag_bits,
                'offset': i.header_offset, 'size': i.file_size,
                'csize': i.compress_size, 'extra': i.extra.hex(),
                'data': data.hex() if len(data) <= 4096 else None,
            }, ensure_ascii=False))
        print(json.dumps({'comment': z.comment.decode('latin-1')}))
    return 0


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek in, so it writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


TEXT = ('zipfile text, line after line\n' * 40).encode()
BLOB = bytes((i * 7919 + 13) % 251 for i in range(3000))
TIME = (2021, 6, 7, 8, 9, 10)


def entries(z, method):
    a = zipfile.ZipInfo('docs/a.txt', TIME)
    a.compress_type = method
    a.comment = b'a file comment'
    z.writestr(a, TEXT)
    b = zipfile.ZipInfo('blob.dll', TIME)
    b.compress_type = method
    z.writestr(b, BLOB)
    z.writestr(zipfile.ZipInfo('empty.dll', TIME), b'')


def make(folder):
    for method, tag in ((zipfile.ZIP_STORED, 'stored'), (zipfile.ZIP_DEFLATED, 'deflated')):
        with zipfile.ZipFile(os.path.join(folder, 'py-%s.zip' % tag), 'w') as z:
            entries(z, method)
        with zipfile.ZipFile(os.path.join(folder, 'py-%s-comment.zip' % tag), 'w') as z:
            entries(z, method)
            z.comment = b'an archive comment'
        with open(os.path.join(folder, 'py-%s-stream.zip' % tag), 'wb') as f:
            with zipfile.ZipFile(Unseekable(f), 'w') as z:
                entries(z, method)
    return 0


def walk(path):
    b = open(path, 'rb').read()
    pos = 0
    while pos + 30 <= len(b) and b[pos:pos + 4] == b'PK\x03\x04':
        (_, ver, flags, method, t, d, crc, csize, usize, nlen, xlen) = struct.unpack('<IHHHHHIIIHH', b[pos:pos + 30])
        name = b[pos + 30:pos + 30 + nlen].decode('utf-8')
        extra = b[pos + 30 + nlen:pos + 30 + nlen + xlen]
        start = pos + 30 + nlen + xlen
        raw = b[start:start + csize]
        data = zlib.decompress(raw, -15) if method == 8 else raw
        print(json.dumps({
            'name': name, 'pos': pos, 'version': ver, 'flags': flags, 'method': method,
            'crc_ok': zlib.crc32(data) == crc, 'size': usize, 'csize': csize,
            'extra': list(struct.unpack('<III', extra)) if len(extra) == 12 else extra.hex(),
            'date_time': [(d >> 9) + 1980, (d >> 5) & 15, d & 31, t >> 11, (t >> 5) & 63, (t & 31) * 2],
            'data': data.hex() if len(data) <= 4096 else None,
        }, ensure_ascii=False))
        pos = start + csize
    print(json.dumps({'end': pos, 'length': len(b)}))
    return 0


def main(argv):
    cmd = argv[1]
    if cmd == 'inflate':
        return inflate(argv[2], argv[3])
    if cmd == 'deflate':
        return deflate(argv[2], argv[3])
    if cmd == 'crc':
        for p in argv[2:]:
            print(zlib.crc32(open(p, 'rb').read()))
        return 0
    if cmd == 'info':
        return info(argv[2])
    if cmd == 'make':
        return make(argv[2])
    if cmd == 'walk':
        return walk(argv[2])
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
