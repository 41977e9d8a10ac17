# Every JIS X 0208 character as python3's codecs write it: its Shift-JIS bytes, the two bytes
# iso2022_jp writes for it, and the code point code page 932 reads from those Shift-JIS bytes.
# One line each: "SJIS JIS CODEPOINT" in hex.
for row in range(0x21, 0x7F):
    for cell in range(0x21, 0x7F):
        jis = bytes([row, cell])
        try:
            ch = (b"\x1b$B" + jis + b"\x1b(B").decode("iso2022_jp")
        except UnicodeDecodeError:
            continue
        if len(ch) != 1:
            continue
        written = ch.encode("iso2022_jp")
        assert written == b"\x1b$B" + jis + b"\x1b(B"
        sjis = ch.encode("shift_jis")
        print("%s %s %04X" % (sjis.hex(), written[3:5].hex(), ord(sjis.decode("cp932"))))
