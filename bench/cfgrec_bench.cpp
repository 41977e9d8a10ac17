// One settings record by ID from a view-style file of 500 records with the start-up cache
// off, as every reader after start-up does it (open the set, get the record, release
// both), against text_loadfile of the same file alone. Prints the usual benchmark table,
// then the ratio of the lookup to the load: the lookup's cost above reading the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "text/path.h"
#include "text/rec.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "text/load.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int RECORDS = 500;
constexpr int VALUES = 60;  // value lines per record, about what a full view style holds

std::string recid(const RECID& id) {
    char buf[REC_IDFORMLEN];
    return rec_idformat(&id, buf);
}

struct Fixture {
    fs::path root, file;
    RECID last{};  // the record looked up: the file's last
    Fixture() {
        root = bench_temp_home("cfgrec");
        cfg_program_flags |= CFG_PF_CACHEOFF;
        HTEXT folder = cfg_folder_current();
        fs::path dir = std::string(text_cstr(folder), size_t(text_len(folder)));
        text_free(folder);
        file = dir / "idVIEW.cfg";

        RECID h, id;
        cfg_file_header_id(CFGKIND_VIEW, &h);
        std::string s = "Message-Id: " + recid(h) + "\r\nSubject: view\r\nCfgver: 100\r\n\r\n";
        for (int r = 0; r < RECORDS; r++) {
            if (r == 0) cfg_std_recid_kind(CFGKIND_VIEW, &id);
            else id = {1000u, 2000u, 3000u, uint32_t(r)};
            s += std::string(REC_MARKER) + "Message-Id: " + recid(id) + "\r\nSubject: style " + std::to_string(r) +
                 "\r\nContent-Type: text/plain\r\n\r\n";
            for (int v = 0; v < VALUES; v++) s += "COL" + std::to_string(v) + ": " + std::to_string(r * 1000 + v) + "\r\n";
            last = id;
        }
        std::ofstream(file, std::ios::binary) << s;
    }
    ~Fixture() {
        cfg_cleanup();
        fs::remove_all(root);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void load(benchmark::State& st) {
    const std::string path = fx().file.string();
    for (auto _ : st) {
        HTEXT t = text_new();
        benchmark::DoNotOptimize(text_loadfile(t, path.c_str(), 0x1100));
        text_free(t);
    }
}

void rec_get(benchmark::State& st) {
    const RECID id = fx().last;
    for (auto _ : st) {
        HTEXT set = cfg_set_open(CFGKIND_VIEW);
        HTEXT rec = cfg_rec_get(set, &id, CFGGET_NOSTD);
        if (!rec) st.SkipWithError("record not found");
        text_free(rec);
        text_free(set);
    }
}

void set_open(benchmark::State& st) {
    for (auto _ : st) text_free(cfg_set_open(CFGKIND_VIEW));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("load", load)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rec_get", rec_get)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("set_open", set_open)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("view-style file: %d records, %ju bytes\n", RECORDS, uintmax_t(fs::file_size(fx().file)));
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("rec_get"), b = rep.seconds.find("load");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\ncfg_rec_get / text_loadfile: %.2fx (%.1f us above the load)\n", a->second / b->second,
                    (a->second - b->second) * 1e6);
    benchmark::Shutdown();
    return 0;
}
