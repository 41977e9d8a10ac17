#!/usr/bin/env python3
"""The oracle of the expression engine's differential test: re_oracle.py --twin|--native IN OUT.

--twin reads JSON lines {"id", "p" (the Python twin), "i" (ignore case), "lazy", "g" (groups), "s" (the
subject's UTF-8 twin), "b" (code point indices of the character starts, then the end)} and
writes, per line, "id|" and one answer per character start separated by "|": "-" for no match,
else the end and the span of every group (-1 -1 when unset). "id|!reason" when the twin does
not compile.

Our matcher takes at a start the furthest end any path reaches, and sets the tags by the first
path in priority order that ends there: the ends are tried from the furthest down, each forced
by a lookahead over the rest of the subject. With a lazy quantifier the first path wins, which
is re's own match.

--native reads {"id", "p", "i", "s"} and writes "id|" and what re.search says of the pattern as
written, with re's own defaults, for the table of rules printed beside ours.
"""
import json
import re
import sys


def answer(job):
    flags = re.ASCII | (re.IGNORECASE if job["i"] else 0)
    pat = job["p"]
    rx = re.compile(pat, flags)
    if rx.groups != job["g"]:
        raise re.error("twin has %d groups, ours %d" % (rx.groups, job["g"]))
    subj = job["s"]
    bounds = job["b"]
    cut = set(bounds)
    forced = {}

    def at_end(k):
        if k not in forced:
            forced[k] = re.compile("(?:%s)(?=(?s:.){%d}\\Z)" % (pat, k), flags)
        return forced[k]

    out = []
    for s in bounds[:-1]:
        m = rx.match(subj, s)
        if m is None:
            out.append("-")
            continue
        if not job["lazy"]:
            for e in reversed(bounds):
                if e <= m.end():
                    break
                mm = at_end(len(subj) - e).match(subj, s)
                if mm is not None:
                    m = mm
                    break
        if m.end() not in cut:
            raise re.error("match ends inside a character at %d" % m.end())
        spans = []
        for g in range(1, rx.groups + 1):
            spans.extend(m.span(g))
        out.append(" ".join(str(v) for v in [m.end()] + spans))
    return "|".join(out)


def native(job):
    """What re.search says of the pattern as written, with re's own defaults."""
    try:
        m = re.search(job["p"], job["s"], re.IGNORECASE if job["i"] else 0)
    except re.error as e:
        return "error: %s" % e
    if m is None:
        return "no match"
    groups = " ".join("%d:%s" % (g, "unset" if m.span(g)[0] < 0 else "%r" % m.group(g)) for g in range(1, len(m.groups()) + 1))
    return ("%r at %d" % (m.group(0), m.start())) + (" groups " + groups if groups else "")


def main():
    mode, src, dst = sys.argv[1:4]
    with open(src, encoding="utf-8") as fin, open(dst, "w", encoding="utf-8") as fout:
        for line in fin:
            job = json.loads(line)
            if mode == "--native":
                fout.write("%d|%s\n" % (job["id"], native(job).replace("\n", "\\n")))
                continue
            try:
                text = answer(job)
            except (re.error, RecursionError, OverflowError) as e:
                text = "!" + str(e).replace("\n", " ").replace("|", "/")
            fout.write("%d|%s\n" % (job["id"], text))


if __name__ == "__main__":
    main()
