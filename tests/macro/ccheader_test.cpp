// The shipped macro header: one declaration for each filled slot of the API tables, under its
// number; made into its pre-compiled form, its replay declares the same global table.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "macro/cclex.h"
#include "macro/ccph.h"
#include "macro/ccpre.h"
#include "macro/ccstmt.h"
#include "macro/yxapi.h"
#include "tests/macro/ccstmtfixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path BUILT = fs::path(VV_BINARY_DIR) / "resources";

class HeaderTest : public CompileTest {
protected:
    // The global table after a source in the folder that includes text.h, one line a symbol.
    std::string globals_of(const fs::path& folder) {
        std::string src = (folder / "probe.yxc").string();
        std::ofstream(src) << "int probe;\n";
        cc_init();
        HTEXT t = text_new();
        EXPECT_TRUE(text_loadfile(t, src.c_str(), 0));
        EXPECT_TRUE(cc_open_ph(t));
        cc_predefine(0);
        cc_state.flags |= CCF_QUORC;
        cc_include("text.h", 0);
        EXPECT_EQ(cc_parse_top(), 0) << trace();
        EXPECT_EQ(cc_state.errors, 0);
        std::map<std::string, std::string> rows;
        for (void* head : cc_state.globals->buckets)
            for (auto* s = static_cast<CCSYM*>(head); s; s = s->next) {
                char buf[96];
                snprintf(buf, sizeof buf, "c%d i%u n%d f%x k%d p%d s%u", s->storage, s->import, s->nparams, s->flags,
                         s->type.kind, s->type.ptr, s->type.size);
                rows[std::string(cc_sym_name(s), s->namelen)] = buf;
            }
        cc_free_state();
        std::string out;
        for (const auto& [name, row] : rows) out += name + " " + row + "\n";
        return out;
    }
};

TEST_F(HeaderTest, EveryFilledSlotOnceWithItsNumber) {
    std::string h = slurp((BUILT / "text.h").string());
    ASSERT_FALSE(h.empty());
    std::map<int, int> seen;
    std::regex decl(R"(textapi\((\d+)\) (\w+)\()");
    for (auto it = std::sregex_iterator(h.begin(), h.end(), decl); it != std::sregex_iterator(); ++it)
        seen[std::stoi((*it)[1])]++;
    std::set<int> filled;
    for (int n = 0; n < YXAPI_COUNT; n++)
        if (vm_api_lookup(uint32_t(n))) filled.insert(n);
    for (int n = WINAPI_FIRST; n < WINAPI_FIRST + WINAPI_COUNT; n++)
        if (vm_api_lookup(uint32_t(n))) filled.insert(n);
    std::set<int> declared;
    for (const auto& [n, times] : seen) {
        EXPECT_EQ(times, 1) << n;
        declared.insert(n);
    }
    EXPECT_EQ(declared, filled);
    EXPECT_NE(h.find("int textapi(9013) GetLocalTime(SYSTEMTIME*);"), std::string::npos);
    EXPECT_NE(h.find("typedef struct SYSTEMTIME {"), std::string::npos);
}

TEST_F(HeaderTest, ThePrecompiledFormDeclaresTheSame) {
    fs::path plain = root / "plain", made = root / "made";
    fs::create_directories(plain);
    fs::create_directories(made);
    fs::copy_file(BUILT / "text.h", plain / "text.h");
    fs::copy_file(BUILT / "text.h", made / "text.h");
    win_trace_clear();
    HTEXT t = text_new();
    ASSERT_TRUE(text_loadfile(t, (made / "text.h").string().c_str(), 0));
    EXPECT_FALSE(cc_compile(t, 0));
    text_free(t);
    EXPECT_NE(trace().find("compile OK\n"), std::string::npos) << trace();
    ASSERT_TRUE(fs::exists(made / "textmac.ph")) << trace();
    std::string a = globals_of(plain), b = globals_of(made);
    EXPECT_GT(a.size(), 10000u);
    EXPECT_EQ(a, b);
}

// A source saved anywhere finds the shipped headers.
TEST_F(HeaderTest, MissingHeadersComeFromTheBundle) {
    fs::create_directories(root / "far");
    EXPECT_TRUE(compile("#include <windows.h>\nint main() { SYSTEMTIME st; GetLocalTime(&st); return st.wYear > 2000; }\n",
                        "far/w.yxc"))
        << trace();
    EXPECT_EQ(trace().find("\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"), std::string::npos)
        << trace();  // 見つかりません
}

}  // namespace
