// The file search object over a tree of documentation files (/usr/share/doc, compressed files
// unpacked, binary files left out) for a rare and a frequent word, against `grep -r -F -c` over
// the same tree in the same run. Every row takes the road of a macro program's file search: it
// hands the object one file after another and looks at the result lines after each (the folder
// search of grep.h is the other road). The first run builds the character indexes; the runs
// after it read them. Prints the usual table, then the ratios (our time over grep's: below 1 is
// faster), the share of files ruled out unloaded, and how many files each found the word in.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "search/grepobj.h"
#include "text/search.h"
#include "text/text.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
    fs::path home, dir;
    std::vector<std::string> files;
};

std::string read_all(FILE* f) {
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

Tree& tree() {
    static Tree t = [] {
        Tree k;
        k.home = bench_temp_home("grep");
        k.dir = k.home / "tree";
        fs::create_directories(k.dir);
        std::vector<fs::path> all;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator("/usr/share/doc", ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) all.push_back(it->path());
        std::sort(all.begin(), all.end());
        for (const fs::path& p : all) {
            std::string bytes;
            if (p.extension() == ".gz") {
                FILE* z = popen(("gzip -dc '" + p.string() + "' 2>/dev/null").c_str(), "r");
                if (z) bytes = read_all(z), pclose(z);
            } else if (FILE* f = fopen(p.c_str(), "rb")) {
                bytes = read_all(f);
                fclose(f);
            }
            if (bytes.empty() || bytes.find('\0') != std::string::npos) continue;
            fs::path out = k.dir / ("f" + std::to_string(k.files.size()) + ".txt");
            std::ofstream(out, std::ios::binary) << bytes;
            k.files.push_back(out.string());
        }
        // Written out before anything is timed: write-back would run beside the first run.
        sync();
        return k;
    }();
    return t;
}

struct Result {
    int64_t matches = 0;
    int ruled_out = 0;
    int found = 0;  // files with result lines
};

Result search_tree(const char* word) {
    HTEXT obj = tobj_create(TK_GREP);
    HTEXT opts = text_new();
    rec_setint(opts, GOPT_USEINDEX, 1);
    tobj_settext(obj, GOBJ_OPTIONS, opts);
    text_free(opts);
    tobj_setint(obj, GOBJ_USEINDEX, 1);
    tobj_setptr(obj, GOBJ_PATTERN, text_patnew(nullptr, word, 0));
    Result r;
    for (const std::string& f : tree().files) {
        r.ruled_out += tobj_query(obj, GOBJ_QSEARCH, reinterpret_cast<intptr_t>(f.c_str())) == 0;
        HTEXT lines = tobj_gettext(obj, GOBJ_RESULT);
        r.found += lines && text_len(lines) > 0;
    }
    r.matches = tobj_getint(obj, GOBJ_TOTAL);
    text_free(obj);
    return r;
}

void remove_indexes() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tree().home / "support", ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".idx") fs::remove(it->path(), ec);
}

Result g_last[2];

void first_run(benchmark::State& st, const char* word, int k) {
    for (auto _ : st) {
        st.PauseTiming();
        remove_indexes();
        st.ResumeTiming();
        g_last[k] = search_tree(word);
    }
}

void indexed(benchmark::State& st, const char* word, int k) {
    search_tree(word);  // the indexes exist
    for (auto _ : st) g_last[k] = search_tree(word);
}

int g_grep_found[2];

// grep's counts are read through a pipe: with its output on /dev/null grep stops at each
// file's first match, as -q does, and would not count at all.
void grep(benchmark::State& st, const char* word, int k) {
    const std::string cmd = "LC_ALL=C grep -r -F -c -e '" + std::string(word) + "' '" + tree().dir.string() + "'";
    for (auto _ : st) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            st.SkipWithError("grep did not start");
            return;
        }
        const std::string out = read_all(p);
        pclose(p);
        int found = 0;  // lines "path:count" whose count is not 0
        for (size_t at = 0; at < out.size();) {
            size_t eol = out.find('\n', at);
            if (eol == std::string::npos) eol = out.size();
            const size_t colon = out.rfind(':', eol);
            found += colon != std::string::npos && colon >= at && out.compare(colon, eol - colon, ":0") != 0;
            at = eol + 1;
        }
        g_grep_found[k] = found;
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("%zu files\n", tree().files.size());
    const char* words[] = {"Mozilla", "the"};
    for (int k = 0; k < 2; k++) {
        const char* w = words[k];
        const std::string n(w);
        // Each iteration a first run: the indexes are removed before it.
        benchmark::RegisterBenchmark((n + "/first").c_str(), [w, k](benchmark::State& s) { first_run(s, w, k); })
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark((n + "/indexed").c_str(), [w, k](benchmark::State& s) { indexed(s, w, k); })
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark((n + "/grep").c_str(), [w, k](benchmark::State& s) { grep(s, w, k); })
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const std::string& a, const std::string& b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x == rep.seconds.end() || y == rep.seconds.end() ? -1.0 : x->second / y->second;
    };
    for (int k = 0; k < 2; k++) {
        const std::string s(words[k]);
        std::printf("%-8s indexed / grep -r -F -c: %7.2f   first run / grep: %7.2f   files ruled out: %5.1f%%   "
                    "files found: %d (grep %d)\n",
                    words[k], ratio(s + "/indexed", s + "/grep"), ratio(s + "/first", s + "/grep"),
                    100.0 * g_last[k].ruled_out / double(std::max<size_t>(1, tree().files.size())), g_last[k].found,
                    g_grep_found[k]);
    }
    fs::remove_all(tree().home);
    benchmark::Shutdown();
    return 0;
}
