// Completion requests: the word from the global search conditions (and the rule of the search
// flag word), the document kind from the text kind, the readings of a composition's converted
// segments, the class check against the text type's API files, and the stop request that
// reaches the input method's background analysis.
#include "smart/qinreq.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "frame/hist.h"
#include "frame/AppDelegate.h"
#include "ime/analattice.h"
#include "ime/ime.h"
#include "ime/imecmd.h"
#include "edit/caretsearch.h"
#include "host/winmsg.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "settings/cfgstate.h"
#include "settings/prefs.h"
#include "smart/qin.h"
#include "smart/qinfile.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "text/linetab.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textstr.h"

namespace {

using edittest::EditTest;
using layouttest::sjis;
namespace fs = std::filesystem;

class QinReqBuildTest : public EditTest {
protected:
    AppDelegate delegate;
    fs::path root;

    void SetUp() override {
        EditTest::SetUp();
        root = testhome::make("qrq");
        cfg_prefs = {};
        HTEXT rec = text_new();
        cfg_prefs_load(rec);
        text_free(rec);
        qin_pop = {};
        qin_build_stopped = 0;
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        qin_file_cache_clear();
        search_cond_free();
        qin_table[QIN_SLOT_THREAD] = nullptr;
        qin_set_collect_stop(0);
        pf::App::shared().setDelegate(nullptr);
        cfg_prefs = {};
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    static void conditions(const char* find, int32_t ffind, uint32_t mode = 0) {
        HTEXT c = search_get_cond();
        ASSERT_NE(c, nullptr);
        rec_settext(c, SCF_FIND, find);
        rec_setint(c, SCF_FFIND, ffind);
        rec_setint(c, SCF_FFINDM, int32_t(mode));
    }
};

TEST_F(QinReqBuildTest, TheSearchTextAndTheFlagWordRule) {
    struct Case {
        const char* find;
        int32_t ffind;
        bool ffind_rule;
        const char* text;
    } cases[] = {
        {"count", 0, false, "count"},
        {"count", 0, true, ""},          // the flag word does not allow it
        {"count", 0x20000, true, "count"},
        {"9lives", 0x20000, true, "9lives"},
        {"-x", 0x20000, true, ""},       // must begin with a letter or digit
        {"", 0x20000, false, ""},
    };
    for (const Case& c : cases) {
        conditions(c.find, c.ffind);
        EXPECT_EQ(qin_search_text(c.ffind_rule), c.text) << c.find << " " << c.ffind;
    }
    // The conditions' mode comes with the text.
    conditions("c.unt", 0, SMODE_RE);
    uint32_t flags = 0;
    EXPECT_EQ(qin_search_text(false, &flags), "c.unt");
    EXPECT_TRUE(flags & SRCH_REGEX);

    // Flag 0x800 makes it the request's word.
    conditions("count", 0);
    HVIEW v = edit_view("abc");
    go(v, 3);
    QINREQ* r = qin_make_request(v, 0x801);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->word, "count");
    EXPECT_EQ(r->len, 5u);
    qin_req_free(r);
}

TEST_F(QinReqBuildTest, TheDocumentKindComesFromTheTextKind) {
    struct Case {
        uint8_t dockind;
        uint32_t kind;
    } cases[] = {{0, 0}, {1, QK_HTML}, {5, QK_TEX}, {13, QK_CFAMILY}, {20, QK_CFAMILY}, {17, 0}, {14, 0}};
    HVIEW v = edit_view("ab");
    go(v, 2);
    for (const Case& c : cases) {
        v->text->dockind = c.dockind;
        QINREQ* r = qin_make_request(v, 1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, c.kind) << int(c.dockind);
        qin_req_free(r);
    }
    v->text->dockind = 0;
}

// A composition of converted segments: each segment is its bytes, kind and reading (or null).
struct Seg {
    std::string bytes;
    uint8_t kind;
    const char* reading;
    int gap;  // bytes left out before this segment (segments that do not follow)
};

class QinReadingsTest : public QinReqBuildTest {
protected:
    HVIEW composed(const std::vector<Seg>& segs) {
        std::string all;
        for (const Seg& p : segs) all += p.bytes;
        HVIEW v = edit_view(all + "\r\n");
        HTEXT t = v->text;
        t->ltattr = 1;
        text_linetabinit(t);
        LINEANA* a = text_linerec_attr(t, text_linerec(t, 1, 1));
        text_linerec_freeattr(a);
        a->segs = static_cast<WORDSEG*>(std::calloc(segs.size() + 1, sizeof(WORDSEG)));
        std::string pool(1, '\0');
        uint16_t off = 0;
        for (size_t i = 0; i < segs.size(); i++) {
            const Seg& p = segs[i];
            uint16_t reading = 0;
            if (p.reading) {
                reading = uint16_t(pool.size());
                pool += p.reading;
                pool += '\0';
            }
            a->segs[i] = {uint16_t(off + p.gap), 0, p.kind, 0, uint8_t(p.bytes.size() - p.gap), 0, 0, 0, reading, 0};
            off = uint16_t(off + p.bytes.size());
        }
        a->nsegs = uint16_t(segs.size());
        a->pool = static_cast<char*>(std::malloc(pool.size()));
        std::memcpy(a->pool, pool.data(), pool.size());
        a->poolsize = uint16_t(pool.size());
        a->poolused = 1;
        a->state = 1;
        v->imemode = 1;
        v->imecompstart = 0;
        v->imecomplen = uint16_t(all.size());
        go(v, int64_t(all.size()));
        if (!ime_typed) ime_typed = text_new();
        text_empty(ime_typed, 0);
        return v;
    }
};

TEST_F(QinReadingsTest, ConvertedSegmentsGiveTheirReadings) {
    const std::string nihon = sjis("日本"), go_ = sjis("語"), de = sjis("で");
    struct Case {
        const char* what;
        std::vector<Seg> segs;
        const char* readings;  // null: none
    } cases[] = {
        {"two converted segments", {{nihon, WS_COMPOSE, "nihon", 0}, {go_, WS_COMPOSE, "go", 0}}, "nihon\r\ngo\r\n"},
        {"a segment without reading adds nothing",
         {{nihon, WS_COMPOSE, "nihon", 0}, {go_, WS_COMPOSE, nullptr, 0}, {de, WS_COMPOSE, "de", 0}},
         "nihon\r\nde\r\n"},
        {"up to the first that does not follow", {{nihon, WS_COMPOSE, "nihon", 0}, {go_, WS_COMPOSE, "go", 0},
                                                  {"x" + de, WS_COMPOSE, "de", 1}},
         "nihon\r\ngo\r\n"},
        {"a lone n still being typed", {{nihon, WS_COMPOSE, "nihon", 0}, {"n", WS_COMPOSE, "n", 0}}, nullptr},
        {"a wide n", {{nihon, WS_COMPOSE, "nihon", 0}, {sjis("ｎ"), WS_COMPOSE, "n", 0}}, nullptr},
        {"the second not converted", {{nihon, WS_COMPOSE, "nihon", 0}, {go_, WS_KANJI, "go", 0}}, nullptr},
        {"one segment only", {{nihon, WS_COMPOSE, "nihon", 0}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = composed(c.segs);
        QINREQ* r = qin_make_request(v, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->flags & QRQ_COMPOSING);
        if (c.readings) {
            ASSERT_NE(r->readings, nullptr);
            EXPECT_EQ(text_string(r->readings), c.readings);
        } else {
            EXPECT_EQ(r->readings, nullptr);
        }
        qin_req_free(r);
        v->imemode = 0;
        v->imecomplen = 0;
    }
}

TEST_F(QinReqBuildTest, AnObjectTypeNamedInAClassSectionMarksTheRequest) {
    const fs::path api = root / "js.api";
    std::ofstream(api, std::ios::binary) << ".func\r\nalert\t(msg)\r\n..Queue\r\n"
                                            ".class\r\n..Date\r\ngetTime\t()\r\n..Window\r\nopen\t()\r\n"
                                            ".var\r\n..Other\r\n";
    struct Case {
        const char* source;
        bool whole;
        bool cls;
    } cases[] = {
        {"var d = new Date();\r\nd.", false, true},
        {"var w = new Window();\r\nw.", false, true},
        {"var q = new Queue();\r\nq.", false, false},  // a class line before the section
        {"var o = new Other();\r\no.", false, false},  // after the section's end
        {"var d = new Date();\r\nd.", true, false},    // not in whole-text mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        HVIEW v = edit_view(c.source);
        HTEXT type = rec_new();
        rec_settext(type, QIN_REF_TYPE1 + 2, api.string().c_str());
        v->text->texttype = type;
        v->text->dockind = 17;
        go(v, text_len(v->text));
        QINREQ* r = qin_make_request(v, c.whole ? 0x11 : 1);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->objtype, nullptr);
        EXPECT_EQ((r->flags & QRQ_CLASS) != 0, c.cls) << text_string(r->objtype);
        qin_req_free(r);
        // Another syntax kind never looks.
        v->text->dockind = 13;
        r = qin_make_request(v, 1);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->flags & QRQ_CLASS);
        qin_req_free(r);
    }
}

TEST_F(QinReqBuildTest, TheStopRequestReachesTheBackgroundAnalysis) {
    qin_table[QIN_SLOT_THREAD] = &delegate;  // a collection runs
    EXPECT_EQ(qin_wait_collector(0), 0);
    EXPECT_EQ(qin_collect_stop.load(), 1);
    EXPECT_EQ(ime_background_stop.load(), 1);
    // Waiting lowers both once the collection is over or the wait ran out.
    qin_table[QIN_SLOT_THREAD] = nullptr;
    qin_set_collect_stop(1);
    HVIEW v = edit_view("abc");
    go(v, 3);
    QINREQ* r = qin_make_request(v, 1);  // a new request clears the stop
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(qin_collect_stop.load(), 0);
    EXPECT_EQ(ime_background_stop.load(), 0);
    qin_req_free(r);
}

// A path field's window names its folder (or a file in it) when asked.
int64_t answer_folder(HWND, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    if (msg != WM_GETVAL || wparam != 748520 || !lparam) return 0;
    text_addstr(reinterpret_cast<HTEXT>(lparam), static_cast<const std::string*>(data)->c_str());
    return 1;
}

TEST_F(QinReqBuildTest, APathFieldListsTheFilesOfItsFolder) {
    const fs::path dir = root / "docs";
    fs::create_directories(dir / "alcove");
    for (const char* n : {"alpha.txt", "alps.c", "beta.txt"}) std::ofstream(dir / n) << "x";
    const std::string plain = dir.string(), folder = plain + "/";
    struct Case {
        std::string answer;  // what the field's window names
        const char* folder;  // the request's folder, null for none
    } cases[] = {
        {plain, plain.c_str()},
        {folder, folder.c_str()},
        {(dir / "beta.txt").string(), folder.c_str()},  // a file: its folder
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HVIEW v = edit_view("al");
        go(v, 2);
        v->historyid = int32_t(HIST_RECENTFILES);
        view_set_hook(v, answer_folder, const_cast<std::string*>(&c.answer));
        QINREQ* r = qin_make_request(v, QB_EXPLICIT);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->flags & QRQ_PATHFIELD);
        EXPECT_EQ(r->listid, 0u);
        EXPECT_EQ(r->folder ? text_string(r->folder) : "<none>", c.folder ? c.folder : "<none>");
        EXPECT_STREQ(r->word, "al");
        qin_collect(r);
        const std::string list = text_string(r->list);
        for (const char* n : {"alpha.txt", "alps.c", "alcove"})
            EXPECT_EQ(list.find("\t" + folder + n + "\r\n") != std::string::npos, c.folder != nullptr) << n << "\n" << list;
        // The match is on the full path, so the folder's own name may bring in every file.
        std::string lower = plain;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const bool folderMatches = c.folder && lower.find("al") != std::string::npos;
        EXPECT_EQ(list.find("beta") != std::string::npos, folderMatches) << list;
        qin_req_free(r);
    }
    // A field with another history offers that list and no files.
    HVIEW v = edit_view("al");
    go(v, 2);
    v->historyid = 42;
    QINREQ* r = qin_make_request(v, QB_EXPLICIT);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->flags & QRQ_PATHFIELD);
    EXPECT_EQ(r->listid, 42u);
    EXPECT_EQ(r->folder, nullptr);
    qin_req_free(r);
}

TEST_F(QinReqBuildTest, NoRequestWhileTheCaretIsInAHighlightedMatch) {
    struct Case {
        const char* pattern;
        uint32_t flags;
        std::vector<int64_t> inside, outside;
    } cases[] = {
        // "foo bar foo\r\nxfoo fo": a match covers its first byte up to, not including, its end.
        {"foo", 0, {0, 2, 8, 10, 14, 16}, {3, 4, 7, 11, 13, 17, 18, 20}},
        {"FO+", SYNHL_NOCASE | SYNHL_REGEX, {0, 2, 14, 18, 19}, {3, 13, 17}},
        // Across the line end: only the part on the line where the match begins is covered.
        {"foo\\nx", SYNHL_LINEBREAKS, {8, 10, 11}, {0, 2, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        HVIEW v = edit_view("foo bar foo\r\nxfoo fo");
        ASSERT_EQ(syn_set_highlight(v, c.pattern, c.flags), 1);
        for (int64_t pos : c.inside) {
            go(v, pos);
            EXPECT_EQ(qin_make_request(v, QB_EXPLICIT), nullptr) << pos;
        }
        for (int64_t pos : c.outside) {
            go(v, pos);
            QINREQ* r = qin_make_request(v, QB_EXPLICIT);
            EXPECT_NE(r, nullptr) << pos;
            qin_req_free(r);
        }
        // Without the highlight completion runs anywhere.
        syn_set_highlight(v, nullptr, 0);
        go(v, 1);
        QINREQ* r = qin_make_request(v, QB_EXPLICIT);
        EXPECT_NE(r, nullptr);
        qin_req_free(r);
    }
    HVIEW v = edit_view("ab foo");
    syn_set_highlight(v, "foo", 0);
    int64_t a = 0, n = 0;
    EXPECT_EQ(allmatch_hit(v, 4, &a, &n), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(allmatch_hit(v, 6, &a, &n), 0);  // the text's end
}

TEST_F(QinReqBuildTest, TheWordRangeOfTheTagSearchIsTheWord) {
    HVIEW v = edit_view("obj.member + other");
    go(v, 18);
    // The word search at the caret leaves its range in the view.
    go(v, 6);
    ASSERT_EQ(vcmd_search_from_caret(search_get_cond(), v, CSEARCH_REFER), 1);
    int64_t a = 0, b = 0;
    ASSERT_EQ(vcmd_search_range(v, &a, &b), 1);
    ASSERT_EQ(a, 4);
    ASSERT_EQ(b, 10);
    go(v, 18);
    for (uint32_t f : {uint32_t(QB_WORDRANGE), uint32_t(QB_RANGETHREAD)}) {
        QINREQ* r = qin_make_request(v, int(QB_EXPLICIT | f));
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->word, "member") << f;
        EXPECT_EQ(r->pos, 4u);
        EXPECT_EQ(r->len, 6u);
        qin_req_free(r);
    }
    // Without the flag, or with no range kept, the identifier before the caret.
    QINREQ* r = qin_make_request(v, QB_EXPLICIT);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->word, "other");
    qin_req_free(r);
    // A range left from a longer text is not taken.
    for (int64_t end : {int64_t(0), int64_t(40)}) {
        v->searchrange[0] = 4;
        v->searchrange[1] = end;
        if (!end) vcmd_search_range_forget(v);
        r = qin_make_request(v, QB_EXPLICIT | QB_WORDRANGE);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->word, "other") << end;
        qin_req_free(r);
    }
}

TEST_F(QinReqBuildTest, TheNoWholeTextOptionShowsNothingForAWholeTextRequest) {
    const uint32_t saved = app_option_word();
    for (bool off : {false, true}) {
        SCOPED_TRACE(off);
        app_set_option_word(off ? saved | (1u << 12) : saved & ~(1u << 12));
        HVIEW v = edit_view("alpha alps al");
        go(v, 13);
        ASSERT_EQ(qin_build(v, QB_EXPLICIT | QB_WHOLE), 1);
        h().pump();
        EXPECT_EQ(qin_pop.popup != nullptr, !off);
        if (qin_pop.popup) DestroyWindow(qin_pop.popup);
        h().pump();
        qin_pop = {};
    }
    app_set_option_word(saved);
}

}  // namespace
