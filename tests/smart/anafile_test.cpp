// The analysis caches: their names in the work folder, when they count as current (equal times,
// the size above which they are kept), an API file passed through, the skip list, and the
// word-list thread that runs one at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/cfgfixture.h"
#include "smart/ana.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

namespace fs = std::filesystem;

class AnaFileTest : public TempConfigTest {
protected:
    void TearDown() override {
        wait_thread();
        for (HTEXT t : texts) text_free(t);
        texts.clear();
        TempConfigTest::TearDown();
    }
    std::vector<HTEXT> texts;
    static void wait_thread() {
        for (int i = 0; i < 500 && ana_thread_running.load(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string file(const std::string& name, const std::string& body) {
        fs::path p = root / "docs" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << body;
        return p.string();
    }
    // A document text bound to the file (not read), of the syntax kind.
    HTEXT doc(const std::string& path, uint8_t kind) {
        HTEXT t = text_newdoc();
        text_loadfile(t, path.c_str(), TL_NOOPEN);
        t->dockind = kind;
        texts.push_back(t);
        return t;
    }
    static void set_time(const std::string& path, fs::file_time_type when) { fs::last_write_time(path, when); }
    static std::string text_of(HTEXT t) { return t ? text_string(t) : "(null)"; }
};

TEST_F(AnaFileTest, CacheNamesFollowTheSource) {
    HTEXT c = doc(file("main.c", "int x;\n"), ANA_KIND_C);
    HTEXT m = doc(file("memo.txt", "memo\n"), 0);
    std::string a = ana_cache_path(c, ANA_SYMBOLS), j = ana_cache_path(m, ANA_WORDLIST);
    EXPECT_TRUE(a.ends_with("/main.c.ana")) << a;
    EXPECT_TRUE(j.ends_with("/memo.txt.aja")) << j;
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(j).parent_path());
    EXPECT_EQ(a.rfind(cfg.string(), 0), 0u) << "the work folder lies in the configuration folder";
    // No name, a missing file: nothing.
    HTEXT unnamed = text_newdoc();
    texts.push_back(unnamed);
    EXPECT_EQ(ana_analyse_file(unnamed, 0), nullptr);
    EXPECT_EQ(ana_analyse_file(doc((root / "docs" / "gone.js").string(), ANA_KIND_JS), 0), nullptr);
}

TEST_F(AnaFileTest, ApiFileIsItsOwnAnalysis) {
    HTEXT t = doc(file("win.api", ".func\r\nMessageBox\r\n"), 0);
    const int refs = t->refcount;
    HTEXT a = ana_analyse_file(t, 0);
    EXPECT_EQ(a, t);
    EXPECT_EQ(int(t->refcount), refs + 1);
    text_free(a);
}

TEST_F(AnaFileTest, StaleCachesAreRebuiltCurrentOnesRead) {
    const std::string src = file("app.js", "function go() {}\r\n");
    HTEXT t = doc(src, ANA_KIND_JS);
    const std::string cache = ana_cache_path(t, 0);
    EXPECT_EQ(ana_cache_stale(t, cache.c_str()), 1) << "no cache yet";
    HTEXT a = ana_analyse_file(t, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text_of(a), ".func\r\ngo\t\t\t//adr:0\r\n.prop\r\n");
    EXPECT_EQ(a->modified, 0u);
    EXPECT_EQ(std::string(a->filename), cache);
    EXPECT_EQ(slurp(cache), text_of(a)) << "the result is what was stored";
    text_free(a);

    // Equal times are current: a cache changed by hand is read back as it is.
    const auto now = fs::last_write_time(src);
    std::ofstream(cache, std::ios::binary) << ".func\r\nkept\t\t\t//adr:0\r\n";
    set_time(cache, now);
    EXPECT_EQ(ana_cache_stale(t, cache.c_str()), 0);
    a = ana_analyse_file(t, 0);
    EXPECT_EQ(text_of(a), ".func\r\nkept\t\t\t//adr:0\r\n");
    text_free(a);
    // One second older is rebuilt.
    set_time(cache, now - std::chrono::seconds(1));
    EXPECT_EQ(ana_cache_stale(t, cache.c_str()), 1);
    a = ana_analyse_file(t, 0);
    EXPECT_EQ(text_of(a), ".func\r\ngo\t\t\t//adr:0\r\n.prop\r\n");
    text_free(a);

    // A cache above 1,000,000 bytes is kept however old it is; one byte less is rebuilt.
    for (size_t size : {size_t(1000001), size_t(1000000)}) {
        std::string big = ".prop\r\n" + std::string(size - 7, 'x');
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << big;
        set_time(cache, now - std::chrono::hours(1));
        a = ana_analyse_file(t, 0);
        ASSERT_NE(a, nullptr);
        if (size > 1000000) EXPECT_EQ(text_len(a), int64_t(size));
        else EXPECT_EQ(text_of(a), ".func\r\ngo\t\t\t//adr:0\r\n.prop\r\n");
        text_free(a);
    }
}

TEST_F(AnaFileTest, CacheTouchSetsTheTime) {
    const std::string src = file("x.js", "x\r\n");
    const std::string other = file("y.js", "y\r\n");
    set_time(src, fs::last_write_time(src) - std::chrono::hours(5));
    HTEXT t = doc(src, ANA_KIND_JS);
    uint32_t ft[2];
    ASSERT_TRUE(text_statfiletime(t, ft));
    ASSERT_EQ(ana_cache_touch(other.c_str(), ft), 1);
    // File times count whole seconds.
    using std::chrono::floor;
    using std::chrono::seconds;
    EXPECT_EQ(floor<seconds>(fs::last_write_time(other)), floor<seconds>(fs::last_write_time(src)));
    EXPECT_EQ(ana_cache_touch((root / "none").c_str(), ft), 0);
}

TEST_F(AnaFileTest, SkipListedSourceGivesNothing) {
    const std::string src = file("gen.c", "int generated;\r\n");
    std::ofstream(cfg / "anaerr.lst", std::ios::binary) << "other.c\r\ngen.c\r\n";
    HTEXT t = doc(src, ANA_KIND_C);
    EXPECT_EQ(ana_analyse_file(t, 0), nullptr);
    EXPECT_FALSE(fs::exists(ana_cache_path(t, 0)));
}

TEST_F(AnaFileTest, WordListRebuildsOnOneThread) {
    const std::string src = file("memo.txt", "abc def abc\r\n");
    HTEXT t = doc(src, 0);
    const std::string cache = ana_cache_path(t, ANA_WORDLIST);
    // While a rebuild runs, a request for a never-analysed text gives nothing and starts nothing.
    ana_thread_running.store(1);
    EXPECT_EQ(ana_analyse_file(t, ANA_WORDLIST), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(cache));
    ana_thread_running.store(0);
    // Otherwise the first request gives nothing and starts the thread, which stores the list.
    EXPECT_EQ(ana_analyse_file(t, ANA_WORDLIST), nullptr);
    wait_thread();
    EXPECT_EQ(ana_thread_running.load(), 0);
    EXPECT_EQ(ana_thread_handle.load(), HTHREAD(0));
    ASSERT_TRUE(fs::exists(cache));
    HTEXT a = ana_analyse_file(t, ANA_WORDLIST);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(text_of(a), slurp(cache));
    text_free(a);
    // A changed source: the old list comes back at once, stamped with the source's time so that
    // no second rebuild starts before the thread has finished.
    std::ofstream(src, std::ios::binary | std::ios::trunc) << "xyz\r\n";
    const auto now = fs::file_time_type::clock::now();
    set_time(cache, now - std::chrono::seconds(10));
    set_time(src, now - std::chrono::seconds(5));
    a = ana_analyse_file(t, ANA_WORDLIST);
    ASSERT_NE(a, nullptr);
    text_free(a);
    wait_thread();
    EXPECT_EQ(ana_cache_stale(t, cache.c_str()), 0);
}

TEST_F(AnaFileTest, CSourceThroughTheSymbolListing) {
    // The case of a source whose header declares a structure: the local variable's type from
    // the text, the structure's members from the header's analysis.
    file("b.h", "struct stat_info {\r\n  int size; // bytes\r\n  char *name;\r\n};\r\n");
    const std::string body = "#include \"b.h\"\r\nint counter;\r\nint add(int a, int b) {\r\n"
                             "  struct stat_info si;\r\n  si.";
    const std::string src = file("a.c", body);
    HTEXT t = doc(src, ANA_KIND_C);
    HTEXT a = ana_analyse_file(t, 0);
    ASSERT_NE(a, nullptr);
    const std::string ana = text_string(a);
    text_free(a);
    EXPECT_NE(ana.find("b.h\r\n"), std::string::npos) << ana;
    EXPECT_NE(ana.find("add\tint\t(int a,int b)\t//adr:"), std::string::npos) << ana;
    EXPECT_EQ(ana.find('\n'), ana.find("\r\n") + 1) << "CR LF lines";

    text_addbytes(t, body.data(), int64_t(body.size()));
    HTEXT type = ana_var_type(t, text_len(t));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(text_string(type), "stat_info");
    HTEXT out = text_new();
    ana_lookup_chain(out, t, text_string(type).c_str(), "", 0);
    text_free(type);
    const std::string members = text_string(out);
    text_free(out);
    EXPECT_NE(members.find("\tsize\tint"), std::string::npos) << members;
    EXPECT_NE(members.find("\tname\tchar"), std::string::npos) << members;
}

}  // namespace
