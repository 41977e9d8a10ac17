// The print and PDF job on documents of real frames: PDF output beside the file or into the
// output folder as the confirmation mode says, one file per page, and the print loop that ends
// at the platform's missing printer. Output files are checked with qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "text/recfield.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "host/msg.h"
#include "edit/vcmdexec.h"
#include "pdf/printjob.h"
#include "settings/printset.h"
#include "pdftestutil.h"
#include "printfixture.h"
#include "settings/cfgsys.h"
#include "settings/cfgset.h"
#include "draw/drawsheet.h"
#include "view/viewapply.h"
#include "ui/window.h"
#include <algorithm>
#include "platform/headless.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/framewnd.h"
#include "ui/msgbox.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "host/wnd.h"
#include "ui/openframes.h"
#include "view/dizaro.h"

using namespace pdftest;
namespace fs = std::filesystem;

namespace {

// The innermost dialog's loop, once it runs, ends with the command, or runs the action.
void answer(uint32_t id) {
    pf::headless()->modalStep([id] { dlg_end_modal(dlg_modal_owner(), id); }, 20);
}
void step(std::function<void()> action) { pf::headless()->modalStep(std::move(action), 20); }

std::string status_text() {
    auto of = [](HTEXT t) { return std::string(text_cstr(t) - text_rangestart(t), size_t(text_len(t))); };
    std::string s;
    if (HWND p = statmsg_popup())
        if (HWND f = GetDlgItem(p, ID_FIELD_FIRST); f && f->view && f->view->text) s += of(f->view->text) + "|";
    if (HWND f = tip_field(); f && f->view && f->view->text) s += of(f->view->text) + "|";
    if (tip_state.pending) s += of(tip_state.pending);
    return s;
}

class PrintJob : public printtest::PrintFrameTest {
protected:
    const char* folder_tag() const override { return "pjob"; }
    void TearDown() override {
        print_dialog_stub_answer(0);
        PrintFrameTest::TearDown();
    }
    static std::string tool(const std::string& cmd) {
        std::string out;
        run(cmd + " 2>&1", &out);
        return out;
    }
    static void expect_sound_pdf(const std::string& path, int pages) {
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string s = slurp(path);
        EXPECT_EQ(s.compare(0, 9, "%PDF-1.7\n"), 0);
        EXPECT_NE(s.find("%QKPDF: 1.0"), std::string::npos);
        if (have("qpdf")) {
            std::string out;
            EXPECT_EQ(run("qpdf --check '" + path + "' 2>&1", &out), 0) << out;
        }
        if (have("pdfinfo") && pages > 0)
            EXPECT_NE(tool("pdfinfo '" + path + "'").find("Pages:           " + std::to_string(pages) + "\n"),
                      std::string::npos)
                << tool("pdfinfo '" + path + "'");
    }
};

// The view command "PDF now" on an edited Japanese text.
TEST_F(PrintJob, PdfNowWritesTheTextBesideItsFile) {
    const std::string txt = file("note.txt", "first line\n");
    HVIEW v = open_view(txt);
    ASSERT_NE(v, nullptr);
    text_gotoend(v->text);
    text_insert(v->text, "[\x96{]\n", TI_BYTES | 5);  // "[本]"
    vcmd_exec(v, 20886);
    const std::string out = txt + ".pdf";
    expect_sound_pdf(out, 1);
    const std::string s = slurp(out);
    EXPECT_EQ(s.find("%QKPDF: 1.0"), s.find('\n', s.find('\n') + 1) + 1) << "the marker is the third line";
    EXPECT_TRUE(s.find("[\x96{]") != std::string::npos || s.find("[\xE6\x9C\xAC]") != std::string::npos)
        << "the main-text stream holds the edited text";
    if (have("pdftotext")) {
        const std::string text = tool("pdftotext -raw '" + out + "' -");
        EXPECT_NE(text.find("first line"), std::string::npos) << text;
        EXPECT_NE(text.find("[\xE6\x9C\xAC]"), std::string::npos) << text;
    }
    EXPECT_EQ(app_state & PRINT_APP_BIT, 0u);
}

TEST_F(PrintJob, ConfirmationModesDecideOverwriting) {
    struct Case {
        const char* name;
        int mode;
        bool foreign;    // an unrelated file stands at the output path
        int answers;     // message boxes expected
        bool written;
    };
    const Case cases[] = {
        {"mode 0 own output again", 0, false, 0, true},
        {"mode 0 foreign file asked, refused", 0, true, 1, false},
        {"mode 1 always asks", 1, false, 1, false},
        {"mode 2 never asks", 2, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string txt = file(std::string("m") + std::to_string(c.mode) + (c.foreign ? "f" : "") + ".txt", "text\n");
        const std::string out = txt + ".pdf";
        HVIEW v = open_view(txt);
        ASSERT_NE(v, nullptr);
        sys(PRINT_ENV_CONFIRM, 3);
        print_dialog(v, PRINT_PDF);  // mode 3: no dialog, written at once
        ASSERT_TRUE(fs::exists(out));
        if (c.foreign) spill(out, "foreign");
        const auto before = slurp(out);
        sys(PRINT_ENV_CONFIRM, c.mode);
        shown.clear();
        answer(DLG_OK);
        print_dialog(v, PRINT_PDF);
        EXPECT_EQ(int(shown.size()), c.answers);
        EXPECT_EQ(slurp(out) != before || (!c.foreign && c.written), c.written);
        if (c.written) expect_sound_pdf(out, 1);
    }
}

TEST_F(PrintJob, ModeThreeWritesIntoTheOutputFolderAndCancelWritesNothing) {
    const fs::path folder = root / "pdfout";
    fs::create_directories(folder);
    sys_text(PRINT_ENV_FOLDER, folder.string());
    const std::string txt = file("story.txt", "once upon a time\n");
    HVIEW v = open_view(txt);
    ASSERT_NE(v, nullptr);
    answer(DLG_CANCEL);
    print_dialog(v, PRINT_PDF);
    EXPECT_FALSE(fs::exists(folder / "story.txt.pdf"));
    sys(PRINT_ENV_CONFIRM, 3);
    print_dialog(v, PRINT_PDF);
    expect_sound_pdf((folder / "story.txt.pdf").string(), 1);
    EXPECT_FALSE(fs::exists(txt + ".pdf"));
}

TEST_F(PrintJob, TextWithoutPathGetsItsMessage) {
    HVIEW v = open_view(file("x.txt"));
    ASSERT_NE(v, nullptr);
    HTEXT opts = rec_new();
    char* keep = v->text->filename;
    v->text->filename = nullptr;
    EXPECT_EQ(print_pdf_dialog(v, opts), 0);
    v->text->filename = keep;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6"), std::string::npos);
    text_free(opts);
}

TEST_F(PrintJob, OneFilePerPageDeletesTheOldPdfsAndRefusesUnsafeSubfolders) {
    std::string body;
    for (int i = 0; i < 150; i++) body += "line " + std::to_string(i) + "\n";
    const std::string txt = file("book.txt", body);
    HVIEW v = open_view(txt);
    ASSERT_NE(v, nullptr);
    HTEXT ps = print_settings(v);
    ASSERT_NE(ps, nullptr);
    rec_setint(ps, PS_OPTIONS, PSO_SPLIT);
    const fs::path sub = root / "book";
    fs::create_directories(sub);
    spill((sub / "old.pdf").string(), "old");
    spill((sub / "keep.txt").string(), "keep");
    sys(PRINT_ENV_CONFIRM, 3);
    print_dialog(v, PRINT_PDF);
    EXPECT_FALSE(fs::exists(sub / "old.pdf"));
    EXPECT_TRUE(fs::exists(sub / "keep.txt"));
    int pdfs = 0;
    for (const auto& e : fs::directory_iterator(sub))
        if (e.path().extension() == ".pdf") {
            pdfs++;
            expect_sound_pdf(e.path().string(), 1);
        }
    EXPECT_GE(pdfs, 2);
    EXPECT_TRUE(fs::exists(sub / "book-p001.pdf"));

    // An empty, "." or ".." subfolder would aim the deletion at the output folder or above.
    sys(PRINT_ENV_CONFIRM, 0);
    spill((root / "outside.pdf").string(), "outside");
    for (const char* bad : {"", ".", "..", "a/b"}) {
        SCOPED_TRACE(bad);
        shown.clear();
        step([bad] {
            HWND d = dlg_modal_owner();
            HWND f = d ? GetDlgItem(GetDlgItem(d, 30000), 30201) : nullptr;
            if (f && f->view) {
                text_clear(f->view->text);
                text_addbytes(f->view->text, bad, int64_t(strlen(bad)));
            }
        });
        answer(DLG_OK);
        answer(DLG_CANCEL);
        print_dialog(v, PRINT_PDF);
        EXPECT_EQ(shown.size(), 1u) << "the folder message, and the dialog stays";
        EXPECT_TRUE(fs::exists(root / "outside.pdf"));
    }
}

TEST_F(PrintJob, PrintLoopEndsAtTheMissingPrinter) {
    HVIEW v = open_view(file("p.txt", "to paper\n"));
    ASSERT_NE(v, nullptr);
    // The real stub cancels: nothing runs.
    print_dialog(v, 0);
    EXPECT_EQ(print_last_run().pages, 0);
    EXPECT_EQ(print_progress_dialog(), nullptr);

    print_dialog_stub_answer(1);
    print_dialog(v, 0);
    EXPECT_NE(status_text().find("\x88\xF3\x8D\xFC\x92\x86\x82\xC9\x83G\x83\x89\x81[\x82\xAA"), std::string::npos)
        << status_text();
    EXPECT_EQ(print_last_run().state, 2) << "print_start_doc fails on this platform";
    EXPECT_EQ(print_last_run().pages, 0);
    EXPECT_EQ(print_progress_dialog(), nullptr);
    EXPECT_EQ(app_state & PRINT_APP_BIT, 0u);
    EXPECT_EQ(v->text->printcount, 0u);
    EXPECT_EQ(v->dcuse, 0);
}

}  // namespace

namespace {

struct LAYOUTCASE {
    const char* name;
    RECID id;  // all zero: the standard record
    double w, h;  // points
    bool spread;
};

double number_after(const std::string& s, const std::string& key, size_t* from) {
    size_t at = s.find(key, *from);
    if (at == std::string::npos) return -1;
    *from = at + key.size();
    return std::atof(s.c_str() + *from);
}

TEST_F(PrintJob, TheTenFactoryLayoutsExportTheirPages) {
    if (!have("pdfinfo") || !have("qpdf")) GTEST_SKIP() << "needs pdfinfo and qpdf";
    const double A4W = 2101 * 72 / 254.0, A4H = 2969 * 72 / 254.0, B5W = 1820 * 72 / 254.0, B5H = 2570 * 72 / 254.0;
    const LAYOUTCASE cases[] = {
        {"A4", {0, 0, 0, 0}, A4W, A4H, false},
        {"A4 two columns", {0x781B7224, 0x23BEB283, 0x09CDCCE2, 0x09B9EDEF}, A4W, A4H, false},
        {"A4 magazine", {0x781B7224, 0x1870B401, 0x09CBB656, 0x09A914FD}, A4W, A4H, false},
        {"B5", {0x781B7224, 0x19DC3B03, 0x09B05572, 0x09C6BF7D}, B5W, B5H, false},
        {"A4 vertical", {0x781B7224, 0x2B0D2A00, 0x09B36C0D, 0x09D06A59}, A4H, A4W, false},
        {"A4 vertical 40", {0x781B7224, 0x1835C382, 0x09BA3C76, 0x09F5F59E}, A4H, A4W, false},
        {"A4 vertical spread", {0x781B7224, 0x1EDFDF80, 0x09C1056F, 0x094F019B}, A4H, A4W, true},
        {"B5 vertical", {0x781B7224, 0x1F0A7483, 0x09B64C1F, 0x09CC96D9}, B5H, B5W, false},
        {"B5 vertical 40", {0x781B7224, 0x24218583, 0x09BA8C0C, 0x09F5F59E}, B5H, B5W, false},
        {"B5 vertical spread", {0x781B7224, 0x338FA180, 0x09C40F4E, 0x095F0BCC}, B5H, B5W, true},
    };
    const std::string sentence =
        "\x8C\xE1\x94y\x82\xCD\x94L\x82\xC5\x82\xA0\x82\xE9\x81""B\x96\xBC\x91O\x82\xCD\x82\xDC\x82\xBE\x96\xB3\x82\xA2"
        "\x81""B\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD\x82\xA9\x82\xC6\x82\xF1\x82\xC6\x8C\xA9\x93\x96\x82\xAA"
        "\x82\xC2\x82\xA9\x82\xCA\x81""B";
    std::string body;
    for (int i = 1; i <= 600; i++) body += "L" + std::to_string(i) + " " + sentence + sentence + "\n";
    int k = 0;
    for (const LAYOUTCASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string txt = file("novel" + std::to_string(k++) + ".txt", body);
        HVIEW v = open_view(txt);
        ASSERT_NE(v, nullptr);
        RECID id = c.id;
        if (rec_idisnull(&id)) cfg_std_recid_kind(CFGKIND_PRINT, &id);
        print_settings_apply(v, &id);
        HTEXT r = print_settings(v);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(rec_getint(r, PS_SPREAD) != 0, c.spread);
        // The pages the layout gives, counted on the view itself laid out for PDF.
        v->pdfout = 1;
        print_dc_acquire(v);
        view_apply_settings(v, 0);
        draw_page_tops(v);
        const int32_t sheets = draw_page_count(v);
        print_dc_release(v);
        v->pdfout = 0;
        view_apply_settings(v, 0);
        ASSERT_GT(sheets, 1);

        print_dialog(v, PRINT_NODIALOG | PRINT_PDF);
        const std::string out = txt + ".pdf";
        expect_sound_pdf(out, sheets);
        const std::string info = tool("pdfinfo '" + out + "'");
        size_t at = 0;
        const double w = number_after(info, "Page size:", &at), h = number_after(info, " x ", &at);
        EXPECT_NEAR(w, c.w, 1.0) << info;
        EXPECT_NEAR(h, c.h, 1.0) << info;
        if (have("pdftotext") && !rec_getint(r, PS_VERTICAL)) {
            std::string text = tool("pdftotext -raw -f 1 -l 1 '" + out + "' -");
            text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
            size_t a = text.find("L1 "), b = text.find("L2 "), e = text.find("L3 ");
            EXPECT_NE(a, std::string::npos) << text.substr(0, 400);
            EXPECT_LT(a, b);
            EXPECT_LT(b, e);
        }
        if (have("pdftoppm") && getenv("VV_PRINT_PICTURES")) {
            run("pdftoppm -r 40 -png -f 1 -l 1 '" + out + "' '" + std::string(getenv("VV_PRINT_PICTURES")) + "/" +
                std::to_string(k) + "'");
        }
        DestroyWindow(win_get_frame(v->hwnd));
        mac_drain_queue();
    }
}

}  // namespace

namespace {

// The header and footer show their templates and nothing of the record's later fields.
TEST_F(PrintJob, HeaderAndFooterShowOnlyTheirTemplates) {
    if (!have("pdftotext") || !have("qpdf")) GTEST_SKIP() << "needs pdftotext and qpdf";
    const struct {
        const char* name;
        RECID id;
    } layouts[] = {
        {"A4", {0, 0, 0, 0}},
        {"A4 vertical spread", {0x781B7224, 0x1EDFDF80, 0x09C1056F, 0x094F019B}},
    };
    int k = 0;
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.name);
        const std::string txt = file("hf" + std::to_string(k++) + ".txt", "body line\n");
        HVIEW v = open_view(txt);
        ASSERT_NE(v, nullptr);
        RECID id = c.id;
        if (rec_idisnull(&id)) cfg_std_recid_kind(CFGKIND_PRINT, &id);
        print_settings_apply(v, &id);
        HTEXT r = print_settings(v);
        ASSERT_NE(r, nullptr);
        rec_setint(r, PS_HEADER, 1);
        rec_setint(r, PS_FOOTER, 1);
        rec_setint(r, PS_SECOND, 0);
        rec_settext(r, PS_HDR1, "HDRMARK <page>");
        rec_settext(r, PS_FTR1, "FTRMARK <allpages>");
        print_dialog(v, PRINT_NODIALOG | PRINT_PDF);
        const std::string out = txt + ".pdf";
        expect_sound_pdf(out, 1);
        const std::string text = tool("pdftotext -raw '" + out + "' -");
        EXPECT_NE(text.find("HDRMARK"), std::string::npos) << text;
        EXPECT_NE(text.find("FTRMARK"), std::string::npos) << text;
        for (const char* field : {"FOOTER", "PAPERX", "SPCFOT", "FONHEA"}) EXPECT_EQ(text.find(field), std::string::npos) << text;
        DestroyWindow(win_get_frame(v->hwnd));
        mac_drain_queue();
    }
}

}  // namespace
