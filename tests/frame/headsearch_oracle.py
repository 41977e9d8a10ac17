#!/usr/bin/env python3
"""Heading search over a folder, modelled apart from the editor: dot headings (one or more
leading dots, the title after them), exact matches ignoring ASCII case, files with the
document's extension first, binary files (a NUL in the first 4,000 bytes) skipped, every
result line once. Prints one result line per line: TAB, file name, TAB, line, TAB, path."""
import os
import sys

folder, ext, word = sys.argv[1], sys.argv[2], sys.argv[3].encode()
seen, out = set(), []
for pass_ in (0, 1):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        has = os.path.splitext(name)[1].lower() == ext.lower()
        if has != (pass_ == 0):
            continue
        data = open(path, "rb").read()
        if b"\0" in data[:4000]:
            continue
        for n, line in enumerate(data.split(b"\n"), 1):
            line = line.rstrip(b"\r")
            if not line.startswith(b"."):
                continue
            title = line.lstrip(b".")
            if title.lower() == word.lower():
                r = "\t%s\t%d\t%s" % (name, n, path)
                if r not in seen:
                    seen.add(r)
                    out.append(r)
print("\n".join(out))
