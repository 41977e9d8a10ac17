// The width lookup of the layout's inner loop: chr_width over every character of 20 MB of
// Japanese text (the Shift-JIS vim tutor repeated) in a view font whose cache is warm, against a
// bare array lookup of the same widths by character code, both over the same character starts.
// Prints the usual benchmark table, then the time ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "bench/bench_ratio.h"
#include "host/gdi.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "platform/headless.h"
#include "tests/html/sjis_tutor.h"
#include "text/textchr.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

namespace {

constexpr size_t INPUT_BYTES = 20u << 20;

int64_t benchProc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) { return DefWindowProc(w, msg, wp, lp); }

// The code the bare lookup indexes by: the byte, or lead and trail of a double-byte character.
inline unsigned codeAt(const unsigned char* p) {
    return (chr_class[p[0]] & CHR_SJISLEAD) ? (p[0] << 8) | p[1] : p[0];
}

struct Fixture {
    std::string text;
    std::vector<uint32_t> starts;  // every character's offset
    std::vector<int32_t> table;    // width by code, for the bare lookup
    HVIEW view = nullptr;
    VIEWFONT* font = nullptr;

    Fixture() {
        std::string piece = sjis_tutor();
        if (piece.empty()) {
            std::fprintf(stderr, "chrwidth_bench: the Japanese vim tutor (tutor.ja.sjis) is not installed\n");
            std::exit(0);
        }
        text.reserve(INPUT_BYTES + piece.size());
        while (text.size() < INPUT_BYTES) text += piece;
        text.resize(INPUT_BYTES);

        chr_init();
        if (!pf::init(pf::Backend::Headless)) std::exit(1);
        mac_msg_init();
        WNDCLASSW wc{};
        wc.lpfnWndProc = benchProc;
        wc.lpszClassName = reinterpret_cast<const uint16_t*>(u"BenchView");
        RegisterClass(&wc);
        HWND top = CreateWindowEx(0, wc.lpszClassName, nullptr, WND_STYLE_TOPLEVEL, 0, 0, 400, 300, nullptr, 0,
                                  nullptr, nullptr);
        HWND child = CreateWindowEx(0, wc.lpszClassName, nullptr, 0, 0, 0, 300, 200, top, 0, nullptr, nullptr);
        view = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        view->hwnd = child;
        view->unitscale = 1000;
        font = font_select(view, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 110, 0, FS_CURRENT);  // ＭＳ 明朝
        if (!font || !font->metrics) {
            std::fprintf(stderr, "chrwidth_bench: no view font\n");
            std::exit(1);
        }

        for (size_t i = 0; i < text.size();) {
            starts.push_back(uint32_t(i));
            i += size_t(std::max(1, text_chrlen(text.data() + i)));
        }
        if (!starts.empty() && starts.back() + 2 > text.size()) starts.pop_back();  // no character cut off
        table.assign(1 << 16, 0);
        for (uint32_t s : starts) {  // warms the metrics' cache as it fills the table
            const char* p = text.data() + s;
            table[codeAt(reinterpret_cast<const unsigned char*>(p))] = chr_width(p, font->metrics, view->hwnd, font->handle);
        }
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

int64_t sumChrWidth() {
    Fixture& f = fx();
    const char* base = f.text.data();
    FONTMETRICS* m = f.font->metrics;
    HDC dc = f.view->hwnd;
    HFONT h = f.font->handle;
    int64_t sum = 0;
    for (uint32_t s : f.starts) sum += chr_width(base + s, m, dc, h);
    return sum;
}

int64_t sumTable() {
    Fixture& f = fx();
    const auto* base = reinterpret_cast<const unsigned char*>(f.text.data());
    const int32_t* t = f.table.data();
    int64_t sum = 0;
    for (uint32_t s : f.starts) sum += t[codeAt(base + s)];
    return sum;
}

void run(benchmark::State& st, int64_t (*sum)()) {
    for (auto _ : st) benchmark::DoNotOptimize(sum());
    st.SetItemsProcessed(int64_t(st.iterations() * fx().starts.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("width/chr_width", run, sumChrWidth)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("width/array", run, sumTable)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Fixture& f = fx();
    bool same = sumChrWidth() == sumTable();
    std::printf("Japanese text: %zu bytes, %zu characters; widths %s\n", f.text.size(), f.starts.size(),
                same ? "equal" : "DIFFERENT");
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("width/chr_width"), b = rep.seconds.find("width/array");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%12s %12s %22s\n%12.1f %12.1f %21.2fx\n", "chr_width ms", "array ms", "chr_width / array time",
                    a->second * 1e3, b->second * 1e3, a->second / b->second);
    benchmark::Shutdown();
    return same ? 0 : 1;
}
