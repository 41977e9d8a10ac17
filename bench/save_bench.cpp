// Loading a 100 MB Japanese Shift-JIS file (LF line ends) and saving it as UTF-8 the way a
// document is saved (into a fresh file beside the old one, flushed to the disk, renamed
// over it), against the command `iconv -f CP932 -t UTF-8` converting the same file into a
// file in the same folder in the same run; iconv leaves its output to the page cache, our
// save waits for the disk. Rows: the text layer's load (the bytes as read), a frame's load
// (code detected, LF held as CR LF and remade on saving), and the save alone. Then the
// peak resident memory during a save as a multiple of the file size (VmHWM, reset after
// the load by writing 5 to /proc/self/clear_refs), next to that of the whole-text copy
// the save used to hold.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "bench/bench_home.h"
#include "bench/bench_mem.h"
#include "bench/bench_ratio.h"
#include "bench/bench_sjis.h"
#include "frame/frameload.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t FILE_BYTES = 100u << 20;

struct Fixture {
    fs::path root, file, out, iconv_out;
    size_t bytes = 0;

    Fixture() {
        root = bench_temp_home("save");
        cfg_sys_reset();
        file = root / "tutor.txt";
        out = root / "saved.txt";
        iconv_out = root / "iconv.txt";
        bytes = bench_sjis_file(file, FILE_BYTES);
        // The save replaces an existing file, as saving a document does.
        std::ofstream(out, std::ios::binary) << "old";
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// The document loaded, to be saved as UTF-8; null when it did not load as Shift-JIS. The
// text layer's load keeps the bytes as read (LF, newline 0); a frame's load detects the
// code and holds the LF line ends as CR LF with newline 2, which the save remakes.
HTEXT load(bool frame) {
    HTEXT t = text_newbigdoc();
    bool ok = frame ? frame_load_file(t, fx().file.c_str(), 0, nullptr) == 1 && t->newline == 2
                    : text_loadfile(t, fx().file.c_str(), 0) == 1;
    if (!ok || (t->code && t->code != CODE_SJIS)) {
        text_free(t);
        return nullptr;
    }
    t->code = CODE_UTF;
    t->checkcodes = 0;
    return t;
}

void load_save(benchmark::State& st, bool frame) {
    for (auto _ : st) {
        HTEXT t = load(frame);
        if (!t || text_saveas(t, fx().out.c_str()) != 1) st.SkipWithError("the file did not load or save");
        text_free(t);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes));
}

// The save alone, of the frame-loaded text.
void save_only(benchmark::State& st) {
    HTEXT t = load(true);
    for (auto _ : st)
        if (!t || text_saveas(t, fx().out.c_str()) != 1) st.SkipWithError("the file did not load or save");
    text_free(t);
    st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes));
}

void iconv_alone(benchmark::State& st) { bench_iconv_alone(st, fx().file, fx().iconv_out, fx().bytes); }

struct Peak {
    double before = 0, peak = 0;  // resident bytes after the load, highest during the work
};

// Loads the file, resets the peak, runs f on the text and reads the peak.
template <class F>
Peak peak_of(bool frame, F f) {
    Peak p;
    HTEXT t = load(frame);
    if (!t || !reset_peak()) {
        text_free(t);
        return p;
    }
    p.before = static_cast<double>(status_bytes("VmRSS"));
    f(t);
    p.peak = static_cast<double>(status_bytes("VmHWM"));
    text_free(t);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    auto reg = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    };
    reg("save/text-load+save", [](benchmark::State& st) { load_save(st, false); });
    reg("save/frame-load+save", [](benchmark::State& st) { load_save(st, true); });
    reg("save/save", save_only);
    reg("save/iconv", iconv_alone);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Shift-JIS file: %zu bytes in %s\n", fx().bytes, fx().root.c_str());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The ratios from rounds that take ours and iconv's in turn, so that the load of a busy
    // machine falls on both alike: the median of each round's ratio.
    const int ROUNDS = 5;
    std::string cmd = bench_iconv_cmd(fx().file, fx().iconv_out);
    std::vector<double> ms[3], ratio[2];
    bool failed = false;
    for (int r = 0; r < ROUNDS && !failed; r++) {
        for (int k = 0; k < 2; k++) {
            ms[k].push_back(bench_seconds([&] {
                HTEXT t = load(k == 1);
                failed |= !t || text_saveas(t, fx().out.c_str()) != 1;
                text_free(t);
            }));
        }
        ms[2].push_back(bench_seconds([&] { failed |= std::system(cmd.c_str()) != 0; }));
        for (int k = 0; k < 2; k++) ratio[k].push_back(ms[k].back() / ms[2].back());
    }
    if (failed) {
        std::printf("\nthe rounds failed: the file did not load, save or convert\n");
    } else {
        std::printf("\n%-22s %12s %12s %10s   (medians of %d rounds in turn)\n", "SJIS -> UTF-8", "ours (ms)",
                    "iconv (ms)", "ours/iconv", ROUNDS);
        const char* rows[] = {"text-load+save", "frame-load+save"};
        for (int k = 0; k < 2; k++)
            std::printf("%-22s %12.1f %12.1f %9.2fx\n", rows[k], bench_median(ms[k]) * 1e3, bench_median(ms[2]) * 1e3,
                        bench_median(ratio[k]));
    }

    double size = static_cast<double>(fx().bytes);
    auto save = [](HTEXT t) { text_saveas(t, fx().out.c_str()); };
    struct {
        const char* what;
        Peak p;
    } rows[] = {
        {"save in pieces, text load", peak_of(false, save)},
        {"save in pieces, frame load", peak_of(true, save)},
        {"whole-text copy (reference)", peak_of(true, [](HTEXT t) { text_free(text_encodedcopy(t, 0)); })},
    };
    std::printf("\n%-30s %10s %10s %12s\n", "peak resident memory", "after load", "peak", "peak / file");
    for (const auto& r : rows) {
        if (r.p.peak > 0)
            std::printf("%-30s %9.0fM %9.0fM %11.2fx\n", r.what, r.p.before / 1048576, r.p.peak / 1048576, r.p.peak / size);
        else
            std::printf("%-30s not measured: /proc/self/clear_refs or VmHWM not available\n", r.what);
    }
    benchmark::Shutdown();
    return 0;
}
