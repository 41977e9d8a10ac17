// Writes the binary seed corpora of the fuzz targets (archives, packed blocks, protected
// documents, p-code modules, auto-save messages, log and history files) with the system's
// own writers, so that every seed is a real input. Built on demand (target fuzz_seedgen);
// run as: fuzz_seedgen tests/fuzz/corpus
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/code.h"
#include "base/codeconv.h"
#include "base/mem.h"
#include "fuzzcommon.h"
#include "html/deflate.h"
#include "text/lz.h"
#include "html/zip.h"
#include "macro/pcmod.h"
#include "mail/mbx.h"
#include "text/rec.h"
#include "markup/syndef.h"
#include "settings/cfgset.h"
#include "settings/prefs.h"
#include "tests/macro/pcasm.h"
#include "text/bk.h"
#include "text/load.h"
#include "text/save.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "text/tobjlog.h"
#include "text/undo.h"
#include "ui/autosave.h"

namespace fs = std::filesystem;

namespace {

fs::path out;

void put(const std::string& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / dir);
    std::ofstream(out / dir / name, std::ios::binary) << bytes;
}
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
std::string take(HTEXT t) {
    std::string s = t ? fuzz::content(t) : std::string();
    text_free(t);
    return s;
}

// 日本語の文です。 in the internal code, a few lines of it.
std::string japanese(int lines) {
    std::string s;
    for (int i = 0; i < lines; i++) s += "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x82\xC5\x82\xB7\x81\x42 line " + std::to_string(i) + "\r\n";
    return s;
}

const char* const FULL = R"(
func main 1 desc "the main function"
entry 0 8
data+ words
8[*]
1[*]          # through the relocated data word: the string
data+ words
k16 8
+
8[*]
code+ main
-             # 0: the code word points at main
+
base 16
8[*]
k16 3
%
;
switch T
jmp D
C1:
k16 100
+
D:
;
ret 0
func cmd 1 cmd
entry 0 8
k16 7
;
ret 0
.data
words:
q data:str
q code:main
q bss:b
str:
s "A"
T:
case 1 C1
endcase
.code
bss b 16
prop 34038581 "a test"
)";

void zips() {
    HTEXT zip = zip_new();
    std::string j = japanese(30);
    zip_add_entry(zip, nullptr, j.c_str(), "docs/a.txt", nullptr);
    zip_add_entry(zip, nullptr, "<?xml version=\"1.0\"?><a><b x=\"1\">t</b></a>", "content.xml", nullptr);
    zip_add_entry(zip, nullptr, "short", "s.txt", nullptr);
    std::string walked = fuzz::content(zip);
    zip_write_directory(zip);
    put("zip", "directory", std::string(1, '\0') + fuzz::content(zip));
    put("zip", "walked", std::string(1, '\2') + walked);
    text_free(zip);
    HTEXT bk = zip_new();
    HTEXT c = text_newstr(j.c_str());
    tobj_setstr(c, TP_FILENAME, "memo.txt");
    zip_add_member(bk, c, c, 1);
    zip_add_member(bk, c, c, 1);
    put("zip", "backup", std::string(1, '\1') + fuzz::content(bk));
    text_free(c);
    text_free(bk);
}

void packed() {
    std::string j = japanese(40);
    int64_t n = 0;
    char* b = lz_pack(j.data(), static_cast<int64_t>(j.size()), &n, nullptr);
    put("lz", "plain", std::string(b, static_cast<size_t>(n)));
    mem_free(b);
    uint32_t w[2];
    lz_password_words("secret", w);
    b = lz_pack(j.data(), static_cast<int64_t>(j.size()), &n, w);
    put("lz", "keyed", std::string(b, static_cast<size_t>(n)));
    mem_free(b);
    HTEXT t = text_newstr(("text-header: 1.00\tPASSWD: 1\r\n\r\n" + j).c_str());
    t->password = strdup("secret");
    put("lz", "protected", take(tobj_encode(t, nullptr)));
    text_free(t);

    HTEXT obj = deflate_new();
    put("deflate", "japanese", take(deflate_bytes(obj, j.data(), static_cast<int64_t>(j.size()))));
    put("deflate", "short", take(deflate_bytes(obj, "abcabcabc", 9)));
    text_free(obj);
}

// A document with saves and an auto-save: its backup archive.
void backups() {
    fs::path docs = fs::path(fuzz::root()) / "docs";
    fs::create_directories(docs);
    fs::path file = docs / "memo.txt";
    std::ofstream(file, std::ios::binary) << "first line\r\nsecond line\r\n";
    pf::headless()->advance(1000);
    HTEXT doc = text_newbigdoc();
    text_loadfile(doc, file.c_str(), TL_TRACKTIME);
    doc->modified = 0;
    undo_new(doc);
    doc->savemsgs = 1;
    bk_beginspan(doc);
    bk_start(doc);
    for (int i = 0; i < 3; i++) {
        for (char ch : std::string("v") + std::to_string(i)) {
            undo_group(doc, 0);
            text_setcur(doc, text_len(doc));
            text_insert(doc, &ch, TI_BYTES | 1);
            undo_group(doc, 1);
        }
        pf::headless()->advance(1000);
        text_save(doc);
    }
    undo_group(doc, 0);
    text_setcur(doc, 0);
    text_insert(doc, "tail", TI_BYTES | 4);
    undo_group(doc, 1);
    pf::headless()->advance(200);
    bk_autosave(doc);
    HTEXT f = bk_folder(doc, nullptr);
    std::string dir = take(f);
    put("bk", "memo", slurp(fs::path(dir) / "memo.txt.bk"));
    bk_endspan(doc);
    text_free(doc);
}

// The auto-save mailbox's message after two stores.
void autosaves() {
    cfg_prefs.asave = 1;
    fs::path docs = fs::path(fuzz::root()) / "docs";
    fs::create_directories(docs);
    std::ofstream(docs / "a.txt", std::ios::binary) << japanese(3);
    HTEXT doc = text_newdoc();
    text_loadfile(doc, (docs / "a.txt").c_str(), 0);
    doc->code = CODE_SJIS;
    HTEXT rec = autosave_new(doc);
    for (int i = 0; i < 2; i++) {
        text_setcur(doc, text_len(doc));
        text_insert(doc, "more\r\n", TI_BYTES | 6);
        doc->modified = 1;
        autosave_store(rec, doc, ASE_CHANGE);
        pf::headless()->advance(11000);
        autosave_store(rec, doc, ASE_TICK);
    }
    HTEXT mbx = autosave_open_mbx();
    for (int64_t i = 0; mbx && i < mbx_line_count(mbx); i++)
        put("mbx", "message" + std::to_string(i), slurp(take(mbx_entry_file(mbx, mbx_line_at(mbx, i).c_str()))));
    text_free(mbx);
    text_free(rec);
    text_free(doc);
}

void modules() {
    std::string p = fuzz::root() + "/full.yxp";
    std::string err;
    if (pcasm_save(FULL, p, &err)) put("pcmod", "full", slurp(p));
    else fprintf(stderr, "seedgen: %s\n", err.c_str());
    if (pcasm_save("func main 0\nentry 0 8\nk16 7\n;\nret 0\n", p, &err)) put("pcmod", "small", slurp(p));
    // Link records of an API function and of an imported module's functions.
    const char* linked = "api tl 35\nimport \"B.yxc\"\nextern f1 1\nextern f2 1\nfunc main 1\nentry 0 8\n"
                         "refer f1\nk16 4\ncall 8\ndelarg 8\nrefer f2\nk16 2\ncall 8\ndelarg 8\n+\n;\nret 0\n"
                         ".data\nd:\nq sym:tl\nq data:d\n";
    if (pcasm_save(linked, p, &err)) put("pcmod", "linked", slurp(p));
    else fprintf(stderr, "seedgen: %s\n", err.c_str());
}

void logs() {
    HTEXT log = tobj_newlog(LOG_CLIPBOARD);
    HTEXT src = text_newstr(japanese(2).c_str());
    tobj_log_append(log, src, 0, text_len(src), 748441);
    tobj_log_append(log, src, 3, 9, 3156);
    text_free(src);
    text_free(log);
    put("logs", "clip", std::string(1, '\0') + slurp(fuzz::cfgdir() + "idCLIP.log"));
    put("logs", "hist", std::string(1, '\1') + "/docs/a.txt\r\n/docs/b.txt\t12\r\nqkcfg://x.txt\r\n");
}

// The factory files of the settings kinds the settings target picks by its first byte.
void settings() {
    const uint32_t kinds[] = {CFGKIND_FILE, CFGKIND_VIEW, CFGKIND_COLOR, CFGKIND_PARA, CFGKIND_ENV, CFGKIND_SEARCH,
                              CFGKIND_HOLIDAY, CFGKIND_TEMPLATE, CFGKIND_ADDRESS, CFGKIND_THEME};
    const char* files[] = {"idTAGS.cfg", "idVIEW.cfg", "idCOLOR.cfg", "idFONHED.cfg", "idTHEME.cfg", "idFFINDH.cfg",
                           "idHOLIDY.cfg", "idTEMPL.cfg", "idADRBK.cfg", "idTHECOL.cfg"};
    for (int i = 0; i < 10; i++) {
        HTEXT set = cfg_set_open(kinds[i]);
        cfg_set_records(set, 0);
        text_free(set);
        std::string f = slurp(fuzz::cfgdir() + files[i]);
        if (f.size() > 12000) f.resize(12000);
        if (!f.empty()) put("settings", files[i], std::string(1, char(i)) + f);
    }
}

// The factory colour-rule records: the standard set and the built-in languages.
void colours() {
    HTEXT list = text_new();
    syn_factory_sets(nullptr, list);
    text_setcur(list, 0);
    for (int n = 0; n < 8; n++) {
        HTEXT rec = rec_readnext(list);
        if (!rec) break;
        std::string r = take(rec);
        if (r.size() > 8000) r.resize(8000);
        put("colour", "set" + std::to_string(n), r);
    }
    text_free(list);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seedgen CORPUSDIR\n");
        return 2;
    }
    out = argv[1];
    fuzz::start();
    fuzz::cfgdir();
    zips();
    packed();
    backups();
    autosaves();
    modules();
    logs();
    settings();
    colours();
    return 0;
}
