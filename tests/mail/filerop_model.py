#!/usr/bin/env python3
"""A model of the filer's copy, move, trash, delete and clipboard operations.

plan SEED N   prints N random steps over the fixture below, each as
                  op <TAB> kind <TAB> source <TAB> destination <TAB> answer <TAB> asked
              followed by the expected state lines and "end". kind: copy, move, trash,
              delete, cutpaste, copypaste; answer: the button of the overwrite question
              (0 yes, 1 no, 2 all, 3 cancel), asked 1 when the step asks it.
state ROOT TRASH  prints the state found on disk under ROOT and in the trash folder.

State lines: "F <TAB> box/relative path <TAB> md5" for every file of the plain folders P1 and
P2 (and of folders in the trash), "M <TAB> box <TAB> subject in hex" for every message of the
mail folders M1, M2 and T (the trash), sorted. Names and subjects are in the internal code
(cp932); paths name boxes, not the disk.

Fixture (made by the test the same way): P1 holds あ.txt, バイナリ.bin and the folder フォルダ
with 中.txt; P2 holds い.txt and an あ.txt of other content; M1 holds m1 and m2; M2 holds m3
and a copy of m1 (the same Message-Id).
"""
import hashlib
import os
import random
import re
import sys

TEXT = {"P1/あ.txt": b"alpha\r\n", "P1/フォルダ/中.txt": b"inner\r\n",
        "P2/い.txt": b"beta\r\n", "P2/あ.txt": b"other\r\n"}
BINARY = {"P1/バイナリ.bin": b"\x00\x01\x02bin\x00\xff"}
MESSAGES = {"M1": [("m1", "a"), ("m2", "b")], "M2": [("m3", "c"), ("m1", "a")], "T": []}


class Model:
    def __init__(self):
        self.files = dict(TEXT)
        self.files.update(BINARY)
        self.binary = set(BINARY)
        self.msgs = {k: list(v) for k, v in MESSAGES.items()}
        self.fresh = 0

    def new_id(self):
        self.fresh += 1
        return "f%d" % self.fresh

    # ---- items ----
    def items(self):
        out = []
        for p in sorted(self.files):
            box, rest = p.split("/", 1)
            if box in ("P1", "P2") and "/" not in rest:
                out.append(("file", box, rest))
        folders = set()
        for p in self.files:
            parts = p.split("/")
            if parts[0] in ("P1", "P2") and len(parts) > 2:
                folders.add((parts[0], parts[1]))
        out += [("folder", b, n) for b, n in sorted(folders)]
        for box in ("M1", "M2"):
            subjects = [m[0] for m in self.msgs[box]]
            # Only messages the test can name by their subject alone.
            for subj in sorted(set(subjects)):
                if subjects.count(subj) == 1:
                    out.append(("msg", box, subj))
        return out

    def tree(self, box, name):
        pre = box + "/" + name + "/"
        return {p[len(pre):]: c for p, c in self.files.items() if p.startswith(pre)}

    # ---- operations: the asked flag ----
    def copy_file(self, src, dst, name, answer):
        """Copies into a plain folder: (asked, stored)."""
        content = self.files[src + "/" + name]
        target = dst + "/" + name
        asked = target in self.files
        if not asked or answer in (0, 2):
            self.files[target] = content
            if src + "/" + name in self.binary:
                self.binary.add(target)
            else:
                self.binary.discard(target)
        stored = answer != 3 if asked else True
        stored = stored and self.files.get(target) == content
        return asked, stored

    def copy_folder(self, src, dst, name, answer):
        asked = False
        cancelled = False
        for rel, content in sorted(self.tree(src, name).items()):
            target = dst + "/" + name + "/" + rel
            if target in self.files:
                asked = True
                if answer in (0, 2):
                    self.files[target] = content
                elif answer == 3:
                    cancelled = True
            else:
                self.files[target] = content
        stored = not cancelled and all(self.files.get(dst + "/" + name + "/" + r) == c
                                       for r, c in self.tree(src, name).items())
        return asked, stored

    def remove(self, box, name):
        pre = box + "/" + name
        for p in [p for p in self.files if p == pre or p.startswith(pre + "/")]:
            del self.files[p]
            self.binary.discard(p)

    def do(self, kind, src, dst, answer):
        skind, sbox, sname = src
        move = kind in ("move", "cutpaste")
        if kind == "delete":
            if skind == "msg":
                self.drop_msg(sbox, sname)
            else:
                self.remove(sbox, sname)
            return False
        if kind == "trash":
            if skind == "msg":
                ident = self.find_msg(sbox, sname)
                self.msgs["T"].append((sname, ident))
                self.drop_msg(sbox, sname)
            elif sbox + "/" + sname not in self.binary:
                self.msgs["T"].append((sname, self.new_id()))
                self.remove(sbox, sname)
            return False
        if skind == "msg":
            ident = self.find_msg(sbox, sname)
            clash = any(i == ident for _, i in self.msgs[dst])
            stored = not clash or answer in (0, 2)
            if clash and stored:
                self.msgs[dst] = [m for m in self.msgs[dst] if m[1] != ident]
            if stored:
                self.msgs[dst].append((sname, ident))
                if move:
                    self.drop_msg(sbox, sname)
            return clash
        if dst in ("M1", "M2"):
            binary = sbox + "/" + sname in self.binary
            if binary and move:
                return False
            self.msgs[dst].append((sname, self.new_id()))
            if move:
                self.remove(sbox, sname)
            return False
        if skind == "folder":
            asked, stored = self.copy_folder(sbox, dst, sname, answer)
        else:
            asked, stored = self.copy_file(sbox, dst, sname, answer)
        if move and stored:
            self.remove(sbox, sname)
        return asked

    def find_msg(self, box, subj):
        for s, i in self.msgs[box]:
            if s == subj:
                return i
        raise KeyError(subj)

    def drop_msg(self, box, subj):
        for m in self.msgs[box]:
            if m[0] == subj:
                self.msgs[box].remove(m)
                return

    def state(self):
        out = []
        for p, c in self.files.items():
            out.append("F\t%s\t%s" % (p, hashlib.md5(c).hexdigest()))
        for box, ms in self.msgs.items():
            for s, _ in ms:
                out.append("M\t%s\t%s" % (box, s.encode("cp932").hex()))
        return sorted(out)


def plan(seed, n):
    rnd = random.Random(seed)
    m = Model()
    for _ in range(n):
        items = m.items()
        if not items:
            break
        src = rnd.choice(items)
        kinds = ["copy", "move", "cutpaste", "copypaste", "delete"]
        if src[0] != "folder":
            kinds.append("trash")
        kind = rnd.choice(kinds)
        if src[0] == "msg":
            dsts = [b for b in ("M1", "M2") if b != src[1]]
        elif src[0] == "folder":
            dsts = [b for b in ("P1", "P2") if b != src[1]]
        else:
            dsts = [b for b in ("P1", "P2", "M1", "M2") if b != src[1]]
        dst = rnd.choice(dsts) if kind not in ("delete", "trash") else "-"
        answer = rnd.choice([0, 1, 2, 3])
        asked = m.do(kind, src, dst, answer)
        print("op\t%s\t%s/%s/%s\t%s\t%d\t%d" % (kind, src[0], src[1], src[2], dst, answer, 1 if asked else 0))
        for line in m.state():
            print(line)
        print("end")


# ---- the disk ----

MARKER = b"\x08<mh>\r\n"


def messages_of(folder):
    out = []
    for name in sorted(os.listdir(folder)):
        if not (name.endswith(".mbx") or name.endswith(".mbf")):
            continue
        if len(name) == 11 and name[6] in "dD":
            continue  # the stubs of deleted messages
        p = os.path.join(folder, name)
        if os.path.isdir(p):
            continue
        data = open(p, "rb").read()
        for rec in data.split(MARKER):
            if not rec.strip() or rec.startswith(b"x:deled:"):
                continue
            head = rec.split(b"\r\n\r\n", 1)[0]
            subj = b""
            for line in head.split(b"\r\n"):
                if line.lower().startswith(b"subject:"):
                    subj = line.split(b":", 1)[1].lstrip(b" \t")
            out.append(subj)
    return out


def disk_state(root, trash):
    out = []
    for box in ("P1", "P2"):
        base = os.path.join(root, box)
        for d, _, files in os.walk(base):
            for f in files:
                p = os.path.join(d, f)
                rel = os.path.relpath(p, base)
                out.append("F\t%s/%s\t%s" % (box, rel, hashlib.md5(open(p, "rb").read()).hexdigest()))
    for box in ("M1", "M2", "T"):
        folder = os.path.join(root, box + ".mbx") if box != "T" else trash
        for s in (messages_of(folder) if os.path.isdir(folder) else []):
            out.append("M\t%s\t%s" % (box, s.hex()))
        for d in (os.listdir(folder) if os.path.isdir(folder) else []):
            p = os.path.join(folder, d)
            if os.path.isdir(p):
                for dd, _, files in os.walk(p):
                    for f in files:
                        q = os.path.join(dd, f)
                        out.append("F\tT/%s\t%s" % (os.path.relpath(q, folder),
                                                    hashlib.md5(open(q, "rb").read()).hexdigest()))
    return sorted(out)


def main():
    if sys.argv[1] == "plan":
        plan(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "state":
        for line in disk_state(sys.argv[2], sys.argv[3]):
            print(line)


if __name__ == "__main__":
    main()
