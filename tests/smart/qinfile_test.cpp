// Completion files: the table of twenty loaded files (slot 19 replaced, a found file moving to
// slot 0, newer files reloaded but "api://" ones and the snippet file never), the trace of a
// missing file, the ownership rule of qin_ref_text, and the directives of an API file's comment
// part.
#include "smart/qinfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "settings/prefs.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

class QinFileTest : public TempConfigTest {
protected:
    void TearDown() override {
        qin_file_cache_clear();
        cfg_prefs.wdic0[0] = 0;
        TempConfigTest::TearDown();
    }
    std::string file(const std::string& name, const std::string& body) {
        fs::path p = root / name;
        std::ofstream(p, std::ios::binary) << body;
        return p.string();
    }
    static HTEXT slot(int i) { return static_cast<HTEXT>(qin_table[i]); }
};

TEST_F(QinFileTest, TwentySlotsTheNewestFoundFirst) {
    std::string paths[21];
    HTEXT texts[21];
    for (int i = 0; i < 21; i++) {
        paths[i] = file("w" + std::to_string(i) + ".txt", "word" + std::to_string(i) + "\n");
        texts[i] = qin_file_load(paths[i].c_str());
        ASSERT_NE(texts[i], nullptr) << i;
        if (i < 20) EXPECT_EQ(slot(i), texts[i]);
        text_free(texts[i]);  // the caller's reference
    }
    // The twenty-first replaced slot 19; the others stay.
    EXPECT_EQ(slot(19), texts[20]);
    EXPECT_EQ(slot(18), texts[18]);
    // A loaded text is prepared for the scanners: CR LF, its line table and word segments.
    HTEXT t = slot(3);
    EXPECT_EQ(text_string(t), "word3\r\n");
    EXPECT_EQ(t->ltattr, 1u);
    EXPECT_NE(t->linetab, nullptr);

    // Found in slot 7: it trades places with slot 0, and comes back with a new reference.
    HTEXT zero = slot(0), seven = slot(7);
    HTEXT again = qin_file_load(paths[7].c_str());
    EXPECT_EQ(again, seven);
    EXPECT_EQ(slot(0), seven);
    EXPECT_EQ(slot(7), zero);
    text_free(again);
}

TEST_F(QinFileTest, ANewerFileIsLoadedAgain) {
    std::string p = file("a.txt", "one\n");
    HTEXT a = qin_file_load(p.c_str());
    ASSERT_NE(a, nullptr);
    text_free(a);
    // Unchanged: the cached text.
    HTEXT b = qin_file_load(p.c_str());
    EXPECT_EQ(b, a);
    text_free(b);
    file("a.txt", "two\n");
    fs::last_write_time(root / "a.txt", fs::last_write_time(root / "a.txt") + std::chrono::seconds(30));
    HTEXT c = qin_file_load(p.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text_string(c), "two\r\n");
    EXPECT_EQ(slot(0), c);
    text_free(c);

    // An "api://" entry stays whatever the times say.
    HTEXT api = text_new();
    tobj_setstr(api, TP_FILENAME, "api://js");
    qin_file_cache_add(api);
    uint32_t future[2] = {0xFFFFFFFFu, 0x7FFFFFFFu};
    EXPECT_EQ(qin_file_cache_find("api://js", future), api);
    EXPECT_EQ(slot(0), api);
    // An ordinary entry with an older stored time is dropped.
    EXPECT_EQ(qin_file_cache_find(p.c_str(), future), nullptr);
    for (int i = 0; i < QIN_FILE_SLOTS; i++) EXPECT_NE(slot(i), c);
}

TEST_F(QinFileTest, TheSnippetFileIsLoadedOnce) {
    HTEXT a = qin_file_load("qk://snipet.c");
    ASSERT_NE(a, nullptr);
    EXPECT_GT(text_len(a), 0);
    EXPECT_STREQ(a->filename, "qk://snipet.c");
    text_free(a);
    // Its bundle file's time is no reason to load it again.
    HTEXT b = qin_file_load("qk://snipet.c");
    EXPECT_EQ(b, a);
    EXPECT_EQ(slot(0), a);
    text_free(b);
}

TEST_F(QinFileTest, AMissingFileIsTracedOnEveryTry) {
    win_trace_clear();
    std::string p = (root / "gone.txt").string();
    EXPECT_EQ(qin_file_load(p.c_str()), nullptr);
    EXPECT_EQ(qin_file_load(p.c_str()), nullptr);
    std::string trace = win_trace_contents();
    size_t n = 0;
    for (size_t at = trace.find(p); at != std::string::npos; at = trace.find(p, at + 1)) n++;
    EXPECT_EQ(n, 2u) << trace;
    for (int i = 0; i < QIN_FILE_SLOTS; i++) EXPECT_EQ(slot(i), nullptr);
}

TEST_F(QinFileTest, ReferenceTextsByIdentifier) {
    std::string p = file("common.txt", "alpha\n");
    std::strcpy(cfg_prefs.wdic0, p.c_str());
    // The common file: a reference of the caller's own.
    HTEXT w = qin_ref_text(nullptr, QIN_REF_WDIC0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(slot(0), w);
    text_free(w);
    HTEXT w2 = qin_ref_text(nullptr, QIN_REF_WDIC0);
    EXPECT_EQ(w2, w);  // still alive in the table
    text_free(w2);
    cfg_prefs.wdic0[0] = 0;
    EXPECT_EQ(qin_ref_text(nullptr, QIN_REF_WDIC0), nullptr);
    EXPECT_EQ(qin_ref_text(nullptr, 12345), nullptr);
    EXPECT_EQ(qin_ref_text(nullptr, QIN_REF_TYPE1), nullptr);  // no text to take a type from
}

TEST_F(QinFileTest, Directives) {
    EXPECT_EQ(qin_directive_key("KIND:func"), uint32_t(QIN_KIND_DIRECTIVE));
    EXPECT_EQ(qin_directive_key("kind:func"), uint32_t(QIN_KIND_DIRECTIVE));
    EXPECT_EQ(qin_directive_key("namespace:std"), uint32_t(QIN_NAMESPACE));
    EXPECT_EQ(qin_directive_key("Namespace:std"), 0u);  // longer than six: no key
    struct Case {
        const char* comment;
        uint32_t kind;
        const char* ns;      // the namespace lines appended
        const char* remark;  // null: none
    } cases[] = {
        {"//KIND:member//adr:120", id_pack("member"), "", nullptr},
        {"//namespace:System.IO//opens a file", 0, "std", "opens a file"},
        {"//a remark\rsecond line", 0, "", "a remark\rsecond line"},
        {"//Namespace:X//rest", 0, "", "rest"},
        {"// plain", 0, "", " plain"},
        {"//word no colon", 0, "", "word no colon"},
        {"//adr:5", 0, "", nullptr},
    };
    for (const Case& c : cases) {
        HTEXT out = text_new();
        uint32_t kind = 0;
        const char* r = qin_parse_directives(c.comment, &kind, out);
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(kind, c.kind);
        if (c.remark) {
            ASSERT_NE(r, nullptr);
            EXPECT_STREQ(r, c.remark);
        } else {
            EXPECT_EQ(r, nullptr);
        }
        std::string ns = text_string(out);
        if (std::strcmp(c.comment, "//namespace:System.IO//opens a file") == 0) {
            EXPECT_NE(ns.find("`System.IO`"), std::string::npos) << ns;
        } else {
            EXPECT_EQ(ns, "");
        }
        text_free(out);
    }
}

}  // namespace
