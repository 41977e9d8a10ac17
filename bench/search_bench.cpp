// Search over long lines and 100 MB of Japanese text, against grep run on the same bytes
// in the same run: `LC_ALL=C grep -c -F` for the searches that match case, `grep -c -F -i`
// for those that ignore it. Each search counts every match over the whole text, as grep
// must read all of it to count. grep's count is of lines, and wrong on Shift-JIS trail
// bytes: only the times are compared. Prints the usual benchmark table, then one ratio
// per text, pattern and mode (our time over grep's: below 1 is faster than grep).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"

extern char** environ;

namespace {

constexpr size_t JAPANESE_BYTES = 100u << 20;
const char TUTOR[] = "/usr/share/vim/vim90/tutor/tutor.ja.sjis";
const char KATA_A[] = "\x83\x41";                // katakana a: its trail byte is "A"
const char CURSOR[] = "\x83\x4A\x81\x5B\x83\x5C\x83\x8B";  // the katakana word "cursor"

struct Corpus {
    const char* name;  // text and pattern
    std::string bytes;
    std::string pattern;
    std::string path;  // the same bytes in a file, for grep
    HTEXT text = nullptr;
};

struct Mode {
    const char* name;
    uint32_t flags;
};

// Modes with SRCH_NOCASE are compared with grep -i.
const Mode MODES[] = {
    {"plain", 0},
    {"backward", SRCH_BACKWARD},
    {"nocase", SRCH_NOCASE},
    {"nocase_backward", SRCH_NOCASE | SRCH_BACKWARD},
    {"width", SRCH_NOWIDTH | SRCH_NOCASE},
    {"fuzzy_backward", SRCH_FUZZY | SRCH_NOCASE | SRCH_NOWIDTH | SRCH_BACKWARD},
};

const char* anchor_of(const Mode& m) { return (m.flags & SRCH_NOCASE) ? "grep-i" : "grep"; }

std::string read_file(const char* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string one_line(size_t chars) {
    std::string s;
    s.reserve(chars * 2);
    for (size_t i = 0; i < chars; i++) s += KATA_A;
    return s;
}

std::string japanese(size_t bytes) {
    std::string piece = read_file(TUTOR);
    if (piece.empty()) {
        std::fprintf(stderr, "search_bench: %s is missing (install vim-runtime)\n", TUTOR);
        std::exit(1);
    }
    std::string s;
    s.reserve(bytes + piece.size());
    while (s.size() < bytes) s += piece;
    return s;
}

struct Fixture {
    std::vector<Corpus> corpora;

    Fixture() {
        chr_init();
        text_poolinit();
        corpora.push_back({"line_80k/A", one_line(80000), "A", "", nullptr});
        corpora.push_back({"line_800k/A", one_line(800000), "A", "", nullptr});
        corpora.push_back({"japanese_100m/cursor", japanese(JAPANESE_BYTES), CURSOR, "", nullptr});
        // A word of the tutor written in several cases.
        corpora.push_back({"japanese_100m/vim", "", "vim", "", nullptr});
        for (Corpus& c : corpora) {
            if (c.bytes.empty()) {  // the same text as the corpus before
                Corpus& before = corpora[static_cast<size_t>(&c - corpora.data()) - 1];
                c.path = before.path;
                c.text = before.text;
                continue;
            }
            char path[] = "/tmp/search_benchXXXXXX";
            int fd = mkstemp(path);
            if (fd < 0 || write(fd, c.bytes.data(), c.bytes.size()) != static_cast<ssize_t>(c.bytes.size())) {
                std::perror("search_bench: temporary file");
                std::exit(1);
            }
            close(fd);
            c.path = path;
            c.text = text_newbigdoc();
            text_insbytes(c.text, c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
            text_cstr(c.text);  // one piece, so no search moves the gap
        }
    }
    ~Fixture() {
        for (size_t i = 0; i < corpora.size(); i++) {
            if (i > 0 && corpora[i].text == corpora[i - 1].text) continue;
            unlink(corpora[i].path.c_str());
            text_free(corpora[i].text);
        }
    }
    size_t size_of(const Corpus& c) const {
        for (const Corpus& d : corpora)
            if (d.text == c.text && !d.bytes.empty()) return d.bytes.size();
        return 0;
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

// Every match of the pattern in the text, one search after another.
int64_t count_ours(HTEXT t, const std::string& pattern, uint32_t flags) {
    SEARCHPAT* sp = text_patnew(t, pattern.data(), flags | SRCH_COUNTED, static_cast<int64_t>(pattern.size()));
    uint32_t f = SRCH_COMPILED | (flags & SRCH_BACKWARD);
    int64_t len = text_len(t), n = 0, ml = 0;
    if (flags & SRCH_BACKWARD) {
        for (int64_t to = len, r; (r = text_find(t, 0, to, sp, f, &ml)) >= 0; to = r) n++;
    } else {
        for (int64_t at = 0, r; (r = text_find(t, at, len, sp, f | SRCH_ATSTART, &ml)) >= 0; at = r + std::max<int64_t>(ml, 1))
            n++;
    }
    text_patfree(sp);
    return n;
}

// grep's count, read from its output; -1 when it cannot be run.
long count_grep(const Corpus& c, bool nocase) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> env = {"LC_ALL=C"};
    for (char** e = environ; *e; e++)
        if (strncmp(*e, "LC_", 3) != 0 && strncmp(*e, "LANG", 4) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string pat = c.pattern, path = c.path;
    char grep[] = "grep", count[] = "-c", fixed[] = "-F", icase[] = "-i", e[] = "-e";
    std::vector<char*> argv = {grep, count, fixed};
    if (nocase) argv.push_back(icase);
    for (char* a : {e, pat.data(), path.data(), static_cast<char*>(nullptr)}) argv.push_back(a);
    pid_t pid;
    int rc = posix_spawnp(&pid, "grep", &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    char buf[64];
    for (ssize_t k; rc == 0 && (k = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(k));
    close(out[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    return std::strtol(text.c_str(), nullptr, 10);
}

void set_bytes(benchmark::State& st, const Corpus& c) {
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * fx().size_of(c)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    for (size_t i = 0; i < f.corpora.size(); i++) {
        const Corpus& c = f.corpora[i];
        std::printf("%s: %zu bytes; ours counts", c.name, f.size_of(c));
        for (const Mode& m : MODES) std::printf(" %lld (%s)", static_cast<long long>(count_ours(c.text, c.pattern, m.flags)), m.name);
        std::printf("; grep counts %ld lines, %ld with -i\n", count_grep(c, false), count_grep(c, true));
        for (bool nocase : {false, true})
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + (nocase ? "grep-i" : "grep")).c_str(),
                                         [i, nocase](benchmark::State& st) {
                                             for (auto _ : st) benchmark::DoNotOptimize(count_grep(fx().corpora[i], nocase));
                                             set_bytes(st, fx().corpora[i]);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        for (const Mode& m : MODES)
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + m.name).c_str(), [i, m](benchmark::State& st) {
                const Corpus& cc = fx().corpora[i];
                for (auto _ : st) benchmark::DoNotOptimize(count_ours(cc.text, cc.pattern, m.flags));
                set_bytes(st, cc);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-22s %-16s %-7s %12s %12s %10s\n", "text/pattern", "mode", "anchor", "ours (ms)", "grep (ms)",
                "ours/grep");
    for (const Corpus& c : f.corpora) {
        for (const Mode& m : MODES) {
            auto g = rep.seconds.find(std::string(c.name) + "/" + anchor_of(m));
            auto o = rep.seconds.find(std::string(c.name) + "/" + m.name);
            if (g == rep.seconds.end() || o == rep.seconds.end()) continue;
            std::printf("%-22s %-16s %-7s %12.3f %12.3f %10.2f\n", c.name, m.name, anchor_of(m), o->second * 1e3,
                        g->second * 1e3, o->second / g->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
