// MIME types, the multipart navigator, decoding, encoding and composition.
#include "mail/mime.h"

#include <gtest/gtest.h>

#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "markup/styletype.h"
#include "tests/mail/mimefixture.h"

namespace {

const std::string kMixed =
    "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"AA\"\r\n\r\npre\r\n"
    "--AA\r\nContent-Type: text/plain\r\n\r\none\r\n"
    "--AA\r\nContent-Type: multipart/alternative; boundary=\"BB\"\r\n\r\n"
    "--BB\r\nContent-Type: text/plain\r\n\r\ntwo\r\n"
    "--BB\r\nContent-Type: text/html\r\n\r\n<p>three</p>\r\n"
    "--BB--\r\n"
    "--AA\r\nContent-Type: text/plain\r\n\r\nfour\r\n"
    "--AA--\r\nepilogue\r\n";

class MimeType : public MimeTest {};

TEST_F(MimeType, NamesIdsAndKinds) {
    EXPECT_STREQ(mime_typename(MIME_JPEG), "image/jpeg");
    EXPECT_STREQ(mime_typename(MIME_HTML), "text/html");
    EXPECT_EQ(mime_typename(MIME_RSS), nullptr);
    EXPECT_STREQ(mime_encname(TENC_QP), "quoted-printable");
    EXPECT_STREQ(mime_encname(12345), "");
    EXPECT_EQ(mime_typeid(text("Content-Type: application/xhtml+xml\r\n\r\n")), uint32_t(MIME_HTML));
    EXPECT_EQ(mime_typeid(text("Content-Type: text/calendar\r\n\r\n")), 0u);
    EXPECT_EQ(mime_typeid(text("Subject: x\r\n\r\n")), 0u);
    const struct {
        const char* head;
        int multi;
    } multi[] = {{"Multipart/Mixed; boundary=x", 1}, {"multipart/alternative", 1}, {"text/multipartish", 0},
                 {"text/plain", 0}, {"x-multipart", 1}};
    for (auto& c : multi)
        EXPECT_EQ(mime_ismultipart(text(std::string("Content-Type: ") + c.head + "\r\n\r\n")), c.multi) << c.head;
    const struct {
        const char* head;
        uint32_t kind;
    } kinds[] = {{"Newsgroups: a\r\nTo: b\r\n", MIME_KIND_NEWS},
                 {"To: HTTP://example.com/\r\n", MIME_KIND_WEB},
                 {"To:\r\n", MIME_KIND_MAIL},
                 {"Subject: memo\r\n", MIME_KIND_NOTE}};
    for (auto& c : kinds) EXPECT_EQ(mime_msgkind(text(std::string(c.head) + "\r\n")), c.kind) << c.head;
}

TEST_F(MimeType, SetTypeKeepsParametersOrCreates) {
    HTEXT r = text("Content-Type: text/plain; charset=\"utf-8\"\r\n\r\nb\r\n");
    ASSERT_EQ(mime_settype(r, MIME_HTML), 1);
    HTEXT p = keep(rec_gethdrparams(r, REC_HDR_CTYPE));
    EXPECT_EQ(hv(p, 0), "text/html");
    EXPECT_EQ(pv(p, "charset:"), "utf-8");
    HTEXT bare = text("Subject: s\r\n\r\nb\r\n");
    ASSERT_EQ(mime_settype(bare, MIME_GIF), 1);
    EXPECT_EQ(hv(bare, REC_HDR_CTYPE), "image/gif");
}

TEST_F(MimeType, BoundaryListAndLines) {
    HTEXT list = text("AA\r\n");
    HTEXT part = text("Content-Type: multipart/alternative; boundary=\"BB\"\r\n\r\n");
    EXPECT_EQ(mime_add_boundary(list, part), 1);
    EXPECT_EQ(mime_add_boundary(list, part), 0);
    EXPECT_EQ(str(list), "AA\r\nBB\r\n");
    const struct {
        const char* line;
        int want;
    } cases[] = {{"--BB\r\n", 2}, {"--BB--\r\n", -2}, {"--BB \r\n", 0}, {"--AA\n", 1},
                 {"--AA--", -1}, {"-AA\r\n", 0}, {"--BBB\r\n", 0}, {"--AA--x\r\n", 0}};
    for (auto& c : cases) EXPECT_EQ(mime_boundary_at(text(c.line), list), c.want) << c.line;
}

TEST_F(MimeType, NavigatorWalksNestedParts) {
    HTEXT m = text(kMixed);
    HTEXT list = text();
    auto line = [&] {
        std::string s = str(m).substr(size_t(text_getcur(m)));
        return s.substr(0, s.find("\r\n"));
    };
    // Flag 16 steps into each part's header; the nested boundary is added on the way.
    std::vector<std::string> heads;
    text_setcur(m, 0);
    while (mime_find_boundary(m, list, 16)) heads.push_back(line());
    EXPECT_EQ(heads, (std::vector<std::string>{"Content-Type: text/plain", "Content-Type: multipart/alternative; boundary=\"BB\"",
                                               "Content-Type: text/plain", "Content-Type: text/html",
                                               "Content-Type: text/plain"}));
    EXPECT_EQ(str(list), "AA\r\nBB\r\n");
    // Flag 2: the closing line of the message's own boundary, past the nested one.
    text_setcur(m, 0);
    ASSERT_EQ(mime_find_boundary(m, text(), 2), 1);
    EXPECT_EQ(line(), "--AA--");
    // 132 from the first part: the opening line after the next; 136 back from the last part.
    const int64_t first = int64_t(str(m).find("--AA\r\n"));
    const int64_t last = int64_t(str(m).rfind("--AA\r\n"));
    text_setcur(m, first);
    ASSERT_EQ(mime_find_boundary(m, nullptr, 132), 1);
    EXPECT_EQ(text_getcur(m), int64_t(str(m).find("--BB\r\n")));
    // 136 from the nested part goes back to the first; from the last part the nested closing
    // line stops it.
    const int64_t second = int64_t(str(m).find("--AA\r\n", size_t(first) + 1));
    text_setcur(m, second);
    ASSERT_EQ(mime_find_boundary(m, nullptr, 136), 1);
    EXPECT_EQ(text_getcur(m), first);
    text_setcur(m, last);
    EXPECT_EQ(mime_find_boundary(m, nullptr, 136), 0);
    // From the first of two parts 132 stops at the closing line; the last part has no
    // place below it.
    text_setcur(m, int64_t(str(m).find("--BB\r\n")));
    ASSERT_EQ(mime_find_boundary(m, nullptr, 132), 1);
    EXPECT_EQ(line(), "--BB--");
    text_setcur(m, last);
    EXPECT_EQ(mime_find_boundary(m, nullptr, 132), 0);
    text_setcur(m, first);
    ASSERT_EQ(mime_find_boundary(m, nullptr, 136), 0);
    HTEXT h = keep(mime_part_header(text("A: 1\r\nB: 2\r\n\r\nbody\r\n")));
    EXPECT_EQ(str(h), "A: 1\r\nB: 2\r\n");
}

class MimeDecode : public MimeTest {};

TEST_F(MimeDecode, EncodedWords) {
    const struct {
        std::string in, want;
    } cases[] = {
        {"Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "Subject: " + sj("日本語")},
        {"Subject: =?utf-8?q?a_b=E6=97=A5?= =?UTF-8?B?5pys?=  x", "Subject: a b" + sj("日本") + "  x"},
        {"Subject: =?utf-8?Q?=3F=3D?=", "Subject: ?="},
        {"Subject: =?koi8-r?B?xdQ=?= =?utf-8?B?5pel?=", "Subject: =?koi8-r?B?xdQ=?= " + sj("日")},
        {"Subject: =?utf-8?X?abc?= plain", "Subject: =?utf-8?X?abc?= plain"},
        {"Subject: no words", "Subject: no words"},
    };
    for (auto& c : cases) {
        HTEXT t = text(c.in + "\r\n\r\n");
        mime_decode_words(t);
        EXPECT_EQ(str(t), c.want + "\r\n\r\n") << c.in;
    }
}

TEST_F(MimeDecode, PartsByTypeCodeAndEncoding) {
    struct Case {
        const char* what;
        std::string in;
        int legacy;
        std::string body;  // the body after decoding
        bool marked;
    } cases[] = {
        {"no content type reads ISO-2022-JP", "Subject: s\r\n\r\n\x1b$BF|K\\\x1b(B\r\n", 0, sj("日本") + "\r\n", true},
        {"no charset is not converted", "Content-Type: text/plain\r\n\r\n\x93\xfa\r\n", 0, "\x93\xfa\r\n", true},
        {"legacy ISO-2022-JP 7bit is internal", "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n\x93\xfa\r\n", 1,
         "\x93\xfa\r\n", true},
        {"quoted-printable utf-8",
         "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n=E6=97=A5=\r\nx\r\n",
         0, sj("日") + "x\r\n", true},
        {"base64 euc", "Content-Type: text/plain; charset=euc-jp\r\nContent-Transfer-Encoding: base64\r\n\r\nxvzL3A==\r\n", 0,
         sj("日本"), true},
        {"uuencode stays", "Content-Type: text/plain\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\nbegin\r\n", 0,
         "begin\r\n", false},
        {"damaged base64 stays", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n%%%%\r\n", 0,
         "%%%%\r\n", false},
        {"image stays", "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n", 0, "AAAA\r\n", false},
    };
    for (Case& c : cases) {
        HTEXT p = text(c.in);
        EXPECT_EQ(mime_decode_part(p, c.legacy), c.marked ? 1 : 0) << c.what;
        HTEXT body = keep(rec_getbody(p));
        std::string b = str(body);
        if (b.size() > c.body.size() && b.substr(0, c.body.size()) == c.body && b.substr(c.body.size()) == "\r\n")
            b = c.body;
        EXPECT_EQ(b, c.body) << c.what;
        if (c.marked) {
            HTEXT params = keep(rec_gethdrparams(p, REC_HDR_CTYPE));
            EXPECT_EQ(code_getcharsetparam(params), uint32_t(CODE_SJISEX)) << c.what;
            EXPECT_EQ(hv(p, MIME_HDR_CTE), "8bit") << c.what;
        }
    }
}

TEST_F(MimeDecode, MarkKeepsOldValues) {
    HTEXT p = text("Subject: t\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\nYQ==\r\n");
    ASSERT_EQ(mime_decode_part(p, 0), 1);
    EXPECT_EQ(hv(p, MIME_HDR_OLDTYPE), "text/plain; charset=utf-8");
    EXPECT_EQ(hv(p, MIME_HDR_OLDENC), "base64");
    EXPECT_EQ(hv(p, MIME_HDR_OLDSUBJ), "t");
    HTEXT q = text("Content-Type: text/plain\r\n\r\nb\r\n");
    rec_sethdrtext(q, MIME_HDR_OLDENC, "stale");
    mime_mark_internal(q);
    EXPECT_FALSE(rec_hashdr(q, MIME_HDR_OLDENC));
    EXPECT_FALSE(rec_hashdr(q, MIME_HDR_OLDSUBJ));
}

TEST_F(MimeDecode, MultipartMessage) {
    std::string in = kMixed;
    in.replace(in.find("Subject: s"), 10, "Subject: =?utf-8?B?5pel?=");
    in.replace(in.find("text/plain\r\n\r\none"), 17, "text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\nb25l");
    in.replace(in.find("Content-Type: text/plain\r\n\r\ntwo"), 26,
               "Content-Type: text/plain;\r\n charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n");
    in.replace(in.find("two"), 3, "=E6=9C=AC");
    HTEXT m = text(in);
    mime_decode_message(m, 0);
    const std::string out = str(m);
    EXPECT_NE(out.find("Subject: " + sj("日") + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\none\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n" + sj("本") + "\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("three"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\nfour\r\n--AA--\r\nepilogue"), std::string::npos) << out;
    EXPECT_TRUE(rec_hashdr(m, REC_HDR_MSGID));
    EXPECT_EQ(rec_gethdrint(m, MIME_HDR_NEW), 1);
    // Folded part headers are joined and every text part is marked.
    EXPECT_EQ(out.find("\r\n charset"), std::string::npos) << out;
    size_t n = 0;
    for (size_t i = out.find("Divor-ERAra"); i != std::string::npos; i = out.find("Divor-ERAra", i + 1)) n++;
    EXPECT_EQ(n, 4u) << out;
}

class MimeEncode : public MimeTest {};

TEST_F(MimeEncode, HeaderWordsAndAddressLines) {
    HTEXT r = text("x:mbx: 1\r\nSubject: " + sj("日本語") + " and " + sj("漢字") + " " + sj("テスト") + sj("ｶﾅ") +
                   "\r\nTo: a@b, \"Y, Z\" <y@z>,  c@d\r\nCc: one@x\r\n\r\nbody\r\n");
    ASSERT_EQ(mime_encode_header(r), 1);
    const std::string out = str(r);
    EXPECT_EQ(out.find("x:mbx"), std::string::npos);
    EXPECT_NE(out.find("To: a@b,\r\n    \"Y, Z\" <y@z>,\r\n    c@d\r\nCc: one@x\r\n"), std::string::npos) << out;
    const std::string subj = out.substr(0, out.find("\r\n"));
    EXPECT_EQ(subj.substr(0, 24), "Subject: =?ISO-2022-JP?B") << subj;
    EXPECT_NE(subj.find("?= and =?ISO-2022-JP?B?"), std::string::npos) << subj;
    for (unsigned char c : out) EXPECT_LT(c, 0x80) << out;
    // The blank between the last two runs went into the first word, so it survives decoding.
    mime_decode_header(r);
    EXPECT_EQ(str(r).substr(0, str(r).find("\r\n")),
              "Subject: " + sj("日本語") + " and " + sj("漢字") + " " + sj("テスト") + sj("カナ"));
}

TEST_F(MimeEncode, BodiesByCharacters) {
    HTEXT sjis = text("Subject: s\r\nContent-Type: text/plain; charset=Divor-ERAra\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                      sj("日本") + "\r\n");
    ASSERT_EQ(mime_encode_body(sjis), 1);
    EXPECT_EQ(str(sjis), "Subject: s\r\nContent-Type: text/plain;charset=\"ISO-2022-JP\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
                         "\x1b$BF|K\\\x1b(B\r\n");
    HTEXT ext = text("Subject: s\r\n\r\n" + sj("日本☃") + "\r\n");
    ASSERT_EQ(mime_encode_body(ext), 1);
    EXPECT_EQ(hv(ext, MIME_HDR_CTE), "base64");
    HTEXT params = keep(rec_gethdrparams(ext, REC_HDR_CTYPE));
    EXPECT_EQ(code_getcharsetparam(params), uint32_t(CODE_UTF));
    EXPECT_NE(str(ext).find("5pel5pys4piDDQo="), std::string::npos) << str(ext);
    HTEXT b64 = text("Content-Transfer-Encoding: base64\r\n\r\n" + sj("日") + "\r\n");
    EXPECT_EQ(mime_encode_body(b64), 0);
    EXPECT_EQ(str(b64), "Content-Transfer-Encoding: base64\r\n\r\n" + sj("日") + "\r\n");
}

class MimeCompose : public MimeTest {
protected:
    void SetUp() override {
        MimeTest::SetUp();
        ASSERT_EQ(style_ext_lists_set(".jpg;.jpeg;.gif;.bmp;.bin;.zip", ".jpg;.jpeg;.gif;.bmp"), 1);
        style_ext_caches_expire();
    }
    HTEXT info(const std::string& content) {
        HTEXT i = text();
        HTEXT c = text(content);
        rec_sethtext(i, MIME_PI_DATA, c);
        return i;
    }
};

TEST_F(MimeCompose, AttachToEmptyPlainBodyThenAgain) {
    HTEXT m = text("Subject: s\r\nContent-Type: text/plain\r\n\r\n");
    ASSERT_EQ(mime_attach(m, "/x/a.txt", info("hello\r\n")), 1);
    std::string out = str(m);
    const std::string b = out.substr(out.find("__MIME_BOUNDARY_"), out.find("__\"") + 2 - out.find("__MIME_BOUNDARY_"));
    EXPECT_NE(out.find("MIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + b +
                       "\r\nContent-Type: text/plain\r\n\r\n\r\n--" + b + "\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("charset=\"Divor-ERAra\""), std::string::npos) << out;
    EXPECT_NE(out.find("Content-Transfer-Encoding: 8bit\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n\r\nhello\r\n--" + b + "--\r\n"), std::string::npos) << out;
    ASSERT_EQ(mime_attach(m, "/x/b.text", info("plain\r\n")), 1);
    out = str(m);
    EXPECT_EQ(out.find("This is a multi"), out.rfind("This is a multi"));
    EXPECT_NE(out.find("name=\"b.text\"\r\nContent-Disposition: attachment;filename=\"b.text\";name=\"b.text\"\r\n\r\n"
                       "cGxhaW4NCg==\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.substr(out.size() - b.size() - 6), "--" + b + "--\r\n");
}

TEST_F(MimeCompose, KindsByExtensionAndContent) {
    const struct {
        const char* path;
        std::string content;
        const char* type;
        const char* enc;
    } cases[] = {
        {"/p/pic.jpeg", std::string("\xff\xd8\0x", 4), "image/jpeg", "base64"},
        {"/p/pic.bmp", "BM", "image", "base64"},
        {"/p/pic.gif", "GIF89a", "image/gif", "base64"},
        {"/p/page.html", "<p>", "text/html", "8bit"},
        {"/p/nul.txt", std::string("a\0b", 3), "application/octet-stream", "base64"},
        {"/p/data.bin", "x", "application/octet-stream", "base64"},
    };
    for (auto& c : cases) {
        HTEXT m = text("Subject: s\r\n\r\nbody\r\n");
        ASSERT_EQ(mime_attach(m, c.path, info(c.content)), 1) << c.path;
        // The added part is the third block from the end: header, body, closing line.
        const std::string out = str(m);
        const size_t bs = out.find("__MIME_BOUNDARY_");
        const std::string b = out.substr(bs, out.find("__\"", bs) + 2 - bs);
        const size_t at = out.rfind("\r\n--" + b + "\r\n");
        HTEXT part = text(out.substr(at + b.size() + 6));
        EXPECT_EQ(hv(part, MIME_HDR_CTE), c.enc) << c.path;
        HTEXT p = keep(rec_gethdrparams(part, REC_HDR_CTYPE));
        EXPECT_EQ(hv(p, 0), c.type) << c.path << "\n" << out;
    }
}

TEST_F(MimeCompose, FormDataAndPartInformation) {
    HTEXT m = text("Subject: s\r\n\r\n");
    mime_make_multipart(m, 1);
    HTEXT i = info("value");
    rec_setint(i, MIME_PI_FORM, 1);
    ASSERT_EQ(mime_add_part(m, "field1", i), 1);
    const std::string out = str(m);
    EXPECT_EQ(out.find("This is a multi"), std::string::npos);
    EXPECT_EQ(out.find("MIME-Version"), std::string::npos);
    EXPECT_NE(out.find("multipart/form-data;boundary="), std::string::npos) << out;
    EXPECT_NE(out.find("Content-Disposition: form-data;name=\"field1\"\r\nContent-Type: text/plain\r\n\r\nvalue\r\n--"),
              std::string::npos)
        << out;
    EXPECT_EQ(mime_add_part(text("Subject: s\r\n\r\nb\r\n"), "f", i), 0);
    // Reading: continued name parameters join; the save path follows the file name or type.
    HTEXT h = text("Content-Type: text/plain; name*0=\"lo\"; name*1=\"ng.txt\"\r\n\r\n");
    HTEXT rec = text();
    ASSERT_EQ(mime_part_attachment(h, rec, 0), 1);
    EXPECT_EQ(fv(rec, MIME_PI_NAME), "long.txt");
    EXPECT_EQ(fv(rec, MIME_PI_FILE), "/long.txt");
    EXPECT_EQ(fv(rec, MIME_PI_TYPE), "text/plain");
    HTEXT none = text();
    mime_part_attachment(text("Content-Type: text/html\r\n\r\n"), none, 0);
    EXPECT_EQ(fv(none, MIME_PI_FILE), "/.htm");
}

}  // namespace
