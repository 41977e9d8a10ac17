#include "ui/filetree.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/code.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "host/cloud.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/shell.h"
#include "platform/platform.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kFilterSetting = 343594454;
constexpr uint32_t kStoredDocFolder = 25348;
constexpr int kEsc = 27;

// 中止しますか？
const char kAskAbort[] = "\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 中止しました\n
const char kAborted[] = "\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// コピーできません: %cs -> %cs\n
const char kCannotCopy[] = "\x83R\x83s\x81[\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: ";
// 削除できません: %cs\n
const char kCannotDelete[] = "\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: ";
// Escキーを離してください
const char kReleaseEsc[] = "Esc\x83L\x81[\x82\xF0\x97\xA3\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// リードオンリーのファイルです。\n削除しますか？\n
const char kAskDelete[] =
    "\x83\x8A\x81[\x83h\x83I\x83\x93\x83\x8A\x81[\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xB7\x81" "B\n"
    "\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n";
// 削除しますか？
const char kDeleteTitle[] = "\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// YES 削除する(&Y), NO 削除しない(&N), ALL 全て削除(&A)
const char kDeleteButtons[] =
    "YES\t\x8D\xED\x8F\x9C\x82\xB7\x82\xE9(&Y)\n"
    "NO\t\x8D\xED\x8F\x9C\x82\xB5\x82\xC8\x82\xA2(&N)\n"
    "ALL\t\x91S\x82\xC4\x8D\xED\x8F\x9C(&A)\n";
// コピー先に同じファイルがあります。\nコピー先の\n%cs\nを上書きしますか？
const char kAskOverwrite[] =
    "\x83R\x83s\x81[\x90\xE6\x82\xC9\x93\xAF\x82\xB6\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81"
    "B\n\x83R\x83s\x81[\x90\xE6\x82\xCC\n";
const char kAskOverwriteEnd[] = "\n\x82\xF0\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 上書きしますか？
const char kOverwriteTitle[] = "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// YES 上書する(&Y), NO 上書しない(&N), ALL 全て上書(&A)
const char kOverwriteButtons[] =
    "YES\t\x8F\xE3\x8F\x91\x82\xB7\x82\xE9(&Y)\n"
    "NO\t\x8F\xE3\x8F\x91\x82\xB5\x82\xC8\x82\xA2(&N)\n"
    "ALL\t\x91S\x82\xC4\x8F\xE3\x8F\x91(&A)\n";
// CANCEL キャンセル
const char kCancelButton[] = "CANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";

// Descriptions of the filters by extension word.
const char kCProgram[] = "C\x83v\x83\x8D\x83O\x83\x89\x83\x80(";  // Cプログラム(
const char kTextFile[] = "\x83" "e\x83L\x83X\x83g(";             // テキスト(
const char kStyledDoc[] = "\x91\xCC\x8D\xD9\x95\xB6\x8F\x91(";   // 体裁文書(
const char kNoExt[] = "\x8Ag\x92\xA3\x8Eq\x82\xC8\x82\xB5";       // 拡張子なし
const char kBuiltinPatterns[] = "*.*\t*.txt\t*.yxv\t*.yxz\t*.c\t*.h\t*.cpp\t*.yxc\t*.htm\t*.html\t*.php\t*.inc\t*.java";

KEYSTATEPROC g_keystate = nullptr;

std::string field(const void* x) {
    int64_t n = 0;
    const char* p = x ? text_fieldptr(x, &n) : nullptr;
    return p ? std::string(p, size_t(n)) : std::string();
}

// A field of a record as a string; "" when missing.
std::string dup_field(HTEXT rec, uint32_t id) {
    char* d = rec_getdup(rec, id);
    std::string s = d ? d : "";
    mem_free(d);
    return s;
}

std::string content(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The path with its schemes resolved and no trailing separator.
std::string resolved(const void* p) {
    HTEXT t = path_resolve(p);
    if (!t) return field(p);
    text_rewind(t);
    path_end_sep(t, 0);
    std::string s = content(t);
    text_free(t);
    return s;
}

std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + "/" + name;
}

// 1 for a symbolic link whose target is a folder; 0 for anything else (cloud paths included).
bool link_to_folder(const std::string& path) {
    if (mac_is_cloud_path(path.c_str())) return false;
    uint16_t* w = path_to_native(path.c_str());
    char* u = w ? file_wide_to_utf8(w, -1) : nullptr;
    mem_free(w);
    if (!u) return false;
    struct stat ls, st;
    bool r = lstat(u, &ls) == 0 && S_ISLNK(ls.st_mode) && stat(u, &st) == 0 && S_ISDIR(st.st_mode);
    mem_free(u);
    return r;
}

bool cancelled(HTEXT ctx) { return rec_getint(ctx, FT_CANCELLED) != 0; }
void count_one(HTEXT ctx) { rec_setint(ctx, FT_COUNT, rec_getint(ctx, FT_COUNT) + 1); }

HTEXT made_list(HTEXT ctx) { return static_cast<HTEXT>(rec_getptr(ctx, FT_MADE)); }

bool listed(HTEXT list, const std::string& path) {
    if (!list) return false;
    std::string s = content(list);
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find('\n', at);
        if (end == std::string::npos) end = s.size();
        size_t stop = end > at && s[end - 1] == '\r' ? end - 1 : end;
        if (s.compare(at, stop - at, path) == 0 && stop - at == path.size()) return true;
        at = end + 1;
    }
    return false;
}

bool read_only(const std::string& path) {
    FINDDATA fd;
    return file_stat(path.c_str(), &fd) && (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

// The question with its buttons ("ID\tlabel\n" lines) as the platform's message box; the packed
// identifier of the button chosen, CANCEL for Escape and without a platform.
uint32_t ask(const std::string& title, const std::string& message, const std::string& buttons) {
    pf::Alert a;
    a.title = mac_utf8_of(title.data(), int64_t(title.size()));
    a.message = mac_utf8_of(message.data(), int64_t(message.size()));
    std::vector<uint32_t> ids;
    for (size_t at = 0; at < buttons.size();) {
        size_t end = buttons.find('\n', at);
        if (end == std::string::npos) end = buttons.size();
        std::string line = buttons.substr(at, end - at);
        size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            ids.push_back(id_pack(line.substr(0, tab).c_str()));
            std::string label = line.substr(tab + 1);
            a.buttons.push_back(mac_utf8_of(label.data(), int64_t(label.size())));
            if (ids.back() == FT_CANCEL) a.cancelButton = int(ids.size()) - 1;
        }
        at = end + 1;
    }
    win_trace("%s\n", message.c_str());
    if (!pf::running()) return FT_CANCEL;
    pf::AlertAnswer r = pf::runAlert(a);
    return r.button >= 0 && r.button < int(ids.size()) ? ids[size_t(r.button)] : FT_CANCEL;
}

int copy_one(HTEXT ctx, const std::string& from, const std::string& to) {
    if (cancelled(ctx)) return 1;
    int ok = file_copy(from.c_str(), to.c_str(), 1);
    if (ok) {
        count_one(ctx);
    } else {
        int answer = file_confirm_delete(ctx, to.c_str());
        if (answer == 6) {
            if (read_only(to)) file_set_attributes(to.c_str(), 0);
            ok = file_copy(from.c_str(), to.c_str(), 0);
            if (ok) count_one(ctx);
        } else {
            ok = 1;  // skipped by the user
        }
    }
    if (!ok) {
        rec_setint(ctx, FT_CANCELLED, 1);
        win_trace("%s%s -> %s\n", kCannotCopy, from.c_str(), to.c_str());
    }
    file_tree_ask_abort(ctx);
    return ok;
}

int delete_one(HTEXT ctx, const std::string& path) {
    if (cancelled(ctx)) return 1;
    int ok = file_delete(path.c_str());
    if (ok) {
        count_one(ctx);
    } else {
        int answer = file_confirm_delete(ctx, path.c_str());
        if (answer == 6) {
            // Only the read-only attribute is worth another try.
            if (read_only(path)) {
                file_set_attributes(path.c_str(), 0);
                ok = file_delete(path.c_str());
                if (ok) count_one(ctx);
            }
        } else {
            ok = 1;
        }
    }
    if (!ok) {
        rec_setint(ctx, FT_CANCELLED, 1);
        win_trace("%s%s\n", kCannotDelete, path.c_str());
    }
    file_tree_ask_abort(ctx);
    return ok;
}

bool folder_empty(const std::string& folder) {
    FINDDATA fd;
    std::string pattern = join(folder, "*.*");
    HANDLE h = file_find_first(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        char* name = code_wtombdup(fd.cFileName);
        std::string n = name ? name : "";
        mem_free(name);
        if (!n.empty() && n != "." && n != "..") empty = false;
    } while (empty && file_find_next(h, &fd));
    file_find_close(h);
    return empty;
}

int walk(HTEXT ctx, const std::string& folder, const std::string* to) {
    uint32_t op = uint32_t(rec_getint(ctx, FT_OP));
    bool copying = op != FT_DELETE;
    std::string dest = to ? resolved(to->c_str()) : std::string();
    if (copying && to && !file_stat(to->c_str(), nullptr)) {
        if (!file_mkdir(to->c_str())) return 0;
        HTEXT list = made_list(ctx);
        if (!list) {
            list = text_new();
            if (!list) return 0;
            rec_setptr(ctx, FT_MADE, list);
        }
        text_gotoend(list);
        text_addbytes(list, dest.data(), int64_t(dest.size()));
        text_addnl(list);
        rec_setint(ctx, FT_MADETOP, 1);
    }
    std::string base = resolved(folder.c_str());
    int result = 1;
    FINDDATA fd;
    std::string pattern = join(base, "*.*");
    HANDLE h = file_find_first(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        bool more = true;
        while (more && result == 1 && !cancelled(ctx)) {
            char* name = code_wtombdup(fd.cFileName);
            std::string n = name ? name : "";
            mem_free(name);
            if (!n.empty() && n != "." && n != "..") {
                std::string entry = join(base, n);
                std::string target = to ? join(dest, n) : std::string();
                bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                if (dir && link_to_folder(entry)) {
                    // Never through a link: it leads out of the tree, or round in a circle.
                    if (copying)
                        win_trace("file_tree_copy: the link %s is not followed\n", entry.c_str());
                    else
                        result = delete_one(ctx, entry);
                } else if (dir) {
                    if (op == FT_COPY) {
                        if (!listed(made_list(ctx), entry) && !walk(ctx, entry, to ? &target : nullptr)) result = 0;
                    } else if (op == FT_DELETE) {
                        if (!walk(ctx, entry, nullptr)) result = 0;
                    }
                } else {
                    result = copying ? copy_one(ctx, entry, target) : delete_one(ctx, entry);
                }
            }
            more = file_find_next(h, &fd) != 0;
        }
        file_find_close(h);
    }
    if (op == FT_DELETE) {
        // What the user kept (NO, cancel, abort) keeps its folder.
        if (cancelled(ctx) || !folder_empty(base)) return result;
        result = file_remove_folder(base.c_str());
    }
    return result;
}

std::string format_name(const char* fmt_head, const std::string& name, const char* fmt_tail) {
    return std::string(fmt_head) + name + (fmt_tail ? fmt_tail : "");
}

// UTF-16 of internal-code bytes that may hold 0 bytes (each piece converted on its own).
std::vector<uint16_t> wide_of(const std::string& s) {
    std::vector<uint16_t> out;
    size_t at = 0;
    for (;;) {
        size_t nul = s.find('\0', at);
        size_t end = nul == std::string::npos ? s.size() : nul;
        if (end > at)
            if (uint16_t* w = code_mbtowdupn(s.data() + at, int64_t(end - at))) {
                for (uint16_t* p = w; *p; p++) out.push_back(*p);
                mem_free(w);
            }
        if (nul == std::string::npos) break;
        out.push_back(0);
        at = nul + 1;
    }
    return out;
}

uint16_t* wide_dup(const std::vector<uint16_t>& w) {
    auto* p = static_cast<uint16_t*>(mem_zalloc(uint32_t((w.size() + 1) * 2)));
    if (p)
        for (size_t i = 0; i < w.size(); i++) p[i] = w[i];
    return p;
}

void add_pair(std::string& out, const std::string& description, const std::string& pattern) {
    out += description;
    out += '\0';
    out += pattern;
    out += '\0';
}

std::string described(const std::string& pattern, int is_ext) {
    HTEXT t = text_new();
    if (!t) return pattern;
    filter_describe(t, pattern.c_str(), is_ext);
    std::string s = content(t);
    text_free(t);
    return s;
}

// The folder of a path: its file-name part and trailing separator cut.
std::string folder_of(const std::string& p) {
    HTEXT t = text_newstr(p.c_str());
    if (!t) return {};
    path_parent(t);
    std::string s = content(t);
    text_free(t);
    return s;
}

void native_into(uint16_t* buf, int units, const std::string& path) {
    uint16_t* w = path_to_native(path.c_str());
    if (!w) return;
    int i = 0;
    for (; w[i] && i < units - 1; i++) buf[i] = w[i];
    buf[i] = 0;
    mem_free(w);
}

}  // namespace

// ---------------- tree operations ----------------

int file_tree_op(uint32_t code, HTEXT ctx, const void* from, const void* to) {
    std::string f = field(from);
    if (f.empty() || !file_stat(from, nullptr)) return 0;
    std::string name = path_filename(f.c_str());
    if (name == "." || name == "..") return 0;
    HTEXT own = nullptr;
    if (!ctx) {
        own = ctx = rec_new();
        if (!ctx) return 0;
    }
    rec_setint(ctx, FT_OP, int32_t(code));
    std::string t = field(to);
    int result;
    if (link_to_folder(f)) {
        if (code == FT_DELETE) {
            result = delete_one(ctx, f);
        } else {
            win_trace("file_tree_copy: the link %s is not followed\n", f.c_str());
            result = 1;
        }
    } else if (file_is_dir(from)) {
        rec_delete(ctx, FT_MADE);
        result = walk(ctx, f, to ? &t : nullptr);
        if (HTEXT list = made_list(ctx)) {
            rec_delete(ctx, FT_MADE);
            text_free(list);
        }
    } else if (code == FT_DELETE) {
        result = delete_one(ctx, f);
    } else {
        result = copy_one(ctx, f, t);
    }
    if (own) text_free(own);
    return result;
}

int file_tree_copy(const void* from, const void* to, HTEXT ctx) { return file_tree_op(FT_COPY, ctx, from, to); }

int file_tree_delete(const void* path, HTEXT ctx) { return file_tree_op(FT_DELETE, ctx, path, nullptr); }

int file_confirm_delete(HTEXT ctx, const void* name) {
    if (rec_getint(ctx, FT_ALL)) return 6;
    if (rec_getint(ctx, FT_CANCELLED)) return 2;
    std::string n = field(name);
    bool del = uint32_t(rec_getint(ctx, FT_OP)) == FT_DELETE;
    std::string message = del ? format_name(kAskDelete, n, nullptr) : format_name(kAskOverwrite, n, kAskOverwriteEnd);
    std::string buttons = std::string(del ? kDeleteButtons : kOverwriteButtons) + kCancelButton;
    switch (ask(del ? kDeleteTitle : kOverwriteTitle, message, buttons)) {
    case FT_YES: return 6;
    case FT_NO: return 7;
    case FT_ALLBTN:
        rec_setint(ctx, FT_ALL, 1);
        return 6;
    default:
        rec_setint(ctx, FT_CANCELLED, 1);
        return 2;
    }
}

int file_tree_ask_abort(HTEXT ctx) {
    if (!key_esc_check(1)) return 0;
    if (msgbox_yesno("%s", kAskAbort) != 6) return 0;
    rec_setint(ctx, FT_CANCELLED, 1);
    win_trace("%s", kAborted);
    return 1;
}

KEYSTATEPROC key_set_state_proc(KEYSTATEPROC proc) {
    KEYSTATEPROC old = g_keystate;
    g_keystate = proc;
    return old;
}

int key_esc_check(int show) {
    auto down = [] { return (g_keystate ? g_keystate(kEsc) : GetAsyncKeyState(kEsc)) < 0; };
    if (!down()) return 0;
    if (show) statmsg_printf("%s", kReleaseEsc);
    while (down()) Sleep(200);
    // Queued key-downs and characters would be removed here; the emulated queue reports none.
    MSG m;
    while (PeekMessage(&m, nullptr, 256, 256, 1)) {
    }
    while (PeekMessage(&m, nullptr, 258, 258, 1)) {
    }
    return 1;
}

// ---------------- panels and filters ----------------

void filter_describe(HTEXT t, const void* pattern, int is_ext) {
    if (!t) return;
    std::string p = field(pattern);
    std::string word;
    if (is_ext) {
        size_t dot = p.find('.');
        if (dot != std::string::npos) word = p.substr(dot + 1);
    } else if (p.compare(0, 2, "*.") == 0) {
        word = p.substr(2);
    }
    const char* prefix = nullptr;
    if (!word.empty()) {
        uint32_t id = id_pack(word.c_str());
        if (id == id_pack("c") || id == id_pack("h") || id == id_pack("cpp") || id == id_pack("yxc"))
            prefix = kCProgram;
        else if (id == id_pack("txt"))
            prefix = kTextFile;
        else if (id == id_pack("yxz"))
            prefix = kStyledDoc;
        else if (id == id_pack("htm") || id == id_pack("html"))
            prefix = "HTML(";
    }
    std::string out;
    if (prefix) out += prefix;
    if (is_ext) out += '*';
    out += p;
    if (prefix) out += ')';
    text_addbytes(t, out.data(), int64_t(out.size()));
}

HTEXT filter_list_get() {
    HTEXT sys = cfg_sys_record();
    std::string value = sys ? dup_field(sys, kFilterSetting) : std::string();
    std::string words;
    for (const char* p = value.c_str(); *p;) {
        while (*p == ' ' || *p == '\t') p++;
        const char* s = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        if (p > s) {
            if (!words.empty()) words += '\t';
            words.append(s, size_t(p - s));
        }
    }
    if (sys) text_free(sys);
    if (words.empty()) return nullptr;
    HTEXT t = text_newdoc();
    if (!t) return nullptr;
    text_addbytes(t, words.data(), int64_t(words.size()));
    text_rewind(t);
    return t;
}

void filter_add_list(HTEXT t, HTEXT list, const void* patterns) {
    if (!t || !patterns) return;
    int64_t n = 0;
    const char* p = text_line(patterns, &n);
    std::string all(p ? p : "", p ? size_t(n) : 0);
    for (size_t at = 0; at <= all.size();) {
        size_t tab = all.find('\t', at);
        if (tab == std::string::npos) tab = all.size();
        std::string pat = all.substr(at, tab - at);
        if (!pat.empty()) {
            std::string out;
            add_pair(out, described(pat, 0), pat);
            text_addbytes(t, out.data(), int64_t(out.size()));
            if (list) {
                text_addbytes(list, pat.data(), int64_t(pat.size()));
                text_addnl(list);
            }
        }
        at = tab + 1;
    }
}

void file_dialog_fill(FILEDLGREC* rec, HTEXT request) {
    if (!rec) return;
    *rec = {};
    rec->size = sizeof(FILEDLGREC);
    rec->owner = win_first_frame();
    rec->file = static_cast<uint16_t*>(mem_zalloc(FILEDLG_FILEUNITS * 2));
    rec->filesize = FILEDLG_FILEUNITS;
    if (!request) return;
    std::string title = dup_field(request, FDR_TITLE), filter = dup_field(request, FDR_FILTER);
    std::string path = dup_field(request, FDR_PATH);
    if (rec_has(request, FDR_TITLE)) rec->title = code_mbtowdup(title.c_str());

    HTEXT doc = rec_gethtext(request, FDR_DOC);
    std::string filters;
    bool hasFilter = rec_has(request, FDR_FILTER) && !filter.empty();
    if (rec_getint(request, FDR_SAVEAS) == 0 || hasFilter) {
        if (hasFilter) {
            std::string f = filter, pat = f;
            for (char& c : pat)
                if (c == ' ') c = ';';
            add_pair(filters, f, pat);
        } else if (HTEXT list = filter_list_get()) {
            HTEXT work = text_new();
            if (work) {
                filter_add_list(work, nullptr, list);
                filters = content(work);
                text_free(work);
            }
            text_free(list);
        } else {
            add_pair(filters, "*.*", "*.*");
        }
    } else {
        std::string name = doc && tobj_getstr(doc, TP_NAME) ? tobj_getstr(doc, TP_NAME) : "";
        std::string ext = path_ext(name.c_str());
        if (ext.empty() || ext == ".") ext = ".txt";
        add_pair(filters, described(ext, 1), "*" + ext);
        HTEXT patterns = text_new();
        if (patterns) {
            std::string first = "*" + ext;
            text_addbytes(patterns, first.data(), int64_t(first.size()));
            text_addnl(patterns);
        }
        HTEXT work = text_new();
        HTEXT user = filter_list_get();
        if (work) {
            if (user)
                filter_add_list(work, patterns, user);
            else
                filter_add_list(work, patterns, kBuiltinPatterns);
            filters += content(work);
            text_free(work);
        }
        if (user) text_free(user);
        add_pair(filters, kNoExt, "*.");
        if (patterns) {
            text_addbytes(patterns, "*.", 2);
            text_addnl(patterns);
            text_rewind(patterns);
            rec_sethtext(request, FDR_PATTERNS, patterns);
            text_free(patterns);
        }
        if (doc) {
            const char* real = tobj_getstr(doc, TP_FILENAME);
            std::string pre = !path.empty() ? path : real ? real : "";
            if (!pre.empty() && *path_filename(pre.c_str()) && rec->file)
                native_into(rec->file, FILEDLG_FILEUNITS, pre);
        }
    }
    filters += '\0';
    rec->filter = wide_dup(wide_of(filters));

    std::string folder;
    if (!path.empty()) {
        folder = folder_of(path);
        if (rec->file && rec->file[0] == 0) native_into(rec->file, FILEDLG_FILEUNITS, path);
    } else if (doc && tobj_getstr(doc, TP_NAME) && *tobj_getstr(doc, TP_NAME)) {
        folder = folder_of(tobj_getstr(doc, TP_NAME));
    } else if (HTEXT stored = path_folder_by_id(kStoredDocFolder)) {
        folder = content(stored);
        text_free(stored);
    }
    if (!folder.empty()) rec->folder = code_mbtowdup(folder.c_str());
}

void file_dialog_free(FILEDLGREC* rec) {
    if (!rec) return;
    mem_free(rec->file);
    mem_free(rec->title);
    mem_free(rec->filter);
    mem_free(rec->folder);
    rec->file = rec->title = rec->filter = rec->folder = nullptr;
}
