// Helpers of the image and page tests: byte buffers, a one-stream PDF file for qpdf's decoders,
// and the streams of a file as qpdf decodes them.
#pragma once
#include <string>

#include "pdf/pdf.h"
#include "pdftestutil.h"
#include "text/text.h"

namespace pdfimgtest {

inline HTEXT buf(const std::string& s) {
    HTEXT t = pdf_buf_new();
    if (!s.empty()) text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_setcur(t, 0);
    return t;
}

// The bytes of a buffer the coders made, and the buffer freed.
inline std::string take(HTEXT t) {
    std::string s = pdftest::bytes(t);
    text_free(t);
    return s;
}

// A PDF file whose object 1 is a stream of the data under the filter; every offset is right.
inline std::string one_stream_pdf(const std::string& data, const std::string& filter) {
    std::string s = "%PDF-1.7\n";
    size_t o1 = s.size();
    s += "1 0 obj\n<< /Length " + std::to_string(data.size()) + " /Filter /" + filter + " >>\nstream\n" + data +
         "\nendstream\nendobj\n";
    size_t o2 = s.size();
    s += "2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n";
    size_t o3 = s.size();
    s += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    size_t x = s.size();
    char line[32];
    s += "xref\n0 4\n0000000000 65535 f \n";
    for (size_t o : {o1, o2, o3}) {
        snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        s += line;
    }
    s += "trailer\n<< /Size 4 /Root 2 0 R >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return s;
}

// Object n's stream data as qpdf's decoders give it; "<failed>" when qpdf refuses.
inline std::string qpdf_decoded(const std::string& file, int n) {
    std::string out;
    if (pdftest::run("qpdf --show-object=" + std::to_string(n) + " --filtered-stream-data " + file + " 2>/dev/null",
                     &out) != 0)
        return "<failed>";
    return out;
}

}  // namespace pdfimgtest
