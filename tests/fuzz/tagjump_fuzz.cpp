// File references on lines of compiler messages, search results, file lists and links, as a
// tag jump reads them: every line of the bytes parsed into a jump record (from its start and
// from each blank within it), and the record's launch options made.
#include "fuzzcommon.h"
#include "text/recfield.h"
#include "text/tobj.h"
#include "ui/tagjump.h"

namespace {
// Files the references may name, beside the text's own file.
const std::string& textfile() {
    static std::string f = [] {
        for (const char* name : {"src/a.c", "main.c", "my file.txt", "a.html", "x.c"}) {
            std::string p = fuzz::root() + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            fuzz::file_of(name, reinterpret_cast<const uint8_t*>("x\r\n"), 3);
        }
        return fuzz::root() + "/list.txt";
    }();
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT t = fuzz::text_of(data, size);
    tobj_setstr(t, TP_FILENAME, textfile().c_str());
    text_gotoend(t);
    const char* p = text_cstr(t);
    int64_t len = text_len(t);
    int lines = 0;
    for (int64_t ls = 0; ls < len && lines < 200; lines++) {
        int64_t le = ls;
        while (le < len && p[le] != '\r' && p[le] != '\n') le++;
        int starts = 0;
        for (int64_t at = ls; at <= le && starts < 8; at++) {
            if (at != ls && p[at - 1] != ' ') continue;
            starts++;
            HTEXT rec = rec_new();
            tagjump_parse(t, p + at, p + at, rec);
            text_free(tagjump_options(rec));
            text_free(rec);
            tagjump_parse(t, p + at, p + at, nullptr);
        }
        ls = le + (le + 1 < len && p[le] == '\r' && p[le + 1] == '\n' ? 2 : 1);
    }
    text_free(t);
    return 0;
}
