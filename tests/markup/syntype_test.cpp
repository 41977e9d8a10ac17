// Record identifiers of the built-in colour-rule sets by language.
#include <gtest/gtest.h>

#include "markup/syntype.h"

namespace {

TEST(SynTypeTest, ThreeLanguagesKeepTheirOwnIdentifiers) {
    struct CASE {
        uint32_t language;
        RECID id;
    };
    const CASE cases[] = {
        {3, {0x781B7224u, 0x220CD18Du, 0x827E5D59u, 0x85FE57C2u}},
        {0, {0x781B7224u, 0x220CD18Eu, 0x827E5E24u, 0x85FE57C2u}},
        {18344, {0x781B7224u, 0x220CD18Fu, 0x827E5EFEu, 0x85FE57C2u}},
        {468649, {0x781B7224u, 0x0AAF8702u, 0x23481379u, 468649u}},
        {0xFFFFFFFFu, {0x781B7224u, 0x0AAF8702u, 0x23481379u, 0xFFFFFFFFu}},
    };
    for (const CASE& c : cases) {
        RECID got{};
        EXPECT_EQ(syn_type_id(&got, c.language), &got);
        EXPECT_EQ(rec_idcmp(&got, &c.id), 0) << c.language;
    }
    EXPECT_EQ(syn_type_id(nullptr, 3), nullptr);
}

}  // namespace
