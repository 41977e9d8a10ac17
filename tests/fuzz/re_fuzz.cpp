// Regular expressions as a user types them: the input is a pattern, a NUL and a subject. The
// pattern is compiled with and without ignore case and byte mode, under both step budgets,
// and searched forward and backward over the subject; then the tags, a recompilation in
// place, a copy and the replacement numbering (the subject as its spec) are read. Every start
// may cost a whole budget: the subject is cut to 16 bytes under the small one and to 2 under
// the large one (for one of the four compilations), so one input stays inside the timeout.
#include <cstring>
#include <string>

#include "fuzzcommon.h"
#include "markup/re.h"

namespace {

// The search's flags from the subject's first byte, so every flag is reached.
uint32_t flags_of(const std::string& subj) {
    unsigned b = subj.empty() ? 0 : static_cast<unsigned char>(subj[0]);
    return (b & 0x0F) | ((b & 0x10) ? uint32_t{RE_ANCHORED} : 0u);
}

void read_tags(REGEX* re) {
    int n = re_tag_count(re);
    for (int t = -1; t <= n; t++) {
        int64_t len = 0;
        const char* a = re_get_tag(re, t, &len, 0);
        if (a) (void)strlen(a);
        re_get_tag(re, t, &len, 1);
    }
    int64_t len = 0;
    re_get_tag(re, RE_LASTTAG, &len, 0);
    re_anchored(re);
}

void search_both(REGEX* re, const std::string& subj, size_t cap) {
    std::string s = subj.substr(0, cap);
    uint32_t f = flags_of(s);
    for (uint32_t dir : {0u, uint32_t{RE_BACKWARD}}) {
        int64_t len = 0;
        const char* at = re_search(re, s.data(), static_cast<int64_t>(s.size()), f | dir, &len);
        if (at && (at < s.data() || at + len > s.data() + s.size())) abort();
        read_tags(re);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t nul = all.find('\0');
    std::string pattern = all.substr(0, nul);
    std::string subj = nul == std::string::npos ? std::string() : all.substr(nul + 1);
    int large = static_cast<int>(pattern.size() % 4);
    for (uint32_t nocase : {0u, uint32_t{RE_NOCASE}}) {
        for (uint32_t bytes : {0u, uint32_t{RE_BYTES}}) {
            int combo = (nocase ? 2 : 0) + (bytes ? 1 : 0);
            for (uint32_t small : {uint32_t{RE_SMALL}, 0u}) {
                if (!small && combo != large) continue;
                REGEX* re = re_new(pattern.c_str(), nocase, bytes, small);
                if (!re) continue;
                search_both(re, subj, small ? 16 : 2);
                // The same pattern takes only the new flags; a copy keeps the small budget.
                re_update(re, pattern.c_str(), nocase, bytes ^ RE_NOTEOL);
                if (small && combo == large) {
                    REGEX* copy = re_copy(re, 1);
                    if (copy) search_both(copy, subj, 16);
                    re_free(copy);
                }
                re_number_reset(re);
                for (int i = 0; i < 3; i++) re_number_next(re, subj.c_str());
                if (const char* fmt = re_number_format(re)) (void)strlen(fmt);
                re_free(re);
            }
        }
    }
    // Stepping over the subject as the matcher reads it, both ways.
    const char* p = subj.data();
    const char* end = p + subj.size();
    for (uint32_t f : {0u, uint32_t{RE_BYTES}}) {
        for (const char* q = p; q < end;) {
            int n = re_char_len(q, end, f);
            if (n < 1) abort();
            q += n;
        }
        for (const char* q = end; q && q > p;) {
            const char* r = re_prev_char(q, p, end, f);
            if (r && (r >= q || r < p)) abort();
            q = r;
        }
    }
    return 0;
}
