// Typing at the end of a 2 MB file of one line in an editor frame, on the frame's own path: the
// file opened with frame_open_text on the headless window system, the caret at the end, then
// characters typed one by one. Each key is timed from the key event to the end of the paint that shows it
// (goal: within 50 ms); after each key the clock moves 2 s in 10 ms steps, firing every timer the
// edit left (colouring, headings, the bars), and the CPU time that takes is the work left behind
// (goal: the editor is idle right after, under 50 ms of CPU). VV_LONGLINE_BYTES sets another size.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "edit/caret.h"
#include "frame/bigfile.h"
#include "frame/frameopen.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/winmsg.h"
#include "ui/dlg.h"
#include "view/displine.h"
#include "view/viewlist.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void button_rows(HWND w, std::vector<HWND>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c->view && c->view->kind == DLG_KIND_BAR) out.push_back(c);
        button_rows(c, out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int keys = 20;
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]).rfind("--keys=", 0) == 0) keys = std::max(1, std::atoi(argv[i] + 7));
    const char* e = std::getenv("VV_LONGLINE_BYTES");
    size_t bytes = e && std::strtoull(e, nullptr, 10) ? size_t(std::strtoull(e, nullptr, 10)) : size_t(2) << 20;

    std::filesystem::path root = bench_temp_home("longline");
    AppDelegate delegate;
    bench_frame_setup(delegate);
    std::filesystem::path file = root / "oneline.txt";
    {
        const std::string piece = "alpha beta gamma 日本語の長い一行、delta epsilon。";
        std::string s;
        while (s.size() < bytes) s += piece;
        std::ofstream(file, std::ios::binary) << s;
        bytes = s.size();
    }
    // The file of one long paragraph asks how to load it: the whole file, as the user picks.
    pf::headless()->modalStep([] {}, 20);
    pf::headless()->modalStep(
        [] {
            std::vector<HWND> rows;
            if (HWND d = dlg_modal_owner()) button_rows(d, rows);
            for (HWND r : rows) SendMessage(r, WM_VIEWOP, LIST_OP_PICK, int64_t(BIG_ALL));
        },
        20);
    HWND w = frame_open_text(file.c_str(), 0, nullptr, nullptr);
    if (!w) {
        std::fprintf(stderr, "longline: the file did not open\n");
        for (const pf::Alert& a : pf::headless()->alertsShown())
            std::fprintf(stderr, "  alert: %s / %s\n", a.title.c_str(), a.message.c_str());
        std::_Exit(2);
    }
    if (!IsWindowVisible(w)) ShowWindow(w, SW_SHOWNORMAL);
    HVIEW v = nullptr;
    for (int i = 0; i < 1000 && !bench_painted(v); i++) {
        pf::headless()->advance(10);
        if (!v) v = bench_main_view(w);
    }
    if (!bench_painted(v) || !v->text || text_len(v->text) < int64_t(bytes / 2)) {
        std::fprintf(stderr, "longline: the view never showed the file\n");
        std::_Exit(2);
    }
    pf::headless()->activate(*w->nswindow);
    SetFocus(v->hwnd);
    pf::headless()->advance(2000);
    int status = 0;
    // The caret at the end, where Control+End puts it.
    text_setcur(v->text, text_len(v->text));
    caret_sync(v);
    pf::headless()->advance(2000);
    std::vector<double> paint_ms, idle_ms;
    for (int k = 0; k < keys && status == 0; k++) {
        pf::headless()->clearRecords();
        int64_t len = text_len(v->text);
        Clock::time_point t0 = Clock::now();
        if (!pf::headless()->key("x")) status = 1;
        pf::headless()->pump();
        Clock::time_point t1 = Clock::now();
        if (!bench_painted(v) || text_len(v->text) != len + 1 || caret_offset(v) != len + 1) {
            std::fprintf(stderr, "longline: key %d was not typed at the end or not painted\n", k + 1);
            status = 1;
            break;
        }
        paint_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        double c0 = cpu_ms();
        pf::headless()->advance(2000);
        idle_ms.push_back(cpu_ms() - c0);
    }
    // The clock alone, with nothing typed: what 2 s of ticks cost an idle frame.
    double c0 = cpu_ms();
    pf::headless()->advance(2000);
    double base = cpu_ms() - c0;
    auto worst = [](const std::vector<double>& s) { return s.empty() ? 0.0 : *std::max_element(s.begin(), s.end()); };
    std::printf("one-line file: %zu bytes, %zu keys, rows %lld\n", bytes, paint_ms.size(),
                static_cast<long long>(view_line_total(v)));
    std::printf("key to painted row (goal <= 50 ms): median %8.2f ms  max %8.2f ms\n", bench_median(paint_ms),
                worst(paint_ms));
    std::printf("CPU in the 2 s after a key (goal <= 50 ms): median %8.2f ms  max %8.2f ms  (idle frame %.2f ms)\n",
                bench_median(idle_ms), worst(idle_ms), base);
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // The process ends here; its windows and texts go with it.
    std::_Exit(status);
}
