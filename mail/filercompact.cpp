// Compaction of the active folder (old month files of a mail folder, files by age elsewhere),
// deleting a folder tree, the property dialog of files and folders and the folder information.
#include <filesystem>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/sel.h"
#include "edit/vmail.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxage.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/filetree.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "view/viewwnd.h"

using namespace mbxi;
using namespace fitem;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kSteps[8] = {1, 2, 3, 7, 14, 31, 62, 0};
constexpr int64_t kDay = 86400;  // file times count seconds
constexpr uint32_t kDel1 = 193564, kNow = 18707, kClear = 5605254, kDelTmp = 250849060, kChosen = 4662,
                   kProp = 770380;

// コンパクト
constexpr char kCompactTitle[] = "\x83R\x83\x93\x83p\x83N\x83g";
// NOW\t現状\tvoid\tKB\nDEL3\t３ヶ月前まで削除 ...\tvoid\tKB\nDEL2\t先々月まで削除 ...\tvoid\tKB\n
// DEL1\t先月まで削除 ...\tvoid\tKB\nCLEAR\tすべて削除 ...\tvoid\tKB\nDELTMP\t作業フォルダの表示\tvoid\n
constexpr char kMailItems[] =
    "NOW\t\x8C\xBB\x8F\xF3\tvoid\tKB\nDEL3\t\x82R\x83\x96\x8C\x8E\x91O\x82\xDC\x82\xC5\x8D\xED\x8F\x9C ...\tvoid\tKB\n"
    "DEL2\t\x90\xE6\x81X\x8C\x8E\x82\xDC\x82\xC5\x8D\xED\x8F\x9C ...\tvoid\tKB\nDEL1\t\x90\xE6\x8C\x8E\x82\xDC\x82\xC5"
    "\x8D\xED\x8F\x9C ...\tvoid\tKB\nCLEAR\t\x82\xB7\x82\xD7\x82\xC4\x8D\xED\x8F\x9C ...\tvoid\tKB\nDELTMP\t\x8D\xEC"
    "\x8B\xC6\x83t\x83H\x83\x8B\x83_\x82\xCC\x95\x5C\x8E\xA6\tvoid\n";
// 開いた添付ファイル等を保管するフォルダを表示しますか？\n(必要なければフォルダごと削除して容量を節約できます)
constexpr char kAskTemp[] =
    "\x8AJ\x82\xA2\x82\xBD\x93Y\x95t\x83t\x83@\x83" "C\x83\x8B\x93\x99\x82\xF0\x95\xDB\x8A\xC7\x82\xB7\x82\xE9\x83t"
    "\x83H\x83\x8B\x83_\x82\xF0\x95\x5C\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n(\x95K\x97v\x82\xC8\x82\xAF\x82"
    "\xEA\x82\xCE\x83t\x83H\x83\x8B\x83_\x82\xB2\x82\xC6\x8D\xED\x8F\x9C\x82\xB5\x82\xC4\x97" "e\x97\xCA\x82\xF0\x90\xDF"
    "\x96\xF1\x82\xC5\x82\xAB\x82\xDC\x82\xB7)";
// NOW\t現状\tvoid\tKB\n
constexpr char kAgeNow[] = "NOW\t\x8C\xBB\x8F\xF3\tvoid\tKB\n";
// DEL%d\t%d日前まで削除 ....\tvoid\tKB\n
constexpr char kAgeDel[] = "DEL%d\t%d\x93\xFA\x91O\x82\xDC\x82\xC5\x8D\xED\x8F\x9C ....\tvoid\tKB\n";
// CLEAR\tすべて削除 ...\tvoid\tKB\n
constexpr char kAgeClear[] = "CLEAR\t\x82\xB7\x82\xD7\x82\xC4\x8D\xED\x8F\x9C ...\tvoid\tKB\n";
// %d日前までのファイルをすべて削除しますか？
constexpr char kAskAge[] =
    "%d\x93\xFA\x91O\x82\xDC\x82\xC5\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x8D\xED\x8F\x9C"
    "\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// フォルダを完全に削除しますか？\n\n%s
constexpr char kAskTree[] = "\x83t\x83H\x83\x8B\x83_\x82\xF0\x8A\xAE\x91S\x82\xC9\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n\n%s";
// .属性\nREAD:\t書き込み禁止\tcheck\nHIDE:\t隠しファイル\tcheck\nSYSTEM:\tシステムファイル\tcheck\n
// ARC:\tアーカイブ\tcheck\n.一般\n
constexpr char kAttrItems[] =
    ".\x91\xAE\x90\xAB\nREAD:\t\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~\tcheck\nHIDE:\t\x89" "B\x82\xB5\x83t\x83@\x83"
    "C\x83\x8B\tcheck\nSYSTEM:\t\x83V\x83X\x83" "e\x83\x80\x83t\x83@\x83" "C\x83\x8B\tcheck\nARC:\t\x83" "A\x81[\x83J\x83"
    "C\x83u\tcheck\n.\x88\xEA\x94\xCA\n";
// TITLE\tファイル名\tstr;fit\n
constexpr char kTitleItem[] = "TITLE\t\x83t\x83@\x83" "C\x83\x8B\x96\xBC\tstr;fit\n";
// SIZE\tサイズ\tfit\n
constexpr char kSizeItem[] = "SIZE\t\x83T\x83" "C\x83Y\tfit\n";
// フォルダのプロパティ
constexpr char kFolderProps[] = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x83v\x83\x8D\x83p\x83" "e\x83" "B";
// ファイルのプロパティ
constexpr char kFileProps[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83v\x83\x8D\x83p\x83" "e\x83" "B";
// 変更できません
constexpr char kNoChange[] = "\x95\xCF\x8DX\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// フォルダの情報
constexpr char kInfoTitle[] = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8F\xEE\x95\xF1";
// フォルダ名\t%s\n
constexpr char kInfoFolder[] = "\x83t\x83H\x83\x8B\x83_\x96\xBC\t%s\n";
// フォルダの種類\t%s\n
constexpr char kInfoKind[] = "\x83t\x83H\x83\x8B\x83_\x82\xCC\x8E\xED\x97\xDE\t%s\n";
// ファイル数\t%d\n
constexpr char kInfoCount[] = "\x83t\x83@\x83" "C\x83\x8B\x90\x94\t%d\n";

int64_t ft64(const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); }

std::string fmt(const char* f, int a, int b = 0) {
    char buf[256];
    snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

void post_command(FILERWND* fw, uint32_t cmd) {
    if (fw->frame) PostMessage(fw->frame, WM_DOCOMMAND, cmd, 0);
}

}  // namespace

int32_t filer_kb(int64_t bytes) { return bytes == 0 ? 0 : int32_t(bytes / 1024 + 1); }

int filer_age_index(int64_t now, int64_t written) {
    const int64_t age = now - written;
    for (int i = 0; i < 7; i++)
        if (int64_t(kSteps[i]) * kDay >= age) return i;
    return 7;
}

void filer_age_walk(const void* folder, int64_t now, uint32_t mode, uint32_t counters[8]) {
    for (int j = 0; j < 8; j++) counters[j] = 0;
    if (!folder) return;
    std::error_code ec;
    const fs::path dir(native(ipath(folder)));
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    const int k = mode >= kDel1 && mode < kDel1 + 7 ? int(mode - kDel1) + 1 : 0;
    for (const fs::path& p : files) {
        const std::string path = p.string();
        if (mode == kClear) {
            fs::remove(p, ec);
            continue;
        }
        const FSTAT st = fstat_of(path);
        const uint32_t low = uint32_t(uint64_t(st.size));
        const uint32_t kb = low / 1024 + (low % 1024 ? 1 : 0);
        const int64_t written = ft64(ft_of(st.mtime));
        if (written < now) {
            const int i = filer_age_index(now, written);
            if (k && i >= k) {
                fs::remove(p, ec);
                continue;
            }
            for (int j = i; j < 8; j++) counters[j] += kb;
        } else {
            for (int j = 0; j < 8; j++) counters[j] += kb;
        }
    }
}

void filer_delete_by_age(FILERWND* fw, int64_t now, uint32_t mode) {
    const std::string folder = fw ? list_folder(fw->list) : std::string();
    if (folder.empty()) return;
    uint32_t c[8];
    filer_age_walk(folder.c_str(), now, mode, c);
    if (mode != 0) {
        if (fw->list) mbx_refresh_soon(fw->list);
        return;
    }
    std::string items = kAgeNow, values = "NOW: " + std::to_string(c[7]) + "\r\n";
    for (int j = 6; j >= 0; j--) {
        items += fmt(kAgeDel, j + 1, kSteps[j]);
        values += fmt("DEL%d: %d\r\n", j + 1, int(c[j]));
    }
    items += kAgeClear;
    values += "CLEAR: 0\r\n\r\n";
    HTEXT rec = text_newstr(values.c_str());
    prop_dialog_flags(rec, kCompactTitle, items.c_str(), 0);
    const uint32_t chosen = uint32_t(rec_getint(rec, kChosen));
    text_free(rec);
    if (chosen == kClear) post_command(fw, kClear);
    else if (chosen >= kDel1 && chosen < kDel1 + 7) {
        if (msgbox(0x101, kAskAge, kSteps[chosen - kDel1]) == 6) filer_delete_by_age(fw, now, chosen);
    }
}

void filer_compact(FILERWND* fw) {
    if (!fw || !fw->list) return;
    HTEXT list = fw->list;
    if (tobj_getint(list, kListKind) != int32_t(MBXK_MAILBOX)) {
        SYSTEMTIME st{};
        FILETIME ft{};
        GetSystemTime(&st);
        SystemTimeToFileTime(&st, &ft);
        filer_delete_by_age(fw, ft64(ft), 0);
        return;
    }
    const int64_t total = mbx_age_command(list, MBXAGE_COUNT);
    int64_t older[4] = {0, 0, 0, 0};
    for (int m = 1; m <= 3; m++) older[m] = mbx_age_command(list, MBXAGE_COUNT | uint32_t(m));
    HTEXT rec = rec_new();
    rec_setintbyname(rec, "NOW:", filer_kb(total));
    rec_setintbyname(rec, "DEL3:", filer_kb(total - older[3]));
    rec_setintbyname(rec, "DEL2:", filer_kb(total - older[2]));
    rec_setintbyname(rec, "DEL1:", filer_kb(total - older[1]));
    rec_setintbyname(rec, "CLEAR:", 0);
    prop_dialog_flags(rec, kCompactTitle, kMailItems, 0);
    const uint32_t chosen = uint32_t(rec_getint(rec, kChosen));
    text_free(rec);
    if (chosen >= kDel1 && chosen <= kDel1 + 2) mbx_age_command(list, MBXAGE_DELETE | (chosen - kDel1 + 1));
    else if (chosen == kClear) post_command(fw, kClear);
    else if (chosen == kDelTmp && msgbox(1, "%s", kAskTemp) == 6) mail_temp_open();
}

void filer_delete_folder_full(FILERWND* fw, int fromlist) {
    if (!fw) return;
    HTEXT from = fromlist ? fw->list : fw->folders;
    if (!from) return;
    const std::string line = line_of(mbx_line(from, nullptr));
    HTEXT p = mbx_line_path(from, line.c_str());
    if (!p) return;
    const std::string path = tstr(p);
    text_free(p);
    if (msgbox(0x101, kAskTree, path.c_str()) != 6) return;
    HTEXT opts = rec_new();
    const int ok = file_tree_delete(path.c_str(), opts);
    text_free(opts);
    if (ok && fw->folders) {
        const std::string fl = line_of(mbx_line(fw->folders, nullptr));
        if (!fl.empty()) mbx_target_neighbour(fw->folders, fl.c_str());
        mbx_refresh_soon(fw->folders);
    }
}

int filer_file_props(FILERWND* fw, HTEXT path, int folder) {
    const std::string p = path ? tstr(path) : std::string();
    text_free(path);
    if (!fw || p.empty()) return 0;
    FINDDATA fd{};
    if (!file_stat(p.c_str(), &fd)) return 0;
    const bool sel = fw->list && fw->list->view && sel_nonempty(fw->list->view);
    HTEXT rec = rec_new();
    std::string items;
    if (!folder) {
        rec_setintbyname(rec, "ARC:", 0);
        rec_setintbyname(rec, "READ:", (fd.dwFileAttributes & 1) ? 1 : 0);
        rec_setintbyname(rec, "HIDE:", (fd.dwFileAttributes & 2) ? 1 : 0);
        rec_setintbyname(rec, "SYSTEM:", (fd.dwFileAttributes & 4) ? 1 : 0);
        items += kAttrItems;
    }
    if (folder || !sel) {
        rec_settextbyname(rec, "TITLE:", p.substr(p.find_last_of('/') + 1).c_str());
        items += kTitleItem;
    }
    if (!folder && !sel) {
        if (fd.nFileSizeHigh == 0 && fd.nFileSizeLow < 2147483647u)
            rec_settextbyname(rec, "SIZE:", std::to_string(fd.nFileSizeLow).c_str());
        else rec_settextbyname(rec, "SIZE:", "2GB over");
        items += kSizeItem;
    }
    const int ok = prop_dialog_flags(rec, folder ? kFolderProps : kFileProps, items.c_str(), 1) == 1;
    if (ok) {
        rec_sethdrint(rec, MBXK_FILE, 1);
        if (!folder) {
            filer_apply_to_selection(fw, kProp, rec);
        } else {
            const std::string t = field(rec, "TITLE:");
            const std::string to = t.empty() ? p : join(p.substr(0, p.find_last_of('/')), t);
            if (to != p && !file_move(p.c_str(), to.c_str())) status("%s", kNoChange);
        }
    }
    text_free(rec);
    return ok ? 1 : 0;
}

void filer_folder_info_text(FILERWND* fw) {
    if (!fw || !fw->info) return;
    std::string s;
    char buf[1024];
    snprintf(buf, sizeof buf, kInfoFolder, list_folder(fw->list).c_str());
    s += buf;
    if (filer_is_mailfolder(fw) && fw->list) {
        char name[16];
        snprintf(buf, sizeof buf, kInfoKind, id_name(uint32_t(tobj_getint(fw->list, 1888)), name));
        s += buf;
    }
    const int64_t n = fw->list ? mbx_line_count(fw->list) : 0;
    snprintf(buf, sizeof buf, kInfoCount, int(n > 0 ? n - 1 : 0));
    s += buf;
    set_text(fw->info, s);
    text_rewind(fw->info);
}

void filer_folder_info(FILERWND* fw) {
    if (!fw || fw->info) return;
    fw->info = text_new();
    filer_folder_info_text(fw);
    HWND d = dlg_new();
    if (d) {
        dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kInfoTitle));
        HWND pane = dlg_new_pane(d);
        if (pane) {
            view_create(fw->info, pane, 23396354, 30200, 0);
            dlg_add_okcancel(pane);
        }
        dlg_run(d);
    }
    text_free(fw->info);
    fw->info = nullptr;
}
