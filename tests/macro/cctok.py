#!/usr/bin/env python3
# Tokenizes C text the same way for both sides: one token per line.
import re, sys
TOK = re.compile(r'\s+|[A-Za-z_][A-Za-z0-9_]*|0[xX][0-9A-Fa-f]+|\d+|"(?:\\.|[^"\\])*"|'
                 r"'(?:\\.|[^'\\])*'|<<=|>>=|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|.", re.S)
for name in sys.argv[1:]:
    out = []
    for m in TOK.finditer(open(name, encoding='latin-1').read()):
        t = m.group(0)
        if not t.isspace():
            out.append(t)
    open(name + '.tok', 'w', encoding='latin-1').write('\n'.join(out) + '\n')
