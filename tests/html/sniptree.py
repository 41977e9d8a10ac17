#!/usr/bin/python3
"""The element tree html5lib builds for an HTML fragment, one line per input line.

  sniptree.py FILE   each line of FILE parsed as a body fragment and printed as
                     name[attr=value ...](children) with text as 'text'
"""
import sys

import html5lib


def show(e):
    out = e.tag
    if e.attrib:
        out += "[" + " ".join(f"{k}={v}" for k, v in e.attrib.items()) + "]"
    parts = []
    if e.text and e.text.strip():
        parts.append(repr(e.text.strip()))
    for c in e:
        if isinstance(c.tag, str):
            parts.append(show(c))
        if c.tail and c.tail.strip():
            parts.append(repr(c.tail.strip()))
    if parts:
        out += "(" + ",".join(parts) + ")"
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in lines:
        if not line:
            continue
        frag = html5lib.parseFragment(line, treebuilder="etree", namespaceHTMLElements=False)
        print(",".join(show(c) for c in frag if isinstance(c.tag, str)))


main()
