#!/usr/bin/python3
"""What an independent HTML parser (html5lib) and CommonMark reader (pandoc) see in a page.

  html5check.py errors FILE      the parse error codes, sorted, one per line
  html5check.py bodytext FILE    the body's text without scripts, styles, selects and blanks
  html5check.py headings FILE    each h1-h6's text without blanks, one per line
  html5check.py mdheadings FILE  each heading pandoc's CommonMark reader finds, the same way
  html5check.py textof FILE      the file's characters without blanks
  html5check.py markup FILE      each element name and name@attribute in the page, sorted
Files are UTF-8.
"""
import json
import re
import subprocess
import sys

BLANK = re.compile(r"\s+")


def load(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def tree(text):
    import html5lib
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    doc = parser.parse(text)
    return parser, doc


def text_of(el, skip=("script", "style", "select", "head", "title")):
    out = []

    def walk(e):
        tag = e.tag if isinstance(e.tag, str) else ""
        if tag in skip:
            if e.tail:
                out.append(e.tail)
            return
        if e.text and isinstance(e.tag, str):
            out.append(e.text)
        for c in e:
            walk(c)
        if e.tail:
            out.append(e.tail)

    for c in el:
        walk(c)
    if el.text:
        out.insert(0, el.text)
    return "".join(out)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    text = load(path)
    if mode == "errors":
        parser, _ = tree(text)
        for code in sorted({e[1] for e in parser.errors}):
            print(code)
    elif mode == "bodytext":
        _, doc = tree(text)
        body = doc.find("body")
        print(BLANK.sub("", text_of(body) if body is not None else ""))
    elif mode == "headings":
        _, doc = tree(text)
        for h in doc.iter():
            if isinstance(h.tag, str) and re.fullmatch(r"h[1-6]", h.tag):
                print(BLANK.sub("", text_of(h, skip=("script", "style"))))
    elif mode == "mdheadings":
        js = json.loads(subprocess.run(["pandoc", "-f", "commonmark", "-t", "json", path],
                                       capture_output=True, check=True).stdout)

        def inl(xs):
            s = []
            for x in xs:
                t, c = x.get("t"), x.get("c")
                if t == "Str":
                    s.append(c)
                elif t in ("Code", "Math", "RawInline"):
                    s.append(c[1] if t != "Math" else c[1])
                elif t in ("Emph", "Strong", "Strikeout", "Underline", "SmallCaps", "Superscript", "Subscript"):
                    s.append(inl(c))
                elif t in ("Link", "Image", "Span"):
                    s.append(inl(c[1]))
                elif t == "Quoted":
                    s.append(inl(c[1]))
            return "".join(s)

        def blocks(bs):
            for b in bs:
                t, c = b.get("t"), b.get("c")
                if t == "Header":
                    print(BLANK.sub("", inl(c[2])))
                elif t in ("BlockQuote",):
                    blocks(c)
                elif t == "Div":
                    blocks(c[1])
                elif t in ("BulletList",):
                    for item in c:
                        blocks(item)
                elif t == "OrderedList":
                    for item in c[1]:
                        blocks(item)

        blocks(js["blocks"])
    elif mode == "markup":
        _, doc = tree(text)
        seen = set()
        for e in doc.iter():
            if isinstance(e.tag, str):
                seen.add(e.tag)
                seen.update(e.tag + "@" + a for a in e.attrib)
        for m in sorted(seen):
            print(m)
    elif mode == "textof":
        print(BLANK.sub("", text))


main()
