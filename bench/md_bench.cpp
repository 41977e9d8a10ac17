// Markdown block words over every line of a 20 MB Markdown file (the test corpus repeated), as the
// ratio to cmark rendering the same file to /dev/null in the same run (cmark also parses inlines:
// the goal is at most 1). Then inputs of the kind of cmark's pathological tests, each as the
// ratio to the same input at a tenth of its size (near 10 is linear). Last, typing at the end of a
// long run of paragraph lines with the style sheet shown, in both dialects, as the time at 2N
// lines over the time at N (near 2 is linear, the goal below 2.5).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_css.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "markdown/mdblock.h"
#include "settings/cfgres.h"
#include "text/linetab.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

HTEXT md_text(const std::string& bytes, int dialect = 1) {
    HTEXT t = text_newbigdoc();
    text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    t->dockind = 14;
    t->mddialect = uint32_t(dialect);
    t->notypeauto = 1;
    return t;
}

// Every line asked once, from a table made afresh.
double classify_all(HTEXT t) {
    text_droplinetab(t);
    return bench_seconds([&] {
        text_linetabinit(t);
        for (int64_t n = 1; md_line_attrs(t, n); n++) {
        }
    });
}

double best_of(int runs, HTEXT t) {
    std::vector<double> v;
    for (int i = 0; i < runs; i++) v.push_back(classify_all(t));
    return *std::min_element(v.begin(), v.end());
}

std::string repeat_to(const std::string& unit, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

double scaled(const std::string& unit, size_t bytes) {
    HTEXT t = md_text(repeat_to(unit, bytes));
    double s = best_of(3, t);
    text_free(t);
    return s;
}

// Ten characters typed at the end of a run of n lines (unit each) without a blank line, before
// the tail, each followed by what the renderer asks of a screen of 60 lines with the standard
// sheet: the lines' words and their style records. The document was read once before, as on
// opening it.
double typing_seconds(const std::string& unit, const std::string& tail, int n, int dialect, HTEXT standard) {
    std::string run;
    for (int k = 0; k < n; k++) run += unit;
    const int64_t at = int64_t(run.size()) - 1;
    HTEXT t = md_text(run + tail, dialect);
    text_linetabinit(t);
    int64_t lines = 1;
    while (md_line_attrs(t, lines + 1)) lines++;
    tagDIZARO v{};
    bench_css_view(&v, t, standard);
    const double s = bench_seconds([&] {
        for (int k = 0; k < 10; k++) {
            text_setcur(t, at + k);
            text_insert(t, "x", 0);
            for (int64_t i = std::max<int64_t>(1, lines - 59); i <= lines; i++) md_css_parse(&v, i, 0, nullptr);
        }
    });
    view_css_free(&v, 1);
    text_free(t);
    return s;
}

}  // namespace

int main() {
    chr_init();
    text_poolinit();
    const fs::path home = bench_temp_home("md");
    std::string corpus;
    for (auto& e : fs::directory_iterator(fs::path(VV_SOURCE_DIR) / "tests/data/markdown/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        corpus += ss.str() + "\n";
    }
    const std::string big = repeat_to(corpus, 20u << 20);
    const fs::path file = home / "big.md";
    std::ofstream(file, std::ios::binary) << big;
    HTEXT t = md_text(big);
    const double ours = best_of(3, t);
    text_free(t);
    std::vector<double> theirs;
    for (int i = 0; i < 3; i++)
        theirs.push_back(bench_seconds([&] {
            if (std::system(("cmark '" + file.string() + "' > /dev/null").c_str()) != 0) std::printf("cmark failed\n");
        }));
    const double cm = *std::min_element(theirs.begin(), theirs.end());
    std::printf("%zu bytes: block words %.3f s, cmark %.3f s, ratio %.2f (goal at most 1)\n", big.size(), ours, cm,
                ours / cm);

    struct Case {
        const char* name;
        std::string unit;
        bool one_line;
    } cases[] = {
        {"one line ending in </div>", "a <b ", true},
        {"nesting past 8 levels", "> > > > > > > > > > x\n", false},
        {"alternating fences", "```\n~~~\n", false},
        {"nested <div> lines", "<div>\n", false},
    };
    for (const Case& c : cases) {
        double full, tenth;
        if (c.one_line) {
            auto line = [&](size_t n) { return repeat_to(c.unit, n) + "</div>\n"; };
            HTEXT a = md_text(line(10u << 20)), b = md_text(line(1u << 20));
            full = best_of(3, a), tenth = best_of(3, b);
            text_free(a), text_free(b);
        } else {
            full = scaled(c.unit, c.unit.size() * 100000), tenth = scaled(c.unit, c.unit.size() * 10000);
        }
        std::printf("%-28s %.3f s / %.3f s = %.1f (near 10 is linear)\n", c.name, full, tenth, full / tenth);
    }
    HTEXT standard = text_new();
    cfg_load_resource(standard, 4591);
    const struct {
        const char* name;
        std::string unit, tail;
    } runs[] = {
        {"prose", "a line of prose\n", ""},
        {"references", "see [a][r] and [b][r]\n", "\n[r]: /u\n"},
    };
    for (int dialect : {1, 2})
        for (const auto& r : runs) {
            double n[2];
            for (int k = 0; k < 2; k++) {
                std::vector<double> s;
                for (int i = 0; i < 3; i++) s.push_back(typing_seconds(r.unit, r.tail, 20000 << k, dialect, standard));
                n[k] = *std::min_element(s.begin(), s.end());
            }
            std::printf("dialect %d, typing after 40,000 / 20,000 lines of %-10s %.5f s / %.5f s = %.2f (goal below 2.5)\n",
                        dialect, r.name, n[1], n[0], n[1] / n[0]);
        }
    text_free(standard);
    fs::remove_all(home);
    return 0;
}
