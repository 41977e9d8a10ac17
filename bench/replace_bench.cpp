// Replace all against sed and Python's re.sub run in the same run on the text's UTF-8 twin.
// Over 100 MB of Japanese text: a plain word ("日本語" by "にほんご") and a group ("日(本)語" by
// "[\1]"), checked against sed's bytes, and on the first 4 MB one undo must give the original
// bytes again (undoing the whole 100 MB record by record takes minutes: each replayed record
// moves the buffer's tail). Over 10 MB with CR LF: a look-behind ("(?<=日本)語"), every line
// break ("\n" by nothing) and every run of blanks ("\s+" by " "); over 10 MB on one line: a
// word in regular-expression mode. These are checked against Python's bytes.
// Prints the usual benchmark table, then the ratios of our time to sed's and to Python's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "bench/bench_ratio.h"
#include "bench/bench_sjis.h"
#include "markup/cond.h"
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
    std::string sed;     // the sed script (UTF-8), empty to check against Python's bytes
    std::string python;  // re.sub's pattern and replacement as Python literals
    int corpus;          // which text
};

std::string internal_of(const std::string& utf8) {
    HTEXT t = code_decode(utf8.data(), int64_t(utf8.size()), CODE_UTF);
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return s;
}

struct Corpus {
    std::string bytes;  // the internal-code text
    fs::path twin;
};

struct Fixture {
    fs::path dir, out;
    Corpus corpora[3];  // 100 MB; 10 MB with CR LF; 10 MB on one line
    std::vector<Job> jobs;

    void add_corpus(int i, std::string bytes) {
        Corpus& c = corpora[i];
        c.bytes = std::move(bytes);
        c.twin = dir / ("twin" + std::to_string(i) + ".txt");
        HTEXT u = code_encode(c.bytes.data(), int64_t(c.bytes.size()), CODE_UTF, CODE_NOBOM);
        std::ofstream(c.twin, std::ios::binary).write(text_cstr(u), std::streamsize(text_len(u)));
        text_free(u);
        if (internal_of(bench_read_file(c.twin)) != c.bytes) {
            std::fprintf(stderr, "replace_bench: the UTF-8 twin does not convert back\n");
            std::exit(1);
        }
    }

    Fixture() {
        chr_init();
        text_poolinit();
        char tmpl[] = "/tmp/replace_benchXXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("replace_bench");
            std::exit(1);
        }
        dir = tmpl;
        out = dir / "out.txt";
        // The tutor with a few lines that hold the word, repeated.
        std::string piece = bench_sjis_piece();
        std::string extra = internal_of("本日は日本語の日本語テストです。日本の語でなく日本語。\n");
        for (int i = 0; i < 40; i++) piece += extra;
        auto repeat = [](const std::string& p, size_t n) {
            std::string b;
            b.reserve(n + p.size());
            while (b.size() < n) b += p;
            return b;
        };
        add_corpus(0, repeat(piece, JAPANESE_BYTES));
        std::string crlf, line;
        for (char c : piece) {
            if (c == '\n') crlf += '\r';
            crlf += c;
            line += c == '\n' ? ' ' : c;
        }
        add_corpus(1, repeat(crlf, 10u << 20));
        add_corpus(2, repeat(line, 10u << 20));
        const uint32_t RE = SRCH_REGEX | SRCH_ESCAPES;
        jobs = {
            {"plain_word", internal_of("日本語"), internal_of("にほんご"), 0, "s/日本語/にほんご/g", "'日本語', 'にほんご'", 0},
            {"group", internal_of("日(本)語"), "[\\1]", RE, "s/日\\(本\\)語/[\\1]/g", "r'日(本)語', r'[\\1]'", 0},
            {"behind", internal_of("(?<=日本)語"), "X", RE, "", "r'(?<=日本)語', 'X'", 1},
            // Python's \s knows more blanks; the text holds only these.
            {"linebreak", "\\n", "", RE, "", "r'\\r?\\n', ''", 1},
            {"blanks", "\\s+", " ", RE, "", "r'[\\t \\u3000\\r\\n]+', ' '", 1},
            {"oneline_word", internal_of("日本語"), internal_of("にほんご"), RE, "", "'日本語', 'にほんご'", 2},
        };
    }
    ~Fixture() { fs::remove_all(dir); }

    std::string sed_cmd(const Job& j) const {
        return "LC_ALL=C.UTF-8 sed -e '" + j.sed + "' '" + corpora[j.corpus].twin.string() + "' > '" + out.string() + "'";
    }
    std::string python_cmd(const Job& j) const {
        fs::path py = dir / (std::string(j.name) + ".py");
        std::ofstream(py) << "import re, sys\n"
                             "s = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
                             "open(sys.argv[2], 'w', encoding='utf-8', newline='').write(re.sub("
                          << j.python << ", s))\n";
        return "python3 '" + py.string() + "' '" + corpora[j.corpus].twin.string() + "' '" + out.string() + "'";
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

HTEXT fresh_text(const Job& j, size_t n = 0) {
    const std::string& bytes = fx().corpora[j.corpus].bytes;
    HTEXT t = text_newbigdoc();
    text_insbytes(t, bytes.data(), int64_t(n ? std::min(n, bytes.size()) : bytes.size()));
    text_rewind(t);
    return t;
}

int replace_all(HTEXT t, const Job& j) {
    std::string rep = j.replacement;
    return search_replace(t, j.pattern.c_str(), rep.data(), j.flags, REPL_FROMSTART, 0);
}

// Ours against sed's (or Python's) bytes, then one undo back to the original; 0 when all holds.
int check(const Job& j) {
    Fixture& f = fx();
    const char* peer = j.sed.empty() ? "python's" : "sed's";
    if (std::system((j.sed.empty() ? f.python_cmd(j) : f.sed_cmd(j)).c_str()) != 0)
        return std::fprintf(stderr, "%s: %s run failed\n", j.name, peer), 1;
    std::string want = internal_of(bench_read_file(f.out));
    HTEXT t = fresh_text(j);
    int n = replace_all(t, j);
    std::string got(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    int bad = 0;
    if (got != want) bad = std::fprintf(stderr, "%s: the bytes differ from %s\n", j.name, peer) > 0;
    // One undo of the command's bracket.
    const size_t small = 4u << 20;
    t = fresh_text(j, small);
    undo_enable(t);
    undo_group(t, 0);
    replace_all(t, j);
    undo_group(t, 1);
    undo_steptext(t, nullptr, 0);
    bool undone = std::string(text_cstr(t), size_t(text_len(t))) == f.corpora[j.corpus].bytes.substr(0, small);
    if (!undone) bad = std::fprintf(stderr, "%s: one undo does not restore the text\n", j.name) > 0;
    std::printf("%s: %d replacements, %s %s bytes; one undo %s\n", j.name, n,
                got == want ? "identical to" : "DIFFERENT from", peer, undone ? "restores the bytes" : "FAILS");
    text_free(t);
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the jobs a filter selects are checked and timed.
    std::string filter = ".";
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) filter = argv[i] + 19;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    const std::regex chosen(filter);
    int bad = 0;
    for (const Job& j : f.jobs)
        if (std::regex_search(std::string(j.name) + "/ours", chosen)) bad |= check(j);
    if (bad) return 1;
    for (size_t i = 0; i < f.jobs.size(); i++) {
        const Job& j = f.jobs[i];
        const std::string name = j.name;
        const int64_t size = int64_t(f.corpora[j.corpus].bytes.size());
        benchmark::RegisterBenchmark((name + "/ours").c_str(), [i, size](benchmark::State& st) {
            for (auto _ : st) {
                st.PauseTiming();
                HTEXT t = fresh_text(fx().jobs[i]);
                st.ResumeTiming();
                benchmark::DoNotOptimize(replace_all(t, fx().jobs[i]));
                st.PauseTiming();
                text_free(t);
                st.ResumeTiming();
            }
            st.SetBytesProcessed(int64_t(st.iterations()) * size);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        if (!j.sed.empty())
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
        if (o == rep.seconds.end() || p == rep.seconds.end()) continue;
        const bool sed = s != rep.seconds.end();
        std::printf("%-12s %12.1f %12s %12.1f %10s %12.2f\n", j.name, o->second * 1e3,
                    sed ? std::to_string(s->second * 1e3).c_str() : "-", p->second * 1e3,
                    sed ? std::to_string(o->second / s->second).c_str() : "-", o->second / p->second);
    }
    benchmark::Shutdown();
    return 0;
}
