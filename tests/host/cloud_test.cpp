// The cloud-documents container on a configured temporary folder: the one-level listing, the
// file operations, the modification time read back with stat, and local paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/cfgfixture.h"
#include "base/chr.h"
#include "text/winfile.h"
#include "host/cloud.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

namespace fs = std::filesystem;

class Cloud : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-cloud-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        fs::create_directories(root / "box");
        mac_cloud_set_folder((root / "box").c_str());
    }
    void TearDown() override {
        mac_cloud_set_folder(nullptr);
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(Cloud, ListingIsOneLevelWithSizesFoldersAndDates) {
    fs::create_directories(root / "box" / "s");
    std::ofstream(root / "box" / "s" / "f") << "deep";
    std::ofstream(root / "box" / "a.txt") << "12345";
    FILETIME ft{0, 0};
    ASSERT_EQ(mac_cloud_file_op("icloud://a.txt", &ft, CLOUD_TIME), 1);
    HTEXT t = icloudGetFiles((root / "box").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text_getcur(t), 0);
    std::string s(text_cstr(t), size_t(text_len(t)));
    text_free(t);
    EXPECT_NE(s.find("a.txt\t5\t1970-01-01 00:00:00 +0000\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("s\tdir\t"), std::string::npos) << s;
    EXPECT_EQ(s.find("f\t"), std::string::npos) << s;  // inside s: not listed
    int lines = 0;
    for (char c : s) lines += c == '\n';
    EXPECT_EQ(lines, 2);
}

TEST_F(Cloud, FileOperations) {
    HTEXT data = text_new();
    text_addbytes(data, "content\r\n", 9);
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", data, CLOUD_SAVE), 0);  // no folder yet
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o", nullptr, CLOUD_NEWFOLDER), 1);
    EXPECT_TRUE(fs::is_directory(root / "box" / "n" / "o"));
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", data, CLOUD_SAVE), 1);
    EXPECT_EQ(slurp(root / "box" / "n" / "o" / "doc.txt"), "content\r\n");
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", nullptr, CLOUD_EXIST), 1);

    // Read inserts at the cursor and leaves the text unmodified.
    HTEXT in = text_new();
    text_addbytes(in, "<>", 2);
    text_setcur(in, 1);
    in->modified = 1;
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", in, CLOUD_READ), 1);
    EXPECT_EQ(std::string(text_cstr(in)), "<content\r\n>");
    EXPECT_EQ(in->modified, 0u);
    EXPECT_EQ(mac_cloud_file_op("icloud://missing.txt", in, CLOUD_READ), 0);

    // Setting the time 0 gives the start of 1970 in UTC.
    FILETIME zero{0, 0};
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", &zero, CLOUD_TIME), 1);
    struct stat st;
    ASSERT_EQ(stat((root / "box" / "n" / "o" / "doc.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 0);

    EXPECT_EQ(mac_cloud_file_op("icloud://n", nullptr, CLOUD_DELETE), 1);
    EXPECT_FALSE(fs::exists(root / "box" / "n"));
    EXPECT_EQ(mac_cloud_file_op("icloud://n/o/doc.txt", nullptr, CLOUD_EXIST), 0);

    // Local paths: delete works, a write is refused and writes nothing.
    fs::path local = root / "local.txt";
    EXPECT_EQ(mac_cloud_file_op(local.c_str(), data, CLOUD_SAVE), 0);
    EXPECT_FALSE(fs::exists(local));
    std::ofstream(local) << "x";
    EXPECT_EQ(mac_cloud_file_op(local.c_str(), nullptr, CLOUD_EXIST), 0);
    EXPECT_EQ(mac_cloud_file_op(local.c_str(), nullptr, CLOUD_DELETE), 1);
    EXPECT_FALSE(fs::exists(local));

    // Not signed in: every cloud operation fails.
    mac_cloud_set_folder(nullptr);
    EXPECT_EQ(mac_cloud_available(), 0);
    EXPECT_EQ(mac_cloud_file_op("icloud://x", nullptr, CLOUD_NEWFOLDER), 0);
    text_free(data);
    text_free(in);
}

TEST_F(Cloud, PathsAndTheLocalForm) {
    EXPECT_EQ(mac_is_cloud_path("icloud://a/b.txt"), 1);
    EXPECT_EQ(mac_is_cloud_path("ICLOUD://a"), 1);  // the scheme word is packed: case does not count
    EXPECT_EQ(mac_is_cloud_path("icloud:/a"), 0);
    EXPECT_EQ(mac_is_cloud_path("/icloud/a"), 0);
    HTEXT f = mac_cloud_folder();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(text_cstr(f)), (root / "box").string());
    text_free(f);
    // "icloud://" alone is the container; a third slash stays in the local form.
    EXPECT_EQ(mac_cloud_file_op("icloud://", nullptr, CLOUD_EXIST), 1);
    fs::create_directories(root / "box" / "x");
    EXPECT_EQ(mac_cloud_file_op("icloud:///x", nullptr, CLOUD_EXIST), 1);
    // Never out of the container.
    EXPECT_EQ(mac_cloud_file_op("icloud://../box", nullptr, CLOUD_EXIST), 0);
    EXPECT_EQ(mac_nspath("a\t\x93\xFA").value_or("<none>"), "a");
    EXPECT_FALSE(mac_nspath(nullptr));
}

}  // namespace
