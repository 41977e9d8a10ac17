#!/usr/bin/env python3
"""An independent model of the clip history file "clip.ts".

Reads a list of operations, one a line, and writes the file bytes expected after each step
into OUTDIR/step-N.bin (N from 0), and the bytes each read gives into OUTDIR/got-N.bin.

  add CHAR LEN EOL STREAM   the content is CHAR (a byte value) LEN times, then CR LF when EOL
  pop                       take the newest entry and remove it
  peek                      take the newest entry and keep it

The format: each entry is its content, CR LF when the content does not end with LF, then an
optional kind letter, the decimal length of content plus that CR LF, CR LF. An entry whose
range is over 40,000 bytes replaces the file; when the file plus the range would pass 70,000
bytes, the file is first cut back to its oldest entries that end at or below a third of it.
"""
import sys

ENTRY_MAX = 40000
FILE_MAX = 70000


def entries_of(data):
    """The entries of a well-formed file as (start, end, kind) with end the trailer start."""
    out = []
    pos = len(data)
    while pos > 0:
        t_end = pos - 2
        assert data[t_end:pos] == b"\r\n"
        ts = data.rfind(b"\n", 0, t_end) + 1
        trailer = data[ts:t_end]
        kind = b""
        if trailer[:1] in (b"R", b"C", b"B"):
            kind, trailer = trailer[:1], trailer[1:]
        length = int(trailer)
        out.append((ts - length, ts, kind))
        pos = ts - length
    out.reverse()
    return out


def add(data, content, stream):
    rng = len(content)
    kind = b""
    if not content.endswith(b"\n"):
        content += b"\r\n"
        kind = b"R"
    elif stream:
        kind = b"C"
    size = len(data)
    if rng > ENTRY_MAX:
        data = b""
    elif size + rng > FILE_MAX:
        keep = 0
        for start, end, k in entries_of(data):
            trailer_end = data.index(b"\n", end) + 1
            if trailer_end * 3 <= size:
                keep = trailer_end
            else:
                break
        data = data[:keep]
    return data + content + kind + str(len(content)).encode() + b"\r\n"


def take(data, pop):
    ents = entries_of(data)
    if not ents:
        return data, None
    start, end, kind = ents[-1]
    got = data[start:end]
    if kind == b"R":
        got = got[:-2]
    return (data[:start] if pop else data), got


def main():
    ops_path, outdir = sys.argv[1], sys.argv[2]
    data = b""
    with open(ops_path) as f:
        for n, line in enumerate(f):
            w = line.split()
            got = None
            if w[0] == "add":
                content = bytes([int(w[1])]) * int(w[2]) + (b"\r\n" if w[3] == "1" else b"")
                data = add(data, content, w[4] == "1")
            else:
                data, got = take(data, w[0] == "pop")
            with open(f"{outdir}/step-{n}.bin", "wb") as o:
                o.write(data)
            with open(f"{outdir}/got-{n}.bin", "wb") as o:
                o.write(got if got is not None else b"<none>")


if __name__ == "__main__":
    main()
