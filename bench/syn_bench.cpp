// The line colouring on C: every row of a 20 MB C file (the ASCII headers of /usr/include
// joined) against Pygments' C lexer tokenising the same file in the same run; and the first
// screen of that file with a comment opened on line 1 and never closed, against the same on
// a 20 KB file (the rest is coloured in the background, so the ratio should stay near 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "tests/markup/synfixture.h"

namespace {

constexpr size_t BIG = 20u << 20, SMALL = 20u << 10;

std::string c_source(size_t size) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && it->path().extension() == ".h") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::string out;
    while (out.size() < size && !files.empty()) {
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (std::any_of(s.begin(), s.end(), [](char c) { return uint8_t(c) >= 0x80 || c == '\r' || c == 0; })) continue;
            out += s;
            if (!out.empty() && out.back() != '\n') out += '\n';
            if (out.size() >= size) break;
        }
    }
    if (out.size() > size) out.resize(out.rfind('\n', size) + 1);
    return out;
}

struct Fixture {
    std::string big, small;
    std::filesystem::path file;
    HTEXT rules = nullptr;
    Fixture() {
        chr_init();
        text_poolinit();
        big = c_source(BIG);
        small = c_source(SMALL);
        file = std::filesystem::temp_directory_path() / "vv-syn-bench.c";
        std::ofstream(file, std::ios::binary) << big;
        rules = syntest::factory_record(3);
    }
    ~Fixture() { std::filesystem::remove(file); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void colour_all(benchmark::State& st) {
    syntest::ColorView cv(fx().big);
    cv.rules(fx().rules);
    for (auto _ : st) {
        st.PauseTiming();
        syn_clear_line_states(cv.v);
        st.ResumeTiming();
        int steps = cv.color_all();
        benchmark::DoNotOptimize(steps);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().big.size()));
}

void pygments(benchmark::State& st) {
    std::string cmd = "/usr/bin/python3 '" + std::string(VV_SOURCE_DIR) + "/tests/markup/data/pyg_c.py' time '" +
                      fx().file.string() + "'";
    for (auto _ : st) {
        FILE* p = popen(cmd.c_str(), "r");
        double secs = -1;
        if (!p || fscanf(p, "%lf", &secs) != 1) secs = -1;
        if (p) pclose(p);
        if (secs < 0) {
            st.SkipWithError("python3 with pygments failed");
            break;
        }
        st.SetIterationTime(secs);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().big.size()));
}

// The first step of the colouring after the view opens on the text (a comment opened on the
// first line runs to the end of the text).
void first_screen(benchmark::State& st, const std::string* text) {
    syntest::ColorView cv("/* never closed\n" + *text);
    cv.rules(fx().rules);
    for (auto _ : st) {
        // As a view just opened: no row coloured yet (only the rows a step can reach are
        // cleared, so that clearing the whole table does not cool the caches of the big text).
        for (int64_t r = 1; r <= 200 && r <= cv.rows(); r++) syn_line_clear(cv.row(r));
        cv.v->colorstart = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int64_t r = 1; r <= 50; r++) syn_color_row(cv.v, r);
        syn_color_lines(cv.v);
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("colour/ours", colour_all)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("colour/pygments", pygments)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("screen/20MB", first_screen, &fx().big)->Unit(benchmark::kMicrosecond)->UseManualTime();
    benchmark::RegisterBenchmark("screen/20KB", first_screen, &fx().small)->Unit(benchmark::kMicrosecond)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("C source: %zu bytes of headers joined\n", fx().big.size());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const char* a, const char* b, const char* what) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        if (x != rep.seconds.end() && y != rep.seconds.end())
            std::printf("%-44s %8.3fx\n", what, x->second / y->second);
    };
    std::printf("\n");
    ratio("colour/ours", "colour/pygments", "every row, ours / pygments");
    ratio("screen/20MB", "screen/20KB", "first screen under an open comment, 20 MB / 20 KB");
    benchmark::Shutdown();
    return 0;
}
