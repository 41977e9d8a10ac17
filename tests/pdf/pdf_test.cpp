#include "pdf/pdf.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/datetime.h"
#include "text/recfield.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "text/load.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/window.h"

using namespace pdftest;

namespace {

// A new document of the dialect, with its main text open for editing.
HTEXT new_document() {
    HTEXT t = text_new();
    t->lfmode = 1;
    EXPECT_EQ(pdf_new_skeleton(t, nullptr), 1);
    EXPECT_EQ(pdf_open_main_text(t), 1);
    return t;
}

std::string section(HTEXT t) {
    uint64_t a = 0, b = 0;
    if (!pdf_edit_region(t, &a, &b)) return {};
    return bytes(t).substr(a, b - a);
}

// The offset of object n's in-use entry in the bytes, -1 without one.
int64_t entry_of(const std::string& s, int32_t n) {
    size_t x = s.rfind("\nxref\n") + 6;
    long k = 0;
    for (size_t i = x; s.compare(i, 7, "trailer") != 0;) {
        size_t e = s.find('\n', i);
        std::string line = s.substr(i, e - i);
        if (line.size() == 19) {
            if (k == n && line[17] == 'n') return std::stoll(line.substr(0, 10));
            k++;
        } else {
            k = std::stol(line);
        }
        i = e + 1;
    }
    return -1;
}

class PdfStore : public PdfTest {};

}  // namespace

TEST_F(PdfStore, SkeletonIsADialectFileWithAnEmptyMainText) {
    HTEXT t = new_document();
    std::string s = bytes(t);
    EXPECT_EQ(s.rfind("%PDF-1.7\n%\xFF\xFF\xFF\xFF\n%QKPDF: 1.0\n1 0 obj\n<<\n/Type/Catalog\n/Pages 17 0 R\n>>\nendobj\n", 0), 0u);
    EXPECT_TRUE(dialect_sound(s));
    EXPECT_EQ(pdf_has_own_header(t), 1);
    EXPECT_TRUE(pdf_has_main_text(t));
    EXPECT_NE(s.find("/fn_sys (.main.txt)\n/Type/EmbeddedFile /Subtype (Text/Plain/SJISEX)\n"), std::string::npos);
    EXPECT_EQ(t->pdf->catalog, 1u);
    // The font objects come first, from 2 up: slots 0-8, then 20-25.
    EXPECT_EQ(t->pdf->fonts[0], 2u);
    EXPECT_EQ(t->pdf->fonts[9], 0u);
    EXPECT_EQ(t->pdf->fonts[25], 16u);
    EXPECT_NE(s.find("11 0 obj\n<<\n/fn_sys (.247411020.fon)\n"), std::string::npos);
    EXPECT_EQ(t->pdf->pages, 17u);
    EXPECT_EQ(section(t), "");
    // The ten digits stand 17 bytes before the end.
    char x[16];
    snprintf(x, sizeof x, "%010llu", static_cast<unsigned long long>(t->pdf->xref));
    EXPECT_EQ(s.substr(s.size() - 17, 10), x);
    text_free(t);
}

TEST_F(PdfStore, TypingMovesOffsetsLengthAndStartxrefAndDeletingReverses) {
    HTEXT t = new_document();
    const std::string before = bytes(t);
    const uint64_t x0 = t->pdf->xref;
    text_setcur(t, int64_t(t->pdf->sectstart));
    const std::string typed = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語
    ASSERT_EQ(text_insert(t, typed.data(), TI_BYTES | uint32_t(typed.size())), 6);
    EXPECT_EQ(t->pdf->xref, x0 + 6);
    EXPECT_TRUE(dialect_sound(bytes(t)));
    EXPECT_EQ(section(t), typed);
    text_setcur(t, int64_t(t->pdf->sectstart));
    ASSERT_EQ(text_delete(t, 6), 6);
    EXPECT_EQ(bytes(t), before);
    text_free(t);
}

TEST_F(PdfStore, EditsInOrAfterTheTableChangeNoOffset) {
    HTEXT t = new_document();
    const uint64_t x = t->pdf->xref;
    const std::string s = bytes(t);
    const int64_t tr = int64_t(s.find("trailer\n"));
    text_setcur(t, tr);
    text_insert(t, "%c\n", TI_BYTES | 3);
    EXPECT_EQ(t->pdf->xref, x);
    std::string after = bytes(t);
    EXPECT_EQ(after.substr(0, size_t(tr)), s.substr(0, size_t(tr)));
    text_free(t);
}

TEST_F(PdfStore, FindsTheTableOnlyWithTheEndLinesInPlace) {
    const std::string body = "%PDF-1.7\n1 0 obj\nendobj\nxref\n0 2\n0000000000 65535 f\r\n0000000009 00000 n\r\ntrailer\n<<\n/Size 2\n>>\nstartxref\n0000000024\n";
    struct Case {
        const char* name;
        std::string tail;
        int attaches;
    } cases[] = {
        {"with line break", "%%EOF\n", 1},
        {"without line break", "%%EOF", 1},
        {"two line breaks", "%%EOF\n\n", 0},
        {"other word", "%%EOG\n", 0},
    };
    for (const Case& c : cases) {
        HTEXT t = lf_text(body + c.tail);
        EXPECT_EQ(pdf_attach(t, 0), c.attaches) << c.name;
        text_free(t);
    }
    // A text kept with CR LF line ends is refused.
    HTEXT crlf = lf_text(body + "%%EOF\n");
    crlf->lfmode = 0;
    EXPECT_EQ(pdf_attach(crlf, 0), 0);
    text_free(crlf);
    // startxref naming no xref line, or a position past the text.
    for (const char* num : {"0000000023", "0000099999", "9999999999"}) {
        std::string s = body;
        s.replace(s.find("0000000024\n"), 10, num);
        HTEXT t = lf_text(s + "%%EOF\n");
        EXPECT_EQ(pdf_attach(t, 0), 0) << num;
        EXPECT_EQ(t->pdf, nullptr);
        text_free(t);
    }
}

TEST_F(PdfStore, StartxrefFollowsTheTableWhateverTheEndLines) {
    const std::string head = "%PDF-1.7\n1 0 obj\nendobj\nxref\n0 2\n0000000000 65535 f\r\n0000000009 00000 n\r\ntrailer\n<<\n/Size 2\n>>\nstartxref\n";
    struct Case {
        const char* name;
        std::string number, tail, after;  // the number line as it reads after two bytes typed
    } cases[] = {
        {"ten digits", "0000000024", "%%EOF\n", "0000000026"},
        {"no line break after %%EOF", "0000000024", "%%EOF", "0000000026"},
        {"CR LF after %%EOF", "0000000024", "%%EOF\r\n", "0000000026"},
        {"a shorter number keeps its width", "24", "%%EOF\n", "26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXT t = lf_text(head + c.number + "\n" + c.tail);
        ASSERT_EQ(pdf_attach(t, 0), 1);
        text_setcur(t, 9);
        text_insert(t, "%\n", TI_BYTES | 2);
        // The object's entry moves with the insertion at its first byte, the table with it.
        std::string want = head.substr(0, 9) + "%\n" + head.substr(9) + c.after + "\n" + c.tail;
        want.replace(want.find("0000000009 00000 n"), 10, "0000000011");
        EXPECT_EQ(bytes(t), want);
        EXPECT_EQ(t->pdf->xref, 26u);
        text_free(t);
    }
    // A number that outgrows its width is left alone rather than cut.
    HTEXT t = lf_text(head + "24\n%%EOF\n");
    ASSERT_EQ(pdf_attach(t, 0), 1);
    text_setcur(t, 9);
    const std::string many(80, '%');
    text_insert(t, many.data(), TI_BYTES | uint32_t(many.size()));
    EXPECT_NE(bytes(t).find("startxref\n24\n"), std::string::npos);
    text_free(t);
}

TEST_F(PdfStore, IndexRecognisesCatalogPagesFontsAndMainText) {
    std::string s = "%PDF-1.7\n%\xFF\xFF\xFF\xFF\n%QKPDF: 1.0\n";
    std::vector<size_t> off;
    auto obj = [&](const std::string& body) {
        off.push_back(s.size());
        s += std::to_string(off.size()) + " 0 obj\n" + body + "endobj\n";
    };
    obj("<<\n/Type/Pages\n>>\n");                        // 1: not the catalog
    obj("<<\n/Type/Catalog\n>>\n");                      // 2: a catalog not numbered 1
    obj("<<\n/fn_sys (.247411015.fon)\n>>\n");           // 3: a slot without a font
    obj("<<\n/fn_sys (.247411021.fon)\n>>\n");           // 4: slot 21
    obj("<</Length 0000000001\n/fn_sys (.main.txt)\n/Type/EmbeddedFile /Subtype (Text/Plain/UTF)\n>>\nstream\n\nendstream\n");
    size_t x = s.size();
    s += "xref\n0 6\n0000000000 65535 f\r\n";
    for (size_t o : off) s += std::string(10 - std::to_string(o).size(), '0') + std::to_string(o) + " 00000 n\r\n";
    s += "trailer\n<<\n/Size 6\n>>\nstartxref\n" + std::string(10 - std::to_string(x).size(), '0') + std::to_string(x) + "\n%%EOF\n";
    HTEXT t = lf_text(s);
    ASSERT_EQ(pdf_attach(t, 0), 1);
    EXPECT_EQ(t->pdf->catalog, 0u);
    EXPECT_EQ(t->pdf->pages, 1u);
    EXPECT_EQ(t->pdf->fonts[15], 0u);
    EXPECT_EQ(t->pdf->fonts[21], 4u);
    EXPECT_EQ(t->pdf->maintext, 5);
    EXPECT_EQ(t->pdf->maincode, int32_t(CODE_UTF));
    EXPECT_EQ(t->pdf->flags & 1, 1);
    text_free(t);
}

TEST_F(PdfStore, NewObjectGrowsThenReusesAFreedNumber) {
    HTEXT t = new_document();
    // Objects 1 catalog, 2-16 fonts, 17 pages, 18 main text: the next is 19 by "/Size".
    EXPECT_NE(bytes(t).find("/Size 19\n"), std::string::npos);
    int32_t a = pdf_new_object(t);
    EXPECT_EQ(a, 19);
    std::string s = bytes(t);
    EXPECT_NE(s.find("xref\n0 20\n"), std::string::npos);  // the last subsection extended
    EXPECT_NE(s.find("/Size 20\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(s));
    int32_t b = pdf_new_object(t);
    EXPECT_EQ(b, 20);
    ASSERT_TRUE(pdf_goto_object(t, a, 0));
    const int64_t len = pdf_delete_object(t);
    EXPECT_EQ(len, int64_t(std::string("19 0 obj\nendobj\n").size()));
    s = bytes(t);
    EXPECT_NE(s.find("0000000019 00000 f\r\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(s));
    EXPECT_EQ(pdf_new_object(t), 19);
    s = bytes(t);
    EXPECT_EQ(s.find("0000000019 00000 f\r\n"), std::string::npos);
    EXPECT_NE(s.find("/Size 21\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(s));
    text_free(t);
}

TEST_F(PdfStore, FreeEntriesOfNumberZeroOrGeneration65535AreNotReused) {
    std::string s =
        "%PDF-1.7\n1 0 obj\nendobj\nxref\n0 3\n0000000000 65535 f\r\n0000000009 00000 n\r\n0000000000 00000 f\r\n"
        "trailer\n<<\n/Size 3\n/Root 1 0 R\n>>\nstartxref\n0000000024\n%%EOF\n";
    HTEXT t = lf_text(s);
    ASSERT_EQ(pdf_attach(t, 0), 1);
    EXPECT_EQ(pdf_new_object(t), 3);
    s = bytes(t);
    EXPECT_NE(s.find("0000000000 00000 f\r\n"), std::string::npos);
    EXPECT_NE(s.find("xref\n0 4\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(s));
    text_free(t);
}

TEST_F(PdfStore, NewObjectWithoutSizeChangesNothing) {
    std::string s = "%PDF-1.7\n1 0 obj\nendobj\nxref\n0 2\n0000000000 65535 f\r\n0000000009 00000 n\r\ntrailer\n<<\n/Root 1 0 R\n>>\nstartxref\n0000000024\n%%EOF\n";
    HTEXT t = lf_text(s);
    ASSERT_EQ(pdf_attach(t, 0), 1);
    EXPECT_EQ(pdf_new_object(t), 0);
    EXPECT_EQ(bytes(t), s);
    text_free(t);
}

TEST_F(PdfStore, InsertAtAnObjectStartMovesItsEntryAndDeletionIntoOneMovesIt) {
    HTEXT t = new_document();
    int32_t n = pdf_new_object(t);
    ASSERT_TRUE(pdf_goto_object(t, n, 0));
    text_insert(t, "<<\n/Type/Plain\n>>\n", TI_BYTES | 18);
    // Open the section on the plain object: the range is the whole object.
    ASSERT_TRUE(pdf_goto_object(t, n, 0));
    ASSERT_EQ(pdf_toggle_section(t, 1), 1);
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(pdf_edit_region(t, &a, &b));
    const std::string head = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(bytes(t).substr(a, head.size()), head);
    text_setcur(t, int64_t(a));
    text_insert(t, "%x\n", TI_BYTES | 3);
    EXPECT_TRUE(dialect_sound(bytes(t)));
    EXPECT_EQ(entry_of(bytes(t), n), int64_t(a) + 3);
    // A deletion over the inserted bytes into the object's header: the entry goes to the
    // deletion point, never onto bytes after it.
    text_setcur(t, int64_t(a));
    text_delete(t, 5);
    EXPECT_EQ(entry_of(bytes(t), n), int64_t(a));
    text_free(t);
}

TEST_F(PdfStore, ClearedObjectKeepsHeaderAndEndLines) {
    HTEXT t = new_document();
    int32_t n = pdf_new_object(t);
    text_insert(t, "<<\n/A 1\n>>\n", TI_BYTES | 11);
    ASSERT_TRUE(pdf_goto_object(t, n, 1));
    std::string s = bytes(t);
    EXPECT_NE(s.find(std::to_string(n) + " 0 obj\nendobj\n"), std::string::npos);
    EXPECT_TRUE(dialect_sound(s));
    text_free(t);
}

TEST_F(PdfStore, RestructuringDropsTheUndoLog) {
    HTEXT t = new_document();
    ASSERT_EQ(undo_new(t), 1);
    text_setcur(t, int64_t(t->pdf->sectstart));
    text_insert(t, "abc", TI_BYTES | 3);
    EXPECT_TRUE(undo_has(t));
    EXPECT_EQ(undo_can(t, 0), 1);
    pdf_new_object(t);
    // Nothing of the typing before the new object can be replayed.
    EXPECT_EQ(undo_can(t, 0), 0);
    // A partly loaded text's link records the change.
    t->partwin = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    ASSERT_NE(t->partwin, nullptr);
    EXPECT_EQ(t->partwin->state, 0);
    pdf_delete_object(t);
    EXPECT_EQ(t->partwin->state, PW_RESTRUCTURED);
    text_free(t);
}

TEST_F(PdfStore, EntryLineOffset) {
    HTEXT t = lf_text("0000000123 00000 n\r\n0000000009 00000 f\r\n0000000123 00000 n\n12\n");
    EXPECT_EQ(pdf_xref_entry_offset(t), 123);
    for (int line : {1, 2, 3}) {
        text_gotoline(t, line + 1);
        EXPECT_EQ(pdf_xref_entry_offset(t), -1) << line;
    }
    text_free(t);
}

// The dialect through a few thousand random edits, checked from the bytes after every step
// and by qpdf every 200 steps.
TEST_F(PdfStore, RandomEditsKeepTheDialectSound) {
    TempDir dir;
    const bool qpdf = have("qpdf");
    HTEXT t = new_document();
    undo_new(t);
    std::mt19937 rng(76);
    std::set<int32_t> mine;
    const std::string typed[] = {"\x93\xFA\x96\x7B", "a", "\n", "\x82\xA0\x82\xA2\n", "endobj\n", "(x)", "\r\n"};
    HTEXT rec = text_new();
    for (int step = 1; step <= 3000; step++) {
        const int what = int(rng() % 100);
        uint64_t a = 0, b = 0;
        ASSERT_TRUE(pdf_edit_region(t, &a, &b));
        if (what < 55) {
            int64_t at = int64_t(a + rng() % (b - a + 1));
            const std::string& p = typed[rng() % 7];
            text_setcur(t, at);
            ASSERT_EQ(text_insert(t, p.data(), TI_BYTES | uint32_t(p.size())), int64_t(p.size()));
        } else if (what < 85) {
            if (b - a < 2) continue;
            int64_t at = int64_t(a + rng() % (b - a - 1));
            int64_t n = 1 + int64_t(rng() % std::min<uint64_t>(8, b - 1 - uint64_t(at)));
            text_setcur(t, at);
            text_delete(t, n);
        } else if (what < 91) {
            int32_t n = pdf_new_object(t);
            ASSERT_NE(n, 0);
            text_insert(t, "<<\n/K 1\n>>\n", TI_BYTES | 11);
            mine.insert(n);
        } else if (what < 95) {
            if (mine.empty()) continue;
            auto it = mine.begin();
            std::advance(it, rng() % mine.size());
            ASSERT_TRUE(pdf_goto_object(t, *it, 0));
            ASSERT_GT(pdf_delete_object(t), 0);
            mine.erase(it);
        } else if (what < 97) {
            if (mine.empty()) continue;
            // Cleared, then refilled: an empty object is legal but other readers warn about it.
            ASSERT_TRUE(pdf_goto_object(t, *mine.begin(), 1));
            ASSERT_TRUE(dialect_sound(bytes(t)));
            text_insert(t, "<<\n/K 2\n>>\n", TI_BYTES | 11);
        } else {
            text_clear(rec);
            rec_setint(rec, 1234, step);
            ASSERT_NE(pdf_write_sys_stream(t, rec), 0);
        }
        std::string s = bytes(t);
        ASSERT_TRUE(dialect_sound(s)) << "step " << step << " kind " << what;
        ASSERT_TRUE(pdf_edit_region(t, &a, &b));
        ASSERT_EQ(s.compare(b, 11, "\nendstream\n"), 0) << "step " << step;
        if (qpdf && step % 200 == 0) {
            spill(dir / "t.pdf", s);
            std::string out;
            EXPECT_EQ(run("qpdf --check " + dir / "t.pdf" + " 2>&1", &out), 0) << "step " << step << "\n" << out;
            run("qpdf --show-object=" + std::to_string(t->pdf->maintext) + " --raw-stream-data " + dir / "t.pdf", &out);
            EXPECT_EQ(out, section(t) + "\n") << "step " << step;
        }
    }
    EXPECT_EQ(pdf_find_cfg_stream(t, PDF_SECT_MAIN) != 0, true);
    text_free(rec);
    text_free(t);
}

TEST_F(PdfStore, SettingsStoredTwiceKeepOneObject) {
    HTEXT t = new_document();
    HTEXT rec = text_new();
    rec_setint(rec, 4321, 7);
    int32_t a = pdf_write_sys_stream(t, rec);
    rec_setint(rec, 4321, 8);
    int32_t b = pdf_write_sys_stream(t, rec);
    EXPECT_EQ(a, b);
    std::string s = bytes(t);
    EXPECT_EQ(s.find("/fn_sys (.main.cfg)"), s.rfind("/fn_sys (.main.cfg)"));
    HTEXT back = pdf_read_sys_stream(t);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rec_getint(back, 4321), 8);
    EXPECT_TRUE(dialect_sound(s));
    text_free(rec);
    text_free(t);
}

TEST_F(PdfStore, CopyTakesContentAndStoreState) {
    HTEXT t = new_document();
    text_setcur(t, int64_t(t->pdf->sectstart));
    text_insert(t, "abc", TI_BYTES | 3);
    HTEXT c = pdf_text_copy(t);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->pdf, nullptr);
    EXPECT_EQ(bytes(c), bytes(t));
    EXPECT_EQ(c->pdf->xref, t->pdf->xref);
    EXPECT_EQ(c->pdf->sectstart, t->pdf->sectstart);
    EXPECT_EQ(c->pdf->maintext, t->pdf->maintext);
    EXPECT_EQ(c->pdf->pagelist, nullptr);
    // Converting the copy's range to UTF-8 keeps it sound and leaves the text alone.
    text_setcur(c, int64_t(c->pdf->sectstart));
    text_insert(c, "\x93\xFA", TI_BYTES | 2);
    ASSERT_EQ(pdf_range_recode(c, 0), 1);
    EXPECT_EQ(section(c), "\xE6\x97\xA5" "abc");
    EXPECT_TRUE(dialect_sound(bytes(c)));
    text_free(c);
    text_free(t);
}

TEST_F(PdfStore, FileIdsByQuarterHour) {
    TempDir dir;
    const std::string f = dir / "fid.cfg";
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 29;
    st.wHour = 21;
    st.wMinute = 40;
    const uint32_t base = (12 * 31 + 29 - 32) * 10000000u + ((21 * 60 + 40) / 15) * 100000u + 26 * 1000u;
    EXPECT_EQ(fidgen_file(f.c_str(), &st), base);
    st.wMinute = 44;
    EXPECT_EQ(fidgen_file(f.c_str(), &st), base + 1);
    st.wMinute = 45;
    const uint32_t next = base + 100000u;
    EXPECT_EQ(fidgen_file(f.c_str(), &st), next);
    for (uint32_t k = 1; k < 1000; k++) ASSERT_EQ(fidgen_file(f.c_str(), &st), next + k);
    win_trace_clear();
    const std::string before = slurp(f);
    EXPECT_EQ(fidgen_file(f.c_str(), &st), 0u);
    EXPECT_NE(win_trace_contents().find("fidgen:syserr\n"), std::string::npos);
    EXPECT_EQ(slurp(f), before);
    EXPECT_EQ(fidgen_file((dir / "no/such/dir/fid.cfg").c_str(), &st), 0u);
}
