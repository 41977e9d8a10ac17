// A PDF document of the own dialect in a real frame: the frame opens its main text, storing
// the settings puts the styles into the document's settings stream, and they come back when
// the file is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "base/mem.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "frame/apptarget.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "pdf/pdf.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/undo.h"
#include "ui/proplist.h"
#include "ui/propstyle.h"
#include "ui/openframes.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"
#include "view/viewapply.h"
#include "edit/carethit.h"
#include "host/geom.h"
#include "host/wnd.h"
#include "edit/caretmove.h"
#include "edit/vcmdexec.h"
#include "view/displine.h"

using namespace pdftest;

namespace {

class PdfFrame : public uitest::OpenFramesTest {
protected:
    const char* folder_tag() const override { return "pdff"; }
    static HVIEW view_of(HWND w) {
        EDITFRAME* f = w ? frame_find(w) : nullptr;
        return f ? frame_view(f) : nullptr;
    }
    // A new, empty PDF document of the own dialect written to the path and opened: the frame,
    // whose view shows the main text with its style choices; null when it does not.
    HWND open_new_pdf(const std::string& path) {
        HTEXT t = text_newdoc();
        const bool made = tobj_command(t, TC_PDF) == 1 && text_saveas(t, path.c_str()) == 1;
        text_free(t);
        HWND w = made ? open_in(nullptr, path) : nullptr;
        HVIEW v = view_of(w);
        return v && pdf_has_main_text(v->text) && v->stylechoice ? w : nullptr;
    }
};

TEST_F(PdfFrame, StoredSettingsComeBackAfterReopening) {
    const std::string a = (root / "a.pdf").string();
    HWND w = open_new_pdf(a);
    ASSERT_NE(w, nullptr);
    HVIEW v = view_of(w);
    EXPECT_EQ(pdf_variant(v->text), PDF_SECT_MAIN) << "the frame opens the main text";
    EXPECT_EQ(v->text->bulk, 0u) << "and ends the bulk change the loader began";
    if (!v->text->undo) undo_enable(v->text);
    const uint32_t kinds[] = {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_PRINT, CFGKIND_PARA, CFGKIND_COLOR};
    EXPECT_EQ(pdf_read_sys_stream(v->text), nullptr) << "a new document stores no settings";
    SendMessage(w, WM_DOCOMMAND, 974460359, 0);
    HTEXT stored = pdf_read_sys_stream(v->text);
    ASSERT_NE(stored, nullptr);
    for (uint32_t kind : kinds) {
        const uint32_t key = cfg_style_key(v, kind, 1, CFG_STYLE_RECIDKEY);
        EXPECT_TRUE(rec_has(v->stylechoice, key)) << kind;
        EXPECT_TRUE(rec_has(stored, key)) << "the stream holds the style of kind " << kind;
    }
    EXPECT_FALSE(v->text->modified);
    EXPECT_NE(v->text->undo, nullptr);
    EXPECT_TRUE(dialect_sound(bytes(v->text)));
    ASSERT_EQ(text_save(v->text), 1);
    std::string out;
    if (have("qpdf")) {
        EXPECT_EQ(run("qpdf --check " + a + " 2>&1", &out), 0) << out;
    }
    const std::string saved = bytes(stored);
    DestroyWindow(w);
    mac_drain_queue();

    w = open_in(nullptr, a);
    v = view_of(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(pdf_variant(v->text), PDF_SECT_MAIN);
    HTEXT again = pdf_read_sys_stream(v->text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bytes(again), saved);
    for (uint32_t kind : kinds) {
        const uint32_t key = cfg_style_key(v, kind, 1, CFG_STYLE_RECIDKEY);
        EXPECT_TRUE(rec_has(again, key)) << kind;
    }
}

// Closing the open section shows the whole PDF with the caret where it was; opening it
// again from there puts the caret back inside, and no redraw lock is left.
TEST_F(PdfFrame, TogglingTheSectionKeepsTheCaretPlace) {
    const std::string a = (root / "b.pdf").string();
    HTEXT t = text_newdoc();
    ASSERT_EQ(tobj_command(t, TC_PDF), 1);
    ASSERT_EQ(pdf_open_main_text(t), 1);
    text_insert(t, "first\nsecond\n", TI_BYTES | 13);
    ASSERT_EQ(text_saveas(t, a.c_str()), 1);
    text_free(t);

    HWND w = open_in(nullptr, a);
    HVIEW v = view_of(w);
    ASSERT_NE(v, nullptr);
    t = v->text;
    ASSERT_EQ(pdf_variant(t), PDF_SECT_MAIN);
    const uint64_t s0 = t->pdf->sectstart, e0 = t->pdf->sectend;
    const int64_t at = int64_t(s0) + 8;  // in "second"
    text_setcur(t, at);
    caret_from_text(v, 0);
    ASSERT_EQ(pdf_toggle_section(t, 0), 1);
    EXPECT_EQ(t->pdf->sectstart, 0u);
    caret_to_text(v);
    EXPECT_EQ(text_getcur(t), at) << "closed: the caret stays on the same byte";
    EXPECT_EQ(v->redrawlock, 0u);
    ASSERT_EQ(pdf_toggle_section(t, 0), 1);
    EXPECT_EQ(t->pdf->sectstart, s0);
    EXPECT_EQ(t->pdf->sectend, e0);
    caret_to_text(v);
    EXPECT_EQ(text_getcur(t), at) << "opened again around it";
    EXPECT_EQ(v->redrawlock, 0u);
    EXPECT_TRUE(dialect_sound(bytes(t)));
}

// An empty file named ".pdf" opened as the command line opens it: a new document whose main
// text the view shows, so that what is typed goes into the main text, not before the header.
TEST_F(PdfFrame, AnEmptyPdfFileTakesTypingInItsMainText) {
    const std::string a = (root / "e.pdf").string();
    std::ofstream(a, std::ios::binary).flush();
    HWND w = app_open_file(a.c_str(), nullptr);
    for (int i = 0; i < 10; i++) {
        pf::headless()->advance(100);
        mac_drain_queue();
    }
    HVIEW v = view_of(w);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(pdf_variant(v->text), PDF_SECT_MAIN);
    EXPECT_EQ(v->text->bulk, 0u);
    const uint64_t s0 = v->text->pdf->sectstart;
    SendMessage(v->hwnd, WM_CHAR, 'Q', 0);
    mac_drain_queue();
    const std::string b = bytes(v->text);
    EXPECT_EQ(b.substr(s0, 2), "Q\n") << b;
    EXPECT_TRUE(dialect_sound(b));
    // Closing the section shows the whole file; the object commands reach outside it.
    ASSERT_EQ(pdf_object_command(v, 309119509), 1);
    EXPECT_EQ(v->text->restricted, 0u);
    ASSERT_EQ(pdf_toggle_section(v->text, 0), 1);
    EXPECT_EQ(v->text->restricted, 1u);
}

// "項目を表紙～奥付で共通化": every other book section gets the item's shown value; a section
// with a style of its own keeps its other values, one without takes the whole current record.
TEST_F(PdfFrame, OneItemGoesIntoEveryBookSection) {
    HWND w = open_new_pdf((root / "c.pdf").string());
    ASSERT_NE(w, nullptr);
    HVIEW v = view_of(w);
    const uint32_t Z = id_pack("ZZITEM"), Y = id_pack("ZZKEEP");
    auto field = [](HTEXT r, uint32_t id) {
        char* p = r ? rec_getdup(r, id) : nullptr;
        std::string s = p ? p : "<none>";
        mem_free(p);
        return s;
    };
    HTEXT set = cfg_set_open_view(CFGKIND_VIEW, v);
    ASSERT_NE(set, nullptr);
    HTEXT cur = rec_new();
    rec_settext(cur, Z, "new");
    rec_settext(cur, Y, "current");
    rec_sethtext(set, PROP_SET_CURRENT, cur);
    // The cover has a style of its own already.
    const uint32_t cover = cfg_embedded_key(v, CFGKIND_VIEW, 34038581), other = cfg_embedded_key(v, CFGKIND_VIEW, 492179526);
    ASSERT_TRUE(cover && other);
    HTEXT own = rec_new();
    rec_settext(own, Z, "old");
    rec_settext(own, Y, "cover");
    ASSERT_EQ(cfg_rec_copy_into(set, own, v->stylechoice, cover, 0), 1);
    text_free(own);
    pdf_save_settings(v, v->text);

    auto* list = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
    list->text = text_newstr("str\tZZITEM\tItem(&I)\tnew\t\t\r\n");
    list->datarec = set;
    text_rewind(list->text);
    pf::headless()->modalStep([] { EXPECT_TRUE(pf::headless()->key("y")); }, 20);
    prop_scope_cmd(list, PSCOPE_BOOKITEM);
    HTEXT c = cfg_embedded_build(set, cover, CFGKIND_VIEW), o = cfg_embedded_build(set, other, CFGKIND_VIEW);
    EXPECT_EQ(field(c, Z), "new");
    EXPECT_EQ(field(c, Y), "cover");
    EXPECT_EQ(field(o, Z), "new");
    EXPECT_EQ(field(o, Y), "current");
    // The document's settings stream holds the result.
    HTEXT stored = pdf_read_sys_stream(v->text);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(rec_has(stored, cover) && rec_has(stored, other));
    text_free(c);
    text_free(o);
    text_free(list->text);
    mem_free(list);
    text_free(cur);
    text_free(set);
}

// Every row a restricted view shows, every place a click or a caret key reaches and every byte
// typed stays inside its range: an open PDF section, and a part narrowed to by the mark pair.
void expect_rows_inside(HVIEW v, int64_t a, int64_t e) {
    while (layout_extend(v, 0) > 0) {
    }
    const int64_t n = view_line_total(v);
    ASSERT_GT(n, 0);
    for (int64_t k = 1; k <= n; k++) {
        const DISPLINE* r = view_line(v, k, 0);
        ASSERT_NE(r, nullptr);
        if (r->flags & DLF_HIDDEN) continue;
        EXPECT_GE(int64_t(r->pos), a) << "row " << k;
        EXPECT_LE(int64_t(r->pos + r->len), e) << "row " << k;
    }
    const DISPLINE* last = view_line(v, n, 0);
    EXPECT_EQ(int64_t(last->pos + last->len), e) << "the rows end at the range's end";
    RECT rc{};
    GetClientRect(v->hwnd, &rc);
    for (int32_t y = rc.top; y < rc.bottom; y += 4) {
        for (int32_t x : {int32_t(rc.left + 1), int32_t((rc.left + rc.right) / 2), int32_t(rc.right - 2)}) {
            POINT pt{x, y};
            const int64_t at = view_pos_from_point(v, &pt);
            if (at < 0) continue;
            EXPECT_GE(at, a) << x << "," << y;
            EXPECT_LE(at, e) << x << "," << y;
        }
    }
    for (uint32_t cmd : {uint32_t(VCMD_END), uint32_t(VCMD_DOWN), uint32_t(VCMD_DOWNPG), uint32_t(VCMD_TOP), uint32_t(VCMD_UP),
                         uint32_t(VCMD_UPPG)}) {
        vcmd_exec(v, cmd);
        const int64_t at = caret_offset(v);
        EXPECT_GE(at, a) << cmd;
        EXPECT_LE(at, e) << cmd;
    }
}

TEST_F(PdfFrame, ARestrictedViewShowsAndEditsOnlyItsRange) {
    const std::string a = (root / "r.pdf").string();
    {
        HTEXT t = text_newdoc();
        ASSERT_EQ(tobj_command(t, TC_PDF), 1);
        ASSERT_EQ(pdf_open_main_text(t), 1);
        const std::string main = "alpha\nbeta\ngamma\n";
        text_insert(t, main.data(), TI_BYTES | uint32_t(main.size()));
        ASSERT_EQ(text_saveas(t, a.c_str()), 1);
        text_free(t);
    }
    HVIEW v = view_of(open_in(nullptr, a));
    ASSERT_NE(v, nullptr);
    HTEXT t = v->text;
    ASSERT_EQ(pdf_variant(t), PDF_SECT_MAIN);
    const int64_t s0 = int64_t(t->pdf->sectstart);
    expect_rows_inside(v, s0, int64_t(t->pdf->sectend));
    EXPECT_EQ(view_line_of_pos(v, int64_t(t->pdf->xref)), 0) << "no row holds the table";
    // Typed at the end of the section and after a page down: into the section, and the file
    // stays one that qpdf takes.
    vcmd_exec(v, VCMD_END);
    SendMessage(v->hwnd, WM_CHAR, 'Q', 0);
    vcmd_exec(v, VCMD_DOWNPG);
    SendMessage(v->hwnd, WM_CHAR, 'R', 0);
    mac_drain_queue();
    const std::string b = bytes(t);
    const std::string sect = b.substr(size_t(s0), size_t(t->pdf->sectend) - size_t(s0));
    EXPECT_EQ(sect.substr(0, 17), "alpha\nbeta\ngamma\n");
    EXPECT_NE(sect.find('Q'), std::string::npos) << sect;
    EXPECT_NE(sect.find('R'), std::string::npos) << sect;
    EXPECT_EQ(b.compare(size_t(t->pdf->sectend), 18, "\nendstream\nendobj\n"), 0);
    EXPECT_TRUE(dialect_sound(b));
    ASSERT_EQ(text_save(t), 1);
    if (have("qpdf")) {
        std::string out;
        EXPECT_EQ(run("qpdf --check " + a + " 2>&1", &out), 0) << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }

    // A plain text narrowed to its second part.
    const std::string p = (root / "n.txt").string();
    std::ofstream(p, std::ios::binary) << "one\ntwo\nthree\nfour\nfive\n";
    HVIEW w = view_of(open_in(nullptr, p));
    ASSERT_NE(w, nullptr);
    HTEXT u = w->text;
    text_setcur(u, 4);
    u->markstart = 4;
    u->markend = 14;
    text_restrict(u, 1);
    view_reload(w);
    expect_rows_inside(w, 4, 14);
    // Typed at the part's start and end, after a page down and with the caret past the end, then
    // saved: the file differs from the original only inside the part.
    for (uint32_t cmd : {uint32_t(VCMD_TOP), uint32_t(VCMD_END), uint32_t(VCMD_DOWNPG), uint32_t(VCMD_DOWN)}) {
        vcmd_exec(w, cmd);
        SendMessage(w->hwnd, WM_CHAR, 'Z', 0);
        mac_drain_queue();
    }
    ASSERT_EQ(text_save(u), 1);
    const std::string saved = slurp(p);
    ASSERT_GE(saved.size(), 14u) << saved;
    EXPECT_EQ(saved.substr(0, 4), "one\n") << saved;
    EXPECT_EQ(saved.substr(saved.size() - 10), "four\nfive\n") << saved;
    const std::string inside = saved.substr(4, saved.size() - 14);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), 'Z'), 4) << saved;
    std::string rest = inside;
    rest.erase(std::remove(rest.begin(), rest.end(), 'Z'), rest.end());
    EXPECT_EQ(rest, "two\nthree\n") << saved;
}

// Without the feature (a build that leaves PDF out) a document of the own dialect opens as a
// PDF of another program: its bytes whole and read-only, no PDF state, no main text.
TEST_F(PdfFrame, WithoutTheFeatureADocumentOpensAsItsBytesForViewing) {
    const std::string a = (root / "a.pdf").string();
    HTEXT made = text_newdoc();
    ASSERT_EQ(tobj_command(made, TC_PDF), 1);
    ASSERT_EQ(text_saveas(made, a.c_str()), 1);
    const int64_t size = text_len(made);
    text_free(made);
    const PDFROADS kept = pdf_roads;
    pdf_roads = PDFROADS{};
    HVIEW v = view_of(open_in(nullptr, a));
    pdf_roads = kept;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->text->pdf, nullptr);
    EXPECT_EQ(v->text->restricted, 0u);
    EXPECT_EQ(text_len(v->text), size);
    EXPECT_EQ(tobj_propgetint(v->text, 846328), 1) << "opened for viewing";
}

}  // namespace
