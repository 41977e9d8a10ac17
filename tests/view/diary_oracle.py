# The rows a diary shows, from Python's calendar: each input line is "mode years today date..."
# (dates as y/m/d, "-" for a line without one, today y/m/d on both clocks); each output line
# lists the packed date of every day row and "L" for every text line.
import datetime as dt
import sys

WEEKS, WEEKS2, MONTHS, NOFILL = 1079759, 38871353, 22553720, 188645


def pack(d):
    return d.year * 65536 + d.month * 256 + (d.isoweekday() % 7) * 32 + d.day


def parse(s):
    return dt.date(*map(int, s.split("/")))


def back(d, mode):
    if mode in (WEEKS, WEEKS2):
        return d - dt.timedelta(days=d.isoweekday() % 7)
    if mode == MONTHS:
        last = d.replace(day=1) - dt.timedelta(days=1)
        return last - dt.timedelta(days=last.isoweekday() % 7)
    return d


def days(after, upto):
    out, d = [], after + dt.timedelta(days=1)
    while d <= upto:
        out.append(str(pack(d)))
        d += dt.timedelta(days=1)
    return out


for line in sys.stdin:
    mode, years, today, *dates = line.split()
    mode, years, today = int(mode), int(years), parse(today)
    out, prev = [], None
    for s in dates:
        d = parse(s) if s != "-" else None
        if d:
            start = prev if prev else back(min(today - dt.timedelta(days=1), d - dt.timedelta(days=1)), mode)
            out += days(start, d)
        out.append("L")
        prev = d
    if mode != NOFILL:
        d = prev if prev else back(today, mode)
        if mode == MONTHS:
            y, m = today.year + years, today.month
            end = dt.date(y + (m == 12), m % 12 + 1, 1) - dt.timedelta(days=1)
            out += days(d, end)
        else:
            e = d + dt.timedelta(days=1)
            while e.isoweekday() != 1:
                out.append(str(pack(e)))
                e += dt.timedelta(days=1)
    print(" ".join(out))
