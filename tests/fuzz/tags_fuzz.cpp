// Inline tags of tagged texts as a loaded document holds them: the first byte picks the
// notation (and the syntax kind of the text), the rest is the text; every line is scanned
// the way the layout walks it, over each accepted tag by its length, and every position
// is also recognised on its own with an attribute record.
#include "text/recfield.h"
#include "fuzzcommon.h"
#include "markup/styletype.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/textchr.h"

namespace {
struct Note {
    uint32_t notation, flags;
};
constexpr uint32_t F0 = 1, F1 = 2, F2 = 4, F3 = 8, F4 = 16;
constexpr uint32_t syntax(uint32_t n) { return n << STYLEF_SYNTAX_SHIFT; }
const Note kNotes[] = {{854, F0},       {86893561, F1 | F2 | F3}, {514929, F3 | F4}, {17736644, F3},
                       {22451, F0 | F1 | F2 | F3}, {1093180, 0}, {1, syntax(1)}, {2, syntax(2)},
                       {3, syntax(3)},  {26400, syntax(3)}};
constexpr int kNotes_n = sizeof kNotes / sizeof kNotes[0];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static bool once = (style_ext_lists_set(nullptr, ".png .jpg .gif"), true);
    (void)once;
    if (size == 0) return 0;
    const Note& n = kNotes[data[0] % kNotes_n];
    HTEXT t = fuzz::text_of(data + 1, size - 1);
    TEXTSTYLE s{};
    s.notation = n.notation;
    s.flags = n.flags;
    t->style = style_copy(&s);
    t->dockind = static_cast<uint8_t>(data[0] / kNotes_n % 4);
    text_gotoend(t);
    const char* p = text_cstr(t);
    int64_t len = text_len(t);
    HTEXT attrs = rec_new();
    for (int64_t ls = 0; ls < len;) {
        int64_t le = ls;
        while (le < len && p[le] != '\r' && p[le] != '\n') le++;
        tag_scan_to(t, nullptr);
        for (int64_t q = ls; q < le;) {
            int64_t k = 0;
            uint32_t kind = tag_scan(t, p + q, &k);
            int64_t m = 0;
            tag_recognise_text(t, p + q, &m, attrs);
            tag_at(t, p + q, &m);
            int64_t step = text_chrlen(p + q);
            q += (kind && k > 0) ? k : (step > 0 ? step : 1);
        }
        ls = le + (le + 1 < len && p[le] == '\r' && p[le + 1] == '\n' ? 2 : 1);
    }
    text_free(attrs);
    text_free(t);
    return 0;
}
