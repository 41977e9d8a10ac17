// A tree copy of 5,000 small files (50 folders of 100 files) through file_tree_copy, against
// `cp -r` of the same tree in the same run. Prints the usual benchmark table, then the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "bench/bench_ratio.h"
#include "platform/platform.h"
#include "text/text.h"
#include "ui/filetree.h"

namespace {

namespace fs = std::filesystem;

constexpr int FOLDERS = 50, FILES = 100;

struct Fixture {
    fs::path folder, src, dst;
    Fixture() {
        chr_init();
        text_poolinit();
        pf::init(pf::Backend::Headless);
        char tmpl[] = "/tmp/vv-treebench-XXXXXX";
        folder = mkdtemp(tmpl);
        src = folder / "src";
        dst = folder / "dst";
        for (int d = 0; d < FOLDERS; d++) {
            fs::path sub = src / ("folder" + std::to_string(d));
            fs::create_directories(sub);
            for (int f = 0; f < FILES; f++)
                std::ofstream(sub / ("file" + std::to_string(f) + ".txt")) << "line " << d << " " << f << "\r\n";
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

template <typename Copy>
void timed(benchmark::State& st, Copy copy) {
    for (auto _ : st) {
        fs::remove_all(fx().dst);
        auto t = std::chrono::steady_clock::now();
        if (!copy()) {
            st.SkipWithError("copy failed");
            break;
        }
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    fs::remove_all(fx().dst);
    st.SetItemsProcessed(int64_t(st.iterations()) * FOLDERS * FILES);
}

void copy_ours(benchmark::State& st) {
    timed(st, [] {
        HTEXT ctx = rec_new();
        int ok = file_tree_copy(fx().src.c_str(), fx().dst.c_str(), ctx) && rec_getint(ctx, FT_COUNT) == FOLDERS * FILES;
        text_free(ctx);
        return ok != 0;
    });
}

void copy_cp(benchmark::State& st) {
    std::string cmd = "cp -r '" + fx().src.string() + "' '" + fx().dst.string() + "'";
    timed(st, [&] { return std::system(cmd.c_str()) == 0; });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("tree/ours", copy_ours)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    benchmark::RegisterBenchmark("tree/cp", copy_cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("tree copy of %d files in %d folders\n", FOLDERS * FILES, FOLDERS);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("tree/ours"), b = rep.seconds.find("tree/cp");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-8s %12s %14s %10s\n%-8s %12.1f %14.1f %9.2fx\n", "", "ours (ms)", "cp (ms)", "ratio", "tree",
                    a->second * 1e3, b->second * 1e3, a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
