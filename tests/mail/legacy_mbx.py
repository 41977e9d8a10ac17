#!/usr/bin/env python3
"""Legacy single-file mailboxes for the import test, and checks of what the import stored.

  legacy_mbx.py write DIR        writes DIR/old.mbx and DIR/old.cfg and prints the model:
                                 one line per message to be stored: subject, then the header
                                 integers the status gives, as name=value
  legacy_mbx.py check FILE...    parses each stored message with the email package and prints
                                 subject, the status integers found and, for a JPEG part, the
                                 MD5 of its decoded bytes
"""
import base64
import hashlib
import struct
import sys
from email import policy
from email.parser import BytesParser

MARK = b"\x08<mh>\r\n"
JPEG = bytes([0xFF, 0xD8, 0xFF, 0xE0]) + bytes(range(256)) * 3 + bytes([0xFF, 0xD9])
STATUS_NAMES = ["x:send", "x:recv", "x:done", "x:task", "x:sent", "x:new", "x:edate", "x:tdate", "x:cdate",
                "x:dateo", "x:decod", "x:reado", "x:recvd"]


def dos(y, mo, d, h, mi, s):
    return struct.pack("<HH", ((y - 1980) << 9) | (mo << 5) | d, (h << 11) | (mi << 5) | (s // 2))


def block(flag, t1=b"\0\0\0\0", t2=b"\0\0\0\0", t4=b"\0\0\0\0"):
    b = struct.pack("<H", 7) + bytes([flag]) + t1 + t2 + b"\0\0\0\0" + b"\0" + t4 + b"\0\0\0\0"
    assert len(b) == 24
    return base64.b64encode(b)


def packed(y, mo, d, h, mi, s):
    return ((y - 2000) << 25) | ((mo - 1) << 21) | ((d - 1) << 16) | (h << 11) | (mi << 5) | (s // 2)


def record(status, subject, body, extra=b"", ctype=b"text/plain"):
    head = b""
    if status is not None:
        head += b": " + status + b"\r\n"
    head += b"Subject: " + subject + b"\r\nFrom: a@example.jp\r\nDate: Mon, 4 Mar 2024 10:00:00 +0900\r\n"
    head += b"Content-Type: " + ctype + b"\r\n" + extra
    return MARK + head + b"\r\n" + body


def write(d):
    recs, model = [], []
    recs.append(record(b"Dx00001", b"gone", b"deleted\r\n"))
    recs.append(record(b"Lx00042", b"short", b"len7\r\n"))
    model.append(("short", {"x:recv": 1, "x:edate": 0, "x:tdate": 0, "x:cdate": 0}))
    recs.append(record(b"Nx" + block(0x04), b"blocked", b"not stored\r\n"))
    t1, t2, t4 = dos(2024, 3, 4, 10, 0, 0), dos(2024, 3, 5, 11, 30, 20), dos(2024, 2, 1, 8, 0, 0)
    jpeg = base64.b64encode(JPEG)
    jpeg = b"\r\n".join(jpeg[i:i + 76] for i in range(0, len(jpeg), 76))
    multi = (b"--XX\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x1b$B$3$s$K$A$O\x1b(B\r\n"
             b"--XX\r\nContent-Type: image/jpeg; name=\"p.jpg\"\r\nContent-Transfer-Encoding: base64\r\n"
             b"Content-Disposition: attachment; filename=\"p.jpg\"\r\n\r\n" + jpeg + b"\r\n--XX--\r\n")
    recs.append(record(b"Wx" + block(0x02 | 0x10 | 0x20 | 0x01 | 0x40, t1, t2, t4),
                       b"=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", multi, ctype=b"multipart/mixed; boundary=\"XX\""))
    model.append(("\u65e5\u672c\u8a9e", {"x:send": 1, "x:task": 1, "x:reado": 1, "x:dateo": 1, "x:decod": 1,
                                        "x:recvd": 1, "x:edate": packed(2024, 3, 4, 10, 0, 0),
                                        "x:tdate": packed(2024, 3, 5, 11, 30, 20),
                                        "x:cdate": packed(2024, 2, 1, 8, 0, 0)}))
    recs.append(record(b"Sx00007", b"viz", b"..Title\r\nline\r\n", extra=b"x:VIZ-Display: 1\r\nx:mbx: 9\r\n"))
    model.append(("viz", {"x:done": 1, "x:edate": 0, "x:tdate": 0, "x:cdate": 0}))
    recs.append(record(None, b"nostatus", b"plain\r\n"))
    model.append(("nostatus", {}))
    open(d + "/old.mbx", "wb").write(b"".join(recs))
    open(d + "/old.cfg", "wb").write(b"Subject: Old box\r\nMessage-Id: <abc>\r\n\r\n")
    for subj, ints in model:
        print(subj + "".join("\t%s=%d" % (k, v) for k, v in sorted(ints.items())))


def subject(data):
    """The Subject as the store keeps it: in the internal code (Shift_JIS), its encoded words
    decoded by the import (one left raw does not match the model)."""
    for raw in data[:data.find(b"\r\n\r\n")].split(b"\r\n"):
        if raw.lower().startswith(b"subject:"):
            return raw[8:].strip().decode("cp932")
    return ""


def check(paths):
    for p in paths:
        data = open(p, "rb").read()
        msg = BytesParser(policy=policy.default).parsebytes(data)
        ints = {}
        # The private "x:name:" lines read as a header "x" to the email package.
        for raw in data[:data.find(b"\r\n\r\n")].split(b"\r\n"):
            name, _, value = raw.partition(b": ")
            if name.decode("latin-1").lower() in STATUS_NAMES:
                ints[name.decode("latin-1").lower()] = int(value)
        line = subject(data) + "".join("\t%s=%d" % (k, v) for k, v in sorted(ints.items()))
        for part in msg.walk():
            if part.get_content_type() == "image/jpeg":
                line += "\tjpeg=" + hashlib.md5(part.get_payload(decode=True)).hexdigest()
            if "VIZ" in str(part.get("x:VIZ-Display", "")):
                line += "\tviz-left"
        if msg.get_content_type() == "text/html":
            line += "\thtml"
        print(line)
    print("jpeg=" + hashlib.md5(JPEG).hexdigest())


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        check(sys.argv[2:])
