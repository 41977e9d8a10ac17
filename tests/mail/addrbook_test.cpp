// The address book list object: the list made from the file, marks, entry records and the
// line-by-line write-back, also when the file changed underneath.
#include "mail/addrbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "tests/mail/mimefixture.h"
#include "tests/shell.h"
#include "text/save.h"
#include "text/tobj.h"

namespace fs = std::filesystem;

namespace {

class AddrBook : public MimeTest {
protected:
    fs::path file;
    void SetUp() override {
        MimeTest::SetUp();
        HTEXT p = cfg_file_path(ADRBK_ID, CFGFILE_CFG);
        ASSERT_TRUE(p);
        file = text_cstr(p);
        text_free(p);
        fs::create_directories(file.parent_path());
    }
    void write(const std::string& s) { std::ofstream(file, std::ios::binary | std::ios::trunc) << s; }
    std::string read() { return slurp(file); }
    static std::string sum(const std::string& l) { return std::to_string(addr_checksum(l.data(), int64_t(l.size()))); }
    HTEXT book() { return keep(tobj_create(TK_FILER)); }
    static void go(HTEXT t, int line) {
        text_rewind(t);
        for (int i = 1; i < line; i++) text_setcur(t, int64_t(str(t).find('\n', size_t(text_getcur(t))) + 1));
    }
    HTEXT entry(HTEXT b) {
        HTEXT r = text();
        EXPECT_EQ(tobj_query(b, ADRBK_Q_GET, intptr_t(r)), 1);
        return r;
    }
    static void set(HTEXT rec, const char* name, const std::string& v) { rec_settext(rec, id_pack(name), v.c_str()); }
    static int save(HTEXT b) { return int(tobj_command(b, TM_SAVE)); }
    static std::string current(HTEXT t) {
        const std::string s = str(t);
        const size_t at = size_t(text_getcur(t));
        return s.substr(at, s.find("\r\n", at) - at);
    }
};

const std::string L1 = "Aoki\tjA\taA\ta@x\t\t", L2 = "Baba\tjB\taB\tb@x\tb2@x\t", L3 = "Chiba\tjC\taC\tc@x\t\tc3@x";

TEST_F(AddrBook, ListFromFileAndMarks) {
    write(L1 + "\r\n" + L2 + "\r\n" + L3);
    HTEXT b = book();
    ASSERT_TRUE(b);
    EXPECT_EQ(str(b), sum(L1) + "\t" + L1 + "\t00001\r\n" + sum(L2) + "\t" + L2 + "\t00002\r\n" + sum(L3) + "\t" + L3 +
                          "\t00003\r\n");
    EXPECT_EQ(b->modified, 0u);
    EXPECT_EQ(tobj_command(b, ADRBK_C_SORTMAIL), 1);
    EXPECT_EQ(b->modified, 0u);
    // The entry record: seven named fields, the line number as EXT.
    go(b, 2);
    HTEXT r = entry(b);
    EXPECT_EQ(str(r), "\r\nFLAG:" + sum(L2) + "\r\nNAME:Baba\r\nNAMEJ:jB\r\nNAMEA:aB\r\nEMAIL:b@x\r\nEMAIL2:b2@x\r\nEMAIL3:\r\n"
                      "EXT:\t00002\r\n");
    // Edited twice: one "E".
    set(r, "NAME", "Baba2");
    ASSERT_EQ(tobj_query(b, ADRBK_Q_SET, intptr_t(r)), 1);
    r = entry(b);
    set(r, "NAME", "Baba3");
    ASSERT_EQ(tobj_query(b, ADRBK_Q_SET, intptr_t(r)), 1);
    EXPECT_EQ(str(b).substr(str(b).find("E"), 1 + sum(L2).size() + 7), "E" + sum(L2) + "\tBaba3\t");
    // Deleting a file entry marks it; deleting an added one removes it.
    go(b, 1);
    EXPECT_EQ(tobj_command(b, ADRBK_C_DELETE), 1);
    EXPECT_EQ(str(b).substr(0, sum(L1).size() + 8), "D" + sum(L1) + "\t(\x8D\xED\x8F\x9C)");
    EXPECT_NE(str(b).find("\t00001\r\n"), std::string::npos);
    HTEXT add = text("\r\nFLAG:9\r\nNAME:Dan\r\nEMAIL:d@x\r\nEXT:\t7\r\n");
    go(b, 3);
    ASSERT_EQ(tobj_query(b, ADRBK_Q_ADD, intptr_t(add)), 1);
    EXPECT_EQ(current(b), "\tDan\t\t\td@x\t\t");
    HTEXT pat = text("\r\nEMAIL:d@x\r\n");
    text_gotoend(b);
    EXPECT_EQ(tobj_query(b, ADRBK_Q_SEARCH, intptr_t(pat)), 1);
    EXPECT_EQ(current(b), "\tDan\t\t\td@x\t\t");
    EXPECT_EQ(tobj_command(b, ADRBK_C_DELETE), 1);
    EXPECT_EQ(str(b).find("Dan"), std::string::npos);
}

TEST_F(AddrBook, WriteBackEditDeleteAppend) {
    write(L1 + "\r\n" + L2 + "\r\n" + L3);  // the last line lacks its break
    HTEXT b = book();
    go(b, 2);
    HTEXT r = entry(b);
    set(r, "EMAIL", "new@x");
    tobj_query(b, ADRBK_Q_SET, intptr_t(r));
    go(b, 1);
    tobj_command(b, ADRBK_C_DELETE);
    HTEXT add = text("\r\nNAME:Eto\r\nEMAIL:e@x\r\n");
    tobj_query(b, ADRBK_Q_ADD, intptr_t(add));
    ASSERT_EQ(save(b), 1);
    EXPECT_EQ(read(), "Baba\tjB\taB\tnew@x\tb2@x\t\r\n" + L3 + "\r\nEto\t\t\te@x\t\t\r\n");
    EXPECT_EQ(b->modified, 0u);
    // The list follows the file, so a second round goes back as well.
    go(b, 1);
    r = entry(b);
    set(r, "NAMEJ", "jj");
    tobj_query(b, ADRBK_Q_SET, intptr_t(r));
    ASSERT_EQ(save(b), 1);
    EXPECT_EQ(read().substr(0, 10), "Baba\tjj\taB");
}

TEST_F(AddrBook, ChangedUnderneathStopsWithMessage) {
    write(L1 + "\r\n" + L2 + "\r\n" + L3 + "\r\n");
    HTEXT b = book();
    for (int line : {1, 3}) {
        go(b, line);
        HTEXT r = entry(b);
        set(r, "NAME", "X" + std::to_string(line));
        tobj_query(b, ADRBK_Q_SET, intptr_t(r));
    }
    write(L1 + "\r\n" + L2 + "\r\n" + "Chiba\tchanged\r\n");
    EXPECT_EQ(addr_update_file(b), 0);
    // The first entry went back; the changed line stopped the rest.
    EXPECT_EQ(read(), "X1\tjA\taA\ta@x\t\t\r\n" + L2 + "\r\nChiba\tchanged\r\n");
    EXPECT_NE(str(b).find("\tX3\t"), std::string::npos);
}

// A random run of edits, deletes, adds, sorts and saves. Before each save the file to expect is
// worked out from the list on its own terms: the entries from the file in file order, deleted
// ones gone, then the added ones in list order; Python checks the shape of every file written.
TEST_F(AddrBook, RandomRunOfEditsAndSaves) {
    std::mt19937 rng(161);
    std::string init;
    for (int i = 0; i < 8; i++) init += "N" + std::to_string(i) + "\tj\ta\te" + std::to_string(i) + "@x\t\t\r\n";
    write(init);
    HTEXT b = book();
    int added = 0, saves = 0;
    auto expected = [&] {
        std::vector<std::pair<std::string, std::string>> from_file;
        std::string tail;
        const std::string all = str(b);
        for (size_t k = 0; k < all.size();) {
            size_t e = all.find("\r\n", k);
            std::string l = all.substr(k, e - k);
            k = e + 2;
            std::vector<std::string> f;
            for (size_t i = 0, j;; i = j + 1) {
                j = l.find('\t', i);
                f.push_back(l.substr(i, j == std::string::npos ? std::string::npos : j - i));
                if (j == std::string::npos) break;
            }
            std::string fields;
            for (int i = 1; i <= 6; i++) fields += (i > 1 ? "\t" : "") + f[size_t(i)];
            if (f.size() >= 8 && !f[7].empty()) {
                if (f[0][0] != 'D') from_file.push_back({f[7], fields});
            } else {
                tail += fields + "\r\n";
            }
        }
        std::stable_sort(from_file.begin(), from_file.end());
        std::string s;
        for (auto& [n, fields] : from_file) s += fields + "\r\n";
        return s + tail;
    };
    for (int step = 0; step < 80; step++) {
        const std::string now = str(b);
        const int n = int(std::count(now.begin(), now.end(), '\n'));
        const int op = int(rng() % 6);
        const int line = n ? int(rng() % unsigned(n)) + 1 : 1;
        if (n == 0 && op < 3) continue;
        if (op == 0 || op == 1) {
            go(b, line);
            HTEXT r = entry(b);
            set(r, "EMAIL2", "s" + std::to_string(step));
            tobj_query(b, ADRBK_Q_SET, intptr_t(r));
        } else if (op == 2) {
            go(b, line);
            tobj_command(b, ADRBK_C_DELETE);
        } else if (op == 3) {
            go(b, line);
            HTEXT r = text("\r\nNAME:A" + std::to_string(added++) + "\r\nEMAIL:z@x\r\n");
            tobj_query(b, ADRBK_Q_ADD, intptr_t(r));
        } else if (op == 4) {
            tobj_command(b, rng() % 2 ? ADRBK_C_SORTNAME : ADRBK_C_SORTMAIL);
        } else {
            const std::string want = expected();
            const bool dirty = b->modified;
            ASSERT_EQ(save(b), 1) << step;
            if (dirty) EXPECT_EQ(read(), want) << step;
            saves++;
            const std::string py = testshell::output(
                "python3 -c \"import sys\nls=open(sys.argv[1],'rb').read().split(b'\\r\\n')\n"
                "print(ls[-1]==b'' and all(len(l.split(b'\\t'))==6 for l in ls[:-1]))\" '" +
                file.string() + "'");
            EXPECT_EQ(py.substr(0, 4), "True") << step << py;
        }
    }
    EXPECT_GT(saves, 5);
}

}  // namespace
