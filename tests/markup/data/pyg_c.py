#!/usr/bin/python3
# Pygments' C lexer as an independent oracle for the colouring of C sources.
#   pyg_c.py ranges FILE...  for each file a line "F <path>", then one line per token of
#                            interest: "C|S|P <start> <end>" (byte offsets) for comments,
#                            string literals and preprocessor tokens
#   pyg_c.py time FILE       tokenises the file once and prints the seconds it took
import sys
import time

from pygments.lexers.c_cpp import CLexer
from pygments.token import Comment, String


def lexer():
    return CLexer(stripnl=False, stripall=False, ensurenl=False, tabsize=0)


def kind(tok):
    if tok in Comment.Preproc or tok in Comment.PreprocFile:
        return "P"
    if tok in Comment:
        return "C"
    if tok in String and tok not in String.Affix:
        return "S"
    return None


def ranges(paths):
    lx = lexer()
    out = sys.stdout
    for path in paths:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        out.write("F %s\n" % path)
        for start, tok, value in lx.get_tokens_unprocessed(text):
            k = kind(tok)
            if k and value:
                out.write("%s %d %d\n" % (k, start, start + len(value)))


def timing(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lx = lexer()
    t0 = time.perf_counter()
    n = 0
    for _ in lx.get_tokens_unprocessed(text):
        n += 1
    print("%.6f" % (time.perf_counter() - t0))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "ranges":
        ranges(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "time":
        timing(sys.argv[2])
    else:
        sys.exit("usage: pyg_c.py ranges FILE... | time FILE")
