// Background counting of a 100 MB Japanese text until every line has its counters, against
// a text_chrlen walk over the same bytes in the same run. Prints both times and the ratio.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "text/linetab.h"
#include "text/stylecount.h"
#include "text/text.h"
#include "text/textchr.h"

namespace {

constexpr size_t TEXT_BYTES = 100u << 20;

// Lines of hiragana, katakana, kanji, punctuation and some ASCII, 0 to 160 bytes, LF ends.
std::string make_content(size_t bytes) {
    const char* const pieces[] = {"\x82\xA0", "\x82\xA2", "\x82\xF1", "\x83\x41", "\x83\x93", "\x88\x9F",
                                  "\x8A\xBF", "\x93\xFA", "\x96\x7B", "\x81\x41", "\x81\x42", "\x81\x40",
                                  "a",        "Z",        "1",        " ",        "\xB1"};
    std::mt19937_64 rng(60);
    std::string s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        size_t n = rng() % 161;
        for (size_t k = 0; k < n;) {
            const char* p = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            s += p;
            k += strlen(p);
        }
        s += "\n";
    }
    return s;
}

}  // namespace

int main() {
    chr_init();
    text_poolinit();
    const std::string content = make_content(TEXT_BYTES);
    HTEXT t = text_newbigdoc();
    text_insert(t, content.data(), TI_BYTES | uint32_t(content.size()));
    text_cstr(t);
    for (int i = 0; i < 7; i++) t->weights[i] = uint8_t(i == 1 || i == 6 ? 2 : 1);

    std::vector<double> walks, counts;
    uint64_t chars = 0, steps = 0;
    for (int round = 0; round < 3; round++) {
        walks.push_back(bench_seconds([&] {
            const char* p = text_cstr(t);
            const char* e = p + text_len(t);
            uint64_t n = 0;
            while (p < e) {
                p += std::max(1, text_chrlen(p));
                n++;
            }
            chars = n;
        }));
        text_droplinetab(t);
        t->ltext = 1;
        text_linetabinit(t);
        counts.push_back(bench_seconds([&] {
            steps = 0;
            while (style_count_some(t)) steps++;
        }));
    }
    STATTOTALS s{};
    text_linenumof(t, text_len(t));
    const int complete = style_count_lines(&s, t, 1, text_linetabcount(t));
    const double w = bench_median(walks), c = bench_median(counts);
    std::printf("text: %zu bytes, %llu characters, %lld lines, %llu background steps, totals %s (%u characters)\n",
                content.size(), static_cast<unsigned long long>(chars), static_cast<long long>(text_linetabcount(t)),
                static_cast<unsigned long long>(steps), complete ? "complete" : "INCOMPLETE", s.chars);
    std::printf("text_chrlen walk   %8.3f s\nbackground count   %8.3f s\nratio count/walk   %8.2f\n", w, c, c / w);
    text_free(t);
    return complete ? 0 : 1;
}
