#!/usr/bin/env python3
"""What a folder box lists, for the worker's stress test.

flat DIR          one line per entry: "d NAME" for folders, "f NAME" for files, folders first,
                  each group by name
search DIR WORD   one line per hit: "NAME POS LEN", WORD given in hex of its cp932 bytes;
                  positions from bytes.find on the file's bytes (CR LF line ends), each later
                  search starting one byte after the last hit
tree DIR          the folders at and below DIR, one full path a line, sorted
"""
import os
import sys


def flat(d):
    ents = list(os.scandir(d))
    dirs = sorted(e.name for e in ents if e.is_dir(follow_symlinks=True))
    files = sorted(e.name for e in ents if not e.is_dir(follow_symlinks=True))
    for n in [".."] + dirs:
        print("d " + n)
    for n in files:
        print("f " + n)


def search(d, word):
    w = bytes.fromhex(word)
    for e in sorted(os.scandir(d), key=lambda e: e.name):
        if e.is_dir():
            continue
        with open(e.path, "rb") as f:
            b = f.read()
        b = b.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\n", b"\r\n")
        at = b.find(w)
        while at >= 0:
            print("%s %d %d" % (e.name, at, len(w)))
            at = b.find(w, at + 1)


def tree(d):
    out = [d]
    for top, dirs, _ in os.walk(d):
        for n in dirs:
            out.append(os.path.join(top, n))
    for p in sorted(out):
        print(p)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "flat":
        flat(sys.argv[2])
    elif cmd == "search":
        search(sys.argv[2], sys.argv[3])
    else:
        tree(sys.argv[2])
