// The configuration folder and its files, the start-up cache, the system record, base
// folders and folder references, and the save backups that read the system record.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "settings/settingsfixture.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t SYSTEM = 1191760321, VIEW = 1038299;

std::string take(HTEXT t) {
    std::string s = t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string("(null)");
    text_free(t);
    return s;
}

// The field form of a value: up to its line end.
std::string field(const char* p) { return p ? std::string(p, strcspn(p, "\t\r\n")) : std::string("(null)"); }

class CfgTest : public TempConfigTest {
protected:
    void SetUp() override {
        TempConfigTest::SetUp();
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
    }
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        TempConfigTest::TearDown();
    }
    std::string put(const fs::path& p, const std::string& data) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
        return p.string();
    }
    fs::path sysfile() const { return cfg / "idSYSTEM.sys"; }
    // A mail folder settings record naming the folder by the identifier.
    void folder_with_id(const fs::path& p, const RECID& id) {
        char buf[REC_IDFORMLEN];
        put(p / "mbx.cfg", std::string("Message-Id: ") + rec_idformat(&id, buf) + "\r\nSubject: f\r\n");
    }
};

TEST_F(CfgTest, FileNamesAreBuiltPerKind) {
    const std::string dir = cfg.string();
    struct Case {
        uint32_t id, kind;
        const char* name;
    } cases[] = {
        {SYSTEM, CFGFILE_SYS, "idSYSTEM.sys"}, {VIEW, CFGFILE_CFG, "idVIEW.cfg"}, {572240, CFGFILE_LST, "idLIST.lst"},
        {385616, CFGFILE_HST, "idHIST.hst"},    {16099, CFGFILE_LOG, "idLOG.log"}, {VIEW, 99, "idVIEW"},
        {0x85741075u, CFGFILE_CFG, "id_A.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(take(cfg_make_path(c.id, c.kind, 0)), dir + c.name);
        EXPECT_EQ(take(cfg_make_path(c.id, c.kind, 1)), dir + c.name);  // one folder for every location
        EXPECT_EQ(take(cfg_file_path(c.id, c.kind)), dir + c.name);
    }
    // Equal but distinct texts; the folder is its owner's alone.
    HTEXT a = cfg_folder(0), b = cfg_folder_current();
    EXPECT_NE(a, b);
    EXPECT_EQ(take(a), take(b));
    EXPECT_EQ(dir.back(), '/');
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CfgTest, LogsReadFromTheConfigurationFolder) {
    HTEXT t = cfg_read_log(12345);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text_len(t), 0);
    text_free(t);
    char name[16];
    put(cfg / (std::string("id") + id_name(12345, name) + ".log"), "line\r\n");
    EXPECT_EQ(take(cfg_read_log(12345)), "line\r\n");
}

TEST_F(CfgTest, TheSystemRecordIsReadFromItsFile) {
    put(sysfile(), "\r\nBACKUP: 5\r\nBAKDIR: /somewhere\r\nKIND: UTF\r\n");
    HTEXT rec = cfg_sys_record();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->ltheadids);  // read field-indexed
    EXPECT_NE(rec->linetab, nullptr);
    EXPECT_EQ(rec_getint(rec, CFG_SYS_BACKUP), 5);
    text_free(rec);
    EXPECT_EQ(cfg_sys_int(CFG_SYS_BACKUP), 5);
    EXPECT_EQ(cfg_sys_int(id_pack("KIND")), int32_t(id_pack("UTF")));  // a word reads as its identifier
    EXPECT_EQ(cfg_sys_int(id_pack("NONE")), 0);
    EXPECT_EQ(cfg_sys_backupmode(), 5u);
}

TEST_F(CfgTest, AMissingSystemRecordIsEmptyAndSavesToItsFile) {
    HTEXT rec = cfg_sys_record();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(text_len(rec), 0);
    EXPECT_FALSE(fs::exists(sysfile()));
    rec_setint(rec, 201939536, 3);
    text_free(rec);
    cfg_cache_flush();  // saves the changed record
    EXPECT_EQ(slurp(sysfile()), "\r\nCLHIST: 3\r\n");
    cfg_sys_set_bkfolder("bak");
    cfg_sys_set_backupmode(0x15);  // four bits only
    EXPECT_EQ(slurp(sysfile()), "\r\nCLHIST: 3\r\nBAKDIR: bak\r\nBACKUP: 5\r\n");
}

// A system record file that is there but cannot be read (too large to load) is kept.
TEST_F(CfgTest, AnUnreadableSystemRecordIsNotWrittenOver) {
    put(sysfile(), "\r\nBACKUP: 5\r\n");
    fs::resize_file(sysfile(), uintmax_t(3) << 30);  // sparse
    HTEXT rec = cfg_sys_record();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(text_len(rec), 0);
    rec_setint(rec, 201939536, 3);
    EXPECT_EQ(text_save(rec), 0);
    text_free(rec);
    cfg_cache_flush();
    EXPECT_EQ(fs::file_size(sysfile()), uintmax_t(3) << 30);
    fs::remove(sysfile());
}

// Junk before the fields of the system record is read past and cut at the next save; a record
// that still cannot be read is copied aside, with a notice, before it starts anew.
TEST_F(CfgTest, ADamagedSystemRecordKeepsTheUsersValuesOrACopy) {
    cfg_cache_off();
    const std::string fields = "BACKUP: 5\r\nCLHIST: 3\r\n";
    const std::pair<const char*, std::string> readable[] = {
        {"a byte-order mark", "\xEF\xBB\xBF\r\n" + fields},
        {"an empty line more", "\r\n\r\n" + fields},
        {"a mark and empty lines", "\xEF\xBB\xBF\r\n\n\r\n" + fields},
        {"NUL bytes", std::string("\0\0\r\n", 4) + fields},
        {"no empty line", fields},
    };
    for (const auto& [what, data] : readable) {
        SCOPED_TRACE(what);
        win_trace_clear();
        put(sysfile(), data);
        HTEXT rec = cfg_sys_record();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec_getint(rec, CFG_SYS_BACKUP), 5);
        rec_setint(rec, 201939536, 4);
        EXPECT_EQ(text_save(rec), 1);
        text_free(rec);
        EXPECT_EQ(slurp(sysfile()), "\r\nBACKUP: 5\r\nCLHIST: 4\r\n");
        EXPECT_EQ(win_trace_contents(), "");
    }
    // The proper form is left as it is.
    put(sysfile(), "\r\n" + fields);
    HTEXT rec = cfg_sys_record();
    EXPECT_EQ(rec->modified, 0u);
    text_free(rec);

    win_trace_clear();
    const std::string junk = "\x01\x02 not a record\r\nat all\r\n";
    put(sysfile(), junk);
    rec = cfg_sys_record();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(text_len(rec), 0);
    rec_setint(rec, 201939536, 3);
    EXPECT_EQ(text_save(rec), 1);
    text_free(rec);
    EXPECT_EQ(slurp(sysfile()), "\r\nCLHIST: 3\r\n");
    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(cfg))
        if (e.path().filename().string().rfind("idSYSTEM.sys.bak-", 0) == 0) copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(slurp(copies[0]), junk);
    EXPECT_NE(win_trace_contents().find(copies[0].filename().string()), std::string::npos) << win_trace_contents();
}

TEST_F(CfgTest, TheCacheSharesUntilStartUpEndsThenEveryReaderLoadsAfresh) {
    put(sysfile(), "\r\nTIPHLP: 1\r\n");
    HTEXT a = cfg_sys_record(), b = cfg_sys_record();
    EXPECT_EQ(a, b);
    HTEXT obj = text_new();
    cfg_cache_put(VIEW, obj);
    HTEXT got = cfg_cache_get(VIEW);
    EXPECT_EQ(got, obj);
    text_free(got);
    EXPECT_EQ(cfg_cache_get(12345), nullptr);
    // Changed while cached: the end of start-up saves it.
    rec_setint(a, 1225197376, 2);
    text_free(a);
    text_free(b);
    cfg_cache_off();
    EXPECT_EQ(slurp(sysfile()), "\r\nTIPHLP: 2\r\n");
    EXPECT_EQ(cfg_cache_get(VIEW), nullptr);
    EXPECT_EQ(cfg_cache_get(SYSTEM), nullptr);
    cfg_cache_put(VIEW, obj);
    EXPECT_EQ(cfg_cache_get(VIEW), nullptr);
    EXPECT_EQ(obj->refcount, 1);  // the cache let go and kept nothing
    text_free(obj);
    // Now each holder has its own copy, and the last saved value is what the next one reads.
    a = cfg_sys_record();
    b = cfg_sys_record();
    EXPECT_NE(a, b);
    rec_setint(a, 1225197376, 7);
    ASSERT_EQ(text_save(a), 1);
    EXPECT_EQ(rec_getint(b, 1225197376), 2);
    EXPECT_EQ(cfg_sys_int(1225197376), 7);
    text_free(a);
    text_free(b);
    cfg_sys_set_backupmode(2);
    EXPECT_EQ(cfg_sys_backupmode(), 2u);
}

TEST_F(CfgTest, SystemFoldersAreMadeOrRefused) {
    put(root / "file", "x");
    fs::create_directories(root / "there");
    HTEXT rec = cfg_sys_record();
    rec_settext(rec, 11, (root / "there/").string().c_str());
    rec_settext(rec, 12, (root / "file").string().c_str());
    rec_settext(rec, 13, (root / "new/deep").string().c_str());
    text_free(rec);
    EXPECT_EQ(take(cfg_sys_folder(11)), (root / "there").string());
    EXPECT_EQ(cfg_sys_folder(12), nullptr);
    EXPECT_EQ(take(cfg_sys_folder(13)), (root / "new/deep").string());
    EXPECT_TRUE(fs::is_directory(root / "new/deep"));
    EXPECT_EQ(cfg_sys_folder(14), nullptr);
}

TEST_F(CfgTest, TheDocumentFolderComesFromTheSystemRecord) {
    EXPECT_EQ(cfg_doc_folder_get(), nullptr);
    EXPECT_EQ(take(cfg_doc_folder()), (root / "home/Documents").string());
    HTEXT rec = cfg_sys_record();
    rec_settext(rec, CFG_SYS_DOCFOLDER, "/docs");
    text_free(rec);
    EXPECT_EQ(take(cfg_doc_folder_get()), "/docs");
    EXPECT_EQ(take(cfg_doc_folder()), "/docs");
}

TEST_F(CfgTest, BaseFoldersAreMarkedByTheirMailFolderSettings) {
    put(root / "mail/mbx.cfg", "Subject: mail\r\n\r\nBASE: 1\r\n");
    put(root / "mail/a/mbx.cfg", "Subject: a\r\n\r\nBASE: 0\r\n");  // not a base
    std::string doc = put(root / "mail/a/b/c/doc.txt", "text");
    std::string mail = (root / "mail").string(), cfgdir = cfg.string();
    HTEXT set = text_new();
    struct Case {
        std::string bound, file;
    } cases[] = {
        {doc, mail + "/_iVIEW.mbf"},
        {mail, mail + "/_iVIEW.mbf"},
        {mail + "/", mail + "/_iVIEW.mbf"},
        {(root / "elsewhere/doc.txt").string(), cfgdir + "_iVIEW.mbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        ASSERT_EQ(cfg_set_path(set, c.bound.c_str()), 1);
        EXPECT_EQ(field(cfg_rec_boundpath(set)), c.bound);
        EXPECT_EQ(take(cfg_base_file(set, VIEW)), c.file);
        std::string folder = c.file.substr(0, c.file.rfind('/'));
        EXPECT_EQ(take(cfg_base_folder(c.bound.c_str())), folder);
    }
    text_free(set);
    // Unbound: the configuration folder.
    HTEXT unbound = text_new();
    EXPECT_EQ(cfg_rec_boundpath(unbound), nullptr);
    EXPECT_EQ(take(cfg_base_file(unbound, 95297)), cfgdir + "_iBASE.mbf");
    // A record names its path in its header.
    rec_sethdrtext(unbound, CFG_KEY_BOUNDPATH, "/rec/path");
    EXPECT_EQ(field(cfg_rec_boundpath(unbound)), "/rec/path");
    text_free(unbound);
}

TEST_F(CfgTest, FolderReferencesResolveByPathOrBySearch) {
    const RECID in{1, 2, 3, 4}, deep{5, 6, 7, 8}, hidden{9, 9, 9, 9}, out{4, 3, 2, 1};
    fs::path base = root / "mail";
    folder_with_id(base / "in.mbx", in);
    folder_with_id(base / "x.mbx/deep.mbx", deep);
    folder_with_id(base / "plain/hidden.mbx", hidden);  // below a folder that is no mailbox
    folder_with_id(root / "out.mbx", out);
    folder_with_id(root / "copy.mbx", in);  // carries the identifier, but lies outside the base
    auto ref = [](const RECID& id, const fs::path& p) {
        char buf[REC_IDFORMLEN];
        return std::string(rec_idformat(&id, buf)) + "  \"" + p.string() + "\"";
    };
    const std::string inpath = (base / "in.mbx").string(), deeppath = (base / "x.mbx/deep.mbx").string();
    struct Case {
        const char* what;
        std::string ref;
        int flags;
        std::string result;
    } cases[] = {
        {"by its path", ref(in, base / "in.mbx"), 0, inpath},
        {"by its path, no search", ref(in, base / "in.mbx"), CFG_REF_NOSEARCH, inpath},
        {"path skipped, then searched", ref(in, base / "in.mbx"), CFG_REF_NOPATH, inpath},
        {"path skipped, no search", ref(in, base / "in.mbx"), CFG_REF_NOPATH | CFG_REF_NOSEARCH, "(null)"},
        {"the path names another folder", ref(deep, base / "in.mbx"), 0, deeppath},
        {"the path names another folder, no search", ref(deep, base / "in.mbx"), CFG_REF_NOSEARCH, "(null)"},
        {"a path outside the base is searched for", ref(in, root / "copy.mbx"), 0, inpath},
        {"only inside mailboxes", ref(hidden, base / "nowhere"), 0, "(null)"},
        {"not below the base", ref(out, root / "out.mbx"), 0, "(null)"},
        {"only the identifier", ref(deep, "").substr(0, ref(deep, "").find(' ')), 0, deeppath},
        {"no identifier", "\"" + inpath + "\"", 0, "(null)"},
        {"a null identifier", "<0-0-0-0> \"" + inpath + "\"", 0, "(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(take(cfg_resolve_folderref(base.string().c_str(), c.ref.c_str(), c.flags)), c.result) << c.ref;
    }
}

// End to end: the mode and the folder in the system record file, a document saved twice,
// and the dated backups of its old versions in that folder; with the start-up cache on and
// with it off.
TEST_F(CfgTest, SavesBackUpAsTheSystemRecordFileSays) {
    for (bool cacheoff : {false, true}) {
        SCOPED_TRACE(cacheoff);
        fs::path bk = root / (cacheoff ? "bk-off" : "bk-on");
        put(sysfile(), "\r\nBACKUP: 5\r\nBAKDIR: " + bk.string() + "\r\n");
        cfg_cleanup();
        if (cacheoff) cfg_cache_off();
        std::string path = put(root / "doc/a.txt", "version 1\r\n");
        HTEXT t = text_newbigdoc();
        ASSERT_EQ(text_loadfile(t, path.c_str(), TL_TRACKTIME), 1);
        t->savemsgs = 1;
        for (const char* next : {"version 2\r\n", "version 3\r\n"}) {
            text_rewind(t);
            text_delete(t, text_len(t));
            text_insert(t, next, 0);
            ASSERT_EQ(text_save(t), 1);
        }
        text_free(t);
        EXPECT_EQ(slurp(path), "version 3\r\n");
        std::set<std::string> kept;
        ASSERT_TRUE(fs::is_directory(bk));
        for (auto& e : fs::directory_iterator(bk)) {
            std::string name = e.path().filename().string();
            EXPECT_EQ(name.rfind("a_", 0), 0u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".txt") << name;
            kept.insert(slurp(e.path()));
        }
        EXPECT_EQ(kept, (std::set<std::string>{"version 1\r\n", "version 2\r\n"}));
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
    }
}

}  // namespace
