// Markdown to HTML of a 10 MB document (the Markdown test corpus and Japanese prose, repeated) in
// preview output, as the ratio to cmark rendering the same file to /dev/null in the same run.
// Then the growth of inputs that once took time by the square of their size, each as the time
// at 2N over the time at N (near 2 is linear, the goal below 2.5).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "html/html.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "markdown/mdhtml.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/tobj.h"
#include "view/dizaro.h"

namespace {

namespace fs = std::filesystem;

// 日本語の文章です。段落は**強調**と`コード`を含みます。
const char kProse[] =
    "\x93\xFA\x96{\x8C\xEA\x82\xCC\x95\xB6\x8F\xCD\x82\xC5\x82\xB7\x81\x42\x92i\x97\x8E\x82\xCD**\x8B\xAD"
    "\x92\xB2**\x82\xC6`\x83R\x81[\x83h`\x82\xF0\x8A\xDC\x82\xDD\x82\xDC\x82\xB7\x81\x42\n";

// md_to_html of the bytes in preview output, in seconds (the best of three).
double page_seconds(tagDIZARO* v, const std::string& bytes, int dialect, const fs::path& file) {
    std::vector<double> s;
    for (int i = 0; i < 3; i++) {
        HTEXT t = text_newbigdoc();
        text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        t->dockind = 14;
        t->mddialect = uint32_t(dialect);
        t->notypeauto = 1;
        tobj_setstr(t, TP_NAME, file.string().c_str());
        text_linetabinit(t);
        v->text = t;
        s.push_back(bench_seconds([&] { text_free(md_to_html(v, 2u << MDH_MODE_SHIFT, nullptr)); }));
        v->text = nullptr;
        text_free(t);
    }
    return *std::min_element(s.begin(), s.end());
}

std::string lines(const std::string& unit, int n, const std::string& tail = "") {
    std::string s;
    for (int k = 0; k < n; k++) s += unit;
    return s + tail;
}

}  // namespace

int main() {
    chr_init();
    text_poolinit();
    const fs::path home = bench_temp_home("mdhtml");
    std::string corpus;
    for (auto& e : fs::directory_iterator(fs::path(VV_SOURCE_DIR) / "tests/data/markdown/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        corpus += ss.str() + "\n";
    }
    for (int i = 0; i < 50; i++) corpus += std::string(kProse) + kProse + "\n";
    std::string big;
    while (big.size() < (10u << 20)) big += corpus;
    const fs::path file = home / "big.md";
    std::ofstream(file, std::ios::binary) << big;
    tagDIZARO* v = new tagDIZARO{};
    const double a = page_seconds(v, big, 1, file);
    std::vector<double> theirs;
    for (int i = 0; i < 3; i++)
        theirs.push_back(bench_seconds([&] {
            if (std::system(("cmark '" + file.string() + "' > /dev/null").c_str()) != 0) std::printf("cmark failed\n");
        }));
    const double b = *std::min_element(theirs.begin(), theirs.end());
    std::printf("%zu bytes: md_to_html %.3f s, cmark %.3f s, ratio %.2f\n", big.size(), a, b, a / b);
    for (int dialect : {1, 2}) {
        const struct {
            const char* name;
            std::string unit, tail;
        } cases[] = {
            {"prose without blank lines", "a line of prose\n", ""},
            {"references to one definition", "see [a][r] and [b][r]\n", "\n[r]: /u\n"},
        };
        for (const auto& c : cases) {
            const double n = page_seconds(v, lines(c.unit, 40000, c.tail), dialect, file);
            const double n2 = page_seconds(v, lines(c.unit, 80000, c.tail), dialect, file);
            std::printf("dialect %d, %-30s %.3f s / %.3f s = %.2f\n", dialect, c.name, n2, n, n2 / n);
        }
    }
    auto to_md = [](int n) {
        HTEXT t = text_newstr(("x:md: 1\r\n\r\n<body><p>" + lines("a. ", n, "</p></body>")).c_str());
        const double s = bench_seconds([&] { html_to_text(t, nullptr); });
        text_free(t);
        return s;
    };
    const double m = to_md(200000), m2 = to_md(400000);
    std::printf("HTML to Markdown, one long paragraph       %.3f s / %.3f s = %.2f\n", m2, m, m2 / m);
    delete v;
    fs::remove_all(home);
    return 0;
}
