# Reads the arms of box-drawing characters from their Unicode names, independently of the
# editor's table. Arguments: character codes in hexadecimal, as the internal code writes them
# (two Shift-JIS bytes, or the three bytes of the extended form). Prints per code:
# "code down right left", weights 0 none, 1 light, 2 heavy. The up arm is not printed: the
# table model draws it from the line above.
import sys
import unicodedata

WEIGHTS = {"LIGHT": 1, "HEAVY": 2}


def char_of(code):
    if code > 0xFFFF:
        lead, b1, b2 = code >> 16, (code >> 8) & 0xFF, code & 0xFF
        u = (b1 - 0x40) * 188 + (b2 - 0x40) + (0x8000 if lead == 0xA0 else 0)
        return chr(u)
    return bytes([code >> 8, code & 0xFF]).decode("cp932")


def arms(name):
    prefix = "BOX DRAWINGS "
    if not name.startswith(prefix):
        return None
    parts = name[len(prefix):].split(" AND ")
    # "LIGHT DOWN AND RIGHT": a leading weight holds for every part without one of its own.
    first = parts[0].split()
    default = 0
    if first[0] in WEIGHTS:
        default = WEIGHTS[first[0]]
        parts[0] = " ".join(first[1:])
    d = {"UP": 0, "DOWN": 0, "LEFT": 0, "RIGHT": 0}
    for part in parts:
        words = part.split()
        weight = next((WEIGHTS[w] for w in words if w in WEIGHTS), default)
        for w in words:
            if w == "VERTICAL":
                d["UP"] = d["DOWN"] = weight
            elif w == "HORIZONTAL":
                d["LEFT"] = d["RIGHT"] = weight
            elif w in d:
                d[w] = weight
    return d["DOWN"], d["RIGHT"], d["LEFT"]


for arg in sys.argv[1:]:
    code = int(arg, 16)
    a = arms(unicodedata.name(char_of(code), ""))
    print("%X" % code, *(a if a else ("none",)))
