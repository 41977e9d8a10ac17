// HTTP GET of a 200 MB file from Debian's Python HTTP server on loopback, through the host's
// mac_http_get, against `curl -s -o /dev/null` fetching the same URL in the same run. Prints the
// usual benchmark table, then the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "bench/bench_ratio.h"
#include "host/http.h"
#include "platform/platform.h"
#include "tests/hostsys/serverfixture.h"
#include "text/text.h"

namespace {

constexpr size_t FILE_BYTES = 200u << 20;

struct Fixture {
    std::filesystem::path folder;
    servertest::Server server;
    std::string url;
    Fixture() {
        chr_init();
        text_poolinit();
        pf::init(pf::Backend::Headless);
        char tmpl[] = "/tmp/vv-httpbench-XXXXXX";
        folder = mkdtemp(tmpl);
        std::string chunk(1 << 20, '\0');
        for (size_t i = 0; i < chunk.size(); i++) chunk[i] = char(i * 2654435761u >> 13);
        std::ofstream out(folder / "big.bin", std::ios::binary);
        for (size_t n = 0; n < FILE_BYTES; n += chunk.size()) out.write(chunk.data(), std::streamsize(chunk.size()));
        out.close();
        if (!server.start({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"}, folder.string()) ||
            !server.waitFor(" (")) {
            std::fprintf(stderr, "http_bench: the Python HTTP server does not start\n");
            std::exit(0);
        }
        url = "http://127.0.0.1:" + std::to_string(server.numberAfter(" port ")) + "/big.bin";
    }
    ~Fixture() {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void get_ours(benchmark::State& st) {
    HTEXT req = rec_new();
    rec_settext(req, HTTP_URL, fx().url.c_str());
    for (auto _ : st) {
        HTEXT body = mac_http_get(req);
        if (!body || size_t(text_len(body)) != FILE_BYTES) st.SkipWithError("wrong body");
        if (body) text_free(body);
    }
    text_free(req);
    st.SetBytesProcessed(int64_t(st.iterations() * FILE_BYTES));
}

void get_curl(benchmark::State& st) {
    std::string cmd = "curl -s -o /dev/null '" + fx().url + "'";
    for (auto _ : st) {
        auto t = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            st.SkipWithError("curl failed");
            break;
        }
        st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    st.SetBytesProcessed(int64_t(st.iterations() * FILE_BYTES));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("get/ours", get_ours)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("get/curl", get_curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("HTTP GET of %zu bytes from %s\n", FILE_BYTES, fx().url.c_str());
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto a = rep.seconds.find("get/ours"), b = rep.seconds.find("get/curl");
    if (a != rep.seconds.end() && b != rep.seconds.end())
        std::printf("\n%-8s %12s %14s %10s\n%-8s %12.1f %14.1f %9.2fx\n", "", "ours (ms)", "curl (ms)", "ratio", "get",
                    a->second * 1e3, b->second * 1e3, a->second / b->second);
    benchmark::Shutdown();
    return 0;
}
