// The image coders against qpdf's decoders, the JPEG probe against ImageMagick and the figure
// lookup of a PDF document.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "host/gdi.h"
#include "pdf/lzw.h"
#include "pdf/pdf.h"
#include "pdf/pdfimg.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfbytes.h"
#include "pdfimgutil.h"
#include "pdftestutil.h"
#include "text/text.h"
#include "ui/window.h"

using namespace pdftest;
using namespace pdfimgtest;

namespace {

// The codes of an LZW stream read at the widths the decoder uses.
std::vector<int> codes(const std::string& s) {
    std::vector<int> out;
    size_t bit = 0;
    int next = 258;
    while (true) {
        int w = next < 512 ? 9 : next < 1024 ? 10 : next < 2048 ? 11 : 12;
        if (bit + size_t(w) > s.size() * 8) break;
        int c = 0;
        for (int k = 0; k < w; k++, bit++) c = c << 1 | ((static_cast<unsigned char>(s[bit / 8]) >> (7 - bit % 8)) & 1);
        out.push_back(c);
        if (c == 257) break;
        if (c == 256)
            next = 258;
        else if (next < 4096)
            next++;
    }
    return out;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::string s(n, 0);
    for (char& c : s) c = char(g() & 0xFF);
    return s;
}

// A Japanese text in the internal code, repeated: long runs of two-byte characters.
std::string japanese(size_t n) {
    const std::string line = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x96\x7B\x95\xB6\x81\x41\x82\xA0\x82\xA2\x82\xA4\x81\x42\r\n";
    std::string s;
    while (s.size() < n) s += line;
    return s;
}

class PdfCodec : public TempConfigTest {};

TEST_F(PdfCodec, LzwCodesOfTheSmallCases) {
    EXPECT_EQ(take(lzw_encode(buf(""))), std::string("\x80\x40\x40", 3));
    std::string abab = take(lzw_encode(buf("ABABABA")));
    EXPECT_EQ(codes(abab), (std::vector<int>{256, 65, 66, 258, 260, 257}));
    // 'ABABABA' needs the code of the entry being defined: the decoder copies it forward.
    EXPECT_EQ(take(lzw_decode(buf(abab))), "ABABABA");
    EXPECT_EQ(take(lzw_decode(buf(take(lzw_encode(buf("aaaaaaaaaaaaaaaaaaaaaaa")))))), "aaaaaaaaaaaaaaaaaaaaaaa");
}

TEST_F(PdfCodec, LzwWidensAt512And1024And2048AndClearsAt4096) {
    // Random bytes add one entry per code: the codes' widths follow the code count.
    std::string data = randomBytes(6000, 7);
    std::vector<int> c = codes(take(lzw_encode(buf(data))));
    ASSERT_GT(c.size(), 4100u);
    // The first clear, the 3838 entries of a table, then the clear written at 12 bits.
    EXPECT_EQ(c[0], 256);
    size_t clear = 0;
    for (size_t i = 1; i < c.size() && !clear; i++)
        if (c[i] == 256) clear = i;
    EXPECT_EQ(clear, 1u + 4096 - 258);
    EXPECT_EQ(c.back(), 257);
    // No code names an entry that is not yet there.
    int next = 258;
    for (size_t i = 1; i + 1 < c.size(); i++) {
        if (c[i] == 256) {
            next = 258;
            continue;
        }
        EXPECT_LT(c[i], next) << i;
        next++;
    }
}

TEST_F(PdfCodec, StreamsComeBackEqualFromQpdf) {
    if (!have("qpdf")) GTEST_SKIP();
    std::string grey;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) grey += char((x * 4 + y) & 0xFF);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"random", randomBytes(70000, 1)},
        {"japanese", japanese(50000)},
        {"bitmap", grey},
        {"short", "x"},
        {"runs", std::string(1000, 'a') + std::string(3, 'b') + randomBytes(300, 2) + std::string(129, 0)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        std::string lzw = take(lzw_encode(buf(data)));
        EXPECT_LT(lzw.size(), data.size() * 3 / 2 + 10);
        EXPECT_EQ(take(lzw_decode(buf(lzw))), data);
        std::string f = (root / (std::string(name) + "-lzw.pdf")).string();
        spill(f, one_stream_pdf(lzw, "LZWDecode"));
        EXPECT_EQ(qpdf_decoded(f, 1), data);
        std::string rl = take(packbits_encode(buf(data)));
        f = (root / (std::string(name) + "-rl.pdf")).string();
        spill(f, one_stream_pdf(rl, "RunLengthDecode"));
        EXPECT_EQ(qpdf_decoded(f, 1), data);
    }
}

TEST_F(PdfCodec, PackbitsCases) {
    EXPECT_EQ(take(packbits_encode(buf("AAAB"))), std::string("\xFE" "A" "\x00" "B" "\x80", 5));
    std::string diff;
    for (int i = 0; i < 130; i++) diff += char(i);
    EXPECT_EQ(take(packbits_encode(buf(diff))),
              std::string("\x7F") + diff.substr(0, 128) + std::string("\x01") + diff.substr(128) + "\x80");
    EXPECT_EQ(take(packbits_encode(buf(std::string(130, 'z')))), std::string("\x81z\xFFz\x80", 5));
    EXPECT_EQ(take(packbits_encode(buf(""))), "\x80");
}

TEST_F(PdfCodec, LzwDecodeStopsAtACodeThatNamesNothing) {
    // 256, 'A', then 300 (no such entry yet), then 'B': only 'A' comes out.
    std::string s(4, 0);
    uint64_t acc = (uint64_t(256) << 27) | (uint64_t(65) << 18) | (uint64_t(300) << 9) | 66;
    acc <<= 28;
    for (int i = 0; i < 4; i++) s[size_t(i)] = char(acc >> (56 - 8 * i));
    s += std::string(1, char(acc >> 24));
    EXPECT_EQ(take(lzw_decode(buf(s))), "A");
    EXPECT_EQ(take(lzw_decode(buf(""))), "");
}

class JpegProbe : public TempConfigTest {};

TEST_F(JpegProbe, AgreesWithIdentifyAndRefusesGreyAndTruncated) {
    if (!have("convert") || !have("identify")) GTEST_SKIP();
    struct Case {
        const char* name;
        const char* options;
        int cmyk;
    };
    const Case cases[] = {
        {"baseline.jpg", "-size 37x21 xc:red", 0},
        {"progressive.jpg", "-size 64x48 gradient:blue-yellow -interlace Plane", 0},
        {"cmyk.jpg", "-size 15x90 xc:green -colorspace CMYK", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string f = (root / c.name).string();
        ASSERT_EQ(run(std::string("convert ") + c.options + " " + f), 0);
        std::string wh;
        run("identify -format \"%w %h\" " + f, &wh);
        HTEXT rec = jpeg_probe_file(f.c_str());
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(std::to_string(rec_getint(rec, JPEG_WIDTH)) + " " + std::to_string(rec_getint(rec, JPEG_HEIGHT)), wh);
        EXPECT_EQ(rec_getint(rec, JPEG_CMYK), c.cmyk);
        EXPECT_EQ(rec_getint(rec, JPEG_LENGTH), int32_t(slurp(f).size()));
        EXPECT_EQ(bytes(rec_gethtext(rec, JPEG_BYTES)), slurp(f));
        text_free(rec);
    }
    std::string grey = (root / "grey.jpg").string();
    ASSERT_EQ(run("convert -size 20x20 xc:gray50 -colorspace Gray " + grey), 0);
    EXPECT_EQ(jpeg_probe_file(grey.c_str()), nullptr);
    std::string whole = slurp((root / "baseline.jpg").string());
    size_t sof = whole.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string cut = (root / "cut.jpg").string();
    spill(cut, whole.substr(0, sof + 6));
    EXPECT_EQ(jpeg_probe_file(cut.c_str()), nullptr);
    spill(cut, whole.substr(0, sof - 3));
    EXPECT_EQ(jpeg_probe_file(cut.c_str()), nullptr);
    EXPECT_EQ(jpeg_probe_file((root / "missing.jpg").string().c_str()), nullptr);
    HTEXT rec = text_new();
    HTEXT png = buf("\x89PNG\r\n");
    EXPECT_EQ(jpeg_probe(png, rec), 0);
    text_free(png);
    text_free(rec);
}

class PdfFigure : public TempConfigTest {};

TEST_F(PdfFigure, GetbitmapFillsTheRecordOrTracesWhyNot) {
    HTEXT doc = text_new();
    doc->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(doc, nullptr), 1);
    uint32_t px[6] = {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080};
    HBITMAP bm = mac_create_bitmap(3, 2, 1, 32, 12, px, sizeof px);
    HTEXT attrs = text_new();
    rec_settext(attrs, PDFA_FILE, "fig1.png");
    int32_t n = pdf_write_image(doc, bm, attrs);
    ASSERT_GT(n, 0);

    HTEXT rec = text_new();
    rec_settext(rec, PDFIMG_NAME, "fig1.png");
    EXPECT_EQ(pdf_getbitmap(nullptr, doc, rec), nullptr);
    EXPECT_EQ(rec_getint(rec, PDFIMG_OBJECT), n);
    EXPECT_EQ(rec_getint(rec, PDFIMG_WIDTH), 3);
    EXPECT_EQ(rec_getint(rec, PDFIMG_HEIGHT), 2);
    EXPECT_EQ(rec_getint(rec, PDFIMG_GREY), 1);
    text_free(rec);

    win_trace_clear();
    rec = text_new();
    rec_settext(rec, PDFIMG_NAME, "other.png");
    EXPECT_EQ(pdf_getbitmap(nullptr, doc, rec), nullptr);
    EXPECT_FALSE(rec_has(rec, PDFIMG_OBJECT));
    EXPECT_EQ(win_trace_contents(), "pdf_getbitmap: Not find: (other.png)\n");
    text_free(rec);
    text_free(attrs);
    DeleteObject(bm);
    text_free(doc);
}

TEST_F(PdfFigure, TheImageTagAroundTheCursor) {
    // A line of the main text of a PDF document, where a quoted ".img" name is an image tag.
    const std::string line = "see \"fig1.img\" and \"b.txt\" here";
    HTEXT t = text_new();
    t->lfmode = 1;
    ASSERT_EQ(pdf_new_skeleton(t, nullptr), 1);
    ASSERT_TRUE(pdf_goto_object(t, t->pdf->maintext, 0));
    const int64_t base = pdf_stream_data(t, pdfx::Bytes(t).prev(text_getcur(t)));
    ASSERT_GT(base, 0);
    text_setcur(t, base);
    text_insert(t, line.data(), TI_BYTES | uint32_t(line.size()));
    struct Case {
        int64_t cur;
        int64_t tag;  // offset of the tag found, -1 none
    };
    const Case cases[] = {{0, -1}, {3, -1}, {4, 4}, {9, 4}, {13, 4}, {14, -1}, {21, -1}, {30, -1}};
    for (const Case& c : cases) {
        text_setcur(t, base + c.cur);
        const char* p = pdf_image_tag_at_cursor(t);
        EXPECT_EQ(p ? p - text_cstr(t) - base : -1, c.tag) << c.cur;
    }
    text_free(t);
    EXPECT_EQ(pdf_image_tag_at_cursor(nullptr), nullptr);
    EXPECT_EQ(pdf_copy_figure(nullptr), 0);
    EXPECT_EQ(pdf_clipboard_put_bitmap(nullptr), 0);
    EXPECT_EQ(pdf_bitmap_from_clipboard(nullptr, 1), 0);
}

}  // namespace
