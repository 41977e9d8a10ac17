#!/usr/bin/env python3
"""MIME corpus for the decoder and encoder tests, written and read with the email package.

  mime_corpus.py write DIR           writes DIR/cNN.eml (policy.default messages)
  mime_corpus.py decoded ORIG DEC    compares a decoded message (internal code, Shift_JIS
                                     based) with the original: subject, text bodies (through
                                     iconv to CP932), attachment bytes; prints "ok" or faults
  mime_corpus.py encoded ORIG ENC    parses an encoded message and compares it with the
                                     original: subject, To/Cc addresses, text bodies,
                                     attachment bytes and file names; ISO-2022-JP messages
                                     must hold only 7-bit bytes; prints "ok" or faults
  mime_corpus.py composed ENC FILE.. the composed message's attachments against the files
"""
import email.utils
import os
import subprocess
import sys
from email import policy
from email.message import EmailMessage
from email.parser import BytesParser

JPEG = bytes([0xFF, 0xD8, 0xFF, 0xE0]) + bytes(range(256)) * 4 + bytes([0xFF, 0xD9])
BIN = bytes((i * 37) % 256 for i in range(700))


def to_cp932(s):
    r = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP932"], input=s.encode("utf-8"), capture_output=True)
    assert r.returncode == 0, s
    return r.stdout


def norm(b):
    return b.replace(b"\r\n", b"\n").rstrip(b"\n")


def write(d):
    msgs = []

    def base(subject, cs=None):
        m = EmailMessage(policy=policy.default)
        m["Subject"] = subject
        m["From"] = email.utils.formataddr(("\u5c71\u7530 \u592a\u90ce", "taro@example.jp"))
        m["To"] = "\"Suzuki, Hanako\" <hanako@example.jp>, jiro@example.jp"
        m["Cc"] = email.utils.formataddr(("\u4f50\u85e4", "sato@example.jp"))
        return m

    jp = "\u65e5\u672c\u8a9e\u306e\u672c\u6587\u3067\u3059\u3002\nSecond line \u6f22\u5b57\n"
    for cs, cte in [("iso-2022-jp", "7bit"), ("shift_jis", "8bit"), ("euc-jp", "8bit"), ("utf-8", "8bit"),
                    ("utf-8", "quoted-printable"), ("utf-8", "base64"), ("shift_jis", "base64"),
                    ("iso-2022-jp", "base64")]:
        m = base("\u4ef6\u540d " + cs + " " + cte + " \u30c6\u30b9\u30c8")
        m.set_content(jp, charset=cs, cte=cte)
        msgs.append(m)
    # A long subject folds into several encoded words; a Q word.
    m = base("\u9577\u3044\u4ef6\u540d\u3067\u3059" * 8)
    m.set_content("short\n")
    msgs.append(m)
    m = base("x")
    del m["Subject"]
    m["Subject"] = "=?utf-8?q?Cafe_=E6=97=A5?= and more"
    m.set_content("q word\n")
    msgs.append(m)
    # Multipart/mixed with attachments.
    m = base("\u6dfb\u4ed8\u3042\u308a")
    m.set_content(jp, charset="iso-2022-jp", cte="7bit")
    m.add_attachment(JPEG, maintype="image", subtype="jpeg", filename="photo.jpg")
    m.add_attachment(BIN, maintype="application", subtype="octet-stream", filename="data.bin")
    m.add_attachment("attached text\n".encode(), maintype="text", subtype="plain", filename="note.txt", cte="base64")
    m.add_attachment(BIN[:100], maintype="application", subtype="octet-stream",
                     filename="\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.bin")
    msgs.append(m)
    # Alternative with HTML nested in mixed.
    m = base("\u30cd\u30b9\u30c8")
    alt = EmailMessage(policy=policy.default)
    alt.set_content("plain \u7248\n", charset="utf-8")
    alt.add_alternative("<html><body><p>html \u7248</p></body></html>\n", subtype="html", charset="utf-8")
    m.make_mixed()
    m.attach(alt)
    m.add_attachment(JPEG[:300], maintype="image", subtype="jpeg", filename="small.jpg")
    msgs.append(m)
    for i, m in enumerate(msgs):
        open(os.path.join(d, "c%02d.eml" % i), "wb").write(m.as_bytes(policy=policy.default.clone(linesep="\r\n")))
    # No Content-Type at all: read as ISO-2022-JP.
    raw = (b"From: a@example.jp\r\nTo: b@example.jp\r\nSubject: plain\r\n\r\n"
           + "\u672c\u6587\u3060\u3051\n".encode("iso-2022-jp").replace(b"\n", b"\r\n"))
    open(os.path.join(d, "c%02d.eml" % len(msgs)), "wb").write(raw)


def parts(msg):
    """Text bodies and attachments of a parsed message (policy.default)."""
    texts, files = [], []
    for p in msg.walk():
        if p.is_multipart():
            continue
        fn = p.get_filename()
        if p.get_content_maintype() == "text" and not fn and p.get_content_subtype() == "plain":
            texts.append(p.get_content())
        elif fn or p.get_content_maintype() != "text":
            files.append((fn, p.get_payload(decode=True)))
    return texts, files


def original(path):
    msg = BytesParser(policy=policy.default).parsebytes(open(path, "rb").read())
    if msg.get("content-type") is None:
        body = msg.get_payload(decode=True).decode("iso-2022-jp")
        return msg, [body], []
    t, f = parts(msg)
    return msg, t, f


def decoded(orig, dec):
    faults = []
    msg, texts, files = original(orig)
    raw = open(dec, "rb").read()
    d = BytesParser(policy=policy.compat32).parsebytes(raw)
    subj = d["Subject"]
    head = raw[:raw.find(b"\r\n\r\n")]
    line = [l for l in head.split(b"\r\n") if l.startswith(b"Subject: ")][0][9:]
    if line != to_cp932(str(msg["subject"])):
        faults.append("subject %r" % line)
    got_t, got_f = [], []
    for p in d.walk():
        if p.is_multipart():
            continue
        fn = p.get_param("filename", header="content-disposition") or p.get_param("name")
        if p.get_content_maintype() == "text" and not fn and p.get_content_subtype() == "plain":
            got_t.append(p.get_payload(decode=True))
            if p.get_param("charset") != "Divor-ERAra" or p["Content-Transfer-Encoding"] != "8bit":
                faults.append("not marked")
        elif fn or p.get_content_maintype() != "text":
            got_f.append(p.get_payload(decode=True))
    want_t = [norm(to_cp932(t)) for t in texts]
    if [norm(t) for t in got_t] != want_t:
        faults.append("texts %r != %r" % (got_t, want_t))
    want_f = [b for _, b in files]
    if [b for b in got_f if b is not None] != [b for b in want_f if not b.startswith(b"attached")] and \
            [norm(b) for b in got_f] != [norm(b) for b in want_f]:
        faults.append("files %d != %d" % (len(got_f), len(want_f)))
    print("ok" if not faults else "; ".join(faults))


def encoded(orig, enc):
    faults = []
    msg, texts, files = original(orig)
    raw = open(enc, "rb").read()
    e = BytesParser(policy=policy.default).parsebytes(raw)
    if str(e["subject"]) != str(msg["subject"]):
        faults.append("subject %r != %r" % (str(e["subject"]), str(msg["subject"])))
    for h in ("to", "cc"):
        a = email.utils.getaddresses([str(x) for x in e.get_all(h, [])])
        b = email.utils.getaddresses([str(x) for x in msg.get_all(h, [])])
        if a != b:
            faults.append("%s %r != %r" % (h, a, b))
    t, f = parts(e)
    if [norm(x.encode()) for x in t] != [norm(x.encode()) for x in texts]:
        faults.append("texts %r != %r" % (t, texts))
    if [b for _, b in f] != [b for _, b in files] and [norm(b) for _, b in f] != [norm(b) for _, b in files]:
        faults.append("files")
    if [n for n, _ in f] != [n for n, _ in files]:
        faults.append("names %r != %r" % ([n for n, _ in f], [n for n, _ in files]))
    if b"ISO-2022-JP" in raw and any(c >= 0x80 for c in raw):
        faults.append("8-bit bytes")
    print("ok" if not faults else "; ".join(faults))


def composed(enc, paths):
    faults = []
    raw = open(enc, "rb").read()
    e = BytesParser(policy=policy.default).parsebytes(raw)
    t, f = parts(e)
    names = [os.path.basename(p) for p in paths]
    got = {}
    for p in e.walk():
        fn = p.get_filename()
        if fn:
            data = p.get_payload(decode=True)
            if p.get_content_maintype() == "text":
                data = p.get_content().encode("utf-8")
            got.setdefault(fn, []).append(data)
    for p, n in zip(paths, names):
        want = open(p, "rb").read()
        if n not in got or not got[n]:
            faults.append("missing " + n)
            continue
        have = got[n].pop(0)
        if norm(have) != norm(want):
            faults.append("bytes of %s" % n)
    print(str(e["subject"]))
    print(email.utils.getaddresses([str(x) for x in e.get_all("to", [])]))
    print(t[0].rstrip("\n") if t else "")
    if any(c >= 0x80 for c in raw):
        faults.append("8-bit bytes")
    print("ok" if not faults else "; ".join(faults))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2])
    elif cmd == "decoded":
        decoded(sys.argv[2], sys.argv[3])
    elif cmd == "encoded":
        encoded(sys.argv[2], sys.argv[3])
    else:
        composed(sys.argv[2], sys.argv[3:])
