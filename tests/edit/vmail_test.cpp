// Mail parts: an attachment's name against Python's email package, the work-folder path of an
// outside name, deleting the only attachment of a laid-out two-part message, and in a view window
// the attachment menu, saving, opening and extracting a part, with the popups answered by script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "base/mem.h"
#include "edit/vmail.h"
#include "mail/filer.h"
#include "frame/AppDelegate.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "tests/edit/strcmds.h"
#include "tests/openlog.h"
#include "tests/view/layoutfixture.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "view/menu.h"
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
                 {"", "noname"},        {"dir/", "noname"},       {".txt", "noname.txt"}, {"r.txt", "r.txt"},
                 {"a\tb\r\n", "a_b__"}};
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
    EXPECT_EQ(mail_part_command(v, MAILOP_UP, 1, nullptr), 1);  // the text part lies above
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

// A message with a text part, a Base64 part whose name points outside, an attached message and
// a zip file.
const char kParts[] =
    "From: a@example.com\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
    "\r\n"
    "hello\r\n"
    "--XX\r\n"
    "Content-Type: application/octet-stream; name=\"../../x\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "aGVsbG8gd29ybGQ=\r\n"
    "--XX\r\n"
    "Content-Type: message/rfc822; name=\"fwd.eml\"\r\n"
    "\r\n"
    "From: b@example.com\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "inner body\r\n"
    "--XX\r\n"
    "Content-Type: application/zip; name=\"p.zip\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==\r\n"
    "--XX--\r\n";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(none)");
}

class MailWindow : public edittest::EditTest {
protected:
    AppDelegate delegate;
    std::filesystem::path root;
    std::vector<std::string> boxes;

    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
        root = testhome::make("vmail");
        open_refuse(1);  // open requests are only recorded
        open_calls_clear();
        msgbox_capture(&boxes);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        open_refuse(0);
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
        path_cleanup();
        cfg_cleanup();
        std::filesystem::remove_all(root);
    }
    HVIEW mail(const std::string& bytes) {
        HVIEW v = edit_view(bytes);
        v->ctrlid = 0;
        v->partlist = 1;
        v->text->recform = 1;
        grid_layout(v, 0);
        return v;
    }
    // Puts the caret on the part line that begins with head; false when there is none.
    static bool at(HVIEW v, const std::string& head) {
        const std::string all(text_cstr(v->text), size_t(text_len(v->text)));
        for (int64_t n = 1; n <= view_line_total(v); n++) {
            DISPLINE* r = view_line(v, n, 0);
            if ((r->kindbits & DLK_PART) == PART_BOUNDARY && all.compare(size_t(r->pos), head.size(), head) == 0) {
                v->caretdisp = int32_t(n);
                return true;
            }
        }
        return false;
    }
    static std::string folder() {
        HTEXT f = mail_temp_path(nullptr);
        std::string s = str(f);
        text_free(f);
        return s;
    }
    std::vector<int64_t> opened_by_type() const {
        std::vector<int64_t> out;
        for (const auto& e : events)
            if (e.id == 934118612) out.push_back(e.value);
        return out;
    }
};

TEST_F(MailWindow, MenuGreysWhatCannotBeDoneAndRunsTheChoice) {
    HVIEW v = mail(kParts);
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/octet"));
    std::string lines;
    std::vector<int> enabled;
    pf::headless()->modalStep(
        [&] {
            HWND w = menu_popup_window();
            HWND l = w ? GetDlgItem(w, int(MENU_LIST_ID)) : nullptr;
            HTEXT t = l && l->view ? l->view->text : nullptr;
            if (t) {
                lines = str(t);
                for (uint32_t op : {MAILOP_PROP, MAILOP_DELETE, MAILOP_SAVEAS, MAILOP_OPEN, MAILOP_OPENED, MAILOP_UP,
                                    MAILOP_DOWN})
                    enabled.push_back(menu_enabled(t, op));
            }
            menu_end(MAILOP_DELETE);
        },
        20);
    EXPECT_EQ(mail_attachment_menu(v), 1);
    for (const char* cap : {"プロパティ(&R)", "削除(&X)", "名前を付けて保存(&A)...", "開く(&O)", "QKで開く(&E)", "上へ(&U)",
                            "下へ(&D)"})
        EXPECT_NE(lines.find(sjis(cap)), std::string::npos) << cap;
    // The part has neighbours both ways.
    EXPECT_EQ(enabled, (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(str(v->text).find("../../x"), std::string::npos);
    EXPECT_NE(str(v->text).find("fwd.eml"), std::string::npos);

    // Read-only: deleting and the properties are greyed, saving is not; a cancelled menu runs nothing.
    v->text->rdonly = 1;
    HTEXT menu = text_newstr("DELETE\td\nPROP\tp\nSAVEAS\ts\n");
    for (uint32_t op : {MAILOP_DELETE, MAILOP_PROP, MAILOP_SAVEAS}) mail_menu_enable(menu, v, op);
    EXPECT_EQ(menu_enabled(menu, MAILOP_DELETE), 0);
    EXPECT_EQ(menu_enabled(menu, MAILOP_PROP), 0);
    EXPECT_EQ(menu_enabled(menu, MAILOP_SAVEAS), 1);
    text_free(menu);
    v->text->rdonly = 0;
    const std::string before = str(v->text);
    pf::headless()->modalStep([] { menu_end(0); }, 20);
    EXPECT_EQ(mail_attachment_menu(v), 0);
    EXPECT_EQ(str(v->text), before);
    // Off a part line nothing is possible.
    v->caretdisp = 1;
    EXPECT_EQ(mail_part_command(v, MAILOP_SAVEAS, 1, nullptr), 0);
}

TEST_F(MailWindow, OpenSavesTheDecodedBodyInsideTheWorkFolder) {
    HVIEW v = mail(kParts);
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/octet"));
    ASSERT_EQ(mail_part_command(v, MAILOP_OPEN, 0, nullptr), 1);
    const std::string dir = folder();
    EXPECT_EQ(file_bytes(dir + "/x"), "hello world");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path().parent_path() / "x"));
    // The view's window is asked to open it by its type.
    ASSERT_EQ(opened_by_type().size(), 1u);
    // OPENED opens it in the editor instead.
    std::filesystem::remove(dir + "/x");
    ASSERT_EQ(mail_part_command(v, MAILOP_OPENED, 0, nullptr), 1);
    EXPECT_EQ(file_bytes(dir + "/x"), "hello world");
    EXPECT_EQ(opened_by_type().size(), 1u);
    EXPECT_NE(std::string(open_calls()).find(dir + "/x"), std::string::npos) << open_calls();
    EXPECT_TRUE(boxes.empty());
    // The work folder itself goes to the launcher.
    open_calls_clear();
    mail_temp_open();
    EXPECT_NE(std::string(open_calls()).find(dir), std::string::npos) << open_calls();
}

TEST_F(MailWindow, OpenOnAnAttachedMessageRunsTheMailer) {
    HVIEW v = mail(kParts);
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: message/rfc822"));
    open_refuse(0);  // the mail client opens, so the line's command is seen arriving
    ASSERT_EQ(mail_part_command(v, MAILOP_OPEN, 0, nullptr), 1);
    open_refuse(1);
    const std::string path = folder() + "/fwd.eml";
    EXPECT_EQ(file_bytes(path), "From: b@example.com\r\nContent-Type: text/plain\r\n\r\ninner body\r\n");
    EXPECT_TRUE(opened_by_type().empty());
    // The line runs: the mail client's window is asked for and takes the saved file.
    EXPECT_EQ(std::string(open_calls()), "filer_new_tool:,788175558\n");
    std::vector<HWND> clients;
    for (HWND w = mac_window_list; w; w = w->next)
        if (!w->parent && filer_of(w)) clients.push_back(w);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(edittest::strcmds_taken(clients[0]), "load(" + path + ")\n");
    for (HWND w : clients) DestroyWindow(w);
    // A name that would end the quoted argument is opened by its type instead.
    const std::string msg = kParts;
    HVIEW q = mail(msg.substr(0, msg.find("fwd.eml")) + "f(1).eml" + msg.substr(msg.find("fwd.eml") + 7));
    ASSERT_TRUE(at(q, "--XX\r\nContent-Type: message/rfc822"));
    open_calls_clear();
    events.clear();
    ASSERT_EQ(mail_part_command(q, MAILOP_OPEN, 0, nullptr), 1);
    EXPECT_STREQ(open_calls(), "");  // no mail client asked for
    EXPECT_EQ(opened_by_type().size(), 1u);
}

TEST_F(MailWindow, SaveAsTakesTheChosenPathAndSaysWhenItCannot) {
    HVIEW v = mail(kParts);
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/octet"));
    const std::string chosen = (root / "chosen.bin").string();
    pf::headless()->queueSavePanel(chosen);
    ASSERT_EQ(mail_part_command(v, MAILOP_SAVEAS, 0, nullptr), 1);
    EXPECT_EQ(file_bytes(chosen), "hello world");
    // Cancelled: nothing, no message.
    pf::headless()->queueSavePanel(std::nullopt);
    EXPECT_EQ(mail_part_command(v, MAILOP_SAVEAS, 0, nullptr), 0);
    EXPECT_TRUE(boxes.empty());
    // A folder that does not exist: the message with the path.
    const std::string bad = (root / "no" / "such" / "f.bin").string();
    pf::headless()->queueSavePanel(bad);
    EXPECT_EQ(mail_part_command(v, MAILOP_SAVEAS, 0, nullptr), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], bad + "\r\n" + sjis("保存できません"));
    EXPECT_EQ(pf::headless()->unscriptedPanels(), 0);
}

TEST_F(MailWindow, ExtractHandsOverOnlyZipParts) {
    HVIEW v = mail(kParts);
    HTEXT out = rec_new();
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/zip"));
    ASSERT_EQ(mail_part_command(v, MAILOP_EXTRACT, 0, out), 1);
    char* fname = rec_getdup(out, 10732649);
    EXPECT_STREQ(fname, (folder() + "/p.zip").c_str());
    mem_free(fname);
    HTEXT body = rec_gethtext(out, 940484);
    EXPECT_EQ(str(body), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    text_free(out);
    out = rec_new();
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/octet"));
    EXPECT_EQ(mail_part_command(v, MAILOP_EXTRACT, 0, out), 0);
    EXPECT_EQ(rec_gethtext(out, 940484), nullptr);
    text_free(out);
}

TEST_F(MailWindow, PropertiesChangeNothingUnconfirmedAndMovesGoBothWays) {
    HVIEW v = mail(kParts);
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/zip"));
    const std::string before = str(v->text);
    EXPECT_EQ(mail_part_command(v, MAILOP_PROP, 1, nullptr), 1);
    // The property dialog is not there yet: unconfirmed, the header lines stay.
    EXPECT_EQ(mail_part_command(v, MAILOP_PROP, 0, nullptr), 0);
    EXPECT_EQ(str(v->text), before);
    // The last part can go up past the message part, and down again; nothing is lost.
    EXPECT_EQ(mail_part_command(v, MAILOP_DOWN, 1, nullptr), 0);
    ASSERT_EQ(mail_part_command(v, MAILOP_UP, 0, nullptr), 1);
    EXPECT_LT(str(v->text).find("p.zip"), str(v->text).find("fwd.eml"));
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: application/zip"));
    ASSERT_EQ(mail_part_command(v, MAILOP_DOWN, 0, nullptr), 1);
    EXPECT_EQ(str(v->text), before);
}

TEST_F(MailWindow, DeletingAttachmentsKeepsTheTextPart) {
    HVIEW v = mail(kParts);
    const int64_t hdr = int64_t(str(v->text).find("Content-Type: message"));
    ASSERT_TRUE(at(v, "--XX\r\nContent-Type: message/rfc822"));
    HTEXT ty = mail_part_type_line(v, v->caretdisp, hdr);
    EXPECT_EQ(str(ty), "message/rfc822");
    text_free(ty);
    // Past the last display line the header lines from the position tell.
    ty = mail_part_type_line(v, view_line_total(v), hdr);
    EXPECT_EQ(str(ty), "message/rfc822; name=\"fwd.eml\"");
    text_free(ty);
    ASSERT_EQ(mail_delete_attachments(v), 1);
    EXPECT_EQ(mail_delete_attachments(v), 0);
    const std::string after = str(v->text);
    std::string path = (root / "after.eml").string();
    std::ofstream(path, std::ios::binary) << after;
    std::string py = run("python3 -c \"import email,sys;"
                         "m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
                         "print(m.is_multipart(), m.get_content_type(), m.get_param('charset') is not None, "
                         "m.get_payload().strip())\" " + path + " 2>/dev/null");
    if (py.empty()) GTEST_SKIP() << "no python3: " << after;
    EXPECT_EQ(py, "False text/plain True hello\n") << after;
}

}  // namespace
