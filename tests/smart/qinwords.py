#!/usr/bin/env python3
"""Distinct words of a corpus that begin with each prefix, as completion cuts them: runs of
letters, digits, "_", "$" and "-" (no "-" at either end) and, as the paragraph analysis splits
them, the parts of such a run between its hyphens; the prefix compared without case.
Usage: qinwords.py CORPUS PREFIX... ; prints "prefix TAB word" lines."""
import re
import sys

text = open(sys.argv[1], encoding="ascii").read()
words = set()
for run in re.findall(r"[A-Za-z0-9_$](?:[A-Za-z0-9_$-]*[A-Za-z0-9_$])?", text):
    words.add(run)
    words.update(part for part in run.split("-") if part)
for prefix in sys.argv[2:]:
    for w in sorted(words):
        if w.lower().startswith(prefix.lower()) and w != prefix:
            print(f"{prefix}\t{w}")
