// Compiler-front tests: a source text read through the preprocessor into tokens.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "macro/ccerror.h"
#include "macro/cclex.h"
#include "macro/ccph.h"
#include "macro/ccpre.h"
#include "macro/compile.h"
#include "tests/macro/vmfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

class CcTest : public MacroTest {
protected:
    void SetUp() override {
        MacroTest::SetUp();
        cc_init();
    }
    void TearDown() override {
        cc_free_state();
        MacroTest::TearDown();
    }

    // Opens the source as the input, bound to a file of the name (none for "").
    void open(const std::string& src, const std::string& name = "src.yxc", bool predefine = true) {
        HTEXT t = text_new();
        text_addbytes(t, src.data(), int64_t(src.size()));
        if (!name.empty()) t->filename = strdup(file(name).c_str());
        ASSERT_TRUE(cc_open_ph(t));
        if (predefine) cc_predefine(0);
    }

    // The token spelled back: names, decimal values, strings in quotes, operators.
    static std::string spell(int code) {
        const CCTOKEN& t = cc_state.tok;
        switch (code) {
        case 59: return std::string(t.name, t.namelen);
        case 56: case 57: return std::to_string(t.value);
        case 58: return std::string("\"").append(cc_state.data.c_str() + t.pool).append("\"");
        case CC_TOKEN_FAILED: return "<failed " + std::to_string(t.value) + ">";
        default:
            if (code > 0 && code < 74) return cc_token_names[code];
            return std::string("<").append(std::to_string(code)).append(">");
        }
    }

    // Every token up to "eof" through the token fetch, spelled and blank-separated.
    std::string tokens(const std::string& src, const std::string& name = "src.yxc") {
        open(src, name);
        std::string out;
        for (int i = 0; i < 100000; i++) {
            int c = cc_next_token();
            if (c == 62) break;
            if (!out.empty()) out += ' ';
            out += spell(c);
        }
        return out;
    }
};
