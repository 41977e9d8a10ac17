// PDF output of 1 MB of Japanese prose from a headless "A4横書き" view (print_dialog with 3: the
// job copy, its layout, every page through the renderer into the page writer, the file) against
// a small cairo program in the same run that writes the same display lines, dumped from our
// layout, on cairo's PDF surface: one cairo_show_text a line, the same size and pitch, the same
// page breaks. Prints the table, then the ratio.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/mem.h"
#include "bench/bench_frame.h"
#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "draw/drawsheet.h"
#include "frame/frameopen.h"
#include "pdf/printjob.h"
#include "settings/printset.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/font.h"
#include "view/viewapply.h"

namespace {

// The display lines of the pages as UTF-8, page by page.
struct DUMP {
    double w = 0, h = 0, left = 0, top = 0, size = 0, pitch = 0;  // points
    std::vector<std::vector<std::string>> pages;
};

std::string utf8_of(const uint16_t* w) {
    std::string s;
    for (; *w; w++) {
        uint32_t c = *w;
        if (c >= 0xD800 && c < 0xDC00 && w[1] >= 0xDC00 && w[1] < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (*++w - 0xDC00);
        if (c < 0x80) s += char(c);
        else if (c < 0x800) s += char(0xC0 | c >> 6), s += char(0x80 | (c & 63));
        else if (c < 0x10000) s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 63)), s += char(0x80 | (c & 63));
        else s += char(0xF0 | c >> 18), s += char(0x80 | (c >> 12 & 63)), s += char(0x80 | (c >> 6 & 63)), s += char(0x80 | (c & 63));
    }
    return s;
}

struct Fixture {
    std::filesystem::path root, file;
    AppDelegate delegate;
    HWND frame = nullptr;
    HVIEW view = nullptr;
    DUMP dump;

    Fixture() {
        root = bench_temp_home("print");
        bench_frame_setup(delegate);
        const std::string line =
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
            "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n";
        std::string bytes;
        while (bytes.size() < (size_t(1) << 20)) bytes += line;
        file = root / "novel.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        frame = frame_open_text(file.c_str(), FOT_NEW_FRAME, nullptr, nullptr);
        for (int i = 0; i < 100 && !view; i++) {
            pf::headless()->advance(10);
            view = frame ? bench_main_view(frame) : nullptr;
        }
        if (view) dump_lines();
    }
    ~Fixture() {
        pf::App::shared().setDelegate(nullptr);
        std::filesystem::remove_all(root);
    }
    // Our layout of the pages for PDF output, as the job lays out its copy.
    void dump_lines() {
        HVIEW v = view;
        v->pdfout = 1;
        print_dc_acquire(v);
        view_apply_settings(v, 0);
        draw_page_tops(v);
        const int32_t pages = draw_page_count(v);
        dump.w = v->rd.paperw / 120.0;
        dump.h = v->rd.paperh / 120.0;
        dump.left = v->rd.printleft / 120.0;
        dump.top = v->rd.topmargin / 120.0;
        dump.size = v->measurefont ? v->measurefont->size / 10.0 : 10.5;
        dump.pitch = v->linepitch / 120.0;
        for (int32_t p = 1; p <= pages; p++) {
            const int64_t a = draw_page_top(v, p), b = p < pages ? draw_page_top(v, p + 1) : view_line_count(v) + 1;
            std::vector<std::string> lines;
            for (int64_t n = a; n < b; n++) {
                const DISPLINE* r = view_line(v, n, 1);
                if (!r) break;
                std::string row;
                for (uint64_t i = r->pos; i < r->pos + r->len; i++) {
                    const char c = v->text->buf[text_physpos(v->text, int64_t(i))];
                    if (c != '\r' && c != '\n') row += c;
                }
                uint16_t* w = code_mbtowdupn(row.data(), int64_t(row.size()));
                lines.push_back(w ? utf8_of(w) : std::string());
                mem_free(w);
            }
            dump.pages.push_back(std::move(lines));
        }
        print_dc_release(v);
        v->pdfout = 0;
        view_apply_settings(v, 0);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void export_pdf(benchmark::State& st) {
    if (!fx().view) {
        st.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : st) print_dialog(fx().view, PRINT_NODIALOG | PRINT_PDF);
    st.counters["pages"] = double(fx().dump.pages.size());
}

void cairo_lines(benchmark::State& st) {
    const DUMP& d = fx().dump;
    const std::string out = (fx().root / "cairo.pdf").string();
    for (auto _ : st) {
        cairo_surface_t* s = cairo_pdf_surface_create(out.c_str(), d.w, d.h);
        cairo_t* cr = cairo_create(s);
        cairo_select_font_face(cr, "Noto Serif CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, d.size);
        for (const auto& page : d.pages) {
            double y = d.top + d.size;
            for (const std::string& l : page) {
                cairo_move_to(cr, d.left, y);
                cairo_show_text(cr, l.c_str());
                y += d.pitch;
            }
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("print/pdf_export", export_pdf)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("print/cairo_lines", cairo_lines)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("pages: %zu\n", fx().dump.pages.size());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("print/pdf_export"), b = rep.seconds.find("print/cairo_lines");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-8s %16s %16s %10s\n%-8s %16.1f %16.1f %9.2fx\n", "print", "pdf_export (ms)", "cairo_lines (ms)",
                    "ratio", "A4", a->second * 1e3, b->second * 1e3, a->second / b->second);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
