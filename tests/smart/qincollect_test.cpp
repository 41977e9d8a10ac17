// Candidate collection: the words of English documents against a Python scan, the same list on
// a worker thread and inline, a stop mid-collection, a path field's folder listing with its
// limit, the word tree of the word lists, and the option that keeps the document out.
#include "smart/qincollect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/hist.h"
#include "smart/qinreqfixture.h"
#include "base/id.h"
#include "host/msg.h"
#include "ime/ime.h"
#include "smart/qinline.h"
#include "smart/qinreq.h"
#include "smart/qinscan.h"
#include "smart/qinsort.h"
#include "smart/ana.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"

namespace {

namespace fs = std::filesystem;

class QinCollectTest : public QinReqTest {
protected:
    // The candidate texts of the merged list's lines of the type (every line for type 0).
    static std::vector<std::string> cands(QINREQ* r, uint32_t type) {
        qin_sort_candidates(r->list, QIN_SORT_WORDS);
        std::vector<std::string> out;
        for (const std::string& l : qin_text_lines(r->list)) {
            const size_t tab = l.find('\t');
            if (tab == std::string::npos) continue;
            const std::string cand = l.substr(tab + 1, l.find('\t', tab + 1) - tab - 1);  // field 2
            if (!type || qin_tag_id(l.c_str(), id_pack("type")) == type) out.push_back(cand);
        }
        return out;
    }
};

// English texts of /usr/share/doc (ASCII only, so that the Python scan reads what we read).
std::string english_corpus(size_t limit) {
    std::string all;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && (name == "copyright" || name.starts_with("README")) && !name.ends_with(".gz"))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        bool ascii = !s.empty() && s.size() < 60000;
        for (unsigned char c : s)
            if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\t')) ascii = false;
        if (!ascii) continue;
        all += s;
        if (!all.empty() && all.back() != '\n') all += '\n';
        if (all.size() > limit) break;
    }
    return all;
}

TEST_F(QinCollectTest, EnglishWordsOfEachPrefixAreThoseAPythonScanFinds) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    const std::string corpus = english_corpus(250000);
    if (corpus.size() < 20000) GTEST_SKIP() << "too few English texts under /usr/share/doc";
    const fs::path file = root / "corpus.txt";
    std::ofstream(file, std::ios::binary) << corpus;
    const std::vector<std::string> prefixes = {"co", "li", "pr", "th", "in", "re", "de", "so", "ma", "fr", "un", "ex", "Ge", "ap"};
    std::string cmd = "python3 '" VV_SOURCE_DIR "/tests/smart/qinwords.py' '" + file.string() + "'";
    for (const std::string& p : prefixes) cmd += " " + p;
    std::map<std::string, std::set<std::string>> want;
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string l(buf);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        const size_t tab = l.find('\t');
        if (tab != std::string::npos) want[l.substr(0, tab)].insert(l.substr(tab + 1));
    }
    ASSERT_EQ(pclose(f), 0);

    HTEXT t = doc(corpus);
    for (const std::string& p : prefixes) {
        QINREQ* r = req(t, p);
        qin_collect(r);
        EXPECT_FALSE(r->flags & QRQ_INCOMPLETE) << p;
        std::set<std::string> got;
        for (const std::string& w : cands(r, QT_WORD))
            if (w != p) got.insert(w);
        std::string diff;
        for (const std::string& w : got)
            if (!want[p].count(w)) diff += " +" + w;
        for (const std::string& w : want[p])
            if (!got.count(w)) diff += " -" + w;
        EXPECT_TRUE(diff.empty()) << p << " (ours +, Python -):" << diff;
        EXPECT_EQ(got.size(), want[p].size()) << p;
    }
}

TEST_F(QinCollectTest, AThreadedAndAnInlineCollectionGiveOneListAndAStopIsClean) {
    std::string text;
    for (int i = 0; i < 3000; i++) text += "alpha" + std::to_string(i % 700) + " beta albatross all-round\n";
    HTEXT t = doc(text);
    QINREQ* inl = req(t, "al");
    qin_collect(inl);
    QINREQ* thr = req(t, "al", QRQ_EXPLICIT | QRQ_THREADED);
    text_newmutex(t);
    std::thread([thr] { qin_collect(thr); }).join();
    EXPECT_EQ(cands(thr, 0), cands(inl, 0));
    EXPECT_GT(cands(inl, QT_WORD).size(), 700u);

    // A stop raised while the worker collects leaves a partial list marked incomplete.
    QINREQ* stopped = req(t, "al", QRQ_EXPLICIT | QRQ_THREADED);
    std::thread w([stopped] { qin_collect(stopped); });
    qin_collect_stop = 1;
    w.join();
    qin_collect_stop = 0;
    EXPECT_TRUE(stopped->flags & QRQ_INCOMPLETE);
    EXPECT_LE(cands(stopped, 0).size(), cands(inl, 0).size());

    // Nothing typed, no member context, no no-word bit: nothing is collected.
    QINREQ* none = req(t, "", 0);
    qin_collect(none);
    EXPECT_EQ(text_len(none->list), 0);
}

TEST_F(QinCollectTest, APathFieldListsItsFolderUpTo102Entries) {
    const fs::path dir = root / "many";
    fs::create_directories(dir);
    for (int i = 0; i < 150; i++) std::ofstream(dir / ("file" + std::to_string(i) + ".txt")) << "x";
    std::ofstream(dir / "other.dat") << "x";
    QINREQ* r = req(nullptr, "file", QRQ_EXPLICIT | QRQ_PATHFIELD);
    r->folder = text_newstr(dir.string().c_str());
    qin_collect(r);
    const std::vector<std::string> got = cands(r, 0);
    EXPECT_EQ(got.size(), 102u);
    EXPECT_TRUE(r->flags & QRQ_INCOMPLETE);
    EXPECT_EQ(r->cut, 100);
    for (const std::string& g : got) EXPECT_NE(g.find("/many/file"), std::string::npos) << g;

    // A few entries: all of them, and the result complete.
    const fs::path few = root / "few";
    fs::create_directories(few);
    for (const char* n : {"fileA", "fileB", "zzz"}) std::ofstream(few / n) << "x";
    QINREQ* f = req(nullptr, "file", QRQ_EXPLICIT | QRQ_PATHFIELD);
    f->folder = text_newstr(few.string().c_str());
    qin_collect(f);
    EXPECT_EQ(cands(f, 0).size(), 2u);
    EXPECT_FALSE(f->flags & QRQ_INCOMPLETE);
}

TEST_F(QinCollectTest, TheSameWordOfTwoWordListsIsOneLineWithTheSummedCount) {
    HTEXT a = text_newstr("ab:abacus\t3\t1\r\nab:able\t2\t1\r\nac:ace\t9\t1\r\n");
    HTEXT b = text_newstr("ab:abacus\t4\t1\r\nab:abbey:ruby\t1\t2\r\n");
    QINREQ* r = req(nullptr, "ab");
    qin_collect_wordlist(r, a);
    qin_collect_wordlist(r, b);
    qin_flush_word_tree(r);
    EXPECT_EQ(r->wordtree, nullptr);
    const std::string all = text_string(r->list);
    // 361 and 10 print as their names "JA" and "J".
    EXPECT_NE(all.find("hit:7 q:JA t:90 type:JA \tabacus\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("hit:2 q:JA t:90 type:JA \table\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("hit:1 q:J t:91 type:J ruby:ruby \tabbey\r\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("ace"), std::string::npos);
    text_free(a);
    text_free(b);
}

TEST_F(QinCollectTest, ADocumentKeptOutIsNotScannedButItsHistoryIs) {
    hist_add_by_id(QIN_HIST_IME, "helium lamp");
    HTEXT t = doc("hello help\r\n");
    t->complopts = 0x8000;
    QINREQ* r = req(t, "he");
    qin_collect(r);
    const std::vector<std::string> got = cands(r, QT_WORD);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), std::set<std::string>{"helium"});
    t->complopts = 0x0800;  // and the input method's history kept out instead
    QINREQ* s = req(t, "he");
    qin_collect(s);
    const std::vector<std::string> words = cands(s, QT_WORD);
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), (std::set<std::string>{"hello", "help"}));
}

TEST_F(QinCollectTest, ACSourceOffersTheNamesOfItsHeaderAndAStructuresMembers) {
    // Analysis caches newer than their sources stand for the symbol listing.
    const fs::path src = root / "src";
    fs::create_directories(src);
    auto source = [&](const char* name, const std::string& body, const std::string& ana) {
        std::ofstream(src / name, std::ios::binary) << body;
        HTEXT t = text_newdoc();
        text_loadfile(t, (src / name).string().c_str(), 0);
        t->dockind = ANA_KIND_C;
        const std::string cache = ana_cache_path(t, ANA_SYMBOLS);
        std::ofstream(cache, std::ios::binary) << ana;
        fs::last_write_time(cache, fs::last_write_time(src / name) + std::chrono::seconds(1));
        return t;
    };
    char structs[16];
    id_name(1183316816, structs);
    text_free(source("b.h", "struct stat_info { int size; int mode; };\n",
                     std::string(".") + structs + "\r\n..stat_info\t\t\t//adr:0\r\nsize\tint\t\t//adr:19\r\n"
                                                 "mode\tint\t\t//adr:29\r\n"));
    HTEXT a = source("a.c", "#include \"b.h\"\nint main(void) { stat_ }\n", ".inc\r\nb.h\r\n");
    docs.push_back(a);
    a->ltattr = 1;
    text_linetabinit(a);
    QINREQ* r = req(a, "stat_");
    r->pos = 32;
    r->len = 5;
    qin_collect(r);
    const std::vector<std::string> names = cands(r, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "stat_info"), names.end()) << text_string(r->list);
    // Members: the object's type as the member context.
    QINREQ* m = req(a, "");
    m->objtype = text_newstr("stat_info");
    qin_collect(m);
    const std::vector<std::string> members = cands(m, 0);
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()), (std::set<std::string>{"size", "mode"}))
        << text_string(m->list);
}

}  // namespace
