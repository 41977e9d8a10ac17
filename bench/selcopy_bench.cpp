// Select all and copy in a view of a 100 MB Japanese Shift-JIS document (LF line ends), until the
// pasteboard holds the plain string (UTF-8, LF) and the private entry, against the command
// `iconv -f CP932 -t UTF-8` converting the same bytes into a file in the same run. Both are
// taken in turn over several rounds, so that a busy machine weighs on both alike; the ratio is
// the median of the rounds' ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_grid.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "bench/bench_sjis.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/vcmdexec.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t FILE_BYTES = 100u << 20;

struct Fixture {
    fs::path root, file, iconv_out;
    size_t bytes = 0;
    HVIEW v = nullptr;

    Fixture() {
        root = bench_temp_home("selcopy");
        cfg_sys_reset();
        file = root / "doc.txt";
        iconv_out = root / "iconv.txt";
        bytes = bench_sjis_file(file, FILE_BYTES);

        v = bench_grid_view();
        v->text = text_newbigdoc();
        if (text_loadfile(v->text, file.c_str(), 0) != 1) {
            text_free(v->text);
            v->text = nullptr;
            return;
        }
        v->largedoc = text_len(v->text) > VIEW_LARGEDOC_BYTES ? 1 : 0;
        view_link_text(v);
        text_free(v->text);  // the view's reference is the one left
        view_layout_reset(v);
        view_line(v, 60, 1);
        v->toprow = v->caretdisp = 1;
        text_setcur(v->text, 0);
        caret_sync(v);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// SELALL and COPY as the keys give them; true when the pasteboard holds the copy.
bool select_and_copy() {
    HVIEW v = fx().v;
    pf::headless()->setPasteboard({});
    vcmd_exec(v, VCMD_SELALL);
    vcmd_exec(v, VCMD_COPY);
    auto b = pf::headless()->pasteboard();
    auto it = b.find(pf::Pasteboard::kString);
    return it != b.end() && it->second.size() >= fx().bytes;
}

void copy_all(benchmark::State& st) {
    if (!fx().v || !fx().v->text) {
        st.SkipWithError("the document did not load");
        return;
    }
    for (auto _ : st)
        if (!select_and_copy()) st.SkipWithError("the pasteboard does not hold the copy");
    st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes));
}

void iconv_alone(benchmark::State& st) { bench_iconv_alone(st, fx().file, fx().iconv_out, fx().bytes); }

}  // namespace

int main(int argc, char** argv) {
    auto reg = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    };
    reg("selcopy/selall+copy", copy_all);
    reg("selcopy/iconv", iconv_alone);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Shift-JIS file: %zu bytes in %s\n", fx().bytes, fx().root.c_str());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const int ROUNDS = 5;
    std::string cmd = bench_iconv_cmd(fx().file, fx().iconv_out);
    std::vector<double> ours, theirs, ratio;
    bool failed = !fx().v || !fx().v->text;
    for (int r = 0; r < ROUNDS && !failed; r++) {
        ours.push_back(bench_seconds([&] { failed |= !select_and_copy(); }));
        theirs.push_back(bench_seconds([&] { failed |= std::system(cmd.c_str()) != 0; }));
        ratio.push_back(ours.back() / theirs.back());
    }
    if (failed) {
        std::printf("\nthe rounds failed: the document did not load or the pasteboard missed the copy\n");
    } else {
        std::printf("\n%-22s %12s %12s %10s   (medians of %d rounds in turn)\n", "SJIS -> pasteboard", "ours (ms)",
                    "iconv (ms)", "ours/iconv", ROUNDS);
        std::printf("%-22s %12.1f %12.1f %9.2fx\n", "SELALL+COPY", bench_median(ours) * 1e3, bench_median(theirs) * 1e3,
                    bench_median(ratio));
    }
    benchmark::Shutdown();
    return 0;
}
