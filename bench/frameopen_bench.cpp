// The road of a large document through an editor frame on the headless window system: a 100 MB
// file of Japanese UTF-8 (LF) opened with the whole file read (the big-file dialog answered with
// its all button), Control+End, one letter typed, Control+S. Prints each step's time and the
// peak resident memory so far over the file size (VmHWM, reset before the road by writing 5 to
// /proc/self/clear_refs; the fonts and settings of a first open already in), then the save's
// time against `iconv -f CP932 -t UTF-8` writing the same document from its Shift-JIS form, in
// rounds taken in turn. After the road, the usual table: the open until the first paint against
// the load into a text alone. VV_FRAMEOPEN_BYTES sets another size (1073741823 for the largest
// file read whole); VV_FRAMEOPEN_CODE=sjis takes the road with the Shift-JIS copy instead, of
// about the same size (its UTF-8 source is made larger; 1036000000 keeps that copy under the
// 1 GB the big-file dialog reads whole); the files go to the temporary folder (TMPDIR).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_mem.h"
#include "bench/bench_ratio.h"
#include "edit/caret.h"
#include "frame/bigfile.h"
#include "frame/editframe.h"
#include "frame/frameload.h"
#include "frame/frameopen.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "ui/dlg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewlist.h"

namespace {

namespace fs = std::filesystem;

size_t file_bytes() {
    const char* e = std::getenv("VV_FRAMEOPEN_BYTES");
    size_t n = e ? size_t(std::strtoull(e, nullptr, 10)) : 0;
    return n ? n : size_t(100) << 20;
}
const size_t FILE_BYTES = file_bytes();

bool sjis_road() {
    const char* e = std::getenv("VV_FRAMEOPEN_CODE");
    return e && std::strcmp(e, "sjis") == 0;
}
const bool SJIS_ROAD = sjis_road();

struct Fixture {
    fs::path root, file, sjis, small, saved_iconv;
    size_t size = 0;
    fs::path road_file;  // the file the road takes
    size_t road_size = 0;
    AppDelegate delegate;

    static void write(const fs::path& p, size_t bytes, bool exact) {
        // Japanese prose with some ASCII, as a novel or a note file holds it.
        const std::string line =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。 (chapter 1, 2024)\n"
            "「ＡＢＣ」と『漢字かな交じり文』、１２３。\n";
        std::string chunk;
        while (chunk.size() < (1u << 20)) chunk += line;
        std::ofstream out(p, std::ios::binary);
        size_t n = 0;
        while (n < bytes) {
            size_t k = chunk.size();
            if (exact && bytes - n < k) {
                // The exact size asked, ended at a line so that the file stays whole UTF-8.
                k = bytes - n;
                const std::string part = chunk.substr(0, k);
                const size_t nl = part.rfind('\n');
                out.write(part.data(), std::streamsize(nl == std::string::npos ? 0 : nl + 1));
                for (size_t i = nl == std::string::npos ? 0 : nl + 1; i < k; i++) out.put('.');
            } else {
                out.write(chunk.data(), std::streamsize(k));
            }
            n += k;
        }
    }
    Fixture() {
        root = bench_temp_home("frameopen");
        // The shipped key presets: Control+End and Control+S as a user has them.
        pf::headless()->setResources(std::string(VV_SOURCE_DIR) + "/resources");
        bench_frame_setup(delegate);
        file = root / "novel.txt";
        sjis = root / "novel-sjis.txt";
        small = root / "small.txt";
        saved_iconv = root / "iconv.txt";
        // Japanese takes three bytes a character in UTF-8 and two in Shift-JIS.
        write(file, SJIS_ROAD ? FILE_BYTES / 2 * 3 : FILE_BYTES, !SJIS_ROAD && std::getenv("VV_FRAMEOPEN_BYTES"));
        write(small, 6u << 20, false);
        size = size_t(fs::file_size(file));
        const std::string cmd = "iconv -f UTF-8 -t CP932 '" + file.string() + "' > '" + sjis.string() + "'";
        if (std::system(cmd.c_str()) != 0) fs::remove(sjis);
        road_file = SJIS_ROAD ? sjis : file;
        road_size = fs::exists(road_file) ? size_t(fs::file_size(road_file)) : 0;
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

// The big-file dialog's answer: its button that reads the whole file.
void pick_button_rows(HWND w, int id) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) SendMessage(c, WM_VIEWOP, LIST_OP_PICK, int64_t(id));
        pick_button_rows(c, id);
    }
}
void answer_all() {
    pf::headless()->modalStep(
        [] {
            if (HWND d = dlg_modal_owner()) pick_button_rows(d, BIG_ALL);
        },
        20);
}

// The frame of the file read whole, shown and painted; null when it did not open or paint it.
HWND open_whole(const fs::path& file, HVIEW* view, bool sjis = false) {
    pf::headless()->clearRecords();
    answer_all();
    HWND w = frame_open_text(file.c_str(), 0, nullptr, nullptr);
    if (!w) return nullptr;
    HVIEW v = bench_show_until_painted(w);
    const bool code = v && v->text && (sjis ? v->text->code == 0 || v->text->code == CODE_SJIS : v->text->code == CODE_UTF);
    if (!code || text_len(v->text) < int64_t(fs::file_size(file) / 2)) {
        DestroyWindow(w);
        return nullptr;
    }
    *view = v;
    return w;
}

void close_frame(HWND w) {
    if (HVIEW v = bench_main_view(w); v && v->text) v->text->modified = 0;
    DestroyWindow(w);
    pf::headless()->advance(50);
    pf::headless()->clearRecords();
}

void open_until_painted(benchmark::State& st) {
    for (auto _ : st) {
        HVIEW v = nullptr;
        HWND w = open_whole(fx().file, &v);
        if (!w) {
            st.SkipWithError("the file did not open whole and paint as UTF-8");
            break;
        }
        st.PauseTiming();
        close_frame(w);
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

// Keys into the frame's view until what they do has been painted.
bool keys(HWND w, HVIEW v, std::initializer_list<const char*> names) {
    pf::headless()->activate(*w->nswindow);
    SetFocus(v->hwnd);
    for (const char* k : names)
        if (!pf::headless()->key(k)) return false;
    pf::headless()->pump();
    pf::headless()->advance(20);
    return true;
}

struct Step {
    const char* what;
    double seconds = -1, peak = 0, resident = 0;
};

// True when the saved file is the original with the letters appended.
bool saved_as_typed(const fs::path& saved, size_t original, const std::string& typed) {
    if (fs::file_size(saved) != original + typed.size()) return false;
    std::ifstream f(saved, std::ios::binary);
    f.seekg(std::streamoff(original));
    std::string tail(typed.size(), '\0');
    f.read(tail.data(), std::streamsize(tail.size()));
    return tail == typed;
}

int road() {
    if (!fx().road_size) {
        std::printf("road: no file for the road (no Shift-JIS copy from iconv)\n");
        return 1;
    }
    const double size = double(fx().road_size);
    const double start = double(status_bytes("VmRSS"));
    // Fonts, settings and the first frame's windows come in once per run: not the document's.
    {
        HVIEW v = nullptr;
        HWND w = open_whole(fx().small, &v);
        if (!w) {
            std::printf("road: the warm-up file did not open\n");
            return 1;
        }
        close_frame(w);
    }
    const fs::path doc = fx().root / "road.txt";
    fs::copy_file(fx().road_file, doc, fs::copy_options::overwrite_existing);
    if (!reset_peak()) {
        std::printf("road: /proc/self/clear_refs is not writable: no peak memory\n");
        return 1;
    }
    const double base = double(status_bytes("VmRSS"));
    std::vector<Step> steps;
    auto step = [&](const char* what, auto f) {
        Step s{what};
        const auto a = std::chrono::steady_clock::now();
        const bool ok = f();
        s.seconds = ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count() : -1;
        s.peak = double(status_bytes("VmHWM"));
        s.resident = double(status_bytes("VmRSS"));
        steps.push_back(s);
        return ok;
    };
    HVIEW v = nullptr;
    HWND w = nullptr;
    std::string typed;
    bool ok = step("open whole", [&] { return (w = open_whole(doc, &v, SJIS_ROAD)) != nullptr; }) &&
              step("Control+End", [&] { return keys(w, v, {"ctrl+End"}) && caret_offset(v) == text_len(v->text); }) &&
              step("type a letter", [&] {
                  typed += 'Z';
                  return keys(w, v, {"Z"}) && v->text->modified;
              }) &&
              step("Control+S", [&] { return keys(w, v, {"ctrl+s"}) && !v->text->modified; }) &&
              saved_as_typed(doc, fx().road_size, typed);
    std::printf("\nroad of %.0f MiB of %s (resident before it %.0f MiB, before the first frame %.0f MiB)\n"
                "%-16s %10s %14s %12s %12s\n",
                size / 1048576, SJIS_ROAD ? "Shift-JIS" : "UTF-8", base / 1048576, start / 1048576, "step", "ms",
                "resident (MiB)", "peak (MiB)", "peak / file");
    double peak = 0;
    for (const Step& s : steps) {
        peak = std::max(peak, s.peak);
        char ms[32] = "failed";
        if (s.seconds >= 0) std::snprintf(ms, sizeof ms, "%.1f", s.seconds * 1e3);
        std::printf("%-16s %10s %14.0f %12.0f %11.2fx\n", s.what, ms, s.resident / 1048576, s.peak / 1048576, s.peak / size);
    }
    if (!ok) {
        std::printf("road: a step failed or the saved file is not the original with the letter at its end\n");
        if (w) close_frame(w);
        return 1;
    }
    std::printf("%-16s %10s %14s %12.0f %11.2fx   (goal <= 1.5)\n", "whole road", "", "", peak / 1048576, peak / size);

    // The save against iconv, in rounds taken in turn so that a busy machine weighs on both.
    if (fs::exists(fx().sjis)) {
        const std::string cmd = "iconv -f CP932 -t UTF-8 '" + fx().sjis.string() + "' > '" + fx().saved_iconv.string() + "'";
        std::vector<double> ours, theirs, ratio;
        for (int r = 0; r < 5 && ok; r++) {
            typed += 'Z';
            ok = keys(w, v, {"Z"});
            ours.push_back(bench_seconds([&] { ok = ok && keys(w, v, {"ctrl+s"}) && !v->text->modified; }));
            theirs.push_back(bench_seconds([&] { ok = ok && std::system(cmd.c_str()) == 0; }));
            ratio.push_back(ours.back() / theirs.back());
        }
        ok = ok && saved_as_typed(doc, fx().road_size, typed);
        if (ok)
            std::printf("\n%-16s %12s %12s %11s   (medians of %zu rounds in turn; goal <= 1.0)\n%-16s %12.1f %12.1f %10.2fx\n",
                        "save", "ours (ms)", "iconv (ms)", "ours/iconv", ratio.size(), "Control+S",
                        bench_median(ours) * 1e3, bench_median(theirs) * 1e3, bench_median(ratio));
        else
            std::printf("road: a later save or iconv failed\n");
    } else {
        std::printf("road: no Shift-JIS copy from iconv: no save ratio\n");
    }
    close_frame(w);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("frameopen/open_text", open_until_painted)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("frameopen/load_file", load_only)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("UTF-8 file: %zu bytes; the road's file: %zu bytes\n", fx().size, fx().road_size);
    // The road first, while no earlier open has grown the heap.
    const int status = road();
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("frameopen/open_text"), b = rep.seconds.find("frameopen/load_file");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-10s %14s %14s %10s\n%-10s %14.1f %14.1f %9.2fx\n", "open", "open_text (ms)", "load_file (ms)",
                    "open/load", "frameopen", a->second * 1e3, b->second * 1e3, a->second / b->second);
    std::fflush(stdout);
    benchmark::Shutdown();
    return status;
}
