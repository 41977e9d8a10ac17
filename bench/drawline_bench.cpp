// Drawing 60 rows of mixed Japanese text with colour runs through draw_line inside a paint of a
// headless view, against the same strings drawn with one TextOut each: rows per second, and the
// renderer's overhead over the host as the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "bench/bench_ratio.h"
#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/textout.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "markup/syncolor.h"
#include "platform/headless.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/font.h"
#include "view/layout.h"

namespace {

constexpr int kRows = 60;

const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }

std::string sjis(const char* utf8) {
    HTEXT t = code_decode(utf8, -1, CODE_UTF);
    std::string out(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    return out;
}

struct Bench {
    HWND top = nullptr, win = nullptr;
    HVIEW v = nullptr;
    std::vector<DISPLINE> rows;            // copies with their colour runs
    std::vector<std::u16string> strings;   // the rows' texts, for the TextOut side
    bool renderer = true;
    int64_t painted = 0;
} g;

int64_t proc(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int) {
    if (msg != WM_PAINT || w != g.win) return DefWindowProc(w, msg, wp, lp);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    if (dc) {
        HVIEW v = g.v;
        v->paintdc = dc;
        draw_get_dc(v);
        if (g.renderer) {
            for (int n = 0; n < kRows; n++) {
                DISPLINE copy = g.rows[size_t(n)];
                int64_t p = text_physpos(v->text, int64_t(copy.pos));
                v->drawtop = n * 4;  // rows overlap: every row stays inside the window
                v->drawheight = copy.height;
                draw_line(v, p, p, DRAWOP_DRAW, n + 1, &copy, 2000);
            }
        } else {
            mac_textout_batch(dc, TOB_OPEN);
            for (int n = 0; n < kRows; n++) {
                const std::u16string& s = g.strings[size_t(n)];
                TextOut(dc, 2000, n * 4, 0, nullptr, reinterpret_cast<const uint16_t*>(s.data()), int(s.size()));
                mac_textout_batch(dc, TOB_FLUSH);
            }
            mac_textout_batch(dc, TOB_END);
        }
        draw_release_dc(v);
        v->paintdc = nullptr;
        g.painted++;
    }
    EndPaint(w, &ps);
    return 0;
}

// A colour-run block for a row of len bytes: every third stretch of six bytes coloured.
void* runs_for(uint64_t len) {
    std::vector<SYNRUN> runs;
    for (uint64_t s = 0; s + 6 <= len; s += 18) {
        SYNRUN r{};
        r.start = s;
        r.len = 6;
        r.colour = 0x0000C0 + uint32_t(s % 5) * 0x101000;
        r.attr = 8;
        runs.push_back(r);
    }
    auto* b = static_cast<char*>(mem_zalloc(uint32_t((runs.size() + 1) * sizeof(SYNRUN))));
    mem_put64(b + 8, runs.size());
    for (size_t i = 0; i < runs.size(); i++) memcpy(b + (i + 1) * sizeof(SYNRUN), &runs[i], sizeof(SYNRUN));
    return b;
}

bool setup() {
    if (!pf::init(pf::Backend::Headless)) return false;
    chr_init();
    text_poolinit();
    mac_msg_init();
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = W(u"VVBENCH");
    RegisterClass(&wc);
    g.top = CreateWindowEx(0, W(u"VVBENCH"), W(u"bench"), WND_STYLE_TOPLEVEL, 0, 0, 1000, 400, nullptr, 0, nullptr, nullptr);
    g.win = CreateWindowEx(0, W(u"VVBENCH"), nullptr, 0, 0, 0, 10, 10, g.top, 0, nullptr, nullptr);
    SetWindowPos(g.win, HWND_TOP, 0, 0, 1000, 400, SWP_NOZORDER);
    ShowWindow(g.top, SW_SHOW);
    HVIEW v = g.v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    v->hwnd = g.win;
    g.win->view = v;
    v->unitscale = 1000;
    v->curfont = v->measurefont = font_select(v, "YuGothic", 120, 0, FS_CURRENT);
    if (!v->curfont) return false;
    v->lineheight = v->curfont->lineheight;
    v->linepitch = v->lineheight + 4;
    draw_setup_colors(v);
    std::string s;
    const char* lines[] = {"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。Hello, world 123",
                           "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。ｶﾀｶﾅ and ASCII",
                           "吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。"};
    for (int n = 0; n < kRows; n++) s += sjis(lines[n % 3]) + "\n";
    v->text = text_newbigdoc();
    text_insert(v->text, s.data(), TI_BYTES | uint32_t(s.size()));
    text_cstr(v->text);
    text_rewind(v->text);
    view_layout_reset(v);
    for (int n = 1; n <= kRows; n++) {
        const DISPLINE* d = view_line(v, n, 1);
        if (!d) return false;
        DISPLINE copy = *d;
        copy.runs = runs_for(copy.len);
        copy.flags |= DLF_RUNS;
        g.rows.push_back(copy);
        std::string row = s.substr(size_t(copy.pos), size_t(copy.len));
        while (!row.empty() && row.back() == '\n') row.pop_back();
        std::u16string u(row.size() + 1, u'\0');
        int64_t k = code_mbtow(row.data(), int64_t(row.size()), reinterpret_cast<uint16_t*>(u.data()), int64_t(u.size()));
        u.resize(size_t(k));
        g.strings.push_back(u);
    }
    return true;
}

void paint(benchmark::State& st, bool renderer) {
    g.renderer = renderer;
    for (auto _ : st) {
        g.win->nsview->setNeedsDisplay();
        pf::headless()->pump();
        pf::headless()->clearRecords();
    }
    st.counters["rows/s"] = benchmark::Counter(double(st.iterations()) * kRows, benchmark::Counter::kIsRate);
}

void renderer_rows(benchmark::State& st) { paint(st, true); }
void textout_rows(benchmark::State& st) { paint(st, false); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!setup()) {
        std::fprintf(stderr, "drawline_bench: no font or window\n");
        return 1;
    }
    benchmark::RegisterBenchmark("draw_line/60rows", renderer_rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TextOut/60rows", textout_rows)->Unit(benchmark::kMillisecond);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto secs = [&](const char* a) {
        auto x = rep.seconds.find(a);
        return x == rep.seconds.end() ? -1.0 : x->second;
    };
    std::printf("\nrows drawn by draw_line:                     %8.0f rows/s\n", kRows / secs("draw_line/60rows"));
    std::printf("draw_line / one TextOut per string:          %8.2f\n", secs("draw_line/60rows") / secs("TextOut/60rows"));
    for (DISPLINE& d : g.rows) mem_free(d.runs);
    benchmark::Shutdown();
    return 0;
}
