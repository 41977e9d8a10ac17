// Laying out 100 MB of Japanese text (the Shift-JIS vim tutor repeated) at a wrap width of 40
// full-width characters with the line-break rules on, through the renderer's measuring; printed
// in MB/s and as the ratio to one memchr scan of the same bytes for line ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_ratio.h"
#include "tests/html/sjis_tutor.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/linebreak.h"

namespace {

constexpr size_t kBytes = 100u << 20;

struct Doc {
    BenchGrid grid;  // the layout measures through the width table as a shown view would
    HVIEW v = nullptr;
    size_t bytes = 0;
    Doc() {
        std::string piece = sjis_tutor();
        if (piece.empty()) return;
        std::string s;
        s.reserve(kBytes + piece.size());
        while (s.size() < kBytes) s += piece;
        bytes = s.size();
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->measurefont = &grid.f;
        v->linepitch = v->lineheight = 20;
        v->wrapwidth = 40 * 16;
        v->linerules = 1;
        v->breakopts = LBO_HANGCLOSE | LBO_KEEPOPEN | LBO_PUNCTIN | LBO_KEEPRUNS;
        v->text = text_newbigdoc();
        text_insert(v->text, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_cstr(v->text);
    }
};

Doc& doc() {
    static Doc* d = [] {
        chr_init();
        text_poolinit();
        return new Doc;
    }();
    return *d;
}

void layout_all(benchmark::State& st) {
    Doc& d = doc();
    for (auto _ : st) {
        view_layout_reset(d.v);
        while (layout_extend(d.v, 0) > 0) {
        }
        benchmark::DoNotOptimize(view_line_total(d.v));
    }
    st.counters["rows"] = double(view_line_total(d.v));
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(d.bytes));
}

void memchr_scan(benchmark::State& st) {
    HTEXT t = doc().v->text;
    for (auto _ : st) {
        int64_t n = 0;
        const char* p = t->buf;
        const char* end = t->buf + t->gapstart;
        while ((p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))))) n++, p++;
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(doc().bytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!doc().v) {
        std::fprintf(stderr, "drawmeasure_bench: the Japanese vim tutor (tutor.ja.sjis) is not installed\n");
        return 0;
    }
    benchmark::RegisterBenchmark("layout/100MB", layout_all)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("memchr/100MB", memchr_scan)->Unit(benchmark::kMillisecond);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto secs = [&](const char* a) {
        auto x = rep.seconds.find(a);
        return x == rep.seconds.end() ? -1.0 : x->second;
    };
    double mb = double(doc().bytes) / (1 << 20);
    std::printf("\nlayout of 100 MB at 40 characters:           %8.1f MB/s\n", mb / secs("layout/100MB"));
    std::printf("layout / one memchr scan for line ends:      %8.1f\n", secs("layout/100MB") / secs("memchr/100MB"));
    benchmark::Shutdown();
    return 0;
}
