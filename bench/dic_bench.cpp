// Loading the main input-method dictionary: dic_new with a valid cache (the start-up case) and
// the first load that builds the cache, each against text_loadfile of the same file in the same
// run. Prints the times and the ratios (goal for the cached load: at most 3).
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "ime/dic.h"
#include "text/load.h"
#include "text/text.h"

namespace fs = std::filesystem;

int main() {
    fs::path root = bench_temp_home("dic");
    const fs::path dic = fs::path(VV_DIC_DIR) / "dic1a.ime";
    if (!fs::exists(dic)) {
        std::fprintf(stderr, "dic_bench: %s is missing (target vv_dics)\n", dic.c_str());
        return 1;
    }
    HTEXT cp = dic_cache_path(dic.c_str());
    const fs::path cache = text_cstr(cp);
    text_free(cp);
    std::vector<double> loads, cached, builds;
    long entries = 0;
    for (int round = 0; round < 5; round++) {
        loads.push_back(bench_seconds([&] {
            HTEXT t = text_new();
            text_loadfile(t, dic.c_str(), TL_PLAIN | TL_WORK | TL_TRACKTIME);
            text_free(t);
        }));
        fs::remove(cache);
        builds.push_back(bench_seconds([&] { dic_delete(dic_new(dic.c_str())); }));
        cached.push_back(bench_seconds([&] {
            IMEDIC* d = dic_new(dic.c_str());
            entries = d ? long(d->byreading_end - d->byreading) : -1;
            dic_delete(d);
        }));
    }
    const double l = bench_median(loads), c = bench_median(cached), b = bench_median(builds);
    std::printf("dictionary: %s, %lld bytes, %ld entries\n", dic.c_str(), static_cast<long long>(fs::file_size(dic)),
                entries);
    std::printf("text_loadfile        %8.4f s\ndic_new, cached      %8.4f s\ndic_new, first load  %8.4f s\n", l, c, b);
    std::printf("ratio cached/load    %8.2f (goal <= 3)\nratio first/load     %8.2f\n", c / l, b / l);
    fs::remove_all(root);
    return entries > 0 ? 0 : 1;
}
