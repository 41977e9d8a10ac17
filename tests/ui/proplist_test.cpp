// Property-list access on real records and settings sets: bit items sharing a field,
// defaults stored by the commit, values as identifiers, finds per group and per record,
// enabled tags, choice lists owned by the list text, events, passwords, colours, record
// lists kept byte for byte, and the commit's history lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/id.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "frame/hist.h"
#include "host/msg.h"
#include "settings/cfgset.h"
#include "tests/base/cfgfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/prop.h"
#include "ui/proplist.h"
#include "ui/uifixture.h"
#include "view/dizaro.h"

namespace {

std::string str(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : "<null>"; }

// A window-less list view over normalised item lines.
struct List {
    HVIEW v = nullptr;
    // A description to normalise, or (raw) item lines taken as they are.
    explicit List(const char* description, HTEXT datarec = nullptr, bool raw = false) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = raw ? text_newstr(description) : prop_normalise(description, 0);
        text_rewind(v->text);
        v->datarec = datarec;
    }
    ~List() {
        text_free(v->text);
        mem_free(v);
    }
    std::string line_of(uint32_t id) const {
        int64_t at = prop_find_item(v, id);
        if (at < 0) return "<none>";
        std::string s = str(v->text);
        size_t e = s.find("\r\n", size_t(at));
        return s.substr(size_t(at), e - size_t(at));
    }
};

const uint32_t FLAGS = id_pack("FLAGS"), SIZE = id_pack("SIZE"), ALIGN = id_pack("ALIGN"), FIND = id_pack("FIND");

class PropList : public TempConfigTest {
protected:
    HTEXT set = nullptr, cur = nullptr;
    void SetUp() override {
        TempConfigTest::SetUp();
        if (HasFatalFailure()) return;
        set = cfg_set_open(0);
        cur = rec_new();
        rec_sethtext(set, PROP_SET_CURRENT, cur);
    }
    void TearDown() override {
        text_free(cur);
        text_free(set);
        TempConfigTest::TearDown();
    }
};

TEST_F(PropList, BitItemsShowAndStoreOnlyTheirBits) {
    rec_setint(cur, FLAGS, 0x35);
    List l("FLAGS-0\tOne\tcheck\r\nFLAGS-4,2\tTwo\tint\r\n", set);
    ASSERT_EQ(prop_current_record(set), cur);
    prop_load(l.v);
    EXPECT_EQ(prop_get_int(l.v, FLAGS), 1);
    ASSERT_EQ(prop_find_bit_item(l.v, FLAGS, 4), 1);
    EXPECT_EQ(prop_item_int(l.v), 3);
    // The text cursor stands for the caret of a window-less view.
    EXPECT_EQ(prop_cur_int(l.v, PROPK_BIT), 4);
    EXPECT_EQ(prop_cur_int(l.v, PROPK_ID), int32_t(FLAGS));
    ASSERT_EQ(prop_cur_set(l.v, PROPK_VALUE, reinterpret_cast<intptr_t>("0")), 1);
    prop_store(l.v, nullptr);
    EXPECT_EQ(rec_getint(cur, FLAGS), 0x05);
    // Every bit item of the ID takes its own bits; no bit item at 5.
    EXPECT_EQ(prop_set_bits(l.v, FLAGS, 0x2F), 1);
    EXPECT_EQ(prop_get_int(l.v, FLAGS), 1);
    EXPECT_EQ(prop_find_bit_item(l.v, FLAGS, 4), 1);
    EXPECT_EQ(prop_item_int(l.v), 2);
    EXPECT_EQ(prop_find_bit_item(l.v, FLAGS, 5), 0);
    // Enabling by bit touches only that line.
    text_rewind(l.v->text);
    EXPECT_EQ(prop_set_bit_able(l.v, FLAGS, 4, 0), 1);
    EXPECT_EQ(prop_set_bit_able(l.v, FLAGS, 5, 0), 0);
    const std::string s = str(l.v->text);
    EXPECT_EQ(s.find("able:0"), s.rfind("able:0"));
    EXPECT_GT(s.find("able:0"), s.find("bit:4,2"));
    EXPECT_EQ(text_getcur(l.v->text), 0);
    EXPECT_EQ(prop_goto_item(l.v, FLAGS), 1);
    EXPECT_EQ(text_getcur(l.v->text), prop_find_item(l.v, FLAGS));
    EXPECT_EQ(prop_goto_item(l.v, SIZE), 0);
}

TEST_F(PropList, LoadInsertsValuesAndCommitStoresDefaults) {
    rec_settext(cur, ALIGN, "center");
    rec_settext(cur, FIND, "needle");
    List l("SIZE\tSize\tint;def=3\t\x8Ds\r\n"  // 行
           "ALIGN\tAlign\tchoice;str=left,center\r\n"
           "FIND\tFind\tstr;histid=SEARCH\r\n"
           ".heading\r\n",
           set);
    prop_load(l.v);
    // The unit stays as field 5; a line with tags gets an empty unit before them.
    EXPECT_EQ(l.line_of(SIZE), "int\tSIZE\tSize\t3\t\x8Ds\tdef:3");
    EXPECT_EQ(l.line_of(ALIGN), "choice\tALIGN\tAlign\tcenter\t\tlist:left,center");
    EXPECT_EQ(prop_get_int(l.v, ALIGN), int32_t(id_pack("center")));
    EXPECT_EQ(prop_get_int(l.v, SIZE), 3);
    // A second load replaces the values in place.
    rec_settext(cur, ALIGN, "left");
    prop_load(l.v);
    EXPECT_EQ(l.line_of(ALIGN), "choice\tALIGN\tAlign\tleft\t\tlist:left,center");
    EXPECT_EQ(prop_set_int(l.v, ALIGN, 12), 1);
    EXPECT_EQ(prop_get_int(l.v, ALIGN), 12);
    EXPECT_EQ(prop_set_text(l.v, ALIGN, "right\tignored"), 1);
    EXPECT_EQ(prop_set_text(l.v, id_pack("NONE"), "x"), 0);

    EXPECT_FALSE(rec_hasfield(cur, SIZE, REC_IDKEY | REC_BODY));
    ASSERT_EQ(prop_commit(l.v), 1);
    EXPECT_EQ(rec_getint(cur, SIZE), 3);
    char* a = rec_getdup(cur, ALIGN);
    EXPECT_STREQ(a, "right");
    mem_free(a);
    // The "histid:" value went on top of its history list.
    HTEXT h = hist_open(id_pack("search"), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(str(h).rfind("needle", 0), 0u) << str(h);
    text_free(h);
}

// The current item alone goes on top of its history; an item without "histid:" adds nothing.
TEST_F(PropList, TheCurrentItemGoesToItsHistory) {
    rec_settext(cur, FIND, "pin");
    rec_settext(cur, ALIGN, "left");
    List l("FIND\tFind\tstr;histid=SEARCH\r\nALIGN\tAlign\tchoice;str=left,center\r\n", set);
    prop_load(l.v);
    EXPECT_EQ(prop_goto_item(l.v, ALIGN), 1);
    EXPECT_EQ(prop_item_history_add(l.v), 0);
    EXPECT_EQ(prop_goto_item(l.v, FIND), 1);
    EXPECT_EQ(prop_item_history_add(l.v), 1);
    HTEXT h = hist_open(id_pack("search"), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(str(h).rfind("pin", 0), 0u) << str(h);
    text_free(h);
}

// An item without a type (a shown file name, a size) is loaded like any other.
TEST_F(PropList, AnItemWithoutATypeGetsItsValue) {
    const uint32_t NAME = id_pack("NAME");
    rec_settext(cur, NAME, "/x/y.txt");
    List l("NAME\tName\t\r\n", set);
    prop_load(l.v);
    EXPECT_EQ(l.line_of(NAME), "\tNAME\tName\t/x/y.txt\t\t");
}

TEST_F(PropList, StoreTargetsPerFileRecordAndInheritsFromCommon) {
    HTEXT perfile = rec_new(), common = rec_new();
    rec_sethtext(set, PROP_SET_PERFILE, perfile);
    rec_sethtext(set, PROP_SET_COMMON, common);
    const uint32_t A = id_pack("AAA"), B = id_pack("BBB"), C = id_pack("CCC");
    rec_settext(perfile, A, "p");
    rec_settext(common, B, "c");
    rec_settext(cur, C, "r");
    List l("AAA\ta\tstr\r\nBBB\tb\tstr\r\nCCC\tc\tstr\r\n", set);
    prop_load(l.v);
    EXPECT_EQ(l.line_of(A), "str\tAAA\ta\tp\t\t");
    EXPECT_EQ(l.line_of(B), "str\tBBB\tb\tc\t\t");
    prop_set_text(l.v, A, "p2");
    prop_set_text(l.v, B, "c2");
    prop_set_text(l.v, C, "r2");
    prop_store(l.v, nullptr);
    auto val = [](HTEXT r, uint32_t k) {
        char* p = rec_getdup(r, k);
        std::string s = p ? p : "<none>";
        mem_free(p);
        return s;
    };
    EXPECT_EQ(val(perfile, A), "p2");
    EXPECT_EQ(val(cur, A), "<none>");
    EXPECT_EQ(val(common, B), "c2");  // inherited: the common record holds it
    EXPECT_EQ(val(cur, C), "r2");
    text_free(perfile);
    text_free(common);
}

TEST_F(PropList, ChangesOnlyLeavesExactlyTheChangedFields) {
    HTEXT rec = rec_new();
    rec_settext(rec, id_pack("AAA"), "1");
    rec_settext(rec, id_pack("BBB"), "2");
    List l("AAA\ta\tint\r\nBBB\tb\tint\r\n", rec);
    l.v->listmode |= PLF_CHANGES;
    prop_load(l.v);
    prop_set_int(l.v, id_pack("BBB"), 5);
    RECID before{}, after{};
    ASSERT_NE(rec_getmsgid(rec, nullptr, &before), nullptr) << str(rec);
    prop_store(l.v, nullptr);
    EXPECT_FALSE(rec_hasfield(rec, id_pack("AAA"), REC_IDKEY | REC_BODY));
    EXPECT_EQ(rec_getint(rec, id_pack("BBB")), 5);
    // The record keeps its identity.
    ASSERT_NE(rec_getmsgid(rec, nullptr, &after), nullptr) << str(rec);
    EXPECT_EQ(rec_idcmp(&before, &after), 0);
    text_free(rec);
}

TEST_F(PropList, NamingBitsChooseHeaderOrBodyFields) {
    HTEXT rec = rec_new();
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "hello");
    // Each line is its first three fields and an empty value; the load fills the value.
    struct Case {
        const char* head;
        uint8_t naming;
        const char* want;
    } cases[] = {
        {"str\tTITLE\tt\t", PLN_HEADER, "hello"},  // packed ID in mail-header form
        {"str\tSubject:\tt\t", 2, "hello"},        // a named header line
        {"str\tSubject:\tt\t", 1, ""},             // a named body line: none
        {"str\tTITLE\tt\t", 0, ""},                // a body property: none
    };
    for (const Case& c : cases) {
        List l((std::string(c.head) + "\t").c_str(), rec, true);
        l.v->propnaming = c.naming;
        l.v->listmode |= PLF_LOADED;
        prop_load(l.v);
        EXPECT_EQ(str(l.v->text), std::string(c.head) + c.want + "\t") << int(c.naming);
    }
    // A named body line is written and read back.
    List b("str\tName:\tn\tx\t", rec, true);
    b.v->propnaming = 1;
    b.v->listmode |= PLF_LOADED;
    prop_store(b.v, nullptr);
    List r("str\tName:\tn\t\t", rec, true);
    r.v->propnaming = 1;
    r.v->listmode |= PLF_LOADED;
    prop_load(r.v);
    EXPECT_EQ(str(r.v->text), "str\tName:\tn\tx\t");
    EXPECT_EQ(rec_gettextbyname(rec, "Name:"), nullptr);  // not in the header
    text_free(rec);
}

TEST_F(PropList, GroupsAndCurrentRecordLimitFinds) {
    List l(".one\r\nstr\tX\tx\t1\r\n.two\r\nstr\tX\tx\t2\r\nstr\tY\ty\t7\r\n", nullptr, true);
    l.v->listmode |= PLF_GROUPED | PLF_LOADED;
    const uint32_t X = id_pack("X");
    EXPECT_EQ(prop_get_int(l.v, X), 1);
    text_setcur(l.v->text, prop_find_item(l.v, X) + 1);
    EXPECT_EQ(prop_get_int(l.v, X), 1);
    std::string s = str(l.v->text);
    text_setcur(l.v->text, int64_t(s.find(".two")) + 2);
    EXPECT_EQ(prop_get_int(l.v, X), 2);
    EXPECT_EQ(prop_get_int(l.v, id_pack("Y")), 7);
    text_rewind(l.v->text);
    EXPECT_EQ(prop_find_item(l.v, id_pack("Y")), -1);
    // The last group may end without a line break.
    List e("str\tX\tx\t1\r\n.two\r\nstr\tX\tx\t2", nullptr, true);
    e.v->listmode |= PLF_GROUPED | PLF_LOADED;
    EXPECT_EQ(prop_get_int(e.v, X), 1);
    text_gotoend(e.v->text);
    EXPECT_EQ(prop_get_int(e.v, X), 2);

    // Lines of a record: only a live "prp:" pointer counts.
    HTEXT owner = rec_new();
    char buf[200];
    std::snprintf(buf, sizeof buf, "str\tZ\tz\t1\tprp:0x1234\r\nstr\tZ\tz\t2\tprp:%p\r\n", static_cast<void*>(owner));
    List m(buf, nullptr, true);
    m.v->propcurrec = owner;
    EXPECT_EQ(prop_get_int(m.v, id_pack("Z")), 2);
    EXPECT_EQ(prop_item_record(m.v, prop_find_item(m.v, id_pack("Z"))), owner);
    EXPECT_EQ(prop_item_record(m.v, 0), nullptr);
    m.v->propcurrec = nullptr;
    text_free(owner);
}

TEST_F(PropList, AbleInsertAndChoiceListTags) {
    List l("str\tX\tx\tv\t\r\nstr\tY\ty\tw\t\r\n", nullptr, true);
    l.v->listmode |= PLF_LOADED;
    const uint32_t X = id_pack("X"), Y = id_pack("Y");
    text_setcur(l.v->text, prop_find_item(l.v, Y) + 3);
    ASSERT_EQ(prop_set_able(l.v, X, 0), 1);
    EXPECT_EQ(l.line_of(X), "str\tX\tx\tv\t\table:0");
    ASSERT_EQ(prop_set_able(l.v, X, 1), 1);
    EXPECT_EQ(l.line_of(X), "str\tX\tx\tv\t\table:1");
    // The cursor kept its place on the other line.
    EXPECT_EQ(text_getcur(l.v->text), prop_find_item(l.v, Y) + 3);
    EXPECT_EQ(prop_set_able(l.v, id_pack("NONE"), 0), 0);

    text_setcur(l.v->text, prop_find_item(l.v, Y));
    EXPECT_EQ(prop_cur_set_insert(l.v, PROPK_INSERT, 2), 1);
    EXPECT_EQ(prop_cur_set_insert(l.v, PROPK_INSERT, 3), 1);
    EXPECT_EQ(prop_cur_set_insert(l.v, 1234, 3), 0);
    EXPECT_EQ(l.line_of(Y), "str\tY\ty\tw\t\tinsert:3");
    // A choice list is owned by the list text; a second one releases the first (ASan checks).
    text_setcur(l.v->text, prop_find_item(l.v, Y));
    HTEXT a = text_newstr("a,b"), b = text_newstr("c,d");
    EXPECT_EQ(prop_cur_set(l.v, PROPK_LIST, reinterpret_cast<intptr_t>(a)), 1);
    EXPECT_EQ(prop_cur_set(l.v, PROPK_LIST, reinterpret_cast<intptr_t>(b)), 1);
    text_free(a);
    text_free(b);
    char want[64];
    std::snprintf(want, sizeof want, "hlist:%p", static_cast<void*>(b));
    EXPECT_NE(l.line_of(Y).find(want), std::string::npos) << l.line_of(Y);
    EXPECT_EQ(prop_cur_set(l.v, PROPK_LIST, reinterpret_cast<intptr_t>("not a text")), 0);
    // A pointer that names no live text is never released.
    List stale("str\tS\ts\tv\t\thlist:0xdeadbeef\r\n", nullptr, true);
    HTEXT c = text_newstr("e,f");
    EXPECT_EQ(prop_cur_set(stale.v, PROPK_LIST, reinterpret_cast<intptr_t>(c)), 1);
    text_free(c);
    EXPECT_EQ(stale.line_of(id_pack("S")).find("deadbeef"), std::string::npos);
    const char* value = static_cast<const char*>(prop_cur_text(l.v, PROPK_VALUE));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value[0], 'w');
}

TEST_F(PropList, SkipHeadingLandsOnTheFirstEditableItem) {
    List l(".h\r\n..sub\r\ncmd\tC\tc\t\t\r\nnull\tN\tn\t\t\r\nstr\tX\tx\t1\t\r\n", nullptr, true);
    prop_skip_heading(l.v);
    EXPECT_EQ(text_getcur(l.v->text), prop_find_item(l.v, id_pack("X")));
    // Off a heading nothing moves.
    text_setcur(l.v->text, 1 + prop_find_item(l.v, id_pack("C")));
    const int64_t at = text_getcur(l.v->text);
    prop_skip_heading(l.v);
    EXPECT_EQ(text_getcur(l.v->text), at);
}

// A bound item takes its value from a level record; the set's per-file value comes first and
// its common record fills in what the level lacks.
TEST_F(PropList, AnItemLoadsItsValueFromALevel) {
    HTEXT perfile = rec_new(), common = rec_new(), level = rec_new();
    rec_sethtext(set, PROP_SET_PERFILE, perfile);
    rec_sethtext(set, PROP_SET_COMMON, common);
    rec_settext(level, id_pack("LVL"), "level");
    rec_settext(level, id_pack("PER"), "level");
    rec_settext(perfile, id_pack("PER"), "file");
    rec_settext(common, id_pack("COM"), "common");
    rec_setint(level, FLAGS, 0x35);
    struct Case {
        const char* line;
        HTEXT set;
        int held;
        const char* after;
    } cases[] = {
        {"str\tLVL\tL\told\t\t", nullptr, 1, "str\tLVL\tL\tlevel\t\t"},
        {"str\tPER\tP\told\t\t", set, 1, "str\tPER\tP\tfile\t\t"},
        {"str\tPER\tP\told\t\t", nullptr, 1, "str\tPER\tP\tlevel\t\t"},
        {"str\tCOM\tC\told\t\t", set, 1, "str\tCOM\tC\tcommon\t\t"},
        {"int\tFLAGS\tF\t0\t\tbit:4,2", nullptr, 1, "int\tFLAGS\tF\t3\t\tbit:4,2"},
        {"str\tNONE\tN\told\t\tdef:dflt", set, 0, "str\tNONE\tN\tdflt\t\tdef:dflt"},
        {".heading", set, 0, ".heading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HTEXT item = text_newstr(c.line);
        EXPECT_EQ(prop_apply_level(item, level, c.set, 1), c.held);
        EXPECT_EQ(str(item), c.after);
        text_free(item);
    }
    // The item's own "prp:" set is the one asked.
    char buf[96];
    std::snprintf(buf, sizeof buf, "str\tPER\tP\told\tprp:%p", static_cast<void*>(set));
    HTEXT item = text_newstr(buf);
    EXPECT_EQ(prop_apply_level(item, level, nullptr, 1), 1);
    EXPECT_EQ(str(item).substr(0, 15), "str\tPER\tP\tfile\t");
    text_free(item);
    EXPECT_EQ(prop_apply_level(nullptr, level, set, 1), 0);
    for (HTEXT t : {perfile, common, level}) text_free(t);
}

TEST_F(PropList, PasswordsAreStoredScrambled) {
    List l("PW\tPass\tpasswd\r\n", set);
    prop_load(l.v);
    prop_set_text(l.v, id_pack("PW"), "secret");
    prop_store(l.v, nullptr);
    char* stored = rec_getdup(cur, id_pack("PW"));
    ASSERT_NE(stored, nullptr);
    EXPECT_STRNE(stored, "secret");
    mem_free(stored);
    List m("PW\tPass\tpasswd\r\n", set);
    prop_load(m.v);
    EXPECT_EQ(m.line_of(id_pack("PW")), "passwd\tPW\tPass\tsecret\t\t");
}

TEST_F(PropList, ColourFromText) {
    struct Case {
        const char* type;
        const char* text;
        const char* want;
    } cases[] = {
        {"rgb", "#FF0000", "255"},  {"rgb", "#00F", "16711680"}, {"rgbhtm", "255", "#FF0000"},
        {"rgbhtm", "#0a0B0c", "#0A0B0C"}, {"rgb", "#12", nullptr},     {"rgb", "", nullptr},
    };
    for (const Case& c : cases) {
        std::string d = std::string(c.type) + "\tC\tc\tx\t\r\n";
        List l(d.c_str(), nullptr, true);
        l.v->listmode |= PLF_LOADED;
        int r = prop_paste_colour(l.v, id_pack(c.type), c.text);
        EXPECT_EQ(r, c.want ? 1 : 0) << c.type << " " << c.text;
        if (c.want) {
            EXPECT_EQ(l.line_of(id_pack("C")), std::string(c.type) + "\tC\tc\t" + c.want + "\t") << c.text;
        }
    }
}

TEST_F(PropList, RecordListKeepsItsBytesAndRewritesOnlyChangedGroups) {
    tobj_setint(set, PROP_SET_SECTIONS, 1);
    const uint32_t NAME = id_pack("NAME"), SIZE2 = id_pack("SIZE");
    std::string body;
    for (auto [name, size] : {std::pair{"one", 10}, std::pair{"two", 20}}) {
        HTEXT r = rec_new();
        rec_settext(r, NAME, name);
        rec_setint(r, SIZE2, size);
        HTEXT a = rec_toattrs(r, REC_BODY);
        std::string line = str(a);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        body += line + "\r\n";
        text_free(a);
        text_free(r);
    }
    rec_setbody(cur, body.c_str());
    const std::string before = str(cur);
    List l("NAME\tName\tstr\r\nSIZE\tSize\tint\r\n", set);
    prop_load(l.v);
    const std::string list = str(l.v->text);
    EXPECT_EQ(std::count(list.begin(), list.end(), '.'), 2) << list;
    EXPECT_NE(list.find("\tone\t"), std::string::npos) << list;
    EXPECT_NE(list.find("\t20\t"), std::string::npos) << list;
    EXPECT_NE(rec_gethtext(set, PROP_SET_TEMPLATE), nullptr);
    prop_store(l.v, nullptr);
    EXPECT_EQ(str(cur), before);
    // The second group's size changes; the first line stays as it was.
    std::string s = str(l.v->text);
    text_setcur(l.v->text, int64_t(s.rfind("\r\n.")) + 2);
    l.v->listmode |= PLF_GROUPED;
    ASSERT_EQ(prop_set_int(l.v, SIZE2, 25), 1);
    prop_store(l.v, nullptr);
    HTEXT nb = rec_getbody(cur);
    const std::string after = str(nb);
    text_free(nb);
    EXPECT_EQ(after.substr(0, body.find("\r\n") + 2), body.substr(0, body.find("\r\n") + 2));
    EXPECT_NE(after, body);
    EXPECT_NE(after.find("25"), std::string::npos) << after;
}

// Heading sections: each record's heading takes one level more than its level field; a level
// beyond what a heading mark can carry leaves the heading at level 1.
TEST_F(PropList, RecordListHeadingsTakeTheRecordsLevel) {
    tobj_setint(set, PROP_SET_SECTIONS, 2);
    const uint32_t NAME = id_pack("NAME");
    std::string body;
    for (auto [name, level] : {std::pair{"top", 0}, std::pair{"deep", 2}, std::pair{"huge", 100000}}) {
        HTEXT r = rec_new();
        rec_settext(r, NAME, name);
        if (level) rec_setint(r, PROP_REC_LEVEL, level);
        HTEXT a = rec_toattrs(r, REC_BODY);
        std::string line = str(a);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        body += line + "\r\n";
        text_free(a);
        text_free(r);
    }
    rec_setbody(cur, body.c_str());
    List l("NAME\tName\tstr\r\n", set);
    prop_load(l.v);
    const std::string list = str(l.v->text);
    std::vector<std::string> heads;
    for (size_t at = 0; at < list.size();) {
        size_t e = list.find("\r\n", at);
        std::string line = list.substr(at, e == std::string::npos ? std::string::npos : e - at);
        if (!line.empty() && line[0] == '.') heads.push_back(line.substr(0, line.find_first_not_of('.')));
        if (e == std::string::npos) break;
        at = e + 2;
    }
    EXPECT_EQ(heads, (std::vector<std::string>{".", "...", "."})) << list;
}

class PropListEvents : public uitest::UiTest {};

TEST_F(PropListEvents, PostedToTheListUnlessAnItemTextIsAttached) {
    text_poolinit();
    HWND f = frame();
    HVIEW v = views.add(f, 30200);
    ASSERT_NE(v, nullptr);
    v->text = prop_normalise("AAA\ta\tint;def=4\r\n", 0);
    HTEXT rec = rec_new();
    v->datarec = rec;
    const int before = mac_msg_count(v->hwnd);
    prop_load(v);
    EXPECT_EQ(mac_msg_count(v->hwnd), before + 1);  // the first load
    prop_load(v);
    EXPECT_EQ(mac_msg_count(v->hwnd), before + 1);
    prop_post_cmd(v, PROPEV_CHANGED);
    EXPECT_EQ(mac_msg_count(v->hwnd), before + 2);
    HTEXT inline_items = text_newstr("int\tAAA\ta\t9\t\r\n");
    v->propattached = inline_items;
    prop_post_cmd(v, PROPEV_CHANGED);
    EXPECT_EQ(mac_msg_count(v->hwnd), before + 2);
    // The operations work on the attached text, and post nothing.
    EXPECT_EQ(prop_get_int(v, id_pack("AAA")), 9);
    EXPECT_EQ(prop_paste_colour(v, id_pack("rgb"), "#010000"), 1);
    EXPECT_EQ(prop_get_int(v, id_pack("AAA")), 1);
    EXPECT_EQ(mac_msg_count(v->hwnd), before + 2);
    v->propattached = nullptr;
    EXPECT_EQ(prop_get_int(v, id_pack("AAA")), 4);
    text_free(inline_items);
    v->datarec = nullptr;
    text_free(rec);
    prop_post_cmd(nullptr, PROPEV_CHANGED);
}

TEST_F(PropList, FirstItemPassesHeadingsCommandsAndEmptyLines) {
    // Headings, an empty line, command, null, void and message-choice lines come before X.
    List l(".h\r\n\r\ncmd\tC\tc\t\t\r\nnull\tN\tn\t\t\r\nvoid\tV\tv\r\n..sub\r\nmsgsel\tM\tm\r\n"
           "str\tX\tx\t1\t\r\nstr\tY\ty\t2\t\r\n",
           nullptr, true);
    view_caret_to_first_item(l.v);
    EXPECT_EQ(text_getcur(l.v->text), prop_find_item(l.v, id_pack("X")));
    // A caret already on an item stays, so does one in a list without an item.
    const int64_t y = prop_find_item(l.v, id_pack("Y")) + 2;
    text_setcur(l.v->text, y);
    view_caret_to_first_item(l.v);
    EXPECT_EQ(text_getcur(l.v->text), y);
    List none(".h\r\ncmd\tC\tc\t\t\r\n", nullptr, true);
    view_caret_to_first_item(none.v);
    EXPECT_EQ(text_getcur(none.v->text), 0);
    view_caret_to_first_item(nullptr);
}

}  // namespace
