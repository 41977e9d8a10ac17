// Assigning and compiling the text type of a 200 MB document against the same for a 2 KB
// one. The type comes by extension and then by a look at the content, which reads at most
// 50 lines, so the ratio stays near 1 whatever the text's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t BIG = 200u << 20, SMALL = 2u << 10;

HTEXT document(size_t size) {
    const std::string line = "The quick brown fox jumps over the lazy dog, again and again and again.\r\n";
    std::string body;
    body.reserve(size + line.size());
    while (body.size() < size) body += line;
    HTEXT t = text_newbigdoc();
    text_insert(t, body.data(), TI_BYTES | uint32_t(body.size()));
    tobj_setstr(t, TP_NAME, "/tmp/doc.qqq");
    return t;
}

struct Fixture {
    fs::path root;
    HTEXT big = nullptr, small = nullptr;
    Fixture() {
        root = bench_temp_home("style");
        cfg_prefs.openf = 0x13;  // every content test on
        big = document(BIG);
        small = document(SMALL);
    }
    ~Fixture() {
        text_free(big);
        text_free(small);
        cfg_cleanup();
        fs::remove_all(root);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void assign(benchmark::State& st, HTEXT t) {
    for (auto _ : st) benchmark::DoNotOptimize(style_assign(t, nullptr, nullptr));
}
void assign_big(benchmark::State& st) { assign(st, fx().big); }
void assign_small(benchmark::State& st) { assign(st, fx().small); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("assign_200MB", assign_big)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("assign_2KB", assign_small)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("texts: %jd and %jd bytes\n", intmax_t(text_len(fx().big)), intmax_t(text_len(fx().small)));
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("assign_200MB"), b = rep.seconds.find("assign_2KB");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\nassign and compile, 200 MB / 2 KB: %.2fx\n", a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
