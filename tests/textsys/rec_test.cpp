#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/chr.h"
#include "base/datetime.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/wnd.h"
#include "text/text.h"

namespace {

const std::string M(REC_MARKER, REC_MARKERLEN);

std::string content(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }

HTEXT make(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(t);
    return t;
}

std::string idtext(const RECID& id) {
    char b[REC_IDFORMLEN];
    return rec_idformat(&id, b);
}

class Rec : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

TEST_F(Rec, FieldLines) {
    struct Case {
        const char* line;
        int colon;  // index after the colon, -1 for no field line
        const char* value;
    } cases[] = {
        {"A: 1", 2, "1"},
        {"Message-Id: <1-2-3-4>", 11, "<1-2-3-4>"},
        {"x:count: 5", 8, "5"},
        {"X:a$_-b:\tv", 8, "v"},
        {"x: 5", 2, "5"},  // a field named "x"
        {"A:\t  lead", 2, "  lead"},
        {"A:    many", 2, "many"},
        {"A:", 2, ""},
        {"no colon here", -1, nullptr},
        {": empty name", -1, nullptr},
        {"A b: 1", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const Case& c : cases) {
        const char* p = rec_namecolon(c.line);
        EXPECT_EQ(p ? static_cast<int>(p - c.line) : -1, c.colon) << c.line;
        const char* v = rec_linevalue(c.line);
        if (c.value)
            EXPECT_STREQ(v, c.value) << c.line;
        else
            EXPECT_EQ(v, nullptr) << c.line;
    }
    EXPECT_EQ(rec_ismarker(M.c_str()), 5);
    EXPECT_EQ(rec_ismarker("\x08<mh>"), 5);  // the line break is not tested
    EXPECT_EQ(rec_ismarker("\x08<mh"), 0);
    EXPECT_EQ(rec_ismarker(nullptr), 0);
    EXPECT_STREQ(rec_skipsep("\t x"), " x");
    EXPECT_STREQ(rec_skipsep("   x"), "x");

    HTEXT t = make("A: 1\r\nB:  two\r\n");
    text_setcur(t, 6);
    EXPECT_STREQ(std::string(rec_linevalue(t), 3).c_str(), "two");
    text_free(t);
}

TEST_F(Rec, TwoRecordsAndFind) {
    HTEXT t = make("A: 1\r\n" + M + "A: 2\r\n");
    int64_t marker = 6;
    ASSERT_EQ(rec_gotorecord(t, 2), 1);
    EXPECT_EQ(text_getcur(t), marker);
    EXPECT_EQ(rec_gotorecord(t, 3), 0);
    EXPECT_EQ(text_getcur(t), marker);  // unmoved on failure
    EXPECT_EQ(rec_gotorecord(t, 0), 0);
    ASSERT_EQ(rec_gotorecord(t, 1), 1);
    EXPECT_EQ(text_getcur(t), 0);

    int64_t len = 0;
    EXPECT_EQ(rec_findfield(t, "A:", "2", 0, &len), marker);
    EXPECT_EQ(len, text_len(t) - marker);
    EXPECT_EQ(rec_findfield(t, "a:", "1", 0, &len), 0);  // names fold
    EXPECT_EQ(len, marker);
    EXPECT_EQ(rec_findfield(t, "A:", "3", 0, &len), -1);
    EXPECT_EQ(rec_findfield(t, "A:", "", 0, &len), -1);

    EXPECT_EQ(rec_nextmarker(t, 0), marker);
    EXPECT_EQ(rec_nextmarker(t, marker), -1);
    EXPECT_EQ(rec_prevmarker(t, text_len(t) - 1), marker);
    EXPECT_EQ(rec_prevmarker(t, marker), -1);

    text_rewind(t);
    HTEXT r1 = rec_readnext(t);
    HTEXT r2 = rec_readnext(t);
    EXPECT_EQ(rec_readnext(t), nullptr);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(content(r1), "A: 1\r\n");
    EXPECT_EQ(content(r2), M + "A: 2\r\n");
    text_free(r1);
    text_free(r2);
    text_free(t);
}

TEST_F(Rec, FindFieldModes) {
    // Body lines are never compared; items of mode 2 keep their blanks.
    HTEXT t = make("A: 1\r\n\r\nL: b\r\n" + M + "L: a; b\r\n" + M + "L: ab\r\n" + M + "L: a;B\r\n");
    int64_t len = 0;
    int64_t fourth = static_cast<int64_t>(content(t).rfind(M));
    EXPECT_EQ(rec_findfield(t, "L:", "b", 2, &len), fourth);
    EXPECT_EQ(len, text_len(t) - fourth);
    EXPECT_EQ(rec_findfield(t, "L:", "b", 0, &len), -1);
    EXPECT_EQ(rec_findfield(t, "L:", "a", 2, &len), 0 + static_cast<int64_t>(content(t).find(M)));
    text_free(t);
}

TEST_F(Rec, IdentifierTextForms) {
    RECID id = {1, 35, 36, 4294967295u};
    EXPECT_EQ(idtext(id), "<1-z-10-1z141z3>");
    RECID back;
    rec_idparse(&back, "<1-z-10-1z141z3>");
    EXPECT_EQ(rec_idcmp(&id, &back), 0);
    char untouched[REC_IDFORMLEN] = "keep";
    EXPECT_STREQ(rec_idformat(nullptr, untouched), "keep");

    struct Case {
        const char* s;
        RECID id;
    } cases[] = {
        {".1.2.3.4", {1, 2, 3, 4}},
        {"ab.1.2.3.4", {1, 2, 3, 4}},
        {".1.-2.3.4", {1, 0xFFFFFFFEu, 3, 4}},
        {" x", {0, 0, 0, 0}},
        {"<\tx", {0, 0, 0, 0}},
        {"1-2-3-4", {1, 2, 3, 4}},
        {"<A-B-C-D", {10, 11, 12, 13}},  // no closing ">" needed, either case
        {"<1--3-4>", {1, 0, 3, 4}},      // empty inner groups count 0
        {"<abc>", {28, 1999999999u, 0, 0}},
        {"<abc@x>", {28, 1999999999u, 0, 33}},
        // Truncated forms fall through to folding.
        {"<1-2-3>", {123, 1999999999u, 0, 0}},
        {"<1-2-3-", {123, 1999999999u, 0, 0}},
        {"<123456@a>", {123456, 1999999999u, 0, 10}},
        {"<123456789012>", {1234567890, 12, 0, 0}},
        {"<abcdefgh123456>", {123456, 494265, 163, 0}},
        {"<>", {1999999999u, 1999999999u, 0, 0}},
        {"", {1999999999u, 1999999999u, 0, 0}},
    };
    for (const Case& c : cases) {
        RECID got;
        rec_idparse(&got, c.s);
        EXPECT_EQ(rec_idcmp(&got, &c.id), 0) << c.s << " -> " << got.a << "," << got.b << "," << got.c << "," << got.d;
    }
    RECID z;
    EXPECT_EQ(rec_idisnull(rec_idparse(&z, nullptr)), 1);

    std::mt19937 rng(7);
    for (int i = 0; i < 1000; i++) {
        RECID r = {rng(), rng(), rng() % 3 ? rng() : 0u, rng()};
        std::string s = idtext(r);
        EXPECT_LE(s.size() + 1, static_cast<size_t>(REC_IDFORMLEN));
        RECID p;
        rec_idparse(&p, s.c_str());
        ASSERT_EQ(rec_idcmp(&r, &p), 0) << s;
    }
}

TEST_F(Rec, Base36Groups) {
    // strtoul with base 36 is the independent reading of each group.
    uint32_t v = 0;
    const char* rest = rec_b36group("exa.mple", &v);
    EXPECT_EQ(v, strtoul("exampl", nullptr, 36));
    EXPECT_STREQ(rest, "e");
    rec_b36group("ab>cd", &v);
    EXPECT_EQ(v, strtoul("ab", nullptr, 36));
    uint32_t want = static_cast<uint32_t>(strtoul("exampl", nullptr, 36) + strtoul("ecom", nullptr, 36));
    EXPECT_EQ(rec_idsum36("example.com"), want);
    EXPECT_EQ(rec_idsum36("...."), 0u);
    // At most ten groups are added.
    std::string many(70, '1');
    EXPECT_EQ(rec_idsum36(many.c_str()), 10 * strtoul("111111", nullptr, 36));
}

// Wall-clock milliseconds before the first test runs: no identifier is made earlier. Taken
// once every static object is made, the roads that set the platform's clock among them.
uint32_t g_loadtick = 0;
class LoadTick : public ::testing::Environment {
    void SetUp() override { g_loadtick = GetTickCount(); }
};
const auto* const g_loadtick_env = ::testing::AddGlobalTestEnvironment(new LoadTick);

// Each part of a new identifier from its own source: the local date and time, the second,
// the calling thread and a process-wide call counter, the tick count, and a value fixed
// per process. Tried until the date and time stand still over the calls.
TEST_F(Rec, IdentifierGeneration) {
    auto thread_part = [](HTHREAD t) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(t))) * 65536u;
    };
    bool checked = false;
    for (int tries = 0; tries < 20 && !checked; tries++) {
        SYSTEMTIME t0, t1;
        GetLocalTime(&t0);
        uint32_t c0 = GetTickCount();
        RECID x, y, z;
        rec_idnew(&x);
        rec_idnew(&y);
        HTHREAD other{};
        std::thread([&] {
            other = thr_self();
            rec_idnew(&z);
        }).join();
        uint32_t c1 = GetTickCount();
        GetLocalTime(&t1);
        if (memcmp(&t0, &t1, sizeof t0) != 0) continue;
        checked = true;
        uint32_t a = t0.wYear * 1000000u + (((t0.wMonth - 1u) * 31u + (t0.wDay - 1u)) * 24u + t0.wHour) * 100u +
                     t0.wMinute;
        EXPECT_EQ(x.a, a);
        EXPECT_EQ(z.a, a);
        EXPECT_GE(x.a, 2000000000u);
        // b: the counter k counts every call, whichever thread makes it.
        uint32_t base = t0.wSecond * 10000000u;
        uint32_t k = x.b - base - thread_part(thr_self());
        EXPECT_LT(k, 10000000u) << "calls so far in this process";
        EXPECT_EQ(y.b, base + thread_part(thr_self()) + k + 1);
        EXPECT_EQ(z.b, base + thread_part(other) + k + 2);
        for (const RECID* r : {&x, &y, &z}) EXPECT_LE(r->c - c0, c1 - c0);
        // d: the process id mixed with the tick of the first call, then fixed (any thread may
        // make the first one, so no window is read).
        EXPECT_EQ(x.d, y.d);
        EXPECT_EQ(x.d, z.d);
        uint32_t h = static_cast<uint32_t>(getpid()) * 2654435761u;
        EXPECT_LE(((x.d ^ h) & ~1u) - (g_loadtick & ~1u), c1 - (g_loadtick & ~1u));
    }
    EXPECT_TRUE(checked);

    RECID a, b;
    rec_idnew(&a);
    rec_idnew(&b);
    EXPECT_NE(rec_idcmp(&a, &b), 0);
    EXPECT_EQ(rec_idcmp(&a, &a), 0);
    EXPECT_EQ(rec_idcmp(&a, nullptr), 1);
    RECID s;
    rec_idspecial(&s, 9);
    EXPECT_EQ(rec_idisspecial(&s, 9), 1);
    EXPECT_EQ(rec_idisspecial(&s, 8), 0);
    EXPECT_EQ(rec_idisnull(&s), 0);
    RECID lo = {1, 0, 0, 0}, hi = {2, 0, 0, 0};
    EXPECT_LT(rec_idcmp(&lo, &hi), 0);
    EXPECT_GT(rec_idcmp(&hi, &lo), 0);
}

TEST_F(Rec, Bodies) {
    HTEXT t = make("A: 1\r\nB: 2");
    EXPECT_EQ(rec_bodypos(t), -1);
    EXPECT_EQ(rec_getbody(t), nullptr);
    ASSERT_EQ(rec_setbody(t, "hello"), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nhello\r\n");
    EXPECT_EQ(rec_bodypos(t), 14);
    ASSERT_EQ(rec_setbody(t, "x\r\ny\r\n"), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nx\r\ny\r\n");
    ASSERT_EQ(rec_setbody(t, nullptr), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\n");
    EXPECT_EQ(rec_bodypos(t), text_len(t));  // an empty body
    ASSERT_EQ(rec_setbodystr(t, "first\tsecond"), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nfirst\r\n");
    ASSERT_EQ(rec_setbodyf(t, "n=%d", 42), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nn=42\r\n");
    ASSERT_EQ(rec_gotobody(t), 1);
    EXPECT_EQ(text_getcur(t), 14);
    HTEXT b = rec_getbody(t);
    ASSERT_TRUE(b);
    EXPECT_EQ(content(b), "n=42\r\n");
    EXPECT_EQ(b->modified, 0u);
    text_free(b);

    HTEXT other = make("Z: 9\r\n\r\nother body\r\n");
    ASSERT_EQ(rec_copybody(t, other), 1);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nother body\r\n");
    // A target without a body gets the empty line first; a source without one gives nothing.
    HTEXT nobody = make("Z: 9\r\n");
    EXPECT_EQ(rec_copybody(t, nobody), 0);
    EXPECT_EQ(content(t), "A: 1\r\nB: 2\r\n\r\nother body\r\n");
    HTEXT bare = make("A: 1"), src = make("B: 2\r\n\r\nbody\r\n");
    ASSERT_EQ(rec_copybody(bare, src), 1);
    EXPECT_EQ(content(bare), "A: 1\r\n\r\nbody\r\n");
    text_free(bare);
    text_free(src);

    HTEXT plain = make("just text\r\n");
    ASSERT_EQ(rec_markrecord(plain), 1);
    EXPECT_EQ(content(plain), "\r\njust text\r\n");
    EXPECT_EQ(plain->textheader, 1u);
    EXPECT_EQ(rec_bodypos(plain), 2);
    EXPECT_EQ(rec_afterblank(t, 0), 14);
    EXPECT_EQ(rec_afterblank(t, 14), -1);
    text_free(plain);
    text_free(nobody);
    text_free(other);
    text_free(t);
}

TEST_F(Rec, InsertAppendEnsureEol) {
    HTEXT t = make("A: 1");
    text_setcur(t, 2);
    EXPECT_EQ(rec_insert(t, "B: 2\r\n"), 0);  // not at a line start
    EXPECT_EQ(content(t), "A: 1");
    ASSERT_EQ(rec_append(t, "B: 2"), 1);
    EXPECT_EQ(content(t), "A: 1\r\n" + M + "B: 2\r\n");
    ASSERT_EQ(rec_append(t, (M + "C: 3\r\n").c_str()), 1);  // a marker of its own is kept, not doubled
    EXPECT_EQ(content(t), "A: 1\r\n" + M + "B: 2\r\n" + M + "C: 3\r\n");
    EXPECT_EQ(rec_ensureeol(t), 1);
    EXPECT_EQ(text_getcur(t), text_len(t));

    // Inserting in front of a first record without marker keeps that record apart.
    HTEXT u = make("A: 1\r\n");
    ASSERT_EQ(rec_insert(u, "N: 0\r\n"), 1);
    EXPECT_EQ(content(u), M + "N: 0\r\n" + M + "A: 1\r\n");
    text_free(u);

    HTEXT ro = make("A: 1\r\n");
    ro->rdonly = 1;
    EXPECT_EQ(rec_append(ro, "B: 2\r\n"), 0);
    EXPECT_EQ(content(ro), "A: 1\r\n");
    ro->rdonly = 0;
    text_free(ro);
    text_free(t);
}

TEST_F(Rec, Store) {
    RECID id = {2024000001u, 5, 6, 7};
    HTEXT rec = text_new();
    rec_setmsgid(rec, nullptr, &id);
    rec_sethdrint(rec, REC_HDR_MODIFIED, 1);
    rec_setbody(rec, "v1");
    std::string before = content(rec);

    HTEXT t = make("Message-Id: <1-1-1-1>\r\n\r\nfirst\r\n" + M + "Message-Id: " + idtext(id) + "\r\n\r\nold\r\n" +
                   M + "Message-Id: <3-3-3-3>\r\n\r\nlast\r\n");
    ASSERT_EQ(rec_store(t, rec), 1);
    EXPECT_EQ(content(rec), before);  // the caller's record is not stamped
    HTEXT got = rec_findbyid(t, &id);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->modified, 0u);
    EXPECT_NE(rec_gethdrint(got, REC_HDR_MODIFIED), 1);
    EXPECT_NE(content(got).find("\r\n\r\nv1\r\n"), std::string::npos);
    // In place: still the second of three.
    ASSERT_EQ(rec_gotorecord(t, 2), 1);
    HTEXT second = rec_readnext(t);
    ASSERT_TRUE(second);
    EXPECT_EQ(rec_hasid(second, &id), 1);
    EXPECT_EQ(content(second), content(got));
    text_free(second);
    RECID last = {3, 3, 3, 3};
    HTEXT l = rec_findbyid(t, &last);
    ASSERT_TRUE(l);
    EXPECT_EQ(content(l), M + "Message-Id: <3-3-3-3>\r\n\r\nlast\r\n");
    text_free(l);
    text_free(got);

    // A new identifier is appended; no identifier is refused.
    RECID fresh = {2024000002u, 1, 1, 1};
    rec_setmsgid(rec, nullptr, &fresh);
    ASSERT_EQ(rec_store(t, rec), 1);
    ASSERT_EQ(rec_gotorecord(t, 4), 1);
    HTEXT none = make("A: 1\r\n");
    std::string all = content(t);
    EXPECT_EQ(rec_store(t, none), 0);
    EXPECT_EQ(content(t), all);
    text_free(none);
    text_free(rec);
    text_free(t);
}

TEST_F(Rec, ConfigIdentifierFindsByName) {
    HTEXT t = make("Config: OTHER\r\n\r\n" + M + "Config: MAIN\r\nA: 2\r\n");
    RECID cfg = {0, 0, REC_IDCONFIG, id_pack("MAIN")};
    HTEXT r = rec_findbyid(t, &cfg);
    ASSERT_TRUE(r);
    EXPECT_EQ(content(r), M + "Config: MAIN\r\nA: 2\r\n");
    text_free(r);
    cfg.d = id_pack("NONE");
    EXPECT_EQ(rec_findbyid(t, &cfg), nullptr);
    text_free(t);
}

// ---- A text of records against a model ----

struct Model {
    std::vector<std::string> recs;  // bytes of each record, marker line included when it has one
    std::vector<RECID> ids;
    std::string all() const {
        std::string s;
        for (const auto& r : recs) s += r;
        return s;
    }
    int64_t startof(size_t i) const {
        int64_t s = 0;
        for (size_t k = 0; k < i; k++) s += static_cast<int64_t>(recs[k].size());
        return s;
    }
};

std::string newrecord(const RECID& id, int k, bool marker) {
    std::string s = marker ? M : "";
    s += "Message-Id: " + idtext(id) + "\r\nA: " + std::to_string(k) + "\r\n";
    if (k % 3) s += "\r\nbody " + std::to_string(k) + "\r\nMessage-Id: <9-9-9-9>\r\n";  // a body field never matches
    return s;
}

TEST_F(Rec, RandomOperationsAgainstModel) {
    std::mt19937 rng(2024);
    Model m;
    HTEXT t = text_new();
    int serial = 0;
    auto freshid = [&] {
        ++serial;
        return RECID{2000000000u + static_cast<uint32_t>(serial), static_cast<uint32_t>(rng()), 1, 2};
    };
    // The first record has no marker line.
    for (int i = 0; i < 4; i++) {
        RECID id = freshid();
        m.ids.push_back(id);
        m.recs.push_back(newrecord(id, serial, i > 0));
    }
    std::string init = m.all();
    text_insert(t, init.data(), TI_BYTES | static_cast<uint32_t>(init.size()));

    int done[7] = {}, moved[2] = {};
    for (int step = 0; step < 3000; step++) {
        size_t n = m.recs.size();
        int op = static_cast<int>(rng() % 7);
        if (n) done[op]++;
        size_t i = n ? rng() % n : 0;
        RECID missing = {1, 2, 3, 4};
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
            case 0: {  // find
                if (!n) {
                    EXPECT_EQ(rec_findbyid(t, &missing), nullptr);
                    break;
                }
                HTEXT r = rec_findbyid(t, &m.ids[i]);
                ASSERT_TRUE(r);
                EXPECT_EQ(content(r), m.recs[i]);
                text_free(r);
                break;
            }
            case 1: {  // append or insert at a record start
                RECID id = freshid();
                std::string body = newrecord(id, serial, false);
                if (n && rng() % 2) {
                    text_setcur(t, m.startof(i));
                    ASSERT_EQ(rec_insert(t, body.c_str()), 1);
                    if (i == 0 && m.recs[0].compare(0, M.size(), M) != 0) m.recs[0] = M + m.recs[0];
                    m.recs.insert(m.recs.begin() + static_cast<long>(i), M + body);
                    m.ids.insert(m.ids.begin() + static_cast<long>(i), id);
                } else {
                    ASSERT_EQ(rec_append(t, body.c_str()), 1);
                    m.recs.push_back(M + body);
                    m.ids.push_back(id);
                }
                break;
            }
            case 2: {  // replace
                if (!n) break;
                std::string r = newrecord(m.ids[i], 1000 + step, true);
                ASSERT_EQ(rec_replacebyid(t, &m.ids[i], r.c_str()), 1);
                m.recs[i] = r;
                break;
            }
            case 3:
            case 4: {  // move up or down
                if (!n) break;
                bool up = op == 3;
                bool firstbare = m.recs[0].compare(0, M.size(), M) != 0;
                bool can = up ? (i > 1 || (i == 1 && !firstbare)) : i + 1 < n;
                ASSERT_EQ(rec_movebyid(t, &m.ids[i], up), can ? 1 : 0);
                if (!can) break;
                moved[up]++;
                size_t j = up ? i - 1 : i + 1;
                if (m.recs[i].compare(0, M.size(), M) != 0) m.recs[i] = M + m.recs[i];
                std::swap(m.recs[i], m.recs[j]);
                std::swap(m.ids[i], m.ids[j]);
                break;
            }
            case 5: {  // remove
                if (!n) {
                    EXPECT_EQ(rec_removebyid(t, &missing), 0);
                    break;
                }
                ASSERT_EQ(rec_removebyid(t, &m.ids[i]), static_cast<int64_t>(m.recs[i].size()));
                m.recs.erase(m.recs.begin() + static_cast<long>(i));
                m.ids.erase(m.ids.begin() + static_cast<long>(i));
                break;
            }
            case 6: {  // store over an existing record
                if (!n) break;
                HTEXT r = make(newrecord(m.ids[i], 5000 + step, false));
                ASSERT_EQ(rec_store(t, r), 1);
                text_free(r);
                HTEXT got = rec_findbyid(t, &m.ids[i]);
                ASSERT_TRUE(got);
                std::string g = content(got);
                EXPECT_EQ(rec_getintbyname(got, "A:"), 5000 + step);
                EXPECT_EQ(g.compare(0, M.size(), M), 0);
                m.recs[i] = g;
                text_free(got);
                break;
            }
        }
        ASSERT_EQ(content(t), m.all());
        if (m.recs.size() > 12) {  // keep it small so every kind of step keeps happening
            ASSERT_GT(rec_removebyid(t, &m.ids.back()), 0);
            m.recs.pop_back();
            m.ids.pop_back();
        }
    }
    for (int k = 0; k < 7; k++) EXPECT_GT(done[k], 200) << k;
    EXPECT_GT(moved[0], 100);
    EXPECT_GT(moved[1], 100);
    text_free(t);
}

// ---- Malformed input ----

TEST_F(Rec, MalformedInputKeepsNeighbours) {
    const std::string good1 = "Message-Id: <1-1-1-1>\r\nA: one\r\n\r\nbody\r\n";
    const std::string good2 = M + "Message-Id: <2-2-2-2>\r\nA: two\r\n";
    struct Case {
        const char* what;
        std::string bad;
    } cases[] = {
        {"marker without header", M},
        {"marker then empty line", M + "\r\nbody only\r\n"},
        {"header line without colon", M + "garbage line\r\nMessage-Id: <5-5-5-5>\r\n"},
        {"truncated identifier", M + "Message-Id: <5-5-5\r\n"},
        {"identifier cut in a group", M + "Message-Id: <5-5-5-\r\n"},
        {"empty identifier", M + "Message-Id:\r\n"},
        {"bare LF lines", M + "Message-Id: <5-5-5-5>\nA: lf\n\nbody\n"},
        {"half a marker", M + "Message-Id: <5-5-5-5>\r\n\x08<mh\r\nA: x\r\n"},
    };
    RECID id1 = {1, 1, 1, 1}, id2 = {2, 2, 2, 2}, id5 = {5, 5, 5, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HTEXT t = make(good1 + c.bad + good2);
        HTEXT r1 = rec_findbyid(t, &id1);
        HTEXT r2 = rec_findbyid(t, &id2);
        ASSERT_TRUE(r1 && r2);
        EXPECT_EQ(content(r1), good1);
        EXPECT_EQ(content(r2), good2);
        text_free(r1);
        text_free(r2);
        // Whatever the bad record is taken for, moving and removing the good ones keeps every byte.
        ASSERT_EQ(rec_movebyid(t, &id2, 1), 1);
        HTEXT again = rec_findbyid(t, &id2);
        ASSERT_TRUE(again);
        EXPECT_EQ(content(again), good2);
        text_free(again);
        EXPECT_EQ(rec_removebyid(t, &id2), static_cast<int64_t>(good2.size()));
        std::string rest = content(t);
        EXPECT_EQ(rest, good1 + c.bad);
        HTEXT bad = rec_findbyid(t, &id5);
        if (bad) {
            EXPECT_EQ(content(bad), c.bad);
            text_free(bad);
        }
        EXPECT_EQ(rec_removebyid(t, &id1), static_cast<int64_t>(good1.size()));
        EXPECT_EQ(content(t), c.bad);
        text_free(t);
    }
}

TEST_F(Rec, NullArguments) {
    RECID id = {1, 2, 3, 4};
    EXPECT_EQ(rec_findfield(nullptr, "A:", "1", 0, nullptr), -1);
    EXPECT_EQ(rec_findbyid(nullptr, &id), nullptr);
    EXPECT_EQ(rec_removebyid(nullptr, &id), 0);
    EXPECT_EQ(rec_movebyid(nullptr, &id, 1), 0);
    EXPECT_EQ(rec_store(nullptr, nullptr), 0);
    EXPECT_EQ(rec_insert(nullptr, "x"), 0);
    EXPECT_EQ(rec_readnext(nullptr), nullptr);
    EXPECT_EQ(rec_bodypos(nullptr), -1);
    EXPECT_EQ(rec_setbody(nullptr, "x"), 0);
    EXPECT_EQ(rec_nextmarker(nullptr, 0), -1);
    EXPECT_EQ(rec_linevalue(nullptr), nullptr);
    HTEXT empty = text_new();
    EXPECT_EQ(rec_findbyid(empty, &id), nullptr);
    EXPECT_EQ(rec_gotorecord(empty, 1), 1);
    EXPECT_EQ(rec_readnext(empty), nullptr);
    text_free(empty);
}

}  // namespace
