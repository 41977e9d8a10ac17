// Import of a legacy mailbox written by Python: what is stored, its status and time headers
// against the script's model, the folder record, and every stored message read by Python.
#include "mail/mbximport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "tests/mail/mbxfixture.h"
#include "tests/shell.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = VV_TEST_DATA "/../mail/legacy_mbx.py";

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> v;
    for (size_t i = 0; i < s.size();) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        v.push_back(s.substr(i, e - i));
        i = e + 1;
    }
    return v;
}

class MbxImport : public MailFolderTest {
protected:
    void SetUp() override {
        MailFolderTest::SetUp();
        std::ofstream(dir / "folder.cfg", std::ios::binary) << "";
    }
};

TEST_F(MbxImport, PythonWrittenBox) {
    const std::string model = testshell::output("python3 " + kScript + " write '" + root.string() + "'");
    ASSERT_FALSE(model.empty());
    HTEXT m = open_box(dir);
    mbx_import_file(m, (root / "old.txt").c_str());
    EXPECT_EQ(mbx_line_count(m), 0);
    // The mailbox text's IMPORT row.
    EXPECT_EQ(tobj_setstr(m, 566797196, (root / "old.mbx").c_str()), 1);
    mbx_reopen(mbx_of(m));
    ASSERT_EQ(mbx_wait_loaded(m), 1);
    std::vector<std::string> paths;
    for (int64_t i = 0, n = mbx_line_count(m); i < n; i++) {
        HTEXT t = text();
        ASSERT_EQ(mbx_read_message(m, mbx_line_at(m, i).c_str(), t, 0), 1);
        const fs::path p = root / ("stored" + std::to_string(i) + ".eml");
        std::ofstream(p, std::ios::binary) << std::string(text_cstr(t), size_t(text_len(t)));
        paths.push_back(p.string());
    }
    std::string cmd = "python3 " + kScript + " check";
    for (auto& p : paths) cmd += " '" + p + "'";
    std::vector<std::string> got = lines_of(testshell::output(cmd));
    ASSERT_FALSE(got.empty());
    const std::string jpeg = got.back();
    got.pop_back();
    std::vector<std::string> want = lines_of(model);
    // The stored forms carry more than the model: the JPEG's digest, the HTML mark.
    for (std::string& w : want) {
        if (w.rfind("\xe6\x97\xa5", 0) == 0) w += "\t" + jpeg;
        if (w.rfind("viz", 0) == 0) w += "\thtml";
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The folder record names the box.
    const std::string fcfg = slurp(dir / "folder.cfg");
    EXPECT_NE(fcfg.find("Subject: Old box"), std::string::npos) << fcfg;
}

TEST_F(MbxImport, StatusValues) {
    LEGACYSTAT s{};
    EXPECT_EQ(mbx_legacy_status("Lx00042", 7, &s), 1);
    EXPECT_EQ(s.number, 42u);
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(mbx_legacy_status("Lx0004", 6, &s), 0);
    EXPECT_EQ(mbx_legacy_status("Lx0004z", 7, &s), 0);
    // A block that decodes to other than 24 bytes.
    EXPECT_EQ(mbx_legacy_status("LxAAAAAAAAAAAAAAAAAAAAAAAAAAAA====", 34, &s), 0);
    FILETIME ft{1, 1};
    const uint8_t zero[4] = {};
    EXPECT_EQ(mbx_legacy_time(zero, &ft), 1);
    EXPECT_EQ(ft.dwLowDateTime | ft.dwHighDateTime, 0u);
}

}  // namespace
