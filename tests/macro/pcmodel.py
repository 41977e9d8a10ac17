#!/usr/bin/env python3
"""An independent model of the p-code instruction set, for the differential test.

Reads one program per line: code, data (hex), bss size, entry offset, argument. Runs the
entry as a call with the argument and a zero return slot on a 64 KB stack, and prints per
program: status, result (unsigned decimal) and the bss bytes in hex. Segments live at fixed
model addresses; programs do not look at addresses, only at values.
"""
import struct
import sys

M = (1 << 64) - 1
CODE, DATA, BSS, STACK, DBL = 0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x50000000
STACKSIZE = 0x10000


def s64(v):
    v &= M
    return v - (1 << 64) if v >> 63 else v


def sext(v, w):
    b = 8 * w
    v &= (1 << b) - 1
    return (v - (1 << b) if v >> (b - 1) else v) & M


def zext(v, w):
    return v & ((1 << (8 * w)) - 1)


def tdiv(a, b):  # C division: truncates towards zero
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def div(a, b, signed, rem):
    if signed:
        a, b = s64(a), s64(b)
        if b == 0 or (a == -(1 << 63) and b == -1):
            return 0
        q = tdiv(a, b)
        return (a - q * b if rem else q) & M
    if b == 0:
        return 0
    return a % b if rem else a // b


class Machine:
    def __init__(self, code, data, bss):
        self.code = code
        self.mem = {CODE: bytearray(code), DATA: bytearray(data), BSS: bytearray(bss),
                    STACK: bytearray(STACKSIZE), DBL: bytearray(8 * 32768)}
        self.dblend = 0

    def seg(self, a, n):
        for base, buf in self.mem.items():
            if base <= a and a + n <= base + len(buf):
                return buf, a - base
        raise MemoryError(hex(a))

    def ld(self, a, n):
        buf, o = self.seg(a, n)
        return int.from_bytes(buf[o:o + n], 'little')

    def st(self, a, v, n):
        buf, o = self.seg(a, n)
        buf[o:o + n] = (v & ((1 << (8 * n)) - 1)).to_bytes(n, 'little')

    def ldd(self, a):
        return struct.unpack('<d', struct.pack('<Q', self.ld(a, 8)))[0]

    def newd(self, x):
        a = DBL + 8 * self.dblend
        self.dblend += 1
        self.st(a, struct.unpack('<Q', struct.pack('<d', x))[0], 8)
        return a

    # the stack: sp is an address; slots are 8 bytes; the last popped value stays at sp - 8
    def push(self, v):
        self.sp -= 8
        self.st(self.sp, v, 8)

    def pop(self):
        v = self.ld(self.sp, 8)
        self.sp += 8
        return v

    def top(self, k=0):
        return self.ld(self.sp + 8 * k, 8)

    def settop(self, v, k=0):
        self.st(self.sp + 8 * k, v, 8)

    def last(self):
        return self.ld(self.sp - 8, 8)

    def u(self, n, signed=False):
        b = self.code[self.pc:self.pc + n]
        self.pc += n
        return int.from_bytes(b, 'little', signed=signed)

    def run(self, entry, arg):
        self.sp = STACK + STACKSIZE
        self.push(arg)
        self.push(0)
        self.bottom = self.sp
        self.fp = 0
        self.pc = entry
        signed = False
        result = 0
        binops = {15: lambda a, b: a * b, 18: lambda a, b: a + b, 19: lambda a, b: a - b,
                  20: lambda a, b: a >> (b & 63), 21: lambda a, b: a << (b & 63),
                  22: lambda a, b: int(s64(a) < s64(b)), 23: lambda a, b: int(s64(a) > s64(b)),
                  24: lambda a, b: int(s64(a) <= s64(b)), 25: lambda a, b: int(s64(a) >= s64(b)),
                  26: lambda a, b: int(a == b), 27: lambda a, b: int(a != b), 28: lambda a, b: a & b,
                  29: lambda a, b: a ^ b, 30: lambda a, b: a | b, 52: lambda a, b: int(a < b),
                  53: lambda a, b: int(a > b), 54: lambda a, b: int(a <= b), 55: lambda a, b: int(a >= b)}
        fbin = {208: lambda x, y: x + y, 209: lambda x, y: x - y, 210: lambda x, y: x * y, 211: lambda x, y: x / y}
        fcmp = {22: lambda x, y: x < y, 23: lambda x, y: x > y, 24: lambda x, y: x <= y,
                25: lambda x, y: x >= y, 26: lambda x, y: x == y, 27: lambda x, y: x != y}
        while True:
            op = self.code[self.pc]
            at = self.pc
            self.pc += 1
            if op in binops:
                b, a = self.pop(), self.pop()
                self.push(binops[op](a, b) & M)
            elif op == 7:
                signed = True
            elif op in (16, 17):
                b, a = self.pop(), self.pop()
                self.push(div(a, b, signed, op == 17))
                signed = False
            elif op == 9:
                self.settop(-self.top() & M)
            elif op == 10:
                self.settop(int(self.top() == 0))
            elif op == 11:
                self.settop(~self.top() & M)
            elif op == 33:
                c, y, x = self.pop(), self.pop(), self.pop()
                self.push(x if c else y)
            elif op in (135, 136, 142):
                self.settop(sext(self.top(), {135: 1, 136: 2, 142: 4}[op]))
            elif op in (137, 138, 143):
                self.settop(zext(self.top(), {137: 1, 138: 2, 143: 4}[op]))
            elif op in (139, 128, 232):
                self.pc += 4 if op == 232 else 0
            elif 67 <= op <= 70:
                self.settop(self.ld(self.top(), 1 << (op - 67)))
            elif 71 <= op <= 74:
                w = 1 << (op - 71)
                v, a = self.pop(), self.pop()
                self.st(a, v, w)
                self.push(zext(v, w))
                self.fuse()
            elif op in (12, 13, 50, 51):
                w = self.width()
                a = self.pop()
                old = self.ld(a, w)
                new = zext(old + (1 if op in (12, 50) else -1), w)
                self.st(a, new, w)
                self.push(new if op in (12, 13) else old)
                if op in (12, 50):
                    self.fuse()
            elif op in (48, 49):
                w = self.width()
                v, a = self.pop(), self.pop()
                old = self.ld(a, w)
                self.st(a, old + v if op == 48 else old - v, w)
                self.push(old)
                if op == 48:
                    self.fuse()
            elif 36 <= op <= 45:
                w = self.width()
                v, a = self.pop(), self.pop()
                c = self.ld(a, w)
                sg = signed and op in (39, 40)
                if op in (39, 40):
                    signed = False
                    if sg:
                        new = div(sext(c, w), sext(v, w), True, op == 40)
                    else:
                        new = div(c, v, False, op == 40)
                elif op in (41, 42):
                    n = v % (64 if w == 8 else 32)
                    new = c >> n if op == 41 else c << n
                else:
                    new = {36: c + v, 37: c - v, 38: c * v, 43: c & v, 44: c ^ v, 45: c | v}[op]
                self.st(a, new, w)
                self.push(sext(new, w) if sg else zext(new, w))
                if op == 36:
                    self.fuse()
            elif op in (140, 141):
                cw = self.code[self.pc] if self.code[self.pc] in (1, 2, 8) else 4
                shift, fw = self.code[self.pc + 1], self.code[self.pc + 2]
                self.pc += 3
                mask = (1 << fw) - 1
                if op == 140:
                    v, a = self.pop(), self.pop()
                    c = self.ld(a, cw)
                    self.st(a, (c & ~(mask << shift)) | ((v & mask) << shift), cw)
                    self.push(v)
                else:
                    self.settop((self.ld(self.top(), cw) >> shift) & mask)
            elif op in (144, 145, 156):
                self.push(self.u({144: 2, 145: 4, 156: 8}[op]))
            elif op in (146, 148):
                x = self.fp + self.u(2, True)
                if op == 148:
                    x += s64(sext(self.top(), 2))
                if 67 <= self.code[self.pc] <= 69:
                    self.push(self.ld(x, 1 << (self.code[self.pc] - 67)))
                    self.pc += 1
                else:
                    self.push(x & M)
            elif op in (147, 149):
                x = self.fp + self.u(4, True)
                if op == 149:
                    x += self.top()
                self.push(x & M)
            elif 150 <= op <= 155:
                base = {150: CODE, 151: CODE, 152: DATA, 153: DATA, 154: BSS, 155: BSS}[op]
                self.push(base + self.u(2 if op % 2 == 0 else 4))
            elif op == 129:
                return 1, 0
            elif op == 130:
                return 3, result
            elif op in (131, 132):
                self.pop()
            elif op in (133, 134):
                self.st(self.sp - 8, op - 133, 8)
            elif op in (162, 163, 164):
                off = self.u(2, True)
                if op == 162 or (op == 163) == (self.last() == 0):
                    self.pc = self.pc - 2 + off
            elif op in (165, 166):
                off = self.u(2)
                a = self.top()
                if (a != 0) == (op == 165):
                    self.settop(1 if op == 165 else 0)
                    self.pc = self.pc - 2 + off
                else:
                    self.settop(0 if op == 165 else 1)
            elif op == 167:
                t = self.u(4)
                v = self.last()
                while True:
                    target = self.ld(DATA + t + 4, 2)
                    if target == 0:
                        break
                    if self.ld(DATA + t, 4) == v:
                        self.pc = at + target
                        break
                    t += 8
            elif op == 168:
                self.u(1)
                size = self.u(4)
                self.push(self.fp)
                self.fp = self.sp
                buf, o = self.seg(self.fp - size, size)
                buf[o:o + size] = bytes(size)
                self.sp = self.fp - size
            elif op == 169:
                n = self.u(1)
                f = self.top(n // 8)
                self.push(CODE + self.pc)
                self.pc = f - CODE
            elif op in (174, 175):
                n = self.u(1) if op == 174 else 0
                rv = self.last()
                self.sp = self.fp
                self.fp = self.pop()
                if self.sp == self.bottom:
                    return 2, rv
                self.pc = self.pop() - CODE
                self.sp += n
                self.settop(rv)
            elif op == 176:
                n = self.u(1)
                v = self.top()
                self.sp += n
                self.settop(v)
            elif op in fbin:
                pb, pa = self.pop(), self.pop()
                x, y = self.ldd(pa), self.ldd(pb)
                self.push(self.newd(fbin[op](x, y)))
            elif op == 212:
                self.settop(self.newd(-self.ldd(self.top())))
            elif op == 213:
                self.settop(self.newd(float(s64(sext(self.top(), 4)))))
            elif op == 214:
                self.settop(self.newd(float(self.top(1))), 1)
            elif op == 215:
                x = self.ldd(self.top())
                self.settop((int(x) if -2147483649.0 < x < 2147483648.0 else -(1 << 31)) & M)
            elif op == 216:
                self.settop(self.newd(self.ldd(self.top())))
            elif op == 218:
                sub = self.u(1)
                pb, pa = self.pop(), self.pop()
                x, y = self.ldd(pa), self.ldd(pb)
                if sub in fcmp:
                    self.push(int(fcmp[sub](x, y)))
                else:
                    r = {36: fbin[208], 37: fbin[209], 38: fbin[210], 39: fbin[211]}[sub](x, y)
                    self.st(pa, struct.unpack('<Q', struct.pack('<d', r))[0], 8)
                    self.push(pa)
            else:
                raise ValueError('opcode %d at %d' % (op, at))

    def width(self):
        w = self.code[self.pc]
        self.pc += 1
        return w if w in (8, 4, 2) else 1

    def fuse(self):
        if self.code[self.pc] == 131:
            self.pc += 1
            self.pop()


# Operand bytes of each opcode, for the linear decode of a listing (written from the instruction
# set's own table, not from the machine's).
OPERANDS = {12: 1, 13: 1, 48: 1, 49: 1, 50: 1, 51: 1, 176: 1, 218: 1, 140: 3, 141: 3, 180: 3, 168: 5,
            144: 2, 146: 2, 148: 2, 150: 2, 152: 2, 154: 2, 162: 2, 163: 2, 164: 2, 165: 2, 166: 2,
            145: 4, 147: 4, 149: 4, 151: 4, 153: 4, 155: 4, 167: 4, 232: 4, 156: 8, 160: 8, 161: 8}
OPERANDS.update({op: 1 for op in range(36, 46)})
OPERANDS.update({op: 1 for op in range(169, 175)})
LINE_BREAKS = {128, 130, 131, 162, 163, 164, 165, 166, 167, 168, 174, 175, 176, 180, 181}


def decode(code):
    """The offsets at which the listing's lines start: 0, then after each line-breaking opcode,
    up to the end opcode."""
    starts, pc = [0], 0
    while pc < len(code):
        op = code[pc]
        pc += 1 + OPERANDS.get(op, 0)
        if op == 129:
            break
        if op in LINE_BREAKS:
            starts.append(pc)
    return starts


def main():
    if sys.argv[1:] == ['--decode']:
        for line in sys.stdin:
            if line.strip():
                print(' '.join(str(o) for o in decode(bytes.fromhex(line.strip()))))
        return
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        code, data = bytes.fromhex(f[0]), bytes.fromhex(f[1] if f[1] != '-' else '')
        m = Machine(code, data, int(f[2]))
        try:
            status, result = m.run(int(f[3]), int(f[4]))
        except (MemoryError, ValueError, ZeroDivisionError, IndexError) as e:
            status, result = 0, 0
            sys.stderr.write('model: %s\n' % e)
        print(status, result & M, m.mem[BSS].hex() or '-')


main()
