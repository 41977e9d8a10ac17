#!/usr/bin/env python3
"""String programs of the macro language and the values they must print.

Usage: ccstrgen.py SEED STATEMENTS SOURCE EXPECTED

The model follows the language's description: a yxstr holds a text; `=` replaces its
content, `+=` appends, `+` of two string-like operands makes a new text, `==` with a yxstr
on either side compares the contents (1 when equal), and a subscript of a yxstr variable
reads a byte of its current line. Every value goes through emit() in order.
"""
import random
import sys

WORDS = ["", "a", "ab", "xyz", "hello", "Q-C", "12345", "tab\\tx"]


def literal(rng):
    w = rng.choice(WORDS)
    return '"%s"' % w, w.replace("\\t", "\t")


def main():
    seed, count, src_path, exp_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    rng = random.Random(seed)
    names = ["a", "b", "c"]
    val = {n: "" for n in names}
    out = []
    lines = []

    def operand():
        if rng.random() < 0.5:
            n = rng.choice(names)
            return n, val[n]
        return literal(rng)

    def string_expr(depth):
        if depth <= 0 or rng.random() < 0.4:
            return operand()
        l, lv = string_expr(depth - 1)
        r, rv = operand()
        return "(%s + %s)" % (l, r), lv + rv

    for _ in range(count):
        form = rng.randrange(5)
        n = rng.choice(names)
        if form == 0:
            e, v = string_expr(2)
            lines.append("%s = %s;" % (n, e))
            val[n] = v
        elif form == 1:
            e, v = operand()
            lines.append("%s += %s;" % (n, e))
            val[n] += v
        elif form == 2:
            e, v = string_expr(1)
            lines.append("emit(%s == %s);" % (n, e))
            out.append(1 if val[n] == v else 0)
        elif form == 3 and val[n]:
            k = rng.randrange(len(val[n]))
            lines.append("emit(%s[%d]);" % (n, k))
            out.append(ord(val[n][k]))
        else:
            e, v = literal(rng)
            lines.append("emit(%s == %s);" % (e, n))
            out.append(1 if val[n] == v else 0)
    with open(src_path, "w") as f:
        f.write("_int64 out[1000]; int n;\n")
        f.write("void emit(_int64 v) { out[n++] = v; }\n")
        f.write("_int64 get(int k) { return out[k]; }\n")
        f.write("int run() {\nyxstr a, b, c;\nn = 0;\n")
        f.write("\n".join(lines))
        f.write("\nreturn n;\n}\n")
    with open(exp_path, "w") as f:
        f.write("".join("%d\n" % v for v in out))


main()
