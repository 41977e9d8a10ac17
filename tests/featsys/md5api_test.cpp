// MD5 and HMAC-MD5 through the macro API's slots, as a macro program calls them.
#include "mail/md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "macro/yxapi.h"

namespace {

TEST(Md5, MacroApiSlots) {
    const char* s = "what do ya want for nothing?";
    char out[33] = {};
    uint64_t a[2] = {uint64_t(uintptr_t(s)), uint64_t(uintptr_t(out))};
    VMAPIFN f548 = vm_api_lookup(548);
    ASSERT_TRUE(f548);
    EXPECT_EQ(f548(a, 2), int64_t(uintptr_t(out)));
    EXPECT_STREQ(out, "d03cb659cbf9192dcd066272249f8412");
    uint8_t mac[16];
    const char* key = "Jefe";
    uint64_t b[5] = {uint64_t(uintptr_t(s)), uint64_t(std::strlen(s)), uint64_t(uintptr_t(key)), 4,
                     uint64_t(uintptr_t(mac))};
    ASSERT_TRUE(vm_api_lookup(547));
    vm_api_lookup(547)(b, 5);
    uint64_t c[2] = {uint64_t(uintptr_t(mac)), uint64_t(uintptr_t(out))};
    ASSERT_TRUE(vm_api_lookup(546));
    vm_api_lookup(546)(c, 2);
    EXPECT_STREQ(out, "750c783e6ab0b503eaa86e310a5db738");
}

}  // namespace
