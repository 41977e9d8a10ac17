#include "text/tobj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "text/recfield.h"
#include "frame/frame.h"
#include "mail/mbx.h"
#include "text/linetab.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobjprop.h"
#include "text/textutil.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"

namespace {

struct Seen {
    uint32_t msg;
    uint64_t wp;
    intptr_t lp;
};
std::vector<Seen> g_seen;
int g_destroys = 0;

// Records every message and hands it on, as a well-behaved procedure does. It would
// answer the built-in UUID command itself, which must never reach it.
intptr_t recording_proc(HTEXT t, uint32_t msg, uint64_t wp, intptr_t lp) {
    g_seen.push_back({msg, wp, lp});
    if (msg == TM_COMMAND && wp == TC_UUID) return 99;
    if (msg == TM_DESTROY) {
        g_destroys++;
        free(t->procdata);
        t->procdata = nullptr;
        return 1;
    }
    return tobj_defproc(t, msg, wp, lp);
}

HTEXT new_object() {
    HTEXT t = text_newdoc();
    t->procdata = malloc(64);  // the object's own structure, freed on TM_DESTROY
    tobj_setproc(t, recording_proc);
    return t;
}

int seen(uint32_t msg) {
    int n = 0;
    for (const Seen& s : g_seen) n += s.msg == msg;
    return n;
}

class TobjTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        g_seen.clear();
        g_destroys = 0;
    }
};

// A value read from a record: it runs to its line end.
std::string line_of(const char* p) { return p ? std::string(p, strcspn(p, "\r\n")) : "(null)"; }

constexpr uint32_t ORD = 4711;                  // an ordinary property or command id
constexpr uint32_t NOROW = TP_FIRST + 0x20;     // a built-in id without a row of its own

// Every wrapper with an ordinary and a built-in id: the ordinary call reaches the object's
// procedure exactly once, with its message, and what the procedure hands on behaves as on a
// plain text; the built-in call never reaches the procedure.
TEST_F(TobjTest, RoutingOfEveryWrapper) {
    struct Row {
        const char* name;
        uint32_t msg;  // what reaches the procedure for an ordinary id
        std::function<intptr_t(HTEXT, uint32_t)> call;
    };
    HTEXT value = text_newstr("v");
    const Row rows[] = {
        {"setint", TM_SETINT, [](HTEXT t, uint32_t id) { return intptr_t(tobj_setint(t, id, 5)); }},
        {"getint", TM_GETINT, [](HTEXT t, uint32_t id) { return tobj_getint(t, id); }},
        {"setstr", TM_SETSTR, [](HTEXT t, uint32_t id) { return intptr_t(tobj_setstr(t, id, "abc\tdef")); }},
        {"getstr", TM_GETSTR,
         [](HTEXT t, uint32_t id) {
             const char* s = tobj_getstr(t, id);
             return intptr_t(s ? strlen(s) + 1 : 0);
         }},
        {"settext", TM_SETTEXT, [value](HTEXT t, uint32_t id) { return intptr_t(tobj_settext(t, id, value)); }},
        {"gettext", TM_GETTEXT, [](HTEXT t, uint32_t id) { return intptr_t(tobj_gettext(t, id) != nullptr); }},
        {"setraw", TM_SETRAW, [](HTEXT t, uint32_t id) { return intptr_t(tobj_setraw(t, id, "raw")); }},
        {"setptr", TM_SETPTR, [](HTEXT t, uint32_t id) { return intptr_t(tobj_setptr(t, id, &g_seen)); }},
        {"getptr", TM_GETPTR, [](HTEXT t, uint32_t id) { return intptr_t(tobj_getptr(t, id) == &g_seen); }},
        {"command", TM_COMMAND, [](HTEXT t, uint32_t id) { return tobj_command(t, id); }},
        {"commandarg", TM_COMMAND, [](HTEXT t, uint32_t id) { return tobj_commandarg(t, id, 3); }},
        {"query", TM_QUERY, [](HTEXT t, uint32_t id) { return tobj_query(t, id, 0); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HTEXT plain = text_newdoc(), obj = new_object();
        // Set up the same field in both first, so that the getters have something to read.
        tobj_setint(plain, ORD, 5);
        tobj_setint(obj, ORD, 5);
        g_seen.clear();

        intptr_t a = r.call(plain, ORD), b = r.call(obj, ORD);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].msg, r.msg);
        EXPECT_EQ(g_seen[0].wp, ORD);
        EXPECT_EQ(a, b);
        EXPECT_EQ(tcontent(plain), tcontent(obj));

        g_seen.clear();
        r.call(obj, NOROW);
        r.call(obj, TP_MODIFIED);
        EXPECT_EQ(g_seen.size(), 0u);
        text_free(plain);
        text_free(obj);
        EXPECT_EQ(g_destroys, 1);
        g_destroys = 0;
    }
    text_free(value);
}

TEST_F(TobjTest, BuiltInCommandsGoToTheDefaultProcedure) {
    HTEXT obj = new_object();
    // The procedure would answer 99; the default procedure replaces the content by a UUID.
    EXPECT_EQ(tobj_command(obj, TC_UUID), 1);
    EXPECT_EQ(seen(TM_COMMAND), 0);
    EXPECT_EQ(tcontent(obj).size(), 36u);
    EXPECT_EQ(tcontent(obj)[8], '-');
    // Commands below the built-in range reach the procedure, which hands them on.
    EXPECT_EQ(tobj_command(obj, TC_LINETABCLEAR), 1);
    EXPECT_EQ(seen(TM_COMMAND), 1);
    EXPECT_EQ(tobj_command(obj, ORD), 0);  // no one handles it
    text_free(obj);
}

// The loader and the saver send object texts messages; handed on, they load and save.
TEST_F(TobjTest, LoadAndSaveThroughTheProcedure) {
    namespace fs = std::filesystem;
    fs::path in = fs::path(::testing::TempDir()) / "vv-tobj-in.txt", out = fs::path(::testing::TempDir()) / "vv-tobj-out.txt";
    std::ofstream(in, std::ios::binary) << "line\r\n";
    HTEXT obj = new_object();
    ASSERT_EQ(text_loadfile(obj, in.c_str(), 0), 1);
    EXPECT_EQ(seen(TM_LOAD), 1);
    EXPECT_EQ(seen(TM_LOADED), 1);
    EXPECT_EQ(tcontent(obj), "line\r\n");
    ASSERT_EQ(text_saveas(obj, out.c_str()), 1);
    EXPECT_EQ(seen(TM_SAVEAS), 1);
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "line\r\n");
    text_free(obj);
    fs::remove(in);
    fs::remove(out);
}

TEST_F(TobjTest, FactoryByKind) {
    EXPECT_EQ(tobj_create(0), nullptr);
    EXPECT_EQ(tobj_create(12345), nullptr);
    HTEXT fl = tobj_create(TK_FOLDERLIST);
    ASSERT_NE(fl, nullptr);
    EXPECT_EQ(fl->objkind, 1u);
    EXPECT_EQ(fl->refcount, 1);
    text_free(fl);
    // The program, file-operation, message-text and trash objects, the PDF output device and
    // the web-item object.
    for (uint32_t k : {uint32_t(TK_PROGRAM), uint32_t(TK_FILERTRASH), uint32_t(TK_FILER2), uint32_t(TK_TRASH),
                       uint32_t(TK_PDF), uint32_t(29990)}) {
        HTEXT o = tobj_create(k);
        ASSERT_NE(o, nullptr) << k;
        EXPECT_EQ(o->objkind, 1u);
        text_free(o);
    }
    // A mailbox without window and timers.
    HTEXT mb = tobj_create(TK_MAILBOX1);
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(mbx_is_mailbox(mb), 1);
    text_free(mb);
    // The objects of search (the replacement script, the comparison, the file search), the
    // HTML conversion object and the spelling check.
    for (uint32_t k : {TK_SEARCHCOND, TK_COMPARE, TK_GREP, TK_HTML, TK_PROOF}) {
        HTEXT sc = tobj_create(k);
        ASSERT_NE(sc, nullptr) << k;
        EXPECT_EQ(sc->objkind, 1u);
        text_free(sc);
    }
}

TEST_F(TobjTest, LastReleaseDestroysOnce) {
    HTEXT obj = new_object();
    text_addref(obj);
    text_free(obj);
    EXPECT_EQ(g_destroys, 0);
    text_free(obj);
    EXPECT_EQ(g_destroys, 1);  // and the procedure's data is gone (the leak check sees it)

    // An owned string in procdata goes with the text.
    HTEXT t = text_newdoc();
    EXPECT_EQ(tobj_setstr(t, TP_DATA, "owned"), 1);
    tobj_setproc(t, recording_proc);
    text_free(t);
    EXPECT_EQ(g_destroys, 2);
}

TEST_F(TobjTest, MacroObjectsAreNotAnsweredWithoutTheMacroEngine) {
    HTEXT t = text_newdoc();
    tobj_setint(t, ORD, 7);
    ASSERT_EQ(tobj_getint(t, ORD), 7);
    ASSERT_EQ(tobj_setmacroproc(t, 0x123456789ull), 1);
    EXPECT_EQ(t->objkind, 2u);
    // The machine does not exist: "not handled", never the default procedure's answer.
    EXPECT_EQ(tobj_getint(t, ORD), 0);
    EXPECT_EQ(tobj_command(t, TC_LINETABCLEAR), 0);
    // Built-in properties are the text's own, for macro objects too.
    EXPECT_EQ(tobj_getint(t, TP_NEWLINE), 163734);
    tobj_setmacroproc(t, 0);
    EXPECT_EQ(t->objkind, 0u);
    EXPECT_EQ(t->proc, nullptr);
    EXPECT_EQ(tobj_getint(t, ORD), 7);
    text_free(t);
}

TEST_F(TobjTest, FirstViewWindowAndMenuViews) {
    HTEXT t = text_newdoc();
    EXPECT_EQ(tobj_getint(t, TOBJ_WINDOW), 0);
    tagDIZARO v{};
    v.hwnd = reinterpret_cast<HWND>(0x1230);
    t->view = &v;
    EXPECT_EQ(tobj_getint(t, TOBJ_WINDOW), 0x1230);
    // In a menu view the int properties are check marks, not fields of the text.
    v.kind = 613533;
    std::string before = tcontent(t);
    tobj_setint(t, ORD, 1);
    EXPECT_EQ(tcontent(t), before);
    v.kind = 0;
    EXPECT_EQ(tobj_setint(t, ORD, 1), 1);
    EXPECT_NE(tcontent(t), before);
    t->view = nullptr;
    text_free(t);
}

// iconv as the oracle of the decoding command.
std::string iconv_to_sjis(const std::string& utf8) {
    char in[] = "/tmp/vv-tobj-XXXXXX";
    int fd = mkstemp(in);
    if (fd < 0) return {};
    FILE* f = fdopen(fd, "wb");
    fwrite(utf8.data(), 1, utf8.size(), f);
    fclose(f);
    std::string cmd = std::string("iconv -f UTF-8 -t SHIFT_JIS ") + in + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    remove(in);
    return out;
}

TEST_F(TobjTest, LineEndRepairAndDecoding) {
    struct Row {
        const char* in;
        const char* out;
        intptr_t newline;
    } rows[] = {
        {"a\r\nb\r\n", "a\r\nb\r\n", 163734},  // CR LF lines change nothing
        {"a\nb\nc", "a\r\nb\r\nc", 438},
        {"a\rb\r", "a\r\nb\r\n", 126},
        {"no line end", "no line end", 163734},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        HTEXT t = text_newdoc();
        text_addtext(t, r.in);
        EXPECT_EQ(tobj_command(t, TC_EOLREPAIR), 1);
        EXPECT_EQ(tcontent(t), r.out);
        EXPECT_EQ(tobj_getint(t, TP_NEWLINE), r.newline);
        text_free(t);
    }

    const std::string utf8 = "日本語のテキストです。\r\n二行目の文章もあります。\r\n";
    std::string sjis = iconv_to_sjis(utf8);
    if (sjis.empty()) GTEST_SKIP() << "iconv is not available";
    HTEXT t = text_newdoc();
    text_addtext(t, utf8.c_str());
    EXPECT_EQ(tobj_command(t, TC_DECODE), 1);
    EXPECT_EQ(tobj_getint(t, TP_CODE), 27942);
    EXPECT_EQ(tcontent(t), sjis);
    text_free(t);
}

// ---- Built-in properties ----

TEST_F(TobjTest, BuiltInIntRows) {
    struct Row {
        const char* name;
        uint32_t id;
        intptr_t value;
        int setresult;
        intptr_t got;  // what the get of the same id gives afterwards
    } rows[] = {
        {"code", TP_CODE, 899767, 1, 899767},
        {"newline CR", TP_NEWLINE, 126, 1, 126},
        {"newline LF", TP_NEWLINE, 438, 1, 438},
        {"newline other", TP_NEWLINE, 5, 1, 163734},
        {"mailmode", TP_MAILMODE, 7, 1, 3},
        {"textheader", TP_TEXTHEADER, 3, 1, 1},
        {"modified", TP_MODIFIED, 3, 1, 1},
        {"plain", TP_PLAIN, 9, 1, 1},
        {"work", TP_WORK, 9, 1, 2},
        {"work off", TP_WORK, 0, 1, 0},
        {"tabkeys", TP_TABKEYS, 3, 1, 1},
        {"oneline", TP_ONELINE, 1, 1, 1},
        {"procdata", TP_PROCDATA, 0x5000, 1, 0x5000},
        {"dockind 399648", TP_DOCKIND, 399648, 1, 399648},
        {"dockind 24031", TP_DOCKIND, 24031, 1, 24031},
        {"dockind 15724625", TP_DOCKIND, 15724625, 1, 15724625},
        {"dockind 26124", TP_DOCKIND, 26124, 1, 26124},
        {"dockind 2918", TP_DOCKIND, 2918, 1, 2918},
        {"dockind 350116", TP_DOCKIND, 350116, 1, 350116},
        {"dockind 20886", TP_DOCKIND, 20886, 1, 20886},
        {"dockind 741623592", TP_DOCKIND, 741623592, 1, 741623592},
        {"dockind 788594126", TP_DOCKIND, 788594126, 1, 0},
        {"dockind 741623094", TP_DOCKIND, 741623094, 1, 0},
        {"dockind 658695", TP_DOCKIND, 658695, 0, 0},  // only read back, never set
        // Set by a row, read through the property record (none here).
        {"ltattr", TP_LTATTR, 1, 1, 0},
        {"view", TP_VIEW, 0, 1, 0},
        {"props", TP_PROPS, 0, 0, 0},
        // Read by a row, set through the property record (none here).
        {"rdonly", TP_RDONLY, 1, 0, 0},
        {"refcount", TP_REFCOUNT, 9, 0, 1},
        {"one", TP_ONE, 0, 0, 1},
        {"zero", TP_ZERO, 1, 0, 0},
        {"untitled", TP_UNTITLED, 1, 0, 0},
        {"flavour of plain text", TP_FLAVOUR, 86893561, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HTEXT t = text_newdoc();
        EXPECT_EQ(tobj_setint(t, r.id, r.value), r.setresult);
        EXPECT_EQ(tobj_getint(t, r.id), r.got);
        if (r.id == TP_PROCDATA) t->procdata = nullptr;
        text_free(t);
    }
}

TEST_F(TobjTest, BuiltInFieldsBehindTheRows) {
    HTEXT t = text_newdoc();
    EXPECT_EQ(tobj_getint(t, TP_NEWLINE), 163734);  // a new text ends its lines with CR LF

    tobj_setint(t, TP_DOCKIND, 741623094);
    EXPECT_EQ(t->dockind, 'f');
    EXPECT_EQ(tobj_getint(t, TP_DOCKIND), 0);
    EXPECT_TRUE(t->b32 & 4);  // bit 34 of flag run B
    EXPECT_EQ(tobj_setint(t, TP_DOCKIND, 1), 0);
    EXPECT_EQ(t->dockind, 'f');  // kept
    EXPECT_FALSE(t->b32 & 4);

    tobj_setint(t, TP_FLAVOUR, 13303);
    EXPECT_EQ(t->kind, 3u);
    EXPECT_EQ(tobj_getint(t, TP_WORK), 3);
    tobj_setint(t, TP_ONELINE, 1);
    EXPECT_EQ(t->b24, 1u);
    tobj_setint(t, TP_TABKEYS, 1);
    EXPECT_EQ(t->lineflags[0] & 0x80, 0x80);

    EXPECT_EQ(tobj_setint(t, TP_LTHEADIDS, 1), 0);
    EXPECT_EQ(t->ltheadids, 1u);
    EXPECT_NE(t->linetab, nullptr);
    text_free(t);
}

TEST_F(TobjTest, FileNameAgainstName) {
    HTEXT t = text_newdoc();
    EXPECT_EQ(tobj_getstr(t, TP_FILENAME), nullptr);
    EXPECT_EQ(tobj_getstr(t, TP_TYPEEXT), std::string(".txt"));

    ASSERT_EQ(tobj_setstr(t, TP_FILENAME, "/d/note.md\tmore"), 1);
    EXPECT_EQ(tobj_getstr(t, TP_FILENAME), std::string("/d/note.md"));
    EXPECT_EQ(tobj_getstr(t, TP_NAME), std::string("/d/note.md"));
    EXPECT_EQ(tobj_getstr(t, TP_TYPEEXT), std::string(".md"));
    const char* w = tobj_getstr(t, TP_WNAME);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(w)[0], u'/');
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(w)[9], u'd');

    // An empty name leaves no real path, though the name is there (empty).
    ASSERT_EQ(tobj_setstr(t, TP_FILENAME, ""), 1);
    EXPECT_EQ(t->hasname, 0u);
    EXPECT_EQ(tobj_getstr(t, TP_FILENAME), nullptr);
    ASSERT_NE(tobj_getstr(t, TP_NAME), nullptr);
    EXPECT_STREQ(tobj_getstr(t, TP_NAME), "");
    EXPECT_EQ(tobj_getstr(t, TP_WNAME), nullptr);

    // TP_NAME renames without touching hasname.
    ASSERT_EQ(tobj_setstr(t, TP_NAME, "x.txt"), 1);
    EXPECT_EQ(t->hasname, 0u);
    EXPECT_EQ(tobj_getstr(t, TP_FILENAME), nullptr);
    EXPECT_STREQ(tobj_getstr(t, TP_NAME), "x.txt");
    text_free(t);
}

TEST_F(TobjTest, FileNameForgetsTheKeptFileAndPassword) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(::testing::TempDir()) / "vv-tobj-kept.txt";
    std::ofstream(p, std::ios::binary) << "x\r\n";
    HTEXT t = text_newdoc();
    ASSERT_EQ(text_load(t, p.c_str()), 1);
    ASSERT_EQ(text_keepopen(t, 1), 1);
    t->password = strdup("secret");
    ASSERT_EQ(tobj_setstr(t, TP_FILENAME, "/elsewhere.txt"), 1);
    EXPECT_EQ(t->hfile, nullptr);
    EXPECT_EQ(t->password, nullptr);
    EXPECT_EQ(t->hasfile, 0u);
    EXPECT_EQ(tcontent(t), "x\r\n");
    text_free(t);
    fs::remove(p);
}

TEST_F(TobjTest, OwnedData) {
    HTEXT t = text_newdoc();
    EXPECT_EQ(tobj_getstr(t, TP_DATA), nullptr);
    ASSERT_EQ(tobj_setstr(t, TP_DATA, "one\ttwo"), 1);
    EXPECT_STREQ(tobj_getstr(t, TP_DATA), "one");
    ASSERT_EQ(tobj_setstr(t, TP_DATA, "three"), 1);  // the old string is freed
    EXPECT_STREQ(tobj_getstr(t, TP_DATA), "three");
    // Handing procdata a pointer releases the owned string, which is then not freed twice.
    int data = 0;
    EXPECT_EQ(tobj_setint(t, TP_PROCDATA, reinterpret_cast<intptr_t>(&data)), 1);
    EXPECT_EQ(t->ownsdata, 0u);
    EXPECT_EQ(tobj_getstr(t, TP_DATA), nullptr);
    t->procdata = nullptr;
    text_free(t);

    // An object's structure is not replaced by a string.
    HTEXT obj = new_object();
    void* own = obj->procdata;
    EXPECT_EQ(tobj_setstr(obj, TP_DATA, "s"), 0);
    EXPECT_EQ(obj->procdata, own);
    EXPECT_EQ(tobj_getstr(obj, TP_DATA), nullptr);
    text_free(obj);
}

TEST_F(TobjTest, PropertyRecordBeforeAndAfterProps) {
    HTEXT t = text_newdoc();
    text_addtext(t, "content\r\n");
    HTEXT value = text_newstr("held");
    int p = 0;
    auto setall = [&] {
        return tobj_setint(t, NOROW, 42) + tobj_setstr(t, NOROW + 1, "hello\tworld") +
               tobj_settext(t, NOROW + 2, value) + tobj_setptr(t, NOROW + 3, &p) + tobj_setint(t, TP_FIRST, 9);
    };
    EXPECT_EQ(setall(), 0);
    EXPECT_EQ(tobj_getint(t, NOROW), 0);
    EXPECT_EQ(tobj_getstr(t, NOROW + 1), nullptr);
    EXPECT_EQ(tobj_gettext(t, NOROW + 2), nullptr);
    EXPECT_EQ(tobj_getptr(t, NOROW + 3), nullptr);

    EXPECT_EQ(tobj_setint(t, TP_PROPS, 1), 0);
    ASSERT_NE(t->props, nullptr);
    EXPECT_TRUE(t->propflags & (1u << 14));
    HTEXT rec = t->props;
    EXPECT_EQ(tobj_setint(t, TP_PROPS, 1), 0);  // a second one is not made
    EXPECT_EQ(t->props, rec);

    EXPECT_EQ(setall(), 5);
    EXPECT_EQ(tobj_getint(t, NOROW), 42);
    EXPECT_EQ(line_of(tobj_getstr(t, NOROW + 1)), "hello");
    EXPECT_EQ(tobj_gettext(t, NOROW + 2), value);
    EXPECT_EQ(tobj_getptr(t, NOROW + 3), &p);
    // The values sit under the key id - 0x85741074, the first built-in id at key 1; the
    // text's own content is untouched.
    EXPECT_EQ(rec_getint(rec, NOROW - TP_KEYBASE), 42);
    EXPECT_EQ(rec_getint(rec, 1), 9);
    EXPECT_EQ(tcontent(t), "content\r\n");
    // Rows without a getter read the record too: TP_VIEW sets the view, reads the record.
    EXPECT_EQ(tobj_setint(t, TP_VIEW, 0), 1);
    EXPECT_EQ(tobj_getint(t, TP_RDONLY), 0);
    EXPECT_EQ(tobj_setint(t, TP_RDONLY, 3), 1);  // no setter: into the record
    EXPECT_EQ(t->rdonly, 0u);
    EXPECT_EQ(tobj_getint(t, TP_RDONLY), 0);  // the getter reads the field
    text_free(t);
    text_free(value);
}

TEST_F(TobjTest, ChangedMarkOfTheCursorLine) {
    HTEXT t = text_newdoc();
    text_addtext(t, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(tobj_getint(t, TP_LINECHANGED), 0);  // no line table
    ASSERT_NE(text_linetabinit(t), nullptr);
    text_linetab_unmark(t);
    text_linerec(t, 2, 1)->lenmark |= LINEREC_MARK;
    text_gotoline(t, 2);
    EXPECT_EQ(tobj_getint(t, TP_LINECHANGED), 1);
    text_gotoline(t, 3);
    EXPECT_EQ(tobj_getint(t, TP_LINECHANGED), 0);
    text_free(t);
}

// The message boxes the protected documents show are captured in tests.
TEST_F(TobjTest, ScriptedDialogs) {
    std::vector<std::string> shown;
    msgbox_capture(&shown);
    msgbox_ok("%s %d", "message", 3);
    EXPECT_EQ(msgbox_yesno("question"), 2);
    msgbox_capture(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"message 3", "question"}));

    HTEXT list = frame_passwords();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(text_len(list), 0);
    text_free(list);
    frame_setpasswords("one\r\ntwo\r\n");
    list = frame_passwords();
    EXPECT_EQ(tcontent(list), "one\r\ntwo\r\n");
    EXPECT_EQ(text_getcur(list), 0);
    text_free(list);
    frame_setpasswords(nullptr);
}

TEST_F(TobjTest, NullTexts) {
    EXPECT_EQ(tobj_setint(nullptr, TP_CODE, 1), 0);
    EXPECT_EQ(tobj_getint(nullptr, TP_ONE), 0);
    EXPECT_EQ(tobj_setstr(nullptr, TP_FILENAME, "x"), 0);
    EXPECT_EQ(tobj_getstr(nullptr, TP_NAME), nullptr);
    EXPECT_EQ(tobj_gettext(nullptr, 1), nullptr);
    EXPECT_EQ(tobj_getptr(nullptr, 1), nullptr);
    EXPECT_EQ(tobj_command(nullptr, TC_UUID), 0);
    EXPECT_EQ(tobj_query(nullptr, TQ_HEADING, 0), 0);
    EXPECT_EQ(tobj_send(nullptr, TM_GETINT, 1, 0), 0);
}

}  // namespace
