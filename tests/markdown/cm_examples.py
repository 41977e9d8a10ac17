#!/usr/bin/python3
"""The CommonMark examples against our HTML output, compared as html5lib trees.

  cm_examples.py extract EXAMPLES.json DIR         each example's Markdown as DIR/NNN.md (UTF-8)
  cm_examples.py compare EXAMPLES.json DIR KNOWN   our pages DIR/NNN.html against the examples' HTML
  cm_examples.py table EXAMPLES.json DIR KNOWN     the differing examples as table rows (rules kept)

Our page's "markdown-content" division and the example's HTML are parsed by html5lib and
normalised the same way before they are compared:
  - anchors with neither an address nor content go (our heading and line anchors);
  - a "code" element that is a "pre" element's only child is unwrapped (we write "pre" alone);
  - the class, align and start attributes go (our table cells and lists carry them);
  - outside "pre", runs of blanks become one space and blanks at element edges go; inside
    "pre" the text is kept except for the last line break.
An example that DIR/NNN.skip names was not run (the reason is its text).

KNOWN lists each example that knowingly differs: number, section and the rule that makes our
output. compare exits 1 on a difference missing from it, a row whose example no longer differs
and a row for an example that does not exist."""
import json
import os
import re
import sys

import html5lib

DROP_ATTRS = {"class", "align", "start"}
BLOCKS = {"p", "li", "ul", "ol", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6", "div", "table",
          "thead", "tbody", "tr", "th", "td", "hr", "dl", "dt", "dd", "body", "html"}
BLANKS = re.compile(r"[ \t\r\n]+")


def parse(text):
    p = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    return p.parse(text)


def content_of(page):
    doc = parse(page)
    for el in doc.iter():
        if el.tag == "div" and "markdown-content" in (el.get("class") or "").split():
            return el
    return None


def body_of(html):
    doc = parse("<!DOCTYPE html><html><body>" + html + "</body></html>")
    return doc.find("body")


def norm(el, in_pre=False):
    """The element's children as a canonical string."""
    out = []
    text = el.text or ""

    def add_text(t):
        if not t:
            return
        out.append(("T", t))

    add_text(text)
    for c in list(el):
        if not isinstance(c.tag, str):  # comments
            add_text(c.tail)
            continue
        tag, tail = c.tag, c.tail
        attrs = {k: v for k, v in c.attrib.items() if k not in DROP_ATTRS}
        if tag == "a" and "href" not in attrs and not (c.text or "").strip() and len(c) == 0:
            add_text(c.tail)
            continue
        if tag == "pre" and len(c) == 1 and c[0].tag == "code" and not (c.text or "").strip() \
                and not (c[0].tail or "").strip():
            inner = c[0]
            c = type(c)("pre")
            c.text = inner.text
            for g in list(inner):
                c.append(g)
        pre = in_pre or tag == "pre"
        body = norm(c, pre)
        if tag == "pre":
            body = re.sub(r"\n$", "", body)
        a = "".join(' %s="%s"' % (k, attrs[k]) for k in sorted(attrs))
        out.append(("E", "<%s%s>%s</%s>" % (tag, a, body, tag), tag))
        add_text(tail)
    s = []
    for i, item in enumerate(out):
        if item[0] == "E":
            s.append(item[1])
            continue
        t = item[1]
        if not in_pre:
            t = BLANKS.sub(" ", t)
            prev_block = i == 0 or (out[i - 1][0] == "E" and out[i - 1][2] in BLOCKS)
            next_block = i == len(out) - 1 or (out[i + 1][0] == "E" and out[i + 1][2] in BLOCKS)
            if prev_block:
                t = t.lstrip(" ")
            if next_block:
                t = t.rstrip(" ")
        s.append(t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"))
    return "".join(s)


def load_examples(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def load_known(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            rows[int(parts[0])] = parts
    return rows


def results(examples, d):
    """(example, section, ours, theirs) of each run example, and the skipped ones."""
    got, skipped = [], []
    for ex in examples:
        n = ex["example"]
        base = os.path.join(d, "%03d" % n)
        if os.path.exists(base + ".skip"):
            skipped.append(n)
            continue
        with open(base + ".html", encoding="utf-8", errors="replace") as f:
            page = f.read()
        el = content_of(page)
        ours = norm(el) if el is not None else "(no markdown-content division)"
        got.append((n, ex["section"], ours, norm(body_of(ex["html"]))))
    return got, skipped


def main():
    mode, examples = sys.argv[1], load_examples(sys.argv[2])
    d = sys.argv[3]
    if mode == "extract":
        os.makedirs(d, exist_ok=True)
        for ex in examples:
            with open(os.path.join(d, "%03d.md" % ex["example"]), "w", encoding="utf-8") as f:
                f.write(ex["markdown"])
        return 0
    known = load_known(sys.argv[4])
    got, skipped = results(examples, d)
    if mode == "table":
        for n, sec, ours, theirs in got:
            if ours != theirs:
                rule = known[n][2] if n in known and len(known[n]) > 2 else ""
                print("%d\t%s\t%s" % (n, sec, rule))
        return 0
    bad = 0
    numbers = {ex["example"] for ex in examples}
    for n, sec, ours, theirs in got:
        if ours != theirs and n not in known:
            bad += 1
            print("example %d (%s) differs and is not listed:\n  ours:   %s\n  theirs: %s" % (n, sec, ours, theirs))
        elif ours == theirs and n in known:
            bad += 1
            print("example %d (%s) is listed but no longer differs" % (n, sec))
    for n in sorted(set(known) - numbers):
        bad += 1
        print("row %d names no example" % n)
    same = sum(1 for g in got if g[2] == g[3])
    print("%d examples: %d the same, %d listed as differing, %d skipped (%s)" %
          (len(examples), same, len(got) - same, len(skipped), " ".join(map(str, skipped))))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
