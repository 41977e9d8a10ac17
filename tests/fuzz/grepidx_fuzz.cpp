// Character indexes as a search finds them beside a file: the bytes are the ".idx" of a small
// fixture, loaded (or refused and rebuilt) and its heading records read; the same bytes are
// then a search string whose query is built in both modes and tested against the fixture.
//
// Layout: 1 byte of mode, then the bytes. Mode bit 0 stamps the fixture's own size field,
// time and size over the header, bit 1 makes the record count fit the length, so that the
// records themselves are reached.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "text/winfile.h"
#include "text/fileutil.h"
#include "text/workdir.h"
#include "fuzzcommon.h"
#include "search/grepidx.h"
#include "text/load.h"
#include "text/search.h"
#include "text/textstr.h"

namespace fs = std::filesystem;

namespace {

volatile uint64_t g_sink;

const std::string& fixture() {
    static std::string f = [] {
        fs::path d = fs::path(fuzz::root()) / "docs";
        fs::create_directories(d);
        fs::path p = d / "a.md";
        FILE* o = fopen(p.c_str(), "wb");
        fputs("# Alpha\nbody text 123\n## Beta\n\x93\xFA\x96\x7B\n", o);
        fclose(o);
        return p.string();
    }();
    return f;
}

const std::string& index_file() {
    static std::string ip = [] {
        HTEXT doc = text_new();
        text_loadfile(doc, fixture().c_str(), TL_NOOPEN);
        HTEXT f = getworkfolder(doc, WORKDIR_ID, 0);
        std::string s = f ? text_string(f) : std::string();
        text_free(f);
        text_free(doc);
        if (s.empty()) abort();
        return s + "a.md.idx";
    }();
    return ip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::cfgdir();
    if (!size) return 0;
    const uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    FINDDATA fd;
    if (!file_stat(fixture().c_str(), &fd)) abort();
    if ((mode & 1) && bytes.size() >= 20) {
        const uint32_t head[5] = {GIDX_HEADERSIZE, fd.ftLastWriteTime.dwLowDateTime, fd.ftLastWriteTime.dwHighDateTime,
                                  fd.nFileSizeLow, fd.nFileSizeHigh};
        memcpy(bytes.data(), head, sizeof head);
    }
    if ((mode & 2) && bytes.size() >= GIDX_WRITTEN) {
        const uint32_t count = uint32_t((bytes.size() - GIDX_WRITTEN) / sizeof(GREPIDXHEAD));
        memcpy(bytes.data() + 7308, &count, 4);
    }
    FILE* o = fopen(index_file().c_str(), "wb");
    if (!o) abort();
    fwrite(bytes.data(), 1, bytes.size(), o);
    fclose(o);

    HTEXT idx = grepidx_new();
    if (grepidx_load(idx, fixture().c_str())) {
        int n = 0;
        const GREPIDXHEAD* h = grepidx_headings(idx, &n);
        for (int i = 0; i < n; i++) g_sink = g_sink + uint64_t(h[i].pos) + h[i].start + h[i].len + uint32_t(h[i].para);
        // Whatever was loaded or rebuilt, the file on disk is a whole index.
        struct stat st;
        if (stat(index_file().c_str(), &st) == 0 && (st.st_size < GIDX_WRITTEN || (st.st_size - GIDX_WRITTEN) % 24)) abort();
    }
    const std::string s = fuzz::str_of(data + 1, size - 1);
    int32_t tests[GIDX_TESTS];
    for (int regex : {0, 1}) {
        grepidx_query(s.c_str(), tests, regex);
        for (int32_t t : tests) g_sink = g_sink + uint32_t(t);
        SEARCHPAT* sp = text_patnew(nullptr, s.c_str(), regex ? SRCH_REGEX : 0);
        grepidx_setquery(idx, sp);
        g_sink = g_sink + uint32_t(grepidx_test(idx, fixture().c_str()));
        text_patfree(sp);
    }
    text_free(idx);
    return 0;
}
