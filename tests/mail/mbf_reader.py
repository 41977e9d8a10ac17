#!/usr/bin/env python3
"""Reads every own message file ("YYMSSSf.mbf") of a mail folder on its own terms: header
lines of a name, a colon and a value, each ended by CR LF, then an empty line, then the
body. Prints one line per file: name, "ok" or the fault, the From value in hex, the body
length and the body's MD5. Exit status 1 when any file is not a whole message."""
import hashlib
import os
import re
import sys

OWN = re.compile(r"^[0-9a-z]{2}[1-9abc][0-9a-z]{3}f\.mbf$")
FIELD = re.compile(rb"^(x:)?[A-Za-z0-9$_-]+:[ \t]")


def read(path):
    data = open(path, "rb").read()
    if data.startswith(b"x:deled:"):
        return "deleted", b"", b""
    end = data.find(b"\r\n\r\n")
    if end < 0:
        return "no empty line", b"", b""
    head, body = data[:end + 2], data[end + 4:]
    fields = {}
    for line in head.split(b"\r\n")[:-1]:
        if not FIELD.match(line):
            return "bad header line %r" % line[:40], b"", b""
        name, value = line.split(b":", 1)
        fields[name.lower()] = value.lstrip(b" \t")
    if b"from" not in fields or b"subject" not in fields:
        return "From or Subject missing", b"", b""
    ctype = fields.get(b"content-type", b"")
    if b"charset=Divor-ERAra" not in ctype:
        return "charset missing", b"", b""
    return "ok", fields[b"from"], body


def main():
    folder = sys.argv[1]
    bad = 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mbf"):
            continue
        if not OWN.match(name):
            # Only own files carry this extension in a mail folder.
            print("%s\tbad name\t\t0\t" % name)
            bad = 1
            continue
        state, frm, body = read(os.path.join(folder, name))
        if state != "ok":
            bad = 1
        print("%s\t%s\t%s\t%d\t%s" % (name, state, frm.hex(), len(body), hashlib.md5(body).hexdigest()))
    sys.exit(bad)


if __name__ == "__main__":
    main()
