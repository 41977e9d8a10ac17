// Line numbers and appends on a 100 MB text: the line table against a plain memchr scan
// of the same buffer. Prints the usual benchmark table, then one ratio per pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "text/linetab.h"
#include "text/text.h"

namespace {

constexpr size_t TEXT_BYTES = 100u << 20;
constexpr size_t SAMPLES = 1024;
const char APPENDED[] = "an appended line \x82\xA0\x82\xA2\r\n";

// Lines of 0 to 120 bytes of ASCII words and double-byte characters, CR LF ends.
std::string make_content(size_t bytes) {
    std::mt19937_64 rng(42);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        size_t n = rng() % 121;
        for (size_t i = 0; i < n;) {
            if (rng() % 4 == 0) {
                s += "\x88\xA0";
                i += 2;
            } else {
                s += static_cast<char>(rng() % 8 == 0 ? ' ' : 'a' + rng() % 26);
                i++;
            }
        }
        s += "\r\n";
    }
    return s;
}

HTEXT make_text(const std::string& s, bool table) {
    HTEXT t = text_newbigdoc();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    if (table) text_linetabinit(t);
    text_cstr(t);  // contiguous, so the scans see one piece
    return t;
}

// The scan a text without a table does: count LFs across the gap.
int64_t scan_linenum(HTEXT t, int64_t pos) {
    int64_t n = 1;
    auto count = [&n](const char* p, const char* end) {
        while ((p = static_cast<const char*>(memchr(p, '\n', end - p)))) {
            n++;
            p++;
        }
    };
    int64_t first = std::min<int64_t>(pos, static_cast<int64_t>(t->gapstart));
    count(t->buf, t->buf + first);
    if (pos > first) count(t->buf + t->gapend, t->buf + t->gapend + (pos - first));
    return n;
}

int64_t scan_linestart(HTEXT t, int64_t line) {
    const char* p = t->buf;
    const char* end = t->buf + t->gapstart;  // contiguous text: the gap is at the end
    for (int64_t k = 1; k < line && p; k++) {
        p = static_cast<const char*>(memchr(p, '\n', end - p));
        if (p) p++;
    }
    return p ? p - t->buf : -1;
}

struct Fixture {
    std::string content;
    HTEXT tabled = nullptr;
    HTEXT plain = nullptr;
    int64_t lines = 0;
    std::vector<int64_t> positions, numbers;

    Fixture() {
        chr_init();
        text_poolinit();
        content = make_content(TEXT_BYTES);
        tabled = make_text(content, true);
        plain = make_text(content, false);
        text_linetaball(tabled, nullptr);
        lines = text_linetabcount(tabled);
        std::mt19937_64 rng(7);
        for (size_t i = 0; i < SAMPLES; i++) {
            positions.push_back(static_cast<int64_t>(rng() % content.size()));
            numbers.push_back(1 + static_cast<int64_t>(rng() % lines));
        }
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void linenumber_table(benchmark::State& st) {
    Fixture& f = fx();
    size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(text_linenumof(f.tabled, f.positions[i++ % SAMPLES]));
}

void linenumber_memchr(benchmark::State& st) {
    Fixture& f = fx();
    size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(scan_linenum(f.plain, f.positions[i++ % SAMPLES]));
}

void linestart_table(benchmark::State& st) {
    Fixture& f = fx();
    size_t i = 0;
    for (auto _ : st) {
        int64_t start = text_linerec(f.tabled, f.numbers[i++ % SAMPLES], 1)->start;
        benchmark::DoNotOptimize(start);
    }
}

void linestart_memchr(benchmark::State& st) {
    Fixture& f = fx();
    text_cstr(f.plain);  // the scan reads one piece
    size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(scan_linestart(f.plain, f.numbers[i++ % SAMPLES]));
}

// An append at the end, the gap brought after it (so the text keeps growing into the gap
// instead of shifting every earlier append), then the number of the last line, as a
// status line shows it.
void append(HTEXT t) {
    text_gotoend(t);
    text_insert(t, APPENDED, 0);
    text_gotoend(t);
    text_movegap(t, static_cast<int64_t>(t->cur));
}

void append_table(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        append(f.tabled);
        benchmark::DoNotOptimize(text_linenumof(f.tabled, text_len(f.tabled)));
    }
}

void append_memchr(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        append(f.plain);
        benchmark::DoNotOptimize(scan_linenum(f.plain, text_len(f.plain)));
    }
}

// The append alone: what the two above add to it is the cost of numbering.
void append_none(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) append(f.plain);
}

// Numbering every line from nothing: the table's whole build against one full scan.
void build_table(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        text_linetabclear(f.tabled);
        benchmark::DoNotOptimize(text_linetaball(f.tabled, nullptr));
    }
}

void build_memchr(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) benchmark::DoNotOptimize(scan_linenum(f.plain, text_len(f.plain)));
}

}  // namespace

int main(int argc, char** argv) {
    const char* pairs[] = {"linenumber", "linestart", "append", "build"};
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    } entries[] = {
        {"linenumber/table", linenumber_table}, {"linenumber/memchr", linenumber_memchr},
        {"linestart/table", linestart_table},   {"linestart/memchr", linestart_memchr},
        {"append/table", append_table},         {"append/memchr", append_memchr},
        {"append/none", append_none},
        {"build/table", build_table},           {"build/memchr", build_memchr},
    };
    for (const Entry& e : entries) benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fx();
    std::printf("text: %zu bytes, %lld lines\n", fx().content.size(), static_cast<long long>(fx().lines));
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-12s %14s %14s %10s\n", "operation", "table (us)", "memchr (us)", "speed-up");
    for (const char* p : pairs) {
        auto a = rep.seconds.find(std::string(p) + "/table");
        auto b = rep.seconds.find(std::string(p) + "/memchr");
        if (a == rep.seconds.end() || b == rep.seconds.end()) continue;
        std::printf("%-12s %14.3f %14.3f %9.1fx\n", p, a->second * 1e6, b->second * 1e6, b->second / a->second);
    }
    auto none = rep.seconds.find("append/none");
    if (none != rep.seconds.end())
        std::printf("(an append alone takes %.3f us)\n", none->second * 1e6);
    benchmark::Shutdown();
    return 0;
}
