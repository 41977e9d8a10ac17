// Opening a 1 GB Shift-JIS file of lines with a partial window of 1 MiB at 0 (the partial-load
// dialog answered by script) until the frame's view has painted its first line, against
// `head -c 1048576 FILE | iconv -f CP932 -t UTF-8` in the same run; then the same for a 10 MB
// file. The two ratios should be about the same: the open must not grow with the file.
// VV_BIGFILE_BYTES sets the size of the big file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "frame/bigfile.h"
#include "frame/editframe.h"
#include "frame/frameopen.h"
#include "frame/AppDelegate.h"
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
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"

namespace {

size_t big_bytes() {
    const char* e = std::getenv("VV_BIGFILE_BYTES");
    const size_t n = e ? size_t(std::strtoull(e, nullptr, 10)) : 0;
    return n ? n : size_t(1) << 30;
}

struct Fixture {
    std::filesystem::path root, big, small;
    AppDelegate delegate;

    static void make(const std::filesystem::path& p, size_t size) {
        // 日本語の行です。 and a number, in Shift-JIS.
        const std::string kanji = "\x93\xFA\x96{\x8C\xEA\x82\xCC\x8Ds\x82\xC5\x82\xB7\x81\x42";
        std::ofstream out(p, std::ios::binary);
        std::string chunk;
        size_t written = 0;
        for (int i = 0; written < size; i++) {
            chunk += kanji + " " + std::to_string(i) + "\r\n";
            if (chunk.size() >= (1u << 20) || written + chunk.size() >= size) {
                if (written + chunk.size() > size) chunk.resize(size - written);
                out << chunk;
                written += chunk.size();
                chunk.clear();
            }
        }
    }
    Fixture() {
        root = bench_temp_home("bigfile");
        bench_frame_setup(delegate);
        big = root / "big.txt";
        small = root / "small.txt";
        make(big, big_bytes());
        make(small, size_t(10) << 20);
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


// The dialog's answer: SPLIT 1 at OFFSET 0, cut at line ends, OK.
void answer_window() {
    pf::headless()->modalStep(
        [] {
            HWND d = dlg_modal_owner();
            HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
            HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
            if (l && l->view) {
                prop_set_int(l->view, BIG_SPLIT, 1);
                prop_set_int(l->view, BIG_OFFSET, 0);
            }
        },
        20);
    pf::headless()->modalStep([] { pf::headless()->key("Return"); }, 20);
}

// One open until the first painted line; false when it did not show a window of the file.
bool open_once(const std::filesystem::path& file) {
    pf::headless()->clearRecords();
    answer_window();
    HWND w = frame_open_text(file.c_str(), 0, nullptr, nullptr);
    if (!w) return false;
    HVIEW v = bench_show_until_painted(w);
    const bool ok = v && v->text && text_len(v->text) <= int64_t(2) << 20;
    DestroyWindow(w);
    pf::headless()->advance(50);
    return ok;
}

void open_window(benchmark::State& st, const std::filesystem::path& file) {
    // The first open of the process loads the fonts and the settings: not part of either file.
    static bool warm = open_once(fx().small);
    if (!warm) st.SkipWithError("the warm-up open failed");
    for (auto _ : st) {
        pf::headless()->clearRecords();
        answer_window();
        HWND w = frame_open_text(file.c_str(), 0, nullptr, nullptr);
        if (!w) {
            st.SkipWithError("the file did not open");
            break;
        }
        HVIEW v = bench_show_until_painted(w);
        if (!v || !v->text || text_len(v->text) > int64_t(2) << 20) {
            st.SkipWithError("the view did not paint a window of the file");
            break;
        }
        st.PauseTiming();
        DestroyWindow(w);
        pf::headless()->advance(50);
        st.ResumeTiming();
    }
}

void head_iconv(benchmark::State& st, const std::filesystem::path& file) {
    const std::string cmd = "head -c 1048576 '" + file.string() + "' | iconv -f CP932 -t UTF-8 >/dev/null";
    for (auto _ : st)
        if (std::system(cmd.c_str()) != 0) st.SkipWithError("iconv failed");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("bigfile/open_1gb", [](benchmark::State& s) { open_window(s, fx().big); })
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("bigfile/iconv_1gb", [](benchmark::State& s) { head_iconv(s, fx().big); })
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("bigfile/open_10mb", [](benchmark::State& s) { open_window(s, fx().small); })
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("bigfile/iconv_10mb", [](benchmark::State& s) { head_iconv(s, fx().small); })
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Shift-JIS files: %zu and %d bytes\n", big_bytes(), 10 << 20);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto ratio = [&](const char* a, const char* b) {
        auto x = rep.seconds.find(a), y = rep.seconds.find(b);
        return x != rep.seconds.end() && y != rep.seconds.end() && y->second > 0 ? x->second / y->second : 0.0;
    };
    const std::string big = std::to_string(big_bytes() >> 20) + " MiB";
    std::printf("\n%-10s %12s\n%-10s %11.2fx\n%-10s %11.2fx\n", "file", "open/iconv", big.c_str(),
                ratio("bigfile/open_1gb", "bigfile/iconv_1gb"), "10 MiB", ratio("bigfile/open_10mb", "bigfile/iconv_10mb"));
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
