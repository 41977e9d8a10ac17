// The idle analysis of distinct Japanese paragraphs from the man pages of manpages-ja (up to
// 10 MB; the size is printed): time per MB, as the ratio to libmecab's mecab_sparse_tostr over
// the same paragraphs in UTF-8 in the same run; and the second opening, restored from the word
// cache written when the first was closed, as the ratio to the first.
#include <iconv.h>
#include <mecab.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "ime/ime.h"
#include "ime/imedic.h"
#include "ime/imeidle.h"
#include "ime/wcache.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kGoal = 10u << 20;

std::string gunzip(const fs::path& p) {
    std::string out;
    gzFile f = gzopen(p.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    gzclose(f);
    return out;
}

bool japanese(const std::string& s) {
    for (size_t i = 0; i + 2 < s.size(); i++)
        if (uint8_t(s[i]) == 0xE3 || (uint8_t(s[i]) >= 0xE4 && uint8_t(s[i]) <= 0xE9)) return true;
    return false;
}

// The paragraph in the internal code; empty when it does not convert.
std::string to_internal(iconv_t cd, const std::string& u8) {
    std::string out(u8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(u8.data());
    size_t inleft = u8.size(), outleft = out.size();
    char* o = out.data();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inleft, &o, &outleft) == size_t(-1)) return {};
    out.resize(out.size() - outleft);
    return out;
}

// Opens the document, runs idle passes until every paragraph is analysed, closes it (saving the
// word cache); the seconds taken.
double open_and_idle(const std::string& bytes, const std::string& path) {
    return bench_seconds([&] {
        HTEXT t = text_newbigdoc();
        text_addbytes(t, bytes.data(), int64_t(bytes.size()));
        text_rewind(t);
        tobj_setstr(t, TP_FILENAME, path.c_str());
        t->ltattr = 1;
        text_linetabinit(t);
        auto* v = static_cast<tagDIZARO*>(calloc(1, sizeof(tagDIZARO)));
        v->text = t;
        int64_t last = text_linecount(t) - 1;  // the empty line after the last line end has no record
        for (int pass = 0; pass < 100000; pass++) {
            ime_idle_analysis(v);
            LINEREC* r = text_linerec(t, last, 1);
            LINEANA* a = r ? text_linerec_attr(t, r) : nullptr;
            if (!a || (a->state & LINEANA_STATE)) break;
        }
        wcache_save(t);
        ime_text_detach(t);
        free(v);
        text_free(t);
    });
}

}  // namespace

int main() {
    fs::path root = bench_temp_home("imeidle");
    if (!fs::exists(fs::path(VV_DIC_DIR) / "dic1a.ime")) {
        std::fprintf(stderr, "imeidle_bench: the dictionaries are missing (target vv_dics)\n");
        return 1;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::vector<std::string> u8paras;
    std::string doc;
    std::set<std::string> seen;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator("/usr/share/man/ja", ec)) {
        if (doc.size() >= kGoal) break;
        if (e.path().extension() != ".gz") continue;
        std::string all = gunzip(e.path());
        size_t at = 0;
        while (at < all.size() && doc.size() < kGoal) {
            size_t nl = all.find('\n', at);
            std::string line = all.substr(at, (nl == std::string::npos ? all.size() : nl) - at);
            at = nl == std::string::npos ? all.size() : nl + 1;
            if (line.empty() || line[0] == '.' || line[0] == '\'' || !japanese(line) || !seen.insert(line).second) continue;
            std::string s = to_internal(cd, line);
            if (s.empty() || s.size() > 4000) continue;
            u8paras.push_back(line);
            doc += s + "\n";
        }
    }
    iconv_close(cd);
    if (doc.empty()) {
        std::fprintf(stderr, "imeidle_bench: no Japanese man pages (manpages-ja)\n");
        return 1;
    }
    pf::headless()->setResources(VV_DIC_DIR);
    path_cleanup();
    ime_module_init();
    ime_dic_preload();
    if (!ime_dic_main()) {
        std::fprintf(stderr, "imeidle_bench: the main dictionary does not load\n");
        return 1;
    }
    const double mb = double(doc.size()) / (1 << 20);
    const std::string path = (root / "a.txt").string();
    std::ofstream(path, std::ios::binary) << doc;

    mecab_t* mc = mecab_new2("");
    double mecab = 0;
    if (mc) {
        mecab = bench_seconds([&] {
            for (const std::string& p : u8paras) mecab_sparse_tostr(mc, p.c_str());
        });
        mecab_destroy(mc);
    }
    const double first = open_and_idle(doc, path);
    const double second = open_and_idle(doc, path);
    std::printf("paragraphs %zu, %.2f MB in the internal code%s\n", u8paras.size(), mb,
                doc.size() < kGoal ? " (all the man pages hold)" : "");
    std::printf("idle analysis, first     %8.3f s/MB\n", first / mb);
    std::printf("restored from the cache  %8.3f s/MB\n", second / mb);
    if (mecab > 0) {
        std::printf("mecab_sparse_tostr       %8.3f s/MB\n", mecab / mb);
        std::printf("ratio first/mecab        %8.2f\n", first / mecab);
    }
    std::printf("ratio second/first       %8.2f\n", second / first);
    fs::remove_all(root);
    return 0;
}
