// The corpus of macro sources: each is compiled by the program manager and run; what it
// prints must equal what the C compiler's build of the same text prints (with a prelude for
// the types and the output function), or, for the language's own forms, the output written
// beside it. Every module passes the module check and runs the same after a save and reload.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/macro/ccstmtfixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path CORPUS = fs::path(VV_TEST_DATA).parent_path() / "macro" / "corpus";

// What the C compiler's program prints, or "" with *ok false when there is no compiler.
std::string c_output(const fs::path& src, const fs::path& work, bool* ok) {
    fs::path exe = work / (src.stem().string() + ".gcc");
    std::string cmd = "gcc -w -fwrapv -x c -include '" + (CORPUS / "prelude.h").string() + "' '" + src.string() +
                      "' -o '" + exe.string() + "' 2>&1";
    *ok = std::system(cmd.c_str()) == 0;
    if (!*ok) return "";
    std::string out;
    if (FILE* p = popen(("'" + exe.string() + "'").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        *ok = pclose(p) == 0;
    }
    return out;
}

class CorpusTest : public CompileTest {
protected:
    // main() of the module; its trace.
    std::string run_main(PCMODULE* m) {
        win_trace_clear();
        int64_t off = pcasm_export(m, "main");
        uint64_t r = 0;
        EXPECT_TRUE(off >= 0 && vm_call(m, uint32_t(off), &r)) << trace();
        // "\n" in a macro string is a line end: CR LF.
        // The lines of a compile that an import starts are left out.
        std::string t = testcp932::to_utf8(win_trace_contents()), out;
        for (size_t at = 0; at < t.size();) {
            size_t e = t.find('\n', at);
            std::string line = t.substr(at, e == std::string::npos ? std::string::npos : e + 1 - at);
            at = e == std::string::npos ? t.size() : e + 1;
            if (line.size() >= 2 && line[line.size() - 2] == '\r') line.erase(line.size() - 2, 1);
            if (line == "-compile-\n" || line.rfind("file: ", 0) == 0 || line == "compile OK\n") continue;
            out += line;
        }
        return out;
    }
};

TEST_F(CorpusTest, EverySourceRunsAsExpected) {
    int sources = 0;
    for (const auto& e : fs::directory_iterator(CORPUS)) {
        if (e.path().extension() != ".yxc") continue;
        fs::copy_file(e.path(), root / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(CORPUS)) {
        const fs::path& src = e.path();
        if (src.extension() != ".yxc" || src.stem().string().rfind("lib_", 0) == 0) continue;
        SCOPED_TRACE(src.filename().string());
        sources++;
        std::string expect;
        fs::path hand = src;
        hand.replace_extension(".expect");
        if (fs::exists(hand)) {
            expect = slurp(hand.string());
        } else {
            bool ok;
            expect = c_output(src, root, &ok);
            if (!ok) GTEST_SKIP() << "no C compiler";
        }
        std::string path = (root / src.filename()).string();
        win_trace_clear();
        PCMODULE* m = prog_load(path.c_str(), 0);
        ASSERT_TRUE(m) << trace();
        EXPECT_EQ(run_main(m), expect);

        // The unrelocated module passes the check, and the saved file runs the same.
        HTEXT t = text_new();
        ASSERT_TRUE(text_loadfile(t, path.c_str(), 0));
        PCMODULE* raw = cc_compile(t, 1);
        text_free(t);
        ASSERT_TRUE(raw) << trace();
        EXPECT_TRUE(pcmod_verify(raw)) << trace();
        std::string yxp = (root / src.stem()).string() + ".yxp";
        ASSERT_TRUE(pcmod_save(raw, yxp.c_str()));
        pcmod_free(raw);
        PCMODULE* again = prog_load(path.c_str(), 0);
        ASSERT_TRUE(again) << trace();
        EXPECT_NE(again, m);
        EXPECT_EQ(run_main(again), expect);
    }
    EXPECT_GE(sources, 6);
}

}  // namespace
