// The heading level of a long paragraph, asked once for each of its display rows as the
// renderer does: a 2 MB one-line text split by the gap near its end (where typing leaves it),
// against a 2 KB one. Per call the ratio should stay near 1: a level is read from the line's
// start, not from the whole line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "markup/heading.h"
#include "text/text.h"

namespace {

HTEXT one_line(size_t bytes) {
    HTEXT t = text_newdoc();
    std::string s = "..";
    while (s.size() < bytes) s += "alpha beta gamma delta ";
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    t->notypeauto = 1;
    t->dockind = 0;  // a plain text: headings by leading dots
    t->langclass = 0;
    t->pdfmode = 0;
    t->headopt = 0;
    // The caret near the end brings the gap inside the line.
    text_movegap(t, text_physpos(t, int64_t(s.size()) - 10));
    if (bytes > (1u << 20) && (t->gapstart < 2 || t->gapstart + 20 > s.size() || t->gapend >= t->buffsize)) {
        std::fprintf(stderr, "headline_bench: the gap is not inside the line (%lu..%lu of %lu)\n", (unsigned long)t->gapstart, (unsigned long)t->gapend, (unsigned long)t->buffsize);
        std::exit(1);
    }
    return t;
}

void rows(benchmark::State& st, size_t bytes) {
    HTEXT t = one_line(bytes);
    if (outline_heading_level(t, text_physpos(t, 0), nullptr) != 2) st.SkipWithError("the line is no heading of level 2");
    for (auto _ : st) benchmark::DoNotOptimize(outline_heading_level(t, text_physpos(t, 0), nullptr));
    text_free(t);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    chr_init();
    text_poolinit();
    benchmark::RegisterBenchmark("rowlevel/2KB", [](benchmark::State& s) { rows(s, 2u << 10); })
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("rowlevel/2MB", [](benchmark::State& s) { rows(s, 2u << 20); })
        ->Unit(benchmark::kNanosecond);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("rowlevel/2KB"), b = rep.seconds.find("rowlevel/2MB");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\nper row, 2 MB line over 2 KB line: %.2f\n", b->second / a->second);
    benchmark::Shutdown();
    return 0;
}
