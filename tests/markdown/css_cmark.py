#!/usr/bin/env python3
"""The element path of every line against cmark's block elements.

  css_cmark.py KNOWN.tsv (SNIPPET.md OURS.txt)...

OURS.txt holds one line per text line: the element path our walk keeps for it, "/"-separated.
cmark --sourcepos renders the snippet; html5lib reads the output, and a line's chain is the
block elements whose source positions cover it, outermost first. Lines blank in the snippet
are not compared. A differing line is explained by kinds of difference by design:
  loose      our list items keep their "p" on lines cmark leaves outside it (or the reverse)
  underline  a setext underline line: cmark counts it to the heading
  fence      a closing fence line: cmark counts it to the code block
  table      a table row: tables are an extension CommonMark lacks
  block      any difference in a snippet whose block tree knowingly differs from CommonMark
             (known-diffs.tsv beside KNOWN.tsv, the block-structure test's table)
KNOWN.tsv lists snippet file name, kind and reason. Exit status 1 on a difference no kind
explains, a kind missing from the table, or a row no longer met."""
import os
import subprocess
import sys

import html5lib

BLOCKS = {"blockquote", "ul", "ol", "li", "p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "table", "dl", "dt", "dd", "div"}


def chains(md_path, nlines):
    html = subprocess.run(["cmark", "--sourcepos", md_path], capture_output=True, check=True).stdout.decode("utf-8")
    doc = html5lib.parse(html, namespaceHTMLElements=False)
    out = [[] for _ in range(nlines + 1)]

    def walk(el):
        for c in el:
            if not isinstance(c.tag, str):
                continue
            pos = c.get("data-sourcepos")
            if c.tag in BLOCKS and pos:
                a, b = pos.split("-")
                l1, l2 = int(a.split(":")[0]), int(b.split(":")[0])
                if b.split(":")[1] == "0":  # ends before the first column: the line before
                    l2 -= 1
                for n in range(l1, min(l2, nlines) + 1):
                    out[n].append(c.tag)
            walk(c)

    walk(doc)
    return out


def explain(src_line, next_line, ours, theirs):
    kinds = set()
    o, t = list(ours), list(theirs)
    if o == t:
        return kinds
    strip = lambda c: [x for i, x in enumerate(c) if not (x == "p" and i > 0 and c[i - 1] == "li")]
    if strip(o) == strip(t):
        return {"loose"}
    s = src_line.strip()
    if s and set(s) <= {"=", "-", " "} and t and t[-1].startswith("h") and not o:
        return {"underline"}
    if (s.startswith("```") or s.startswith("~~~")) and t and t[-1] == "pre" and strip(o) == strip(t[:-1]):
        return {"fence"}
    if o == ["table"] and t == ["p"]:
        return {"table"}
    return None


def main():
    known = {}
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, kind, reason = line.rstrip("\n").split("\t")
                known[(name, kind)] = reason
    block = set()
    with open(os.path.join(os.path.dirname(sys.argv[1]), "known-diffs.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                block.add(line.split("\t")[0] + ".md")
    bad, seen, names = [], set(), set()
    args = sys.argv[2:]
    for i in range(0, len(args), 2):
        md, mine = args[i], args[i + 1]
        name = os.path.basename(md)
        names.add(name)
        with open(md, encoding="utf-8") as f:
            src = f.read().split("\n")
        with open(mine, encoding="utf-8") as f:
            ours = [l.rstrip("\n") for l in f]
        theirs = chains(md, len(ours))
        for n, path in enumerate(ours, start=1):
            line = src[n - 1] if n - 1 < len(src) else ""
            if not line.strip():
                continue
            o = [x for x in path.split("/") if x]
            kinds = explain(line, src[n] if n < len(src) else "", o, theirs[n])
            if kinds is None and name in block:
                kinds = {"block"}
            if kinds is None:
                bad.append("%s line %d %r: ours %s, cmark %s" % (name, n, line, "/".join(o), "/".join(theirs[n])))
                continue
            for k in kinds:
                seen.add((name, k))
                if (name, k) not in known:
                    bad.append("%s line %d: a difference of kind %s is not in the table" % (name, n, k))
    for k in known:
        if k[0] in names and k not in seen:
            bad.append("no longer met: %s %s" % k)
    print("\n".join(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
