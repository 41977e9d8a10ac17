// The expression engine over 100 MB of Japanese text and over one 10 MB line, against
// Oniguruma's onig_search with its Shift-JIS encoding over the same bytes in the same run.
// Each case counts every match with one search after another, forward from the start or
// backward from the end; the line holds "日本語" once, near its start, and no other "語", so
// one backward search walks the whole line (our step back keeps the last character start:
// linear, not a rescan from the line start at every step). Our backward search takes the
// match nearest the end and Oniguruma's the rightmost start: the counts are printed, only
// the times are compared.
// Prints the usual benchmark table, then the counts and one ratio per case (ours over
// Oniguruma's). Each case runs once: our backward walk over 100 MB alone takes seconds.
#include <benchmark/benchmark.h>
#include <oniguruma.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "bench/bench_sjis.h"
#include "markup/re.h"
#include "text/text.h"

namespace {

constexpr size_t JAPANESE_BYTES = 100u << 20;
constexpr size_t LINE_BYTES = 10u << 20;

const char NIHONGO[] = "\x93\xfa(\x96\x7b)\x8c\xea";         // 日(本)語
const char HIRAGANA_GO[] = "[\x82\x9f-\x82\xf1]+\x8c\xea";  // [ぁ-ん]+語

struct Pattern {
    const char* name;
    const char* text;
};
const Pattern PATTERNS[] = {{"nihongo", NIHONGO}, {"hiragana_go", HIRAGANA_GO}};

std::string tutor() { return bench_sjis_piece(); }

std::string japanese(const std::string& piece, size_t bytes) {
    std::string s;
    s.reserve(bytes + piece.size());
    while (s.size() < bytes) s += piece;
    return s;
}

// One line: the text without its line ends and without "語" (written "話"), then "日本語"
// once near the start.
std::string one_line(const std::string& piece, size_t bytes) {
    std::string body;
    for (size_t i = 0; i < piece.size();) {
        unsigned char c = static_cast<unsigned char>(piece[i]);
        size_t n = (chr_class[c] & CHR_SJISLEAD) && i + 1 < piece.size() ? 2 : 1;
        std::string ch = piece.substr(i, n);
        if (ch == "\x8c\xea") ch = "\x98\x62";
        if (ch == "\n" || ch == "\r") ch = " ";
        body += ch;
        i += n;
    }
    std::string s = "\x82\xa0\x93\xfa\x96\x7b\x8c\xea";  // あ日本語
    while (s.size() < bytes) s += body;
    return s;
}

struct Corpus {
    const char* name;
    std::string bytes;
    bool forward;  // also searched forward
};

struct Fixture {
    std::vector<Corpus> corpora;
    Fixture() {
        chr_init();
        text_poolinit();
        OnigEncoding use[] = {ONIG_ENCODING_SJIS};
        onig_initialize(use, 1);
        std::string piece = tutor();
        corpora.push_back({"japanese_100m", japanese(piece, JAPANESE_BYTES), true});
        corpora.push_back({"line_10m", one_line(piece, LINE_BYTES), false});
    }
    ~Fixture() { onig_end(); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

int64_t count_ours(const std::string& s, const char* pattern, bool backward) {
    REGEX* re = re_new(pattern, 0, 0, 0);
    if (!re) return -1;
    const char* base = s.data();
    int64_t n = 0, len = 0;
    if (backward) {
        for (const char* to = base + s.size(), *at; (at = re_search(re, base, to - base, RE_BACKWARD, &len)); to = at) n++;
    } else {
        const char* end = base + s.size();
        for (const char* from = base, *at; from < end && (at = re_search(re, from, end - from, from == base ? 0u : uint32_t{RE_NOTBOL}, &len));
             from = at + std::max<int64_t>(len, 1))
            n++;
    }
    re_free(re);
    return n;
}

int64_t count_onig(const std::string& s, const char* pattern, bool backward) {
    OnigRegex reg;
    OnigErrorInfo einfo;
    const OnigUChar* pat = reinterpret_cast<const OnigUChar*>(pattern);
    if (onig_new(&reg, pat, pat + strlen(pattern), ONIG_OPTION_NONE, ONIG_ENCODING_SJIS, ONIG_SYNTAX_DEFAULT, &einfo) != ONIG_NORMAL)
        return -1;
    OnigRegion* region = onig_region_new();
    const OnigUChar* str = reinterpret_cast<const OnigUChar*>(s.data());
    const OnigUChar* end = str + s.size();
    int64_t n = 0;
    if (backward) {
        for (const OnigUChar* to = end; to > str;) {
            int r = onig_search(reg, str, to, to, str, region, ONIG_OPTION_NONE);
            if (r < 0) break;
            n++;
            to = str + r;
        }
    } else {
        for (const OnigUChar* from = str; from < end;) {
            int r = onig_search(reg, str, end, from, end, region, ONIG_OPTION_NONE);
            if (r < 0) break;
            n++;
            from = str + std::max(region->end[0], r + 1);
        }
    }
    onig_region_free(region, 1);
    onig_free(reg);
    return n;
}

// The count of the last run of each benchmark, for the table.
std::map<std::string, int64_t>& counts() {
    static std::map<std::string, int64_t> m;
    return m;
}

std::string case_name(const Corpus& c, const Pattern& p, bool backward) {
    return std::string(c.name) + "/" + p.name + "/" + (backward ? "backward" : "forward");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    std::vector<std::string> cases;
    for (size_t i = 0; i < f.corpora.size(); i++) {
        const Corpus& c = f.corpora[i];
        for (const Pattern& p : PATTERNS) {
            for (bool backward : {false, true}) {
                if (!backward && !c.forward) continue;
                std::string name = case_name(c, p, backward);
                cases.push_back(name);
                for (bool onig : {false, true}) {
                    std::string full = name + (onig ? "/onig" : "/ours");
                    benchmark::RegisterBenchmark(full.c_str(), [i, p, backward, onig, full](benchmark::State& st) {
                        const std::string& s = fx().corpora[i].bytes;
                        int64_t n = 0;
                        for (auto _ : st) n = onig ? count_onig(s, p.text, backward) : count_ours(s, p.text, backward);
                        counts()[full] = n;
                        st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * s.size()));
                    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
                }
            }
        }
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\n%-40s %9s %9s %12s %12s %10s\n", "text/pattern/direction", "ours n", "onig n", "ours (ms)", "onig (ms)",
                "ours/onig");
    for (const std::string& name : cases) {
        auto o = rep.seconds.find(name + "/ours");
        auto g = rep.seconds.find(name + "/onig");
        if (o == rep.seconds.end() || g == rep.seconds.end()) continue;
        std::printf("%-40s %9lld %9lld %12.3f %12.3f %10.2f\n", name.c_str(), static_cast<long long>(counts()[name + "/ours"]),
                    static_cast<long long>(counts()[name + "/onig"]), o->second * 1e3, g->second * 1e3, o->second / g->second);
    }
    benchmark::Shutdown();
    return 0;
}
