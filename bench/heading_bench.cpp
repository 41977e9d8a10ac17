// Heading detection over every line of 100 MB of real Python and C sources from the system
// (repeated until the size is reached), with the Python type's rule "^def[ ]+(\w*)" and the C
// type's "//##" and "^ObjC関数定義" rules, against `LC_ALL=C grep -c -E '^def[ ]+'` and a memchr
// line count of the same bytes in the same run (ours over theirs: the cost of a line's
// decision in units of grep's and of finding the line).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBytes = 100u << 20;

// Sources of the extensions under the roots, in name order, until half the size is reached.
std::string gather(const std::vector<std::string>& roots, const std::vector<std::string>& exts, size_t bytes) {
    std::vector<fs::path> files;
    for (const std::string& r : roots) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(r, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && std::find(exts.begin(), exts.end(), it->path().extension()) != exts.end())
                files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::string s;
    while (!files.empty() && s.size() < bytes) {
        for (const fs::path& p : files) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string b = ss.str();
            if (b.find('\0') != std::string::npos) continue;
            if (!b.empty() && b.back() != '\n') b += '\n';
            s += b;
            if (s.size() >= bytes) break;
        }
    }
    return s;
}

struct Corpus {
    std::string bytes;
    std::string path;
    HTEXT t = nullptr;
};

HTEXT typed(const std::string& bytes, const char* name, bool python) {
    HTEXT t = text_newbigdoc();
    text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    text_cstr(t);
    tobj_setstr(t, TP_NAME, name);
    RECID id;
    HTEXT type = cfg_rec_make(rec_idnew(&id), "type");
    rec_setint(type, TYPE_HEADMODE, 1);
    if (python) {
        rec_settext(type, TYPE_HEADPAT1, "^def[ ]+(\\w*)");
    } else {
        rec_settext(type, TYPE_HEADPAT1 + 1, "//##");
        rec_settext(type, TYPE_HEADPAT1 + 2, "^ObjC\x8A\xD6\x90\x94\x92\xE8\x8B\x60");
    }
    t->texttype = type;
    style_compile_text(t);
    return t;
}

struct Fixture {
    fs::path home;
    Corpus py, c;
    Fixture() {
        home = bench_temp_home("heading");
        std::vector<std::string> pyroots;
        for (const auto& e : fs::directory_iterator("/usr/lib"))
            if (e.path().filename().string().rfind("python3", 0) == 0) pyroots.push_back(e.path().string());
        py.bytes = gather(pyroots, {".py"}, kBytes / 2);
        c.bytes = gather({"/usr/include"}, {".h", ".c"}, kBytes / 2);
        for (Corpus* k : {&py, &c}) {
            k->path = (home / (k == &py ? "all.py" : "all.c")).string();
            std::ofstream(k->path, std::ios::binary) << k->bytes;
            k->t = typed(k->bytes, k == &py ? "all.py" : "all.c", k == &py);
        }
    }
};

Fixture& fx() {
    static Fixture* f = new Fixture;
    return *f;
}

int64_t headings(HTEXT t) {
    int64_t n = 0;
    HEADRANGE r;
    for (int64_t log = 0; log >= 0 && log < text_len(t);) {
        if (outline_heading_level(t, text_physpos(t, log), &r) > 0) n++;
        const int64_t next = text_nextlinelog(t, log);
        log = next > log ? next : -1;
    }
    return n;
}

long grep_count(const std::string& path) {
    const std::string cmd = "LC_ALL=C grep -c -E '^def[ ]+' '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    long n = -1;
    if (p) {
        if (std::fscanf(p, "%ld", &n) != 1) n = -1;
        pclose(p);
    }
    return n;
}

int64_t memchr_lines(const std::string& s) {
    int64_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while ((p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))))) n++, p++;
    return n;
}

void ours(benchmark::State& st, Corpus& k) {
    int64_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(n = headings(k.t));
    st.counters["headings"] = double(n);
}
void grep(benchmark::State& st, Corpus& k) {
    long n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(n = grep_count(k.path));
    st.counters["lines"] = double(n);
}
void lines(benchmark::State& st, Corpus& k) {
    for (auto _ : st) benchmark::DoNotOptimize(memchr_lines(k.bytes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    std::printf("Python %zu bytes, C %zu bytes\n", f.py.bytes.size(), f.c.bytes.size());
    for (const char* name : {"py", "c"}) {
        Corpus* k = name[0] == 'p' ? &f.py : &f.c;
        const std::string n(name);
        benchmark::RegisterBenchmark((n + "/heading").c_str(), [k](benchmark::State& s) { ours(s, *k); })
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark((n + "/grep").c_str(), [k](benchmark::State& s) { grep(s, *k); })
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark((n + "/memchr").c_str(), [k](benchmark::State& s) { lines(s, *k); })
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const std::string& a, const std::string& b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    };
    for (const char* n : {"py", "c"}) {
        const std::string s(n);
        std::printf("%-3s heading detection / grep -c -E '^def[ ]+': %8.2f   / memchr line count: %8.2f\n", n,
                    ratio(s + "/heading", s + "/grep"), ratio(s + "/heading", s + "/memchr"));
    }
    text_free(f.py.t);
    text_free(f.c.t);
    fs::remove_all(f.home);
    benchmark::Shutdown();
    return 0;
}
