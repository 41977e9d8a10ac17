// Code conversion of a 100 MB Shift-JIS file: to UTF-8 and to UTF-16, and back, against
// glibc iconv doing the same conversion of the same bytes in the same run. Prints the
// usual benchmark table, then one speed-up per conversion (iconv's time over ours).
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "bench/bench_ratio.h"
#include "text/text.h"

namespace {

constexpr size_t FILE_BYTES = 100u << 20;

struct Fixture {
    std::string sjis, utf8, utf16;

    Fixture() {
        chr_init();
        text_poolinit();
        // Real text: the test corpus of every kind of character the code page has,
        // and the vim tutor when it is there (mostly ASCII with Japanese).
        std::string piece = read(std::string(VV_SOURCE_DIR) + "/tests/data/code/cp932.txt");
        HTEXT t = code_decode(piece.data(), static_cast<int64_t>(piece.size()), CODE_UTF);
        piece.assign(text_cstr(t), static_cast<size_t>(text_len(t)));
        text_free(t);
        piece += read("/usr/share/vim/vim90/tutor/tutor.ja.sjis");
        std::string content;
        content.reserve(FILE_BYTES + piece.size());
        while (content.size() < FILE_BYTES) content += piece;
        // Through a file, as a document would come.
        char path[] = "/tmp/code_benchXXXXXX";
        int fd = mkstemp(path);
        if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
            std::perror("code_bench: temporary file");
            std::exit(1);
        }
        close(fd);
        sjis = read(path);
        unlink(path);
        utf8 = ours(sjis, CODE_UTF, true);
        utf16 = ours(sjis, CODE_UNIB, true);
    }

    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    static std::string ours(const std::string& in, uint32_t code, bool encode) {
        HTEXT t = encode ? code_encode(in.data(), static_cast<int64_t>(in.size()), code, 0)
                         : code_decode(in.data(), static_cast<int64_t>(in.size()), code);
        std::string s(text_cstr(t), static_cast<size_t>(text_len(t)));
        text_free(t);
        return s;
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// One whole conversion by iconv into a buffer allocated for it, as ours allocates its text.
size_t by_iconv(const char* to, const char* from, const std::string& in, size_t factor) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    size_t cap = in.size() * factor + 16;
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

size_t by_us(const std::string& in, uint32_t code, bool encode) {
    HTEXT t = encode ? code_encode(in.data(), static_cast<int64_t>(in.size()), code, 0)
                     : code_decode(in.data(), static_cast<int64_t>(in.size()), code);
    size_t n = static_cast<size_t>(text_len(t));
    text_free(t);
    return n;
}

void set_bytes(benchmark::State& st, size_t n) { st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n)); }

void sjis_utf8_ours(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_us(fx().sjis, CODE_UTF, true));
    set_bytes(st, fx().sjis.size());
}
void sjis_utf8_iconv(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_iconv("UTF-8", "CP932", fx().sjis, 3));
    set_bytes(st, fx().sjis.size());
}
void sjis_utf16_ours(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_us(fx().sjis, CODE_UNIB, true));
    set_bytes(st, fx().sjis.size());
}
void sjis_utf16_iconv(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_iconv("UTF-16LE", "CP932", fx().sjis, 2));
    set_bytes(st, fx().sjis.size());
}
void utf8_sjis_ours(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_us(fx().utf8, CODE_UTF, false));
    set_bytes(st, fx().utf8.size());
}
void utf8_sjis_iconv(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_iconv("CP932", "UTF-8", fx().utf8, 1));
    set_bytes(st, fx().utf8.size());
}
void utf16_sjis_ours(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_us(fx().utf16, CODE_UNIB, false));
    set_bytes(st, fx().utf16.size());
}
void utf16_sjis_iconv(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(by_iconv("CP932", "UTF-16LE", fx().utf16, 1));
    set_bytes(st, fx().utf16.size());
}

}  // namespace

int main(int argc, char** argv) {
    const char* pairs[] = {"sjis_utf8", "sjis_utf16", "utf8_sjis", "utf16_sjis"};
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    } entries[] = {
        {"sjis_utf8/ours", sjis_utf8_ours},   {"sjis_utf8/iconv", sjis_utf8_iconv},
        {"sjis_utf16/ours", sjis_utf16_ours}, {"sjis_utf16/iconv", sjis_utf16_iconv},
        {"utf8_sjis/ours", utf8_sjis_ours},   {"utf8_sjis/iconv", utf8_sjis_iconv},
        {"utf16_sjis/ours", utf16_sjis_ours}, {"utf16_sjis/iconv", utf16_sjis_iconv},
    };
    for (const Entry& e : entries)
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    std::printf("Shift-JIS file: %zu bytes (UTF-8 %zu, UTF-16 %zu)\n", f.sjis.size(), f.utf8.size(), f.utf16.size());
    // The same result as iconv where the two must agree.
    std::printf("to UTF-8 as iconv: %s; to UTF-16 as iconv: %s\n",
                by_iconv("UTF-8", "CP932", f.sjis, 3) == f.utf8.size() ? "same size" : "DIFFERENT",
                by_iconv("UTF-16LE", "CP932", f.sjis, 2) == f.utf16.size() ? "same size" : "DIFFERENT");
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-12s %12s %12s %10s\n", "conversion", "ours (ms)", "iconv (ms)", "speed-up");
    for (const char* p : pairs) {
        auto a = rep.seconds.find(std::string(p) + "/ours");
        auto b = rep.seconds.find(std::string(p) + "/iconv");
        if (a == rep.seconds.end() || b == rep.seconds.end()) continue;
        std::printf("%-12s %12.1f %12.1f %9.2fx\n", p, a->second * 1e3, b->second * 1e3, b->second / a->second);
    }
    benchmark::Shutdown();
    return 0;
}
