// The p-code machine against Lua 5.4 on the same two programs in the same run: a loop
// summing i * i mod 7 for 10^8 steps, and a recursive fib(30). The p-code is what the
// compiler makes of the C forms (int locals in the frame, a compound assignment that takes
// its pop, caller-removes calls). Prints the usual benchmark table, then the ratios of the
// wall times and of the CPU times (our thread's against the Lua process's): on a loaded
// machine the second is the steadier figure. Both programs also run as the compiler makes
// them from their C text ("compiled" rows), beside the assembled forms.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "macro/compile.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "tests/macro/pcasm.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

// int i, s; for (i = 0; i < 100000000; i++) s += i * i % 7; return s;
const char* const LOOP = R"(
func main 1
entry 0 24
L:
base -16
4[*]
k32 100000000
<
;
jz E
base -24
base -16
4[*]
base -16
4[*]
*
k16 7
%
+= 4
;
base -16
++ 4
;
jmp L
E:
base -24
4[*]
;
ret 0
)";

// int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
const char* const FIB = R"(
func fib 1
entry 0 8
base 16
4[*]
k16 2
<
;
jz R
base 16
4[*]
;
retc
R:
code+ fib
base 16
4[*]
k16 1
-
call 8
delarg 8
code+ fib
base 16
4[*]
k16 2
-
call 8
delarg 8
+
;
retc
)";

const char* const C_LOOP =
    "int main() { int i, s; s = 0; for (i = 0; i < 100000000; i++) s += i * i % 7; return s; }\n";
const char* const C_FIB = "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n";

const char* const LUA_LOOP = "local s = 0 for i = 0, 100000000 - 1 do s = s + i * i % 7 end io.write(s)";
const char* const LUA_FIB = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end io.write(fib(30))";

struct Program {
    PCMODULE* m = nullptr;
    uint32_t entry = 0;
};

Program make(const char* src, const char* fn) {
    std::string err;
    Program p;
    p.m = pcasm_ready(src, &err);
    if (!p.m) {
        std::fprintf(stderr, "vm_bench: %s\n", err.c_str());
        std::exit(1);
    }
    p.entry = uint32_t(pcasm_export(p.m, fn));
    return p;
}

// The program the compiler makes of the C text (a ".c" source: no API header).
Program compiled(const char* src, const char* fn) {
    HTEXT t = text_new();
    text_addbytes(t, src, int64_t(strlen(src)));
    t->filename = strdup("bench.c");
    Program p;
    p.m = cc_compile(t, 0);
    text_free(t);
    if (!p.m) {
        std::fprintf(stderr, "vm_bench: %s does not compile\n", fn);
        std::exit(1);
    }
    p.entry = uint32_t(pcasm_export(p.m, fn));
    return p;
}

// CPU seconds and runs by benchmark name.
struct Cpu {
    double seconds = 0;
    int runs = 0;
};
std::map<std::string, Cpu> g_cpu;

double thread_cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double children_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

uint64_t ours(const Program& p, uint64_t arg, const char* name = nullptr) {
    uint64_t r = 0;
    double t0 = thread_cpu();
    vm_call_view(p.m, p.entry, arg, &r);
    if (name) {
        g_cpu[name].seconds += thread_cpu() - t0;
        g_cpu[name].runs++;
    }
    return r;
}

std::string lua(const char* script, const char* name = nullptr) {
    std::string cmd = std::string("lua5.4 -e '") + script + "'";
    std::string out;
    double t0 = children_cpu();
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[64];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    if (name) {
        g_cpu[name].seconds += children_cpu() - t0;
        g_cpu[name].runs++;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (std::system("command -v lua5.4 >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "vm_bench: lua5.4 is not installed (scripts/deps installs it)\n");
        return 0;
    }
    chr_init();
    text_poolinit();
    static Program loop = make(LOOP, "main"), fib = make(FIB, "fib");
    static Program cloop = compiled(C_LOOP, "main"), cfib = compiled(C_FIB, "fib");
    std::printf("loop: ours %llu, compiled %llu, lua %s; fib(30): ours %llu, compiled %llu, lua %s\n",
                (unsigned long long)ours(loop, 0), (unsigned long long)ours(cloop, 0), lua(LUA_LOOP).c_str(),
                (unsigned long long)ours(fib, 30), (unsigned long long)ours(cfib, 30), lua(LUA_FIB).c_str());
    benchmark::RegisterBenchmark("loop/ours", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(ours(loop, 0, "loop/ours"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("loop/compiled", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(ours(cloop, 0, "loop/compiled"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("loop/lua", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(lua(LUA_LOOP, "loop/lua"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fib/ours", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(ours(fib, 30, "fib/ours"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fib/compiled", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(ours(cfib, 30, "fib/compiled"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("fib/lua", [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(lua(LUA_FIB, "fib/lua"));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-6s %12s %12s %10s %12s %12s %10s\n", "", "ours (ms)", "lua (ms)", "ours/lua", "ours cpu", "lua cpu",
                "cpu ratio");
    for (const char* name : {"loop", "fib"}) {
        std::string on = std::string(name) + "/ours", ln = std::string(name) + "/lua";
        auto o = rep.seconds.find(on), l = rep.seconds.find(ln);
        if (o == rep.seconds.end() || l == rep.seconds.end()) continue;
        const Cpu &oc = g_cpu[on], &lc = g_cpu[ln];
        double ocpu = oc.runs ? oc.seconds / oc.runs : 0, lcpu = lc.runs ? lc.seconds / lc.runs : 0;
        std::printf("%-6s %12.1f %12.1f %10.2f %12.1f %12.1f %10.2f\n", name, o->second * 1e3, l->second * 1e3,
                    o->second / l->second, ocpu * 1e3, lcpu * 1e3, lcpu > 0 ? ocpu / lcpu : 0.0);
    }
    // The compiled forms against Lua and against the assembled forms (goal: within 1.2).
    std::printf("\n%-6s %14s %12s %14s %16s\n", "", "compiled (ms)", "lua (ms)", "compiled/lua", "compiled/assembled");
    for (const char* name : {"loop", "fib"}) {
        std::string cn = std::string(name) + "/compiled", on = std::string(name) + "/ours", ln = std::string(name) + "/lua";
        auto c = rep.seconds.find(cn), o = rep.seconds.find(on), l = rep.seconds.find(ln);
        if (c == rep.seconds.end() || o == rep.seconds.end() || l == rep.seconds.end()) continue;
        std::printf("%-6s %14.1f %12.1f %14.2f %16.2f\n", name, c->second * 1e3, l->second * 1e3, c->second / l->second,
                    c->second / o->second);
    }
    benchmark::Shutdown();
    return 0;
}
