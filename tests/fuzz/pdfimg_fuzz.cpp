// The image readers on outside bytes: the bytes as a JPEG file through the probe, as an LZW
// stream through the decoder (whose output must code back to itself), and as a bitmap whose
// width, height, bits and row length come from its first bytes through the image writer.
#include <cstring>

#include "fuzzcommon.h"
#include "host/gdi.h"
#include "pdf/lzw.h"
#include "pdf/pdf.h"
#include "pdf/pdfimg.h"
#include "pdf/pdfpage.h"

namespace {

HTEXT bytes_of(const uint8_t* data, size_t size) {
    HTEXT t = pdf_buf_new();
    if (size) text_insert(t, data, TI_BYTES | uint32_t(size));
    return t;
}

std::string all(HTEXT t) {
    text_movegap(t, -1);
    return std::string(t->buf ? t->buf : "", size_t(text_len(t)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const std::string jpg = fuzz::root() + "/in.jpg";
    if (FILE* f = fopen(jpg.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
        text_free(jpeg_probe_file(jpg.c_str()));
    }

    HTEXT in = bytes_of(data, size);
    if (HTEXT out = lzw_decode(in)) {
        HTEXT again = lzw_encode(out);
        HTEXT back = lzw_decode(again);
        if (all(back) != all(out)) abort();
        text_free(back);
        text_free(again);
        text_free(out);
    }
    text_free(in);

    // Width and height (16 bits each), bits (8), row length (16), then the rows.
    if (size >= 7) {
        int32_t w = data[0] | data[1] << 8, h = data[2] | data[3] << 8, row = data[5] | data[6] << 8;
        HBITMAP bm = mac_create_bitmap(w, h, 1, data[4], row, data + 7, int64_t(size - 7));
        HTEXT doc = text_new();
        doc->lfmode = 1;
        if (bm && pdf_new_skeleton(doc, nullptr)) {
            int32_t n = pdf_write_image(doc, bm, nullptr);
            if (n && !pdf_goto_object(doc, n, 0)) abort();
        }
        text_free(doc);
        DeleteObject(bm);
    }
    return 0;
}
