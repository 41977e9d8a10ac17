#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "text/path.h"
#include "tests/macro/ccfixture.h"

namespace {

class CcPre : public CcTest {};

struct PreCase {
    const char* src;
    const char* tokens;
    const char* trace;  // a text the trace holds, or "" for an empty trace
};

TEST_F(CcPre, DirectivesAndExpansion) {
    std::ofstream(file("cond.h")) << "#if 1";
    const PreCase cases[] = {
        {"#define F(a) (a+1)\nF(2)", "( 2 + 1 )", ""},
        {"#define F (a) a\nF", "( a ) a", ""},
        {"#define S \"//x\" y\nS", "\"//x\" y", ""},
        {"#define C(x) x##1\nC(a)", "a1", ""},
        {"#define Q(x) \"x\" x\nQ(a)", "\"x\" a", ""},
        {"#defineex Q(x) \"x\"\nQ(a)", "\"a\"", ""},
        // A failure comes as a token no parser takes, never as the operator its code would name.
        {"#define G(a,b) a b\nx = y G(1) z", "x = y <failed 51> z", "macro-error[51]"},
        {"#define G(a,b) a b\nG(1,)", "<failed 51>", "macro-error[51]"},
        {"#define H(a) a\nH;", "<failed 3>", "macro-error[3]"},
        {"#if UNDEFINED\nx\n#endif\ny", "y", ""},
        {"#if defined(_WIN64)\nx\n#endif", "x", ""},
        {"#if defined _WIN64\nx\n#endif", "", "macro-error[3]"},
        {"#if 1\n#else\n#elif 1\n#endif\n", "<failed 47>", "macro-error[47]"},
        {"#ifdef A\na\n#elif defined(UNIX)\nb\n#else\nc\n#endif", "b", ""},
        {"#ifndef A\na\n#else\nb\n#endif", "a", ""},
        {"#define _WIN64 1\n_WIN64", "1", ""},  // the predefined body again: no redefinition
        {"#define _WIN64 2\n", "<failed 45>", "macro-error[45] マクロ名が重複しています : _WIN64"},
        {"#pragma multidef+\n#define _WIN64 1\n_WIN64", "1", ""},
        {"#define X X+1\nX", "X + 1", ""},
        {"#define A B\n#define B A\nA", "A", ""},
        {"#define F(x) x\nF(F(1))", "1", ""},
        {"#undef _WIN64\n#ifdef _WIN64\nx\n#endif", "", ""},
        {"#bogus x", "bogus x", ""},
        {"__LINE__\n__LINE__", "1 2", ""},
        {"#if -1\nx\n#endif", "x", ""},
        {"#if 1 + 1\nx\n#endif", "x", ""},
        {"#if 2 * 3 - 6\nx\n#endif", "", ""},
        {"#if (1 ? 0 : 1) || 7 / 2 == 3 && !(1 << 40 < 0)\nx\n#endif", "x", ""},
        {"#if 1.5\nx\n#endif", "<failed 28>", "macro-error[28]"},  // no double at compile time
        {"#if 1 )\nx\n#endif\ny", "y", "macro-error[3]"},
        {"#include \"cond.h\"\ny\n#endif", "y", ""},  // the condition ends with its file
        // Conditions that once read on for ever or changed the conditionals while being read.
        {"#define F(a) a\n#if F(1\n#endif\ny", "y", "macro-error[3]"},
        {"#if N>5)\n#if#elif\nx\n#endif\ny", "y", "macro-error[3]"},
        {"#if 0\n#elif 1 #endif\nx\n#endif\ny", "y", "macro-error[3]"},
        {"#define F(a,b) (a##b + a)\n#if , (2,x\xff\xff\n#endif\ny", "y", "macro-error[3]"},
        // A lead byte that ends a body takes the line feed in: an argument then holds a line end.
        {"#define F(a) a\x82\n\n#if F(F(1))\n#endif\ny", "y", "macro-error[3]"},
        // A function-like name as an argument is called by the expansion, not alone.
        {"#define F(x) (x*2)\n#define CALL(f,v) f(v)\nCALL(F,6)", "( 6 * 2 )", ""},
        {"#define F(x) (x*2)\n#define ID(v) v\nID(F)(3) ID(F)", "( 3 * 2 ) <failed 3>", "macro-error[3]"},
    };
    for (const PreCase& c : cases) {
        cc_init();
        win_trace_clear();
        // Every source here is read in far fewer fetches.
        cc_state.scanlimit = 1000;
        EXPECT_EQ(tokens(c.src), c.tokens) << c.src;
        EXPECT_LT(cc_state.scans, cc_state.scanlimit) << c.src;
        if (*c.trace) EXPECT_NE(trace().find(c.trace), std::string::npos) << c.src << "\n" << trace();
        else EXPECT_EQ(trace(), "") << c.src;
    }
}

TEST_F(CcPre, ConditionalNestingLimitAndPack) {
    std::string src;
    for (int i = 0; i < 20; i++) src += "#if 1\n";
    EXPECT_EQ(tokens(src + "x"), "x");
    EXPECT_EQ(trace(), "");
    cc_init();
    EXPECT_EQ(tokens(src + "#if 1\nx"), "<failed 42> x");
    cc_init();
    open("#pragma pack(push, 4)\n");
    cc_next_token();
    EXPECT_EQ(cc_state.align, 4);
    EXPECT_EQ(cc_state.npack, 1);
    EXPECT_EQ(cc_state.packstack[0], 8);
    cc_pragma_set(3, 0);
    EXPECT_EQ(cc_state.align, 8);
    cc_pragma_set(3, 0);
    EXPECT_EQ(cc_state.align, 8) << "a pop with nothing saved sets the default";
    for (int i = 0; i < 20; i++) cc_pragma_set(2, 2);
    win_trace_clear();
    cc_pragma_set(2, 2);
    EXPECT_NE(trace().find("macro-error[87]"), std::string::npos);
    for (const char* form : {"pack(", "pack(push, "}) {  // a number longer than an int holds
        SCOPED_TRACE(form);
        cc_init();
        open("#pragma " + std::string(form) + std::string(50, '6') + ")\n");
        cc_next_token();
        EXPECT_GE(cc_state.align, 4);
    }
}

TEST_F(CcPre, PredefinedNamesAndDate) {
    cc_state.year = 2026, cc_state.month = 1, cc_state.day = 5;
    cc_state.hour = 9, cc_state.minute = 3, cc_state.second = 0;
    EXPECT_EQ(tokens("__DATE__ __TIME__ __AUTHOR__ _QUORC IOS"), "\"Jan  5 2026\" \"09:03:00\" \"mine\" 256 0");
    CCMACRO* m = cc_find_macro("_WIN64", 6);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::string(m->body, m->bodylen), "1");
}

TEST_F(CcPre, SelfIncludeStopsAtTheStackLimit) {
    std::ofstream(file("self.h")) << "#include \"self.h\"\nx\n";
    std::string src = "#include \"self.h\"\n";
    std::string got = tokens(src);
    EXPECT_NE(trace().find("macro-error[43]"), std::string::npos);
    EXPECT_EQ(std::count(got.begin(), got.end(), 'x'), CC_MAXINPUT - 1);
}

// ---- against gcc's preprocessor ----

struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    int pick(int n) { return int(rng() % unsigned(n)); }

    std::vector<std::string> objs, funcs1, funcs2;

    std::string atom(int depth) {
        switch (pick(depth > 2 ? 2 : 6)) {
        case 0: return "v" + std::to_string(pick(5));
        case 1: return std::to_string(pick(100));
        case 2: return objs.empty() ? "w" : objs[size_t(pick(int(objs.size())))];
        case 3: {
            if (funcs1.empty()) return "(u)";
            std::string f = funcs1[size_t(pick(int(funcs1.size())))];
            if (pick(2)) return f + "(" + expr(depth + 1) + ")";
            return f + "((" + expr(depth + 1) + ", " + expr(depth + 1) + "))";  // a comma inside parentheses
        }
        case 4:
            return funcs2.empty() ? "(t)" : funcs2[size_t(pick(int(funcs2.size())))] + "(v" + std::to_string(pick(5)) +
                                                 ", " + std::to_string(pick(10)) + ")";
        default: return "(" + expr(depth + 1) + ")";
        }
    }
    std::string expr(int depth) {
        std::string e = atom(depth);
        static const char* ops[] = {"+", "*", "-", "<<", "=="};
        for (int i = pick(3); i > 0; i--) e += std::string(" ") + ops[pick(5)] + " " + atom(depth);
        return e;
    }
    std::string source() {
        objs.clear(), funcs1.clear(), funcs2.clear();
        std::string s;
        int depth = 0;
        for (int i = 0; i < 25; i++) {
            int k = pick(10);
            std::string n = std::to_string(i);
            if (k == 0) {
                std::string line = "#define O" + n + " " + expr(1) + "\n";
                s += line;
                if (pick(2)) s += line;  // the same body again
                objs.push_back("O" + n);
            } else if (k == 1) {
                s += "#define F" + n + "(x) (x + " + expr(2) + ")\n";
                funcs1.push_back("F" + n);
            } else if (k == 2) {
                s += "#define G" + n + "(x,y) x##y + (x * y)\n";
                funcs2.push_back("G" + n);
            } else if (k == 3 && depth < 4) {
                const char* name = objs.empty() || pick(3) == 0 ? "NOPE" : objs[size_t(pick(int(objs.size())))].c_str();
                s += std::string(pick(2) ? "#ifdef " : "#ifndef ") + name + "\n";
                depth++;
            } else if (k == 4 && depth) {
                s += pick(2) ? "#else\n" : "#endif\n";
                if (s.size() > 7 && s.compare(s.size() - 7, 7, "#endif\n") == 0) depth--;
                else {
                    s += "#endif\n";
                    depth--;
                }
            } else if (k == 5 && depth) {
                s += "#elif defined(" + (objs.empty() ? std::string("NOPE") : objs.back()) + ")\n";
            } else {
                s += "r" + n + " = " + expr(0) + ";\n";
            }
        }
        while (depth--) s += "#endif\n";
        return s;
    }
};

std::string read_all(const std::string& p) { return pcasm_read(p); }

TEST_F(CcPre, MatchesGccPreprocessor) {
    if (system("command -v gcc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gcc";
    const std::string script = std::string(VV_SOURCE_DIR) + "/tests/macro/cctok.py";
    Gen gen(81);
    const int n = 2000;
    std::string list;
    for (int i = 0; i < n; i++) {
        std::string src = gen.source();
        std::string base = file(std::string("g").append(std::to_string(i)));
        std::ofstream(base + ".c") << src;
        cc_init();
        std::ofstream(base + ".ours") << tokens(src, "g.c");
        list += " " + base + ".gcc " + base + ".ours";
    }
    std::string cmd = "cd '" + file("") + "' && ls g*.c | xargs -P3 -I{} gcc -E -P -undef -x c {} -o {}.gcc";
    ASSERT_EQ(system(cmd.c_str()), 0);
    for (int i = 0; i < n; i++) {
        std::string base = file(std::string("g").append(std::to_string(i)));
        std::filesystem::rename(base + ".c.gcc", base + ".gcc");
    }
    EXPECT_EQ(trace(), "");
    ASSERT_EQ(system(("python3 " + script + list).c_str()), 0);
    int differ = 0;
    for (int i = 0; i < n && differ < 3; i++) {
        std::string base = file(std::string("g").append(std::to_string(i)));
        std::string a = read_all(base + ".gcc.tok"), b = read_all(base + ".ours.tok");
        if (a != b) {
            differ++;
            ADD_FAILURE() << read_all(base + ".c") << "\ngcc:\n" << read_all(base + ".gcc") << "\nours:\n"
                          << read_all(base + ".ours");
        }
    }
}

// ---- pre-compiled headers ----

// Compiles the header into its ".ph"; 1 when made.
int make_ph(CcTest& t, const std::string& path) {
    cc_init();
    HTEXT h = text_new();
    std::string bytes = read_all(path);
    text_addbytes(h, bytes.data(), int64_t(bytes.size()));
    h->filename = strdup(path.c_str());
    cc_open_ph(h);
    cc_predefine(0);
    (void)t;
    return cc_make_ph();
}

TEST_F(CcPre, PreCompiledNamesAndItems) {
    std::ofstream(file("text.h")) << "DWORD abcdef 4294967295u 0x123456789 \"s\";\n";
    EXPECT_EQ(make_ph(*this, file("text.h")), 1);
    EXPECT_EQ(trace(), "make pre-compiled: " + file("textmac.ph") + "\nOK\n");
    std::string ph = read_all(file("textmac.ph"));
    std::string want = std::string("quorc-ph1 ") + char(200) + char(59) + char(6) + "abcdef" + '\0' + char(57) +
                       std::string("\xFF\xFF\xFF\xFF", 4) + char(57) + std::string("\x89\x67\x45\x23", 4) + char(58) +
                       std::string("\x02\x00s\x00", 4) + char(63) + char(62);
    EXPECT_EQ(ph, want);
    cc_init();
    win_trace_clear();
    // Four bytes a number: read back unsigned, as the lexer has them, cut to 32 bits.
    EXPECT_EQ(tokens("#include <text.h>\n"), "DWORD abcdef 4294967295 591751049 \"s\" ;") << trace();
    EXPECT_EQ(trace(), "");
}

// Generated headers: the tokens of the text equal the replay of its ".ph".
TEST_F(CcPre, ReplayEqualsTheText) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char* names[] = {"A", "B", "C", "D"};
    for (int round = 0; round < 200; round++) {
        std::string h;
        int depth = 0;
        for (int i = 0; i < 20; i++) {
            const char* nm = names[pick(4)];
            switch (pick(9)) {
            case 0: h += std::string("#define ") + nm + " " + std::to_string(pick(9)) + " x" + std::to_string(i) + "\n"; break;
            case 1: h += std::string("#undef ") + nm + "\n"; break;
            case 2: h += "#pragma pack(" + std::to_string(1 << pick(4)) + ")\n"; break;
            case 3: if (depth < 5) h += std::string(pick(2) ? "#ifdef " : "#ifndef ") + nm + "\n", depth++; break;
            case 4: if (depth) h += "#else\n"; break;
            case 5: if (depth) h += "#endif\n", depth--; break;
            case 6: h += std::string("#if defined(") + nm + ")\n", depth++; break;
            case 7: {
                char hex[16];
                snprintf(hex, sizeof hex, "0x%x", unsigned(rng()));
                h += std::string("t") + std::to_string(i) + " " + hex + " " + std::to_string(rng() >> 1) + " ;\n";
                break;
            }
            default: h += std::string("t") + std::to_string(i) + " " + nm + " \"q\" 1.5 ;\n"; break;
            }
        }
        while (depth--) h += "#endif\n";
        std::ofstream(file("gen.h")) << h;
        std::filesystem::remove(file("gen.ph"));
        ASSERT_EQ(make_ph(*this, file("gen.h")), 1) << h;
        std::string pre;
        for (int k = 0; k < 4; k++)
            if (pick(2)) pre += std::string("#define ") + names[k] + " " + std::to_string(k) + "\n";
        std::string ph = read_all(file("gen.ph"));
        std::filesystem::remove(file("gen.ph"));
        cc_init();
        std::string text = tokens(pre + "#include \"gen.h\"\nend " + names[pick(4)]);
        int align = cc_state.align;
        std::ofstream(file("gen.ph"), std::ios::binary) << ph;
        cc_init();
        win_trace_clear();
        std::string replay = tokens(pre + "#include \"gen.h\"\nend " + names[pick(4)]);
        EXPECT_EQ(text.substr(0, text.rfind("end")), replay.substr(0, replay.rfind("end"))) << pre << h;
        EXPECT_EQ(cc_state.align, align) << h;
    }
}

TEST_F(CcPre, DamagedHeaderEndsWithOneTraceLine) {
    for (std::string body : {std::string(1, char(59)), std::string("\x3B\x00x", 3), std::string(1, char(230)),
                             std::string("\x81\x02" "ab\x00\x10", 6)}) {
        std::ofstream(file("bad.ph"), std::ios::binary) << "quorc-ph1 " << body;
        std::ofstream(file("bad.h")) << "";
        cc_init();
        win_trace_clear();
        EXPECT_EQ(tokens("#include \"bad.h\"\nafter"), "after");
        EXPECT_EQ(count(trace(), "\n"), 1) << trace();
    }
}

// ---- includes ----

TEST_F(CcPre, IncludeSearch) {
    HTEXT app = path_app_folder();
    std::string appdir = text_string(app);
    text_free(app);
    std::filesystem::create_directories(file("sub"));
    std::ofstream(file("sub/a.h")) << "suba\n";
    std::ofstream(file("text.h")) << "texth\n";
    std::ofstream(file("osex.h")) << "osex\n";
    struct { const char* src; const char* tokens; const char* trace; } cases[] = {
        {"#include \"sub/a.h\"\n", "suba", ""},
        {"#include <text.h>\n", "texth", ""},
        {"#include <nothere_81.h>\n", "", "見つかりません: "},
        {"#define Q 1\n#include <windows.h>\nQ", "osex Q", ""},
    };
    for (auto& c : cases) {
        cc_init();
        win_trace_clear();
        EXPECT_EQ(tokens(c.src), c.tokens) << c.src;
        if (*c.trace) EXPECT_NE(trace().find(c.trace), std::string::npos) << trace();
        else EXPECT_EQ(trace(), "") << c.src;
        if (strstr(c.src, "nothere")) {
            EXPECT_NE(trace().find(appdir + "nothere_81.h"), std::string::npos) << trace();
        }
    }
    // In a Quor-C source, text.h follows osex.h.
    cc_init();
    open("#include <windows.h>\nsrc");
    cc_state.flags |= CCF_QUORC;
    std::string got;
    for (int c; (c = cc_next_token()) != 62;) got += spell(c) + " ";
    EXPECT_EQ(got, "osex texth src ");
}

}  // namespace
