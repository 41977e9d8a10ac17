// Randomised edits on a text against a std::string model: content, length, cursor,
// gap placement, modification count, change hooks and marks after every step.
#include <cstring>
#include <random>
#include <vector>

#include "text/linetab.h"
#include "textutil.h"

namespace {

struct Seq {
    std::string bytes;
    std::vector<uint8_t> starts;  // 1 where a character begins
    void add(const std::string& tok) {
        starts.push_back(1);
        starts.insert(starts.end(), tok.size() - 1, 0);
        bytes += tok;
    }
};

class Gen {
public:
    explicit Gen(uint64_t seed) : rng_(seed) {}
    uint64_t r(uint64_t n) { return n ? rng_() % n : 0; }

    std::string sjis() {
        unsigned lead;
        do lead = 0x81 + r(0xFC - 0x81 + 1);
        while (!(chr_class[lead] & CHR_SJISLEAD));
        unsigned trail;
        do trail = 0x40 + r(0xFC - 0x40 + 1);
        while (!(chr_class[trail] & CHR_SJISTRAIL));
        return {static_cast<char>(lead), static_cast<char>(trail)};
    }
    // The three-byte form of a UTF-16 unit without a Shift-JIS code.
    std::string ext() {
        uint32_t u;
        do u = r(0x10000);
        while (u >= 0xD800 && u <= 0xDFFF);
        uint32_t v = u & 0x7FFF;
        return {static_cast<char>(u < 0x8000 ? 0x80 : 0xA0), static_cast<char>(v / 188 + 0x40),
                static_cast<char>(v % 188 + 0x40)};
    }
    std::string token(bool breaks) {
        switch (r(20)) {
            case 0: case 1: case 2: case 3: case 4: case 5: return std::string(1, static_cast<char>(' ' + r(95)));
            case 6: case 7: case 8: return sjis();
            case 9: case 10: return ext();
            case 11: return std::string(1, static_cast<char>(0xA1 + r(0xDF - 0xA1 + 1)));
            case 12: return breaks ? "\r\n" : "x";
            case 13: case 14: return breaks ? "\n" : "y";
            case 15: return breaks ? "\r" : "z";
            default: return std::string(1, static_cast<char>('a' + r(26)));
        }
    }
    Seq seq(size_t count, bool breaks) {
        Seq s;
        for (size_t i = 0; i < count; i++) s.add(token(breaks));
        return s;
    }

private:
    std::mt19937_64 rng_;
};

struct Model {
    std::string s;
    std::vector<uint8_t> starts{1};  // one more than s: the end is a boundary
    uint64_t cur = 0;

    uint64_t boundary(uint64_t p) const {
        while (p > 0 && !starts[p]) p--;
        return p;
    }
    uint64_t after(uint64_t p, size_t chars) const {
        while (chars-- && p < s.size()) {
            p++;
            while (p < s.size() && !starts[p]) p++;
        }
        return p;
    }
    void insert(uint64_t p, const Seq& q) {
        s.insert(p, q.bytes);
        starts.insert(starts.begin() + p, q.starts.begin(), q.starts.end());
    }
    void erase(uint64_t p, uint64_t n) {
        s.erase(p, n);
        starts.erase(starts.begin() + p, starts.begin() + p + n);
    }
};

// Each lone LF of the string becomes CR LF; a CR LF already there is one character.
Seq lf_converted(const Seq& in) {
    Seq out;
    for (size_t i = 0; i < in.bytes.size(); i++) {
        if (in.bytes[i] == '\n' && (i == 0 || in.bytes[i - 1] != '\r')) {
            out.bytes += "\r\n";
            out.starts.push_back(1);
            out.starts.push_back(0);
        } else {
            out.bytes += in.bytes[i];
            out.starts.push_back(in.starts[i]);
        }
    }
    return out;
}

bool same_content(HTEXT t, const std::string& s) {
    uint64_t a = t->gapstart, b = t->buffsize - t->gapend;
    if (a + b != s.size()) return false;
    return memcmp(t->buf, s.data(), a) == 0 && memcmp(t->buf + t->gapend, s.data() + a, b) == 0;
}

struct HookRec {
    int id;
    std::vector<int>* order;
    std::vector<std::pair<int64_t, int32_t>> calls;
    std::string expect;  // bytes that must stand at the position when the hook runs
    bool bytes_ok = true;
    uint64_t markstart = 0, markend = 0;  // as the hook saw them
};

int record_hook(HTEXT t, int64_t pos, int32_t len, void* data) {
    auto* h = static_cast<HookRec*>(data);
    h->order->push_back(h->id);
    h->calls.emplace_back(pos, len);
    std::string c = tcontent(t);
    uint64_t n = len < 0 ? -static_cast<int64_t>(len) : len;
    h->bytes_ok = h->bytes_ok && pos >= 0 && static_cast<uint64_t>(pos) + n <= c.size() &&
                  c.compare(pos, n, h->expect) == 0;
    h->markstart = t->markstart;
    h->markend = t->markend;
    return 0;
}

uint64_t shifted(uint64_t m, uint64_t at, int64_t n) {
    if (m <= at) return m;
    if (n >= 0) return m + n;
    uint64_t d = -n;
    return m - at >= d ? m - d : at;
}

struct RunStats {
    int splits = 0;
    int inserts = 0;
    int deletes = 0;
};

void run(uint64_t seed, int steps, bool longlines, RunStats& stats) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Gen g(seed);
    Model m;
    HTEXT t = text_new();
    ASSERT_NE(t, nullptr);
    text_linetabinit(t);
    ASSERT_NE(t->linetab, nullptr);
    std::vector<int> order;
    HookRec h1{1, &order, {}, {}}, h2{2, &order, {}, {}};
    TEXTHOOK* k1 = text_addhook(t, record_hook, &h1);
    TEXTHOOK* k2 = text_addhook(t, record_hook, &h2);
    HTEXT srctext = text_new();
    int32_t mods = 0;

    for (int step = 0; step < steps; step++) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        uint64_t op = g.r(100);
        order.clear();
        h1.calls.clear();
        h2.calls.clear();
        uint64_t ms0 = t->markstart, me0 = t->markend;

        if (op < 45) {
            uint64_t pos = m.boundary(g.r(m.s.size() + 1));
            ASSERT_EQ(text_setcur(t, pos), 1);
            m.cur = pos;
            Seq q;
            if (longlines && m.s.size() < 400000 && g.r(100) < 3)
                q = g.seq(66000 + g.r(30000), false);  // one line over 64 KB
            else
                q = g.seq(1 + g.r(12), true);
            uint64_t kind = g.r(4);
            bool conv = g.r(3) == 0;
            uint32_t flags = conv ? TI_LFCONV : 0u;
            const void* src = q.bytes.c_str();
            Seq expect = q;
            if (kind == 1) {
                flags |= TI_BYTES | static_cast<uint32_t>(q.bytes.size());
            } else if (kind == 2) {
                flags |= TI_WHOLE;
            } else if (kind == 3) {
                // A text source goes in as it is, whatever the flags ask.
                text_setstr(srctext, q.bytes.c_str());
                srctext->lineflags[0] |= TLF0_WHOLEFORM;
                src = srctext;
                flags |= (g.r(2) ? TI_WHOLE : 0u);
            }
            if (conv && kind != 3) expect = lf_converted(q);
            h1.expect = h2.expect = expect.bytes;
            int64_t got = text_insert(t, src, flags);
            ASSERT_EQ(got, static_cast<int64_t>(expect.bytes.size()));
            m.insert(pos, expect);
            mods++;
            stats.inserts++;
            ASSERT_EQ(h1.calls.size(), 1u);
            ASSERT_EQ(h2.calls.size(), 1u);
            EXPECT_EQ(h1.calls[0], std::make_pair(static_cast<int64_t>(pos), static_cast<int32_t>(got)));
            EXPECT_EQ(h2.calls[0], h1.calls[0]);
            EXPECT_EQ(order, (std::vector<int>{2, 1}));  // newest first
            if (ms0 != me0) {
                uint64_t ms1 = shifted(ms0, pos, got), me1 = shifted(me0, pos, got);
                ASSERT_EQ(t->markstart, ms1);
                ASSERT_EQ(t->markend, me1);
            }
        } else if (op < 80) {
            uint64_t pos = m.boundary(g.r(m.s.size() + 1));
            ASSERT_EQ(text_setcur(t, pos), 1);
            m.cur = pos;
            if (g.r(30) == 0) {
                // Past the end: nothing is clipped, nothing deleted.
                ASSERT_EQ(text_delete(t, m.s.size() - pos + 1), 0);
                ASSERT_TRUE(h1.calls.empty());
            } else {
                size_t chars = m.s.size() > 300000 && g.r(3) == 0 ? 3000 + g.r(40000) : 1 + g.r(6);
                uint64_t end = m.after(pos, chars);
                uint64_t n = end - pos;
                if (n == 0) {
                    ASSERT_EQ(text_delete(t, 0), 0);
                } else {
                    h1.expect = h2.expect = m.s.substr(pos, n);
                    ASSERT_EQ(text_delete(t, n), static_cast<int64_t>(n));
                    m.erase(pos, n);
                    mods++;
                    stats.deletes++;
                    ASSERT_EQ(h1.calls.size(), 1u);
                    EXPECT_EQ(h1.calls[0], std::make_pair(static_cast<int64_t>(pos), -static_cast<int32_t>(n)));
                    EXPECT_EQ(order, (std::vector<int>{2, 1}));
                    if (ms0 != me0) {
                        ASSERT_EQ(t->markstart, shifted(ms0, pos, -static_cast<int64_t>(n)));
                        ASSERT_EQ(t->markend, shifted(me0, pos, -static_cast<int64_t>(n)));
                    }
                }
            }
        } else if (op < 88) {
            text_gaptocur(t);
        } else if (op < 92) {
            const char* c = text_cstr(t);
            ASSERT_EQ(std::string(c, text_len(t)), m.s);
            ASSERT_EQ(c[m.s.size()], 0);
            ASSERT_EQ(c[m.s.size() + 1], 0);
        } else if (op < 97) {
            int64_t n = 0;
            const char* p = text_line(t, &n);
            ASSERT_NE(p, nullptr);
            uint64_t at = text_logpos(t, p - t->buf);
            ASSERT_LE(at, m.cur);
            ASSERT_EQ(std::string(p, n), m.s.substr(at, n));
            ASSERT_EQ(std::string(p, n).find('\n'), std::string::npos);
            if (!longlines) {
                size_t ls = m.cur == 0 ? 0 : m.s.rfind('\n', m.cur - 1);
                ls = ls == std::string::npos || m.cur == 0 ? 0 : ls + 1;
                size_t le = m.s.find('\n', ls);
                size_t body = le == std::string::npos ? m.s.size() - ls : le - ls;
                if (le != std::string::npos && body > 0 && m.s[le - 1] == '\r') body--;
                ASSERT_EQ(at, ls);
                ASSERT_EQ(static_cast<size_t>(n), body);
            }
        } else {
            uint64_t a = g.r(m.s.size() + 1), b = g.r(m.s.size() + 1);
            t->markstart = std::min(a, b);
            t->markend = std::max(a, b);
        }

        ASSERT_TRUE(same_content(t, m.s));
        ASSERT_EQ(text_len(t), static_cast<int64_t>(m.s.size()));
        ASSERT_EQ(text_getcur(t), static_cast<int64_t>(m.cur));
        ASSERT_TRUE(gap_sound(t));
        ASSERT_EQ(t->modcount, mods);
        if (t->markstart != t->markend) {  // an empty region is none and is not kept up
            ASSERT_LE(t->markstart, m.s.size());
            ASSERT_LE(t->markend, m.s.size());
        }
        // The gap sits at a line start, or splits a long line between characters.
        bool atline = t->gapstart == 0 || t->gapend == t->buffsize || t->buf[t->gapstart - 1] == '\n';
        if (!atline) {
            ASSERT_TRUE(longlines) << "gap at " << t->gapstart << " inside a short line";
            ASSERT_TRUE(m.starts[t->gapstart]) << "gap splits a character at " << t->gapstart;
            stats.splits++;
        }
    }
    text_delhook(k1);
    text_delhook(k2);
    text_free(srctext);
    text_free(t);
}

}  // namespace

using TextRandom = TextTest;

TEST_F(TextRandom, ShortLinesMatchModel) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        RunStats st;
        run(seed, 4000, false, st);
        if (HasFatalFailure()) return;
        EXPECT_GT(st.inserts, 1000);
        EXPECT_GT(st.deletes, 800);
    }
}

TEST_F(TextRandom, LongLinesSplitByGapMatchModel) {
    RunStats st;
    for (uint64_t seed : {11u, 12u}) {
        run(seed, 2500, true, st);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(st.splits, 0) << "no step left the gap splitting a long line";
}
