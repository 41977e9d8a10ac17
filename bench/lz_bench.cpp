// The LZ packer on 20 MB of Japanese text (the Shift-JIS vim tutor repeated): packing and
// unpacking against zlib's raw deflate and inflate at level 1 of the same bytes in the
// same run. Prints the usual benchmark table, then the time and size ratios to zlib.
#include <benchmark/benchmark.h>

#include "bench/bench_ratio.h"
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/mem.h"
#include "text/lz.h"
#include "tests/html/sjis_tutor.h"

namespace {

constexpr size_t INPUT_BYTES = 20u << 20;

// Raw deflate at level 1 into a buffer sized for the worst case, as ours allocates.
std::string deflate_raw(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, in.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

size_t inflate_raw(const std::string& in, size_t size) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return 0;
    std::vector<char> out(size);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    size_t n = z.total_out;
    inflateEnd(&z);
    return rc == Z_STREAM_END ? n : 0;
}

struct Fixture {
    std::string text, packed, deflated;
    Fixture() {
        std::string piece = sjis_tutor();
        if (piece.empty()) {
            std::fprintf(stderr, "lz_bench: the Japanese vim tutor (tutor.ja.sjis) is not installed\n");
            std::exit(0);
        }
        text.reserve(INPUT_BYTES + piece.size());
        while (text.size() < INPUT_BYTES) text += piece;
        text.resize(INPUT_BYTES);
        int64_t n = 0;
        char* b = lz_pack(text.data(), static_cast<int64_t>(text.size()), &n, nullptr);
        packed.assign(b, static_cast<size_t>(n));
        mem_free(b);
        deflated = deflate_raw(text);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// One whole pack or unpack per iteration, each into a buffer allocated for it.
void lz(benchmark::State& st, bool packing) {
    const std::string& in = packing ? fx().text : fx().packed;
    for (auto _ : st) {
        int64_t n = 0;
        auto len = static_cast<int64_t>(in.size());
        mem_free(packing ? lz_pack(in.data(), len, &n, nullptr) : lz_unpack(in.data(), len, &n, nullptr));
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}
void zlib(benchmark::State& st, bool packing) {
    for (auto _ : st)
        benchmark::DoNotOptimize(packing ? deflate_raw(fx().text).size() : inflate_raw(fx().deflated, fx().text.size()));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    for (bool packing : {true, false}) {
        std::string op = packing ? "pack" : "unpack";
        int iterations = packing ? 3 : 10;
        benchmark::RegisterBenchmark((op + "/lz").c_str(), lz, packing)->Unit(benchmark::kMillisecond)->Iterations(iterations);
        benchmark::RegisterBenchmark((op + "/zlib").c_str(), zlib, packing)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    int64_t n = 0;
    char* back = lz_unpack(f.packed.data(), static_cast<int64_t>(f.packed.size()), &n, nullptr);
    bool same = back && std::string(back, static_cast<size_t>(n)) == f.text;
    mem_free(back);
    std::printf("Japanese text: %zu bytes; lz %zu bytes (%.1f%%), zlib level 1 %zu bytes (%.1f%%); lz round trip %s\n",
                f.text.size(), f.packed.size(), 100.0 * f.packed.size() / f.text.size(), f.deflated.size(),
                100.0 * f.deflated.size() / f.text.size(), same ? "exact" : "DIFFERENT");
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-8s %10s %10s %14s\n", "", "lz (ms)", "zlib (ms)", "lz / zlib time");
    for (const char* op : {"pack", "unpack"}) {
        auto a = rep.seconds.find(std::string(op) + "/lz");
        auto b = rep.seconds.find(std::string(op) + "/zlib");
        if (a == rep.seconds.end() || b == rep.seconds.end()) continue;
        std::printf("%-8s %10.1f %10.1f %13.2fx\n", op, a->second * 1e3, b->second * 1e3, a->second / b->second);
    }
    std::printf("%-8s %10zu %10zu %13.2fx\n", "size", f.packed.size(), f.deflated.size(),
                static_cast<double>(f.packed.size()) / static_cast<double>(f.deflated.size()));
    benchmark::Shutdown();
    return 0;
}
