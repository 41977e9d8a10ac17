#!/usr/bin/env python3
"""Structure layouts of macro sources.

  cclayout.py model SEED COUNT   generated structures (nesting, unnamed members, unions,
                                 bit-fields, packing 1, 2, 3, 4 and 8) and the layout the
                                 rules below give them
  cclayout.py gcc SEED COUNT     plain structures and a C program printing what gcc makes
                                 of the same structures

Output: the macro source, a line "----", then the expected lines (model) or the C program
(gcc). A layout line is "TAG - SIZE" for a structure and "TAG NAME OFFSET SIZE[ WIDTH.FIRST]"
for a member; members of unnamed members are listed in place with offsets from the tag's start.
"""
import random
import sys

BASES = {"char": 1, "short": 2, "int": 4, "long": 4, "_int64": 8, "double": 8}


class Type:
    def __init__(self, base, size, ptr=0, dims=(), rec=None, bits=None):
        self.base, self.size, self.ptr, self.dims, self.rec, self.bits = base, size, ptr, list(dims), rec, bits

    def full(self):
        n = 8 if self.ptr else self.size
        for d in self.dims:
            n *= d
        return n


class Rec:
    def __init__(self, name, union):
        self.name, self.union = name, union
        self.members = []  # (name, type, offset, bits or None); name None: unnamed
        self.offset = self.nat = self.align = self.unit = self.used = self.size = 0


def natural(t):
    if t.ptr:
        return 8
    if t.size == 1:
        return 1
    return 8 if t.size > 4 else 4 if t.size == 4 else 2


def align_up(n, a):
    return (n + a - 1) // a * a


def close_unit(s):
    if s.unit:
        s.offset += s.unit
        s.unit = s.used = 0


def shift(rec, by):
    for i, (n, t, off, b) in enumerate(rec.members):
        rec.members[i] = (n, t, off + by, b)
        if n is None:
            shift(t.rec, by)


def add_member(s, t, name, pack):
    if s.union:
        s.offset = max(s.offset, t.full())
        s.members.append((name, t, 0, None if t.bits is None else (t.bits, 0)))  # no unit in a union
        return
    if t.bits is not None:
        if s.unit and s.unit == t.size and s.used and s.used + t.bits > s.unit * 8:
            s.offset += t.size
            s.used = 0
        elif s.unit != t.size:
            close_unit(s)
            s.unit = t.size
    else:
        close_unit(s)
    nat = natural(t)
    s.nat = max(s.nat, nat)
    rec = t.rec
    if pack == 2:
        a = rec.align if rec and rec.align else (1 if t.size == 1 and not t.ptr else 2)
    elif pack >= 4:
        a = (8 if t.ptr else rec.align) if rec and rec.align else nat
    else:
        a = 1
    s.offset = align_up(s.offset, a)
    s.align = max(s.align, a)
    off = s.offset
    if name is None:
        shift(rec, off)  # by the member's own aligned offset
    bits = None
    if t.bits is not None:
        w = min(t.bits, t.size * 8)
        bits = (w, s.used)
        s.used += w
    else:
        s.offset += t.full()
    s.members.append((name, t, off, bits))


def finish(s):
    close_unit(s)
    s.size = align_up(s.offset, s.nat or 1)


def lines(rec, tag, out):
    for n, t, off, b in rec.members:
        if n is None:
            lines(t.rec, tag, out)
            continue
        out.append(f"{tag} {n} {off} {t.full()}" + (f" {b[0]}.{b[1]}" if b else ""))


class Gen:
    def __init__(self, seed, plain):
        self.r = random.Random(seed)
        self.plain = plain
        self.tags = []  # defined tags usable as member types
        self.n = 0

    def name(self):
        self.n += 1
        return f"m{self.n}"

    def scalar(self):
        r = self.r
        base = r.choice(list(BASES))
        ptr = 1 if r.random() < 0.15 else 0
        dims = [r.randint(1, 4) for _ in range(r.choice([0, 0, 0, 1, 2, 3]))]
        return Type(base, BASES[base], ptr, dims)

    def spell(self, t, name):
        stars = "*" * t.ptr
        dims = "".join(f"[{d}]" for d in t.dims)
        return f"{t.base} {stars}{name}{dims}"

    def body(self, rec, pack, depth, src):
        for _ in range(self.r.randint(1, 6)):
            k = self.r.random()
            if self.plain or k < 0.55:
                t = self.scalar()
                name = self.name()
                src.append(self.spell(t, name) + ";")
                add_member(rec, t, name, pack)
            elif k < 0.7:
                base = self.r.choice(["char", "short", "int"])
                w = self.r.randint(1, BASES[base] * 8)
                t = Type(base, BASES[base], bits=w)
                name = self.name()
                src.append(f"{base} {name} : {w};")
                add_member(rec, t, name, pack)
            elif k < 0.85 and depth < 3:
                inner = Rec(None, self.r.random() < 0.5)
                src.append(("union" if inner.union else "struct") + " {")
                self.body(inner, pack, depth + 1, src)
                src.append("};")
                finish(inner)
                add_member(rec, Type("struct", inner.size, rec=inner), None, pack)
            elif self.tags:
                tag, inner = self.r.choice(self.tags)
                ptr = 1 if self.r.random() < 0.2 else 0
                t = Type("struct", inner.size, ptr, [self.r.randint(1, 3)] if self.r.random() < 0.3 else [], rec=inner)
                name = self.name()
                src.append(f"{'union' if inner.union else 'struct'} {tag} {'*' * ptr}{name}" + "".join(f"[{d}]" for d in t.dims) + ";")
                add_member(rec, t, name, pack)

    def struct(self, i, src, expect):
        tag = f"T{i}"
        pack = 8 if self.plain else self.r.choice([1, 2, 3, 4, 8, 8])
        union = not self.plain and self.r.random() < 0.2
        rec = Rec(tag, union)
        src.append(f"#pragma pack({pack})")
        src.append(("union" if union else "struct") + f" {tag} {{")
        self.body(rec, pack, 1, src)
        src.append("};")
        finish(rec)
        self.tags.append((tag, rec))
        expect.append(f"{tag} - {rec.size}")
        lines(rec, tag, expect)
        return rec


def c_program(gen, recs):
    out = ["#include <stdio.h>", "#include <stddef.h>"]
    ctype = {"char": "char", "short": "short", "int": "int", "long": "int", "_int64": "long long", "double": "double"}
    for tag, rec in recs:
        out.append(f"struct {tag} {{")
        for n, t, _, _ in rec.members:
            out.append("  " + gen.spell(Type(ctype[t.base], t.size, t.ptr, t.dims), n) + ";")
        out.append("};")
    out.append("int main(void) {")
    for tag, rec in recs:
        out.append(f'  printf("{tag} - %zu\\n", sizeof(struct {tag}));')
        for n, _, _, _ in rec.members:
            out.append(f'  printf("{tag} {n} %zu %zu\\n", offsetof(struct {tag}, {n}), sizeof(((struct {tag}*)0)->{n}));')
    out.append("  return 0;\n}")
    return out


def main():
    mode, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    gen = Gen(seed, mode == "gcc")
    src, expect, recs = [], [], []
    for i in range(count):
        recs.append((f"T{i}", gen.struct(i, src, expect)))
    print("\n".join(src))
    print("----")
    print("\n".join(c_program(gen, recs) if mode == "gcc" else expect))


if __name__ == "__main__":
    main()
