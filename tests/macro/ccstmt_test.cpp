// The statement compiler, initialisers, the top level and the driver, through whole sources.
#include "tests/macro/ccstmtfixture.h"

namespace {

class StmtTest : public CompileTest {};

TEST_F(StmtTest, Smoke) {
    EXPECT_EQ(main_of("int main(){ int a = 3; return a + 4; }"), 7);
}

}  // namespace
