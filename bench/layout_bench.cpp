// Lazy layout: the first 60 rows of a 100 MB document, and of a document whose first line alone
// is 10 MB, each against the same on a 10 KB text (ratios near 1 mean the layout looks no further
// than it needs). Then the whole 100 MB document against a memchr line count of its bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_ratio.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/linebreak.h"

namespace {

// Lines of 0 to 160 bytes of ASCII words, kana, kanji and punctuation, CR LF ends.
std::string make_lines(size_t bytes, uint64_t seed) {
    static const char* pieces[] = {"\x82\xA0", "\x88\x9F", "\x81\x42", "\x81\x41", "\x81\x75", "\x81\x76", "3.14%", " "};
    std::mt19937_64 rng(seed);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        size_t n = rng() % 161;
        for (size_t i = 0; i < n;) {
            if (rng() % 3 == 0) {
                const char* p = pieces[rng() % 8];
                s += p;
                i += strlen(p);
            } else {
                s += static_cast<char>('a' + rng() % 26);
                i++;
            }
        }
        s += "\r\n";
    }
    return s;
}

// One line of the given size, then ordinary lines.
std::string make_long_first(size_t first, size_t rest) {
    std::string s = make_lines(first, 3);
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '\r' || s[i] == '\n') s[i] = ' ';
    return s + "\r\n" + make_lines(rest, 5);
}

struct Doc {
    HVIEW v;
    size_t bytes;
    explicit Doc(const std::string& s) : bytes(s.size()) {
        v = bench_grid_view();
        v->linerules = 1;
        v->breakopts = LBO_HANGCLOSE | LBO_KEEPOPEN | LBO_PUNCTIN | LBO_KEEPRUNS;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_cstr(v->text);
    }
};

struct Fixture {
    Doc small, big, longfirst;
    Fixture()
        : small(make_lines(10 << 10, 1)), big(make_lines(100u << 20, 2)), longfirst(make_long_first(10u << 20, 10 << 10)) {}
};

Fixture& fx() {
    static Fixture* f = [] {
        chr_init();
        text_poolinit();
        return new Fixture;
    }();
    return *f;
}

void first60(benchmark::State& st, Doc& d) {
    for (auto _ : st) {
        view_layout_reset(d.v);
        benchmark::DoNotOptimize(view_line(d.v, 60, 1));
    }
}

void first60_small(benchmark::State& st) { first60(st, fx().small); }
void first60_big(benchmark::State& st) { first60(st, fx().big); }
void first60_longline(benchmark::State& st) { first60(st, fx().longfirst); }

void whole_big(benchmark::State& st) {
    Doc& d = fx().big;
    for (auto _ : st) {
        view_layout_reset(d.v);
        while (layout_extend(d.v, 0) > 0) {
        }
        benchmark::DoNotOptimize(view_line_total(d.v));
    }
    st.counters["rows"] = double(view_line_total(d.v));
}

void memchr_big(benchmark::State& st) {
    HTEXT t = fx().big.v->text;
    for (auto _ : st) {
        int64_t n = 0;
        const char* p = t->buf;
        const char* end = t->buf + t->gapstart;
        while ((p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))))) n++, p++;
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("first60/10KB", first60_small)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("first60/100MB", first60_big)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("first60/longline", first60_longline)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("whole/100MB", whole_big)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("whole/memchr", memchr_big)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fx();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const char* a, const char* b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    };
    std::printf("\nfirst 60 rows of a 100 MB document / of a 10 KB one:        %8.2f\n", ratio("first60/100MB", "first60/10KB"));
    std::printf("first 60 rows with a 10 MB first line / of a 10 KB document: %8.2f\n", ratio("first60/longline", "first60/10KB"));
    std::printf("whole 100 MB layout / memchr line count:                     %8.2f\n", ratio("whole/100MB", "whole/memchr"));
    benchmark::Shutdown();
    return 0;
}
