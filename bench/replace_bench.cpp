// Replace all over 100 MB of Japanese text against sed and Python's re.sub run in the same run
// on the text's UTF-8 twin: a plain word ("日本語" by "にほんご") and a group ("日(本)語" by
// "[\1]"). Before timing, each result is checked byte for byte: ours against sed's output
// converted back to the internal code; and on the first 4 MB one undo must give the original
// bytes again (undoing the whole 100 MB record by record takes minutes: each replayed record
// moves the buffer's tail).
// Prints the usual benchmark table, then the ratios of our time to sed's and to Python's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "bench/bench_ratio.h"
#include "bench/bench_sjis.h"
#include "search/cond.h"
#include "search/replace.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/undo.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t JAPANESE_BYTES = 100u << 20;

struct Job {
    const char* name;
    std::string pattern;  // internal code
    std::string replacement;  // internal code
    uint32_t flags;
    std::string sed;     // the sed script (UTF-8)
    std::string python;  // re.sub's pattern and replacement as Python literals
};

std::string internal_of(const std::string& utf8) {
    HTEXT t = code_decode(utf8.data(), int64_t(utf8.size()), CODE_UTF);
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

struct Fixture {
    fs::path dir, twin, out;
    std::string bytes;  // the internal-code text
    Job jobs[2];

    Fixture() {
        chr_init();
        text_poolinit();
        // The tutor with a few lines that hold the word, repeated to 100 MB.
        std::string piece = bench_sjis_piece();
        std::string extra = internal_of("本日は日本語の日本語テストです。日本の語でなく日本語。\n");
        for (int i = 0; i < 40; i++) piece += extra;
        bytes.reserve(JAPANESE_BYTES + piece.size());
        while (bytes.size() < JAPANESE_BYTES) bytes += piece;
        char tmpl[] = "/tmp/replace_benchXXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("replace_bench");
            std::exit(1);
        }
        dir = tmpl;
        twin = dir / "twin.txt";
        out = dir / "out.txt";
        HTEXT u = code_encode(bytes.data(), int64_t(bytes.size()), CODE_UTF, CODE_NOBOM);
        std::ofstream(twin, std::ios::binary).write(text_cstr(u), std::streamsize(text_len(u)));
        text_free(u);
        if (internal_of(bench_read_file(twin)) != bytes) {
            std::fprintf(stderr, "replace_bench: the UTF-8 twin does not convert back\n");
            std::exit(1);
        }
        jobs[0] = {"plain_word", internal_of("日本語"), internal_of("にほんご"), 0, "s/日本語/にほんご/g", "'日本語', 'にほんご'"};
        jobs[1] = {"group", internal_of("日(本)語"), "[\\1]", SRCH_REGEX | SRCH_ESCAPES, "s/日\\(本\\)語/[\\1]/g",
                   "r'日(本)語', r'[\\1]'"};
    }
    ~Fixture() { fs::remove_all(dir); }

    std::string sed_cmd(const Job& j) const {
        return "LC_ALL=C.UTF-8 sed -e '" + j.sed + "' '" + twin.string() + "' > '" + out.string() + "'";
    }
    std::string python_cmd(const Job& j) const {
        fs::path py = dir / (std::string(j.name) + ".py");
        std::ofstream(py) << "import re, sys\n"
                             "s = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                             "open(sys.argv[2], 'w', encoding='utf-8', newline='').write(re.sub("
                          << j.python << ", s))\n";
        return "python3 '" + py.string() + "' '" + twin.string() + "' '" + out.string() + "'";
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

HTEXT fresh_text(size_t n = 0) {
    HTEXT t = text_newbigdoc();
    text_insbytes(t, fx().bytes.data(), int64_t(n ? n : fx().bytes.size()));
    text_rewind(t);
    return t;
}

int replace_all(HTEXT t, const Job& j) {
    std::string rep = j.replacement;
    return search_replace(t, j.pattern.c_str(), rep.data(), j.flags, REPL_FROMSTART, 0);
}

// Ours against sed's bytes, then one undo back to the original; 0 when all holds.
int check(const Job& j) {
    Fixture& f = fx();
    if (std::system(f.sed_cmd(j).c_str()) != 0) return std::fprintf(stderr, "%s: sed failed\n", j.name), 1;
    std::string want = internal_of(bench_read_file(f.out));
    HTEXT t = fresh_text();
    int n = replace_all(t, j);
    std::string got(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    int bad = 0;
    if (got != want) bad = std::fprintf(stderr, "%s: the bytes differ from sed's\n", j.name) > 0;
    // One undo of the command's bracket.
    const size_t small = 4u << 20;
    t = fresh_text(small);
    undo_enable(t);
    undo_group(t, 0);
    replace_all(t, j);
    undo_group(t, 1);
    undo_steptext(t, nullptr, 0);
    bool undone = std::string(text_cstr(t), size_t(text_len(t))) == f.bytes.substr(0, small);
    if (!undone) bad = std::fprintf(stderr, "%s: one undo does not restore the text\n", j.name) > 0;
    std::printf("%s: %d replacements, %s sed's bytes; one undo %s\n", j.name, n,
                got == want ? "identical to" : "DIFFERENT from", undone ? "restores the bytes" : "FAILS");
    text_free(t);
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    int bad = 0;
    for (const Job& j : f.jobs) bad |= check(j);
    if (bad) return 1;
    for (size_t i = 0; i < 2; i++) {
        const std::string name = f.jobs[i].name;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), [i](benchmark::State& st) {
            for (auto _ : st) {
                st.PauseTiming();
                HTEXT t = fresh_text();
                st.ResumeTiming();
                benchmark::DoNotOptimize(replace_all(t, fx().jobs[i]));
                st.PauseTiming();
                text_free(t);
                st.ResumeTiming();
            }
            st.SetBytesProcessed(int64_t(st.iterations() * fx().bytes.size()));
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark((name + "/sed").c_str(), [i](benchmark::State& st) {
            std::string cmd = fx().sed_cmd(fx().jobs[i]);
            for (auto _ : st)
                if (std::system(cmd.c_str()) != 0) st.SkipWithError("sed failed");
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark((name + "/python").c_str(), [i](benchmark::State& st) {
            std::string cmd = fx().python_cmd(fx().jobs[i]);
            for (auto _ : st)
                if (std::system(cmd.c_str()) != 0) st.SkipWithError("python3 failed");
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-12s %12s %12s %12s %10s %12s\n", "job", "ours (ms)", "sed (ms)", "python (ms)", "ours/sed",
                "ours/python");
    for (const Job& j : f.jobs) {
        const std::string n = j.name;
        auto o = rep.seconds.find(n + "/ours"), s = rep.seconds.find(n + "/sed"), p = rep.seconds.find(n + "/python");
        if (o == rep.seconds.end() || s == rep.seconds.end() || p == rep.seconds.end()) continue;
        std::printf("%-12s %12.1f %12.1f %12.1f %10.2f %12.2f\n", j.name, o->second * 1e3, s->second * 1e3,
                    p->second * 1e3, o->second / s->second, o->second / p->second);
    }
    benchmark::Shutdown();
    return 0;
}
