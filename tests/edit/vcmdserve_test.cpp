// The executor's table of commands a feature serves: a row runs its procedure with the id, a
// later row for an id takes the earlier one's place, and an id no row names is not taken.
#include <gtest/gtest.h>

#include "edit/vcmdserve.h"

namespace {

// Ids no command uses, so the rows the binary's features registered stay as they are.
constexpr uint32_t kA = 0xFFFFFF01u, kB = 0xFFFFFF02u, kC = 0xFFFFFF03u, kNone = 0xFFFFFF04u;

uint32_t g_seen = 0;
int first(HVIEW, uint32_t id) {
    g_seen = id;
    return 1;
}
int second(HVIEW, uint32_t id) {
    g_seen = id + 1;
    return 2;
}

TEST(VcmdServe, RowsRunTheirProcedureAndUnnamedIdsAreNotTaken) {
    vcmd_serve({kC, kA, kB}, first);
    vcmd_serve({kB}, second);
    EXPECT_EQ(vcmd_served(nullptr, kA), 1);
    EXPECT_EQ(g_seen, kA);
    EXPECT_EQ(vcmd_served(nullptr, kB), 2) << "the later row";
    EXPECT_EQ(g_seen, kB + 1);
    EXPECT_EQ(vcmd_server(kC), &first);
    g_seen = 0;
    EXPECT_EQ(vcmd_server(kNone), nullptr);
    EXPECT_EQ(vcmd_served(nullptr, kNone), 0);
    EXPECT_EQ(g_seen, 0u) << "no procedure runs";
    // The Markdown rows are in this binary's table like any feature's.
    EXPECT_NE(vcmd_server(25963), nullptr);
}

}  // namespace
