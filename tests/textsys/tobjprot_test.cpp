#include "text/tobjprot.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "base/code.h"
#include "text/fileutil.h"
#include "frame/frame.h"
#include "text/lz.h"
#include "text/load.h"
#include "text/save.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/textutil.h"
#include "ui/msgbox.h"
#include "edit/caret.h"
#include "platform/headless.h"
#include "ui/dlg.h"
#include "ui/livefixture.h"
#include "ui/mtimer.h"
#include "ui/propdlg.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 to the internal code through the C library's converter, not ours.
std::string sj(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inleft = utf8.size(), outleft = out.size();
    char* o = out.data();
    EXPECT_NE(iconv(cd, &in, &inleft, &o, &outleft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outleft);
    return out;
}

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string MSG_WRONG = sj("パスワードが間違っています");
const std::string MSG_SET = sj("パスワードをセットしました。次回の保存から暗号化されます");
const std::string MSG_REMOVED = sj("パスワードを解除しました。次回の保存から暗号化が解かれます");
const std::string MSG_BADFORM = sj("パスワードには、5～10字の英数字記号を指定してください。");
const std::string MSG_DIFFER = sj("1回目の指定と違うので取り消します");
// The message box's text keeps the formatter's CR LF.
const std::string MSG_NOKEY = sj(
    "指定したパスワードは使用できません。\r\nもっと長いものを指定してください。全角文字は使用できないので、使っていたら削除"
    "してください。");
const std::string MSG_LIMITS = sj(
    "パスワードは次の条件に対応します。・改行コード「CR+LF」・文字コード「シフトJIS」「UTF-8」「EUC」「JIS」・部分読み込み「なし」");
const std::string TITLE_SET = sj("文書をパスワードで暗号化");
const std::string TITLE_CONFIRM = sj("確認のためもう一度入力してください");
const std::string TITLE_OPEN = sj("文書のパスワード");

const std::string HEADER = "text-header: 1.00\tPASSWD: 1\r\n";

// The header line a protected form stores for a text's header line and plain body: the
// check item (the body's CRC-32, by zlib) appended.
std::string stored(const std::string& header, const std::string& body) {
    auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    size_t eol = header.find_first_of("\r\n");
    return header.substr(0, eol) + "\tPWCRC: " + std::to_string(static_cast<int32_t>(crc)) + header.substr(eol);
}

// The length of a stored form's first line with its break.
size_t headlen(const std::string& form) { return form.find('\n') + 1; }

// The password dialogs run for real on the headless window layer; each answer is a run of
// scripted steps: the dialog's title is noted, the password item emptied, the password typed
// (or, with bytes no key gives, written into the item) and Return pressed.
class ProtTest : public uitest::LiveUiTest {
protected:
    fs::path root;
    std::vector<std::string> shown;
    std::vector<HTEXT> texts;
    std::vector<std::string> titles;  // of the dialogs answered since the last reset_scripts
    int queued = 0;

    void SetUp() override {
        LiveUiTest::SetUp();
        HWND main = frame();
        SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
        ShowWindow(main, 5);
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-prot-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        frame_setpasswords(nullptr);
        msgbox_capture(&shown);
    }
    void TearDown() override {
        msgbox_capture(nullptr);
        EXPECT_EQ(pending(), 0) << "answers left over";
        frame_setpasswords(nullptr);
        for (HTEXT t : texts) text_free(t);
        texts.clear();
        fs::remove_all(root);
        win_mtimer_window = nullptr;
        LiveUiTest::TearDown();
    }
    // The property list of the dialog that runs now.
    static HVIEW dialog_list() {
        HWND d = dlg_modal_owner();
        HWND pane = d ? GetDlgItem(d, ID_TEXTPANE) : nullptr;
        HWND l = pane ? GetDlgItem(pane, PROPDLG_ID_LIST) : nullptr;
        return l ? l->view : nullptr;
    }
    void note_title() {
        for (const pf::WindowRecord& w : pf::headless()->windows())
            if (w.visible && w.order == 0) {
                titles.push_back(sj(w.title));
                return;
            }
        titles.push_back("<none>");
    }
    // Confirms the password dialog with the password.
    void answer(const std::string& pw) {
        queued++;
        const bool typed = !pw.empty() && pw.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
        pf::headless()->modalStep(
            [this, pw, typed] {
                note_title();
                HVIEW v = dialog_list();
                ASSERT_NE(v, nullptr);
                ASSERT_EQ(prop_set_text(v, TOBJ_PASSWD, typed ? "" : pw.c_str()), 1);
                // The caret at the emptied value, where the keys go.
                int64_t at = prop_find_item(v, TOBJ_PASSWD);
                const std::string line(text_cstr(v->text) + at);
                size_t p = 0;
                for (int tabs = 0; tabs < 3 && p < line.size(); p++)
                    if (line[p] == '\t') tabs++;
                text_setcur(v->text, at + int64_t(p));
                caret_sync(v);
            },
            20);
        if (typed)
            for (char c : pw) pf::headless()->modalStep([c] { EXPECT_TRUE(pf::headless()->key(std::string(1, c))); }, 20);
        pf::headless()->modalStep([] { EXPECT_TRUE(pf::headless()->key("Return")); }, 20);
    }
    void cancel() {
        queued++;
        pf::headless()->modalStep([this] { note_title(); }, 20);
        pf::headless()->modalStep([] { EXPECT_TRUE(pf::headless()->key("Escape")); }, 20);
    }
    // Answers queued that no dialog took.
    int pending() const { return queued - int(titles.size()); }
    std::string P(const std::string& name) const { return (root / name).string(); }
    std::string put(const std::string& name, const std::string& data) {
        std::ofstream(root / name, std::ios::binary) << data;
        return P(name);
    }
    HTEXT keep(HTEXT t) {
        texts.push_back(t);
        return t;
    }
    HTEXT with(const std::string& content) {
        HTEXT t = keep(text_newdoc());
        if (!content.empty()) text_addbytes(t, content.data(), static_cast<int64_t>(content.size()));
        text_rewind(t);
        t->modified = 0;
        return t;
    }
    // A document as the frame opens it: loaded with headers recognised.
    HTEXT open(const std::string& path, int* result = nullptr) {
        HTEXT t = keep(text_newbigdoc());
        int r = text_loadfile(t, path.c_str(), TL_HEADER);
        if (result) *result = r;
        return t;
    }
    // Answers the set dialog and its confirmation with the same password.
    void answer_twice(const char* pw) {
        answer(pw);
        answer(pw);
    }
    // A document saved protected with the password; its content in memory is returned.
    std::string protect_and_save(const std::string& path, const char* pw) {
        HTEXT t = open(path);
        answer_twice(pw);
        EXPECT_EQ(tobj_setpassword(t), 1);
        EXPECT_EQ(text_save(t), 1);
        return tcontent(t);
    }
    void reset_scripts() {
        EXPECT_EQ(pending(), 0) << "answers left over";
        shown.clear();
        titles.clear();
        queued = 0;
    }
};

TEST_F(ProtTest, HeaderVersions) {
    struct Case {
        const char* s;
        int version;
    } cases[] = {
        {"text-header:", 1},          {"text-header: 1.00", 1},         {"text-header: 2\r\nx", 2},
        {"text-header:\t 3.5\tPASSWD: 1", 3}, {"text-header: 0", 1},    {"text-header: x", 1},
        {"Text-Header: 1.00", 0},     {"text-heade", 0},                {" text-header: 1", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(tobj_hdrparse(c.s), c.version);
        HTEXT t = with(c.s);
        EXPECT_EQ(tobj_headerver(t), c.version);
        EXPECT_EQ(tobj_getint(t, TP_HEADERVER), c.version);
    }
    EXPECT_EQ(tobj_hdrparse(nullptr), 0);
    EXPECT_EQ(tobj_headerver(nullptr), 0);
    // Only the first line is the header line; a gap right after a short first line is
    // never read as part of it.
    EXPECT_EQ(tobj_headerver(with("abc\r\ntext-header: 2\r\n")), 0);
    HTEXT t = with("text-\r\nrest");
    text_setcur(t, 7);
    text_insert(t, "header: 5", TI_WHOLE);
    EXPECT_EQ(tobj_headerver(t), 0);
}

TEST_F(ProtTest, AddingHeadersAndReadingTheProtectionItem) {
    struct Case {
        const char* what;
        std::string before;
        int added;
        std::string after;
    } cases[] = {
        {"plain text", "abc\r\n", 2, "text-header: 1.00\r\n\r\nabc\r\n"},
        {"empty text", "", 2, "text-header: 1.00\r\n\r\n"},
        {"a record header", "Subject: hi\r\n\r\nbody", 1, "text-header: 1.00\r\nSubject: hi\r\n\r\nbody"},
        {"a header already", "text-header: 1.00\r\nx", 0, "text-header: 1.00\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HTEXT t = with(c.before);
        EXPECT_EQ(tobj_addheader(t), c.added);
        EXPECT_EQ(tcontent(t), c.after);
        EXPECT_EQ(t->textheader, c.added ? 1u : 0u);
        EXPECT_EQ(tobj_headerver(t), 1);
    }

    struct Item {
        std::string content;
        int prot;
    } items[] = {
        {HEADER + "\r\nbody", 1},
        {"text-header: 1.00\tTAG: JIS\tPASSWD: 7\r\n", 7},
        {"text-header: 1.00\tPASSWD: 0\r\n\r\n", 0},
        {"text-header: 1.00\r\nPASSWD: 1\r\n", 0},  // an item of the header line only
        {"PASSWD: 1\r\n", 0},
    };
    for (const Item& c : items) {
        SCOPED_TRACE(c.content);
        HTEXT t = with(c.content);
        text_setcur(t, 3);
        EXPECT_EQ(tobj_isprotected(t), c.prot);
        EXPECT_EQ(tobj_getint(t, TP_PROTECTED), c.prot);
        EXPECT_EQ(text_getcur(t), 3);
        EXPECT_EQ(tcontent(t), c.content);
    }
    // The cursor's line: a stored record whose first line is a protected header.
    HTEXT t = with("Subject: x\r\n" + HEADER + "packed");
    EXPECT_EQ(tobj_lineprotected(t), 0);
    text_setcur(t, 14);
    EXPECT_EQ(tobj_lineprotected(t), 1);
    EXPECT_EQ(text_getcur(t), 14);
    EXPECT_EQ(tobj_isprotected(t), 0);
}

TEST_F(ProtTest, EncodeAndDecode) {
    EXPECT_EQ(tobj_decodecheck(with("a\r\n\r\nb")), 1);
    EXPECT_EQ(tobj_decodecheck(with("a\r\nb\r\n")), 0);
    // Within the first 32,768 bytes: the four bytes must end there.
    EXPECT_EQ(tobj_decodecheck(with(std::string(32764, 'x') + "\r\n\r\n")), 1);
    EXPECT_EQ(tobj_decodecheck(with(std::string(32765, 'x') + "\r\n\r\n")), 0);

    std::string plain = HEADER + "\r\n" + sj("本文です。\r\n") + std::string(5000, 'z') + "\r\n";
    HTEXT t = with(plain);
    t->password = strdup("secret1");
    HTEXT packed = keep(tobj_encode(t, nullptr));
    ASSERT_NE(packed, nullptr);
    std::string form = tcontent(packed);
    const std::string head = stored(HEADER, plain.substr(HEADER.size()));
    ASSERT_EQ(form.compare(0, head.size(), head), 0);
    EXPECT_EQ(get_u16_le(form.data() + head.size()), LZ_MAGIC);
    EXPECT_EQ(form.find(sj("本文")), std::string::npos);

    // Mode 1 gives a new text and leaves the packed one; the password lands on the text given.
    HTEXT d = keep(tobj_decode(packed, "secret1", TDC_NEWTEXT));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(tcontent(d), plain);
    EXPECT_FALSE(d->modified);
    EXPECT_EQ(tcontent(packed), form);
    ASSERT_NE(packed->password, nullptr);
    EXPECT_STREQ(packed->password, "secret1");
    // Mode 0 in place; a password given as a text's field at its cursor.
    HTEXT pw = with("nope\tx\r\nsecret1\tother\r\n");
    text_setcur(pw, 8);
    packed->modified = 1;
    EXPECT_EQ(tobj_decode(packed, pw, TDC_INPLACE), reinterpret_cast<HTEXT>(1));
    EXPECT_EQ(tcontent(packed), plain);
    EXPECT_FALSE(packed->modified);

    // Failures leave the text as it was.
    HTEXT p2 = with(form);
    for (const char* bad : {"abc", "Secret1", "", "\x82\xa0\x82\xa2secret"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(tobj_decode(p2, bad, TDC_INPLACE), nullptr);
        EXPECT_EQ(tcontent(p2), form);
        EXPECT_EQ(p2->password, nullptr);
    }
    HTEXT cut = with(form.substr(0, form.size() - 3));
    EXPECT_EQ(tobj_decode(cut, "secret1", TDC_NEWTEXT), nullptr);

    // What no password could open again is not made: no header line, or no empty line.
    for (const char* doc : {"no header\r\n\r\nbody", "text-header: 1.00\tPASSWD: 1\r\nbody\r\n"}) {
        SCOPED_TRACE(doc);
        HTEXT u = with(doc);
        u->password = strdup("secret1");
        EXPECT_EQ(tobj_encode(u, nullptr), nullptr);
    }
    HTEXT nopw = with(plain);
    EXPECT_EQ(tobj_encode(nopw, nullptr), nullptr);
}

// A wrong password can unpack without error (literals are only scrambled, never moved):
// only the check item tells it, and the packed body stays for the next try.
TEST_F(ProtTest, AWrongPasswordThatUnpacksStillFails) {
    std::string plain = HEADER + "\r\nabcdefghijklmnopqrstuvwxyz";
    HTEXT t = with(plain);
    t->password = strdup("rightpw");
    HTEXT packed = keep(tobj_encode(t, nullptr));
    ASSERT_NE(packed, nullptr);
    std::string form = tcontent(packed);
    uint32_t keys[2];
    ASSERT_NE(lz_password_words("wrongpw", keys), nullptr);
    int64_t n = 0;
    char* garbage = lz_unpack(form.data() + headlen(form), static_cast<int64_t>(form.size() - headlen(form)), &n, keys);
    ASSERT_NE(garbage, nullptr);  // the precondition of this case
    EXPECT_NE(std::string(garbage, static_cast<size_t>(n)), plain.substr(HEADER.size()));
    free(garbage);

    std::string path = put("w.txt", form);
    answer("wrongpw");
    answer("rightpw");
    int r = 0;
    HTEXT d = open(path, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(tcontent(d), plain);
    EXPECT_EQ(shown, std::vector<std::string>{MSG_WRONG});
}

// Set a password through the dialogs, save, open again; the tab list; wrong answers.
TEST_F(ProtTest, EndToEndOnFiles) {
    std::string content = sj("日本語の文書です。\r\n二行目、カタカナ。\r\n") + std::string(3000, 'a') + "\r\n";
    std::string path = put("a.txt", content);
    HTEXT t = open(path);
    ASSERT_EQ(tcontent(t), content);
    text_setcur(t, text_lineoffset(t, 2));
    answer_twice("secret1");
    EXPECT_EQ(tobj_command(t, TC_PASSWORD), 1);
    EXPECT_EQ(shown, std::vector<std::string>{MSG_SET});
    EXPECT_EQ(titles, (std::vector<std::string>{TITLE_SET, TITLE_CONFIRM}));
    ASSERT_NE(t->password, nullptr);
    EXPECT_STREQ(t->password, "secret1");
    EXPECT_TRUE(t->modified);
    EXPECT_EQ(text_curline(t), 4);  // the same line, below the two added
    const std::string protected_text = HEADER + "\r\n" + content;
    EXPECT_EQ(tcontent(t), protected_text);
    ASSERT_EQ(text_save(t), 1);

    // On disk: the header line byte for byte, then the block's head.
    std::string disk = slurp(path);
    const std::string head = stored(HEADER, protected_text.substr(HEADER.size()));
    ASSERT_GT(disk.size(), head.size() + 10);
    EXPECT_EQ(disk.compare(0, head.size(), head), 0);
    const char* block = disk.data() + head.size();
    EXPECT_EQ(static_cast<unsigned char>(block[0]), 0x0D);
    EXPECT_EQ(static_cast<unsigned char>(block[1]), 0x3F);
    EXPECT_EQ(get_u32_le(block + 2), disk.size() - head.size() + 1);  // the block's length plus 1
    EXPECT_EQ(get_u32_le(block + 6), protected_text.size() - HEADER.size());
    EXPECT_EQ(disk.find(sj("日本語")), std::string::npos);
    EXPECT_EQ(disk.find("secret1"), std::string::npos);
    EXPECT_LT(disk.size(), protected_text.size());

    // Opened again with the password asked.
    reset_scripts();
    answer("secret1");
    int r = 0;
    HTEXT back = open(path, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(tcontent(back), protected_text);
    EXPECT_FALSE(back->modified);
    EXPECT_TRUE(back->hasfile);
    EXPECT_TRUE(back->textheader);
    EXPECT_EQ(back->modcount, 0);
    ASSERT_NE(back->password, nullptr);
    EXPECT_STREQ(back->password, "secret1");
    EXPECT_EQ(titles, std::vector<std::string>{TITLE_OPEN});
    EXPECT_TRUE(shown.empty());
    // Saved again unchanged, it opens again.
    ASSERT_EQ(text_save(back), 1);
    answer("secret1");
    EXPECT_EQ(tcontent(open(path)), protected_text);

    // A second document with the same password opens from the tab list, without a dialog.
    std::string second = protect_and_save(put("b.txt", "second\r\n"), "secret1");
    reset_scripts();
    frame_setpasswords("\r\nabc\r\nother99\r\nsecret1\r\n");
    HTEXT b = open(P("b.txt"), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(tcontent(b), second);
    EXPECT_STREQ(b->password, "secret1");
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(shown.empty());
    frame_setpasswords(nullptr);

    // Three wrong answers: three messages and an empty text that cannot be saved over it.
    const std::string ondisk = slurp(path);
    for (int i = 0; i < 3; i++) answer("wrong12");
    HTEXT w = open(path, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{MSG_WRONG, MSG_WRONG, MSG_WRONG}));
    EXPECT_EQ(text_len(w), 0);
    EXPECT_FALSE(w->hasfile);
    EXPECT_FALSE(w->hasname);
    EXPECT_EQ(w->password, nullptr);
    EXPECT_EQ(text_save(w), 0);
    EXPECT_EQ(slurp(path), ondisk);
    // A cancel gives none, at once.
    reset_scripts();
    cancel();
    HTEXT c = open(path, &r);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(text_len(c), 0);

    // Removing the password: one message, no confirmation, and the next save is plain.
    reset_scripts();
    answer("");
    EXPECT_EQ(tobj_setpassword(back), 1);
    EXPECT_EQ(shown, std::vector<std::string>{MSG_REMOVED});
    EXPECT_EQ(titles, std::vector<std::string>{TITLE_SET});
    EXPECT_EQ(back->password, nullptr);
    EXPECT_EQ(tcontent(back), "text-header: 1.00\tPASSWD: 0\r\n\r\n" + content);
    ASSERT_EQ(text_save(back), 1);
    EXPECT_EQ(slurp(path), tcontent(back));
    r = 0;
    EXPECT_EQ(tcontent(open(path, &r)), tcontent(back));
    EXPECT_EQ(r, 1);
}

TEST_F(ProtTest, DocumentsThatCannotBeProtected) {
    std::string lf = "one\ntwo\n";
    std::string path = put("lf.txt", lf);
    HTEXT t = open(path);
    t->newline = 2;  // as the frame records an LF file
    answer_twice("secret1");
    EXPECT_EQ(tobj_setpassword(t), 0);
    EXPECT_EQ(shown, std::vector<std::string>{MSG_LIMITS});
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(tcontent(t), lf);
    EXPECT_EQ(t->password, nullptr);
    EXPECT_FALSE(t->modified);
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), lf);
    EXPECT_EQ(pending(), 2);  // no dialog took them
    queued = 0;

    // Partially loaded: the same notice.
    reset_scripts();
    HTEXT p = with("x\r\n");
    p->partwin = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    EXPECT_EQ(tobj_setpassword(p), 0);
    EXPECT_EQ(shown, std::vector<std::string>{MSG_LIMITS});
}

TEST_F(ProtTest, PasswordRules) {
    struct Case {
        const char* what;
        std::vector<std::string> answers;  // set, then confirm; "-" cancels
        int result;
        std::vector<std::string> messages;
        int dialogs;
    } cases[] = {
        {"four bytes", {"abcd"}, 0, {MSG_BADFORM}, 1},
        {"eleven bytes", {"abcdefghijk"}, 0, {MSG_BADFORM}, 1},
        {"a control byte", {"abc\x01" "de"}, 0, {MSG_BADFORM}, 1},
        {"a double-byte character", {"abc\x82\xa0"}, 0, {MSG_BADFORM}, 1},
        {"five bytes, three above the blank", {"ab  c", "ab  c"}, 0, {MSG_NOKEY}, 2},
        {"the confirmation differs", {"abcde", "abcdf"}, 0, {MSG_DIFFER}, 2},
        {"the confirmation is cancelled", {"abcde", "-"}, 0, {}, 2},
        {"the confirmation is rejected", {"abcde", "abc"}, 0, {MSG_BADFORM}, 2},
        {"cancelled", {"-"}, 0, {}, 1},
        {"five bytes", {"a~c e", "a~c e"}, 1, {MSG_SET}, 2},
        {"ten bytes with DEL", {"abcdefghi\x7f", "abcdefghi\x7f"}, 1, {MSG_SET}, 2},
        {"removing an unset password", {""}, 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_scripts();
        for (const std::string& a : c.answers) {
            if (a == "-") cancel();
            else answer(a.c_str());
        }
        HTEXT t = with("body\r\n");
        EXPECT_EQ(tobj_setpassword(t), c.result);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(static_cast<int>(titles.size()), c.dialogs);
        EXPECT_EQ(t->modified, c.result ? 1u : 0u);
        bool set = c.result && !c.answers[0].empty();
        EXPECT_EQ(t->password != nullptr, set);
        if (set) {
            EXPECT_EQ(t->password, c.answers[0]);
        }
        EXPECT_EQ(tcontent(t), set ? HEADER + "\r\nbody\r\n" : "body\r\n");
        EXPECT_EQ(pending(), 0);
    }
    // A changed password replaces the old one; the dialog opens on it.
    HTEXT t = with("body\r\n");
    answer_twice("first1");
    ASSERT_EQ(tobj_setpassword(t), 1);
    answer_twice("second2");
    ASSERT_EQ(tobj_setpassword(t), 1);
    EXPECT_STREQ(t->password, "second2");
    EXPECT_EQ(tcontent(t), HEADER + "\r\nbody\r\n");
}

// A header block that never ends would make the document impossible to open once saved:
// setting the password ends it with an empty line.
TEST_F(ProtTest, TheHeaderBlockIsAlwaysClosed) {
    for (std::string doc : {"Subject: no empty line\r\nbody\r\n", "text-header: 1.00\r\nbody\r\n"}) {
        SCOPED_TRACE(doc);
        std::string path = put("h.txt", doc);
        HTEXT t = open(path);
        answer_twice("secret1");
        ASSERT_EQ(tobj_setpassword(t), 1);
        EXPECT_EQ(tobj_decodecheck(t), 1);
        ASSERT_EQ(text_save(t), 1);
        answer("secret1");
        EXPECT_EQ(tcontent(open(path)), tcontent(t));
        reset_scripts();
    }
    // A protected text edited so that it could not be opened is not saved at all.
    std::string path = P("h.txt");
    std::string before = slurp(path);
    HTEXT t = open(path);
    ASSERT_EQ(text_len(t), 0);  // nothing queued: cancelled
    HTEXT u = with("text-header: 1.00\tPASSWD: 1\r\nbody\r\n");
    tobj_setstr(u, TP_FILENAME, path.c_str());
    u->password = strdup("secret1");
    EXPECT_EQ(text_save(u), 0);
    EXPECT_EQ(slurp(path), before);
}

// The save path keeps protected documents in a code of single units with CR LF.
TEST_F(ProtTest, TheSavePathSwitchesCodeAndLineEnds) {
    std::string content = HEADER + "\r\n" + sj("漢字\r\n");
    HTEXT t = with(content);
    tobj_setstr(t, TP_FILENAME, P("u.txt").c_str());
    t->password = strdup("secret1");
    t->code = CODE_UNI;
    t->newline = 2;
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(t->code, CODE_UTF);
    EXPECT_EQ(t->newline, 0u);
    std::string disk = slurp(P("u.txt"));
    EXPECT_EQ(disk.compare(0, headlen(disk), stored(HEADER, "\r\n\xE6\xBC\xA2\xE5\xAD\x97\r\n")), 0);
    answer("secret1");
    EXPECT_EQ(tcontent(open(P("u.txt"))), HEADER + "\r\n\xE6\xBC\xA2\xE5\xAD\x97\r\n");  // UTF-8

    // The writer of whole texts writes the protected form through a handle.
    HTEXT s = with(content);
    s->password = strdup("secret1");
    HANDLE h = file_open_ex(P("w.txt").c_str(), GENERIC_WRITE, 0, nullptr, 1);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(text_writetext(s, h), 1);
    ASSERT_EQ(file_close(h), 1);
    HTEXT form = keep(tobj_encode(s, nullptr));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(slurp(P("w.txt")), tcontent(form));
}

// Passwords one character off the right one (changed anywhere, added, removed) fold to keys
// that often unpack without error: none of them may give a text, the tab list's passwords
// neither. Forms written before the check item still open with the right password only.
TEST_F(ProtTest, NearMissPasswordsNeverOpen) {
    std::mt19937 rng(5020);
    auto printable = [&] { return static_cast<char>(0x21 + rng() % 94); };
    // Many small documents, a few large ones.
    const struct {
        size_t size;
        int tries;
    } docs[] = {{100, 400}, {1000, 300}, {10000, 200}, {100000, 80}, {1000000, 20}};
    int unpacked = 0, tried = 0;
    for (const auto& d : docs) {
        SCOPED_TRACE(d.size);
        std::string body = "\r\n";
        while (body.size() < d.size) body += sj("本文の行です、") + std::to_string(rng() % 100000) + "\r\n";
        std::string right;
        for (size_t n = 5 + rng() % 6; right.size() < n;) right += printable();
        HTEXT t = with(HEADER + body);
        t->password = strdup(right.c_str());
        HTEXT packed = keep(tobj_encode(t, nullptr));
        ASSERT_NE(packed, nullptr);
        std::string form = tcontent(packed);
        for (int i = 0; i < d.tries; i++) {
            std::string pw = right;
            size_t at = rng() % (pw.size() + 1);
            switch (rng() % 3) {
            case 0:
                at %= pw.size();
                for (char c = pw[at]; c == pw[at];) pw[at] = printable();
                break;
            case 1: pw.insert(pw.begin() + static_cast<ptrdiff_t>(at), printable()); break;
            default: pw.erase(at % pw.size(), 1); break;
            }
            uint32_t keys[2];
            if (lz_password_words(pw.c_str(), keys)) {
                int64_t n = 0;
                char* p = lz_unpack(form.data() + headlen(form), static_cast<int64_t>(form.size() - headlen(form)), &n, keys);
                unpacked += p != nullptr;
                free(p);
            }
            tried++;
            HTEXT wrong = tobj_decode(packed, pw.c_str(), TDC_NEWTEXT);
            EXPECT_EQ(wrong, nullptr) << right << " opened with " << pw;
            if (wrong) text_free(wrong);
        }
        EXPECT_EQ(tcontent(packed), form);
        HTEXT back = keep(tobj_decode(packed, right.c_str(), TDC_NEWTEXT));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(tcontent(back) == HEADER + body);
    }
    EXPECT_EQ(tried, 1000);
    EXPECT_GT(unpacked, 10);  // the keys do unpack: the check item is what refuses them

    // Open in a tab with "report1", "report2.txt" asks for its own password.
    std::string doc = HEADER + "\r\n" + sj("報告書です。\r\n") + std::string(2000, 'r') + "\r\n";
    HTEXT r2 = with(doc);
    r2->password = strdup("report2");
    HTEXT form2 = keep(tobj_encode(r2, nullptr));
    ASSERT_NE(form2, nullptr);
    std::string path = put("report2.txt", tcontent(form2));
    frame_setpasswords("report1\r\n");
    answer("report2");
    HTEXT opened = open(path);
    EXPECT_TRUE(tcontent(opened) == doc);
    EXPECT_EQ(titles, std::vector<std::string>{TITLE_OPEN});
    ASSERT_NE(opened->password, nullptr);
    EXPECT_STREQ(opened->password, "report2");

    // A form without the check item: the empty line still tells the right password.
    uint32_t keys[2];
    ASSERT_NE(lz_password_words("secret2", keys), nullptr);
    std::string old_body = "\r\n" + std::string(2400, 'o') + "\r\n";
    int64_t n = 0;
    char* block = lz_pack(old_body.data(), static_cast<int64_t>(old_body.size()), &n, keys);
    ASSERT_NE(block, nullptr);
    HTEXT old = with(HEADER + std::string(block, static_cast<size_t>(n)));
    free(block);
    EXPECT_EQ(tobj_decode(old, "nosuchpw", TDC_NEWTEXT), nullptr);
    HTEXT plain = keep(tobj_decode(old, "secret2", TDC_NEWTEXT));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(tcontent(plain) == HEADER + old_body);
}

// A header that lost its protection item, or holds it as 0, while the text keeps its
// password, is still stored in a form the loader unlocks.
TEST_F(ProtTest, AHeaderWithoutTheItemIsStoredMarked) {
    const std::string body = "\r\n" + sj("中身です。\r\n") + std::string(500, 'm') + "\r\n";
    for (const char* first : {"text-header: 1.00\r\n", "text-header: 1.00\tPASSWD: 0\r\n"}) {
        SCOPED_TRACE(first);
        reset_scripts();
        std::string path = put("m.txt", "start\r\n");
        protect_and_save(path, "secret3");
        reset_scripts();
        answer("secret3");
        HTEXT t = open(path);
        ASSERT_STREQ(t->password, "secret3");
        text_clear(t);
        text_addbytes(t, first, static_cast<int64_t>(strlen(first)));
        text_addbytes(t, body.data(), static_cast<int64_t>(body.size()));
        ASSERT_EQ(text_save(t), 1);
        EXPECT_EQ(slurp(path).find(sj("中身")), std::string::npos);
        reset_scripts();
        answer("secret3");
        HTEXT back = open(path);
        EXPECT_EQ(titles, std::vector<std::string>{TITLE_OPEN});
        EXPECT_TRUE(tcontent(back) == HEADER + body) << tcontent(back).substr(0, 40);
    }
}

}  // namespace

TEST_F(ProtTest, ACancelledPasswordLoadsNothing) {
    std::string prot = put("p.txt", std::string("text-header: 1.00\tPASSWD: 1\r\n") + "\x0D\x3F\x10\x00scrambled");
    HTEXT t = keep(text_newbigdoc());
    cancel();
    EXPECT_EQ(text_loadfile(t, prot.c_str(), TL_HEADER), 0);
    EXPECT_EQ(text_len(t), 0);
    EXPECT_FALSE(t->hasfile);
    EXPECT_FALSE(t->hasname);  // nothing may be saved over it
}
