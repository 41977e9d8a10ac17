// Column alignment of a tab-separated file. The visible area (the 40 rows a window shows, as the
// view aligns them after a relayout) of a 100,000-row file against the same of a 100-row file:
// near 1 means the window does not wait for the rest. Then the background catch-up over the
// whole 100,000-row file (laid out, every row waiting, timer ticks until none waits) against
// `column -t -s TAB` of the same file, run in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_ratio.h"
#include "text/text.h"
#include "view/align.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

constexpr int64_t kVisible = 40;

// Rows of four cells: a number, two words of 1 to 12 letters and a decimal.
std::string make_rows(int rows, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string s;
    auto word = [&] {
        size_t n = 1 + rng() % 12;
        for (size_t i = 0; i < n; i++) s += char('a' + rng() % 26);
    };
    for (int r = 0; r < rows; r++) {
        s += std::to_string(r);
        s += '\t';
        word();
        s += '\t';
        word();
        s += '\t';
        s += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
        s += '\n';
    }
    return s;
}

struct Doc {
    HVIEW v;
    std::string path;
    explicit Doc(const std::string& s) {
        static BenchGrid grid;
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->measurefont = &grid.f;
        v->linepitch = v->lineheight = 20;
        v->alignmode = 1;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_cstr(v->text);
        char name[] = "/tmp/vvalignXXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) {
            bool ok = write(fd, s.data(), s.size()) == ssize_t(s.size());
            close(fd);
            if (ok) path = name;
            else unlink(name);
        }
    }
    ~Doc() {
        if (!path.empty()) unlink(path.c_str());
    }
};

struct Fixture {
    Doc small, big;
    Fixture() : small(make_rows(100, 1)), big(make_rows(100000, 2)) {}
};

Fixture& fx() {
    static Fixture* f = [] {
        chr_init();
        text_poolinit();
        return new Fixture;
    }();
    return *f;
}

// What the view does for its window after a relayout: align from the top to the window's bottom.
void visible(benchmark::State& st, Doc& d) {
    for (auto _ : st) {
        view_layout_reset(d.v);
        benchmark::DoNotOptimize(view_align_range(d.v, 1, kVisible, VAB_EXTEND));
    }
    st.counters["rows built"] = double(view_line_total(d.v));
}

void visible_small(benchmark::State& st) { visible(st, fx().small); }
void visible_big(benchmark::State& st) { visible(st, fx().big); }

int64_t waiting(HVIEW v) {
    int64_t n = 0;
    for (int64_t k = 1, total = view_line_total(v); k <= total; k++)
        n += ((view_line(v, k, 0)->flags & DLF_CELLS) >> DLF_CELLS_SHIFT) == 2;
    return n;
}

void catchup_big(benchmark::State& st) {
    Doc& d = fx().big;
    int ticks = 0;
    for (auto _ : st) {
        view_layout_reset(d.v);
        while (layout_extend(d.v, 0) > 0) {
        }
        view_mark_align(d.v, 1, view_line_total(d.v));
        // Without a window no timer runs: the ticks come one after the other.
        for (ticks = 0; waiting(d.v); ticks++) view_align_tick(d.v);
    }
    st.counters["rows"] = double(view_line_total(d.v));
    st.counters["ticks"] = ticks;
}

void column_big(benchmark::State& st) {
    const std::string cmd = "column -t -s \"$(printf '\\t')\" " + fx().big.path + " > /dev/null";
    for (auto _ : st) {
        if (std::system(cmd.c_str()) != 0) {
            st.SkipWithError("column failed (install bsdextrautils through scripts/deps)");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("visible/100rows", visible_small)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("visible/100000rows", visible_big)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("catchup/100000rows", catchup_big)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("column/100000rows", column_big)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fx();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const char* a, const char* b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    };
    std::printf("\nvisible rows of a 100,000-row file / of a 100-row file:   %8.2f\n",
                ratio("visible/100000rows", "visible/100rows"));
    std::printf("catch-up over 100,000 rows / column -t of the same file:  %8.2f\n",
                ratio("catchup/100000rows", "column/100000rows"));
    benchmark::Shutdown();
    return 0;
}
