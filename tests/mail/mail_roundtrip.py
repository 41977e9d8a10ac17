#!/usr/bin/env python3
"""Real mail for the mail folder's round trip.

gen OUT N    writes N messages (OUT/0000.eml ...) made by Python's email package: ISO-2022-JP
             subjects as folded encoded words, Shift-JIS and UTF-8 bodies, multipart with
             attachments, no Subject, a date without a time, References, status headers.
check OUT    reads OUT/manifest.txt (one line per list line: message file, record start,
             header length, body length, flag word, fields 5, 6 and 8, the source .eml, TAB
             separated) and checks each record against its source; prints "ok N" or the faults.
"""
import os
import random
import sys
from email import policy
from email.message import EmailMessage
from email.header import Header
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.mime.application import MIMEApplication
from email.mime.image import MIMEImage
from email.parser import BytesParser
from email.utils import parsedate_tz, mktime_tz, formatdate
import datetime
import time


def gen(out, n):
    rnd = random.Random(20261230)
    os.makedirs(out, exist_ok=True)
    words = ["日本語", "件名", "テスト", "メール", "会議", "資料", "確認"]
    for i in range(n):
        kind = i % 7
        subj = "".join(rnd.choice(words) for _ in range(rnd.randint(1, 12))) + " %d" % i
        if kind == 0:
            m = EmailMessage(policy=policy.SMTP)
            m.set_content("本文です。\n" * rnd.randint(1, 50), charset="utf-8", cte="base64")
        elif kind == 1:
            m = MIMEText(("シフトJISの本文 %d\n" % i) * rnd.randint(1, 30), "plain", "shift_jis", policy=policy.SMTP)
            m.replace_header("Content-Transfer-Encoding", "8bit")
            m.set_payload(((("シフトJISの本文 %d\r\n" % i) * rnd.randint(1, 30)).encode("shift_jis")).decode("ascii", "surrogateescape"))
        elif kind == 2:
            m = MIMEMultipart("mixed", policy=policy.SMTP)
            m.attach(MIMEText("添付あり\n", "plain", "utf-8", policy=policy.SMTP))
            m.attach(MIMEApplication(bytes(rnd.getrandbits(8) for _ in range(rnd.randint(100, 60000))), policy=policy.SMTP))
            m.attach(MIMEImage(b"\xff\xd8\xff\xe0" + bytes(rnd.getrandbits(8) for _ in range(2000)), "jpeg", policy=policy.SMTP))
            m.attach(MIMEText("text attachment\n" * 20, "plain", "us-ascii", policy=policy.SMTP))
        elif kind == 3:
            m = MIMEMultipart("alternative", policy=policy.SMTP)
            m.attach(MIMEText("plain part\n", "plain", "utf-8", policy=policy.SMTP))
            m.attach(MIMEText("<p>html part</p>\n", "html", "utf-8", policy=policy.SMTP))
        elif kind == 4:
            m = EmailMessage(policy=policy.SMTP)
            m.set_content("x" * rnd.choice([100, 5000, 600000]) + "\n", charset="us-ascii", cte="7bit")
        else:
            m = EmailMessage(policy=policy.SMTP)
            m.set_content("短い本文 %d\n" % i, charset="utf-8", cte="8bit")
        m["From"] = "sender%d@example.com" % (i % 13)
        m["To"] = "to%d@example.org" % i
        if kind == 6:
            m["Date"] = "5 Mar 2024"
        else:
            t = 1700000000 + rnd.randint(0, 60 * 86400)
            m["Date"] = formatdate(t, localtime=False)
        m["Message-Id"] = "<msg%d.%d@example.com>" % (i, rnd.randint(0, 10 ** 9))
        if i % 5 == 0 and i:
            m["References"] = "<msg%d.1@example.com> <msg%d.2@example.com>" % (i - 1, i - 2)
        if i % 9 == 0:
            m["x:new"] = "1"
        if i % 11 == 0:
            m["x:sent"] = "1"
        data = m.as_bytes(policy=policy.SMTP)
        if kind != 5:
            # Folded encoded words of ISO-2022-JP, as Japanese mailers write them.
            enc = Header(subj, "iso-2022-jp").encode(maxlinelen=40).replace("\n", "\r\n")
            data = b"Subject: " + enc.encode("ascii") + b"\r\n" + data
        with open(os.path.join(out, "%04d.eml" % i), "wb") as f:
            f.write(data)


def first_line(raw, name):
    # The first physical line of the first header of that name, as the index keeps it.
    for line in raw.split(b"\r\n"):
        if line == b"":
            return None
        if line[:1] in (b" ", b"\t"):
            continue
        # "x:" belongs to the name of a status field.
        at = line.find(b":", 2 if line.startswith(b"x:") else 0)
        if at < 0:
            continue
        k, sep, v = line[:at], b":", line[at + 1:]
        if k.lower() == name.lower():
            return v.lstrip(b" ") if not v.startswith(b"\t") else v[1:]
    return None


def date_field(raw):
    v = first_line(raw, b"Date")
    if v is None:
        return b""
    p = parsedate_tz(v.decode("ascii"))
    if p is None:
        return b""
    if b":" not in v:
        return ("%04d/%02d/%02d" % (p[0], p[1], p[2])).encode()
    t = datetime.datetime.fromtimestamp(mktime_tz(p))
    return t.strftime("%Y/%m/%d %H:%M:%S").encode()


def flags_of(raw):
    f = 0
    for name, bit in ((b"x:new", 4), (b"x:sent", 0x20)):
        v = first_line(raw, name)
        if v is not None and v.strip() == b"1":
            f |= bit
    ct = first_line(raw, b"Content-Type") or b""
    if ct.lower().startswith(b"multipart"):
        f |= 0x400
    return f


def parse_faults(got, orig, name):
    """How the bytes got parse differently from the original message: the whole message (but
    an appended CR LF), its subject and every part's decoded payload."""
    faults = []
    a = BytesParser(policy=policy.SMTP).parsebytes(got)
    b = BytesParser(policy=policy.SMTP).parsebytes(orig)
    if a.as_bytes() not in (b.as_bytes(), b.as_bytes() + b"\r\n") or str(a["Subject"]) != str(b["Subject"]):
        faults.append("%s: parses differently" % name)
    for pa, pb in zip(a.walk(), b.walk()):
        if not pa.is_multipart() and pa.get_payload(decode=True) != pb.get_payload(decode=True):
            faults.append("%s: part differs" % name)
    return faults


def check(out):
    faults = []
    n = 0
    with open(os.path.join(out, "manifest.txt"), "rb") as f:
        rows = [l.rstrip(b"\n").split(b"\t") for l in f if l.strip()]
    for row in rows:
        path, start, hdr, body, flags, f5, f6, f8, src = row
        start, hdr, body, flags = int(start), int(hdr), int(body), int(flags)
        with open(path, "rb") as g:
            data = g.read()
        with open(src, "rb") as g:
            orig = g.read()
        rec = data[start:start + hdr + body]
        mark = 7 if rec.startswith(b"\x08<mh>\r\n") else 0
        msg = rec[mark:]
        want = orig if orig.endswith(b"\n") else orig + b"\r\n"
        if path.endswith(b".mbf"):
            want = orig
        if msg != want:
            faults.append("%s: record differs" % src.decode())
            continue
        faults += parse_faults(msg, orig, src.decode())
        sender = first_line(orig, b"From") or b""
        to = first_line(orig, b"To")
        fl = flags_of(orig)
        want5 = b"To:" + to if (fl & 0x30) and to is not None else sender
        if f5 != want5:
            faults.append("%s: field 5 %r, want %r" % (src.decode(), f5, want5))
        if f6 != date_field(orig):
            faults.append("%s: field 6 %r, want %r" % (src.decode(), f6, date_field(orig)))
        s = first_line(orig, b"Subject")
        if s is not None and s and f8 != s:
            faults.append("%s: field 8 %r, want %r" % (src.decode(), f8, s))
        if flags != fl:
            faults.append("%s: flags %x, want %x" % (src.decode(), flags, fl))
        n += 1
    if faults:
        print("\n".join(faults[:30]))
    else:
        print("ok %d" % n)


def reads(out):
    """Whole, header and body reads written by the test: the whole read is the stored record,
    header and body split it at the empty line, and it parses to the original message."""
    faults = []
    n = 0
    with open(os.path.join(out, "reads.txt"), "rb") as f:
        rows = [l.rstrip(b"\n").split(b"\t") for l in f if l.strip()]
    for whole, head, body, own, src in rows:
        parts = []
        for p in (whole, head, body, src):
            with open(p, "rb") as g:
                parts.append(g.read())
        w, h, b, orig = parts
        want = orig if own == b"1" or orig.endswith(b"\n") else orig + b"\r\n"
        if w != want:
            faults.append("%s: whole read differs" % src.decode())
            continue
        if h + b != w or not h.endswith(b"\r\n\r\n"):
            faults.append("%s: header %d and body %d do not split the message" % (src.decode(), len(h), len(b)))
        faults += parse_faults(w, orig, src.decode() + " (read)")
        n += 1
    if faults:
        print("\n".join(faults[:30]))
    else:
        print("ok %d" % n)


if __name__ == "__main__":
    if sys.argv[1] == "gen":
        gen(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "reads":
        reads(sys.argv[2])
    else:
        check(sys.argv[2])
