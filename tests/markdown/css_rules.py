#!/usr/bin/env python3
"""Style-sheet rules against tinycss2.

  css_rules.py selectors SHEET ENCODING
      prints every selector of the sheet's selector lists, one a line (at-rule blocks read
      like the sheet's own rules, as our lookup reads them)
  css_rules.py compare KNOWN.tsv (SHEET ENCODING OURS)...
      OURS holds "selector TAB declaration line" for what our lookup gave; for every selector
      the declarations (name and value, blanks folded) must equal tinycss2's in order.
      A selector whose declarations differ is explained by the kinds of difference by design
      (tab: a tab-indented declaration is looked up but never read; at-rule: at-rule blocks are
      read unconditionally; brace: "sel{" without a blank is not found; comment: "//" drops the
      rest of its line). KNOWN.tsv lists sheet file name, kind and reason. Exit status 1 on a
      difference no kind explains, a kind missing from the table, or a row no longer met."""
import os
import sys

import tinycss2


def selector_text(tokens):
    s = " ".join(tinycss2.serialize(tokens).split())
    for c in (">", ","):
        s = s.replace(" " + c, c).replace(c + " ", c)
    return s


def rules(nodes, inner=True):
    """Qualified rules; with inner, those inside at-rule blocks too."""
    for n in nodes:
        if n.type == "qualified-rule":
            yield n
        elif inner and n.type == "at-rule" and n.content is not None:
            yield from rules(tinycss2.parse_rule_list(n.content, skip_comments=True, skip_whitespace=True))


def split_selectors(prelude):
    parts, cur = [], []
    for t in prelude:
        if t.type == "literal" and t.value == ",":
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    parts.append(cur)
    return [selector_text(p) for p in parts if selector_text(p)]


def load(path, encoding):
    with open(path, "rb") as f:
        text = f.read().decode(encoding, errors="replace")
    return tinycss2.parse_stylesheet(text, skip_comments=True, skip_whitespace=True)


def fold(name, value):
    # tinycss2 writes every string in double quotes: the quote character is no difference.
    value = value.replace("'", '"').replace("!important", " !important")
    return name.strip().lower() + ":" + " ".join(value.split())


def theirs(path, encoding, inner=False):
    out = {}
    for r in rules(load(path, encoding), inner=inner):  # at-rule blocks apply conditionally
        decls = []
        for d in tinycss2.parse_declaration_list(r.content, skip_comments=True, skip_whitespace=True):
            if d.type == "declaration":
                v = tinycss2.serialize(d.value) + (" !important" if d.important else "")
                decls.append(fold(d.lower_name, v))
        for s in split_selectors(r.prelude):
            out.setdefault(s, []).extend(decls)
    return out


def ours(path, encoding):
    out = {}
    with open(path, "rb") as f:
        for raw in f.read().decode(encoding, errors="replace").splitlines():
            sel, _, line = raw.partition("\t")
            out.setdefault(sel, [])
            # A tab-indented declaration is looked up but never read: mark it.
            tab = line.startswith("\t")
            line = line.strip()
            if not line:
                continue
            if tab:
                out[sel].append("?tab:" + line)
                continue
            name, colon, value = line.partition(":")
            if not colon:
                out[sel].append("?" + line)
                continue
            value = value.strip()
            if value.endswith(";"):
                value = value[:-1]
            out[sel].append(fold(name, value))
    return out


def main():
    if sys.argv[1] == "selectors":
        seen = []
        for r in rules(load(sys.argv[2], sys.argv[3])):
            for s in split_selectors(r.prelude):
                if s not in seen:
                    seen.append(s)
        print("\n".join(seen))
        return 0
    known = {}
    with open(sys.argv[2], encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, sel, reason = line.rstrip("\n").split("\t")
                known[(name, sel)] = reason
    bad, seen = [], set()
    args = sys.argv[3:]
    for i in range(0, len(args), 3):
        sheet, enc, mine = args[i : i + 3]
        a, b, ball = ours(mine, enc), theirs(sheet, enc), theirs(sheet, enc, inner=True)
        with open(sheet, "rb") as f:
            raw = " ".join(f.read().decode(enc, errors="replace").split())
        name = os.path.basename(sheet)
        for sel in sorted(set(a) | set(b)):
            mine_, want = a.get(sel, []), b.get(sel, [])
            if mine_ == want:
                continue
            kinds = set()
            if any(x.startswith("?tab:") for x in mine_):
                kinds.add("tab")
                mine_ = [fold(*x[5:].rstrip(";").split(":", 1)) if x.startswith("?tab:") else x for x in mine_]
            if mine_ != want and mine_ == ball.get(sel, []):
                kinds.add("at-rule")
                want = mine_
            if mine_ != want and (sel + "{") in raw.replace(" {", "{") and (sel + "{") in raw:
                kinds.add("brace")
                want = mine_
            if mine_ != want and "//" in raw:
                kinds.add("comment")
                want = mine_
            if mine_ != want:
                bad.append("%s %r: ours %r, tinycss2 %r" % (name, sel, a.get(sel), b.get(sel)))
            for k in kinds:
                seen.add((name, k))
                if (name, k) not in known:
                    bad.append("%s: a difference of kind %s (%r) is not in the table" % (name, k, sel))
    sheets = {os.path.basename(args[i]) for i in range(0, len(args), 3)}
    for k in known:
        if k[0] in sheets and k not in seen:
            bad.append("no longer met: %s %s" % k)
    print("\n".join(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
