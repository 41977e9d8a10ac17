// Completion input: the bytes as a completion file (loaded, prepared and cached, then every
// line's comment part read for directives), and as a candidate list (found, tagged, counted,
// merged and sorted).
#include <cstring>
#include <fstream>
#include <string>

#include "base/id.h"
#include "fuzzcommon.h"
#include "smart/qinfile.h"
#include "smart/qinline.h"
#include "smart/qinsort.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/textstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string path = fuzz::root() + "/cands.txt";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (HTEXT f = qin_file_load(path.c_str())) {
        std::string all = text_string(f);
        for (size_t at = all.find("//"); at != std::string::npos; at = all.find("//", at + 2)) {
            uint32_t kind = 0;
            HTEXT ns = text_new();
            qin_parse_directives(all.c_str() + at, &kind, ns);
            text_free(ns);
        }
        text_free(f);
    }
    qin_file_cache_clear();

    for (bool table : {false, true}) {
        HTEXT t = fuzz::text_of(data, size);
        if (table) text_linetabinit(t);
        // The first line's candidate, looked up from each line, then its tags rewritten.
        std::string first = qin_candidate_of(text_range_string(t, 0, std::max<int64_t>(0, text_eolpos(t, 0))));
        for (int64_t from = 1; from <= 4; from++)
            if (qin_find_word_line(t, first.data(), int64_t(first.size()), 0, from)) {
                qin_set_tag_int(t, id_pack("hit"), -7);
                qin_set_tag_id(t, id_pack("q"), id_pack("org"));
            }
        qin_hit_count(t, first.data(), int64_t(first.size()));
        qin_sort_candidates(t, table ? QIN_SORT_WORDS : QIN_SORT_NONE);
        text_free(t);
    }
    return 0;
}
