// The CSS abbreviation of a property and its values ("m1-1-1...") expanded by snip_expand, with
// the shipped abbreviations, as the time at 2N values over the time at N (near 2 is linear, the
// goal below 2.5).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "bench/bench_grid.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/viewwnd.h"

namespace {

// One expansion of "m" and n values at the end of a line, in seconds (the best of three).
double expand_seconds(int n) {
    std::string line = "m";
    for (int i = 0; i < n; i++) line += i ? "-1" : "1";
    std::vector<double> s;
    for (int run = 0; run < 3; run++) {
        HVIEW v = bench_grid_view();
        v->text = text_newdoc();
        text_insert(v->text, line.data(), TI_BYTES | uint32_t(line.size()));
        view_link_text(v);
        text_free(v->text);  // the view's reference is the one left
        text_gotoend(v->text);
        s.push_back(bench_seconds([&] {
            if (snip_expand(v, nullptr, SNIP_CSS) != 1) std::printf("not expanded\n");
        }));
        const std::string out(text_cstr(v->text), size_t(text_len(v->text)));
        if (out.compare(0, 14, "margin:1px 1px") != 0 || out.size() != size_t(n) * 4 + 7) std::printf("wrong: %.20s\n", out.c_str());
        view_unlink_text(v);
        mem_free(v);
    }
    return *std::min_element(s.begin(), s.end());
}

}  // namespace

int main() {
    const auto home = bench_temp_home("snip");
    std::ifstream in(std::string(VV_SOURCE_DIR) + "/resources/snippets.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string res = ss.str();
    snip_res_use(res.data(), res.size());
    const double a = expand_seconds(50000), b = expand_seconds(100000);
    std::printf("CSS values, 100,000 over 50,000: %.4f s / %.4f s = %.2f (goal below 2.5)\n", b, a, b / a);
    snip_cleanup();
    std::filesystem::remove_all(home);
    return 0;
}
