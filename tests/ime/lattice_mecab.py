#!/usr/bin/env python3
"""The lattice of the analysis engine against mecab with ipadic, an independent analyser.

    lattice_mecab.py TEXT LATTICE [--min 0.95]

TEXT is a Shift_JIS text; LATTICE is the engine's dump of it: for every line a header
"#N" (N from 0), then one line "start:end,end,..." per source byte offset in that line where
edges start, the ends being source byte offsets too. For every noun, verb or adjective
morpheme of mecab that begins with a kanji, the engine must have an edge from its start to
its end, or to the end of the particle or auxiliary right after it (an irrealis stem has no
edge of its own; ipadic's bound verbs count as auxiliaries). Prints the misses and the share found; exits 1 below the minimum, 77 when
mecab is missing.
"""

import argparse
import shutil
import subprocess
import sys

CONTENT = ("名詞", "動詞", "形容詞")
BOUND = ("助詞", "助動詞")


def is_kanji(ch):
    return ch == "々" or "\u4e00" <= ch <= "\u9fff" or "\u3400" <= ch <= "\u4dbf" or "\uf900" <= ch <= "\ufaff"


def read_lattice(path):
    lines = {}
    cur = None
    with open(path, encoding="ascii") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if raw.startswith("#"):
                cur = lines.setdefault(int(raw[1:]), {})
            elif raw and cur is not None:
                start, ends = raw.split(":", 1)
                cur[int(start)] = {int(e) for e in ends.split(",") if e}
    return lines


def morphemes(text_lines):
    """mecab's morphemes of each line: (surface, part of speech) lists."""
    inp = "\n".join(text_lines) + "\n"
    out = subprocess.run(["mecab"], input=inp.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    result, cur = [], []
    for row in out.decode("utf-8").split("\n"):
        if row == "EOS":
            result.append(cur)
            cur = []
        elif row:
            surface, _, feat = row.partition("\t")
            f = feat.split(",")
            cur.append((surface, f[0], f[1] if len(f) > 1 else ""))
    return result


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("text")
    ap.add_argument("lattice")
    ap.add_argument("--min", type=float, default=0.95)
    a = ap.parse_args(argv)
    if not shutil.which("mecab"):
        print("skipped: mecab is not installed (scripts/deps installs it)")
        return 77
    raw = open(a.text, "rb").read().split(b"\n")
    lines = [r[:-1] if r.endswith(b"\r") else r for r in raw]
    texts = [l.decode("cp932", errors="replace") for l in lines]
    lattice = read_lattice(a.lattice)
    morph = morphemes(texts)
    if len(morph) < len(texts):
        print("mecab gave %d lines for %d" % (len(morph), len(texts)))
        return 1
    total = found = 0
    misses = []
    for n, text in enumerate(texts):
        edges = lattice.get(n, {})
        at = 0
        spans = []  # (start byte, end byte, surface, part of speech, bound)
        for surface, pos, sub in morph[n]:
            i = text.find(surface, at)
            if i < 0:
                spans = None
                break
            s = len(text[:i].encode("cp932", errors="replace"))
            e = s + len(surface.encode("cp932", errors="replace"))
            # ipadic files the passive and causative endings (れる, せる) as bound verbs.
            bound = pos in BOUND or (pos == "動詞" and sub == "接尾")
            spans.append((s, e, surface, pos, bound))
            at = i + len(surface)
        if spans is None:
            continue
        for k, (s, e, surface, pos, _) in enumerate(spans):
            if pos not in CONTENT or not is_kanji(surface[0]):
                continue
            total += 1
            ok = {e}
            if k + 1 < len(spans) and spans[k + 1][4] and spans[k + 1][0] == e:
                ok.add(spans[k + 1][1])
            if edges.get(s, set()) & ok:
                found += 1
            else:
                nxt = spans[k + 1][2] if k + 1 < len(spans) else ""
                misses.append("line %d: %s (%s) before %s; edges from there end at %s"
                              % (n + 1, surface, pos, nxt or "the end",
                                 sorted(edges.get(s, set())) or "nothing"))
    for m in misses:
        print("miss " + m)
    share = found / total if total else 0.0
    print("found %d of %d kanji-initial content morphemes: %.1f %%" % (found, total, share * 100))
    return 0 if total and share >= a.min else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
