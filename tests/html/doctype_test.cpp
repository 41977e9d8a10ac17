// DOCTYPE lines written and read back, and the declared character code.
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "html/doctype.h"
#include "tests/html/ziptest.h"
#include "text/text.h"
#include "text/textstr.h"

using namespace ziptest;

namespace {

using DoctypeTest = TempDirTest;

std::string written(const std::string& in, uint32_t doctype, uint32_t code) {
    HTEXT t = text_of(in);
    html_write_doctype(t, doctype, code);
    std::string s = text_string(t);
    text_free(t);
    return s;
}

TEST_F(DoctypeTest, WrittenAndDetected) {
    struct {
        uint32_t written, detected;
    } cases[] = {
        {DOCTYPE_X11, DOCTYPE_X11},       {DOCTYPE_X10BA, DOCTYPE_X10BA}, {DOCTYPE_X10ST, DOCTYPE_X10ST},
        {DOCTYPE_X10TR, DOCTYPE_X10TR},   {DOCTYPE_X10FR, DOCTYPE_X10FR}, {DOCTYPE_H401ST, DOCTYPE_H401TR},
        {DOCTYPE_H401TR, DOCTYPE_H401TR}, {DOCTYPE_H401FR, DOCTYPE_H401FR}, {DOCTYPE_H500, DOCTYPE_H500},
    };
    for (auto c : cases) {
        HTEXT t = text_of(written("<head></head>\r\n", c.written, CODE_UTF));
        EXPECT_EQ(html_detect_doctype(t), c.detected) << c.written;
        text_free(t);
    }
    HTEXT none = text_of("<html><body></body></html>");
    EXPECT_EQ(html_detect_doctype(none), 0u);
    text_free(none);
}

TEST_F(DoctypeTest, OldHeadLinesAreReplaced) {
    const std::string xhtml = written("<body/>\r\n", DOCTYPE_X10ST, CODE_EUC);
    EXPECT_EQ(xhtml,
              "<?xml version=\"1.0\" encoding=\"euc-jp\"?>\r\n"
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
              "<html lang=\"ja\" xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\">\r\n<body/>\r\n");
    EXPECT_EQ(written(xhtml, DOCTYPE_H500, CODE_UTF), "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<body/>\r\n");
    EXPECT_EQ(written("<!doctype html>\r\n<HTML>\r\n<p>\r\n", DOCTYPE_H401TR, CODE_SJIS),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html lang=\"ja\">\r\n<p>\r\n");
    // An unknown choice only removes.
    EXPECT_EQ(written("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\nx\r\n", 1, CODE_UTF), "x\r\n");
}

// Written XHTML validates against the W3C DTDs (Debian's catalog, no network).
TEST_F(DoctypeTest, XhtmlValidates) {
    if (!have("xmllint") || !fs::exists("/usr/share/xml/w3c-sgml-lib")) GTEST_SKIP() << "no xmllint or XHTML DTDs";
    for (uint32_t d : {DOCTYPE_X10ST, DOCTYPE_X10TR, DOCTYPE_X11}) {
        const std::string page =
            written("<head><title>t</title></head>\r\n<body><p>x</p></body>\r\n</html>\r\n", d, CODE_UTF);
        write_file(dir / "p.xhtml", page);
        Result r = sh("xmllint --nonet --noout --valid " + q(dir / "p.xhtml") + " 2>&1");
        EXPECT_EQ(r.rc, 0) << d << "\n" << r.out;
    }
}

TEST_F(DoctypeTest, DeclaredCharset) {
    struct {
        const char* in;
        uint32_t own, want;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?><html>", 0, CODE_EUC},
        {"<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">", CODE_SJIS, CODE_UTF},
        {"<meta name=\"x\" content=\"charset=euc-jp\">", CODE_JIS, CODE_JIS},  // not a Content-Type meta
        {"<p>none</p>", 0, CODE_SJIS},
    };
    for (auto& c : cases) {
        HTEXT t = text_of(c.in);
        t->code = c.own;
        EXPECT_EQ(html_detect_charset(t), c.want) << c.in;
        text_free(t);
    }
    EXPECT_EQ(html_charset_name(CODE_UNI), nullptr);
    EXPECT_STREQ(html_charset_name(CODE_JIS), "iso-2022-jp");
}

}  // namespace
