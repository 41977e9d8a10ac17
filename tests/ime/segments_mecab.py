#!/usr/bin/env python3
"""Word segments of the analysis engine against mecab with ipadic, an independent analyser.

    segments_mecab.py corpus OUT [--lines N]   write a Shift_JIS corpus: vim's tutor.ja.sjis
                                               and the Japanese man pages of manpages-ja
    segments_mecab.py check TEXT SEGS [--min 0.9]

SEGS is the engine's dump of TEXT: for every line a header "#N" (N from 0) and one line of the
segments' start and end byte offsets, comma separated. A boundary of ours counts when the
characters on both sides of it are kana or kanji; it is right when mecab has a morpheme boundary
there. Prints the share of ours that mecab confirms and the share of mecab's that we found;
exits 1 when the share is below the minimum, 77 when mecab or the corpus is missing.
"""

import glob
import gzip
import re
import shutil
import subprocess
import sys


def is_jp(ch):
    o = ord(ch)
    return (0x3041 <= o <= 0x309F or 0x30A0 <= o <= 0x30FF or 0x4E00 <= o <= 0x9FFF or ch == "々")


def corpus(out, limit):
    lines = []
    for tutor in glob.glob("/usr/share/vim/vim*/tutor/tutor.ja.sjis"):
        lines += open(tutor, "rb").read().decode("cp932", "replace").splitlines()
        break
    for page in sorted(glob.glob("/usr/share/man/ja/man*/*.gz")):
        try:
            text = gzip.open(page).read().decode("utf-8")
        except (OSError, UnicodeDecodeError):
            continue
        for raw in text.splitlines():
            if raw.startswith(".") or raw.startswith("'"):
                continue
            raw = re.sub(r"\\f[BIRP]|\\f\(..|\\[-&e(]..?|\\.", "", raw).strip()
            if raw:
                lines.append(raw)
    keep, seen = [], set()
    for ln in lines:
        if not any(is_jp(c) for c in ln) or ln in seen:
            continue
        try:
            ln.encode("cp932")
        except UnicodeEncodeError:
            continue
        seen.add(ln)
        keep.append(ln)
        if len(keep) >= limit:
            break
    if not keep:
        return 77
    with open(out, "wb") as f:
        for ln in keep:
            f.write(ln.encode("cp932") + b"\n")
    print("lines", len(keep))
    return 0


def check(text, segs, minimum):
    if not shutil.which("mecab"):
        print("mecab is missing")
        return 77
    raw = open(text, "rb").read().split(b"\n")
    ours = {}
    cur = None
    for row in open(segs, encoding="ascii").read().split("\n"):
        if row.startswith("#"):
            cur = ours.setdefault(int(row[1:]), set())
        elif row and cur is not None:
            cur.update(int(x) for x in row.split(",") if x)
    lines = [b.decode("cp932") for b in raw]
    out = subprocess.run(["mecab"], input="\n".join(lines).encode("utf-8") + b"\n", stdout=subprocess.PIPE,
                         check=True).stdout.decode("utf-8")
    morphs, cur = [], []
    for row in out.split("\n"):
        if row == "EOS":
            morphs.append(cur)
            cur = []
        elif row:
            cur.append(row.split("\t", 1)[0])
    agree = total = found = theirs = 0
    for n, line in enumerate(lines):
        if n >= len(morphs):
            break
        # Byte offsets to character indices.
        at, index = 0, {}
        for i, ch in enumerate(line):
            index[at] = i
            at += len(ch.encode("cp932"))
        index[at] = len(line)
        mine = {index[b] for b in ours.get(n, ()) if b in index}
        mb, pos = set(), 0
        for m in morphs[n]:
            k = line.find(m, pos)
            if k < 0:
                break
            mb.add(k)
            mb.add(k + len(m))
            pos = k + len(m)
        inside = lambda p: 0 < p < len(line) and is_jp(line[p - 1]) and is_jp(line[p])
        for p in mine:
            if inside(p):
                total += 1
                agree += p in mb
        for p in mb:
            if inside(p):
                theirs += 1
                found += p in mine
    share = agree / total if total else 0.0
    recall = found / theirs if theirs else 0.0
    print("boundaries %d, confirmed by mecab %.1f %%, mecab's found %.1f %%" % (total, share * 100, recall * 100))
    return 0 if share >= minimum else 1


def main(argv):
    if len(argv) >= 3 and argv[1] == "corpus":
        limit = int(argv[4]) if len(argv) > 4 and argv[3] == "--lines" else 3000
        return corpus(argv[2], limit)
    if len(argv) >= 4 and argv[1] == "check":
        minimum = float(argv[5]) if len(argv) > 5 and argv[4] == "--min" else 0.9
        return check(argv[2], argv[3], minimum)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
