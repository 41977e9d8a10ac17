// The decoder and encoder against Python's email package on a corpus the script writes, and
// composed messages with attachments read back by Python.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mail/mime.h"
#include "markup/styletype.h"
#include "tests/mail/mimefixture.h"
#include "tests/shell.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = VV_TEST_DATA "/../mail/mime_corpus.py";

class MimeCorpus : public MimeTest {
protected:
    void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }
    std::string py(const std::string& args) {
        std::string out = testshell::output("python3 " + kScript + " " + args + " 2>&1");
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

TEST_F(MimeCorpus, DecodeThenEncodeAgainstPython) {
    const fs::path d = root / "corpus";
    fs::create_directories(d);
    ASSERT_EQ(py("write '" + d.string() + "'"), "");
    int n = 0;
    for (int i = 0;; i++) {
        char name[16];
        snprintf(name, sizeof name, "c%02d.eml", i);
        const fs::path p = d / name;
        if (!fs::exists(p)) break;
        n++;
        HTEXT m = text(slurp(p));
        mime_decode_message(m, 0);
        const fs::path dec = d / (std::string(name) + ".dec");
        spit(dec, str(m));
        EXPECT_EQ(py("decoded '" + p.string() + "' '" + dec.string() + "'"), "ok") << name;
        mime_encode_message(m);
        const fs::path enc = d / (std::string(name) + ".enc");
        spit(enc, str(m));
        EXPECT_EQ(py("encoded '" + p.string() + "' '" + enc.string() + "'"), "ok") << name;
    }
    EXPECT_GE(n, 12);
}

TEST_F(MimeCorpus, ComposedAttachmentsReadByPython) {
    ASSERT_EQ(style_ext_lists_set(".jpg;.jpeg;.gif;.bmp;.bin", ".jpg;.jpeg;.gif;.bmp"), 1);
    style_ext_caches_expire();
    const fs::path d = root / "att";
    fs::create_directories(d);
    const std::string jp = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe6\x9b\xb8\n2 line\n";
    std::string jpeg = "\xff\xd8\xff\xe0";
    for (int i = 0; i < 900; i++) jpeg += char(i * 7);
    spit(d / "memo.txt", jp);
    spit(d / "pic.jpg", jpeg);
    spit(d / "raw.text", "looks like text\n");
    spit(d / "nul.txt", std::string("a\0b\0c", 5));
    HTEXT m = text("Subject: " + sj("日本語の件名") + " test\r\nTo: \"Yamada, Taro\" <t@example.jp>, b@example.jp\r\n"
                   "Cc: c@example.jp\r\nx:mbx: 1\r\n\r\n" + sj("本文です") + "\r\n");
    std::string args;
    for (int round = 0; round < 2; round++)
        for (const char* f : {"memo.txt", "pic.jpg", "raw.text", "nul.txt"}) {
            ASSERT_EQ(mime_attach(m, (d / f).c_str(), nullptr), 1) << f;
            args += " '" + (d / f).string() + "'";
        }
    ASSERT_EQ(mime_encode_message(m), 1);
    spit(d / "out.eml", str(m));
    EXPECT_EQ(py("composed '" + (d / "out.eml").string() + "'" + args),
              "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe4\xbb\xb6\xe5\x90\x8d test\n"
              "[('Yamada, Taro', 't@example.jp'), ('', 'b@example.jp')]\n"
              "\xe6\x9c\xac\xe6\x96\x87\xe3\x81\xa7\xe3\x81\x99\nok");
}

}  // namespace
