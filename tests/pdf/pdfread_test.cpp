#include "pdf/pdfread.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/mem.h"
#include "pdf/pdf.h"
#include "pdf/pdfdict.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/window.h"

using namespace pdftest;

namespace {

// Two Japanese pages drawn by cairo: a classic table of 19-byte entries, indirect lengths.
void cairo_pages(const std::string& path) {
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 300, 200);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "Noto Sans CJK JP", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 20);
    const char* pages[] = {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x9C\xAC\xE6\x96\x87", "\xE4\xBA\x8C\xE3\x81\xA4\xE7\x9B\xAE"};
    for (const char* p : pages) {
        cairo_move_to(cr, 20, 100);
        cairo_show_text(cr, p);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
}

// An incremental update: object `redefine` again with a new body, and one new object.
std::string append_update(const std::string& file, int redefine, int* added) {
    std::smatch m;
    std::regex sx("startxref\\s+([0-9]+)\\s+%%EOF\\s*$");
    std::regex size("/Size\\s+([0-9]+)");
    std::regex root("/Root\\s+([0-9]+ [0-9]+ R)");
    std::regex_search(file, m, sx);
    long prev = std::stol(m[1].str());
    std::regex_search(file, m, size);
    int n = std::stoi(m[1].str());
    std::regex_search(file, m, root);
    std::string rootref = m[1].str();
    std::string s = file;
    if (s.back() != '\n') s += "\n";
    long o1 = long(s.size());
    s += std::to_string(redefine) + " 0 obj\n<< /Producer (redefined) >>\nendobj\n";
    long o2 = long(s.size());
    s += std::to_string(n) + " 0 obj\n<< /Added true >>\nendobj\n";
    long x = long(s.size());
    char e1[32], e2[32];
    snprintf(e1, sizeof e1, "%010ld 00000 n \n", o1);
    snprintf(e2, sizeof e2, "%010ld 00000 n \n", o2);
    s += "xref\n" + std::to_string(redefine) + " 1\n" + e1 + std::to_string(n) + " 1\n" + e2;
    s += "trailer\n<< /Size " + std::to_string(n + 1) + " /Root " + rootref + " /Info " + std::to_string(redefine) +
         " 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    *added = n;
    return s;
}

// The in-use entries of qpdf's view of the table: number -> offset.
std::map<long, long> qpdf_xref(const std::string& path) {
    std::string out;
    run("qpdf --show-xref " + path, &out);
    std::map<long, long> r;
    std::regex line("([0-9]+)/0: uncompressed; offset = ([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        r[std::stol((*it)[1].str())] = std::stol((*it)[2].str());
    return r;
}

std::string pages_of(const std::string& path) {
    std::string out;
    run("pdfinfo " + path + " 2>/dev/null", &out);
    std::smatch m;
    std::regex p("Pages:\\s+([0-9]+)");
    return std::regex_search(out, m, p) ? m[1].str() : "";
}

std::string text_of(const std::string& path) {
    std::string out;
    run("pdftotext -enc UTF-8 " + path + " - 2>/dev/null", &out);
    return out;
}

// How many "n 0 obj" lines the bytes hold.
int obj_lines(const std::string& s, int n) {
    const std::string w = "\n" + std::to_string(n) + " 0 obj";
    int k = 0;
    for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + 1)) k++;
    return k;
}

// A one-revision file of the bodies ("N 0 obj" … "endobj" each) in the order given, with the
// table of the numbers listed; with table_first the table stands before the objects.
std::string small_pdf(const std::vector<std::pair<int, std::string>>& objs, const std::vector<int>& listed, bool table_first) {
    std::string head = "%PDF-1.4\n", body, table;
    std::map<int, size_t> at;
    const int size = 1 + *std::max_element(listed.begin(), listed.end());
    const size_t table_len = 5 + 2 + std::to_string(size).size() + 1 + 20 * size_t(size);
    std::string trailer = "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\n";
    size_t pos = head.size() + (table_first ? table_len + trailer.size() : 0);
    for (const auto& [n, text] : objs) {
        at[n] = pos + body.size();
        body += std::to_string(n) + " 0 obj\n" + text + "\nendobj\n";
    }
    table = "xref\n0 " + std::to_string(size) + "\n";
    for (int n = 0; n < size; n++) {
        char e[32];
        const bool in = std::find(listed.begin(), listed.end(), n) != listed.end();
        snprintf(e, sizeof e, in ? "%010zu 00000 n \n" : "0000000000 65535 f \n", at[n]);
        table += e;
    }
    const size_t x = table_first ? head.size() : head.size() + body.size();
    const std::string end = "startxref\n" + std::to_string(x) + "\n%%EOF\n";
    return table_first ? head + table + trailer + body + end : head + body + table + trailer + end;
}

class PdfReader : public PdfTest {
protected:
    void SetUp() override {
        PdfTest::SetUp();
        if (!have("qpdf") || !have("pdfinfo") || !have("pdftotext")) GTEST_SKIP() << "qpdf and poppler-utils are needed";
        cairo_pages(dir / "a.pdf");
        ASSERT_EQ(run("qpdf --object-streams=generate " + dir / "a.pdf" + " " + dir / "b.pdf"), 0);
        const std::string a = slurp(dir / "a.pdf");
        // Info is the redefined object; cairo writes it last.
        std::smatch m;
        std::regex info("/Info\\s+([0-9]+) 0 R");
        ASSERT_TRUE(std::regex_search(a, m, info));
        redefined = std::stoi(m[1].str());
        spill(dir / "c.pdf", append_update(a, redefined, &added));
        ASSERT_EQ(run("qpdf --check " + dir / "c.pdf" + " >/dev/null 2>&1"), 0);
    }

    // The file converted, saved under name; the converted text (owned by the caller).
    HTEXT convert(const std::string& in, const std::string& name) {
        HTEXT src = lf_text(slurp(in));
        src->lfmode = 0;
        HTEXT r = pdf_read(src);
        text_free(src);
        if (r) spill(dir / name, bytes(r));
        return r;
    }

    void expect_same_document(const std::string& in, const std::string& out) {
        EXPECT_EQ(run("qpdf --check " + out + " >/dev/null 2>&1"), 0) << out;
        EXPECT_EQ(pages_of(out), pages_of(in));
        EXPECT_FALSE(pages_of(in).empty());
        EXPECT_EQ(text_of(out), text_of(in));
    }

    TempDir dir;
    int redefined = 0, added = 0;
};

}  // namespace

TEST_F(PdfReader, ConvertsOneRevisionIntoTheDialect) {
    const std::string a = slurp(dir / "a.pdf");
    ASSERT_NE(a.find(" 00000 n \n"), std::string::npos);  // cairo's 19-byte entries
    HTEXT r = convert(dir / "a.pdf", "a2.pdf");
    ASSERT_NE(r, nullptr);
    std::string s = bytes(r);
    EXPECT_EQ(s.rfind("%PDF-1.7\n%\xFF\xFF\xFF\xFF\n%QKPDF: 1.0\n", 0), 0u);
    EXPECT_TRUE(dialect_sound(s));
    // One section "0 h+1", entry 0 free with generation 65535; the trailer without /Prev.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, std::regex("\nxref\n0 ([0-9]+)\n0000000000 65535 f\r\n")));
    const long count = std::stol(m[1].str());
    EXPECT_NE(s.find("/Size " + std::to_string(count) + "\n"), std::string::npos);
    EXPECT_EQ(s.find("/Prev"), std::string::npos);
    EXPECT_NE(s.find("/Root "), std::string::npos);
    EXPECT_NE(s.find("/Info "), std::string::npos);
    auto q = qpdf_xref(dir / "a2.pdf");
    EXPECT_EQ(long(q.size()) + 1, count);
    expect_same_document(dir / "a.pdf", dir / "a2.pdf");
    // Attached with fonts, it stays the same document.
    r->lfmode = 1;
    ASSERT_EQ(pdf_attach(r, 1), 1);
    EXPECT_EQ(r->pdf->flags & 1, 1);
    spill(dir / "a3.pdf", bytes(r));
    expect_same_document(dir / "a.pdf", dir / "a3.pdf");
    text_free(r);
}

TEST_F(PdfReader, IncrementalUpdatesBecomeOneRevision) {
    HTEXT r = convert(dir / "c.pdf", "c2.pdf");
    ASSERT_NE(r, nullptr);
    std::string s = bytes(r);
    EXPECT_EQ(s.find("/Prev"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, std::regex("\nxref\n0 ([0-9]+)\n")));
    EXPECT_EQ(std::stol(m[1].str()), added + 1);
    auto q = qpdf_xref(dir / "c2.pdf");
    ASSERT_TRUE(q.count(redefined));
    // The entry is the new definition; the old one is not copied.
    EXPECT_NE(s.substr(size_t(q[redefined]), 60).find("(redefined)"), std::string::npos);
    EXPECT_EQ(s.find("/Producer (cairo"), std::string::npos);
    EXPECT_EQ(obj_lines(s, redefined), 1);
    EXPECT_TRUE(q.count(added));
    expect_same_document(dir / "c.pdf", dir / "c2.pdf");
    text_free(r);
}

// qpdf writes the trailer's dictionary on the keyword's line; its /Root and pages are kept.
TEST_F(PdfReader, TrailersOnTheKeywordLineKeepTheirDictionary) {
    ASSERT_EQ(run("qpdf --object-streams=disable " + dir / "a.pdf" + " " + dir / "q.pdf"), 0);
    ASSERT_NE(slurp(dir / "q.pdf").find("\ntrailer <<"), std::string::npos) << "qpdf's own trailer form";
    HTEXT r = convert(dir / "q.pdf", "q2.pdf");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(bytes(r).find("/Root "), std::string::npos);
    expect_same_document(dir / "q.pdf", dir / "q2.pdf");
    text_free(r);
    const std::string plain = small_pdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}}, {1, 2}, false);
    for (const char* form : {"trailer << /Size", "trailer<< /Size", "trailer\t<< /Size", "trailer\n\n<< /Size"}) {
        SCOPED_TRACE(form);
        std::string in = plain;
        const size_t at = in.find("trailer\n<< /Size");
        ASSERT_NE(at, std::string::npos);
        in.replace(at, 16, form);
        in = std::regex_replace(in, std::regex("startxref\n[0-9]+"), "startxref\n" + std::to_string(in.find("xref\n0 ")));
        HTEXT src = lf_text(in);
        HTEXT c = pdf_read(src);
        text_free(src);
        ASSERT_NE(c, nullptr);
        const std::string out = bytes(c);
        EXPECT_NE(out.find("/Root 1 0 R"), std::string::npos) << out;
        spill(dir / "t.pdf", out);
        std::string msg;
        EXPECT_EQ(run("qpdf --check " + dir / "t.pdf" + " 2>&1", &msg), 0) << msg;
        text_free(c);
    }
}

TEST_F(PdfReader, EachObjectIsCopiedToItsEndAndNoneIsLost) {
    const std::vector<std::pair<int, std::string>> objs = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [] /Count 0 /Note (endobj) >>"},
        {3, "<< /Stale true >>"},  // freed: no entry names it, it sits behind object 2
        {4, "<< /Length 13 >>\nstream\nendobj\nendobj\nendstream"},
    };
    for (bool table_first : {false, true}) {
        SCOPED_TRACE(table_first ? "table before the objects" : "table after the objects");
        const std::string in = small_pdf(objs, {1, 2, 4}, table_first);
        HTEXT src = lf_text(in);
        HTEXT r = pdf_read(src);
        text_free(src);
        ASSERT_NE(r, nullptr);
        const std::string s = bytes(r);
        EXPECT_TRUE(dialect_sound(s));
        EXPECT_EQ(s.find("/Stale"), std::string::npos) << s;
        for (int n : {1, 2, 4}) EXPECT_EQ(obj_lines(s, n), 1) << n;
        EXPECT_NE(s.find("/Note (endobj) >>\nendobj\n"), std::string::npos);
        EXPECT_NE(s.find("stream\nendobj\nendobj\nendstream\nendobj\n"), std::string::npos) << "the stream data is kept whole";
        EXPECT_EQ(s.find("startxref"), s.rfind("startxref"));
        spill(dir / "small.pdf", s);
        EXPECT_EQ(run("qpdf --check " + dir / "small.pdf" + " >/dev/null 2>&1"), 0) << s;
        text_free(r);
    }
}

TEST_F(PdfReader, CompressedStreamsWithAnIndirectLengthAreReported) {
    struct Case {
        const char* dict;
        bool reported;
    } cases[] = {
        {"<< /Filter /FlateDecode /Length 3 0 R >>", true},
        {"<< /Length 3 0 R /Filter [/FlateDecode] >>", true},
        {"<< /Filter /FlateDecode /Length 4 >>", false},
        {"<< /Length 3 0 R >>", false},
    };
    for (const Case& c : cases) {
        const std::string in = small_pdf({{1, "<< /Type /Catalog >>"}, {2, std::string(c.dict) + "\nstream\nxxxx\nendstream"}, {3, "4"}}, {1, 2, 3}, false);
        HTEXT src = lf_text(in);
        win_trace_clear();
        HTEXT r = pdf_read(src);
        ASSERT_NE(r, nullptr) << c.dict;
        EXPECT_EQ(win_trace_contents().find(",pdfread\n") != std::string::npos, c.reported) << c.dict << win_trace_contents();
        EXPECT_NE(bytes(r).find("stream\nxxxx\nendstream\nendobj\n"), std::string::npos) << "the data is copied unchanged";
        text_free(r);
        text_free(src);
    }
}

TEST_F(PdfReader, CrossReferenceStreamsAreRefusedAndTheTextKept) {
    const std::string b = slurp(dir / "b.pdf");
    HTEXT src = lf_text(b);
    win_trace_clear();
    EXPECT_EQ(pdf_read(src), nullptr);
    EXPECT_EQ(bytes(src), b);
    EXPECT_EQ(src->lineflags[0] & TLF0_CRMODE, 0);
    // このPDFファイルの変換には対応しておりません。
    EXPECT_NE(win_trace_contents().find("\x82\xB1\x82\xCC\x50\x44\x46\x83\x74\x83\x40\x83\x43\x83\x8B"), std::string::npos);
    text_free(src);
}

TEST_F(PdfReader, PrevChainsThatLoopOrLeaveTheFileEnd) {
    std::string c = slurp(dir / "c.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(c, m, std::regex("startxref\n([0-9]+)\n%%EOF\n$")));
    const std::string self = m[1].str();
    for (const std::string& prev : {self, std::string("99999999"), std::string("5")}) {
        std::string s = std::regex_replace(c, std::regex("/Prev [0-9]+ >>\nstartxref\n" + self), "/Prev " + prev + " >>\nstartxref\n" + self);
        HTEXT src = lf_text(s);
        HTEXT r = pdf_read(src);
        ASSERT_NE(r, nullptr) << prev;
        EXPECT_TRUE(dialect_sound(bytes(r))) << prev;
        text_free(r);
        text_free(src);
    }
}

// Every dictionary that starts an object parses, writes and parses again to the same lines,
// except those holding a boolean, null or operator, which give null.
TEST_F(PdfReader, DictionariesOfARealFileRoundTrip) {
    HTEXT r = convert(dir / "a.pdf", "a2.pdf");
    ASSERT_NE(r, nullptr);
    r->lfmode = 1;
    ASSERT_EQ(pdf_attach(r, 0), 1);
    std::string s = bytes(r);
    int parsed = 0, refused = 0;
    std::regex head("(^|\n)([0-9]+) 0 obj\n");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), head); it != std::sregex_iterator(); ++it) {
        size_t body = size_t(it->position() + it->length());
        size_t p = body;
        while (p < s.size() && (s[p] == ' ' || s[p] == '\n' || s[p] == '\r')) p++;
        if (s.compare(p, 2, "<<") != 0) continue;
        text_setcur(r, int64_t(body));
        HTEXT d = pdf_dict_at_cursor(r);
        size_t close = s.find("endobj", body);
        std::string src = s.substr(body, close - body);
        bool special = std::regex_search(src, std::regex("\\b(true|false|null)\\b"));
        if (!d) {
            EXPECT_TRUE(special) << src.substr(0, 200);
            refused++;
            continue;
        }
        HTEXT out = lf_text("");
        pdf_dict_write(out, d, 0);
        text_setcur(out, 0);
        HTEXT again = pdf_dict_at_cursor(out);
        ASSERT_NE(again, nullptr) << bytes(out);
        EXPECT_EQ(pdf_dict_flat(again), pdf_dict_flat(d));
        parsed++;
        text_free(again);
        text_free(out);
        text_free(d);
    }
    EXPECT_GT(parsed, 5);
    EXPECT_GE(refused, 1);  // the pages' "/Group" holds "/I true"
    text_free(r);
}

// Random UTF-16 strings written with flag 1 come back from qpdf as the same characters, and
// the hex forms also from pdf_string_edit.
TEST_F(PdfReader, StringsComeBackFromAnIndependentReader) {
    if (!have("python3")) GTEST_SKIP();
    std::mt19937 rng(105);
    const uint16_t specials[] = {'\r', '\n', '(', ')', '\\', 0xFEFF, 'a', 0x3042, 0x00E9};
    std::vector<std::vector<uint16_t>> strs;
    for (int i = 0; i < 40; i++) {
        std::vector<uint16_t> w;
        int n = 1 + int(rng() % 12);
        for (int k = 0; k < n; k++) {
            int what = int(rng() % 4);
            if (what == 0) {
                uint16_t hi = uint16_t(0xD800 + rng() % 0x400), lo = uint16_t(0xDC00 + rng() % 0x400);
                w.push_back(hi);
                w.push_back(lo);
            } else if (what == 1) {
                w.push_back(specials[rng() % 9]);
            } else {
                uint16_t u = uint16_t(0x20 + rng() % 0xD000);
                w.push_back(u == 0xFEFF ? 0x41 : u);
            }
        }
        if (i % 3 == 0) {  // some plain ASCII, written literally
            w.clear();
            for (int k = 0; k < 5; k++) w.push_back(uint16_t('a' + rng() % 26));
        }
        strs.push_back(w);
    }
    HTEXT t = text_new();
    t->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(t, nullptr), 1);
    std::vector<int32_t> nums;
    for (auto& w : strs) {
        int32_t n = pdf_new_object(t);
        ASSERT_NE(n, 0);
        pdf_write_wstring(t, w.data(), int64_t(w.size()), PDFW_BOM);
        text_insert(t, "\n", TI_BYTES | 1);
        nums.push_back(n);
    }
    spill(dir / "s.pdf", bytes(t));
    ASSERT_EQ(run("qpdf --check " + dir / "s.pdf" + " >/dev/null 2>&1"), 0);
    // qpdf's JSON gives text strings as "u:" values; python prints them as UTF-16BE hex.
    spill(dir / "dump.py",
          "import json,sys\nd=json.load(open(sys.argv[1]))\nobjs=d['qpdf'][1]\n"
          "for k in sys.argv[2:]:\n  v=objs['obj:'+k+' 0 R']['value']\n"
          "  print(v[2:].encode('utf-16-be','surrogatepass').hex() if v.startswith('u:') else 'X'+v)\n");
    std::string args;
    for (int32_t n : nums) args += " " + std::to_string(n);
    ASSERT_EQ(run("qpdf --json --json-key=qpdf " + dir / "s.pdf" + " > " + dir / "s.json"), 0);
    std::string out;
    ASSERT_EQ(run("python3 " + dir / "dump.py" + " " + dir / "s.json" + args, &out), 0);
    std::vector<std::string> got;
    for (size_t i = 0; i < out.size();) {
        size_t e = out.find('\n', i);
        got.push_back(out.substr(i, e - i));
        i = e + 1;
    }
    ASSERT_EQ(got.size(), strs.size());
    std::string all = bytes(t);
    for (size_t i = 0; i < strs.size(); i++) {
        std::string hex;
        char b[8];
        for (uint16_t u : strs[i]) snprintf(b, sizeof b, "%04x", u), hex += b;
        bool ascii = i % 3 == 0;
        // Non-ASCII text strings are "u:" values; ASCII literals may come back as plain strings.
        if (!ascii) EXPECT_EQ(got[i], hex) << i;
        // The hex form also decodes by pdf_string_edit: U+FEFF dropped, CR and LF as its line break.
        if (!ascii) {
            std::string head = "\n" + std::to_string(nums[i]) + " 0 obj\n<feff";
            size_t at = all.find(head);
            ASSERT_NE(at, std::string::npos);
            int64_t cur = int64_t(at + head.size() - 4);
            HTEXT dec = pdf_string_edit(t, cur - 1, cur, nullptr, -1, PDFS_LF);
            ASSERT_NE(dec, nullptr) << i;
            std::vector<uint16_t> want;
            for (uint16_t u : strs[i]) {
                if (u == 0xFEFF) continue;
                want.push_back(u == '\r' ? '\n' : u);
            }
            want.push_back(0);
            char* mb = code_wtombdupn(want.data(), int64_t(want.size()) - 1);
            EXPECT_EQ(bytes(dec), std::string(mb)) << i;
            mem_free(mb);
            text_free(dec);
        }
    }
    text_free(t);
}
