// Paths and URL schemes as file lists, links and received requests name them: the tests
// and parts, joining, normalising and relative forms, the scheme resolution to native
// paths (which must stay inside "qk://" and "qkcfg://") and wildcard matching. The bytes
// are one path, or with a TAB two (path and folder, or name and pattern).
#include "text/path.h"
#include "base/mem.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string s = fuzz::str_of(data, size);
    std::string a = s, b = "qkcfg://x/*.txt";
    if (size_t tab = s.find('\t'); tab != std::string::npos) {
        a = s.substr(0, tab);
        b = s.substr(tab + 1);
    }
    const char* p = a.c_str();
    path_is_empty(p);
    path_is_absolute(p);
    path_has_scheme(p);
    path_is_root(p);
    path_is_unc_root(p);
    path_is_dots(p);
    path_filename(p);
    path_ext(p);
    path_ext_is(p, ".txt");
    path_compare(p, b.c_str());
    path_ncmp_sep(p, b.c_str(), a.size());
    path_prefix_match(p, b.c_str(), b.size());
    int len = 0;
    path_virtual_id(p, &len);
    path_classify(p, &len);
    path_wildmatch(p, b.c_str());
    path_wildmatch_list(p, b.c_str());
    path_match(p, b.c_str());

    HTEXT t = text_newstr(p);
    path_normalize(t);
    path_end_sep(t, 0);
    path_join(t, b.c_str());
    path_parent(t);
    path_set_ext(t, ".bak");
    path_add_ext(t, b.c_str());
    path_fix_root(t);
    path_set_root(t);
    text_free(t);

    text_free(path_relative(p, b.c_str()));
    text_free(path_relative(b.c_str(), p));
    text_free(path_resolve(p));
    uint16_t* native = path_to_native(p);
    // A name under the configuration scheme resolves inside the configuration folder.
    if (native && a.rfind("qkcfg://", 0) == 0) {
        const std::string& cfg = fuzz::cfgdir();
        for (size_t i = 0; i + 1 < cfg.size(); i++)
            if (native[i] != static_cast<unsigned char>(cfg[i])) abort();
    }
    mem_free(native);
    mem_free(path_to_native_room(p, 8));
    std::string copy = a;
    path_to_slashes(copy.data());
    return 0;
}
