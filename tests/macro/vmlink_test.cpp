#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "text/path.h"
#include "text/recfield.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "macro/cclink.h"
#include "macro/pcode.h"
#include "macro/vmlink.h"
#include "macro/yxapi.h"
#include "text/text.h"
#include "text/textadd.h"
#include "vmfixture.h"

namespace {

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string("(null)"); }

uint64_t word(const PCMODULE* m, int i) {
    uint64_t w;
    memcpy(&w, m->data + 8 * i, 8);
    return w;
}

int modules_with_path_ending(const std::string& tail) {
    int n = 0;
    for (PCMODULE* m = pcmod_first(); m; m = m->next)
        if (m->path && std::string(m->path).ends_with(tail)) n++;
    return n;
}

}  // namespace

using LinkTest = MacroTest;

TEST_F(LinkTest, WalkAndRelocation) {
    uint8_t code[] = {OP_K16, 5, 0, OP_END};
    EXPECT_EQ(vm_walk_code(code), 1) << "no reference: no callback";
    EXPECT_EQ(vm_walk_code(nullptr), 0);
    PCMODULE* m = load("api five 5\nfunc main 1\nentry 0 8\nk16 0\n;\nret 0\nbss b 8\n"
                       ".data\nd:\nq code:main\nq data:d\nq bss:b\nq sym:five\nq 7\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(word(m, 0), uintptr_t(m->code));
    EXPECT_EQ(word(m, 1), uintptr_t(m->data));
    EXPECT_EQ(word(m, 2), uintptr_t(m->bss));
    EXPECT_EQ(word(m, 3), uintptr_t(vm_api_lookup(5))) << "a link reference to API 5";
    EXPECT_EQ(word(m, 4), 7u) << "a word without a relocation";
}

TEST_F(LinkTest, AFailedRelocationStopsThere) {
    ASSERT_TRUE(pcasm_save("func g 0\nentry 0 8\nk16 1\n;\nret 0\n", file("lib.yxp")));
    PCMODULE* m = load("import \"lib.yxp\"\nextern missing 0\nfunc main 1\nentry 0 8\nk16 0\n;\nret 0\n"
                       ".data\nd:\nq sym:missing\nq data:d\n");
    ASSERT_TRUE(m) << "the loader goes on with the module";
    EXPECT_EQ(word(m, 0), 0u);
    EXPECT_EQ(word(m, 1), 0u) << "later entries keep their unrelocated values";
    EXPECT_NE(trace().find("リロケートエラー missing が見つかりません"), std::string::npos) << trace();
}

TEST_F(LinkTest, ImportsLoadOnceAndStayKept) {
    HTEXT app = path_app_folder();
    std::filesystem::path dir = std::filesystem::path(text_cstr(app)) / "quorc" / "mine";
    text_free(app);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(pcasm_save("func f1 1\nentry 0 8\nbase 16\n8[*]\nk16 10\n*\n;\nretc\n"
                           "func f2 1\nentry 0 8\nbase 16\n8[*]\nk16 1\n+\n;\nretc\n",
                           (dir / "B.yxp").string()));
    const std::string a = "import \"B.yxc\"\nextern f1 1\nextern f2 1\nfunc main 1\nentry 0 8\n"
                          "refer f1\nk16 4\ncall 8\ndelarg 8\nrefer f2\nk16 2\ncall 8\ndelarg 8\n+\n;\nret 0\n";
    ASSERT_TRUE(pcasm_save(a, (dir / "A.yxp").string()));
    PCMODULE* am = pcmod_load((dir / "A.yxp").string().c_str());
    ASSERT_TRUE(am) << trace();
    uint64_t r = 0;
    EXPECT_EQ(run(am, "main", 0, &r), 2) << trace();
    EXPECT_EQ(r, 43u);
    EXPECT_EQ(run(am, "main", 0, &r), 2);
    EXPECT_EQ(modules_with_path_ending("B.yxp"), 1) << "two imported functions, one load";
    PCMODULE* b = prog_cache_find((dir / "B.yxc").string().c_str());
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->flags & PCM_KEPT);
    EXPECT_EQ(am->import[4 + PCI_LOADED], 1);

    // A missing import is tried again, with its message, at every resolution.
    PCMODULE* c = load("import \"gone.yxc\"\nextern g 0\nfunc main 1\nentry 0 8\nrefer g\n;\nret 0\n");
    ASSERT_TRUE(c);
    win_trace_clear();
    EXPECT_EQ(run(c, "main"), 1);
    EXPECT_EQ(run(c, "main"), 1);
    EXPECT_EQ(count(trace(), "gone.yxcがロードできません"), 2) << trace();
    EXPECT_EQ(count(trace(), "ダイナミックリンクエラー"), 2);
}

TEST_F(LinkTest, AReferenceIsResolvedOnce) {
    PCMODULE* m = load("api tl 35\nfunc main 1\nentry 0 8\nrefer tl\nbase 16\n8[*]\ncallextdw 8\nrefer tl\n;\n;\nret 0\n");
    ASSERT_TRUE(m);
    HTEXT t = text_newstr("four");
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", uintptr_t(t), &r), 2);
    EXPECT_EQ(r, 4u);
    const uint8_t* rec = nullptr;
    for (uint64_t o = 4; o < m->linksize; o += pc_rd16(m->link + o))
        if (m->link[o + PCL_KIND] == PCL_API) rec = m->link + o;
    ASSERT_TRUE(rec);
    EXPECT_EQ(pc_rd64(rec + PCL_ADDR), uintptr_t(vm_api_lookup(35))) << "the record keeps what it resolved to";
    text_free(t);
}

namespace {
int64_t summing_proc(HWND, uint32_t msg, uint64_t wp, int64_t lp, int) { return msg == 0x4321 ? int64_t(wp) + lp : 0; }
}  // namespace

TEST_F(LinkTest, WindowsFunctions) {
    mac_msg_init();
    mac_msg_reset();
    mac_windows_reset();
    WNDCLASSW wc{};
    wc.lpfnWndProc = summing_proc;
    static const char16_t name[] = u"MacroProbe";
    wc.lpszClassName = reinterpret_cast<const uint16_t*>(name);
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, reinterpret_cast<const uint16_t*>(name), nullptr, WND_STYLE_TOPLEVEL, 0, 0, 10, 10, nullptr, 0,
                            nullptr, nullptr);
    ASSERT_TRUE(w);
    // SendMessage (9006): arguments pushed last to first.
    PCMODULE* m = load("api send 9006\nfunc main 1\nentry 0 8\nrefer send\nk16 30\nk16 12\nk16 0x4321\nbase 16\n8[*]\n"
                       "callextdw 32\n;\nret 0\n");
    ASSERT_TRUE(m);
    uint64_t r = 0;
    EXPECT_EQ(run(m, "main", uintptr_t(w), &r), 2);
    EXPECT_EQ(r, 42u);
    DestroyWindow(w);
    mac_windows_reset();
}

TEST_F(LinkTest, TheTables) {
    EXPECT_TRUE(vm_api_lookup(35));
    EXPECT_TRUE(vm_api_lookup(9006));
    EXPECT_FALSE(vm_api_lookup(8)) << "no function has number 8";
    EXPECT_FALSE(vm_api_lookup(714));
    EXPECT_FALSE(vm_api_lookup(8999));
    EXPECT_FALSE(vm_api_lookup(9038));
    EXPECT_EQ(vm_api_function(uintptr_t(vm_api_lookup(35))), vm_api_lookup(35));
    EXPECT_FALSE(vm_api_function(uintptr_t(&vm_dbl_spare)));
    // The adapter passes 64-bit slots in order and widens the result.
    const uint64_t args[] = {uintptr_t("-123x")};
    EXPECT_EQ(vm_api_lookup(318)(args, 1), -123) << "str_atoi";
}

// ---------------- the compiler's side: link records, checks and export lists ----------------

namespace {

struct Symbols {
    Symbols() {
        cc_state = CCSTATE{};
        cc_state.globals = cc_hash_new(int32_t(sizeof(CCSYM)), 0);
        cc_state.properties = text_new();
    }
    ~Symbols() {
        cc_hash_free(cc_state.globals);
        text_free(cc_state.link);
        text_free(cc_state.properties);
        text_free(cc_state.relocs);
        text_free(cc_state.symrefs);
        cc_state = CCSTATE{};
    }
    CCSYM* add(const char* name, uint8_t storage, uint8_t np, uint16_t flags, uint32_t address = 0) {
        auto* s = static_cast<CCSYM*>(cc_hash_add(cc_state.globals, name, uint32_t(strlen(name))));
        s->storage = storage;
        s->nparams = np;
        s->flags = flags;
        s->address = address;
        s->addrop = OP_CODE16;
        return s;
    }
};

}  // namespace

TEST_F(LinkTest, LinkRecordsAndExportLists) {
    {
        Symbols s;
        EXPECT_EQ(cc_link_check(), 1);
        EXPECT_FALSE(cc_state.link) << "no symbols: no link segment";
        EXPECT_FALSE(cc_export_list(1));
    }
    {
        Symbols s;
        CCSYM* five = s.add("abcde", CCS_FUNCTION, 0, 0);
        EXPECT_EQ(cc_link_record(five), 4u);
        EXPECT_EQ(text_len(cc_state.link), 4 + 29);
        cc_state.windowsce = 1;
        EXPECT_EQ(cc_link_record(five), 33u);
        EXPECT_EQ(text_len(cc_state.link), 33 + 32) << "rounded up to 4 under the Windows CE option";
        CCSYM* api = s.add("anything", CCS_API, 0, CCS_DECLONLY);
        cc_state.windowsce = 0;
        uint32_t at = cc_link_record(api);
        EXPECT_EQ(text_len(cc_state.link) - at, 24) << "an API record has no name";
    }
    {
        Symbols s;
        s.add("appmain", CCS_FUNCTION, 2, 0, 10);
        s.add("plugin", CCS_FUNCTION, 1, 0, 20);
        s.add("one", CCS_FUNCTION, 1, CCS_COMMAND, 30);
        s.add("two", CCS_FUNCTION, 2, CCS_COMMAND, 40);
        s.add("var", CCS_VARIABLE, 0, 0, 8);
        s.add("later", CCS_FUNCTION, 0, CCS_DECLONLY);
        ASSERT_EQ(cc_link_check(), 1);
        HTEXT all = cc_export_list(1), cmds = cc_export_list(0);
        std::string e = content(all), c = content(cmds);
        for (const char* line : {"10\tappmain\t2", "20\tplugin\t1", "30\tone\t1", "40\ttwo\t2"})
            EXPECT_NE(e.find(line), std::string::npos) << line << " in " << e;
        EXPECT_EQ(e.find("later"), std::string::npos);
        EXPECT_EQ(e.find("var"), std::string::npos);
        EXPECT_NE(c.find("30\tone\t1"), std::string::npos);
        EXPECT_EQ(c.find("two"), std::string::npos) << "a command with two parameters is no command";
        EXPECT_EQ(rec_getint(cc_state.properties, PCP_APPMAIN), 0) << "appmain with two parameters";
        EXPECT_EQ(rec_getint(cc_state.properties, PCP_PLUGIN), 20);
        text_free(all);
        text_free(cmds);
    }
    {
        // The two link errors.
        Symbols s;
        CCSYM* undefined = s.add("undef", CCS_FUNCTION, 0, CCS_DECLONLY);
        CCSYM* both = s.add("both", CCS_IMPORTED, 0, 0);
        uint8_t code[] = {OP_REFERLOCAL, 0, 0, 0, 0, 0, 0, 0, 0, OP_END};
        uint64_t p = uintptr_t(undefined);
        memcpy(code + 1, &p, 8);
        win_trace_clear();
        EXPECT_EQ(vm_walk_code(code), 0);
        EXPECT_NE(trace().find("リンクエラー: undef が定義されていません"), std::string::npos);
        cc_state.relocs = text_new();
        text_setrecsize(cc_state.relocs, 12);
        PCRELOC r{0, OP_REFER, {0, 0, 0}, cc_sym_ref(both)};
        text_addbytes(cc_state.relocs, &r, sizeof r);
        EXPECT_EQ(cc_link_check(), 0);
        EXPECT_NE(trace().find("リンクエラー: both はインポートするのに、ローカルで定義されています"), std::string::npos);
        EXPECT_EQ(cc_state.errors, 2);
    }
}

TEST_F(LinkTest, ModulesWhoseRelocationsNameEachOtherStillLoad) {
    ASSERT_TRUE(pcasm_save("import \"b.yxc\"\nextern fb 0\nfunc fa 0\nentry 0 8\nk16 1\n;\nret 0\n.data\nq sym:fb\n", file("a.yxp")));
    ASSERT_TRUE(pcasm_save("import \"a.yxc\"\nextern fa 0\nfunc fb 0\nentry 0 8\nk16 2\n;\nret 0\n.data\nq sym:fa\n", file("b.yxp")));
    PCMODULE* a = pcmod_load(file("a.yxp").c_str());
    ASSERT_TRUE(a);
    EXPECT_NE(trace().find("がロードできません"), std::string::npos) << "the chain of loads ends";
}
