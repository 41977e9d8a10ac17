// An explicit completion request over a 10 MB English document (ASCII texts of /usr/share/doc
// repeated) for a two-letter prefix, against `grep -o -i -E` of the words with that prefix piped
// to `sort -u` over the same file in the same run. Prints the table, then the ratio (our time
// over the pipeline's: below 1 is faster) and both word counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_home.h"
#include "base/id.h"
#include "bench/bench_ratio.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "smart/qincollect.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "smart/qinscan.h"
#include "smart/qinsort.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "co";

struct Doc {
    fs::path home, file;
    std::string bytes;
};

Doc& doc() {
    static Doc d = [] {
        Doc k;
        k.home = bench_temp_home("qincollect");
        std::string base;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator() && base.size() < 2000000; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() == ".gz") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::string s((std::istreambuf_iterator<char>(in)), {});
            bool ascii = !s.empty();
            for (unsigned char c : s)
                if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\t')) ascii = false;
            if (ascii) base += s + "\n";
        }
        while (!base.empty() && k.bytes.size() < 10000000) k.bytes += base;
        k.file = k.home / "doc.txt";
        std::ofstream(k.file, std::ios::binary) << k.bytes;
        return k;
    }();
    return d;
}

size_t g_ours = 0, g_theirs = 0;

void ours(benchmark::State& st) {
    ime_module_init();
    HTEXT t = text_newdoc();
    text_addbytes(t, doc().bytes.data(), int64_t(doc().bytes.size()));
    t->ltattr = 1;
    t->notypeauto = 1;
    text_linetabinit(t);
    for (auto _ : st) {
        auto* r = static_cast<QINREQ*>(std::calloc(1, sizeof(QINREQ)));
        r->list = text_new();
        text_linetabinit(r->list);
        r->text = text_addref(t);
        r->word = strdup(kPrefix);
        r->wordlen = std::strlen(kPrefix);
        r->flags = QRQ_EXPLICIT;
        r->started = GetTickCount();
        qin_collect(r);
        qin_sort_candidates(r->list, QIN_SORT_WORDS);
        size_t n = 0;
        for (const std::string& line : qin_text_lines(r->list)) n += qin_tag_id(line.c_str(), id_pack("type")) == QT_WORD;
        g_ours = n;
        qin_req_free(r);
    }
    text_free(t);
}

void pipeline(benchmark::State& st) {
    const std::string cmd = std::string("LC_ALL=C grep -o -i -E '\\b") + kPrefix + "[A-Za-z0-9_$-]*' '" +
                            doc().file.string() + "' | LC_ALL=C sort -u | wc -l";
    for (auto _ : st) {
        FILE* f = popen(cmd.c_str(), "r");
        char buf[64] = {};
        if (f && std::fgets(buf, sizeof buf, f)) g_theirs = size_t(std::strtoul(buf, nullptr, 10));
        if (f) pclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("document: %zu bytes\n", doc().bytes.size());
    benchmark::RegisterBenchmark("collect/explicit", ours)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("collect/grep-sort", pipeline)->Unit(benchmark::kMillisecond)->Iterations(3);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double a = rep.seconds["collect/explicit"], b = rep.seconds["collect/grep-sort"];
    std::printf("explicit request / grep -o -i -E | sort -u: %7.2f   words: %zu ours, %zu grep\n", b > 0 ? a / b : -1.0,
                g_ours, g_theirs);
    fs::remove_all(doc().home);
    benchmark::Shutdown();
    return 0;
}
