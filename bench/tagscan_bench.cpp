// The tag scan the renderer and the layout run for every character: tag_scan at every
// character of 20 MB of bracket-markup text (the Shift-JIS vim tutor with ruby, an emphasis
// annotation and a bold pair on every line), against a bare whole-character walk
// (text_chrlen) over the same lines. Prints the usual benchmark table, then the time ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "tests/html/sjis_tutor.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"

namespace {

constexpr size_t INPUT_BYTES = 20u << 20;

// Internal-code pieces put on every line.
const char RUBY[] = "\x81\x62\x8C\xE1\x94\x79\x81\x73\x82\xED\x82\xAA\x82\xCD\x82\xA2\x81\x74";  // ｜吾輩《わがはい》
const char DOTS[] = "\x81\x6D\x81\x94\x81\x75\x96\xBC\x91\x4F\x81\x76\x82\xC9\x96\x54\x93\x5F\x81\x6E";  // ［＃「名前」に傍点］
const char BOLD[] = "\x81\x6D\x81\x94\x91\xBE\x8E\x9A\x81\x6E";                                  // ［＃太字］
const char BOLDEND[] = "\x81\x6D\x81\x94\x91\xBE\x8E\x9A\x8F\x49\x82\xED\x82\xE8\x81\x6E";        // ［＃太字終わり］

struct Fixture {
    HTEXT text = nullptr;
    const char* base = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // start and end of every line

    Fixture() {
        std::string tutor = sjis_tutor();
        if (tutor.empty()) {
            std::fprintf(stderr, "tagscan_bench: the Japanese vim tutor (tutor.ja.sjis) is not installed\n");
            std::exit(0);
        }
        chr_init();
        text_poolinit();
        std::string body;
        body.reserve(INPUT_BYTES + 4096);
        std::istringstream in(tutor);
        std::vector<std::string> prose;
        for (std::string l; std::getline(in, l);) prose.push_back(l);
        for (size_t i = 0; body.size() < INPUT_BYTES; i++) {
            const std::string& l = prose[i % prose.size()];
            size_t half = 0;  // a character boundary near the middle
            while (half < l.size() / 2) half += size_t(text_chrlen(l.c_str() + half));
            body += RUBY;
            body += l.substr(0, half);
            body += BOLD + l.substr(half) + BOLDEND;
            body += DOTS;
            body += "\r\n";
        }
        text = text_new();
        text_addbytes(text, body.data(), int64_t(body.size()));
        TEXTSTYLE s{};
        s.notation = NOTATION_BRACKET;
        s.flags = STYLEF_ANNOTATIONS | STYLEF_ANNOTTAGS | STYLEF_RUBY;
        text->style = style_copy(&s);
        base = text_cstr(text);
        int64_t n = text_len(text);
        for (int64_t i = 0; i < n;) {
            int64_t e = i;
            while (e < n && base[e] != '\r') e++;
            lines.emplace_back(uint32_t(i), uint32_t(e));
            i = e + 2;
        }
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

int64_t walkScan() {
    Fixture& f = fx();
    int64_t tags = 0;
    for (const auto& [s, e] : f.lines) {
        tag_scan_to(f.text, nullptr);
        for (const char* p = f.base + s; p < f.base + e; p += text_chrlen(p)) {
            int64_t n = 0;
            if (tag_scan(f.text, p, &n)) tags++;
        }
    }
    return tags;
}

int64_t walkBare() {
    Fixture& f = fx();
    int64_t chars = 0;
    for (const auto& [s, e] : f.lines)
        for (const char* p = f.base + s; p < f.base + e; p += text_chrlen(p)) chars++;
    return chars;
}

void run(benchmark::State& st, int64_t (*walk)()) {
    for (auto _ : st) benchmark::DoNotOptimize(walk());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("tagscan/tag_scan", run, walkScan)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("tagscan/text_chrlen", run, walkBare)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    int64_t tags = walkScan(), chars = walkBare();
    std::printf("bracket markup: %lld bytes, %zu lines, %lld characters, %lld tags\n", (long long)text_len(f.text),
                f.lines.size(), (long long)chars, (long long)tags);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("tagscan/tag_scan"), b = rep.seconds.find("tagscan/text_chrlen");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%12s %14s %26s\n%12.1f %14.1f %25.2fx\n", "tag_scan ms", "text_chrlen ms",
                    "tag_scan / text_chrlen time", a->second * 1e3, b->second * 1e3, a->second / b->second);
    benchmark::Shutdown();
    text_free(f.text);
    return tags >= int64_t(f.lines.size()) * 4 ? 0 : 1;
}
