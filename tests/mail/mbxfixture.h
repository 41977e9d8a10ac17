// Mailbox texts for the mail tests: boxes opened on a folder with text properties and texts
// made from bytes, all freed when the test ends.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/cfgfixture.h"
#include "base/datetime.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "markup/cond.h"
#include "mail/mbx.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"

// A new search record of one condition, the string s, that makes a box use a matcher.
inline HTEXT matcher_search(const char* s) {
    HTEXT pat = text_new();
    rec_settext(pat, SCF_FIND, s);
    HTEXT attrs = rec_toattrs(pat, REC_BODY);
    std::string one(text_cstr(attrs), static_cast<size_t>(text_len(attrs)));
    while (!one.empty() && (one.back() == '\n' || one.back() == '\r')) one.pop_back();
    text_free(attrs);
    text_free(pat);
    HTEXT rec = text_new();
    rec_setraw(rec, SCF_FINDH, one.c_str());
    rec_setint(rec, 373312952, 1);
    rec_settext(rec, 34038581, s);  // its summary
    return rec;
}

class MbxBoxTest : public TempConfigTest {
protected:
    std::vector<HTEXT> held;
    void TearDown() override {
        for (HTEXT t : held) text_free(t);
        held.clear();
        TempConfigTest::TearDown();
    }
    // A windowless box on the folder with the text properties set first, loaded.
    HTEXT open_box(const std::filesystem::path& p, const std::vector<std::pair<uint32_t, intptr_t>>& props = {}) {
        HTEXT m = mbx_new_windowless();
        held.push_back(m);
        for (auto& [id, v] : props) tobj_setint(m, id, v);
        EXPECT_EQ(mbx_open(m, p.c_str()), 1);
        EXPECT_EQ(mbx_wait_loaded(m), 1);
        return m;
    }
    // A mail folder at p with an identity in its "mbx.cfg".
    void make_mail_folder(const std::filesystem::path& p) {
        std::filesystem::create_directories(p);
        RECID id{};
        rec_idnew(&id);
        char buf[64];
        std::ofstream(p / "mbx.cfg", std::ios::binary) << "Message-Id: " << rec_idformat(&id, buf) << "\r\n\r\n";
    }
    HTEXT text(const std::string& s = "") {
        HTEXT t = text_new();
        held.push_back(t);
        if (!s.empty()) text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        text_rewind(t);
        return t;
    }
};

// A mail folder "box.mbx" of the test's own, with the clock's time zone UTC.
class MailFolderTest : public MbxBoxTest {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        MbxBoxTest::SetUp();
        setenv("TZ", "UTC", 1);
        time_init();
        dir = root / "box.mbx";
        make_mail_folder(dir);
    }
    void TearDown() override {
        unsetenv("TZ");
        time_init();
        MbxBoxTest::TearDown();
    }
};
