// Macro tests: temporary folders, assembled modules loaded from ".yxp" files, runs by
// exported name, and the trace.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "host/focus.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "pcasm.h"
#include "tests/cp932.h"
#include "ui/window.h"

class MacroTest : public TempConfigTest {
protected:
    int files = 0;

    void SetUp() override {
        TempConfigTest::SetUp();
        win_trace_clear();
        mac_set_key_state(0, 0);
    }
    void TearDown() override {
        prog_cache_clear();
        for (PCMODULE* m = pcmod_first(); m; m = pcmod_first()) {
            m->flags &= ~PCM_RELOCATED;  // a test's module_ondelete has run where it matters
            pcmod_free(m);
        }
        mac_set_key_state(0, 0);
        TempConfigTest::TearDown();
    }

    std::string file(const std::string& name) { return (root / name).string(); }

    // Assembles, saves and loads the source; fails the test when it does not load.
    PCMODULE* load(const std::string& src, std::string name = "") {
        if (name.empty()) {
            name = "m";
            name += std::to_string(++files);
            name += ".yxp";
        }
        std::string err;
        PCMODULE* m = pcasm_load(src, file(name), &err);
        EXPECT_TRUE(m) << err << "\n" << win_trace_contents();
        return m;
    }

    // Runs the exported function with the argument; the status.
    int run(PCMODULE* m, const char* fn, uint64_t arg = 0, uint64_t* out = nullptr) {
        int64_t off = pcasm_export(m, fn);
        EXPECT_GE(off, 0) << fn;
        uint64_t r = 0;
        int st = off < 0 ? 0 : vm_call_view(m, uint32_t(off), arg, &r);
        if (out) *out = r;
        return st;
    }

    // The trace in UTF-8, to compare with the messages as written here.
    std::string trace() { return testcp932::to_utf8(win_trace_contents()); }
    static int count(const std::string& hay, const std::string& needle) {
        int n = 0;
        for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) n++;
        return n;
    }
};
