// Lazy outline lists: the first 60 entries of the outline of a 100 MB document against the same
// for a 10 KB document (a ratio near 1 means the list scans no further than a step needs), then
// the whole 100 MB outline against a memchr line count of its bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_ratio.h"
#include "text/text.h"
#include "ui/outline.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

// Lines of 10 to 90 bytes of words and kana with CR LF ends; every third line is a heading of
// one to three dots, so that 10 KB holds more than 60 of them.
std::string make_doc(size_t bytes, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string s;
    s.reserve(bytes + 256);
    for (int i = 0; s.size() < bytes; i++) {
        if (i % 3 == 0) s.append(size_t(1 + rng() % 3), '.');
        size_t n = 10 + rng() % 81;
        for (size_t k = 0; k < n; k++) {
            if (rng() % 5 == 0) {
                s += "\x82\xA0";
                k++;
            } else {
                s += char('a' + rng() % 26);
            }
        }
        s += "\r\n";
    }
    return s;
}

struct Doc {
    HVIEW v;
    explicit Doc(const std::string& s) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->lineheight = 20;
        v->kind = 30492840;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_cstr(v->text);
        outline_view_init(v, OUTLINE_STYLE_LIST);
    }
};

struct Fixture {
    Doc small, big;
    Fixture() : small(make_doc(10 << 10, 1)), big(make_doc(100u << 20, 2)) {}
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
    if (!view_line(d.v, 60, 0)) st.SkipWithError("fewer than 60 entries");
}

void first60_small(benchmark::State& st) { first60(st, fx().small); }
void first60_big(benchmark::State& st) { first60(st, fx().big); }

void whole_big(benchmark::State& st) {
    Doc& d = fx().big;
    for (auto _ : st) {
        view_layout_reset(d.v);
        while (outline_extend(d.v, 0)) {
        }
        benchmark::DoNotOptimize(view_line_total(d.v));
    }
    st.counters["entries"] = double(view_line_total(d.v));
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
    benchmark::RegisterBenchmark("outline60/10KB", first60_small)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("outline60/100MB", first60_big)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("outline/whole100MB", whole_big)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("outline/memchr", memchr_big)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fx();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const char* a, const char* b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    };
    std::printf("\nfirst 60 outline entries of a 100 MB document / of a 10 KB one: %8.2f\n",
                ratio("outline60/100MB", "outline60/10KB"));
    std::printf("whole 100 MB outline / memchr line count:                       %8.2f\n",
                ratio("outline/whole100MB", "outline/memchr"));
    benchmark::Shutdown();
    return 0;
}
