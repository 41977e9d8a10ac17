// Copying, moving, trashing and deleting filer items, walks over the selection, the item
// clipboard, moving mail folders and the sorting rules.
//
// A move, a cut and a trash delete their source only once the copy is known to be stored: a
// message when the count of the series went up, a file or folder when every file of it lies
// at the destination with the same bytes. A binary file never reaches a mailbox by a move or
// a trash (it would arrive as an empty record): that is a failed copy, and the file stays.
#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/textdate.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "host/clip.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/filetree.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"

using namespace mbxi;
namespace fs = std::filesystem;

namespace {

void (*g_status)(const char*) = nullptr;

constexpr uint32_t kCopy = 207372399, kMove = 812288175;
// Set in the options while a copy is the first half of a move.
constexpr uint32_t kMoving = 812288175;
constexpr uint32_t kHdrOldDate = 1476571109, kHdrFrom = 41018836, kHdrStubOf = 1493367269,
                   kHdrStub = 1481672236;

// コピー失敗 %s\n
constexpr char kCopyFailed[] = "\x83R\x83s\x81[\x8E\xB8\x94s %s\n";
// 削除できません: %s\n
constexpr char kNoDelete[] = "\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: %s\n";
// ごみ箱へ追加できません。\n
constexpr char kNoTrash[] =
    "\x82\xB2\x82\xDD\x94\xA0\x82\xD6\x92\xC7\x89\xC1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\n";
// 処理中(%d)\n
constexpr char kWorking[] = "\x8F\x88\x97\x9D\x92\x86(%d)\n";
// 完了
constexpr char kDone[] = "\x8A\xAE\x97\xB9";
// フォルダ\n%s を\n%s に%sしますか？
constexpr char kAskFolder[] =
    "\x83t\x83H\x83\x8B\x83_\n%s \x82\xF0\n%s \x82\xC9%s\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// コピー
constexpr char kWordCopy[] = "\x83R\x83s\x81[";
// 移動
constexpr char kWordMove[] = "\x88\xDA\x93\xAE";
// 見つかりません: %s\n
constexpr char kNotFound[] = "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1: %s\n";
// %d個のファイルを貼り付けました
constexpr char kPasted[] =
    "%d\x8C\xC2\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\x5C\x82\xE8\x95t\x82\xAF\x82\xDC\x82\xB5\x82\xBD";
// mbxフォルダのみ移動できます
constexpr char kOnlyMail[] = "mbx\x83t\x83H\x83\x8B\x83_\x82\xCC\x82\xDD\x88\xDA\x93\xAE\x82\xC5\x82\xAB\x82\xDC\x82\xB7";
// %sへ%d個移動しました\n
constexpr char kRuleMoved[] = "%s\x82\xD6%d\x8C\xC2\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// %sへ移動するファイルはありませんでした\n
constexpr char kRuleNone[] =
    "%s\x82\xD6\x88\xDA\x93\xAE\x82\xB7\x82\xE9\x83t\x83@\x83"
    "C\x83\x8B\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\n";
// ごみ箱
constexpr char kTrashName[] = "\x82\xB2\x82\xDD\x94\xA0";

int32_t opt(HTEXT opts, uint32_t k) { return opts ? rec_getint(opts, k) : 0; }
void set_opt(HTEXT opts, uint32_t k, int32_t v) {
    if (opts) rec_setint(opts, k, v);
}
void count_one(HTEXT opts) { set_opt(opts, FOP_DONE, opt(opts, FOP_DONE) + 1); }

std::string file_name(const std::string& p) {
    const size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

bool ends_with_nocase(const std::string& s, const char* suffix) {
    const size_t n = strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Every file under src (or src itself) lies at dst with the same bytes.
bool same_tree(const std::string& src, const std::string& dst) {
    std::error_code ec;
    const fs::path s(native(src)), d(native(dst));
    auto same_file = [](const fs::path& a, const fs::path& b) {
        std::string x, y;
        return read_all(a.string(), &x) && read_all(b.string(), &y) && x == y;
    };
    if (!fs::is_directory(s, ec)) return same_file(s, d);
    if (!fs::is_directory(d, ec)) return false;
    for (auto it = fs::recursive_directory_iterator(s, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), s, ec);
        if (it->is_symlink(ec)) continue;  // links are never copied
        if (it->is_directory(ec)) {
            if (!fs::is_directory(d / rel, ec)) return false;
        } else if (!same_file(it->path(), d / rel)) {
            return false;
        }
    }
    return !ec;
}

// One list line's item as a string path; "" when it has none.
std::string item_path(HTEXT list, const std::string& line) {
    HTEXT p = mbx_line_path(list, line.c_str());
    std::string s = p ? tstr(p) : std::string();
    text_free(p);
    return s;
}

int delete_item(HTEXT list, const char* line, HTEXT opts, bool count);

// 1 when a built display line of the view carries its mark.
bool any_marked(HVIEW v) {
    for (int64_t k = 1;; k++) {
        const DISPLINE* r = view_line(v, k, 0);
        if (!r) return false;
        if (r->flags & DLF_MARKED) return true;
    }
}

}  // namespace

namespace fitem {

void status(const char* fmt, ...) {
    if (!fmt) {
        if (g_status) g_status("");
        else statmsg_printf(nullptr);
        return;
    }
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (g_status) g_status(buf);
    else statmsg_printf("%s", buf);
}

std::string hdr(HTEXT rec, uint32_t k) {
    char* v = rec ? rec_gethdrdup(rec, k) : nullptr;
    std::string s = v ? v : "";
    free(v);
    return s;
}

std::string field(HTEXT rec, const char* name) {
    char* v = rec ? rec_getdupbyname(rec, name) : nullptr;
    std::string s = v ? v : "";
    free(v);
    return s;
}

bool is_mail_list(HTEXT t) { return t && mbx_is_mailbox(t) && tobj_getint(t, kListKind) == int32_t(MBXK_MAILBOX); }

std::string list_folder(HTEXT list) {
    const char* f = list ? tobj_getstr(list, kFolderKey) : nullptr;
    return f ? f : std::string();
}

std::string line_of(const char* p) { return p ? std::string(p, strcspn(p, "\r\n")) : std::string(); }

HTEXT opts_new(uint32_t k1, int32_t v1, uint32_t k2, int32_t v2) {
    HTEXT r = rec_new();
    if (r && k1) rec_setint(r, k1, v1);
    if (r && k2) rec_setint(r, k2, v2);
    return r;
}

std::string join(const std::string& path, const std::string& name) {
    if (path.empty()) return name;
    return path.back() == '/' ? path + name : path + "/" + name;
}

}  // namespace fitem

using namespace fitem;

void filer_status_standin(void (*line)(const char* s)) { g_status = line; }

void rec_stamp_trash(HTEXT rec, const void* from) {
    if (!rec) return;
    if (char* d = rec_gethdrdup(rec, REC_HDR_DATE)) {
        rec_sethdrraw(rec, kHdrOldDate, d);
        free(d);
    }
    rec_setdate(rec);
    if (from) rec_sethdrraw(rec, kHdrFrom, from);
}

int filer_copy_into(HTEXT dest, const void* path, HTEXT opts) { return filer_copy_into_as(dest, path, nullptr, opts); }

int filer_copy_into_as(HTEXT dest, const void* path, const void* name, HTEXT opts) {
    if (!path || !dest) return 0;
    const std::string p = ipath(path);
    const FSTAT st = fstat_of(native(p));
    if (p.empty() || !st.exists) return 0;
    const std::string nm = name ? ipath(name) : std::string();
    if (!st.dir && nm.empty()) return filer_copy_file_into(dest, p.c_str(), opts);
    const std::string to = join(list_folder(dest), nm.empty() ? file_name(p) : nm);
    return file_tree_copy(p.c_str(), to.c_str(), opts) ? 1 : 0;
}

int filer_copy_file_into(HTEXT dest, const void* path, HTEXT opts) {
    if (!dest || !path) return 0;
    const std::string p = ipath(path);
    if (!is_mail_list(dest)) return file_tree_copy(p.c_str(), join(list_folder(dest), file_name(p)).c_str(), opts) ? 1 : 0;
    HTEXT t = text_new();
    const FSTAT st = fstat_of(native(p));
    int ok = 0;
    if (t && st.exists && text_load(t, p.c_str())) {
        const bool trash = opt(opts, FOP_TRASH);
        if (ends_with_nocase(p, ".mbf") && !hdr(t, REC_HDR_MSGID).empty()) {
            if (trash) rec_stamp_trash(t, p.c_str());
            text_freenames(t);
            ok = filer_put_record(dest, t, opts);
            text_free(t);
            return ok;
        }
        const bool binary = text_isbinary(t);
        // A binary file would arrive as an empty record: never moved or trashed that way.
        if (!(binary && (trash || opt(opts, kMoving)))) {
            HTEXT rec = rec_new();
            if (rec) {
                if (!binary) rec_setbody(rec, t);
                rec_sethdrraw(rec, REC_HDR_SUBJECT, file_name(p).c_str());
                const FILETIME ft = ft_of(st.mtime);
                rec_sethdrf(rec, REC_HDR_DATE, "%t", &ft);
                if (trash) rec_stamp_trash(rec, p.c_str());
                ok = mbx_add_message(dest, rec, 0);
                text_free(rec);
            }
        }
    }
    text_free(t);
    if (ok) count_one(opts);
    else win_trace(kCopyFailed, p.c_str());
    return ok;
}

int filer_put_record(HTEXT dest, HTEXT rec, HTEXT opts) {
    if (opt(opts, FOP_CANCEL)) return 1;
    if (!dest || !rec) return 0;
    int ok = 0;
    if (is_mail_list(dest)) {
        mbx_wait_loaded(dest);
        const char* old = opt(opts, FOP_TRASH) ? nullptr : mbx_find_id(dest, rec);
        if (old) {
            const std::string oldline = line_of(old);
            set_opt(opts, FOP_OP, FT_COPY);
            set_opt(opts, FOP_MSGQ, 1);
            const std::string title = hdr(rec, REC_HDR_SUBJECT);
            int answer = 6;
            if (!opt(opts, FOP_ALL)) {
                HTEXT own = opts ? nullptr : rec_new();
                answer = file_confirm_delete(opts ? opts : own, title.c_str());
                text_free(own);
            }
            if (answer == 7) return 1;
            if (answer != 6) {
                set_opt(opts, FOP_CANCEL, 1);
                return 1;
            }
            // The new copy goes in before the old one goes.
            ok = mbx_store_message(dest, rec);
            if (ok) {
                mbx_wait_loaded(dest);
                const char* again = mbx_find_text(dest, mbx_field(oldline, 3).c_str(), nullptr);
                if (again) mbx_delete_message(dest, line_of(again).c_str());
            }
        } else {
            ok = mbx_store_message(dest, rec);
        }
    } else {
        ok = mbx_add_message(dest, rec, 0);
    }
    if (ok) count_one(opts);
    else {
        set_opt(opts, FOP_CANCEL, 1);
        win_trace(kCopyFailed, hdr(rec, REC_HDR_SUBJECT).c_str());
    }
    return ok ? 1 : 0;
}

namespace {

int delete_item(HTEXT list, const char* line, HTEXT opts, bool count) {
    if (opt(opts, FOP_CANCEL)) return 1;
    const std::string l = line_of(mbx_line(list, line));
    if (l.empty()) return 0;
    int ok = 0;
    if (!mbx_line_is_message(list, l.c_str())) {
        const std::string p = item_path(list, l);
        if (p.empty()) return 0;
        const int32_t before = opt(opts, FOP_DONE);
        ok = file_tree_delete(p.c_str(), opts);
        set_opt(opts, FOP_DONE, before);
    } else {
        HTEXT h = text_new();
        if (h && mbx_read_message(list, l.c_str(), h, 1)) {
            // A message with a reference date leaves a stub, so that a copy elsewhere learns of it.
            if (rec_gethdrint(h, kHdrStubOf) != 0) {
                HTEXT stub = rec_new();
                for (uint32_t k : {uint32_t(REC_HDR_DATE), kHdrStubOf, uint32_t(REC_HDR_MSGID)})
                    if (const std::string v = hdr(h, k); !v.empty()) rec_sethdrraw(stub, k, v.c_str());
                rec_sethdrint(stub, kHdrStub, 1);
                rec_touch(stub);
                ok = mbx_delete_message(list, l.c_str()) && mbx_store_message(list, stub);
                text_free(stub);
            } else {
                ok = mbx_delete_message(list, l.c_str());
            }
        }
        text_free(h);
    }
    if (ok && count) count_one(opts);
    if (!ok) {
        set_opt(opts, FOP_CANCEL, 1);
        win_trace(kNoDelete, mbx_field(l, 8).c_str());
    }
    return ok ? 1 : 0;
}

}  // namespace

int filer_delete_item(HTEXT list, const char* line, HTEXT opts) { return delete_item(list, line, opts, true); }

int filer_item_transfer(FILERWND*, HTEXT src, HTEXT dest, const char* line, uint32_t mode, HTEXT opts) {
    const std::string l = line_of(mbx_line(src, line));
    if (l.empty() || !dest) return 0;
    const bool move = mode == kMove;
    const int32_t before = opt(opts, FOP_DONE);
    bool stored = false;
    int ok = 0;
    if (mbx_line_is_message(src, l.c_str())) {
        HTEXT rec = text_new();
        if (rec && mbx_read_message(src, l.c_str(), rec, 0)) {
            text_freenames(rec);
            if (opt(opts, FOP_TRASH)) rec_stamp_trash(rec, list_folder(src).c_str());
            ok = filer_put_record(dest, rec, opts);
            stored = ok && !opt(opts, FOP_CANCEL) && opt(opts, FOP_DONE) > before;
        }
        text_free(rec);
    } else {
        const std::string p = item_path(src, l);
        if (p.empty()) return 0;
        const bool hadmoving = opt(opts, kMoving);
        if (move) set_opt(opts, kMoving, 1);
        ok = filer_copy_into(dest, p.c_str(), opts);
        if (move && !hadmoving) set_opt(opts, kMoving, 0);
        if (ok && !opt(opts, FOP_CANCEL)) {
            // A file into a mailbox counted itself; a tree copy must have left every byte there.
            if (is_mail_list(dest) && !fstat_of(native(p)).dir) stored = opt(opts, FOP_DONE) > before;
            else stored = same_tree(p, join(list_folder(dest), file_name(p)));
        }
    }
    if (move && stored) {
        const int32_t done = opt(opts, FOP_DONE);
        if (!delete_item(src, l.c_str(), opts, false)) ok = 0;
        set_opt(opts, FOP_DONE, done);
    }
    return ok;
}

int filer_item_to_trash(FILERWND* fw, HTEXT trash, HTEXT src, const char* line, HTEXT opts) {
    if (!trash || !src) return 0;
    const std::string l = line_of(mbx_line(src, line));
    if (l.empty()) return 0;
    if (!path_compare(list_folder(trash).c_str(), list_folder(src).c_str())) return filer_delete_item(src, l.c_str(), opts);
    HTEXT own = opts_new(FOP_ALL, 1, FOP_TRASH, 1);
    set_opt(own, kMoving, 1);
    const int ok = filer_item_transfer(fw, src, trash, l.c_str(), kCopy, own);
    const bool stored = ok && !opt(own, FOP_CANCEL) && opt(own, FOP_DONE) > 0 &&
                        (mbx_line_is_message(src, l.c_str()) || is_mail_list(trash) ||
                         same_tree(item_path(src, l), join(list_folder(trash), file_name(item_path(src, l)))));
    text_free(own);
    if (!stored) {
        win_trace("%s", kNoTrash);
        return 0;
    }
    return filer_delete_item(src, l.c_str(), opts);
}

int mbx_line_to_trash(HTEXT mbx, const char* line) {
    const std::string l = line_of(mbx_line(mbx, line));
    if (l.empty() || !mbx_line_is_message(mbx, l.c_str())) return 0;
    HTEXT trash = trash_open();
    HTEXT opts = rec_new();
    const int ok = trash ? filer_item_to_trash(nullptr, trash, mbx, l.c_str(), opts) : 0;
    text_free(opts);
    text_free(trash);
    return ok;
}

// ---- Walking the selection ----

int filer_apply_to_selection(FILERWND* fw, uint32_t cmd, HTEXT target) {
    if (!fw || !fw->list) return 0;
    HTEXT list = fw->list;
    const bool hold = cmd != FILER_OPEN && cmd != 934118572 && cmd != 238808;
    if (hold) tobj_setint(list, MBXP_BATCH, 1);
    HTEXT collect = nullptr;
    switch (cmd) {
    case 4664: case 160009: case 34295404: case 207264224: case kCopy: case 250829861: case kMove:
    case 1097416013: case 1235131251:
        collect = text_new();
        target = collect;
        break;
    default: break;
    }
    int handled = 0;
    if (fw->focus == FILER_ID_FOLDERS && (cmd == kCopy || cmd == kMove) && fw->folders) {
        HTEXT other = filer_other_list(fw);
        const std::string from = item_path(fw->folders, line_of(mbx_line(fw->folders, nullptr)));
        const std::string into = list_folder(other);
        if (other && !from.empty() && !into.empty() &&
            msgbox_yesno(kAskFolder, from.c_str(), into.c_str(), cmd == kCopy ? kWordCopy : kWordMove) == 6) {
            const std::string to = join(into, file_name(from));
            if (file_tree_copy(from.c_str(), to.c_str(), collect) && cmd == kMove && same_tree(from, to))
                file_tree_delete(from.c_str(), collect);
            handled = 1;
        }
    } else {
        HVIEW v = list->view;
        // Marked lines are a selection of their own: not one range of the text.
        const bool marked = v && v->selmode == SELMODE_MARKED && any_marked(v);
        const bool sel = v && (marked || sel_nonempty(v));
        if (sel || cmd == 201618923) {
            tobj_setint(list, MBXP_UPDATES, 1);
            const std::string remembered = line_of(mbx_line(list, nullptr));
            const int32_t mods = list->modcount;
            // The lines to walk are taken first: the commands may change the list.
            std::vector<std::string> lines;
            const int64_t a = sel ? sel_start(v) : 0, b = sel ? sel_end(v) : text_len(list);
            const std::string all = tstr(list);
            int64_t pos = 0;
            for (const std::string& l : split_lines(all)) {
                const int64_t end = pos + int64_t(l.size());
                if (l.empty()) {
                } else if (marked) {
                    if (sel_covers_pos(v, pos)) lines.push_back(l);
                } else if (end >= a && pos < b) {
                    lines.push_back(l);
                }
                pos = end + 2 <= int64_t(all.size()) && all[size_t(end)] == '\r' ? end + 2 : end + 1;
            }
            std::string lastkept;
            int n = 0;
            for (const std::string& l : lines) {
                if (n % 20 == 0) status(kWorking, n + 1);
                n++;
                const char* at = mbx_find_text(list, mbx_field(l, 3).c_str(), nullptr);
                const std::string cur = at ? line_of(at) : l;
                const int r = filer_item_command(fw, cur.c_str(), cmd, target);
                if (r) handled++;
                else lastkept = cur;
                if (collect && !r) break;
            }
            const std::string back = list->modcount == mods ? remembered : lastkept;
            if (!back.empty())
                if (const char* at = mbx_find_text(list, mbx_field(back, 3).c_str(), nullptr)) text_setcurptr(list, at);
            status("%s", kDone);
            tobj_setint(list, MBXP_UPDATES, 0);
            if (v) caret_from_text(v, 0);
        } else {
            const std::string cur = line_of(mbx_line(list, nullptr));
            if (!cur.empty() && filer_item_command(fw, cur.c_str(), cmd, target)) handled = 1;
        }
    }
    if (collect) {
        switch (cmd) {
        case 207264224:
            if (text_len(collect)) mbx_add_record(list, collect);
            break;
        case 1235131251: memo_add(collect, 0); break;
        case 34295404: filer_to_board(fw, collect); break;
        default:
            if (rec_getint(collect, FOP_REFRESH) && fw->folders) mbx_refresh_soon(fw->folders);
            if (cmd == 4664 || cmd == 160009) {
                HTEXT clip = rec_new();
                rec_sethdrraw(clip, REC_HDR_CTYPE, "text/filenames");
                rec_sethdrraw(clip, 556, cmd == 4664 ? "cut" : "copy");
                rec_setbody(clip, collect);
                clip_copy(clip, 0, text_len(clip), 150390, 0);
                text_free(clip);
            }
            break;
        }
        text_free(collect);
    }
    if (hold) tobj_setint(list, MBXP_BATCH, 0);
    return handled;
}

// ---- The item clipboard ----

int filer_paste(HTEXT target) {
    if (!target) return 0;
    HTEXT clip = mac_clip_get();
    if (!clip) return 0;
    // A record text copied elsewhere may come back led by its record mark, an empty line.
    {
        std::string s = tstr(clip);
        size_t lead = 0;
        while (lead < s.size() && (s[lead] == '\r' || s[lead] == '\n')) lead++;
        if (lead) set_text(clip, s.substr(lead));
    }
    const std::string type = hdr(clip, REC_HDR_CTYPE);
    const int64_t bp = rec_bodypos(clip);
    const std::string all = tstr(clip);
    if (type != "text/filenames" || bp <= 0 || size_t(bp) >= all.size()) {
        text_free(clip);
        return 0;
    }
    const bool cut = strcasecmp(hdr(clip, 556).c_str(), "cut") == 0;
    const std::vector<std::string> lines = split_lines(all.substr(size_t(bp)));
    text_free(clip);
    HTEXT opts = rec_new();
    HTEXT box = nullptr;
    std::string boxfolder;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        const size_t slash = line.find_last_of('/');
        const std::string namepart = slash == std::string::npos ? line : line.substr(slash + 1);
        int ok = 1;
        if (!namepart.empty() && namepart[0] == '<' && slash != std::string::npos) {
            const std::string folder = line.substr(0, slash);
            if (!box || folder != boxfolder) {
                text_free(box);
                box = mbx_new_windowless();
                boxfolder = folder;
                if (box && !mbx_open(box, folder.c_str())) {
                    text_free(box);
                    box = nullptr;
                }
            }
            const char* at = box ? mbx_find_text(box, namepart.c_str(), nullptr) : nullptr;
            if (!at && box && mbx_wait_loaded(box)) at = mbx_find_text(box, namepart.c_str(), nullptr);
            if (!at) {
                win_trace(kNotFound, line.c_str());
                continue;
            }
            ok = filer_item_transfer(nullptr, box, target, line_of(at).c_str(), cut ? kMove : kCopy, opts);
        } else {
            const int32_t before = opt(opts, FOP_DONE);
            if (cut) set_opt(opts, kMoving, 1);
            ok = filer_copy_into(target, line.c_str(), opts);
            set_opt(opts, kMoving, 0);
            if (ok && cut && !opt(opts, FOP_CANCEL)) {
                const bool stored = is_mail_list(target) && !fstat_of(native(line)).dir
                                        ? opt(opts, FOP_DONE) > before
                                        : same_tree(line, join(list_folder(target), file_name(line)));
                if (stored) {
                    const int32_t done = opt(opts, FOP_DONE);
                    file_tree_delete(line.c_str(), opts);
                    set_opt(opts, FOP_DONE, done);
                }
            }
        }
        if (!ok || opt(opts, FOP_CANCEL)) break;
    }
    text_free(box);
    const int done = opt(opts, FOP_DONE);
    text_free(opts);
    status(kPasted, done);
    if (target && mbx_is_mailbox(target)) mbx_refresh_soon(target);
    return done;
}

// ---- Moving mail folders ----

const char* list_find_parent_line(HTEXT list, const char* line) {
    if (!list || !line) return nullptr;
    auto level = [](const std::string& l) {
        const char* p = l.c_str();
        uint64_t v = 0;
        return rd36(p, p + l.size(), &v) ? int64_t(v) : int64_t(0);
    };
    const std::string self = line_of(line);
    const int64_t mine = level(self);
    const std::string all = tstr(list);
    const char* base = text_cstr(list);
    const size_t at = size_t(line - base) <= all.size() ? size_t(line - base) : all.size();
    size_t end = at;
    while (end > 0) {
        size_t e = end - 1;  // the LF that ends the previous line
        size_t s = e;
        while (s > 0 && all[s - 1] != '\n') s--;
        if (level(line_of(all.c_str() + s)) <= mine) return base + s;
        end = s;
    }
    return nullptr;
}

int mbx_set_move_target(HTEXT list, const char* line, const void* newpath) {
    if (!list || !line || !newpath) return 0;
    const std::string key = mbx_field(line_of(line), 3);
    const char* p = key.c_str() + (key.empty() ? 0 : 1);
    uint64_t id = 0;
    if (!rd36(p, key.c_str() + key.size(), &id)) return 0;
    const std::string target = "<" + b36(id) + "-" + ipath(newpath) + ">";
    return mbx_reload_at(list, target.c_str());
}

int filer_move_folder(HTEXT list, int intoprev) {
    if (!list || !mbx_all_loaded(list)) return 0;
    const char* cur = mbx_line(list, nullptr);
    const std::string l = line_of(cur);
    const std::string path = item_path(list, l);
    if (path.empty() || path_kind(path.c_str()) != MBXK_MAILBOX) {
        status("%s", kOnlyMail);
        return 0;
    }
    std::string to;
    if (intoprev) {
        const char* parent = list_find_parent_line(list, cur);
        if (!parent) return 0;
        to = join(item_path(list, line_of(parent)), file_name(path));
    } else {
        const std::string first = line_of(text_cstr(list));
        if (first == l) return 0;
        const std::string up = path.substr(0, path.find_last_of('/'));
        const size_t s = up.find_last_of('/');
        if (s == std::string::npos) return 0;
        const std::string parent = up.substr(0, s);
        if (!path_compare(up.c_str(), item_path(list, first).c_str())) return 0;
        to = join(parent, file_name(path));
    }
    if (to.empty() || to == path) return 0;
    if (!file_move(path.c_str(), to.c_str())) return 0;
    mbx_set_move_target(list, cur, to.c_str());
    return 1;
}

// ---- Sorting rules ----

HTEXT filer_read_rules(HTEXT mbx, HTEXT rules, uint32_t flags) {
    if (!mbx || !rules) return nullptr;
    HTEXT basetext = cfg_base_folder(list_folder(mbx).c_str());
    const std::string base = basetext ? tstr(basetext) : std::string();
    text_free(basetext);
    const int64_t bp = rec_bodypos(rules);
    const std::string all = tstr(rules);
    if (bp < 0 || size_t(bp) > all.size()) return nullptr;
    HTEXT out = text_new();
    if (!out) return nullptr;
    for (const std::string& line : split_lines(all.substr(size_t(bp)))) {
        if (line.empty()) continue;
        HTEXT r = rec_fromattrs(line.c_str(), int64_t(std::min<size_t>(line.size(), 1024)), 0);
        if (!r) continue;
        bool keep = rec_getint(r, 27905) != 0;
        const uint32_t kind = uint32_t(rec_getint(r, 626117));
        if (keep && kind == 0) {
            const std::string ref = rec_getstring(r, 16944);
            HTEXT f = ref.empty() ? nullptr : cfg_resolve_folderref(base.c_str(), ref.c_str(), 0);
            const std::string folder = f ? tstr(f) : std::string();
            text_free(f);
            if (folder.empty()) keep = false;
            else rec_settext(r, kFolderKey, folder.c_str());
        } else if (keep && kind == FOP_TRASH) {
            rec_setint(r, FOP_TRASH, 1);
        } else {
            keep = false;
        }
        if (keep) rec_setint(r, 373312952, 1);
        if (keep && (flags & 1)) {
            HTEXT m = search_new_matcher(r);
            if (!m) keep = false;
            else {
                rec_setptr(r, 31155, m);
                rec_ownhtext(out, m);
                text_free(m);
            }
        }
        if (keep) rec_append(out, r);
        text_free(r);
    }
    text_rewind(out);
    return out;
}

int filer_apply_rules(HTEXT mbx, HTEXT rules, FILERWND* fw) {
    HTEXT list = filer_read_rules(mbx, rules, 0);
    if (!list) return 0;
    int total = 0;
    text_rewind(list);
    while (HTEXT rule = rec_readnext(list)) {
        HTEXT box = mbx_new_windowless();
        tobj_settext(box, 378499590, rule);
        if (box && mbx_open(box, list_folder(mbx).c_str()) && mbx_wait_loaded(box)) {
            tobj_setint(box, MBXP_UPDATES, 1);
            tobj_setint(box, MBXP_BATCH, 1);
            const bool trash = rec_getint(rule, FOP_TRASH) != 0;
            const std::string folder = trash ? std::string(kTrashName) : rec_getstring(rule, kFolderKey);
            if (mbx_line_count(box) > 0) {
                HTEXT dest = trash ? trash_open() : mbx_new_windowless();
                if (dest && !trash && !mbx_open(dest, folder.c_str())) {
                    text_free(dest);
                    dest = nullptr;
                }
                int moved = 0;
                HTEXT opts = rec_new();
                std::vector<std::string> lines;
                for (int64_t i = 0, n = mbx_line_count(box); i < n; i++) lines.push_back(mbx_line_at(box, i));
                for (const std::string& l : dest ? lines : std::vector<std::string>{}) {
                    const int ok = trash ? filer_item_to_trash(fw, dest, box, l.c_str(), opts)
                                         : filer_item_transfer(fw, box, dest, l.c_str(), kMove, opts);
                    if (!ok || opt(opts, FOP_CANCEL)) break;
                    moved++;
                }
                text_free(opts);
                text_free(dest);
                win_trace(kRuleMoved, folder.c_str(), moved);
                total += moved;
            } else {
                win_trace(kRuleNone, folder.c_str());
            }
            tobj_setint(box, MBXP_BATCH, 0);
            tobj_setint(box, MBXP_UPDATES, 0);
        }
        text_free(box);
        text_free(rule);
    }
    text_free(list);
    return total;
}
