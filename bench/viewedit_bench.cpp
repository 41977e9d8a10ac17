// Typing into line 1 of a 1 GB document: one character inserted through text_insert with the
// view's relayout of its line, and deleted again through text_delete with its relayout, against
// the same on a 1 KB document. The view has laid out its first screen; a ratio near 1 means the
// edit and the relayout look at nothing beyond the edited line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_ratio.h"
#include "bench/bench_text.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {


constexpr size_t kChunk = size_t(1) << 26;

// A view record on the text, on the text's chain of views as a view window puts it.
struct Doc {
    HVIEW v;
    explicit Doc(size_t bytes) {
        v = bench_grid_view();
        v->text = text_newbigdoc();
        std::string s = make_text(bytes);
        // One insert takes at most TI_LENMASK bytes.
        for (size_t at = 0; at < s.size(); at += kChunk) {
            text_gotoend(v->text);
            text_insert(v->text, s.data() + at, TI_BYTES | static_cast<uint32_t>(std::min(kChunk, s.size() - at)));
        }
        v->largedoc = text_len(v->text) > VIEW_LARGEDOC_BYTES ? 1 : 0;
        view_link_text(v);
        text_free(v->text);  // the view's reference is the one left
        view_layout_reset(v);
        view_line(v, 60, 1);
        // The caret stands in line 1: the gap goes there once, as the caret's moves bring it.
        text_movegap(v->text, 0);
    }
};

Doc& small() {
    static Doc* d = new Doc(1 << 10);
    return *d;
}

Doc& big() {
    static Doc* d = new Doc(size_t(1) << 30);
    return *d;
}

void type_in_line1(benchmark::State& st, Doc& d) {
    HTEXT t = d.v->text;
    for (auto _ : st) {
        text_setcur(t, 5);
        text_insert(t, "x", TI_BYTES | 1);
        text_setcur(t, 5);
        text_delete(t, 1);
    }
    st.counters["rows"] = double(view_line_total(d.v));
}

void type_small(benchmark::State& st) { type_in_line1(st, small()); }
void type_big(benchmark::State& st) { type_in_line1(st, big()); }

}  // namespace

int main(int argc, char** argv) {
    chr_init();
    text_poolinit();
    benchmark::RegisterBenchmark("typeline1/1KB", type_small)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("typeline1/1GB", type_big)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    small();
    big();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto x = rep.seconds.find("typeline1/1GB"), y = rep.seconds.find("typeline1/1KB");
    double ratio = x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    std::printf("\ncharacter typed into line 1 of a 1 GB document / of a 1 KB one (goal <= 1.5): %8.2f\n", ratio);
    benchmark::Shutdown();
    return 0;
}
