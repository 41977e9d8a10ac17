// The PDF output device writing 1 MB of Japanese prose, 40 lines a page, through the messages a
// macro sends (a page, the pen, a text drawn per line, the page's end, the path, the finish),
// against a small cairo program in the same run writing the same lines on cairo's PDF surface.
// Prints the table, the device's pages per second and the ratio.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/code.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "pdf/pdfdev.h"
#include "text/text.h"
#include "text/tobj.h"

namespace {

constexpr int kLinesPerPage = 40;

struct Fixture {
    std::filesystem::path root;
    std::vector<std::string> utf8, internal;  // the lines, 40 characters each
    Fixture() {
        root = bench_temp_home("pdfdev");
        const std::string prose =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。";
        // Characters of three UTF-8 bytes: 40 of them are 120 bytes.
        size_t bytes = 0, at = 0;
        while (bytes < (size_t(1) << 20)) {
            std::string line;
            for (int k = 0; k < 40; k++, at = (at + 3) % prose.size()) line += prose.substr(at, 3);
            HTEXT t = code_decode(line.data(), int64_t(line.size()), CODE_UTF);
            internal.emplace_back(text_cstr(t), size_t(text_len(t)));
            text_free(t);
            bytes += internal.back().size();
            utf8.push_back(std::move(line));
        }
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    int pages() const { return int((internal.size() + kLinesPerPage - 1) / kLinesPerPage); }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void device(benchmark::State& st) {
    const std::string out = (fx().root / "device.pdf").string();
    for (auto _ : st) {
        HTEXT d = tobj_create(TK_PDF);
        tobj_send(d, TM_COMMAND, PDFD_BEGIN, 0);
        for (size_t i = 0; i < fx().internal.size(); i++) {
            const int row = int(i % kLinesPerPage);
            if (row == 0) tobj_send(d, TM_COMMAND, PDFD_PAGE, 0);
            tobj_send(d, TM_SETINT, PDFD_PENX, 200);
            tobj_send(d, TM_SETINT, PDFD_PENY, 200 + row * 60);
            tobj_send(d, TM_SETSTR, PDFD_DRAWTEXT, reinterpret_cast<intptr_t>(fx().internal[i].c_str()));
            if (row == kLinesPerPage - 1 || i + 1 == fx().internal.size()) tobj_send(d, TM_COMMAND, PDFD_ENDPAGE, 0);
        }
        tobj_send(d, TM_SETSTR, PDFD_PATH, reinterpret_cast<intptr_t>(out.c_str()));
        tobj_send(d, TM_COMMAND, PDFD_FINISH, 0);
        text_free(d);
    }
    st.counters["pages"] = fx().pages();
}

void cairo_lines(benchmark::State& st) {
    const std::string out = (fx().root / "cairo.pdf").string();
    const double mm = 72.0 / 25.4;
    for (auto _ : st) {
        cairo_surface_t* s = cairo_pdf_surface_create(out.c_str(), 210.1 * mm, 296.9 * mm);
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, "Noto Serif CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        for (size_t i = 0; i < fx().utf8.size(); i++) {
            const int row = int(i % kLinesPerPage);
            cairo_move_to(cr, 20 * mm, (20 + row * 6) * mm + 12);
            cairo_show_text(cr, fx().utf8[i].c_str());
            if (row == kLinesPerPage - 1 || i + 1 == fx().utf8.size()) cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("pdfdev/device", device)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("pdfdev/cairo_lines", cairo_lines)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("pages: %d\n", fx().pages());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("pdfdev/device"), b = rep.seconds.find("pdfdev/cairo_lines");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-8s %16s %16s %14s %10s\n%-8s %16.1f %16.1f %14.1f %9.2fx\n", "pdfdev", "device (ms)",
                    "cairo_lines (ms)", "device pages/s", "ratio", "A4", a->second * 1e3, b->second * 1e3,
                    fx().pages() / a->second, a->second / b->second);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
