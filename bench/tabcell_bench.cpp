// Laying out 100 MB of tab-separated text (ten fields a line) through the renderer's measuring,
// where every TAB goes through the tab-cell stop routine, against the same bytes with every TAB
// a space, in the same run: the cost the tab stops add to the layout.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_ratio.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

constexpr size_t kBytes = 100u << 20;

std::string make_tsv() {
    std::mt19937_64 rng(52);
    std::string s;
    s.reserve(kBytes + 256);
    while (s.size() < kBytes) {
        for (int f = 0; f < 10; f++) {
            if (f) s += '\t';
            size_t n = 1 + rng() % 12;
            for (size_t i = 0; i < n; i++) s += f % 3 == 0 ? char('0' + rng() % 10) : char('a' + rng() % 26);
        }
        s += '\n';
    }
    return s;
}

struct Doc {
    HVIEW v = nullptr;
    explicit Doc(const std::string& s, BenchGrid& grid) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->measurefont = &grid.f;
        v->linepitch = v->lineheight = 20;
        v->wrapwidth = 100 * 8;  // a hundred half-width characters: the long lines wrap
        v->tabwidth = 4;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_cstr(v->text);
    }
};

struct Fixture {
    BenchGrid grid;
    Doc* tabs = nullptr;
    Doc* spaces = nullptr;
    size_t bytes = 0;
    Fixture() {
        std::string s = make_tsv();
        bytes = s.size();
        tabs = new Doc(s, grid);
        std::replace(s.begin(), s.end(), '\t', ' ');
        spaces = new Doc(s, grid);
    }
};

Fixture& fx() {
    static Fixture* f = [] {
        chr_init();
        text_poolinit();
        return new Fixture;
    }();
    return *f;
}

void layout(benchmark::State& st, HVIEW v) {
    for (auto _ : st) {
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        benchmark::DoNotOptimize(view_line_total(v));
    }
    st.counters["rows"] = double(view_line_total(v));
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(fx().bytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("wrap_tsv/100MB", [](benchmark::State& st) { layout(st, fx().tabs->v); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("wrap_spaces/100MB", [](benchmark::State& st) { layout(st, fx().spaces->v); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto secs = [&](const char* a) {
        auto x = rep.seconds.find(a);
        return x == rep.seconds.end() ? -1.0 : x->second;
    };
    std::printf("\nwrap of 100 MB of TSV / the same with spaces:  %6.2f (goal: at most 1.5)\n",
                secs("wrap_tsv/100MB") / secs("wrap_spaces/100MB"));
    benchmark::Shutdown();
    return 0;
}
