// A compiled macro as a view's line filter: the macro binds one of its functions to the view
// (view_bind_object), and the layout calls it for every text line with the view, the line's
// physical start and the bound data; a non-zero answer hides the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "macro/compile.h"
#include "macro/mpexec.h"
#include "macro/pcmod.h"
#include "macro/prog.h"
#include "pcasm.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/layout.h"
#include "view/viewwnd.h"

namespace {

// Lines of five bytes, so that line n (from 0) starts at 5n. The filter hides the lines whose
// number leaves 1 when divided by the data, and every line when it is handed another view than
// the one main bound it to.
const char* const kSource =
    "void textapi(558) view_bind_object(void* view, void* fn, _int64 value);\n"
    "void* bound;\n"
    "_int64 calls;\n"
    "int hide(void* view, _int64 pos, _int64 data) {\n"
    "    calls++;\n"
    "    if (view != bound) return 1;\n"
    "    return (pos / 5) % data == 1;\n"
    "}\n"
    "_int64 main(void* view) {\n"
    "    bound = view;\n"
    "    view_bind_object(view, hide, 3);\n"
    "    return calls;\n"
    "}\n";

class MacroFilterTest : public edittest::EditTest {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        EditTest::SetUp();
        win_trace_clear();
        std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "vv-mf-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        for (HVIEW v : views) v->filtermacro = nullptr;
        for (HWND w : windows)
            if (HVIEW v = w->view) v->filtermacro = nullptr;
        prog_cache_clear();
        for (PCMODULE* m = pcmod_first(); m; m = pcmod_first()) pcmod_free(m);
        EditTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    PCMODULE* compile(const std::string& src) {
        HTEXT t = text_new();
        text_addbytes(t, src.data(), int64_t(src.size()));
        t->filename = strdup((dir / "filter.c").string().c_str());
        PCMODULE* m = cc_compile(t, 0);
        text_free(t);
        EXPECT_TRUE(m) << win_trace_contents();
        return m;
    }
    static uint64_t run_main(PCMODULE* m, HVIEW v) {
        int64_t off = pcasm_export(m, "main");
        EXPECT_GE(off, 0);
        uint64_t r = 0;
        EXPECT_EQ(vm_call_view(m, uint32_t(off), uintptr_t(v), &r), 2) << win_trace_contents();
        return r;
    }
    // The numbers (from 0) of the text lines that have a shown row, after a fresh layout.
    static std::vector<int> shown(HVIEW v) {
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        std::vector<int> out;
        for (int64_t n = 1;; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            if (!(r->flags & DLF_HIDDEN) && int64_t(r->pos) < text_len(v->text)) out.push_back(int(r->pos / 5));
        }
        return out;
    }
};

using V = std::vector<int>;

TEST_F(MacroFilterTest, BoundMacroFunctionHidesTheLinesItAnswersFor) {
    HVIEW v = edit_view("aaaa\nbbbb\ncccc\ndddd\neeee\nffff\ngggg\n");
    ASSERT_EQ(shown(v), (V{0, 1, 2, 3, 4, 5, 6}));
    PCMODULE* m = compile(kSource);
    ASSERT_TRUE(m);
    run_main(m, v);
    ASSERT_NE(v->filtermacro, nullptr) << "the macro API bound the function";
    EXPECT_EQ(v->filterdata, 3);
    EXPECT_EQ(shown(v), (V{0, 2, 3, 5, 6})) << "lines 1 and 4 leave 1 when divided by 3";
    EXPECT_GE(run_main(m, v), 7u) << "the layout asked the function once per line at least";

    // The same function handed to a second view of the text: it sees another view and hides
    // everything there, while the first view keeps its rows.
    HVIEW b = second_view(v);
    ASSERT_TRUE(b);
    view_bind_object(b, v->filtermacro, 3);
    EXPECT_EQ(shown(b), V{});
    EXPECT_EQ(shown(v), (V{0, 2, 3, 5, 6}));

    // Unbinding shows every line again.
    view_bind_object(v, nullptr, 0);
    EXPECT_EQ(shown(v), (V{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(MacroFilterTest, AFunctionNoModuleHoldsFiltersNothing) {
    HVIEW v = edit_view("aaaa\nbbbb\ncccc\n");
    PCMODULE* m = compile(kSource);
    ASSERT_TRUE(m);
    run_main(m, v);
    ASSERT_EQ(shown(v), (V{0, 2}));
    // The module goes while the view still holds its function: the layout must not run freed code.
    prog_cache_clear();
    for (PCMODULE* p = pcmod_first(); p; p = pcmod_first()) pcmod_free(p);
    EXPECT_EQ(shown(v), (V{0, 1, 2}));
    // Nor does an address that never was code.
    view_bind_object(v, reinterpret_cast<void*>(uintptr_t(0x1000)), 3);
    EXPECT_EQ(shown(v), (V{0, 1, 2}));
}

}  // namespace
