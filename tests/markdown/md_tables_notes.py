#!/usr/bin/python3
"""Tables and footnotes of our pages against pandoc's CommonMark reader with pipe tables and
footnotes. Usage: md_tables_notes.py (DOC.md PAGE.html)...

Both HTML texts are parsed by html5lib. A table is compared as its header rows and body rows of
cell texts and each cell's alignment (our align attribute, pandoc's text-align style); the
footnotes as the text of each reference in document order and the text of the note it leads to
(without either back link). Texts are compared with blanks collapsed. Exit status 1 and a
report on any difference."""
import re
import subprocess
import sys

import html5lib

BLANKS = re.compile(r"\s+")


def parse(text):
    p = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    return p.parse(text)


def text_of(el, skip_back=False):
    parts = []

    def walk(e):
        if skip_back and e.tag == "a" and ("footnote-back" in (e.get("class") or "") or e.get("rev") == "footnote"):
            if e.tail:
                parts.append(e.tail)
            return
        if e.text:
            parts.append(e.text)
        for c in e:
            if isinstance(c.tag, str):
                walk(c)
            elif c.tail:
                parts.append(c.tail)
        if e.tail and e is not el:
            parts.append(e.tail)

    walk(el)
    return BLANKS.sub(" ", "".join(parts).replace("\u00a0", " ")).strip()


def align_of(cell):
    a = cell.get("align")
    if a:
        return a
    m = re.search(r"text-align:\s*(\w+)", cell.get("style") or "")
    return m.group(1) if m else ""


def tables(root):
    out = []
    for t in root.iter("table"):
        head, body = [], []
        for part in t:
            if part.tag not in ("thead", "tbody"):
                continue
            for tr in part.iter("tr"):
                row = [(text_of(c), align_of(c)) for c in tr if c.tag in ("td", "th")]
                if row:
                    (head if part.tag == "thead" else body).append(row)
        out.append({"head": head, "body": body})
    return out


def footnotes(root):
    ids = {e.get("id"): e for e in root.iter() if isinstance(e.tag, str) and e.get("id")}
    notes = []
    for a in root.iter("a"):
        href = a.get("href") or ""
        if not href.startswith("#fn") or "fnref" in href or "footnote-back" in (a.get("class") or ""):
            continue
        target = ids.get(href[1:])
        notes.append((text_of(a), text_of(target, True) if target is not None else None))
    return notes


def main():
    args = sys.argv[1:]
    bad = 0
    for md, page in zip(args[0::2], args[1::2]):
        theirs_html = subprocess.run(["pandoc", "-f", "commonmark+pipe_tables+footnotes", "-t", "html", md],
                                     capture_output=True, text=True, check=True).stdout
        with open(page, encoding="utf-8", errors="replace") as f:
            ours = parse(f.read())
        theirs = parse(theirs_html)
        for what, get in (("tables", tables), ("footnotes", footnotes)):
            a, b = get(ours), get(theirs)
            if a != b:
                bad += 1
                print("%s: %s differ\n  ours:   %s\n  pandoc: %s" % (md, what, a, b))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
