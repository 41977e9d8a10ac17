// Source analysis of outside bytes: the bytes as a JavaScript, PHP, Java and C# source through
// the four line scanners, and as the ".ana" cache of a source (written current beside it in
// the work folder) through the symbol lookup in its listing and lookup modes, the variable type
// before a member access, and the block commands' section reader.
//
// Layout: 1 byte of mode (bit 0 exact names, bit 1 middle match, bits 2-3 the type-name form),
// then the bytes.
#include <filesystem>
#include <string>

#include "fuzzcommon.h"
#include "smart/ana.h"
#include "text/load.h"
#include "text/textstr.h"

namespace {

volatile uint64_t g_sink;

void scanners(const uint8_t* data, size_t size) {
    static const uint32_t kKinds[] = {ANA_KIND_JS, ANA_KIND_PHP, ANA_KIND_JAVA, ANA_KIND_CS};
    for (uint32_t kind : kKinds) {
        HTEXT t = fuzz::text_of(data, size);
        HTEXT a = ana_scan_kind(t, kind);
        if (!a) abort();  // the line scanners never fail
        const std::string s = text_string(a);
        // Every line the scanners write ends with CR LF.
        if (!s.empty() && (s.size() < 2 || s.compare(s.size() - 2, 2, "\r\n") != 0)) abort();
        g_sink = g_sink + s.size();
        text_free(a);
        text_free(t);
    }
}

void cache(const uint8_t* data, size_t size, int mode) {
    namespace fs = std::filesystem;
    static const std::string src = fuzz::file_of("src.c", reinterpret_cast<const uint8_t*>("x.\r\n"), 4);
    HTEXT doc = text_newdoc();
    text_loadfile(doc, src.c_str(), TL_NOOPEN);
    doc->dockind = ANA_KIND_C;
    doc->midmatch = (mode >> 1) & 1;
    const std::string path = ana_cache_path(doc, ANA_SYMBOLS);
    if (path.empty()) abort();
    {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) abort();
        if (size && fwrite(data, 1, size, f) != size) abort();
        fclose(f);
        fs::last_write_time(path, fs::last_write_time(src) + std::chrono::seconds(1));
    }
    static const char* kTypes[] = {nullptr, "A", "s.m", "x"};
    const char* type = kTypes[(mode >> 2) & 3];
    const uint32_t flags = (mode & 1) ? ANA_WALK_EXACT : 0;
    HTEXT out = text_new();
    ana_lookup_chain(out, doc, type, "a", flags);
    g_sink = g_sink + uint64_t(text_len(out));
    text_free(out);
    intptr_t r = ana_lookup_type(nullptr, doc, "A", "m", flags);
    if (r) text_free(reinterpret_cast<HTEXT>(r));
    HTEXT ana = ana_analyse_file(doc, ANA_SYMBOLS);
    if (ana) {
        g_sink = g_sink + uint64_t(ana_section_has(ana, ".var", "x"));
        text_free(ana);
    }
    text_addbytes(doc, "x.", 2);
    HTEXT v = ana_var_type(doc, text_len(doc));
    if (v) text_free(v);
    text_free(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::cfgdir();
    if (size < 1) return 0;
    scanners(data + 1, size - 1);
    cache(data + 1, size - 1, data[0]);
    return 0;
}
