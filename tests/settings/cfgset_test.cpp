// Settings sets: fresh files of every kind, the version check and the repair of a file,
// record lookups, the set's messages, templates of mail folders and the start-up cache.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgstyle.h"
#include "settings/cfgset.h"
#include "settings/cfgtpl.h"
#include "settings/settingsfixture.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

struct KIND {
    uint32_t kind;
    const char* file;
    const char* title;
    int version;  // 0: none
    bool whole;
    std::vector<const char*> records;  // names of the factory records, in file order
};

// The kinds as the settings store knows them, with the factory records built so far.
const std::vector<KIND>& kinds() {
    static const std::vector<KIND> k = {
        {CFGKIND_FILE, "idTAGS.cfg", "ファイル", 101, false,
         {"プレーンテキスト", "Jテキスト", "C、C++、Objective-Cプログラム", "C、C++プログラム（制御文認識）",
          "Swiftプログラム", "C#プログラム", "JAVAプログラム", "JavaScript", "PHPプログラム", "Pythonプログラム",
          "その他のプログラム", "HTMLテキスト", "TeXテキスト", "タブ区切りテキスト", "CSVテキスト", "青空文庫テキスト",
          "マークダウンテキスト", "JISテキスト", "脚本", "メールテキスト", "Wordテキスト", "PDF Book", "QK Board",
          "体裁（QK6互換）", "VIZ（QK5互換）"}},
        {CFGKIND_VIEW, "idVIEW.cfg", "表示", 100, false,
         {"標準", "プレーン", "文書", "WEB", "縦書き", "縦書き20文字20行（原稿用紙）", "縦書き40文字40行（見開き）",
          "縦書き40文字40行", "俳句帳", "雑誌原稿", "横書き2段", "メール", "プログラム", "表形式データ", "ボード",
          "ビューアー", "コントロール"}},
        {CFGKIND_THEME, "idTHECOL.cfg", "テーマ", 0, false, {"標準（黒背景）", "ダーク色背景", "白背景"}},
        {CFGKIND_PARA, "idFONHED.cfg", "段落", 101, false, {"標準", "ドキュメント"}},
        {CFGKIND_PRINT, "idPRINT.cfg", "印刷", 0, false,
         {"A4横書き", "A4横書き(2段組)", "A4横書き(雑誌原稿)", "B5横書き", "A4縦書き", "A4縦書き40文字40行",
          "A4縦書き40文字40行(見開き)", "B5縦書き", "B5縦書き40文字40行", "B5縦書き40文字40行(見開き)"}},
        {CFGKIND_ENV, "idTHEME.cfg", "環境", 0, false, {"標準"}},
        {CFGKIND_COLOR, "idCOLOR.cfg", "色分け", 100, false,
         {"標準", "メール", "HTML", "PHPプログラム", "CSSプログラム", "TEXプログラム", "マークダウンテキスト",
          "INIプログラム", "MortScript", "UNIXSHプログラム", "バッチファイル", "PowerShell", "WSHファイル", "Cプログラム",
          "SWIFTプログラム", "C#プログラム", "JavaScript", "JAVAプログラム", "PERLプログラム", "RUBYプログラム",
          "SQLプログラム", "VHDLプログラム", "VERLOGプログラム", "ASMプログラム", "FORTプログラム", "BASICプログラム",
          "PASCALプログラム", "LISPプログラム", "PYTHONプログラム"}},
        {CFGKIND_SEARCH, "idFFINDH.cfg", "高度な検索指定", 0, false, {"標準"}},
        {CFGKIND_HOLIDAY, "idHOLIDY.cfg", "祝日", 0, true, {}},
        {CFGKIND_SORT, "idCLASS.cfg", "振り分け", 0, false, {"標準"}},
        {CFGKIND_TEMPLATE, "idTEMPL.cfg", "テンプレート", 0, false, {"標準", "返信", "転送"}},
        {CFGKIND_SIGN, "idSIG.cfg", "署名", 0, false, {"標準"}},
        {CFGKIND_ADDRESS, "idADRBK.cfg", "アドレス帳", 0, true, {}},
        {CFGKIND_FAVORITE, "idFAVO.cfg", "お気に入り", 0, true, {}},
        {CFGKIND_HISTORY, "idHIST.cfg", "履歴", 0, true, {}},
    };
    return k;
}

std::string recid(const RECID& id) {
    char buf[REC_IDFORMLEN];
    return rec_idformat(&id, buf);
}

bool has_record_in(HTEXT list, const RECID& id) {
    return rec_findfield(list, "Message-Id:", &id, REC_FINDID, nullptr) >= 0;
}

RECID std_id(uint32_t kind) {
    RECID id;
    return *cfg_std_recid_kind(kind, &id);
}

std::string subject(HTEXT rec) {
    const char* s = rec ? rec_gethdrtext(rec, REC_HDR_SUBJECT) : nullptr;
    return s ? u8(std::string(s, strcspn(s, "\r\n"))) : std::string("(null)");
}

// The records of a list after its header, in order.
std::vector<HTEXT> records_of(HTEXT list) {
    std::vector<HTEXT> v;
    text_rewind(list);
    rec_skip(list);
    if (text_getcur(list) == 0) return v;  // no record at all
    while (HTEXT r = rec_readnext(list)) v.push_back(r);
    return v;
}

void free_all(std::vector<HTEXT>& v) {
    for (HTEXT t : v) text_free(t);
    v.clear();
}

// A settings file: the header record (a file header ID) and records "name:id-d:body".
std::string settings_file(uint32_t kind, int version, const std::vector<std::string>& recs) {
    RECID h;
    cfg_file_header_id(kind, &h);
    std::string s = "Message-Id: " + recid(h) + "\r\nSubject: x\r\n";
    if (version) s += "Cfgver: " + std::to_string(version) + "\r\n";
    s += "\r\n";
    for (const std::string& r : recs) s += std::string(REC_MARKER) + r;
    return convert(s, "CP932", "UTF-8").value();
}

// A record of the kind with the given ID words and header lines, body after.
std::string record(const RECID& id, const std::string& header, const std::string& body = "") {
    return "Message-Id: " + recid(id) + "\r\n" + header + "\r\n" + body;
}

struct FILESTAMP {
    std::string bytes;
    ino_t ino;
    int64_t mtime_ns;
};

FILESTAMP stamp(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return {slurp(p), st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The independent check of a settings file: strict cp932 and CR LF at every line end.
int python_check(const std::vector<fs::path>& files) {
    std::string cmd =
        "python3 -c \"import sys\n"
        "for p in sys.argv[1:]:\n"
        "  d = open(p, 'rb').read(); d.decode('cp932', 'strict')\n"
        "  assert d.endswith(b'\\r\\n'), p\n"
        "  assert d.count(b'\\n') == d.count(b'\\r\\n') == d.count(b'\\r'), p\n\"";
    for (const fs::path& f : files) cmd += " '" + f.string() + "'";
    return std::system(cmd.c_str());
}

class CfgSetTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        win_trace_clear();
    }
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        TempConfigTest::TearDown();
    }
    void put(const fs::path& p, const std::string& data) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
};

TEST_F(CfgSetTest, AFreshFolderGetsEveryKindsFileWithItsHeaderAndFactoryRecords) {
    std::vector<fs::path> files;
    for (const KIND& k : kinds()) {
        SCOPED_TRACE(k.file);
        HTEXT set = cfg_set_open(k.kind);
        ASSERT_TRUE(set);
        HTEXT list = cfg_set_records(set, 0);
        ASSERT_TRUE(list);
        fs::path file = cfg / k.file;
        ASSERT_TRUE(fs::exists(file));
        files.push_back(file);
        EXPECT_EQ(bytes(list), slurp(file));

        RECID id{}, want;
        rec_getmsgid(list, nullptr, &id);
        EXPECT_EQ(recid(id), recid(*cfg_file_header_id(k.kind, &want)));
        EXPECT_EQ(cfg_file_header_kind(&id), k.kind);
        EXPECT_EQ(subject(list), k.title);
        EXPECT_EQ(rec_hashdr(list, CFGSET_VERSION), k.version != 0);
        EXPECT_EQ(rec_gethdrint(list, CFGSET_VERSION), k.version);

        std::vector<HTEXT> recs = records_of(list);
        ASSERT_EQ(recs.size(), k.records.size());
        for (size_t i = 0; i < recs.size(); i++) EXPECT_EQ(subject(recs[i]), k.records[i]) << i;
        if (!recs.empty()) {  // the first factory record is the standard one
            RECID first{};
            rec_getmsgid(recs[0], nullptr, &first);
            EXPECT_EQ(recid(first), recid(std_id(k.kind)));
        }
        free_all(recs);
        text_free(set);
    }
    // The holiday file's free lines and the address book's column header.
    std::string holidays = slurp(cfg / "idHOLIDY.cfg");
    size_t body = holidays.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    std::string lines = holidays.substr(body + 4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 12);
    EXPECT_EQ(lines.rfind("2001: 1/1,8,2/12,3/20,4/30,", 0), 0u);
    EXPECT_NE(lines.find("\r\n2012: 1/1,9,2/11,3/21,4/29,30,5/3,4,5,7/16,9/17,23,24,10/8,11/3,23,12/23,24\r\n"),
              std::string::npos);
    EXPECT_NE(slurp(cfg / "idADRBK.cfg").find(": FLAG\tNAME\tNAMEJ\tNAMEA\tEMAIL\tTEL\tTEL2\tADR\tREM\r\n"),
              std::string::npos);
    EXPECT_EQ(python_check(files), 0);

    // Opened afresh, every kind reads the same and leaves its file be.
    std::vector<FILESTAMP> before;
    for (const KIND& k : kinds()) before.push_back(stamp(cfg / k.file));
    cfg_cache_off();
    for (size_t i = 0; i < kinds().size(); i++) {
        const KIND& k = kinds()[i];
        SCOPED_TRACE(k.file);
        HTEXT set = cfg_set_open(k.kind);
        HTEXT list = cfg_set_records(set, 0);
        ASSERT_TRUE(list);
        FILESTAMP after = stamp(cfg / k.file);
        EXPECT_EQ(bytes(list), before[i].bytes);
        EXPECT_EQ(after.bytes, before[i].bytes);
        EXPECT_EQ(after.ino, before[i].ino);
        EXPECT_EQ(after.mtime_ns, before[i].mtime_ns);
        text_free(set);
    }
}

TEST_F(CfgSetTest, AnOlderViewStyleFileIsRefilledWithANotice) {
    cfg_cache_off();
    RECID mine{1, 2, 3, 4};
    put(cfg / "idVIEW.cfg", settings_file(CFGKIND_VIEW, 99, {record(mine, "Subject: mine\r\n", "WIDTH: 80\r\n")}));
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    HTEXT list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(rec_gethdrint(list, CFGSET_VERSION), 100);
    EXPECT_EQ(subject(list), "表示");
    EXPECT_EQ(rec_findbyid(list, &mine), nullptr);
    EXPECT_EQ(bytes(list), slurp(cfg / "idVIEW.cfg"));
    EXPECT_NE(u8(win_trace_contents()).find("表示設定を初期化しました。\n"), std::string::npos) << win_trace_contents();
    text_free(set);
    EXPECT_EQ(python_check({cfg / "idVIEW.cfg"}), 0);

    // At the version, the file is not cleared again and nothing is noticed.
    win_trace_clear();
    set = cfg_set_open(CFGKIND_VIEW);
    EXPECT_TRUE(cfg_set_records(set, 0));
    EXPECT_EQ(win_trace_contents(), "");
    text_free(set);
}

TEST_F(CfgSetTest, APrintLayoutFileHasNoVersionAndIsNeverCleared) {
    cfg_cache_off();
    RECID mine{1, 2, 3, 4};
    put(cfg / "idPRINT.cfg", settings_file(CFGKIND_PRINT, 3, {record(mine, "Subject: mine\r\n", "PAPER: A5\r\n")}));
    for (int round = 0; round < 2; round++) {
        HTEXT set = cfg_set_open(CFGKIND_PRINT);
        HTEXT rec = cfg_rec_get(set, &mine, CFGGET_NOSTD);
        EXPECT_EQ(subject(rec), "mine") << round;
        const char* paper = rec ? rec_gettext(rec, id_pack("PAPER")) : nullptr;
        EXPECT_EQ(paper ? std::string(paper, strcspn(paper, "\r\n")) : "", "A5");
        text_free(rec);
        text_free(set);
    }
    EXPECT_EQ(win_trace_contents(), "");
}

// A theme file that lost its standard record gets it back; the user's records stay, and
// the factory records they kept are not doubled.
TEST_F(CfgSetTest, ALostStandardRecordIsRepairedAndTheRestStays) {
    cfg_cache_off();
    HTEXT set = cfg_set_open(CFGKIND_THEME);
    HTEXT list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    RECID std = std_id(CFGKIND_THEME), white{2016238423u, 893077760u, 818892703u, 807422817u};
    ASSERT_GT(rec_removebyid(list, &std), 0);
    HTEXT w = rec_findbyid(list, &white);
    ASSERT_TRUE(w);
    rec_setint(w, id_pack("COLTXT"), 12345);
    rec_store(list, w);
    text_free(w);
    RECID mine{1, 2, 3, 4};
    rec_append(list, record(mine, "Subject: mine\r\n").c_str());
    ASSERT_TRUE(text_save(list));
    text_free(set);

    set = cfg_set_open(CFGKIND_THEME);
    list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    std::vector<HTEXT> recs = records_of(list);
    std::vector<std::string> names;
    for (HTEXT r : recs) names.push_back(subject(r));
    EXPECT_EQ(names, (std::vector<std::string>{"ダーク色背景", "白背景", "mine", "標準（黒背景）"}));
    free_all(recs);
    HTEXT got = cfg_rec_get(set, &white, CFGGET_NOSTD);
    EXPECT_EQ(got ? rec_getint(got, id_pack("COLTXT")) : 0, 12345);
    text_free(got);
    EXPECT_EQ(bytes(list), slurp(cfg / "idTHECOL.cfg"));
    text_free(set);
}

// A file that cannot be read gives no list and no record, and is not overwritten.
TEST_F(CfgSetTest, AnUnreadableFileGivesNullAndStays) {
    cfg_cache_off();
    fs::create_directories(cfg / "idSIG.cfg");  // a folder where the file should be
    HTEXT set = cfg_set_open(CFGKIND_SIGN);
    EXPECT_EQ(cfg_set_records(set, 0), nullptr);
    EXPECT_EQ(cfg_rec_get(set, nullptr, 0), nullptr);
    EXPECT_TRUE(fs::is_directory(cfg / "idSIG.cfg"));
    text_free(set);
}

TEST_F(CfgSetTest, RecordLookupsByIdExtensionNameAndSpecialIds) {
    cfg_cache_off();
    RECID c{10, 20, 30, 1}, md{10, 20, 30, 2}, missing{9, 9, 9, 9};
    put(cfg / "idTAGS.cfg",
        settings_file(CFGKIND_FILE, 101,
                      {record(std_id(CFGKIND_FILE), "Subject: テキスト\r\next: txt\r\n"),
                       record(c, "Subject: C;C++\r\next: c;cpp;h\r\n", "TAB: 4\r\n"),
                       record(md, "Subject: Markdown\r\next: md;markdown;txt2\r\n")}));
    put(cfg / "idCOLOR.cfg", settings_file(CFGKIND_COLOR, 100, {record(std_id(CFGKIND_COLOR), "Subject: std\r\n")}));
    RECID null{}, autoid{0, 0, 328, 74607}, embedded;
    cfg_embedded_id(&embedded, CFGKIND_FILE);
    struct CASE {
        const char* what;
        uint32_t kind;
        const void* key;
        int flags;
        const char* subject;  // null: no record
    };
    std::string sjcpp = sj("C++"), sjmark = sj("Markdown"), sjnone = sj("無い");
    const CASE cases[] = {
        {"id found", CFGKIND_FILE, &c, 0, "C;C++"},
        {"id missing: standard", CFGKIND_FILE, &missing, 0, "テキスト"},
        {"id missing, flag 1", CFGKIND_FILE, &missing, CFGGET_NOSTD, nullptr},
        {"null key: standard", CFGKIND_FILE, nullptr, CFGGET_NOSTD, "テキスト"},
        {"null id without none: standard", CFGKIND_FILE, &null, 0, "テキスト"},
        {"extension in capitals", CFGKIND_FILE, "CPP", CFGGET_EXT, "C;C++"},
        {"extension among others", CFGKIND_FILE, "MarkDown", CFGGET_EXT | CFGGET_NOSTD, "Markdown"},
        {"extension is a whole item", CFGKIND_FILE, "txt", CFGGET_EXT | CFGGET_NOSTD, "テキスト"},
        {"unknown extension, flag 1", CFGKIND_FILE, "xyz", CFGGET_EXT | CFGGET_NOSTD, nullptr},
        {"unknown extension: standard", CFGKIND_FILE, "xyz", CFGGET_EXT, "テキスト"},
        {"name in a list", CFGKIND_FILE, sjcpp.c_str(), CFGGET_NAME, "C;C++"},
        {"name", CFGKIND_FILE, sjmark.c_str(), CFGGET_NAME | CFGGET_NOSTD, "Markdown"},
        {"unknown name, flag 1", CFGKIND_FILE, sjnone.c_str(), CFGGET_NAME | CFGGET_NOSTD, nullptr},
        {"embedded style of the kind", CFGKIND_FILE, &embedded, 0, nullptr},
        {"colour: automatic", CFGKIND_COLOR, &autoid, CFGGET_NOSTD, "自動判別"},
        {"colour: null id is no pseudo record", CFGKIND_COLOR, &null, 0, "std"},
        {"sorting: null id is none", CFGKIND_SORT, &null, CFGGET_NOSTD, "なし"},
        {"sorting: automatic is not special", CFGKIND_SORT, &autoid, 0, "標準"},
        {"templates: null id is none", CFGKIND_TEMPLATE, &null, 0, "なし"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        HTEXT set = cfg_set_open(k.kind);
        HTEXT rec = cfg_rec_get(set, k.key, k.flags);
        if (!k.subject) {
            EXPECT_EQ(rec, nullptr);
        } else {
            ASSERT_TRUE(rec);
            EXPECT_EQ(subject(rec), k.subject);
            HTEXT list = cfg_set_records(set, 0);
            EXPECT_NE(rec, list);  // a copy
        }
        text_free(rec);
        text_free(set);
    }
    // A found copy reads by field index; the pseudo records carry the asked-for ID.
    HTEXT set = cfg_set_open(CFGKIND_FILE);
    HTEXT rec = cfg_rec_get(set, &c, 0);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->ltheadids);
    EXPECT_TRUE(rec->linetab);
    EXPECT_EQ(rec_getint(rec, id_pack("TAB")), 4);
    text_free(rec);
    text_free(set);
    set = cfg_set_open(CFGKIND_COLOR);
    rec = cfg_rec_get(set, &autoid, 0);
    RECID got{};
    rec_getmsgid(rec, nullptr, &got);
    EXPECT_EQ(recid(got), recid(autoid));
    EXPECT_FALSE(fs::exists(cfg / "idCOLOR.cfg.bak"));
    text_free(rec);
    text_free(set);

    // cfg_rec_find_id looks by name without fallback.
    RECID found{};
    EXPECT_EQ(cfg_rec_find_id(CFGKIND_FILE, sjmark.c_str(), &found), 1);
    EXPECT_EQ(recid(found), recid(md));
    EXPECT_EQ(cfg_rec_find_id(CFGKIND_FILE, sjnone.c_str(), &found), 0);
}

TEST_F(CfgSetTest, AWholeFileKindGivesItsWholeList) {
    HTEXT set = cfg_set_open(CFGKIND_HISTORY);
    HTEXT list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    RECID any{1, 2, 3, 4};
    HTEXT got = cfg_rec_get(set, &any, CFGGET_NOSTD);
    EXPECT_EQ(got, list);
    text_free(got);
    EXPECT_EQ(cfg_set_records(set, 0), list);  // the set's reference stays
    text_free(set);
}

TEST_F(CfgSetTest, SpecialIdsAndTitles) {
    HTEXT color = cfg_set_open(CFGKIND_COLOR), sort = cfg_set_open(CFGKIND_SORT);
    RECID null{}, autoid{0, 0, 328, 74607}, emb, other;
    cfg_embedded_id(&emb, CFGKIND_COLOR);
    cfg_embedded_id(&other, CFGKIND_FILE);
    EXPECT_EQ(cfg_rec_special(color, nullptr), 0u);
    EXPECT_EQ(cfg_rec_special(color, &null), 0u);
    EXPECT_EQ(cfg_rec_special(color, &autoid), uint32_t(CFGSET_AUTO));
    EXPECT_EQ(cfg_rec_special(color, &emb), uint32_t(CFGKIND_EMBEDDED));
    EXPECT_EQ(cfg_rec_special(color, &other), 0u);
    EXPECT_EQ(cfg_rec_special(sort, &null), uint32_t(CFGSET_NONE));
    EXPECT_EQ(cfg_rec_special(sort, &autoid), 0u);
    text_free(color);
    text_free(sort);

    RECID std, hdr;
    cfg_std_recid_kind(CFGKIND_VIEW, &std);
    EXPECT_EQ(recid(std), recid(RECID{2015064612u, 623793920u, 484910015u, CFGKIND_VIEW}));
    cfg_file_header_id(CFGKIND_VIEW, &hdr);
    EXPECT_EQ(cfg_file_header_kind(&hdr), uint32_t(CFGKIND_VIEW));
    EXPECT_EQ(cfg_file_header_kind(&std), 0u);
    EXPECT_EQ(cfg_file_header_kind(nullptr), 0u);

    HTEXT rec = rec_new();
    rec_setmsgid(rec, nullptr, &emb);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "abc");
    EXPECT_EQ(u8(cfg_rec_title(rec)), "専用設定");
    rec_setmsgid(rec, nullptr, &std);
    EXPECT_EQ(std::string(cfg_rec_title(rec), 3), "abc");
    text_free(rec);
}

TEST_F(CfgSetTest, TheSetObjectAndItsProperties) {
    // The factory's kind 21400 gives an unbound set.
    HTEXT any = tobj_create(TK_SETTINGS);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->proc, &cfg_set_proc);
    EXPECT_TRUE(any->b19);
    EXPECT_EQ(tobj_getint(any, CFGSET_KIND), 0);
    EXPECT_EQ(tobj_getstr(any, CFGSET_TITLE), nullptr);
    HTEXT again = tobj_create(TK_SETTINGS);
    EXPECT_NE(again, any);  // never shared
    text_free(again);
    text_free(any);

    struct PROPS {
        uint32_t kind;
        int version, whole, none, autos, sections;
        const char* columns;
        bool items, dialog;
    };
    const PROPS props[] = {
        {CFGKIND_FILE, 101, 0, 0, 0, 0, nullptr, true, false},
        {CFGKIND_VIEW, 100, 0, 0, 0, 0, nullptr, true, false},
        {CFGKIND_THEME, 0, 0, 0, 0, 0, nullptr, true, false},
        {CFGKIND_COLOR, 100, 0, 0, 1, 1, "<USE><COL><OP>", true, false},
        {CFGKIND_SORT, 0, 0, 1, 0, 1, "<USE><FINDH>", false, true},
        {CFGKIND_SEARCH, 0, 0, 0, 0, 2, "<ANDOR><FIND>", false, true},
        {CFGKIND_TEMPLATE, 0, 0, 1, 0, 0, nullptr, false, false},
        {CFGKIND_HOLIDAY, 0, 1, 0, 0, 0, nullptr, false, false},
        {CFGKIND_EMBEDDED, 100, 0, 0, 0, 0, nullptr, false, false},
    };
    for (const PROPS& p : props) {
        SCOPED_TRACE(p.kind);
        HTEXT set = cfg_set_open(p.kind);
        EXPECT_EQ(tobj_getint(set, CFGSET_KIND), intptr_t(p.kind));
        EXPECT_EQ(tobj_getint(set, CFGSET_VERSION), p.version);
        EXPECT_EQ(tobj_getint(set, CFGSET_WHOLE), p.whole);
        EXPECT_EQ(tobj_getint(set, CFGSET_NONE), p.none);
        EXPECT_EQ(tobj_getint(set, CFGSET_AUTO), p.autos);
        EXPECT_EQ(tobj_getint(set, CFGSET_SECTIONS), p.sections);
        const char* cols = tobj_getstr(set, CFGSET_COLUMNS);
        EXPECT_EQ(cols ? std::string(cols, strcspn(cols, "\r\n")) : "", p.columns ? p.columns : "");
        const char* items = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
        EXPECT_EQ(items && *items, p.items);
        if (items) {
            EXPECT_EQ(items, text_cstr(tobj_gettext(set, CFGSET_ITEMTEXT)));
        }
        EXPECT_EQ(tobj_getptr(set, CFGSET_DIALOG) != nullptr, p.dialog);
        text_free(set);
    }
    HTEXT sort = cfg_set_open(CFGKIND_SORT);
    EXPECT_EQ(u8(static_cast<const char*>(tobj_getptr(sort, CFGSET_DIALOG))),
              "USE\t使用する\tcheck\nFINDH\t条件\tfindh\nMODE\tモード\tchoice;str=0:移動先へ移動,TRASH:ごみ箱へ移動\n"
              "MBX\t移動先\tmbx\n");
    text_free(sort);
    HTEXT search = cfg_set_open(CFGKIND_SEARCH);
    std::string desc = u8(static_cast<const char*>(tobj_getptr(search, CFGSET_DIALOG)));
    EXPECT_EQ(std::count(desc.begin(), desc.end(), '\n'), 10);
    EXPECT_EQ(desc.rfind("FIND:\t検索\tstr;histid=SEARCH;help=hed:search:find\n", 0), 0u);
    text_free(search);
}

TEST_F(CfgSetTest, TheSetsMessages) {
    cfg_cache_off();
    HTEXT set = cfg_set_open(CFGKIND_SIGN);
    // The registry keeps a reference to each text until the set goes.
    HTEXT kept = text_new();
    EXPECT_EQ(tobj_query(set, CFGQ_REGISTER, reinterpret_cast<intptr_t>(kept)), 1);
    EXPECT_EQ(kept->refcount, 2);
    HTEXT reg = tobj_gettext(set, CFGQ_REGISTER);
    ASSERT_TRUE(reg);
    EXPECT_EQ(text_len(reg), 8);

    // A record added through the set is saved, and found by a request under its ID.
    RECID mine{1, 2, 3, 4};
    HTEXT rec = rec_new();
    rec_setmsgid(rec, nullptr, &mine);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "mine");
    EXPECT_EQ(tobj_query(set, CFGQ_ADDREC, reinterpret_cast<intptr_t>(rec)), 1);
    text_free(rec);
    EXPECT_NE(slurp(cfg / "idSIG.cfg").find("Subject: mine\r\n"), std::string::npos);
    HTEXT req = text_new();
    rec_setrecid(req, REC_HDR_MSGID, &mine);
    EXPECT_EQ(tobj_query(set, CFGQ_GETREC, reinterpret_cast<intptr_t>(req)), 1);
    EXPECT_EQ(subject(rec_gethtext(req, CFGQ_RESULT)), "mine");
    EXPECT_FALSE(rec_has(req, REC_HDR_MSGID));  // the request was cleared
    // Without an ID the request gets the standard record.
    text_clear(req);
    EXPECT_EQ(tobj_query(set, CFGQ_GETREC, reinterpret_cast<intptr_t>(req)), 1);
    EXPECT_EQ(subject(rec_gethtext(req, CFGQ_RESULT)), "標準");
    text_free(req);

    text_free(set);
    EXPECT_EQ(kept->refcount, 1);
    text_free(kept);
}

TEST_F(CfgSetTest, APrintSetRebuildsItsItems) {
    HTEXT set = cfg_set_open(CFGKIND_PRINT);
    const char* before = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
    ASSERT_TRUE(before && *before);
    std::string full = before;
    EXPECT_EQ(tobj_setint(set, CFGM_PRINTITEMS, 1), 1);
    const char* after = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS));
    ASSERT_TRUE(after);
    EXPECT_EQ(full.rfind(after, 0), 0u);  // a head of the full items (the cut drops a tail)
    EXPECT_EQ(tobj_getint(set, CFGM_PRINTITEMS), 1);
    text_free(set);
}

TEST_F(CfgSetTest, MailFoldersChooseTheirTemplates) {
    cfg_cache_off();
    RECID reply{2004434721u, 293546887u, 305893902u, 319000934u}, gone{5, 6, 7, 8}, null{};
    // A base folder, marked by "mbx.cfg", keeps its own template file.
    fs::path base = root / "mail";
    fs::path folder = base / "inbox.mbx";
    put(base / "mbx.cfg", "Subject: base\r\n\r\nBASE: 1\r\n");
    put(folder / "mbx.cfg", "Subject: inbox\r\n\r\nTPNEW: " + recid(null) + "\r\nTPRES: " + recid(reply) +
                                "\r\nTPFW: " + recid(gone) + "\r\n");
    struct CASE {
        uint32_t key;
        const char* subject;
    } cases[] = {{CFGTPL_KEY2, "なし"}, {CFGTPL_KEY3, "返信"}, {CFGTPL_KEY1, "標準"}, {CFGTPL_KEY4, "なし"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        HTEXT rec = cfg_folder_rec(folder.c_str(), c.key, 0);
        EXPECT_EQ(subject(rec), c.subject);
        text_free(rec);
    }
    EXPECT_TRUE(fs::exists(base / "_iTEMPL.mbf"));
    EXPECT_FALSE(fs::exists(cfg / "idTEMPL.cfg"));

    // The same through a set's message, the bound path being the folder.
    HTEXT set = cfg_set_open(CFGKIND_TEMPLATE);
    cfg_set_path(set, folder.c_str());
    HTEXT req = text_new();
    rec_setint(req, CFGSET_KIND, CFGTPL_KEY3);
    EXPECT_EQ(tobj_query(set, CFGQ_FOLDERREC, reinterpret_cast<intptr_t>(req)), 1);
    EXPECT_EQ(subject(req), "返信");
    text_free(req);
    text_free(set);
}

TEST_F(CfgSetTest, FolderRecordsNeverBindTheSharedSet) {
    HTEXT shared = cfg_set_open(CFGKIND_TEMPLATE);
    fs::path base = root / "mail";
    put(base / "mbx.cfg", "Subject: base\r\n\r\nBASE: 1\r\n");
    HTEXT rec = cfg_folder_rec(base.c_str(), CFGTPL_KEY1, 1);
    EXPECT_TRUE(rec);  // whole-file on request: the whole list
    text_free(rec);
    EXPECT_EQ(tobj_getstr(shared, CFGSET_PATH), nullptr);
    EXPECT_EQ(tobj_getint(shared, CFGSET_WHOLE), 0);
    text_free(shared);
}

TEST_F(CfgSetTest, TheStartupCacheSharesSetsUntilItIsOff) {
    HTEXT a = cfg_set_open(CFGKIND_SIGN), b = cfg_set_open(CFGKIND_SIGN);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cfg_set_records(a, 0), cfg_set_records(b, 0));
    text_free(a);
    text_free(b);

    cfg_cache_off();
    a = cfg_set_open(CFGKIND_SIGN);
    b = cfg_set_open(CFGKIND_SIGN);
    EXPECT_NE(a, b);
    ASSERT_TRUE(cfg_set_records(a, 0));
    RECID mine{1, 2, 3, 4};
    HTEXT rec = rec_new();
    rec_setmsgid(rec, nullptr, &mine);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, "mine");
    EXPECT_EQ(cfg_set_add_record(b, rec), 1);
    text_free(rec);
    // A set loaded before keeps its own list; a new one sees the saved record.
    EXPECT_EQ(cfg_rec_get(a, &mine, CFGGET_NOSTD), nullptr);
    HTEXT c = cfg_set_open(CFGKIND_SIGN);
    rec = cfg_rec_get(c, &mine, CFGGET_NOSTD);
    EXPECT_EQ(subject(rec), "mine");
    text_free(rec);
    text_free(c);
    text_free(b);
    text_free(a);
}

}  // namespace

namespace {

// The files named "<name>.bak-YYYYMMDD-HHMMSS" beside the settings file.
std::vector<fs::path> copies_of(const fs::path& file) {
    std::vector<fs::path> v;
    const std::string stem = file.filename().string() + ".bak-";
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
        std::string n = e.path().filename().string();
        if (n.rfind(stem, 0) == 0 && n.size() >= stem.size() + 15 && n[stem.size() + 8] == '-') v.push_back(e.path());
    }
    return v;
}

// A versioned file whose header was damaged keeps the user's records; it is not taken for
// an older version and cleared.
TEST_F(CfgSetTest, ADamagedHeaderKeepsTheUsersRecords) {
    cfg_cache_off();
    const RECID mine[3] = {{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2, 3, 6}};
    std::vector<std::string> recs;
    for (const RECID& id : mine) recs.push_back(record(id, "Subject: mine\r\n", "WIDTH: 80\r\n"));
    const std::string good = settings_file(CFGKIND_VIEW, 100, recs);
    const size_t body = good.find(REC_MARKER);
    ASSERT_NE(body, std::string::npos);
    std::string versionless = good;
    versionless.replace(versionless.find("Cfgver:"), 7, "Cfgvxr:");
    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"an empty line on top", "\r\n" + good},
        {"two empty lines on top", "\r\n\n" + good},
        {"a byte-order mark", "\xEF\xBB\xBF" + good},
        {"NUL bytes in the header", std::string("\0\0\0\0", 4) + good},
        {"a damaged version field name", versionless},
        {"a lost header block", good.substr(body)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win_trace_clear();
        put(cfg / "idVIEW.cfg", c.data);
        HTEXT set = cfg_set_open(CFGKIND_VIEW);
        HTEXT list = cfg_set_records(set, 0);
        ASSERT_TRUE(list);
        for (const RECID& id : mine) {
            HTEXT r = cfg_rec_get(set, &id, CFGGET_NOSTD);
            EXPECT_EQ(subject(r), "mine") << recid(id);
            text_free(r);
        }
        EXPECT_EQ(u8(win_trace_contents()).find("初期化"), std::string::npos) << u8(win_trace_contents());
        text_free(set);
        // Read afresh from the disk the records are still there.
        set = cfg_set_open(CFGKIND_VIEW);
        HTEXT r = cfg_rec_get(set, &mine[2], CFGGET_NOSTD);
        EXPECT_EQ(subject(r), "mine");
        text_free(r);
        text_free(set);
        EXPECT_TRUE(copies_of(cfg / "idVIEW.cfg").empty());
    }
}

// A file that is cleared for its older version is copied aside first, and the notice says where.
TEST_F(CfgSetTest, AClearedFileIsCopiedAsideFirst) {
    cfg_cache_off();
    RECID mine{1, 2, 3, 4};
    for (uint32_t kind : {uint32_t(CFGKIND_VIEW), uint32_t(CFGKIND_FILE), uint32_t(CFGKIND_PARA), uint32_t(CFGKIND_COLOR)}) {
        const KIND* k = nullptr;
        for (const KIND& x : kinds())
            if (x.kind == kind) k = &x;
        ASSERT_TRUE(k);
        SCOPED_TRACE(k->file);
        win_trace_clear();
        const fs::path file = cfg / k->file;
        const std::string old = settings_file(kind, 99, {record(mine, "Subject: mine\r\n", "WIDTH: 80\r\n")});
        put(file, old);
        HTEXT set = cfg_set_open(kind);
        ASSERT_TRUE(cfg_set_records(set, 0));
        text_free(set);
        std::vector<fs::path> copies = copies_of(file);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(slurp(copies[0]), old);
        std::string trace = u8(win_trace_contents());
        EXPECT_NE(trace.find(k->title + std::string("設定を初期化しました。")), std::string::npos) << trace;
        EXPECT_NE(trace.find(copies[0].filename().string()), std::string::npos) << trace;
        fs::remove(copies[0]);
    }
}

}  // namespace

namespace {

// Two editor processes add records to one kind at once: every add that answered 1 is in the
// file afterwards, and an add that could not be saved says so.
TEST_F(CfgSetTest, TwoProcessesAddingToOneKindLoseNothing) {
    cfg_cache_off();
    HTEXT first = cfg_set_open(CFGKIND_SIGN);
    ASSERT_TRUE(cfg_set_records(first, 0));  // the file with its standard record
    text_free(first);
    constexpr int ADDS = 1000;
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (uint32_t who = 1; who <= 2; who++) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(p[0]);
            // Each add on a set of its own, as two editors would; one byte per add: its answer.
            std::string answers;
            for (int i = 0; i < ADDS; i++) {
                HTEXT set = cfg_set_open(CFGKIND_SIGN);
                RECID id{7, who, uint32_t(i), CFGKIND_SIGN};
                HTEXT rec = cfg_rec_make(&id, "x");
                answers += char('0' + cfg_set_add_record(set, rec));
                text_free(rec);
                text_free(set);
            }
            ssize_t n = write(p[1], answers.data(), answers.size());
            _exit(n == ssize_t(answers.size()) ? 0 : 1);
        }
        close(p[1]);
        children.push_back({pid, p[0]});
    }
    std::vector<std::string> answers;
    for (const Child& c : children) {
        std::string a;
        char buf[4096];
        for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;) a.append(buf, size_t(n));
        close(c.fd);
        int status = 0;
        ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(a.size(), size_t(ADDS));
        answers.push_back(a);
    }
    HTEXT set = cfg_set_open(CFGKIND_SIGN);
    HTEXT list = cfg_set_records(set, 0);
    ASSERT_TRUE(list);
    int saved = 0, lost = 0;
    for (uint32_t who = 1; who <= 2; who++)
        for (int i = 0; i < ADDS; i++) {
            if (answers[who - 1][size_t(i)] != '1') continue;
            saved++;
            RECID id{7, who, uint32_t(i), CFGKIND_SIGN};
            if (!has_record_in(list, id)) lost++;
        }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(saved, 2 * ADDS) << "adds that answered 0";
    text_free(set);
}

// Two sets of one kind in one process: neither one's list blocks the other's saves, and each
// add keeps what the other added.
TEST_F(CfgSetTest, TwoSetsOfOneKindSaveInTurn) {
    cfg_cache_off();
    HTEXT a = cfg_set_open(CFGKIND_SIGN), b = cfg_set_open(CFGKIND_SIGN);
    ASSERT_TRUE(cfg_set_records(a, CFGREC_KEEPOPEN));
    ASSERT_TRUE(cfg_set_records(b, CFGREC_KEEPOPEN));
    std::vector<RECID> ids;
    for (uint32_t i = 0; i < 6; i++) {
        RECID id{8, i, 0, CFGKIND_SIGN};
        ids.push_back(id);
        HTEXT rec = cfg_rec_make(&id, "x");
        EXPECT_EQ(cfg_set_add_record(i % 2 ? b : a, rec), 1) << i;
        text_free(rec);
    }
    EXPECT_EQ(win_trace_contents(), "");
    HTEXT list = cfg_set_records(a, CFGREC_RELOAD);
    ASSERT_TRUE(list);
    for (const RECID& id : ids) EXPECT_TRUE(has_record_in(list, id)) << recid(id);
    text_free(a);
    text_free(b);

    // A save that fails says so and answers 0.
    fs::remove(cfg / "idSIG.cfg");
    fs::create_directories(cfg / "idSIG.cfg");
    a = cfg_set_open(CFGKIND_SIGN);
    RECID id{9, 9, 9, CFGKIND_SIGN};
    HTEXT rec = cfg_rec_make(&id, "x");
    EXPECT_EQ(cfg_set_add_record(a, rec), 0);
    EXPECT_NE(u8(win_trace_contents()).find("署名設定を保存できませんでした。"), std::string::npos)
        << u8(win_trace_contents());
    text_free(rec);
    text_free(a);
}

}  // namespace
