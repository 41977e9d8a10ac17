// The style-sheet path over every line of a 10 MB Markdown document (the test corpus repeated):
// each line's block words and its style record with boxes from the standard sheet, as the
// ratio to the block words alone (what the renderer asks of a line without a sheet) in the same
// run. The lookups are cached per view; a ratio above 2 says the time goes into the element
// walk and its declarations, which the note after the table splits: the walk with an empty
// sheet against the standard one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_css.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "markdown/css.h"
#include "markdown/mdblock.h"
#include "settings/cfgres.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/dizaro.h"

namespace {

namespace fs = std::filesystem;

HTEXT md_text(const std::string& bytes) {
    HTEXT t = text_newbigdoc();
    text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    t->dockind = 14;
    t->mddialect = 2;
    t->notypeauto = 1;
    return t;
}

double run(HTEXT t, HTEXT sheet) {
    text_droplinetab(t);
    static tagDIZARO v{};
    return bench_seconds([&] {
        text_linetabinit(t);
        if (!sheet) {
            for (int64_t n = 1; md_line_attrs(t, n); n++) {
            }
            return;
        }
        bench_css_view(&v, t, sheet);
        for (int64_t n = 1; md_line_attrs(t, n); n++) md_css_parse(&v, n, 0, nullptr);
        view_css_free(&v, 1);
    });
}

double best_of(int runs, HTEXT t, HTEXT sheet) {
    std::vector<double> s;
    for (int i = 0; i < runs; i++) s.push_back(run(t, sheet));
    return *std::min_element(s.begin(), s.end());
}

}  // namespace

int main() {
    chr_init();
    text_poolinit();
    const fs::path home = bench_temp_home("css");
    std::string corpus;
    for (auto& e : fs::directory_iterator(fs::path(VV_SOURCE_DIR) / "tests/data/markdown/corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        corpus += ss.str() + "\n";
    }
    std::string big;
    while (big.size() < (10u << 20)) big += corpus;
    HTEXT t = md_text(big);
    HTEXT standard = text_new(), empty = text_new();
    cfg_load_resource(standard, 4591);
    const double plain = best_of(3, t, nullptr);
    const double styled = best_of(3, t, standard);
    const double walk = best_of(3, t, empty);
    std::printf("%zu bytes: block words %.3f s, with the sheet %.3f s, ratio %.2f (goal at most 2)\n", big.size(), plain,
                styled, styled / plain);
    std::printf("  of which the element walk with an empty sheet %.3f s, declarations and boxes %.3f s\n", walk - plain,
                styled - walk);
    text_free(standard);
    text_free(empty);
    text_free(t);
    fs::remove_all(home);
    return 0;
}
