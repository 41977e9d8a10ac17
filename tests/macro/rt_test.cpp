#include <cstdio>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "host/sound.h"
#include "macro/rt.h"
#include "macro/yxapi.h"
#include "ui/hooks.h"
#include "tests/macro/vmfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

class Rt : public MacroTest {};

TEST_F(Rt, StringsAndClasses) {
    EXPECT_EQ(rt_strcmp("zz", "aaa"), -1) << "lengths decide first";
    EXPECT_EQ(rt_strcmp("abd", "abc"), 1);
    EXPECT_EQ(rt_strcmp("abc", "abc"), 0);
    EXPECT_EQ(rt_isdigit(0x131), 0);
    EXPECT_NE(rt_isdigit('1'), 0);
    for (uint32_t c : {0x0D0Au, 0x0Au, 0x0Du}) EXPECT_EQ(rt_iseol(c), 1) << c;
    EXPECT_EQ(rt_iseol(0x20), 0);
    EXPECT_EQ(rt_isxdigit('f'), 1);
    char buf[8] = "xxxxxxx";
    rt_strcpy_max(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    rt_strcpy_max(buf, "abcdef", 0);
    EXPECT_STREQ(buf, "abcdef") << "no limit for size 0";
    char up[] = "a\x83\x61z";  // the trail byte of a double-byte character stays
    rt_strupr(up);
    EXPECT_STREQ(up, "A\x83\x61Z");
    HTEXT t = text_newstr("one\r\ntwo");
    ASSERT_TRUE(t);
    EXPECT_EQ(rt_strlen(t), 3);
    EXPECT_STREQ(rt_strstr(t, "ne"), text_cstr(t) + 1);
    EXPECT_EQ(text_getcur(t), 1) << "a find moves the text's cursor";
    text_setcur(t, 0);
    rt_strcpy(t, "first");
    EXPECT_EQ(text_string(t), "first\r\ntwo") << "a writer replaces the current line";
    text_setcur(t, 0);
    rt_strcat(t, "!");
    EXPECT_EQ(text_string(t), "first!\r\ntwo");
    text_free(t);
    EXPECT_EQ(vm_api_lookup(260), yxapi_table[260]);
    EXPECT_TRUE(vm_api_lookup(706));
}

// A text marked to stand for its whole content: writers replace all of it, finds move its
// cursor, wherever the gap lies.
TEST_F(Rt, WholeContentWriters) {
    HTEXT t = text_newstr("one\r\ntwo");
    ASSERT_TRUE(t);
    t->lineflags[0] |= TLF0_WHOLEFORM;
    text_setcur(t, 4);
    text_insert(t, "-", TI_BYTES | 1);  // the gap now splits the content
    EXPECT_EQ(rt_strlen(t), 9);
    EXPECT_STREQ(rt_strstr(t, "two"), text_cstr(t) + 6);
    EXPECT_EQ(text_getcur(t), 6);
    rt_strcpy(t, "new");
    EXPECT_EQ(text_string(t), "new");
    rt_strcat(t, "!\r\nx");
    EXPECT_EQ(text_string(t), "new!\r\nx");
    rt_strupr(t);
    EXPECT_EQ(text_string(t), "NEW!\r\nX");
    rt_strset(t, 'z', 2);
    EXPECT_EQ(text_string(t), "zzW!\r\nX");
    rt_strcpyn(t, "abcdef", 2);
    EXPECT_EQ(text_string(t), "ab");
    rt_strcpy(t, t);  // the source is the content itself
    EXPECT_EQ(text_string(t), "ab");
    text_free(t);
}

TEST_F(Rt, RegularExpressionObject) {
    EXPECT_EQ(rt_regex_new("a**", 0), nullptr) << "a pattern that does not compile";
    HTEXT pat = text_newstr("a(b+)(x)?c\r\nignored");
    HTEXT re = rt_regex_new(pat, 0);  // a text gives its current line
    text_free(pat);
    ASSERT_NE(re, nullptr);
    HTEXT t = text_newstr("zzabbc abc");
    text_setcur(t, 1);
    text_insert(t, "q", TI_BYTES | 1);  // "zqzabbc abc", the gap inside: groups are logical
    text_setcur(t, 0);
    EXPECT_EQ(rt_regex_search(re, t, 0), 5);
    EXPECT_EQ(text_getcur(t), 3);
    struct Case {
        int n;
        const char* want;  // null: no such range
    } cases[] = {{0, "abbc"}, {1, "bb"}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        HTEXT m = rt_regex_match_text(re, c.n);
        if (!c.want) EXPECT_EQ(m, nullptr) << c.n;
        else EXPECT_EQ(m ? text_string(m) : "", c.want) << c.n;
        text_free(m);
    }
    EXPECT_EQ(rt_regex_match_get(re, 1, nullptr), 3);
    EXPECT_EQ(text_getcur(t), 4) << "no text: only the cursor moves to the group";
    HTEXT into = text_newstr("old");
    EXPECT_EQ(rt_regex_match_get(re, 0, into), 5);
    EXPECT_EQ(text_string(into), "abbc");
    text_free(into);
    EXPECT_EQ(rt_regex_replace(re, "[\\1]"), 1);
    EXPECT_EQ(text_string(t), "zqz[bb] abc");
    EXPECT_EQ(rt_regex_replace(re, "again"), 0) << "the match is used up";
    EXPECT_EQ(rt_regex_match_text(re, 0), nullptr);
    text_setcur(t, 0);
    EXPECT_EQ(rt_regex_search(re, t, 0), 4);
    EXPECT_EQ(text_getcur(t), 8);
    text_setcur(t, 9);
    EXPECT_EQ(rt_regex_search(re, t, 0), 0);
    EXPECT_EQ(rt_regex_match_text(re, 0), nullptr);

    int64_t n = -1;
    const char* s = "xxabxc";
    EXPECT_EQ(rt_regex_search_str(re, s, 6, 0, &n), s + 2);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(rt_regex_search_str(re, s, 3, 0, &n), nullptr);
    EXPECT_EQ(n, 0);
    // Another kind of object is refused everywhere.
    EXPECT_EQ(rt_regex_search(t, t, 0), 0);
    EXPECT_EQ(rt_regex_replace(t, "x"), 0);
    EXPECT_EQ(rt_regex_search_str(t, s, 6, 0, &n), nullptr);
    for (uint32_t slot : {600u, 601u, 602u, 603u, 604u, 687u}) EXPECT_TRUE(vm_api_lookup(slot)) << slot;
    text_free(t);
    text_free(re);  // the record and the pattern go with it
}

// Finds over random Shift-JIS strings against Python's cp932 codec: no match starts inside
// a character.
// The formatter's argument-array mode: numbers, strings by pointer, and a format that is a text.
TEST_F(Rt, FormatFillsFromArgumentSlots) {
    const char* name = "abc";
    const uint64_t args[] = {42, uint64_t(reinterpret_cast<uintptr_t>(name)), uint64_t(-7)};
    HTEXT t = rt_format("%d:%s:%d", args);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "42:abc:-7");
    text_free(t);
    HTEXT f = text_newstr("n=%d\nrest");
    HTEXT u = rt_format(f, args);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(text_cstr(u), size_t(text_len(u))), "n=42");
    text_free(u);
    text_free(f);
    // Without an array every argument reads as 0.
    HTEXT z = rt_format("%d", nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(std::string(text_cstr(z), size_t(text_len(z))), "0");
    text_free(z);
}

// Appending to a plain buffer, and case changes of codes beyond a byte.
TEST_F(Rt, PlainAppendAndWideCase) {
    char buf[16] = "ab";
    rt_strcat(buf, "cd");
    EXPECT_STREQ(buf, "abcd");
    rt_strcat(buf, "");
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(rt_toupper('a'), 'A');
    EXPECT_EQ(rt_toupper(0x82A0), 0x82A0);
    EXPECT_EQ(rt_tolower(0x8260), 0x8260);
}

TEST_F(Rt, FindsAgainstPython) {
    std::mt19937 rng(5);
    const char* chars[] = {"A", "a", "b", "1", " ", "\x83\x41", "\x83\x61", "\x88\x9F", "\x82\xA0", "-"};
    std::ofstream out(file("finds.txt"), std::ios::binary);
    for (int i = 0; i < 3000; i++) {
        std::string s, p;
        for (int k = int(rng() % 12); k > 0; k--) s += chars[rng() % 10];
        for (int k = 1 + int(rng() % 2); k > 0; k--) p += chars[rng() % 10];
        auto at = [&](const char* r) { return r ? long(r - s.c_str()) : -1L; };
        char low[64], upr[64];
        snprintf(low, sizeof low, "%s", s.c_str());
        snprintf(upr, sizeof upr, "%s", s.c_str());
        rt_strlwr(low), rt_strupr(upr);
        out << s << '\t' << p << '\t' << at(rt_strstr(s.c_str(), p.c_str())) << '\t'
            << at(rt_stristr(s.c_str(), p.c_str())) << '\t' << at(rt_strchr(s.c_str(), uint8_t(p[0]))) << '\t' << low
            << '\t' << upr << '\t' << rt_atoi(s.c_str()) << '\n';
    }
    out.close();
    std::ofstream(file("check.py")) << R"(import sys
def chars(b):
    out, i = [], 0
    while i < len(b):
        n = 2 if (0x81 <= b[i] <= 0x9f or 0xe0 <= b[i] <= 0xfc) else 1
        out.append(i); i += n
    return out
def fold(b):  # ASCII letters only: a trail byte is no letter
    t = b.decode('cp932')
    return ''.join(c.lower() if c < '\x80' else c for c in t)
def find(s, p, ci):
    for i in chars(s):
        a = s[i:i+len(p)]
        if len(a) != len(p): continue
        try:
            if (fold(a) == fold(p)) if ci else a == p: return i
        except UnicodeDecodeError:
            pass
    return -1
def case(s, up):
    t = s.decode('cp932')
    f = (lambda c: c.upper() if 'a' <= c <= 'z' else c) if up else (lambda c: c.lower() if 'A' <= c <= 'Z' else c)
    return ''.join(f(c) for c in t).encode('cp932')
bad = 0
for line in open(sys.argv[1], 'rb').read().split(b'\n'):
    if not line: continue
    s, p, ss, si, sc, lo, upr, ai = line.split(b'\t')
    ch = p[:1] if p[0] < 0x80 else None
    want = (find(s, p, False), find(s, p, True), find(s, ch, False) if ch else int(sc), case(s, False), case(s, True))
    got = (int(ss), int(si), int(sc), lo, upr)
    import re
    m = re.match(rb'\s*([-+]?\d+)', s)
    if want != got or int(ai) != (int(m.group(1)) if m else 0):
        bad += 1
        if bad < 5: print(line, want, got)
sys.exit(1 if bad else 0)
)";
    EXPECT_EQ(system(("python3 " + file("check.py") + " " + file("finds.txt")).c_str()), 0);
}

TEST_F(Rt, Cas64FromEightThreadsIsExact) {
    int64_t counter = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; t++)
        ts.emplace_back([&] {
            for (int i = 0; i < 100000; i++) {
                int64_t old;
                do old = __atomic_load_n(&counter, __ATOMIC_RELAXED);
                while (rt_cas64(&counter, old, old + 1) != old);
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(counter, 800000);
    int32_t x = 5;
    EXPECT_EQ(rt_cas32(&x, 4, 9), 5);
    EXPECT_EQ(x, 5) << "stored only when the old value equals the comparand";
    EXPECT_EQ(rt_xchg32(&x, 7), 5);
    EXPECT_EQ(x, 7);
}

TEST_F(Rt, AudioCommands) {
    EXPECT_EQ(rt_audio_command("open", nullptr, 0, nullptr), 0) << "a single word does nothing";
    // A short WAV file of silence.
    std::string wav = file("s.wav");
    {
        std::ofstream f(wav, std::ios::binary);
        uint32_t rate = 8000, n = 800;
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f << "RIFF";
        u32(36 + n);
        f << "WAVEfmt ";
        u32(16), u16(1), u16(1), u32(rate), u32(rate), u16(1), u16(8);
        f << "data";
        u32(n);
        f << std::string(n, char(0x80));
    }
    int opened = rt_audio_command(("open \"" + wav + "\" alias a").c_str(), nullptr, 0, nullptr);
    EXPECT_EQ(opened, mac_sound_open(wav.c_str()) == 1 ? 1 : 0);
    if (!opened) GTEST_SKIP() << "no player";
    rt_audio_command(("open \"" + wav + "\" alias a").c_str(), nullptr, 0, nullptr);
    rt_audio_command("play a", nullptr, 0, nullptr);
    rt_audio_command("pause a", nullptr, 0, nullptr);
    char answer[16] = "junk";
    rt_audio_command("status a mode", answer, sizeof answer, nullptr);
    EXPECT_STREQ(answer, "paused");
    char small[4];
    rt_audio_command("status a mode", small, sizeof small, nullptr);
    EXPECT_STREQ(small, "pau") << "cut to the buffer";
}

}  // namespace

namespace {

// Two macro hooks on the chain shared by all views: the front one answers first, and the
// modules of both are kept.
TEST_F(Rt, MacroHooksOnTheSharedChain) {
    PCMODULE* a = load("func ha 5\nentry 0 8\nk16 11\n;\nretc\n");
    PCMODULE* b = load("func hb 5\nentry 0 8\nk16 22\n;\nretc\n");
    ASSERT_TRUE(a && b);
    uint64_t pa = uint64_t(uintptr_t(a->code) + uint64_t(pcasm_export(a, "ha")));
    uint64_t pb = uint64_t(uintptr_t(b->code) + uint64_t(pcasm_export(b, "hb")));
    a->flags &= ~PCM_KEPT;
    b->flags &= ~PCM_KEPT;
    HOOKLIST* shared = win_hooks_process();
    ASSERT_TRUE(shared);
    rt_view_hook(nullptr, pa, 0);        // the back
    rt_view_hook_first(nullptr, pb, 0);  // the front
    EXPECT_TRUE(a->flags & PCM_KEPT);
    EXPECT_TRUE(b->flags & PCM_KEPT);
    int64_t r = 0;
    EXPECT_EQ(win_hooks_run(shared, nullptr, 0x400, 0, 0, &r), 1);
    EXPECT_EQ(r, 22) << "the front hook answers first";
    win_hooks_msg(shared, WM_HOOKREMOVE, HOOK_REMOVE, int64_t(pb));
    EXPECT_EQ(win_hooks_run(shared, nullptr, 0x400, 0, 0, &r), 1);
    EXPECT_EQ(r, 11);
    win_hooks_msg(shared, WM_HOOKREMOVE, HOOK_REMOVE, int64_t(pa));
}

// An assembled module calls rt_strlen through its API slot by refer and callextdw.
TEST_F(Rt, ModuleCallsStrlen) {
    PCMODULE* m = load("api sl 260\nfunc main 1\nentry 0 8\nrefer sl\nbase 16\n8[*]\ncallextdw 8\n;\nret 0\n");
    ASSERT_TRUE(m);
    uint64_t out = 0;
    EXPECT_EQ(run(m, "main", uint64_t(uintptr_t("abcd")), &out), VM_RETURNED);
    EXPECT_EQ(out, 4u);
}

}  // namespace
