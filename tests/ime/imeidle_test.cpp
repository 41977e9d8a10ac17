// The idle pass: a normal pass analyses and stores every paragraph; the first pass of a view in
// input-method mode only restores from the cache, and later passes analyse what is left.
#include "ime/imeidle.h"

#include <gtest/gtest.h>

#include <string>

#include "ime/ime.h"
#include "ime/wcache.h"
#include "tests/view/layoutfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "view/dizaro.h"

using namespace layouttest;

namespace {

class ImeIdleTest : public LayoutTest {};

TEST_F(ImeIdleTest, CachePassThenNormalPasses) {
    std::string bytes;
    for (int i = 0; i < 200; i++) bytes += (i % 10 == 9) ? "ab\n" : "paragraph " + std::to_string(i) + " text\n";
    HVIEW v = view(bytes);
    HTEXT t = v->text;
    t->ltattr = 1;
    text_linetabinit(t);
    auto states = [&](int want) {
        int n = 0;
        for (int64_t p = 1; p <= 200; p++)
            if ((text_linerec_attr(t, text_linerec(t, p, 1))->state & LINEANA_STATE) == want) n++;
        return n;
    };
    // A normal pass stops 20 ms after real work: passes until every paragraph is done.
    auto passes = [&] {
        for (int i = 0; i < 1000 && states(0); i++) ime_idle_analysis(v);
    };
    v->imemode = 0;
    passes();
    EXPECT_EQ(states(0), 0);
    WCACHE* c = wcache_get(t, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->recs.size(), 180u);  // the 3-byte paragraphs have no key

    text_linetab_freeattrs(t, 1, 200);
    v->imemode = 1;
    ime_idle_analysis(v);  // the cache pass runs to the end and only restores
    EXPECT_EQ(states(0), 20);
    passes();  // normal passes
    EXPECT_EQ(states(0), 0);
    v->imemode = 0;
    ime_text_detach(t);
}

}  // namespace
