#include "text/save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "settings/cfgsys.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "text/textutil.h"

namespace fs = std::filesystem;

namespace {

const std::string E_ACUTE = "\x80\x41\x6D";  // é in the three-byte form

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SaveTest : public TextTest {
protected:
    fs::path root;
    HTEXT t = nullptr;

    void SetUp() override {
        TextTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-save-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        cfg_sys_reset();
        text_setcodedialog(nullptr);
        t = text_newbigdoc();
    }
    void TearDown() override {
        text_free(t);
        cfg_sys_reset();
        text_setcodedialog(nullptr);
        fs::remove_all(root);
    }
    std::string P(const std::string& name) const { return (root / name).string(); }
    std::string put(const std::string& name, const std::string& data) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << data;
        return P(name);
    }
    // The file loaded as a document that saves with messages and a tracked file time.
    void open(const std::string& path, uint32_t flags = 0) {
        ASSERT_EQ(text_loadfile(t, path.c_str(), flags | TL_TRACKTIME), 1);
        t->savemsgs = 1;
    }
    void set_content(HTEXT x, const std::string& s) {
        text_rewind(x);
        text_delete(x, text_len(x));
        text_insert(x, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    }
    std::set<std::string> names(const fs::path& dir) const {
        std::set<std::string> n;
        for (auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
};

TEST_F(SaveTest, SavesByReplacingTheFile) {
    std::string path = put("a.txt", "old\r\n");
    chmod(path.c_str(), 0640);
    struct stat before;
    stat(path.c_str(), &before);
    open(path);
    text_insert(t, "new ", 0);
    int32_t count = t->modcount;
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), "new old\r\n");
    EXPECT_FALSE(t->modified);
    EXPECT_EQ(t->modcount, count);
    struct stat after;
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's place
    EXPECT_EQ(t->filetime[0], static_cast<uint32_t>(after.st_mtime));
    EXPECT_EQ(names(root), std::set<std::string>{"a.txt"});

    // Nothing to save: nothing is written.
    fs::remove(path);
    EXPECT_EQ(text_saveifdirty(t), 1);
    EXPECT_FALSE(fs::exists(path));
    t->modified = 1;
    EXPECT_EQ(text_saveifdirty(t), 1);
    EXPECT_EQ(slurp(path), "new old\r\n");

    // Without a name there is nowhere to save.
    HTEXT n = text_newdoc();
    text_insert(n, "x", 0);
    EXPECT_EQ(text_save(n), 0);
    EXPECT_TRUE(n->modified);
    text_free(n);
}

TEST_F(SaveTest, FailedSavesLeaveTheOldFile) {
    cfg_sys_set_backupmode(2);
    std::string path = put("a.txt", "old content");
    std::string bak = put("a.bak", "older backup");

    // A folder in the way.
    fs::create_directory(root / "dir");
    HTEXT d = text_newdoc();
    tobj_setstr(d, TP_FILENAME, P("dir").c_str());
    text_insert(d, "x", 0);
    EXPECT_EQ(text_save(d), 0);
    EXPECT_TRUE(fs::is_directory(root / "dir"));
    EXPECT_TRUE(d->modified);
    // A pipe, which would wait for a reader.
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    tobj_setstr(d, TP_FILENAME, P("fifo").c_str());
    EXPECT_EQ(text_save(d), 0);
    // A folder that is not there.
    tobj_setstr(d, TP_FILENAME, P("none/a.txt").c_str());
    EXPECT_EQ(text_save(d), 0);
    EXPECT_FALSE(fs::exists(root / "none"));
    text_free(d);

    // No room: a write that stops part-way. The old file and its new backup stay whole, also
    // when the file has another hard link and so is written in place.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = {100000, old.rlim_max};
    int r;
    sighandler_t oldsig;
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard-linked" : "one name");
        if (linked) fs::create_hard_link(path, P("a.lnk"));
        open(path);
        set_content(t, std::string(200000, 'n'));
        oldsig = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        r = text_save(t);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldsig);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(slurp(path) == "old content") << slurp(path).size() << " bytes";
        EXPECT_TRUE(!linked || slurp(P("a.lnk")) == "old content");
        EXPECT_EQ(slurp(bak), "old content");  // the backup of the old file was made first
        EXPECT_TRUE(t->modified);
        std::set<std::string> left = {"a.txt", "a.bak", "dir", "fifo"};
        if (linked) left.insert("a.lnk");
        EXPECT_EQ(names(root), left);  // no leftovers
    }
    // A new file that could not be filled is not left behind.
    tobj_setstr(t, TP_FILENAME, P("fresh.txt").c_str());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    oldsig = signal(SIGXFSZ, SIG_IGN);
    r = text_save(t);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsig);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(fs::exists(P("fresh.txt")));

    // What cannot be written as asked is not written at all.
    tobj_setstr(t, TP_FILENAME, path.c_str());
    set_content(t, "ends in a lead byte \x82");
    t->code = CODE_EUC;
    EXPECT_EQ(text_save(t), 0);
    EXPECT_EQ(slurp(path), "old content");
    // A protected document that no password could open again (it has no header line) is
    // not written at all.
    set_content(t, "secret");
    t->code = CODE_SJIS;
    t->password = strdup("password");
    EXPECT_EQ(text_save(t), 0);
    EXPECT_EQ(slurp(path), "old content");
}

TEST_F(SaveTest, EncodedCopies) {
    set_content(t, "a\r\nb\nc");
    struct Case {
        uint32_t code;
        int newline;
        uint32_t flags;
        bool none;
        std::string bytes;
    } cases[] = {
        {0, 0, 0, true, ""},
        {CODE_SJIS, 0, 0, true, ""},
        {CODE_SJISEX, 0, 0, true, ""},
        {0, 1, 0, false, "a\rb\nc"},  // the lone LF is a byte of the file: it stays
        {CODE_SJIS, 2, 0, false, "a\nb\nc"},
        {CODE_UTFB, 0, 0, false, "\xEF\xBB\xBF" "a\r\nb\nc"},
        {CODE_UTFB, 0, TEC_NOBOM, false, "a\r\nb\nc"},
        {CODE_UNIBE, 2, 0, false, std::string("\xFE\xFF\0a\0\n\0b\0\n\0c", 12)},
        {CODE_UNIB, 1, 0, false, std::string("a\0\r\0b\0\n\0c\0", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.newline));
        t->code = c.code;
        t->newline = static_cast<uint32_t>(c.newline);
        HTEXT ask = text_encodedcopy(t, TEC_ASK | c.flags);
        EXPECT_EQ(ask == nullptr, c.none);
        HTEXT copy = text_encodedcopy(t, c.flags);
        ASSERT_EQ(copy == nullptr, c.none);
        if (copy) {
            EXPECT_EQ(tcontent(copy), c.bytes);
        }
        text_free(copy);
    }
    EXPECT_EQ(tcontent(t), "a\r\nb\nc");

    // The copy takes the FTP settings along.
    t->ftpinfo = text_new();
    t->lineflags[3] = 3;
    t->code = CODE_UTF;
    HTEXT copy = text_encodedcopy(t, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ftpinfo, t->ftpinfo);
    EXPECT_EQ(t->ftpinfo->refcount, 2);
    EXPECT_EQ(copy->lineflags[3] & TLF3_FTPKIND, 3);
    text_free(copy);
    EXPECT_EQ(t->ftpinfo->refcount, 1);
}

// A byte a reader or an edit kept as its form (a lone lead byte that now stands before a letter)
// is saved as that byte wherever Shift-JIS is written, a text without a code too; the internal
// code keeps the form.
TEST_F(SaveTest, KeptBytesAreSavedAsTheBytes) {
    const std::string kept = "ab\xA0\xBD\xF6x\r\n";  // 0x82 kept, then "x"
    const struct {
        uint32_t code;
        std::string bytes;
    } cases[] = {
        {0, "ab\x82x\r\n"},
        {CODE_SJIS, "ab\x82x\r\n"},
        {CODE_SJISEX, kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        open(put("kept.txt", "ab\x82\r\n"));
        set_content(t, kept);
        t->code = c.code;
        ASSERT_EQ(text_save(t), 1);
        EXPECT_EQ(slurp(P("kept.txt")), c.bytes);
    }
}

uint32_t g_answer = 0;
int g_asked = 0;
uint32_t scripted(HTEXT) {
    g_asked++;
    return g_answer;
}

TEST_F(SaveTest, TheCodeCheck) {
    const std::string doc = "x" + E_ACUTE + "y\r\n";
    struct Case {
        const char* what;
        uint32_t code;
        bool check;
        uint16_t bypass;
        bool scripted;
        uint32_t answer;
        int result;
        bool asked;
        uint32_t codeafter;
        std::string file;  // "" when nothing may be written
    } cases[] = {
        {"a code that holds everything", CODE_UTF, true, 0, true, 0, 1, false, CODE_UTF, "x\xC3\xA9y\r\n"},
        {"no check asked", CODE_SJIS, false, 0, true, 0, 1, false, CODE_SJIS, doc},
        {"8-bit Latin holds it", CODE_EURO, true, 0, true, 0, 1, false, CODE_EURO, "x\xE9y\r\n"},
        {"bypass bits", CODE_SJIS, true, 0x40, true, 0, 1, false, CODE_SJISEX, doc},
        {"replace by ?", CODE_SJIS, true, 0, true, CODE_SJIS, 1, true, CODE_SJIS, "x?y\r\n"},
        {"UTF-8 chosen", CODE_SJIS, true, 0, true, CODE_UTF, 1, true, CODE_UTF, "x\xC3\xA9y\r\n"},
        {"UTF-16 chosen", CODE_SJIS, true, 0, true, CODE_UNI, 1, true, CODE_UNI,
         std::string("\xFF\xFEx\0\xE9\0y\0\r\0\n\0", 12)},
        {"the internal code chosen", CODE_SJIS, true, 0, true, CODE_SJISEX, 1, true, CODE_SJISEX, doc},
        {"show the character", CODE_SJIS, true, 0, true, TCD_JUMP, 0, true, CODE_SJIS, ""},
        {"cancelled", CODE_SJIS, true, 0, true, 0, 0, true, CODE_SJIS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = P("check.txt");
        fs::remove(path);
        set_content(t, doc);
        text_setcur(t, text_len(t));
        t->code = c.code;
        t->checkcodes = c.check;
        t->lineflags[3] = c.bypass;
        g_answer = c.answer;
        g_asked = 0;
        text_setcodedialog(c.scripted ? scripted : nullptr);
        EXPECT_EQ(text_saveas(t, path.c_str()), c.result);
        EXPECT_EQ(g_asked > 0, c.asked);
        EXPECT_EQ(t->code, c.codeafter);
        EXPECT_EQ(t->checkfailed, c.result ? 0u : 1u);
        if (c.file.empty()) {
            EXPECT_FALSE(fs::exists(path));
            if (c.answer == TCD_JUMP) {
                EXPECT_EQ(text_getcur(t), 1);  // at the character
            }
        } else {
            EXPECT_EQ(slurp(path), c.file);
        }
    }
}

// iconv reads what a save wrote back to UTF-8, as the oracle of what the file holds.
std::string iconv_read(const std::string& path, const char* code) {
    std::string cmd = std::string("iconv -f ") + code + " -t UTF-8 " + path + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        if (pclose(p) != 0) out = "(iconv failed)";
    }
    return out;
}

// Every code that cannot hold a character asks before the save, whatever the text's length;
// what it holds is written without a question, and the replacement writes "?" for each
// character it cannot hold.
TEST_F(SaveTest, EveryCodeAsksBeforeItLosesACharacter) {
    struct Case {
        uint32_t code;
        const char* iconv;
        std::string text, replaced;  // UTF-8; replaced empty: the code holds the text
    } cases[] = {
        {CODE_SJIS, "CP932", "aあ①b", ""},
        {CODE_SJIS, "CP932", "a🍣𠮷éb", "a???b"},
        {CODE_EUC, "EUC-JP", "aあ漢ｶb", ""},
        {CODE_EUC, "EUC-JP", "a🍣𠮷éb", "a???b"},
        {CODE_EUC, "EUC-JP", "a\xEE\x80\x80" "b", "a?b"},  // a user-defined character
        {CODE_JIS, "ISO-2022-JP", "aあ漢b", ""},
        {CODE_JIS, "ISO-2022-JP", "aあ🍣b", "aあ?b"},
        {CODE_EURO, "ISO-8859-1", "aéb", ""},
        {CODE_EURO, "ISO-8859-1", "aあéb", "a?éb"},
    };
    const std::string pad(600000, 'x');  // longer than any old limit of the check
    for (const Case& c : cases) {
        for (bool longer : {false, true}) {
            SCOPED_TRACE(c.iconv + (" " + c.text) + (longer ? " long" : ""));
            std::string path = P("codes.txt");
            fs::remove(path);
            std::string utf8 = (longer ? pad : "") + c.text + "\n";
            HTEXT in = code_decode(utf8.data(), static_cast<int64_t>(utf8.size()), CODE_UTF);
            ASSERT_TRUE(in);
            set_content(t, std::string(text_cstr(in), static_cast<size_t>(text_len(in))));
            text_free(in);
            t->code = c.code;
            t->newline = 2;
            t->checkcodes = 1;
            t->lineflags[3] = 0;
            text_setcodedialog(scripted);
            g_asked = 0;
            g_answer = 0;
            if (c.replaced.empty()) {
                EXPECT_EQ(text_saveas(t, path.c_str()), 1);
                EXPECT_EQ(g_asked, 0);
                EXPECT_TRUE(iconv_read(path, c.iconv) == utf8);
                continue;
            }
            EXPECT_EQ(text_saveas(t, path.c_str()), 0);
            EXPECT_EQ(g_asked, 1);
            EXPECT_FALSE(fs::exists(path));
            g_answer = CODE_SJIS;
            EXPECT_EQ(text_saveas(t, path.c_str()), 1);
            EXPECT_EQ(t->code, c.code);
            std::string back = iconv_read(path, c.iconv);
            ASSERT_GE(back.size(), longer ? pad.size() : 0);
            EXPECT_EQ(back.substr(0, longer ? pad.size() : 0), longer ? pad : "");
            EXPECT_EQ(back.substr(longer ? pad.size() : 0), c.replaced + "\n");
        }
    }
}

// Backups are named in local time; a zone without summer time keeps the names fixed.
class BackupTest : public SaveTest {
protected:
    std::string oldtz;
    bool hadtz = false;
    void SetUp() override {
        SaveTest::SetUp();
        if (const char* z = getenv("TZ")) hadtz = true, oldtz = z;
        setenv("TZ", "JST-9", 1);
        tzset();
        time_init();
    }
    void TearDown() override {
        if (hadtz) setenv("TZ", oldtz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        time_init();
        SaveTest::TearDown();
    }
    // 2020-01-02 03:04:05 in Japan.
    static constexpr time_t OLD = 1577901845;
    std::string old_file(const std::string& name, const std::string& data) {
        std::string p = put(name, data);
        struct utimbuf ut = {OLD, OLD};
        utime(p.c_str(), &ut);
        return p;
    }
};

TEST_F(BackupTest, NamesByMode) {
    struct Case {
        uint32_t mode;
        const char* folder;  // the setting
        const char* backup;  // where it goes, relative to the test folder
    } cases[] = {
        {5, "BK", "bk/a_20200102_030405.txt"},
        {2, "", "a.bak"},
        {10, "", "a.txt.bak"},
        {3, "BK", "bk/a.txt"},
        {1, "bak", "bak/a.txt"},  // a relative folder lies beside the file
        {1, "deep/er", "deep/er/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backup);
        std::string path = old_file("a.txt", "old");
        std::string setting = std::string(c.folder) == "BK" ? P("bk") : c.folder;
        cfg_sys_set_backupmode(c.mode);
        cfg_sys_set_bkfolder(setting.c_str());
        open(path);
        ASSERT_EQ(text_backupcopy(t), 1);
        EXPECT_EQ(slurp(P(c.backup)), "old");
        fs::remove(P(c.backup));
    }

    // A taken dated name moves on to "~1", "~2".
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder(P("bk").c_str());
    std::string path = old_file("a.txt", "old");
    open(path);
    put("bk/a_20200102_030405.txt", "taken");
    ASSERT_EQ(text_backupcopy(t), 1);
    ASSERT_EQ(text_backupcopy(t), 1);
    EXPECT_EQ(slurp(P("bk/a_20200102_030405.txt")), "taken");
    EXPECT_EQ(slurp(P("bk/a_20200102_030405~1.txt")), "old");
    EXPECT_EQ(slurp(P("bk/a_20200102_030405~2.txt")), "old");

    // A name without an extension.
    std::string plain = old_file("Makefile", "all:");
    open(plain);
    ASSERT_EQ(text_backupcopy(t), 1);
    EXPECT_EQ(slurp(P("bk/Makefile_20200102_030405")), "all:");
}

TEST_F(BackupTest, SavingMakesTheBackupOfTheOldFile) {
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder("bak");
    std::string path = old_file("a.txt", "version 1\r\n");
    open(path);
    set_content(t, "version 2\r\n");
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), "version 2\r\n");
    EXPECT_EQ(slurp(P("bak/a_20200102_030405.txt")), "version 1\r\n");
    // An unmodified save makes none; a failed backup does not stop the save.
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(names(root / "bak").size(), 1u);
    cfg_sys_set_backupmode(2);
    fs::create_directory(root / "a.bak");
    set_content(t, "version 3\r\n");
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), "version 3\r\n");
    EXPECT_TRUE(fs::is_directory(root / "a.bak"));
}

// What saves killed part-way left goes with the next save, once their writer is gone: the
// fresh file beside the document and a backup's work file in the backup folder.
TEST_F(BackupTest, ASaveRemovesWhatKilledSavesLeft) {
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder(P("bk").c_str());
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string d = std::to_string(gone), live = std::to_string(getppid());
    std::string path = old_file("a.txt", "old");
    put(".a.txt." + d + "-1~", "cut");
    put(".a.txt." + live + "-1~", "running");
    put("bk/.a.txt." + d + "-2~", "cut");
    put("bk/.a.txt." + live + "-2~", "running");
    open(path);
    set_content(t, "new");
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), "new");
    EXPECT_EQ(names(root), (std::set<std::string>{".a.txt." + live + "-1~", "a.txt", "bk"}));
    EXPECT_EQ(names(root / "bk"), (std::set<std::string>{".a.txt." + live + "-2~", "a_20200102_030405.txt"}));
    EXPECT_EQ(slurp(P("bk/a_20200102_030405.txt")), "old");
}

// A backup that would be the document itself is refused: copying a file onto itself would
// empty it, and a save that then fails would leave nothing.
TEST_F(BackupTest, ABackupThatIsTheDocumentIsRefused) {
    struct Case {
        const char* what;
        uint32_t mode;
        const char* folder;
        const char* link;  // another name of the document, or null
    } cases[] = {
        {"the document's own folder", 1, ".", nullptr},
        {"... spelled with a slash", 1, "./", nullptr},
        {"... for a hard-linked document", 1, ".", "b.txt"},
        {"a .bak name that is a hard link of the document", 2, "", "a.bak"},
    };
    const std::string doc = "x" + E_ACUTE + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root);
        std::string path = old_file("a.txt", "version 1\r\n");
        if (c.link) fs::create_hard_link(path, P(c.link));
        cfg_sys_set_backupmode(c.mode);
        cfg_sys_set_bkfolder(c.folder);
        open(path);
        EXPECT_EQ(text_backupcopy(t), 0);
        EXPECT_EQ(slurp(path), "version 1\r\n");
        // The code check is cancelled after the backup step: nothing is written.
        set_content(t, doc);
        t->code = CODE_SJIS;
        t->checkcodes = 1;
        g_answer = 0;
        text_setcodedialog(scripted);
        EXPECT_EQ(text_save(t), 0);
        EXPECT_EQ(slurp(path), "version 1\r\n");
        if (c.link) {
            EXPECT_EQ(slurp(P(c.link)), "version 1\r\n");
        }
        // The save itself goes on without the backup.
        g_answer = CODE_SJISEX;
        EXPECT_EQ(text_save(t), 1);
        EXPECT_EQ(slurp(path), doc);
        std::set<std::string> left = {"a.txt"};
        if (c.link) left.insert(c.link);
        EXPECT_EQ(names(root), left);
    }
}

TEST_F(BackupTest, TheNewestHundredDatedBackupsRemain) {
    cfg_sys_set_backupmode(5);
    cfg_sys_set_bkfolder(P("bk").c_str());
    fs::create_directory(root / "bk");
    // 150 backups whose names run against their times: the times decide.
    std::vector<std::string> made;
    for (int i = 0; i < 150; i++) {
        char name[64];
        snprintf(name, sizeof name, "bk/a_2019%02d%02d_%06d.txt", 1 + i / 28, 1 + i % 28, 149 - i);
        std::string p = put(name, "b");
        struct utimbuf ut = {1500000000 + 1000 * (149 - i), 1500000000 + 1000 * (149 - i)};
        utime(p.c_str(), &ut);
        made.push_back(name);
    }
    std::vector<std::string> others = {"bk/a_2nd_draft_notes.txt", "bk/b_20190101_000000.txt",
                                       "bk/a_20190101_000000.md", "bk/a_20190101_00000x.txt", "bk/a.txt"};
    for (auto& o : others) put(o, "keep");
    fs::create_directory(root / "bk/a_20180101_000000.txt");
    open(old_file("a.txt", "old"));
    ASSERT_EQ(text_backupcopy(t), 1);
    // The last 50 made are the oldest.
    for (int i = 0; i < 150; i++) EXPECT_EQ(fs::exists(P(made[i])), i < 100) << made[i];
    for (auto& o : others) EXPECT_EQ(slurp(P(o)), "keep") << o;
    EXPECT_TRUE(fs::is_directory(root / "bk/a_20180101_000000.txt"));
    EXPECT_TRUE(fs::exists(P("bk/a_20200102_030405.txt")));
}

TEST_F(SaveTest, WindowsAreWrittenInPlace) {
    std::string head(1000, 'h'), win(1000, 'w'), tail(50000, 't');
    std::string path = put("big.txt", head + win + tail);
    auto* w = static_cast<PARTWIN*>(calloc(1, sizeof(PARTWIN)));
    w->offset = 1000;
    w->len = 1000;
    t->partwin = w;
    open(path);
    ASSERT_NE(t->partwin, nullptr);
    ASSERT_EQ(tcontent(t), win);
    text_insert(t, "0123456789", 0);
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), head + "0123456789" + win + tail);
    EXPECT_EQ(t->partwin->len, 1010u);
    text_setcur(t, 0);
    text_delete(t, 510);
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), head + win.substr(500) + tail);
    EXPECT_EQ(t->partwin->len, 500u);
    // A window of a UTF-8 file past its start gets no byte-order mark.
    t->code = CODE_UTFB;
    set_content(t, "\x82\xA0");
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), head + "\xE3\x81\x82" + tail);
}

TEST_F(SaveTest, AHeldFileIsHeldAgain) {
    std::string path = put("a.txt", "old");
    open(path, 1);
    ASSERT_NE(t->hfile, nullptr);
    set_content(t, "new");
    ASSERT_EQ(text_save(t), 1);
    EXPECT_EQ(slurp(path), "new");
    EXPECT_NE(t->hfile, nullptr);
    EXPECT_EQ(t->openmode, 1u);
    // ... also after a failed save.
    t->password = strdup("password");
    EXPECT_EQ(text_save(t), 0);
    EXPECT_NE(t->hfile, nullptr);
}

TEST_F(SaveTest, SaveTimeConversions) {
    struct Case {
        const char* what;
        int kana, trim, tabs, width;
        std::string before, after;
    } cases[] = {
        {"tabs to the next stop", 0, 0, 1, 4, "ab\tc\r\n\td\r\n\x82\xA0\tb\r\n" + E_ACUTE + "\tb",
         "ab  c\r\n    d\r\n\x82\xA0  b\r\n" + E_ACUTE + "   b"},
        {"at most 100 spaces a tab", 0, 0, 1, 200, "\tx", std::string(100, ' ') + "x"},
        {"tab width 0 leaves tabs", 0, 0, 1, 0, "a\tb", "a\tb"},
        {"trailing blanks", 0, 1, 0, 0, "a \t\x81\x40\r\nx\x83\x40 \r\n  \r\nb  ", "a\r\nx\x83\x40\r\n\r\nb"},
        {"half-width kana to full", 1, 0, 0, 0, "\xC3\xDE\xBD \xB3\xDE\xA7 \xCA\xDF\xCA\xDE \xC5\xDE",
         "\x83\x66\x83\x58 \x83\x94\x83\x40 \x83\x70\x83\x6F \x83\x69\x81\x4A"},
        {"full-width katakana to half", 2, 0, 0, 0, "\x83\x66\x83\x58\x81\x5B\x82\xA0", "\xC3\xDE\xBD\xB0\x82\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_content(t, c.before);
        t->kanaconv = static_cast<uint32_t>(c.kana);
        t->trimtrail = static_cast<uint32_t>(c.trim);
        t->tabtospace = static_cast<uint32_t>(c.tabs);
        text_saveconv(t, c.width);
        EXPECT_EQ(tcontent(t), c.after);
    }

    // A text header stays as it is; the caret keeps its character; one undo step.
    t->kanaconv = 0;
    t->tabtospace = 0;
    t->trimtrail = 1;
    std::string doc = "text-header: 1.00  \r\n\r\nline  \r\n  a b  c  \r\n";
    set_content(t, doc);
    t->textheader = 1;
    undo_new(t);
    text_setcur(t, static_cast<int64_t>(doc.find('c')));
    EXPECT_EQ(text_saveconv(t, 0), 2);
    EXPECT_EQ(tcontent(t), "text-header: 1.00  \r\n\r\nline\r\n  a b  c\r\n");
    EXPECT_EQ(tcontent(t)[text_getcur(t)], 'c');
    EXPECT_FALSE(t->restricted);
    ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
    EXPECT_EQ(tcontent(t), doc);
    EXPECT_EQ(text_saveconv(t, 0), 2);
    EXPECT_EQ(text_saveconv(t, 0), 0);  // nothing left to change
}

// A text with FTP output is written like any other; its upload is the queue's business
// (an output record without a remote path queues nothing).
TEST_F(SaveTest, FtpOutputIsWritten) {
    for (uint32_t code : {CODE_SJIS, CODE_UTF}) {
        SCOPED_TRACE(code);
        std::string path = put("a.txt", "old");
        open(path);
        set_content(t, "new");
        t->code = code;
        t->ftpinfo = text_new();
        t->lineflags[3] = 2;  // the FTP kind
        EXPECT_EQ(text_save(t), 1);
        EXPECT_EQ(slurp(path), "new");
        HANDLE h = file_create_new(P("out").c_str(), GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(text_writerange(t, h, 0, text_len(t)), 1);
        file_close(h);
        EXPECT_EQ(slurp(P("out")), "new");
        fs::remove(P("out"));
        text_free(t->ftpinfo);
        t->ftpinfo = nullptr;
    }
}

TEST_F(SaveTest, ObjectTextsAnswerThemselves) {
    static std::vector<uint32_t> seen;
    seen.clear();
    auto proc = [](HTEXT, uint32_t msg, uint64_t, intptr_t) -> intptr_t {
        seen.push_back(msg);
        return 1;
    };
    HTEXT o = text_new();
    o->objkind = 1;
    o->proc = proc;
    EXPECT_EQ(text_save(o), 1);
    EXPECT_EQ(text_saveas(o, P("x").c_str()), 1);
    EXPECT_EQ(seen, (std::vector<uint32_t>{TM_SAVE, TM_SAVEAS}));
    EXPECT_FALSE(fs::exists(P("x")));
    o->objkind = 0;
    text_free(o);
}

}  // namespace
