// Recording a save after a one-character edit, for a 9 MB and a 9 KB document. Members
// hold the edits, not the document, so the ratio must stay near 1.
// Prints the usual benchmark table, then the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "bench/bench_ratio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "text/bk.h"
#include "text/load.h"
#include "text/text.h"
#include "text/undo.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

// A document of about n bytes, opened as the frame opens it, with its first member written.
HTEXT open_doc(size_t n, const char* name) {
    fs::path p = g_root / name;
    std::string line = "A line of the document, long enough to be ordinary text.\r\n";
    std::string s;
    while (s.size() < n) s += line;
    std::ofstream(p, std::ios::binary) << s;
    HTEXT t = text_newbigdoc();
    text_loadfile(t, p.c_str(), TL_TRACKTIME);
    t->modified = 0;
    undo_new(t);
    t->savemsgs = 1;
    bk_beginspan(t);
    bk_start(t);
    return t;
}

void record_save(benchmark::State& st, size_t n, const char* name) {
    HTEXT t = open_doc(n, name);
    int64_t pos = 0;
    for (auto _ : st) {
        st.PauseTiming();
        undo_group(t, 0);
        text_setcur(t, pos++ % 1000);
        text_insert(t, "x", TI_BYTES | 1);
        undo_group(t, 1);
        st.ResumeTiming();
        bk_on_save(t);
    }
    bk_endspan(t);
    text_free(t);
}

void save_9mb(benchmark::State& st) { record_save(st, 9u << 20, "big.txt"); }
void save_9kb(benchmark::State& st) { record_save(st, 9u << 10, "small.txt"); }

}  // namespace

int main(int argc, char** argv) {
    chr_init();
    text_poolinit();
    pf::init(pf::Backend::Headless);
    std::string tmpl = (fs::temp_directory_path() / "vv-bkbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    g_root = tmpl;
    fs::create_directories(g_root / "home");
    pf::headless()->setHome((g_root / "home").string());
    pf::headless()->setSupport((g_root / "support").string());
    path_cleanup();
    cfg_cleanup();
    benchmark::RegisterBenchmark("bk/9MB", save_9mb)->Unit(benchmark::kMicrosecond)->Iterations(300);
    benchmark::RegisterBenchmark("bk/9KB", save_9kb)->Unit(benchmark::kMicrosecond)->Iterations(300);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("bk/9MB");
    auto b = rep.seconds.find("bk/9KB");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\nsave record  9 MB %.1f us  9 KB %.1f us  ratio %.2fx\n", a->second * 1e6, b->second * 1e6,
                    a->second / b->second);
    benchmark::Shutdown();
    path_cleanup();
    cfg_cleanup();
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
