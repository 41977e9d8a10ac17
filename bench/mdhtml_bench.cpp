// Markdown to HTML of a 10 MB document (the Markdown test corpus and Japanese prose, repeated) in
// preview output, as the ratio to cmark rendering the same file to /dev/null in the same run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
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
    std::vector<double> ours;
    for (int i = 0; i < 3; i++) {
        HTEXT t = text_newbigdoc();
        text_insert(t, big.data(), TI_BYTES | uint32_t(big.size()));
        t->dockind = 14;
        t->mddialect = 1;
        t->notypeauto = 1;
        tobj_setstr(t, TP_NAME, file.string().c_str());
        text_linetabinit(t);
        v->text = t;
        ours.push_back(bench_seconds([&] { text_free(md_to_html(v, 2u << MDH_MODE_SHIFT, nullptr)); }));
        v->text = nullptr;
        text_free(t);
    }
    std::vector<double> theirs;
    for (int i = 0; i < 3; i++)
        theirs.push_back(bench_seconds([&] {
            if (std::system(("cmark '" + file.string() + "' > /dev/null").c_str()) != 0) std::printf("cmark failed\n");
        }));
    const double a = *std::min_element(ours.begin(), ours.end()), b = *std::min_element(theirs.begin(), theirs.end());
    std::printf("%zu bytes: md_to_html %.3f s, cmark %.3f s, ratio %.2f\n", big.size(), a, b, a / b);
    delete v;
    fs::remove_all(home);
    return 0;
}
