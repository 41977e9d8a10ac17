#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/textid.h"
#include "edit/iddyn.h"
#include "text/text.h"

class Id : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

TEST_F(Id, PackTable) {
    struct Case { const char* name; uint32_t id; } cases[] = {
        {"A", 1}, {"Z", 26}, {"0", 27}, {"9", 36}, {"AA", 37},
        {"abc", id_pack("ABC")}, {"ID_abc", id_pack("ABC")}, {"id_ABC", id_pack("ABC")},
        {"999999", 2238976116u}, {"_", 2238976116u}, {"_A", 2238976117u},
        {"ABCDEFG", 0}, {"AB_C", 0}, {"ABC_", 0}, {"", 0}, {nullptr, 0},
        {"AB-C", id_pack("AB")}, {"AB$C", id_pack("AB")}, {"ABCDEF GH", id_pack("ABCDEF")},
        // Character-code identifiers.
        {"UTF", 27942}, {"EUC", 7239}, {"JIS", 13303}, {"UNI", 27729},
    };
    for (const auto& c : cases) EXPECT_EQ(id_pack(c.name), c.id) << (c.name ? c.name : "(null)");
}

TEST_F(Id, NamesBack) {
    char buf[16];
    EXPECT_STREQ(id_name(0, buf), "");
    EXPECT_STREQ(id_name(2238976116u, buf), "999999");
    EXPECT_STREQ(id_name(2238976117u, buf), "_A");
    EXPECT_STREQ(id_name(37, buf), "AA");
    // A "_" name above 2,055,991,179 wraps into the plain range and reads back plain.
    uint32_t wrapped = id_pack("_999999");
    EXPECT_LT(wrapped, ID_HIGHBASE);
    EXPECT_EQ(wrapped, 182984936u);  // 2 x 2,238,976,116 - 2^32
    EXPECT_NE(id_name(wrapped, buf)[0], '_');
}

TEST_F(Id, RandomRoundTrips) {
    std::mt19937 rng(7);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char buf[16];
    for (int i = 0; i < 20000; i++) {
        std::string n;
        int len = 1 + rng() % 12;
        for (int k = 0; k < len; k++) n += alphabet[rng() % 36];
        if (len <= 6) {
            EXPECT_EQ(id_name(id_pack(n.c_str()), buf), n);
            if (id_pack(n.c_str()) <= 2055991179u) {
                std::string u = "_" + n;
                EXPECT_EQ(id_name(id_pack(u.c_str()), buf), u);
            }
        } else {
            EXPECT_EQ(id_pack(n.c_str()), 0u);
        }
        EXPECT_EQ(id_name64(id_pack64(n.c_str()), buf), n);
        // Past this the "_" range leaves the signed 64-bit values; no name goes there.
        if (id_pack64(n.c_str()) <= 4349608374581112715LL) {
            std::string u = "_" + n;
            EXPECT_EQ(id_name64(id_pack64(u.c_str()), buf), u);
        }
    }
    EXPECT_EQ(id_pack64("999999999999"), ID_HIGHBASE64);
    EXPECT_EQ(id_pack64("ABCDEFGHIJKLM"), 0);
}

// Identifier numbers the system gives for names: each packs from its name and prints
// back to it.
TEST_F(Id, KnownNumbersAndNames) {
    struct Case { uint32_t id; const char* name; } cases[] = {
        // Character codes.
        {1166098236u, "SJISEX"}, {899767, "SJIS"}, {7239, "EUC"}, {13303, "JIS"}, {27942, "UTF"},
        {1005914, "UTFB"}, {27729, "UNI"}, {998246, "UNIB"}, {35936861, "UNIBE"}, {261159, "EURO"},
        {2570301, "ASCII"},
        // Configuration kinds.
        {16099, "LOG"}, {385616, "HIST"}, {572240, "LIST"}, {207254059, "CONFIG"}, {1191760321u, "SYSTEM"},
        // Messages of text objects.
        {250829861, "DELETE"}, {579352, "LOAD"}, {750840376, "LOADED"}, {888557, "SAVE"},
        {1151570607u, "SAVETO"}, {31988056, "SAVED"}, {1158200732u, "SETINT"}, {432606620, "GETINT"},
        {1158192877u, "SETCLM"}, {432598765, "GETCLM"}, {1158213906u, "SETSTR"}, {1158215348u, "SETTXT"},
        {432621236, "GETTXT"}, {32172352, "SETLP"}, {12016960, "GETLP"}, {267999428, "DOTEXT"},
        // Object kinds.
        {4372, "CMP"}, {5526, "DIR"}, {16944, "MBX"}, {20886, "PDF"}, {27876, "URL"}, {34036, "ZIP"},
        {350116, "GREP"}, {21886215, "MACRO"}, {34434116, "TRASH"}, {1176295259u, "SPLCHK"},
        // Built-in text properties: "_" names.
        {2238976138u, "_V"}, {2238976515u, "_KC"}, {2238976554u, "_LF"}, {2239942217u, "_TYPE"},
        {2249708765u, "_FNAME"}, {3209026468u, "_PASSWD"}, {3532487153u, "_UNDORE"},
        // Commands, modal results, menu actions, view operations, sound states.
        {1158216340u, "SETUPD"}, {32847788, "START"}, {10782199, "FOCUS"}, {425525, "IDLE"},
        {551, "OK"}, {183735408, "CANCEL"}, {5618849, "CLOSE"}, {18347, "NEW"}, {720770, "OPEN"},
        {1151569927u, "SAVEAS"}, {998079, "UNDO"}, {846447, "REDO"}, {4664, "CUT"}, {160009, "COPY"},
        {26945861, "PASTE"}, {1157817036u, "SELALL"}, {1793144, "ABOUT"}, {5651084, "CMDNT"},
        {15781865, "INIME"}, {1598031842u, "ZOOMIN"}, {762109, "PLAY"}, {26948417, "PAUSE"},
        {912940, "STOP"}, {1356037673u, "VOLUME"}, {299900, "FONT"}, {10796408, "FONTH"},
        // This module's own.
        {27725852, "PRINT"}, {264567, "EXEC"}, {18585975, "KBMAC"}, {14341, "KBM"}, {627269227, "JMPTAG"},
        {ID_BULLETS, "CHART"}, {ID_HIGHBASE, "999999"}, {ID_DYNCMD_BASE, "_M00001"},
        {ID_DYNSTR_BASE, "_S00001"},
    };
    char buf[16];
    for (const auto& c : cases) {
        EXPECT_EQ(id_pack(c.name), c.id) << c.name;
        EXPECT_STREQ(id_name(c.id, buf), c.name) << c.id;
    }
}

TEST_F(Id, WordPackers) {
    EXPECT_EQ(id_oftext("NAME: x"), id_pack("NAME"));
    EXPECT_EQ(id_oftext(nullptr), 0u);
    HTEXT t = text_newstr("NAME: x\r\nID_OTHER\tx\r\nab\tCD\tef");
    ASSERT_NE(t, nullptr);
    text_setcur(t, 10);  // second line
    EXPECT_EQ(id_oftext(t), id_pack("OTHER"));
    text_setcur(t, 24);  // inside "CD" of the third line
    EXPECT_EQ(id_ofstr(t), id_pack("CD"));
    EXPECT_EQ(id_oftext(t), id_pack("AB"));
    EXPECT_EQ(id_ofstr("xy\tz"), id_pack("XY"));
    text_free(t);
    // The last line is packed from its own bytes only, whatever lies behind it.
    HTEXT u = text_newstr("ABCDEF");
    EXPECT_EQ(id_oftext(u), id_pack("ABCDEF"));
    text_free(u);

    struct Case { const char* s; uint32_t id; } lower[] = {
        {"abc def", id_pack("ABC")}, {"abc(", id_pack("ABC")}, {"abc\x82\xa0", id_pack("ABC")},
        {"abcdef", id_pack("ABCDEF")}, {"abcdefg", 0}, {"abC", 0}, {"ab1", 0}, {"ab$", 0},
        {"ab_x", 0}, {"Abc", 0}, {"1ab", 0}, {"", 0}, {nullptr, 0},
    };
    for (const auto& c : lower) EXPECT_EQ(id_oflowerword(c.s), c.id) << (c.s ? c.s : "(null)");
}

TEST_F(Id, AddNum) {
    uint32_t item0 = id_pack("ITEM0");
    EXPECT_EQ(id_addnum(item0, 3), id_pack("ITEM3"));
    EXPECT_EQ(id_addnum(item0, 0), item0);
    EXPECT_EQ(id_addnum(item0, 12), id_pack("ITEM12"));
    EXPECT_EQ(id_addnum(id_pack("LINE"), 99), id_pack("LIN99"));
    EXPECT_EQ(id_addnum(id_pack("_AB0"), 12), id_pack("_AB12"));
    EXPECT_EQ(id_addnum(id_pack("A"), 12), 0u);       // too short to take a number
    EXPECT_EQ(id_addnum(id_pack("ABCDE0"), 12), 0u);  // would be 7 characters
    EXPECT_EQ(id_addnum(item0, -1), 0u);
}

class IdDyn : public Id {
protected:
    void SetUp() override {
        Id::SetUp();
        id_dynclear();
    }
    void TearDown() override { id_dynclear(); }
    // The line a dynamic identifier stands for.
    static std::string entry(uint32_t id) {
        const void* x = id_dynlookup(id);
        if (!x || !text_ishandle(x)) return "(none)";
        int64_t len = 0;
        const char* p = text_line(x, &len);
        return std::string(p, static_cast<size_t>(len));
    }
};

TEST_F(IdDyn, ListsNumberTheirEntries) {
    EXPECT_EQ(id_dynaddcmd("OpenFileDialog"), 3071681740u);
    EXPECT_EQ(id_dynaddstr("Hello", 0), 3434478796u);
    EXPECT_EQ(id_dynaddcmd("CloseAllWindows"), 3071681741u);
    // Once entered, a text keeps its identifier; command names ignore ASCII case,
    // strings do not.
    EXPECT_EQ(id_dynaddcmd("OpenFileDialog"), 3071681740u);
    EXPECT_EQ(id_dynaddcmd("openfiledialog\tignored"), 3071681740u);
    EXPECT_EQ(id_dynaddstr("Hello", 0), 3434478796u);
    EXPECT_EQ(id_dynaddstr("hello", 0), 3434478797u);
    EXPECT_EQ(id_dynaddstr("Hello", 1), 3434478798u);
    EXPECT_EQ(entry(3071681740u), "OpenFileDialog");
    EXPECT_EQ(entry(3071681741u), "CloseAllWindows");
    EXPECT_EQ(entry(3434478798u), "kbm:Hello");
    // id_dynstr knows only the string list.
    EXPECT_EQ(id_dynstr(3071681740u), nullptr);
    HTEXT s = id_dynstr(3434478797u);
    ASSERT_NE(s, nullptr);
    int64_t len;
    EXPECT_EQ(std::string(text_line(s, &len), 5), "hello");
    // Outside the lists' lines nothing is found.
    for (uint32_t id : {ID_DYNCMD_BASE - 1, ID_DYNCMD_BASE + 2, ID_DYNSTR_BASE - 1, ID_DYNSTR_BASE + 3,
                        ID_DYNSTR_END - 1, ID_DYNSTR_END, ID_DYNCMD_END, 0u, 0xFFFFFFFFu})
        EXPECT_EQ(id_dynlookup(id), nullptr) << id;
    const char* bullets = static_cast<const char*>(id_dynlookup(ID_BULLETS));
    ASSERT_NE(bullets, nullptr);
    EXPECT_FALSE(text_ishandle(bullets));
    // "・◇◆□■●○◎☆★※§" in the internal code.
    EXPECT_STREQ(bullets, "\x81\x45\x81\x9e\x81\x9f\x81\xa0\x81\xa1\x81\x9c\x81\x9b\x81\x9d\x81\x99\x81\x9a\x81\xa6\x81\x98");
}

TEST_F(IdDyn, RefusedEntries) {
    EXPECT_EQ(id_dynaddcmd("1abc"), 0u);
    EXPECT_EQ(id_dynaddcmd("$x"), 0u);
    EXPECT_EQ(id_dynaddcmd(""), 0u);
    EXPECT_EQ(id_dynaddcmd(nullptr), 0u);
    EXPECT_EQ(id_dynaddcmd("\\Back"), ID_DYNCMD_BASE);
    EXPECT_EQ(id_dynaddstr(nullptr, 0), 0u);
    EXPECT_EQ(id_dynaddstr("\"\"", 0), 0u);
    EXPECT_EQ(id_dynaddstr("\"", 0), 0u);
    EXPECT_EQ(id_dynaddstr("\tx", 0), 0u);
    EXPECT_EQ(id_dynaddstr("\"abc", 0), ID_DYNSTR_BASE);  // no closing quote
    EXPECT_EQ(entry(ID_DYNSTR_BASE), "abc");
    EXPECT_EQ(id_dynaddstr("a\"b\"\tc", 0), ID_DYNSTR_BASE + 1);  // only the first field
    EXPECT_EQ(entry(ID_DYNSTR_BASE + 1), "a\"b\"");
}

TEST_F(IdDyn, ClearRestartsNumbering) {
    uint32_t a = id_dynaddcmd("FirstCommand");
    uint32_t s = id_dynaddstr("first", 0);
    id_dynclear();
    EXPECT_EQ(id_dynlookup(a), nullptr);
    EXPECT_EQ(id_dynaddcmd("SecondCommand"), a);
    EXPECT_EQ(id_dynaddstr("second", 0), s);
    EXPECT_EQ(entry(a), "SecondCommand");
    EXPECT_EQ(entry(s), "second");
}

TEST_F(IdDyn, CommandTexts) {
    EXPECT_EQ(id_ofcommand(nullptr), 0u);
    EXPECT_EQ(id_ofcommand("Save"), id_pack("SAVE"));
    EXPECT_EQ(id_ofcommand("Save(1)"), id_pack("SAVE"));
    EXPECT_EQ(id_ofcommand("Save 1"), id_pack("SAVE"));
    struct Case { const char* cmd; const char* entry; bool str; } cases[] = {
        {"\"Hello\"", "Hello", true},
        {"OpenFileDialog", "OpenFileDialog", false},
        {"KEY(\"ab\")", "kbm:KEY(\"ab\")", true},
        {"my_cmd", "my_cmd", false},
        {"Save:x", "Save:x", false},            // a name followed by anything else
        {"kbm:Left Left", "kbm:Left Left", true},  // already a keyboard macro entry
        {"JMPTAG{1}", "kbm:JMPTAG{1}", true},
        {"\x82\xa0\x82\xa2", "\x82\xa0\x82\xa2", true},  // Japanese text
        {"LONGNAME(\"x\")", "LONGNAME(\"x\")", false},   // a keyboard macro has a short name
    };
    for (const auto& c : cases) {
        uint32_t id = id_ofcommand(c.cmd);
        uint32_t base = c.str ? ID_DYNSTR_BASE : ID_DYNCMD_BASE;
        EXPECT_GE(id, base) << c.cmd;
        EXPECT_LT(id, base + 100) << c.cmd;
        EXPECT_EQ(entry(id), c.entry) << c.cmd;
        EXPECT_EQ(id_ofcommand(c.cmd), id) << c.cmd;
    }
    EXPECT_EQ(id_ofcommand("$x"), 0u);  // neither a name nor an acceptable command text
}

TEST_F(IdDyn, RunNeedsAView) {
    uint32_t c = id_dynaddcmd("OpenFileDialog");
    uint32_t s = id_dynaddstr("text", 0);
    EXPECT_EQ(id_dynrun(nullptr, c), 0);
    EXPECT_EQ(id_dynrunstr(nullptr, s), 0);
}

TEST_F(Id, TextOfBytes) {
    HTEXT t = id_textofbytes("a\0b\r\nc", 6);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text_len(t), 6);
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_EQ(std::string(text_cstr(t), 6), std::string("a\0b\r\nc", 6));
    text_free(t);
    HTEXT e = id_textofbytes(nullptr, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text_len(e), 0);
    text_free(e);
    EXPECT_EQ(id_textofbytes(nullptr, 5), nullptr);
    EXPECT_EQ(id_textofbytes("x", -1), nullptr);
}
