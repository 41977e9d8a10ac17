# Writes a multipart message (plain text, HTML, a base64 PNG and an octet-stream "x.png") to
# argv[1], and for each of its parts a line "maintype height hex-of-raw-body" to argv[2]
# (height: the PNG's, else 0).
import struct, sys, zlib
from email.mime.application import MIMEApplication
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText


def png(w, h):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes([(x * 40 + y * 7) & 255, 90, 200]) * 1 + b"\x10\x20\x30" * (w - 1) for y in range(h) for x in [0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


m = MIMEMultipart()
m["Subject"] = "parts"
m["From"] = "a@example.com"
parts = [(MIMEText("plain line 1\nplain line 2\n", "plain"), 0),
         (MIMEText("<p>html</p>\n", "html"), 0),
         (MIMEImage(png(9, 37), "png"), 37)]
a = MIMEApplication(png(5, 23), "octet-stream")
a.add_header("Content-Disposition", "attachment", filename="x.png")
parts.append((a, 23))
for p, _ in parts:
    m.attach(p)
open(sys.argv[1], "w", newline="\n").write(m.as_string())
with open(sys.argv[2], "w") as out:
    for p, h in parts:
        out.write("%s %d %s\n" % (p.get_content_maintype(), h, p.get_payload().encode().hex()))
