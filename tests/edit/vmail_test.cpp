// Mail parts: an attachment's name against Python's email package, the work-folder path of an
// outside name, and deleting the only attachment of a laid-out two-part message.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/fileutil.h"
#include "edit/vmail.h"
#include "tests/view/layoutfixture.h"
#include "view/rowsmail.h"

using namespace layouttest;

namespace {

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string("(null)"); }

std::string unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size() && h[i] != '\n'; i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

const char kMessage[] =
    "From: a@example.com\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
    "\r\n"
    "hello\r\n"
    "--XX\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment;\r\n"
    " filename*0*=ISO-2022-JP''%1B%24BE%3AIU%25U%25;\r\n"
    " filename*1*=%21%25%24%25kL%3E%24%2CD9%24%24%3El9g%1B%28B.txt\r\n"
    "\r\n"
    "data\r\n"
    "--XX--\r\n";

class MailParts : public LayoutTest {
protected:
    HVIEW mail(const std::string& bytes) {
        HVIEW v = view(bytes);
        v->partlist = 1;
        v->text->recform = 1;
        v->text->view = v;
        all(v);
        return v;
    }
    void TearDown() override {
        for (HVIEW v : views)
            if (v->text) v->text->view = nullptr;
        LayoutTest::TearDown();
    }
    int64_t row_of(HVIEW v, const std::string& head) {
        for (int64_t n = 1; n <= view_line_total(v); n++) {
            DISPLINE* r = view_line(v, n, 0);
            std::string s = str(v->text).substr(size_t(r->pos), head.size());
            if (s == head && (r->kindbits & DLK_PART) == PART_BOUNDARY) return n;
        }
        return 0;
    }
};

TEST_F(MailParts, Rfc2231NameAgreesWithPython) {
    const std::string msg = kMessage;
    std::string path = ::testing::TempDir() + "vmail_msg.eml";
    std::ofstream(path, std::ios::binary) << msg;
    std::string hex = run("python3 -c \"import email,email.utils,sys;"
                          "m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
                          "p=m.get_payload()[1];"
                          "v=email.utils.collapse_rfc2231_value(p.get_param('filename',header='content-disposition'));"
                          "print(v.encode('cp932').hex())\" " + path + " 2>/dev/null");
    std::remove(path.c_str());
    if (hex.size() < 4) GTEST_SKIP() << "no python3";
    HTEXT t = doc(msg);
    const int64_t part = int64_t(msg.find("--XX\r\nContent-Type: application"));
    HTEXT name = mail_part_name(t, part, 1);
    EXPECT_EQ(str(name), unhex(hex));
    text_free(name);
    // The file name falls back to the disposition's; the text part has neither.
    name = mail_part_filename(t, part);
    EXPECT_EQ(str(name), unhex(hex));
    text_free(name);
    EXPECT_EQ(mail_part_filename(t, int64_t(msg.find("--XX\r\nContent-Type: text"))), nullptr);
    text_free(t);
}

TEST_F(MailParts, NameForms) {
    struct Case {
        const char* hdr;
        int flags;
        const char* want;
    } cases[] = {
        {"Content-Type: image/png; name=\"a b.png\"\r\n", 0, "a b.png"},
        {"content-type: image/png;\r\n\tNAME=plain.png\r\n", 0, "plain.png"},
        {"Content-Disposition: attachment; filename=\"f.txt\"\r\n", 1, "f.txt"},
        {"Content-Type: image/png; filename=\"x\"\r\n", 0, nullptr},  // "name" inside another word
        {"Content-Disposition: attachment; filename*=bad\r\n", 1, nullptr},
        {"Content-Disposition: a;\r\n filename*0*=p1;\r\n filename*1*=p2\r\nX-Other: filename=no\r\n", 1, "p1p2"},
    };
    for (const Case& c : cases) {
        std::string msg = std::string("--XX\r\n") + c.hdr + "\r\nbody\r\n";
        HTEXT t = doc(msg);
        HTEXT name = mail_part_name(t, 0, c.flags);
        EXPECT_EQ(str(name), c.want ? c.want : "(null)") << c.hdr;
        text_free(name);
        // Flag 2 starts at the given line itself.
        HTEXT same = mail_part_name(t, 6, c.flags | 2);
        EXPECT_EQ(str(same), c.want ? c.want : "(null)") << c.hdr;
        text_free(same);
        text_free(t);
    }
}

TEST_F(MailParts, TempPathKeepsOutsideNamesInTheFolder) {
    HTEXT f = mail_temp_path(nullptr);
    ASSERT_NE(f, nullptr);
    const std::string folder = str(f);
    text_free(f);
    EXPECT_NE(folder.find("mbtemp"), std::string::npos);
    EXPECT_TRUE(file_is_dir(folder.c_str()));
    const std::string sep = folder + "/";
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {{"../../x", "x"},      {"a\\b\\c.pdf", "c.pdf"}, {".", "noname"},  {"..", "noname"},
                 {"", "noname"},        {"dir/", "noname"},       {".txt", "noname.txt"}, {"r.txt", "r.txt"}};
    for (const Case& c : cases) {
        HTEXT p = mail_temp_path(c.name);
        std::string s = str(p);
        text_free(p);
        EXPECT_TRUE(s == sep + c.want || s == folder + c.want) << c.name << " -> " << s;
    }
}

TEST_F(MailParts, DeletingTheOnlyAttachmentLeavesOneTextPart) {
    HVIEW v = mail(kMessage);
    const int64_t text_row = row_of(v, "--XX\r\nContent-Type: text");
    const int64_t att = row_of(v, "--XX\r\nContent-Type: application");
    ASSERT_GT(text_row, 0);
    ASSERT_GT(att, 0);
    int64_t range[4] = {0, 0, 0, 0};
    ASSERT_TRUE(mail_part_at_line(v, range, MAILOP_DELETE, att));
    EXPECT_EQ(str(v->text).substr(size_t(range[1]), size_t(range[2] - range[1])), "data\r\n");
    v->caretdisp = int32_t(att);
    EXPECT_EQ(mail_part_command(v, MAILOP_DELETE, 1, nullptr), 1);
    EXPECT_EQ(mail_part_command(v, MAILOP_UP, 1, nullptr), 0);  // no neighbour
    EXPECT_EQ(mail_part_command(v, 0, 1, nullptr), 0);
    ASSERT_EQ(mail_part_command(v, MAILOP_DELETE, 0, nullptr), 1);
    const std::string after = str(v->text);
    EXPECT_EQ(after.find("application/octet-stream"), std::string::npos);
    std::string path = ::testing::TempDir() + "vmail_after.eml";
    std::ofstream(path, std::ios::binary) << after;
    std::string py = run("python3 -c \"import email,sys;"
                         "m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
                         "print(m.is_multipart(), m.get_content_type(), m.get_param('charset') is not None, "
                         "m.get_payload().strip())\" " + path + " 2>/dev/null");
    std::remove(path.c_str());
    if (py.empty()) GTEST_SKIP() << "no python3";
    EXPECT_EQ(py, "False text/plain True hello\n") << after;
}

}  // namespace
