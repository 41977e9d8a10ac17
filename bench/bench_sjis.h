// The large Japanese Shift-JIS file of the benchmarks against iconv.
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/text.h"

inline std::string bench_read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The vim tutor in Shift-JIS when it is there (mostly Japanese, LF), else the code page's
// characters.
inline std::string bench_sjis_piece() {
    std::string piece = bench_read_file("/usr/share/vim/vim90/tutor/tutor.ja.sjis");
    if (piece.empty()) {
        std::string utf8 = bench_read_file(std::filesystem::path(VV_SOURCE_DIR) / "tests/data/code/cp932.txt");
        HTEXT t = code_decode(utf8.data(), static_cast<int64_t>(utf8.size()), CODE_UTF);
        piece.assign(text_cstr(t), static_cast<size_t>(text_len(t)));
        text_free(t);
    }
    return piece;
}

// That piece repeated to at least `bytes` without keeping the content; the bytes written.
inline size_t bench_sjis_file(const std::filesystem::path& file, size_t bytes) {
    const std::string piece = bench_sjis_piece();
    std::ofstream f(file, std::ios::binary);
    size_t n = 0;
    for (; n < bytes; n += piece.size()) f.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return n;
}

// The peer's command converting the file into out.
inline std::string bench_iconv_cmd(const std::filesystem::path& file, const std::filesystem::path& out) {
    return "iconv -f CP932 -t UTF-8 '" + file.string() + "' > '" + out.string() + "'";
}

// The body of a benchmark of the peer alone: the file converted once per iteration.
inline void bench_iconv_alone(benchmark::State& st, const std::filesystem::path& file, const std::filesystem::path& out,
                              size_t bytes) {
    std::string cmd = bench_iconv_cmd(file, out);
    for (auto _ : st)
        if (std::system(cmd.c_str()) != 0) st.SkipWithError("iconv failed");
    st.SetBytesProcessed(int64_t(st.iterations() * bytes));
}
