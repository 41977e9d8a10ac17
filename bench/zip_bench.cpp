// ZIP archive texts and raw deflate on 50 MB of Japanese text (the Shift-JIS vim tutor
// repeated, every copy numbered so that repeats are not all alike):
// - adding it as one entry to an archive in memory and extracting it again, against
//   Python's zipfile doing the same with an in-memory file in the same run;
// - deflate_text of it, against zlib's compress2 called directly (the text wrapper's cost).
// Prints the usual benchmark table, then the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "html/deflate.h"
#include "html/zip.h"
#include "tests/html/sjis_tutor.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

constexpr size_t INPUT_BYTES = 50u << 20;

// One add and one extract in memory, timed by Python itself; the seconds on stdout.
const char PY_ZIP[] = R"(
import io, sys, time, zipfile
data = open(sys.argv[1], 'rb').read()
t = time.perf_counter()
buf = io.BytesIO()
with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('big.txt', data)
with zipfile.ZipFile(buf) as z:
    back = z.read('big.txt')
t = time.perf_counter() - t
assert back == data
print(t)
)";

struct Fixture {
    std::string text;
    HTEXT src = nullptr;
    std::filesystem::path folder, input, script, archive;
    Fixture() {
        std::string piece = sjis_tutor();
        if (piece.empty()) {
            std::fprintf(stderr, "zip_bench: the Japanese vim tutor (tutor.ja.sjis) is not installed\n");
            std::exit(0);
        }
        text.reserve(INPUT_BYTES + piece.size() + 32);
        for (int n = 0; text.size() < INPUT_BYTES; n++) {
            text += '[';
            text += std::to_string(n);
            text += "]\r\n";
            text += piece;
        }
        text.resize(INPUT_BYTES);
        chr_init();
        text_poolinit();
        src = text_new();
        text_addbytes(src, text.data(), static_cast<int64_t>(text.size()));
        char tmpl[] = "/tmp/vv-zipbench-XXXXXX";
        folder = mkdtemp(tmpl);
        input = folder / "input.txt";
        script = folder / "zip.py";
        archive = folder / "bench.zip";
        std::ofstream(input, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        std::ofstream(script) << PY_ZIP;
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// An archive opened for writing, so the entry comes back as bytes, as Python's does.
void zip_ours(benchmark::State& st) {
    size_t got = 0;
    for (auto _ : st) {
        std::filesystem::remove(fx().archive);
        HTEXT zip = zip_open_for_write(fx().archive.string().c_str());
        if (!zip || !zip_add_entry(zip, fx().src, fx().src, "big.txt", nullptr) || !zip_write_directory(zip)) {
            st.SkipWithError("adding failed");
            text_free(zip);
            break;
        }
        HTEXT out = text_new();
        zip_select_entry(zip_entrylist(zip), "big.txt");
        if (!zip_extract(zip, out, 0)) st.SkipWithError("extracting failed");
        got = static_cast<size_t>(text_len(out));
        text_free(out);
        text_free(zip);
    }
    if (got != fx().text.size()) st.SkipWithError("wrong size back");
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}

void zip_python(benchmark::State& st) {
    std::string cmd = "python3 '" + fx().script.string() + "' '" + fx().input.string() + "'";
    for (auto _ : st) {
        FILE* p = popen(cmd.c_str(), "r");
        double secs = -1;
        if (!p || fscanf(p, "%lf", &secs) != 1) secs = -1;
        if (p) pclose(p);
        if (secs < 0) {
            st.SkipWithError("python3 failed");
            break;
        }
        st.SetIterationTime(secs);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}

void deflate_ours(benchmark::State& st) {
    HTEXT obj = deflate_new();
    for (auto _ : st) {
        HTEXT r = deflate_text(obj, fx().src);
        benchmark::DoNotOptimize(text_len(r));
        text_free(r);
    }
    text_free(obj);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}

void deflate_compress2(benchmark::State& st) {
    std::vector<Bytef> out(compressBound(fx().text.size()));
    for (auto _ : st) {
        uLongf n = out.size();
        compress2(out.data(), &n, reinterpret_cast<const Bytef*>(fx().text.data()), fx().text.size(),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("zip/ours", zip_ours)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("zip/python", zip_python)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::RegisterBenchmark("deflate/ours", deflate_ours)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("deflate/compress2", deflate_compress2)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Japanese text: %zu bytes\n", fx().text.size());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-8s %12s %14s %10s\n", "", "ours (ms)", "peer (ms)", "ratio");
    struct Pair {
        const char* label;
        const char* ours;
        const char* peer;
    } pairs[] = {{"zip", "zip/ours", "zip/python"}, {"deflate", "deflate/ours", "deflate/compress2"}};
    for (const Pair& p : pairs) {
        auto a = rep.seconds.find(p.ours);
        auto b = rep.seconds.find(p.peer);
        if (a == rep.seconds.end() || b == rep.seconds.end()) continue;
        std::printf("%-8s %12.1f %14.1f %9.2fx\n", p.label, a->second * 1e3, b->second * 1e3, a->second / b->second);
    }
    text_free(fx().src);
    benchmark::Shutdown();
    return 0;
}
