#!/usr/bin/env python3
"""Block trees of Markdown snippets: ours, built from the three words of every line, against
pandoc's CommonMark reader. Usage: md_tree.py KNOWN.tsv (SNIPPET.md WORDS.txt)...

WORDS.txt holds one line per text line: line code, block code and flags in hex. A tree is a
string: Q[..] block quote, L[I[..],..] list with items, H<n> heading, HR thematic break,
C:<text> code block (C nested), HTML raw block, T table, P paragraph.

KNOWN.tsv lists the snippets whose trees knowingly differ: name, our tree, pandoc's tree and the
rule. Exit status 1 on a difference missing from it or a row that no longer differs."""
import json
import subprocess
import sys

BLANK, RAWHTML, PLAIN, HTMLLAST = 0xFFFFFFFF, 10, 11, 0xFFFFFFFE


def nibbles(w):
    if w in (0, BLANK):
        return []
    out = []
    while w:
        out.append(w & 0xF)
        w >>= 4
    return out[::-1]


def sub_kind(f):
    return (f >> 9) & 0xF


def offset(f):
    return f & 0x3F


def html_value(b):
    return (b >> 24) == 0xFE or b == HTMLLAST or b == RAWHTML


class Line:
    def __init__(self, text, lc, bc, fl):
        self.text, self.lc, self.bc, self.fl = text, lc, bc, fl


def containers(line):
    """The container path of a line: ('Q') and ('I', new) for the levels 2 and 3 of its block
    code, and the leaf level. A list level starts a new item when the line's own marker of that
    depth is a list marker."""
    b = line.bc
    if b in (PLAIN,) or html_value(b):
        return [], None
    lv = nibbles(b)
    own = nibbles(line.lc) if line.lc not in (PLAIN, RAWHTML) else []
    path = []
    leaf = None
    for n in lv:
        if n == 2:
            # A quote level takes the line's quote marker past its indents.
            path.append(("Q", False))
            k = 0
            while k < len(own) and own[k] == 1:
                k += 1
            if k < len(own) and own[k] == 2:
                own.pop(k)
        elif n == 3:
            # A list level takes a marker or an indent; only a marker starts an item.
            new = bool(own) and own[0] == 3
            if own and own[0] in (1, 3):
                own.pop(0)
            path.append(("I", new))
        else:
            leaf = n
    return path, leaf


def our_tree(lines):
    # Each line becomes (path, leaf kind, payload); blocks are then grouped by path.
    items = []
    for i, l in enumerate(lines):
        if html_value(l.bc):
            items.append(("leaf", [], "HTML", None))
            continue
        if l.lc == BLANK:
            items.append(("blank", None, None, None))
            continue
        path, leaf = containers(l)
        if leaf == 4:
            s = sub_kind(l.fl)
            if 1 <= s <= 9:
                kind = "H%d" % s
            elif s == 0xF or (s == 0xE and not (i > 0 and lines[i - 1].lc != BLANK and sub_kind(lines[i - 1].fl) == 0
                                                 and containers(lines[i - 1])[1] == 4)):
                kind = "HR"
            elif s in (0xD, 0xE):
                kind = None  # a setext underline belongs to the line above
            elif s == 0xC:
                kind = None  # a reference definition makes no block
            else:
                nxt = lines[i + 1] if i + 1 < len(lines) else None
                ns = sub_kind(nxt.fl) if nxt else 0
                kind = "H1" if ns == 0xD else "H2" if ns == 0xE else "P"
            items.append(("leaf", path, kind, None))
        elif leaf == 1:
            items.append(("leaf", path, "T", None))
        elif leaf == 6:
            items.append(("leaf", path, "CODE", l.text[offset(l.fl):]))
        elif leaf == 7:
            opening = l.lc == 7 and not (i > 0 and containers(lines[i - 1])[1] == 7)
            items.append(("leaf", path, "FENCE", None if opening else l.text))
        elif l.lc == 7 and l.bc == PLAIN:
            items.append(("leaf", path, "FENCEEND", None))
        else:
            items.append(("leaf", path, "P", None))

    # Fold the items into nested blocks.
    def build(seq, depth):
        out = []
        i = 0
        while i < len(seq):
            tag, path, kind, payload = seq[i]
            if tag == "blank":
                out.append(("blank",))
                i += 1
                continue
            if len(path) > depth:
                c = path[depth][0]
                j = i
                group = []
                while j < len(seq):
                    t2, p2, _, _ = seq[j]
                    if t2 == "blank":
                        # A blank line stays inside when the container goes on after it.
                        k = j
                        while k < len(seq) and seq[k][0] == "blank":
                            k += 1
                        if k < len(seq) and len(seq[k][1]) > depth and seq[k][1][depth][0] == c:
                            group.extend(seq[j:k])
                            j = k
                            continue
                        break
                    if len(p2) <= depth or p2[depth][0] != c:
                        break
                    group.append(seq[j])
                    j += 1
                if c == "Q":
                    out.append(("Q", build(group, depth + 1)))
                else:
                    itemsl = []
                    for g in group:
                        if g[0] != "blank" and g[1][depth][1] or not itemsl:
                            itemsl.append([])
                        itemsl[-1].append(g)
                    out.append(("L", [build(it, depth + 1) for it in itemsl]))
                i = j
                continue
            out.append(("leaf", kind, payload))
            i += 1
        return out

    def render(blocks, nested):
        parts = []
        prev = None
        code = None
        for b in blocks:
            if b[0] == "blank":
                if code is not None and code[0] == "FENCE":
                    code[1].append("")
                    continue
                prev = None
                if code is not None and code[0] == "CODE":
                    parts.append(code_str(code, nested))
                    code = None
                continue
            if b[0] == "Q":
                parts.append("Q[%s]" % render(b[1], True))
                prev = None
                continue
            if b[0] == "L":
                parts.append("L[%s]" % ",".join("I[%s]" % render(it, True) for it in b[1]))
                prev = None
                continue
            kind, payload = b[1], b[2]
            if kind is None:
                continue
            if kind == "FENCE":
                if payload is None and code is None:
                    code = ["FENCE", []]
                elif code is not None:
                    code[1].append(payload)
                continue
            if kind == "FENCEEND":
                if code is not None:
                    parts.append(code_str(code, nested))
                    code = None
                prev = None
                continue
            if kind == "CODE":
                if code is None:
                    code = ["CODE", []]
                code[1].append(payload)
                continue
            if code is not None:
                parts.append(code_str(code, nested))
                code = None
            if kind in ("P", "HTML", "T") and prev == kind:
                continue
            parts.append(kind)
            prev = kind
        if code is not None:
            parts.append(code_str(code, nested))
        return ",".join(parts)

    return render(build(items, 0), False)


def code_str(code, nested):
    return "C" if nested else "C:" + "\\n".join(code[1]).rstrip("\\n")


def pandoc_tree(path):
    out = subprocess.run(["pandoc", "-f", "commonmark+pipe_tables", "-t", "json", path], check=True,
                         capture_output=True, text=True).stdout
    doc = json.loads(out)

    def render(blocks, nested):
        parts = []
        for b in blocks:
            t, c = b["t"], b.get("c")
            if t == "BlockQuote":
                parts.append("Q[%s]" % render(c, True))
            elif t in ("BulletList", "OrderedList"):
                its = c if t == "BulletList" else c[1]
                parts.append("L[%s]" % ",".join("I[%s]" % render(it, True) for it in its))
            elif t == "Header":
                parts.append("H%d" % c[0])
            elif t == "HorizontalRule":
                parts.append("HR")
            elif t == "CodeBlock":
                parts.append("C" if nested else "C:" + c[1].rstrip("\n").replace("\n", "\\n"))
            elif t == "RawBlock":
                parts.append("HTML")
            elif t == "Table":
                parts.append("T")
            elif t in ("Para", "Plain"):
                parts.append("P")
            else:
                parts.append(t)
        return ",".join(parts)

    return render(doc["blocks"], False)


def main():
    known = {}
    with open(sys.argv[1], encoding="utf-8") as f:
        for row in f:
            if row.startswith("#") or not row.strip():
                continue
            name, ours, theirs, rule = row.rstrip("\n").split("\t")
            known[name] = (ours, theirs, rule)
    bad = 0
    args = sys.argv[2:]
    for k in range(0, len(args), 2):
        md, words = args[k], args[k + 1]
        name = md.rsplit("/", 1)[-1][:-3]
        with open(md, encoding="utf-8") as f:
            texts = f.read().split("\n")
        with open(words) as f:
            rows = [r.split() for r in f.read().splitlines()]
        lines = [Line(texts[i] if i < len(texts) else "", int(r[0], 16), int(r[1], 16), int(r[2], 16))
                 for i, r in enumerate(rows)]
        ours, theirs = our_tree(lines), pandoc_tree(md)
        if ours == theirs:
            if name in known:
                print("%s: no longer differs (%s)" % (name, ours))
                bad = 1
            continue
        if known.get(name, (None, None))[:2] != (ours, theirs):
            print("%s: ours %s, pandoc %s" % (name, ours, theirs))
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
