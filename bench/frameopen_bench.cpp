// Opening a 100 MB file of Japanese UTF-8 into a new editor frame until the frame's view has
// painted its first lines (frame_open_text with the headless window system: the frame, its tab,
// the load, the view and its layout, then the paint), against loading the same file into a
// document text alone (frame_load_file) in the same run. Prints the usual table, then the ratio
// of the whole open to the load. VV_FRAMEOPEN_BYTES sets another size (1073741823 for the
// largest file one buffer holds).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/code.h"
#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "frame/editframe.h"
#include "frame/frameload.h"
#include "frame/frameopen.h"
#include "host/AppDelegate.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

size_t file_bytes() {
    const char* e = std::getenv("VV_FRAMEOPEN_BYTES");
    size_t n = e ? size_t(std::strtoull(e, nullptr, 10)) : 0;
    return n ? n : size_t(100) << 20;
}
const size_t FILE_BYTES = file_bytes();

struct Fixture {
    std::filesystem::path root, file;
    size_t size = 0;
    AppDelegate delegate;

    Fixture() {
        root = bench_temp_home("frameopen");
        bench_frame_setup(delegate);
        // Japanese prose with some ASCII, as a novel or a note file holds it.
        const std::string line =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。 (chapter 1, 2024)\n"
            "「ＡＢＣ」と『漢字かな交じり文』、１２３。\n";
        std::string bytes;
        bytes.reserve(FILE_BYTES + line.size());
        while (bytes.size() < FILE_BYTES) bytes += line;
        if (std::getenv("VV_FRAMEOPEN_BYTES")) bytes.resize(FILE_BYTES);  // the exact size asked
        size = bytes.size();
        file = root / "novel.txt";
        std::ofstream(file, std::ios::binary) << bytes;
    }
    ~Fixture() {
        pf::App::shared().setDelegate(nullptr);
        std::filesystem::remove_all(root);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}


void open_until_painted(benchmark::State& st) {
    for (auto _ : st) {
        pf::headless()->clearRecords();
        HWND w = frame_open_text(fx().file.c_str(), 0, nullptr, nullptr);
        if (!w) {
            st.SkipWithError("the file did not open");
            break;
        }
        if (!IsWindowVisible(w)) ShowWindow(w, SW_SHOWNORMAL);
        HVIEW v = nullptr;
        for (int i = 0; i < 1000 && !bench_painted(v); i++) {
            pf::headless()->advance(10);
            if (!v) v = bench_main_view(w);
        }
        if (!bench_painted(v)) {
            st.SkipWithError("the view never painted");
            break;
        }
        if (!v->text || v->text->code != CODE_UTF || text_len(v->text) < int64_t(FILE_BYTES / 2))
            st.SkipWithError("the view does not show the whole file as UTF-8");
        st.PauseTiming();
        DestroyWindow(w);
        pf::headless()->advance(50);
        pf::headless()->clearRecords();
        st.ResumeTiming();
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().size));
}

void load_only(benchmark::State& st) {
    for (auto _ : st) {
        HTEXT t = text_newbigdoc();
        if (frame_load_file(t, fx().file.c_str(), 0, nullptr) != 1 || t->code != CODE_UTF)
            st.SkipWithError("the file did not load as UTF-8");
        benchmark::DoNotOptimize(text_len(t));
        text_free(t);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * fx().size));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("frameopen/open_text", open_until_painted)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("frameopen/load_file", load_only)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("UTF-8 file: %zu bytes\n", fx().size);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("frameopen/open_text"), b = rep.seconds.find("frameopen/load_file");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-10s %14s %14s %10s\n%-10s %14.1f %14.1f %9.2fx\n", "open", "open_text (ms)", "load_file (ms)",
                    "open/load", "frameopen", a->second * 1e3, b->second * 1e3, a->second / b->second);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
