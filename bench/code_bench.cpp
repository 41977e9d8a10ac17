// Code conversion of a 100 MB Shift-JIS file: to UTF-8 and to UTF-16, and back, against
// glibc iconv doing the same conversion of the same bytes in the same run. Prints the
// usual benchmark table, then per conversion the throughput ratio to iconv's (iconv's
// time over ours; the goal is 5x). A filter that picks a conversion runs its iconv too,
// so every ratio printed is of one run. For information a second column gives the ratio
// to iconv writing into a buffer with large pages, as ours asks for its large outputs.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <regex>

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
#include "text/textconv.h"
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

// One whole conversion by iconv into a buffer allocated for it, as ours allocates its
// text; large: with large pages asked for, as ours does for large texts.
size_t by_iconv(const char* to, const char* from, const std::string& in, size_t factor, bool large = false) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    size_t cap = in.size() * factor + 16;
    char* out = static_cast<char*>(malloc(cap));
    if (large) {
        uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t a = (reinterpret_cast<uintptr_t>(out) + page - 1) & ~(page - 1);
        uintptr_t b = (reinterpret_cast<uintptr_t>(out) + cap) & ~(page - 1);
        if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
    }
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

struct Conversion {
    const char* name;
    const char *to, *from;  // iconv's names
    uint32_t code;
    bool encode;            // ours: code_encode (from the internal code), else code_decode
    size_t factor;          // iconv's output room per input byte
    const std::string& input() const {
        Fixture& f = fx();
        return encode ? f.sjis : code == CODE_UTF ? f.utf8 : f.utf16;
    }
};

const Conversion conversions[] = {
    {"sjis_utf8", "UTF-8", "CP932", CODE_UTF, true, 3},
    {"sjis_utf16", "UTF-16LE", "CP932", CODE_UNIB, true, 2},
    {"utf8_sjis", "CP932", "UTF-8", CODE_UTF, false, 1},
    {"utf16_sjis", "CP932", "UTF-16LE", CODE_UNIB, false, 1},
};

void run_ours(benchmark::State& st, const Conversion* c) {
    for (auto _ : st) benchmark::DoNotOptimize(by_us(c->input(), c->code, c->encode));
    set_bytes(st, c->input().size());
}
void run_iconv(benchmark::State& st, const Conversion* c, bool large) {
    for (auto _ : st) benchmark::DoNotOptimize(by_iconv(c->to, c->from, c->input(), c->factor, large));
    set_bytes(st, c->input().size());
}

// The value of --benchmark_filter= widened to whole conversions: a conversion any of
// whose three runs the filter picks runs all three. Empty when there is no filter or
// it is a negative one (left as it is); "none" when it picks no conversion.
std::string whole_conversions(int argc, char** argv) {
    const std::string key = "--benchmark_filter=";
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a.compare(0, key.size(), key) != 0) continue;
        std::string f = a.substr(key.size());
        if (f.empty() || f[0] == '-' || f == "all") return "";
        std::regex re;
        try {
            re = std::regex(f);
        } catch (const std::regex_error&) {
            return "";
        }
        std::string picked;
        for (const Conversion& c : conversions)
            for (const char* run : {"/ours", "/iconv", "/iconv_large"})
                if (std::regex_search(std::string(c.name) + run, re)) {
                    picked += (picked.empty() ? "" : "|") + std::string(c.name);
                    break;
                }
        return picked.empty() ? "none" : "^(" + picked + ")/";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    for (const Conversion& c : conversions) {
        auto reg = [](const std::string& name, auto fn) {
            benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->Iterations(5);
        };
        reg(std::string(c.name) + "/ours", [&c](benchmark::State& st) { run_ours(st, &c); });
        reg(std::string(c.name) + "/iconv", [&c](benchmark::State& st) { run_iconv(st, &c, false); });
        reg(std::string(c.name) + "/iconv_large", [&c](benchmark::State& st) { run_iconv(st, &c, true); });
    }
    std::string widened = whole_conversions(argc, argv);
    if (widened == "none") return 0;  // a filter meant for another benchmark: no 100 MB to build
    std::vector<std::string> args(argv, argv + argc);
    for (std::string& a : args)
        if (!widened.empty() && a.rfind("--benchmark_filter=", 0) == 0) a = "--benchmark_filter=" + widened;
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);
    int ac = argc;
    benchmark::Initialize(&ac, av.data());
    if (benchmark::ReportUnrecognizedArguments(ac, av.data())) return 1;
    Fixture& f = fx();
    std::printf("Shift-JIS file: %zu bytes (UTF-8 %zu, UTF-16 %zu)\n", f.sjis.size(), f.utf8.size(), f.utf16.size());
    // The same result as iconv where the two must agree.
    std::printf("to UTF-8 as iconv: %s; to UTF-16 as iconv: %s\n",
                by_iconv("UTF-8", "CP932", f.sjis, 3) == f.utf8.size() ? "same size" : "DIFFERENT",
                by_iconv("UTF-16LE", "CP932", f.sjis, 2) == f.utf16.size() ? "same size" : "DIFFERENT");
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-12s %10s %10s %10s %12s %6s %16s\n", "conversion", "ours (ms)", "ours MB/s", "iconv (ms)",
                "ratio", "goal", "ratio, large pg");
    for (const Conversion& c : conversions) {
        auto a = rep.seconds.find(std::string(c.name) + "/ours");
        auto b = rep.seconds.find(std::string(c.name) + "/iconv");
        auto l = rep.seconds.find(std::string(c.name) + "/iconv_large");
        if (a == rep.seconds.end() || b == rep.seconds.end()) continue;
        double ratio = b->second / a->second;
        std::printf("%-12s %10.1f %10.0f %10.1f %11.2fx %6s", c.name, a->second * 1e3,
                    double(c.input().size()) / a->second / 1e6, b->second * 1e3, ratio, ratio >= 5 ? "met" : "BELOW");
        if (l != rep.seconds.end()) std::printf(" %15.2fx", l->second / a->second);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
