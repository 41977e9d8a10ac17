#!/usr/bin/python3
"""The element tree html5lib builds for each file named: its element count, a space, and the
nesting of the body's elements as name(children...), with texts as "t". One line per file."""
import sys

import html5lib


def shape(e):
    parts = []
    if (e.text or "").strip():
        parts.append("t")
    for c in e:
        if isinstance(c.tag, str):
            parts.append(shape(c))
        if (c.tail or "").strip():
            parts.append("t")
    return "%s(%s)" % (e.tag, ",".join(parts))


for path in sys.argv[1:]:
    with open(path, encoding="utf-8", errors="replace") as f:
        doc = html5lib.parse(f.read(), treebuilder="etree", namespaceHTMLElements=False)
    body = doc.find("body")
    count = sum(1 for e in body.iter() if isinstance(e.tag, str)) - 1
    print(count, shape(body))
