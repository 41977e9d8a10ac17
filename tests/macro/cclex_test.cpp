#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "macro/pcode.h"
#include "tests/macro/ccfixture.h"

namespace {

struct LexCase {
    const char* src;
    int code;
    int64_t value;
    const char* rest;  // the next token's spelling, or "" for eof
};

class CcLex : public CcTest {
protected:
    int first(const std::string& src) {
        open(src, "src.yxc", false);
        return cc_scan();
    }
};

TEST_F(CcLex, TokensCodesAndValues) {
    const LexCase cases[] = {
        {"010", 56, 10, ""}, {"0x1F", 57, 31, ""}, {"7u", 57, 7, ""}, {"7UL", 57, 7, ""}, {"7L", 56, 7, ""},
        {"'ab'", 57, 'a', "b"}, {"'a", 57, 'a', ""}, {"'\\n'", 57, 0x0D0A, ""}, {"'\\0'", 57, 0, ""},
        {"'\\x41'", 57, 0x41, ""}, {"'\\\\'", 57, 92, ""}, {"'\\c'", 57, 0x0D0A, ""}, {"'\\s'", 57, 32, ""},
        {"'\x88\x9F'", 57, 0x889F, ""}, {"'\x80\x41\x41'", 57, 63, ""}, {"L'\x88\x9F'", 57, 0x4E9C, ""},
        {"<<=", 42, 0, ""}, {">>=x", 41, 0, "x"}, {"->", 6, 0, ""}, {"|=", 45, 0, ""}, {"||", 32, 0, ""},
        {"::", 34, 0, ":"}, {"@", 47, 0, ""}, {"\x88\x9F", 47, 0, "end"}, {"a/**/b", 59, 0, "b"},
        {"a/* /* */b", 59, 0, "b"}, {"a// c\nb", 59, 0, "b"}, {"\x1A" "x", 62, 0, ""},
    };
    for (const LexCase& c : cases) {
        cc_init();
        int code = first(c.src);
        EXPECT_EQ(code, c.code) << c.src;
        if (code == 56 || code == 57) {
            EXPECT_EQ(cc_state.tok.value, c.value) << c.src;
        }
        int next = cc_scan();
        std::string rest = next == 62 ? "" : spell(next);
        EXPECT_EQ(rest, c.rest) << c.src;
    }
}

TEST_F(CcLex, FloatsStringsAndWideLiteralsInTheDataSegment) {
    struct { const char* src; double d; } floats[] = {{"1.5", 1.5}, {"1e3", 1000}, {"2d5", 2.0}};
    for (auto& f : floats) {
        cc_init();
        ASSERT_EQ(first(f.src), 76) << f.src;
        double d;
        memcpy(&d, cc_state.data.data() + cc_state.tok.pool, 8);
        EXPECT_EQ(d, f.d) << f.src;
        EXPECT_EQ(cc_scan(), 62) << "digits after d are consumed";
    }
    struct { const char* src; const char* pragma; std::string bytes; int code; } strs[] = {
        {"\"a\\nb\"", "", std::string("a\r\nb\0", 5), 58},
        {"\"a\\nb\"", "#pragma \\n=0x0A\n", std::string("a\nb\0", 4), 58},
        {"\\\"C:\\dir\\file\"", "", std::string("C:\\dir\\file\0", 12), 58},
        {"\\\\\"\nline1\nx\"", "", std::string("line1\nx\0", 8), 58},
        {"\"a\\\nb\"", "", std::string("ab\0", 3), 58},
        {"\"\x88\x9F\\x41\"", "", std::string("\x88\x9F" "A\0", 4), 58},
    };
    for (auto& s : strs) {
        cc_init();
        open(std::string(s.pragma) + s.src);
        ASSERT_EQ(cc_next_token(), s.code) << s.src;
        EXPECT_EQ(cc_state.data.substr(cc_state.tok.pool), s.bytes) << s.src;
    }
    cc_init();
    cc_state.data = "x";  // odd length before the literal
    ASSERT_EQ(first("L\"\x88\x9F\""), 75);
    EXPECT_EQ(cc_state.tok.pool, 2u) << "wide text at an even position";
    EXPECT_EQ(cc_state.data.substr(2), std::string("\x9C\x4E\0\0", 4));
}

TEST_F(CcLex, ExtensionsOffRawStringsReport75AndReadOrdinary) {
    open("#pragma yxc-\n\\\"a\\tb\"");
    ASSERT_EQ(cc_next_token(), 58);
    EXPECT_EQ(cc_state.data.substr(cc_state.tok.pool), std::string("a\tb\0", 4));
    EXPECT_NE(trace().find("(2): macro-error[75] "), std::string::npos) << trace();
}

TEST_F(CcLex, IdentifierLimitAndUnterminatedString) {
    std::string n63(63, 'a'), n64(64, 'b');
    EXPECT_EQ(tokens(n63), n63);
    EXPECT_EQ(trace(), "");
    cc_init();
    EXPECT_EQ(tokens(n64), std::string(63, 'b') + " b");
    EXPECT_NE(trace().find("macro-error[20]"), std::string::npos);
    win_trace_clear();
    cc_init();
    EXPECT_EQ(tokens("x \"abc\ny"), "x \"\" y");
    EXPECT_EQ(trace(), file("src.yxc") + "(1): 対応する\"がありません\n");
    cc_init();
    win_trace_clear();
    open("\\\\\"never closed");
    EXPECT_EQ(cc_next_token(), 58) << "a raw block string ends at the input's end";
    EXPECT_EQ(cc_next_token(), 62);
}

TEST_F(CcLex, LineRecordsAndLineMode) {
    open("a\n\nb\nc", "src.yxc", false);
    while (cc_scan() != 62) {}
    std::string want;
    for (int line : {2, 3, 4}) {
        want += char(OP_LINE);
        want.append(reinterpret_cast<const char*>(&line), 4);
    }
    EXPECT_EQ(cc_state.code, want);
    cc_init();
    open("a\nb", "src.yxc", false);
    cc_state.flags |= CCF_LINEMODE;
    EXPECT_EQ(cc_scan(), 59);
    EXPECT_EQ(cc_scan(), 66);
    EXPECT_EQ(cc_scan(), 66) << "the line feed stays until line mode ends";
    cc_state.flags &= ~CCF_LINEMODE;
    EXPECT_EQ(cc_scan(), 59);
    EXPECT_EQ(cc_state.tok.name, std::string("b"));
}

TEST_F(CcLex, DescriptionCaptureTakesTheFirstComment) {
    open("// \t first\r\n// second\nx", "src.yxc", false);
    strcpy(cc_state.descfn, "cmd");
    cc_state.desccount = 1;
    while (cc_scan() != 62) {}
    EXPECT_EQ(text_string(cc_state.descriptions), "cmd\tfirst\r\n");
}

// ---- diagnostics ----

TEST_F(CcLex, DiagnosticLines) {
    EXPECT_EQ(testcp932::to_utf8(cc_error_text(25)), "'.','->'の左辺が国｢体ではありません");
    EXPECT_EQ(uint8_t(cc_error_text(25)[18]), 0xA2) << "the stored damaged byte";
    EXPECT_STREQ(cc_error_text(70), "");
    open("a\nb\n", "my dir/s.yxc");
    cc_scan();
    cc_scan();
    strcpy(cc_state.errname, "count");
    cc_error(16);
    EXPECT_EQ(trace(), "\"" + file("my dir/s.yxc") + "\"(2): error[16] 名前の定義が重複しています : count\n");
    win_trace_clear();
    cc_state.errname[0] = 0;
    cc_warning(16);
    EXPECT_EQ(trace(), "\"" + file("my dir/s.yxc") + "\"(2): warning[16] 名前の定義が重複しています\n");
    win_trace_clear();
    cc_macro_error(94);
    EXPECT_EQ(cc_state.errors, 0) << "macro errors are not counted";
    EXPECT_NE(trace().find("macro-error[94] \n"), std::string::npos);
}

TEST_F(CcLex, PositionInAPreCompiledHeaderIsAByteOffset) {
    std::string ph = std::string("quorc-ph1 ") + char(59) + char(1) + "x" + '\0' + char(62);
    open(ph, "h.ph", false);
    EXPECT_EQ(cc_scan(), 59);
    cc_error(3);
    EXPECT_NE(trace().find("h.ph(a14): error[3]"), std::string::npos) << trace();
}

TEST_F(CcLex, CheckErrorStopsAtTheEleventhOrAtOnce) {
    for (int i = 1; i <= 10; i++) EXPECT_EQ(cc_check_error(3), 1) << i;
    EXPECT_EQ(cc_check_error(3), 0) << "the 11th";
    EXPECT_EQ(cc_check_error(0), 1);
    for (int code : {2, 4, 12, 40, 44, 48, 55, 57, 59, 64, 67}) {
        cc_init();
        EXPECT_EQ(cc_check_error(code), 0) << code;
    }
    cc_init();
    EXPECT_EQ(cc_check_error(13), 1);
}

TEST_F(CcLex, HashSizeAlignAndPushBack) {
    int n = 0;
    EXPECT_EQ(cc_hash_size(cc_state.macros, &n), cc_state.macros);
    EXPECT_EQ(n, 3072);
    EXPECT_EQ(cc_align(13, 8), 16u);
    EXPECT_EQ(cc_align(13, 1), 13u);
    open("a b");
    EXPECT_EQ(cc_next_token(), 59);
    cc_unget();
    EXPECT_EQ(cc_next_token(), 59);
    EXPECT_EQ(cc_state.tok.name, std::string("a"));
    EXPECT_EQ(cc_next_token(), 59);
    EXPECT_EQ(cc_state.tok.name, std::string("b"));
}

TEST_F(CcLex, AdjacentStringsJoin) {
    cc_state.adjstr = 1;
    EXPECT_EQ(tokens("\"ab\" \n \"cd\" ;"), "\"abcd\" ;");
}

// ---- the compile-time evaluator ----

std::string k16(int v) { return std::string{char(OP_K16), char(v & 0xFF), char(v >> 8)}; }

TEST(CcEval, ConstantsRefusalsAndSteps) {
    uint64_t v = 99;
    auto eval = [&](const std::string& code, int allow = 0) {
        v = 99;
        return vm_eval_const(reinterpret_cast<const uint8_t*>(code.data()), uint32_t(code.size()), &v, allow);
    };
    const std::string end{char(OP_POP), char(OP_END)};
    EXPECT_EQ(eval(k16(7) + end), 1);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(eval(end), 1);
    EXPECT_EQ(v, 0u) << "a leading pop gives 0";
    EXPECT_EQ(eval(k16(6) + k16(7) + char(OP_MUL) + end), 1);
    EXPECT_EQ(v, 42u);
    std::string data{char(OP_DATA16), 24, 0};
    EXPECT_EQ(eval(data + end, 1), 1);
    EXPECT_EQ(v, 24u);
    EXPECT_EQ(eval(data + end, 0), 0);
    std::string call{char(OP_CALL), 0};
    EXPECT_EQ(eval(k16(5) + call + end), 1) << "a call is stepped over";
    EXPECT_EQ(v, 5u);
    std::string line{char(OP_LINE), 1, 0, 0, 0};
    EXPECT_EQ(eval(line + k16(3) + end), 1);
    // Every instruction that reaches memory, frames, doubles or objects is refused.
    for (int op : {12, 13, 36, 45, 48, 51, 67, 70, 71, 74, 140, 141, 146, 149, 180, 192, 207, 208, 217, 218, 224, 226}) {
        std::string code = k16(0) + k16(0) + k16(0) + char(op) + std::string(8, '\0') + end;
        EXPECT_EQ(eval(code), 0) << op;
    }
    // The stack is checked on every push.
    std::string deep;
    for (int i = 0; i < 1100; i++) deep += k16(1);
    EXPECT_EQ(eval(deep + end), 0);
    std::string jmpback{char(OP_JMP), char(-2 & 0xFF), char(0xFF)};
    EXPECT_EQ(eval(jmpback + end), 0) << "a loop without end";
}

}  // namespace
