// The macro compiler against gcc on the same generated source of 100,000 lines of the
// common subset (int and _int64 arithmetic, loops, conditions, calls, pointers, arrays):
// our compile of it as a ".c" text, and `gcc -O0 -fsyntax-only` of the same text with a
// one-line prelude. Prints the benchmark table, then lines per second and the ratio of the
// two times (goal: at most 1).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "macro/compile.h"
#include "macro/pcmod.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

constexpr int LINES = 100000;

// Ten lines a function, plus one global line every hundred functions.
std::string source() {
    std::string s;
    s.reserve(size_t(LINES) * 40);
    int lines = 0;
    char buf[512];
    for (int k = 0; lines < LINES; k++) {
        if (k % 100 == 0) {
            snprintf(buf, sizeof buf, "int g%d[16]; _int64 w%d;\n", k, k);
            s += buf;
            lines++;
        }
        snprintf(buf, sizeof buf,
                 "int f%d(int a, int b) {\n"
                 "    int i, t, *p;\n"
                 "    t = %d;\n"
                 "    p = &t;\n"
                 "    for (i = 0; i < a; i++) {\n"
                 "        t += i * b %% 7 + (a - i) / 3 - (i << 2 & 255);\n"
                 "        if (t > 1000 && b != 0 || *p < -5) t -= a > b ? a : b;\n"
                 "    }\n"
                 "    return t ^ b;\n"
                 "}\n",
                 k, k % 97);
        s += buf;
        lines += 10;
    }
    return s;
}

const std::string& text_of_source() {
    static const std::string s = source();
    return s;
}

std::string g_cfile;

void compile_ours() {
    const std::string& src = text_of_source();
    HTEXT t = text_new();
    text_addbytes(t, src.data(), int64_t(src.size()));
    t->filename = strdup("/tmp/cc_bench.c");
    PCMODULE* m = cc_compile(t, 1);
    text_free(t);
    if (!m) {
        std::fprintf(stderr, "cc_bench: the source did not compile\n");
        std::exit(1);
    }
    pcmod_free(m);
}

void compile_gcc() {
    std::string cmd = "gcc -O0 -fsyntax-only -w " + g_cfile;
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "cc_bench: gcc failed\n");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (std::system("command -v gcc >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "cc_bench: gcc is not installed\n");
        return 0;
    }
    chr_init();
    text_poolinit();
    char tmpl[] = "/tmp/cc_benchXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return 1;
    close(fd);
    g_cfile = std::string(tmpl) + ".c";
    std::ofstream(g_cfile) << "#define _int64 long long\n" << text_of_source();
    benchmark::RegisterBenchmark("compile/ours", [](benchmark::State& st) {
        for (auto _ : st) compile_ours();
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("compile/gcc", [](benchmark::State& st) {
        for (auto _ : st) compile_gcc();
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    double ours = rep.seconds["compile/ours"], gcc = rep.seconds["compile/gcc"];
    if (ours > 0 && gcc > 0)
        std::printf("\nlines per second: ours %.0f, gcc %.0f; ours/gcc time %.2f (goal: at most 1)\n", LINES / ours,
                    LINES / gcc, ours / gcc);
    unlink(g_cfile.c_str());
    unlink(tmpl);
    benchmark::Shutdown();
    return 0;
}
