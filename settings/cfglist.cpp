#include "settings/cfglist.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "edit/viewstr.h"
#include "frame/apptarget.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "view/ovw.h"
#include "markup/styleview.h"
#include "settings/cfgedit.h"
#include "settings/cfgrules.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

constexpr char kOwn[] = "\x90\xEA\x97p\x90\xDD\x92\xE8";  // 専用設定
constexpr char kNone[] = "\x82\xC8\x82\xB5";  // なし
constexpr char kAuto[] = "\x8E\xA9\x93\xAE\x94\xBB\x95\xCA";  // 自動判別
constexpr char kStdMark[] = "[\x95W\x8F\x80] ";  // [標準] 
constexpr char kFile[] = "\x83t\x83@\x83" "C\x83\x8B";  // ファイル
constexpr char kListTitle[] = "\x90\xDD\x92\xE8\x82\xCC\x88\xEA\x97\x97";  // 設定の一覧
constexpr char kNewTitle[] = "\x90V\x8BK\x8D\xEC\x90\xAC";  // 新規作成
constexpr char kConvTitle[] = "\x95\xB6\x8F\x91\x83X\x83^\x83" "C\x83\x8B\x82\xCC\x95\xCF\x8A\xB7";  // 文書スタイルの変換
constexpr char kExtLabel[] = "10\t\x8Ag\x92\xA3\x8Eq(&E):\n";  // 10\t拡張子(&E):\n
constexpr char kRunRow[] = "OK(b)\t\x8E\xC0\x8Ds\nCLOSE\t\x95\xC2\x82\xB6\x82\xE9(&C)\nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";  // OK(b)\t実行\nCLOSE\t閉じる(&C)\nCANCEL\tキャンセル\n
constexpr char kCommands[] = "CONFIG\t\x95\xD2\x8FW(&S)...\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xCC\x93\xE0\x97" "e\x82\xF0\x95\xCF\x8DX\x82\xB7\x82\xE9\x90\xDD\x92\xE8\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\nNAME\t\x96\xBC\x91O\x82\xCC\x95\xCF\x8DX(&M)...\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xCC\x96\xBC\x91O\x82\xF0\x95\xCF\x8DX\x82\xB5\x82\xDC\x82\xB7\n--\nSAVEAS\t\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6(&A)...\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x82\xE0\x82\xC6\x82\xC9\x90V\x82\xB5\x82\xA2\x90\xDD\x92\xE8\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB7\nNEW\t&(icon 5)\x90V\x8BK\x8D\xEC\x90\xAC(&N)...\t\x90V\x82\xB5\x82\xA2\x90\xDD\x92\xE8\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB7\nDELETE\t\x8D\xED\x8F\x9C(&D)...\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\nUP\t\x81\xAA(&1)\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xCC\x95\\\x8E\xA6\x8F\x87\x82\xF0\x82P\x82\xC2\x8F\xE3\x82\xB0\x82\xDC\x82\xB7\nDOWN\t\x81\xAB(&2)\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xCC\x95\\\x8E\xA6\x8F\x87\x82\xF0\x82P\x82\xC2\x89\xBA\x82\xB0\x82\xDC\x82\xB7\nCOPY\t\x83R\x83s\x81[\t\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xC9\x83R\x83s\x81[\x82\xB5\x82\xDC\x82\xB7\nPASTE\t\x93\\\x82\xE8\x95t\x82\xAF\t\x83N\x83\x8A\x83" "b\x83v\x83{\x81[\x83h\x82\xCC\x83" "f\x81[\x83^\x82\xF0\x90V\x8BK\x82\xCC\x90\xDD\x92\xE8\x82\xC6\x82\xB5\x82\xC4\x93\\\x82\xE8\x95t\x82\xAF\x82\xDC\x82\xB7\n";  // CONFIG\t編集(&S)...\t一覧のカーソル位置の設定の内容を変更する設定ダイアログを表示します\nNAME\t名前の変更(&M)...\t一覧のカーソル位置の設定の名前を変更します\n--\nSAVEAS\t名前を付けて保存(&A)...\t一覧のカーソル位置の設定をもとに新しい設定を追加します\nNEW\t&(icon 5)新規作成(&N)...\t新しい設定を追加します\nDELETE\t削除(&D)...\t一覧のカーソル位置の設定を削除します\nUP\t↑(&1)\t一覧のカーソル位置の設定の表示順を１つ上げます\nDOWN\t↓(&2)\t一覧のカーソル位置の設定の表示順を１つ下げます\nCOPY\tコピー\t一覧のカーソル位置の設定をクリップボードにコピーします\nPASTE\t貼り付け\tクリップボードのデータを新規の設定として貼り付けます\n
constexpr char kSaveTo[] = "SAVETO\t\x8D\xA1\x82\xCC\x83" "e\x81[\x83}\x82\xF0\x92\xC7\x89\xC1(&T)...\n";  // SAVETO\t今のテーマを追加(&T)...\n
constexpr char kFileLines[] = "--\nOPEN\t\x8AJ\x82\xAD(&O) >>\t\x90\xDD\x92\xE8\x93\xE0\x97" "e\x82\xAA\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83" "e\x83L\x83X\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAB\x82\xDC\x82\xB7\nINIT\t\x8F\x89\x8A\xFA\x89\xBB...\t\x90\xDD\x92\xE8\x93\xE0\x97" "e\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x8D\xED\x8F\x9C\x82\xB5\x82\xC4\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB7\n";  // --\nOPEN\t開く(&O) >>\t設定内容が保存されているテキストファイルを開きます\nINIT\t初期化...\t設定内容をすべて削除して初期化します\n
constexpr char kRegfB[] = "\xCC\xA7\xB2\xD9\x82\xF0\x93o\x98^(&R)\t";  // ﾌｧｲﾙを登録(&R)\t
constexpr char kRegfC[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x93o\x98^\x82\xB5\x82\xDC\x82\xB7\n";  // ファイルを一覧のカーソル位置の設定に登録します\n
constexpr char kRegfNone[] = "REGF\t(\x93o\x98^)\n";  // REGF\t(登録)\n
constexpr char kRegRest[] = "REG\t\x93o\x98^(&B)...\t\x83t\x83@\x83" "C\x83\x8B\x8Ag\x92\xA3\x8Eq\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x81" "A\x88\xEA\x97\x97\x82\xCC\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x93o\x98^\x82\xB5\x82\xDC\x82\xB7\n--\nUNREG\txxxx\xCC\xA7\xB2\xD9\x82\xCC\x93o\x98^\x89\xF0\x8F\x9C(&0)\n";  // REG\t登録(&B)...\tファイル拡張子を指定して、一覧のカーソル位置の設定に登録します\n--\nUNREG\txxxxﾌｧｲﾙの登録解除(&0)\n
constexpr char kNoDelete[] = "\x95W\x8F\x80\x82\xCC\x83X\x83^\x83" "C\x83\x8B\x82\xCD\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";  // 標準のスタイルは削除できません
constexpr char kAskDelete[] = "\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // 削除しますか？
constexpr char kRegTitle[] = "\x83t\x83@\x83" "C\x83\x8B\x8Ag\x92\xA3\x8Eq\x82\xCC\x93o\x98^";  // ファイル拡張子の登録
constexpr char kPasteName[] = "\x93\\\x82\xE8\x95t\x82\xAF";  // 貼り付け
constexpr char kInitA[] = "\x82\xB7\x82\xD7\x82\xC4\x82\xCC";  // すべての
constexpr char kInitB[] = "\x90\xDD\x92\xE8\x82\xF0\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB7\x81" "B\n\x83J\x83X\x83^\x83}\x83" "C\x83Y\x82\xB5\x82\xBD\x93\xE0\x97" "e\x82\xCD\x82\xB7\x82\xD7\x82\xC4\x8E\xB8\x82\xED\x82\xEA\x82\xDC\x82\xB7\x81" "B\n\x8F\x89\x8A\xFA\x89\xBB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";  // 設定を初期化します。\nカスタマイズした内容はすべて失われます。\n初期化しますか？

constexpr uint32_t kSetExt = 7364, kSetObjText = 202457923, kSetSavedId = 707;
constexpr uint32_t kListStyle = 23396355, kListInfo = 25712715, kHelp = 2239356292;
constexpr uint32_t kFieldStyle = 17137693, kRegFieldStyle = 17039389;
constexpr int kRegFieldId = 30200;
constexpr size_t kFileLen = sizeof kFile - 1;

// The factory standard records, which are never deleted.
constexpr RECID kFixed[] = {{0x781b7224, 0x220cd18c, 0x827e5c8e, 0x85fe57c2},
                            {0x781b7224, 0x3e06190f, 0x8287444d, 0x811f8667},
                            {0x781b7224, 0x220cd18b, 0x827e5bc3, 0x85fe57c2},
                            {0x781b7224, 0x21743b07, 0x827e5869, 0x85fe57c2}};

std::string all(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

std::string idtext(const RECID& id) {
    char b[REC_IDFORMLEN];
    return rec_idformat(&id, b);
}

bool same(const RECID& a, const RECID& b) { return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d; }

HTEXT set_of(HTEXT o) { return o ? static_cast<HTEXT>(rec_getptr(o, CFGL_SET)) : nullptr; }
HTEXT list_of(HTEXT o) { return o ? static_cast<HTEXT>(rec_getptr(o, CFGL_LIST)) : nullptr; }
uint32_t kind_of(HTEXT set) { return uint32_t(tobj_getint(set, CFGSET_KIND)); }

// The set's display name up to its first TAB or line end.
std::string display_name(HTEXT set) {
    const char* t = tobj_getstr(set, CFGSET_TITLE);
    return t ? std::string(t, std::strcspn(t, "\t\r\n")) : std::string();
}

// ---- Lines of a byte string ----

struct Span {
    size_t a = 0, e = 0, next = 0;  // start, end without the line break, start of the next line
};

Span line_at(const std::string& s, size_t pos) {
    Span l;
    if (pos > s.size()) pos = s.size();
    l.a = pos;
    while (l.a > 0 && s[l.a - 1] != '\n') l.a--;
    size_t lf = s.find('\n', l.a);
    l.next = lf == std::string::npos ? s.size() : lf + 1;
    l.e = lf == std::string::npos ? s.size() : lf;
    if (l.e > l.a && s[l.e - 1] == '\r') l.e--;
    return l;
}

// 2 for a record entry (".."), 3 for an extension line ("..."), else 0.
int level(const std::string& s, const Span& l) {
    size_t n = 0;
    while (l.a + n < l.e && n < 3 && s[l.a + n] == '.') n++;
    return n >= 2 ? int(n) : 0;
}

bool is_ext_line(const std::string& s, const Span& l) {
    return level(s, l) == 3 && l.e - l.a > 8 && s.compare(l.e - kFileLen, kFileLen, kFile) == 0;
}

// The record ID on the line after the record entry.
RECID id_after(const std::string& s, const Span& entry) {
    RECID id{};
    Span n = line_at(s, entry.next);
    if (n.a < s.size()) rec_idparse(&id, s.substr(n.a, n.e - n.a).c_str());
    return id;
}

int entry_of(const std::string& s, size_t pos, RECID* id) {
    if (s.empty()) return CFGLE_NONE;
    Span l = line_at(s, pos);
    // The identifier line belongs to the entry above it.
    while (!level(s, l)) {
        if (l.a == 0) return CFGLE_NONE;
        l = line_at(s, l.a - 1);
    }
    int index = -1;
    if (level(s, l) == 3) {
        // Back to the record entry, counting the extension lines above.
        for (index = 0;;) {
            if (l.a == 0) return CFGLE_NONE;
            l = line_at(s, l.a - 1);
            if (level(s, l) == 2) break;
            if (level(s, l) == 3) index++;
        }
    }
    if (id) *id = id_after(s, l);
    return index < 0 ? CFGLE_RECORD : CFGLE_EXT + index;
}

// ---- Records of the list ----

struct Entry {
    RECID id{};
    std::string name, ext;
};

// The value of the header field of the record that starts at `at` (after its marker line).
std::string field_value(const std::string& s, size_t at, const char* name) {
    const size_t n = std::strlen(name);
    if (at < s.size() && rec_ismarker(s.c_str() + at)) at = line_at(s, at).next;
    for (size_t i = at; i < s.size();) {
        Span l = line_at(s, i);
        if (l.e == l.a || rec_ismarker(s.c_str() + l.a)) break;
        if (l.e - l.a >= n && strncasecmp(s.c_str() + l.a, name, n) == 0) {
            const char* v = rec_skipsep(s.c_str() + l.a + n);
            const size_t off = size_t(v - s.c_str());
            return off < l.e ? s.substr(off, l.e - off) : std::string();
        }
        i = l.next;
    }
    return {};
}

std::vector<Entry> records(HTEXT list) {
    std::vector<Entry> out;
    const std::string s = all(list);
    for (size_t i = 0; i < s.size();) {
        Span l = line_at(s, i);
        i = l.next;
        if (!rec_ismarker(s.c_str() + l.a)) continue;
        Entry e;
        rec_idparse(&e.id, field_value(s, l.a, "Message-Id:").c_str());
        e.name = field_value(s, l.a, "Subject:");
        e.ext = field_value(s, l.a, "ext:");
        out.push_back(e);
    }
    return out;
}

std::vector<std::string> split_semi(const std::string& v) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= v.size();) {
        size_t semi = v.find(';', at);
        std::string piece = v.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        if (!piece.empty()) out.push_back(piece);
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    return out;
}

bool same_ext(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The record of the entry: the document's own style from the set, others from the list.
HTEXT record_of(HTEXT o, const RECID& id) {
    if (cfg_embedded_index(&id)) return cfg_rec_get(set_of(o), &id, 0);
    return rec_findbyid(list_of(o), &id);
}

int save(HTEXT o) { return cfg_records_save(list_of(o)); }

HTEXT entries_of(HTEXT o) { return o ? rec_gethtext(o, CFGL_ENTRIES) : nullptr; }

// The field values of src other than its name, ID and extensions, and its body, into dst.
void copy_values(HTEXT dst, HTEXT src) {
    const std::string s = all(src);
    std::vector<std::string> names;
    for (size_t i = 0; i < s.size();) {
        Span l = line_at(s, i);
        i = l.next;
        if (rec_ismarker(s.c_str() + l.a)) continue;
        if (l.e == l.a) break;
        const std::string line = s.substr(l.a, l.e - l.a);
        const int n = rec_fieldnamelen(line.c_str());
        if (n <= 0) continue;
        const std::string name = line.substr(0, size_t(n));
        // An extension belongs to one record only: a copy does not take it along.
        if (strcasecmp(name.c_str(), "Message-Id:") == 0 || strcasecmp(name.c_str(), "Subject:") == 0 ||
            strcasecmp(name.c_str(), "ext:") == 0)
            continue;
        names.push_back(name);
    }
    for (const std::string& name : names) rec_copyfield(dst, reinterpret_cast<uintptr_t>(name.c_str()), src, 0);
    const int64_t body = rec_bodypos(src);
    if (body >= 0 && body < text_len(src)) rec_copybody(dst, src);
}

// The record's lines without its marker line, its ID and its name: its values and body.
std::string values_text(HTEXT rec) {
    const std::string s = all(rec);
    std::string out;
    bool header = true, skipping = false;
    for (size_t i = 0; i < s.size();) {
        Span l = line_at(s, i);
        i = l.next;
        if (l.a == 0 && rec_ismarker(s.c_str())) continue;
        if (header) {
            if (l.e == l.a) header = false;
            else if (s[l.a] == ' ' || s[l.a] == '\t') {  // a continuation line
                if (skipping) continue;
            } else {
                skipping = strncasecmp(s.c_str() + l.a, "Message-Id:", 11) == 0 ||
                           strncasecmp(s.c_str() + l.a, "Subject:", 8) == 0;
                if (skipping) continue;
            }
        }
        out += s.substr(l.a, l.next - l.a);
    }
    return out;
}


// The clipboard text as a record: a marker line would add records to the settings file and
// an ID would double one, so neither is taken.
HTEXT pasted_record(std::string* name) {
    HTEXT clip = text_new();
    if (!clip) return nullptr;
    clip_get_text(clip);
    const std::string s = all(clip);
    text_free(clip);
    std::string kept;
    for (size_t i = 0; i < s.size();) {
        Span l = line_at(s, i);
        i = l.next;
        if (rec_ismarker(s.c_str() + l.a)) continue;
        if (strncasecmp(s.c_str() + l.a, "Message-Id:", 11) == 0) continue;
        kept += s.substr(l.a, l.e - l.a) + "\r\n";
    }
    HTEXT src = rec_new();
    if (!src) return nullptr;
    const bool header = !kept.empty() && rec_fieldnamelen(kept.c_str()) > 0;
    if (header) {
        HTEXT t = text_newstr(kept.c_str());
        if (const char* subject = t ? rec_gettextbyname(t, "Subject:") : nullptr) {
            *name = std::string(subject, std::strcspn(subject, "\r\n"));
            rec_deletebyname(t, "Subject:");
        }
        if (t) copy_values(src, t);
        text_free(t);
    } else if (!kept.empty()) {
        rec_setbody(src, kept.c_str());
    }
    return src;
}

// NEW, SAVEAS, SAVETO and PASTE.
int add_record(uint32_t cmd, HTEXT entries, HTEXT o) {
    HTEXT set = set_of(o), list = list_of(o);
    if (!set || !list) return 0;
    RECID nid, cur{}, stdid{};
    rec_getrecid(o, CFGL_STDID, &stdid);
    HTEXT rec = cfg_rec_make(rec_idnew(&nid), "");
    if (!rec) return 0;
    HTEXT src = nullptr;
    bool src_std = false;
    if ((cmd == CFGL_SAVEAS || cmd == CFGLC_SAVETO) && cfg_list_cur_entry(entries, &cur)) {
        if ((src = record_of(o, cur))) {
            rec_copyfield(rec, reinterpret_cast<uintptr_t>("Subject:"), src, 0);
            src_std = same(cur, stdid);
        }
    }
    if (cmd == CFGLC_SAVETO) {
        if (HVIEW view = static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW))) {
            HTEXT shown = style_view_settings(view);
            if (!src) src = rec_new();
            const std::string items = tobj_getstr(set, CFGSET_ITEMS) ? tobj_getstr(set, CFGSET_ITEMS) : "";
            for (size_t i = 0; src && shown && i < items.size();) {
                Span l = line_at(items, i);
                i = l.next;
                const std::string line = items.substr(l.a, l.e - l.a);
                const size_t t1 = line.find('\t');
                if (t1 == std::string::npos) continue;
                const std::string key = line.substr(t1 + 1, line.find('\t', t1 + 1) - t1 - 1);
                if (const uint32_t k = key.empty() ? 0 : id_ofstr(key.c_str())) rec_copy(src, k, shown);
            }
        }
    }
    if (cmd == CFGLC_PASTE) {
        std::string name = kPasteName;
        src = pasted_record(&name);
        rec_sethdrtext(rec, REC_HDR_SUBJECT, name.c_str());
    } else if (!cfg_name_dialog(rec)) {
        text_free(src);
        text_free(rec);
        return 0;
    }
    const bool view = kind_of(set) == CFGKIND_VIEW;
    if (view) {
        if (src) {
            if (HTEXT std = cfg_rec_get(set, nullptr, 0)) {
                copy_values(rec, std);
                text_free(std);
            }
        } else {
            style_view_defaults(rec);
        }
        style_view_init(rec, 0);
    }
    if (src && !(view && src_std)) copy_values(rec, src);
    text_free(src);
    int ok = rec_append(list, rec);
    text_free(rec);
    if (!ok) return 0;
    save(o);
    rec_setrecid(o, CFGL_CURID, &nid);
    cfg_list_build(o);
    return 1;
}

// UP and DOWN on a record entry or an extension line.
int move(uint32_t cmd, HTEXT entries, HTEXT o) {
    const bool up = cmd == CFGLC_UP;
    RECID id{};
    const int k = cfg_list_cur_entry(entries, &id);
    if (!k) return 0;
    HTEXT list = list_of(o);
    if (k == CFGLE_RECORD) {
        rec_setrecid(o, CFGL_CURID, &id);
        if (!rec_movebyid(list, &id, up ? 1 : 0)) return 0;
        save(o);
        cfg_list_build(o);
        return 1;
    }
    HTEXT rec = rec_findbyid(list, &id);
    if (!rec) return 0;
    std::vector<std::string> exts = split_semi(field_value(all(rec), 0, "ext:"));
    const size_t i = size_t(k - CFGLE_EXT);
    const size_t j = up ? i - 1 : i + 1;
    if (i >= exts.size() || (up && i == 0) || j >= exts.size()) {
        text_free(rec);
        return 0;
    }
    std::swap(exts[i], exts[j]);
    std::string joined;
    for (const std::string& e : exts) joined += (joined.empty() ? "" : ";") + e;
    const int64_t line = text_curline(entries);
    rec_setint(o, CFGL_LINE, int32_t(up ? line - 1 : line + 1));
    rec_setrawbyname(rec, "ext:", joined.c_str());
    rec_store(list, rec);
    text_free(rec);
    save(o);
    cfg_list_build(o);
    rec_setint(o, CFGL_LINE, 0);
    return 1;
}

int register_dialog(HTEXT entries, HTEXT o) {
    if (!cfg_list_cur_entry(entries, nullptr)) return 0;
    const char* ext = rec_gettext(o, CFGL_EXT);
    HTEXT field = text_newstr(ext ? std::string(ext, std::strcspn(ext, "\r\n")).c_str() : "");
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    int ok = 0;
    if (pane && field) {
        dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kRegTitle));
        dlg_add_okcancel(pane);
        view_create(field, pane, kRegFieldStyle, kRegFieldId, 0);
        ok = dlg_run(d);
    }
    if (d && IsWindow(d)) dlg_close(d);
    std::string typed = all(field);
    text_free(field);
    typed.resize(std::strcspn(typed.c_str(), "\r\n"));
    // Anything but an extension with its period is ignored.
    if (!ok || typed.empty() || typed[0] != '.') return 0;
    return cfg_ext_register(entries, typed.c_str(), o);
}

HWND part(HWND frame, int id) {
    HWND pane = frame ? GetDlgItem(frame, ID_TEXTPANE) : nullptr;
    return pane ? GetDlgItem(pane, id) : nullptr;
}

void enable(HWND row, uint32_t id, bool on) {
    if (row && row->view && row->view->text) menu_enable(row->view->text, id, on ? 1 : 0);
}

void update_buttons(HWND frame, HTEXT o) {
    HTEXT entries = entries_of(o);
    HWND lw = part(frame, CFGL_ID_LIST);
    if (!entries) return;
    if (lw && lw->view) caret_to_text(lw->view);
    RECID id{}, stdid{}, special;
    const int k = cfg_list_cur_entry(entries, &id);
    if (!k) return;
    rec_getrecid(o, CFGL_STDID, &stdid);
    const bool pseudo = rec_idisnull(&id) || same(id, *rec_idspecial(&special, CFGSET_AUTO));
    const bool rec = k == CFGLE_RECORD;
    HWND ok = part(frame, DLG_ID_OKROW), reg = part(frame, DLG_ID_OKROW_WIDE);
    enable(ok, CFGLC_NAME, rec && !pseudo && !same(id, stdid));
    enable(ok, CFGLC_DELETE, rec && !pseudo && !same(id, stdid));
    enable(ok, CFGLC_CONFIG, rec && !pseudo);
    const char* ext = rec_gettext(o, CFGL_EXT);
    enable(reg, CFGLC_REGF, rec && ext && *ext);
    enable(reg, CFGLC_REG, rec);
    enable(reg, CFGLC_UNREG, k >= CFGLE_EXT);
    for (HWND r : {ok, reg})
        if (r && r->view) view_redraw(r->view);
    if (HWND f = part(frame, CFGL_ID_EXT); f && f->view && f->view->text) {
        int64_t n = 0;
        if (const char* p = cfg_list_entry_ext(entries, &n, rec ? 1 : 0)) {
            text_setstr(f->view->text, std::string(p, size_t(n)).c_str());
            caret_sync(f->view);
            view_redraw(f->view);
        }
    }
}

bool is_command(int64_t r) {
    switch (uint32_t(r)) {
    case CFGLC_UP: case CFGLC_DOWN: case CFGLC_NEW: case CFGLC_REG: case CFGLC_COPY: case CFGLC_NAME:
    case CFGLC_REGF: case CFGLC_PASTE: case CFGLC_UNREG: case CFGLC_CONFIG: case CFGLC_DELETE:
    case CFGL_SAVEAS: case CFGLC_SAVETO: return true;
    default: return false;
    }
}

}  // namespace

// ---- Entries ----

int cfg_list_entry_at(HTEXT entries, int64_t pos, RECID* id) {
    if (id) *id = {};
    if (!entries || pos < 0) return CFGLE_NONE;
    return entry_of(all(entries), size_t(pos), id);
}

int cfg_list_cur_entry(HTEXT entries, RECID* id) {
    return cfg_list_entry_at(entries, entries ? text_getcur(entries) : -1, id);
}

const char* cfg_list_entry_ext(HTEXT entries, int64_t* len, int next) {
    if (len) *len = 0;
    if (!entries) return nullptr;
    const std::string s = all(entries);
    Span l = line_at(s, size_t(text_getcur(entries)));
    if (next) {
        do {
            l = line_at(s, l.next);
        } while (l.a < s.size() && !level(s, l));
        if (l.a >= s.size() || !is_ext_line(s, l)) {
            if (len) *len = 3;
            return "txt";
        }
    } else if (!is_ext_line(s, l)) {
        return nullptr;
    }
    if (len) *len = int64_t(l.e - l.a - 3 - kFileLen);
    return text_cstr(entries) + l.a + 3;
}

HTEXT cfg_list_build(HTEXT o) {
    HTEXT t = entries_of(o), set = set_of(o), list = list_of(o);
    if (!t || !set) return t;
    HVIEW v = t->view;
    const uint8_t ro = v ? v->readonly : 0;
    if (v) v->readonly = 0;
    RECID cur{}, stdid{}, id;
    const bool has_cur = rec_getrecid(o, CFGL_CURID, &cur) && rec_has(o, CFGL_CURID);
    rec_getrecid(o, CFGL_STDID, &stdid);
    std::string s;
    int64_t noted = -1;
    auto entry = [&](const std::string& title, const RECID& rid) {
        if (noted < 0 && has_cur && same(rid, cur)) noted = int64_t(s.size());
        s += ".." + title + "\r\n" + idtext(rid) + "\r\n";
    };
    if (!rec_getint(o, CFGL_NEWTYPE) && cfg_embedded_id_set(set, &id)) entry(kOwn, id);
    if (tobj_getint(set, CFGSET_NONE)) entry(kNone, RECID{});
    if (tobj_getint(set, CFGSET_AUTO)) entry(kAuto, *rec_idspecial(&id, CFGSET_AUTO));
    const bool print = kind_of(set) == CFGKIND_PRINT, noreg = rec_getint(o, CFGL_NOREG) != 0;
    for (const Entry& e : records(list)) {
        entry((print && same(e.id, stdid) ? std::string(kStdMark) : std::string()) + e.name, e.id);
        if (!noreg)
            for (const std::string& x : split_semi(e.ext)) s += ".." + x + kFile + "\r\n";
    }
    text_clear(t);
    text_rewind(t);
    text_addstr(t, s.c_str());
    int64_t at = noted < 0 ? 0 : noted;
    if (const int32_t line = rec_getint(o, CFGL_LINE); line > 0) {
        size_t p = 0;
        for (int32_t n = 1; n < line && p < s.size(); n++) p = line_at(s, p).next;
        at = int64_t(std::min(p, s.size()));
    }
    text_setcur(t, at);
    if (v) {
        caret_sync(v);
        v->readonly = ro;
        view_redraw(v);
        vcmd_send_event(v, VEV_PARA_CHANGED, 0);
    }
    return t;
}

// ---- Extensions ----

int cfg_ext_unregister_all(HTEXT o, HTEXT entries, const char* ext) {
    HTEXT list = list_of(o);
    if (!list || !ext || !*ext) return 0;
    for (const Entry& e : records(list)) {
        std::vector<std::string> exts = split_semi(e.ext);
        size_t i = 0;
        while (i < exts.size() && !same_ext(exts[i], ext)) i++;
        if (i == exts.size()) continue;
        exts.erase(exts.begin() + long(i));
        HTEXT rec = rec_findbyid(list, &e.id);
        if (!rec) continue;
        std::string joined;
        for (const std::string& x : exts) joined += (joined.empty() ? "" : ";") + x;
        rec_setrawbyname(rec, "ext:", joined.c_str());
        rec_store(list, rec);
        text_free(rec);
    }
    (void)entries;
    cfg_list_build(o);
    return 1;
}

int cfg_ext_register(HTEXT entries, const char* ext, HTEXT o) {
    RECID id{}, stdid{};
    if (!ext || !*ext || !cfg_list_cur_entry(entries, &id)) return 0;
    const std::string copy = ext;
    cfg_ext_unregister_all(o, entries, copy.c_str());
    rec_getrecid(o, CFGL_STDID, &stdid);
    // The standard record applies to every extension that no other record names.
    if (!same(id, stdid)) {
        if (HTEXT rec = rec_findbyid(list_of(o), &id)) {
            std::vector<std::string> exts = split_semi(field_value(all(rec), 0, "ext:"));
            exts.push_back(copy);
            std::string joined;
            for (const std::string& x : exts) joined += (joined.empty() ? "" : ";") + x;
            rec_setrawbyname(rec, "ext:", joined.c_str());
            rec_store(list_of(o), rec);
            text_free(rec);
            rec_setrecid(o, CFGL_CURID, &id);
            cfg_list_build(o);
        }
    }
    return save(o);
}

// ---- Commands ----

int cfg_list_command(uint32_t cmd, HTEXT entries, HTEXT o) {
    if (!entries || !o) return 0;
    HTEXT set = set_of(o), list = list_of(o);
    RECID id{};
    const int k = cfg_list_cur_entry(entries, &id);
    switch (cmd) {
    case CFGLC_UP:
    case CFGLC_DOWN: return move(cmd, entries, o);
    case CFGLC_NAME: {
        HTEXT rec = k ? rec_findbyid(list, &id) : nullptr;
        if (!rec) return 0;
        int done = cfg_name_dialog(rec) && rec_store(list, rec);
        text_free(rec);
        if (!done) return 0;
        save(o);
        rec_setrecid(o, CFGL_CURID, &id);
        cfg_list_build(o);
        return 1;
    }
    case CFGLC_CONFIG: {
        HTEXT rec = k ? record_of(o, id) : nullptr;
        if (!rec) return 0;
        auto edit = reinterpret_cast<intptr_t (*)(HTEXT, HTEXT, HTEXT)>(rec_getptr(o, CFGL_EDITPROC));
        const intptr_t r = edit ? edit(list, rec, o) : 0;
        text_free(rec);
        if (!r) return 0;
        // A save-as in the record dialog leaves the new record's ID on the set.
        if (const char* saved = tobj_getstr(set, kSetSavedId)) {
            rec_idparse(&id, saved);
            tobj_setstr(set, kSetSavedId, nullptr);
        }
        rec_setrecid(o, CFGL_CURID, &id);
        cfg_list_build(o);
        return 1;
    }
    case CFGLC_COPY: {
        HTEXT rec = k ? record_of(o, id) : nullptr;
        if (!rec) return 0;
        std::string out;
        if (const char* name = rec_gethdrtext(rec, REC_HDR_SUBJECT); name && *name)
            out = std::string("Subject: ") + std::string(name, std::strcspn(name, "\r\n")) + "\r\n";
        out += values_text(rec);
        text_free(rec);
        HTEXT t = text_newstr(out.c_str());
        const int r = t ? clip_copy_text(t) : 0;
        text_free(t);
        return r;
    }
    case CFGLC_DELETE: {
        if (k != CFGLE_RECORD) return 0;
        RECID stdid{};
        rec_getrecid(o, CFGL_STDID, &stdid);
        bool fixed = same(id, stdid);
        for (const RECID& f : kFixed) fixed |= same(id, f);
        if (fixed) {
            msgbox_ok("%s", kNoDelete);
            return 0;
        }
        if (msgbox_yesno("%s", kAskDelete) != 6) return 0;
        if (!rec_removebyid(list, &id)) return 0;
        save(o);
        cfg_list_build(o);
        return 1;
    }
    case CFGLC_NEW:
    case CFGL_SAVEAS:
    case CFGLC_SAVETO:
    case CFGLC_PASTE: return add_record(cmd, entries, o);
    case CFGLC_REGF: {
        const char* ext = rec_gettext(o, CFGL_EXT);
        if (!ext) return 0;
        return cfg_ext_register(entries, std::string(ext, std::strcspn(ext, "\r\n")).c_str(), o);
    }
    case CFGLC_REG: return register_dialog(entries, o);
    case CFGLC_UNREG: {
        if (k < CFGLE_EXT) return 0;
        int64_t n = 0;
        const char* p = cfg_list_entry_ext(entries, &n, 0);
        if (!p) return 0;
        const std::string ext = "." + std::string(p, size_t(n));
        cfg_ext_unregister_all(o, entries, ext.c_str());
        return save(o);
    }
    default: return 0;
    }
}

// ---- The dialog ----

int64_t cfg_list_hook(HWND frame, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HTEXT o = static_cast<HTEXT>(data);
    if (!frame || !o) return 0;
    // The window layer takes CLOSE for closing the frame, and a modal loop ends closed only as
    // OK or cancel: the loop ends as OK with the options saying it was CLOSE.
    if ((msg == WM_DOCOMMAND || msg == WM_CHILDCMD) && uint32_t(wparam) == CFGLC_CLOSE) {
        rec_setint(o, CFGLC_CLOSE, 1);
        dlg_end_modal(frame, DLG_OK);
        return 1;
    }
    if (msg == WM_CHILDNOTIFY && uint32_t(wparam) == VEV_PARA_CHANGED) {
        HWND lw = part(frame, CFGL_ID_LIST);
        if (lw && lparam == int64_t(intptr_t(lw))) SetTimer(frame, CFGL_TIMER, 10);
    } else if (msg == WM_TIMER && int32_t(wparam) == CFGL_TIMER) {
        KillTimer(frame, CFGL_TIMER);
        PostMessage(frame, WM_ASYNCNOTIFY, CFGL_NOTICE, 0);
    } else if (msg == WM_ASYNCNOTIFY && uint32_t(wparam) == CFGL_NOTICE) {
        update_buttons(frame, o);
    } else if (msg == WM_ASYNCNOTIFY && uint32_t(wparam) == CFGL_STARTING) {
        rec_setint(o, CFGL_STARTING, 0);
    }
    return 0;
}

intptr_t cfg_list_run(const char* title, HTEXT o) {
    HTEXT set = set_of(o);
    if (!set) return 0;
    const uint32_t kind = kind_of(set);
    HTEXT t = text_new();
    if (!t) return 0;
    tobj_setint(t, TP_PLAIN, 1);
    rec_sethtext(o, CFGL_ENTRIES, t);
    cfg_list_build(o);
    HWND dialog = dlg_new();
    HWND pane = dialog ? dlg_new_pane(dialog) : nullptr;
    if (!pane) {
        if (dialog) DestroyWindow(dialog);
        text_free(t);
        return 0;
    }
    win_hook_add(dialog, cfg_list_hook, o);
    std::string caption = title ? title : "";
    HVIEW row = dlg_add_okcancel(pane);
    const bool newtype = rec_getint(o, CFGL_NEWTYPE) != 0, convert = rec_getint(o, CFGL_CONVERT) != 0;
    const bool noreg = rec_getint(o, CFGL_NOREG) != 0;
    const char* offered = rec_gettext(o, CFGL_EXT);
    const std::string ext = offered ? std::string(offered, std::strcspn(offered, "\r\n")) : std::string();
    if (newtype) {
        caption = kNewTitle;
        if (HTEXT lt = text_newstr(kExtLabel)) {
            view_create(lt, pane, 18, 0, 0);
            text_free(lt);
        }
        if (HTEXT ft = text_new()) {
            if (HVIEW fv = view_create(ft, pane, kFieldStyle, CFGL_ID_EXT, 0)) view_set_info_str(fv, kHelp, "hed:uinew:ext");
            text_free(ft);
        }
        if (HVIEW spacer = view_create(nullptr, pane, 24, 0, 0)) {
            PANELAYOUT pl = spacer->pane.layout;
            pl.width = win_ui_size_pt();
            view_set_layout(spacer, &pl);
        }
    } else if (row && row->text) {
        if (convert) caption = kConvTitle;
        if (rec_getint(o, CFGL_MODE) & 2) text_setstr(row->text, kRunRow);
        std::string lines = kCommands;
        if (!convert) {
            if (kind == CFGKIND_THEME) lines += kSaveTo;
            if (kind == CFGKIND_VIEW || kind == CFGKIND_PRINT || kind == CFGKIND_FILE || kind == CFGKIND_THEME)
                lines += kFileLines;
        }
        text_gotoend(row->text);
        text_addtext(row->text, lines.c_str());
        dlg_fit_buttons(row);
        if (!noreg) {
            if (HVIEW wide = dlg_add_okcancel_wide(pane); wide && wide->text) {
                const std::string bare = ext.empty() ? std::string() : ext.substr(1);
                std::string reg = ext.empty() ? std::string(kRegfNone)
                                              : "REGF\t" + bare + kRegfB + bare + kRegfC;
                reg += kRegRest;
                text_clear(wide->text);
                text_rewind(wide->text);
                text_addtext(wide->text, reg.c_str());
                text_rewind(wide->text);
                dlg_fit_buttons(wide);
            }
        }
    }
    dlg_set(dialog, DLG_TITLE, reinterpret_cast<intptr_t>(caption.c_str()));
    const int64_t cur = text_getcur(t);
    HVIEW lv = view_create(t, pane, kListStyle, CFGL_ID_LIST, 0);
    if (lv) {
        text_setcur(t, cur);
        view_set_info(lv, kListInfo, 1);
        if (newtype) view_set_info_str(lv, kHelp, "hed:uinew:list");
        if (newtype || !ext.empty()) outline_unfold_all(lv);
        caret_sync(lv);
    }
    rec_setint(o, CFGL_STARTING, 1);
    PostMessage(dialog, WM_CHILDNOTIFY, VEV_PARA_CHANGED, lv ? int64_t(intptr_t(lv->hwnd)) : 0);
    PostMessage(dialog, WM_ASYNCNOTIFY, CFGL_STARTING, 0);
    const bool saveas = rec_getint(o, CFGL_SAVEAS) != 0;
    if (saveas) PostMessage(dialog, WM_DOCOMMAND, CFGL_SAVEAS, 0);
    dlg_show(dialog);
    if (lv) SetFocus(lv->hwnd);

    intptr_t result = 0;
    for (;;) {
        int64_t r = dlg_run_once(dialog);
        // A script out of answers is a cancel too.
        if (!IsWindow(dialog) || r == -1 || r == DLG_CANCEL) break;
        if (r == DLG_OK && rec_getint(o, CFGLC_CLOSE)) r = CFGLC_CLOSE;
        if (lv && IsWindow(lv->hwnd)) caret_to_text(lv);
        if (r == DLG_OK || r == CFGLC_CLOSE || r == CFGLC_THEMEOK) {
            RECID id{};
            if (cfg_list_cur_entry(t, &id)) rec_setrecid(o, CFGL_CURID, &id);
            if (HWND f = part(dialog, CFGL_ID_EXT); f && f->view) {
                std::string typed = all(f->view->text);
                typed.resize(std::strcspn(typed.c_str(), "\r\n"));
                if (typed.empty() || typed[0] != '.') typed.insert(0, ".");
                rec_settext(o, CFGL_EXT, typed.c_str());
            }
            result = kind == CFGKIND_THEME && r == DLG_OK ? intptr_t(CFGLC_THEMEOK) : intptr_t(r);
            break;
        }
        if (r == CFGL_CHOOSER || r == CFGLC_INIT || r == CFGLC_OPEN) {
            result = intptr_t(r);
            break;
        }
        if (is_command(r)) {
            const int done = cfg_list_command(uint32_t(r), t, o);
            if (r == CFGL_SAVEAS && saveas) {
                result = done ? intptr_t(r) : 0;
                break;
            }
        }
    }
    rec_delete(o, CFGLC_CLOSE);
    if (IsWindow(dialog)) {
        KillTimer(dialog, CFGL_TIMER);
        dlg_close(dialog);
    }
    if (result == CFGLC_INIT || result == CFGLC_OPEN) cfg_set_maint(set, uint32_t(result));
    rec_sethtext(o, CFGL_ENTRIES, nullptr);
    text_free(t);
    return result;
}

intptr_t cfg_list_config_cb(HTEXT, HTEXT record, HTEXT o) { return cfg_edit_dialog(set_of(o), record, 0x01); }

intptr_t cfg_list_dialog(HTEXT set, RECID* id, int flags) {
    if (!set) return 0;
    HTEXT o = rec_new();
    if (!o) return 0;
    RECID stdid;
    rec_setptr(o, CFGL_SET, set);
    rec_setptr(o, CFGL_LIST, cfg_set_records(set, 0));
    rec_setrecid(o, CFGL_STDID, cfg_std_recid(set, &stdid));
    if (flags & CFGLD_SAVEAS) rec_setint(o, CFGL_SAVEAS, 1);
    else if (flags & CFGLD_NEWTYPE) rec_setint(o, CFGL_NEWTYPE, 1);
    else if (flags & CFGLD_MODE) rec_setint(o, CFGL_MODE, flags & CFGLD_MODE);
    else {
        rec_setint(o, CFGL_CHOOSER, 1);
        if (flags & CFGLD_CONVERT) {
            rec_setint(o, CFGL_CONVERT, 1);
            rec_setint(o, CFGL_NOREG, 1);
        }
    }
    rec_setptr(o, CFGL_EDITPROC, reinterpret_cast<const void*>(&cfg_list_config_cb));
    if (const char* ext = tobj_getstr(set, kSetExt); ext && *ext) rec_settext(o, CFGL_EXT, ext);
    else rec_setint(o, CFGL_NOREG, 1);
    if (id) rec_setrecid(o, CFGL_CURID, id);
    if (HTEXT obj = tobj_gettext(set, kSetObjText)) rec_sethtext(o, CFGL_OBJTEXT, obj);
    if (flags & CFGLD_BUILD) {
        HTEXT t = text_new();
        if (t) {
            tobj_setint(t, TP_PLAIN, 1);
            rec_sethtext(o, CFGL_ENTRIES, t);
            text_free(t);
        }
        rec_setint(o, CFGL_NOREG, 1);
        cfg_list_build(o);
        return reinterpret_cast<intptr_t>(o);
    }
    const std::string title = display_name(set) + kListTitle;
    const intptr_t r = cfg_list_run(title.c_str(), o);
    if (r && rec_getint(o, CFGL_NEWTYPE)) return reinterpret_cast<intptr_t>(o);
    if (r && id) rec_getrecid(o, CFGL_CURID, id);
    text_free(o);
    return r;
}

// ---- Maintenance ----

int cfg_set_maint(HTEXT set, uint32_t cmd) {
    if (!set) return 0;
    if (cmd == CFGLC_INIT) {
        const std::string q = kInitA + display_name(set) + kInitB;
        if (msgbox_yesno("%s", q.c_str()) != 6) return 0;
        HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
        if (!list) return 0;
        text_clear(list);
        if (!text_save(list)) return 0;
        // The empty file is filled with the kind's factory records.
        return cfg_set_records(set, CFGREC_RELOAD) ? 1 : 0;
    }
    if (cmd == CFGLC_OPEN) {
        HTEXT list = cfg_set_records(set, 0);
        if (!list || !list->filename) return 0;
        return app_open_file(list->filename, nullptr) ? 1 : 0;
    }
    return 0;
}

int cfg_folder_record(HTEXT set, HTEXT target) {
    if (!target) return 0;
    const char* bound = set ? tobj_getstr(set, CFGSET_PATH) : nullptr;
    const std::string path = bound ? bound : "";
    const auto key = uint32_t(rec_getint(target, CFGSET_KIND));
    const auto kind = uint32_t(rec_getint(target, CFGQ_KINDOVERRIDE));
    const int whole = rec_getint(target, CFGSET_WHOLE);
    const char* p = bound ? path.c_str() : nullptr;
    HTEXT rec = kind ? cfg_folder_rec_kind(p, key, kind, whole) : cfg_folder_rec(p, key, whole);
    text_clear(target);
    if (rec) text_instext(target, rec);
    text_rewind(target);
    text_free(rec);
    return rec ? 1 : 0;
}
