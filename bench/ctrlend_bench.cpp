// The first text end (Control+End) in a large document, from the command to the end of the paint
// that shows the last line, against the later ones: a "DIZARO" view in a headless top-level
// window over 1 GiB - 1 of short lines, opened and painted at its top as a frame shows it. The
// first must not lay out or count the text on its way: its time per MiB should stay near 0 and the
// ratio first / later small (the first lays out the lines near the end once). The document has
// its line table, as a loaded one has. VV_CTRLEND_BYTES sets the size of the document.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_window.h"
#include "bench/bench_ratio.h"
#include "bench/bench_text.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/vcmdexec.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/viewwnd.h"

namespace {

constexpr size_t kChunk = size_t(1) << 26;  // one insert takes at most TI_LENMASK bytes
constexpr int kWidth = 800, kHeight = 600;

size_t doc_bytes() {
    const char* e = std::getenv("VV_CTRLEND_BYTES");
    const size_t n = e ? size_t(std::strtoull(e, nullptr, 10)) : 0;
    return n ? n : (size_t(1) << 30) - 1;
}

struct Doc {
    HWND frame = nullptr;
    HVIEW v = nullptr;
    int paints = 0;

    explicit Doc(size_t bytes) {
        HTEXT t = text_newbigdoc();
        {
            std::string s = make_text(bytes);
            s.resize(bytes);
            for (size_t at = 0; at < s.size(); at += kChunk) {
                text_gotoend(t);
                text_insert(t, s.data() + at, TI_BYTES | static_cast<uint32_t>(std::min(kChunk, s.size() - at)));
            }
        }
        t->modified = 0;
        text_linetabinit(t);  // as the loader gives a document its line table
        text_rewind(t);
        frame = CreateWindowEx(0, bench_w16(u"CtrlEndBenchFrame"), bench_w16(u"vorevovo ctrl+end"), WND_STYLE_TOPLEVEL,
                               0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0, nullptr, nullptr);
        if (!frame) std::exit(2);
        SetWindowPos(frame, HWND_TOP, 40, 40, kWidth, kHeight, 0);
        v = view_create(t, frame, 0, 0, 0);
        text_free(t);
        if (!v) std::exit(2);
        v->ctrlid = 0;
        if (VIEWFONT* f = font_select(v, nullptr, 140, 0, 0)) font_apply_to_view(v, f, nullptr);
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, kWidth, kHeight, SWP_NOZORDER);
        view_layout_reset(v);
        view_set_hook(v, bench_count_paints, &paints);
        ShowWindow(frame, SW_SHOWNORMAL);
        pf::headless()->activate(*frame->nswindow);
        SetFocus(v->hwnd);
        settle();
    }
    static void settle() {
        pf::headless()->advance(200);
        pf::headless()->pump();
    }
    // One command until the paint after it has ended; seconds, or -1 when it did not arrive where
    // it should or painted nothing.
    double run(uint32_t id, int64_t want) {
        const int before = paints;
        auto t0 = std::chrono::steady_clock::now();
        vcmd_exec(v, id);
        pf::headless()->pump();
        auto t1 = std::chrono::steady_clock::now();
        if (paints == before || caret_offset(v) != want) return -1;
        return std::chrono::duration<double>(t1 - t0).count();
    }
};

}  // namespace

int main(int argc, char** argv) {
    int later = 5;
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]).rfind("--later=", 0) == 0) later = std::max(1, std::atoi(argv[i] + 8));
    std::filesystem::path home = bench_temp_home("ctrlend");
    mac_msg_init();
    AppDelegate delegate;
    pf::App::shared().setDelegate(&delegate);
    bench_register_frame_class(u"CtrlEndBenchFrame");

    const size_t bytes = doc_bytes();
    Doc d(bytes);
    const int64_t end = text_len(d.v->text);
    int status = 0;
    const double first = d.run(VCMD_END, end);
    std::vector<double> rest;
    for (int i = 0; i < later && first >= 0; i++) {
        if (d.run(VCMD_TOP, 0) < 0) break;
        Doc::settle();
        const double s = d.run(VCMD_END, end);
        if (s < 0) break;
        rest.push_back(s);
        Doc::settle();
    }
    if (first < 0 || rest.size() != size_t(later)) {
        std::fprintf(stderr, "ctrlend: the text end was not reached or not painted\n");
        status = 1;
    }
    const double med = bench_median(rest), mb = double(bytes) / double(1 << 20);
    std::printf("ctrlend/%.0fMiB  large %d  first %9.2f ms  later (median of %zu) %9.2f ms  rows %lld\n", mb,
                int(d.v->largedoc), first * 1e3, rest.size(), med * 1e3, static_cast<long long>(view_line_total(d.v)));
    std::printf("\nfirst text end / later ones (goal <= 10): %8.2f\n", med > 0 ? first / med : -1.0);
    std::printf("first text end per MiB of text (goal ~0):  %8.4f ms\n", first * 1e3 / mb);
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::_Exit(status);
}
