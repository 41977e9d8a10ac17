#!/usr/bin/env python3
"""Where a search text occurs in a document, for the find tests.

find_oracle.py MODE DOC PATTERN
  MODE     plain, nocase (ASCII letters without case) or re (Python's re)
  DOC      the text's bytes in the internal code, which for these documents is CP932
  PATTERN  a file holding the pattern as UTF-8 (a Python pattern in mode re)

Prints "start length" for every character position where a match starts (overlapping
matches too), as byte offsets and lengths of the CP932 form.
"""
import re
import sys


def main():
    mode, doc, pat = sys.argv[1], sys.argv[2], sys.argv[3]
    text = open(doc, 'rb').read().decode('cp932')
    pattern = open(pat, 'rb').read().decode('utf-8')
    if mode == 'plain':
        rx = re.compile(re.escape(pattern))
    elif mode == 'nocase':
        rx = re.compile(re.escape(pattern), re.IGNORECASE | re.ASCII)
    else:
        rx = re.compile(pattern)
    offset = 0
    out = []
    for i, ch in enumerate(text):
        m = rx.match(text, i)
        if m and m.end() > i:
            out.append('%d %d' % (offset, len(m.group(0).encode('cp932'))))
        offset += len(ch.encode('cp932'))
    sys.stdout.write('\n'.join(out) + ('\n' if out else ''))


if __name__ == '__main__':
    main()
