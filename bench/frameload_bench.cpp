// Loading a 100 MB file of Japanese UTF-8 with LF line ends into a document text, as a frame
// loads it (read, detect, convert to the internal code, remake the lines), against glibc iconv
// converting the same bytes from UTF-8 to CP932 in the same run. Prints the usual table, then
// the ratio of our time to iconv's.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/code.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "frame/frameload.h"
#include "settings/cfgsys.h"
#include "text/text.h"

namespace {

constexpr size_t FILE_BYTES = 100u << 20;

struct Fixture {
    std::filesystem::path root, file;
    std::string bytes;

    Fixture() {
        root = bench_temp_home("frameload");
        cfg_sys_reset();
        // Japanese prose with some ASCII, as a novel or a note file holds it.
        const std::string line =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。 (chapter 1, 2024)\n"
            "「ＡＢＣ」と『漢字かな交じり文』、１２３。\n";
        bytes.reserve(FILE_BYTES + line.size());
        while (bytes.size() < FILE_BYTES) bytes += line;
        file = root / "novel.txt";
        std::ofstream(file, std::ios::binary) << bytes;
    }
    ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

size_t by_iconv(const std::string& in) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    size_t cap = in.size() + 16;
    char* out = static_cast<char*>(malloc(cap));
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out;
    size_t ol = cap;
    iconv(cd, &ip, &il, &op, &ol);
    size_t n = cap - ol;
    free(out);
    iconv_close(cd);
    return n;
}

void load_ours(benchmark::State& st) {
    for (auto _ : st) {
        HTEXT t = text_newbigdoc();
        if (frame_load_file(t, fx().file.c_str(), 0, nullptr) != 1 || t->code != CODE_UTF || t->newline != 2)
            st.SkipWithError("the file did not load as UTF-8 with LF");
        benchmark::DoNotOptimize(text_len(t));
        text_free(t);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes.size()));
}

void load_iconv(benchmark::State& st) {
    for (auto _ : st) {
        // iconv gets the bytes read from the file too, so both sides pay for the read.
        std::ifstream f(fx().file, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        benchmark::DoNotOptimize(by_iconv(ss.str()));
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("frameload/ours", load_ours)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("frameload/iconv", load_iconv)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("UTF-8 file: %zu bytes\n", fx().bytes.size());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("frameload/ours"), b = rep.seconds.find("frameload/iconv");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-10s %12s %12s %10s\n%-10s %12.1f %12.1f %9.2fx\n", "load", "ours (ms)", "iconv (ms)",
                    "ours/iconv", "frameload", a->second * 1e3, b->second * 1e3, a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
