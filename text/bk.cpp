// Backup generations and auto-save.
#include "text/bk.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/workdir.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/roads.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "text/undo.h"
#include "base/trace.h"

namespace fs = std::filesystem;

namespace {

// アンドゥバッファにエラーがあるためバックアップを出力できません。復旧するにはファイルを閉じて開き直します。
const char MSG_LOGERROR[] =
    "\x83" "A\x83\x93\x83h\x83" "D\x83o\x83" "b\x83t\x83@\x82\xC9\x83G\x83\x89\x81[\x82\xAA\x82\xA0\x82\xE9\x82\xBD"
    "\x82\xDF\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xF0\x8Fo\x97\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81"
    "B\x95\x9C\x8B\x8C\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x95\xC2\x82\xB6\x82\xC4\x8AJ"
    "\x82\xAB\x92\xBC\x82\xB5\x82\xDC\x82\xB7\x81" "B\n";
// 自動保存のバックアップが残っています。%s
const char MSG_LEFTTRUNC[] =
    "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xAA\x8E" "c\x82\xC1\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB7\x81" "B%s\n";
// ファイルが他のツールで編集されています %s
const char MSG_EDITED[] =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xBC\x82\xCC\x83" "c\x81[\x83\x8B\x82\xC5\x95\xD2\x8FW\x82\xB3\x82\xEA\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB7 %s\n";
// 自動保存のバックアップが残っています %s
const char MSG_LEFTASAVE[] =
    "\x8E\xA9\x93\xAE\x95\xDB\x91\xB6\x82\xCC\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x82\xAA\x8E" "c\x82\xC1\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB7 %s\n";
// 世代履歴を使用できないテキストです。
const char MSG_NOHISTORY[] =
    "\x90\xA2\x91\xE3\x97\x9A\x97\xF0\x82\xF0\x8Eg\x97p\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x83" "e\x83L\x83X\x83g\x82\xC5"
    "\x82\xB7\x81" "B";
// 見つかりませんでした。
const char MSG_NOTFOUND[] = "\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";

// The extra field of a backup member: u32 size, u32 file time low, high.
constexpr int BK_EXTRA = 12;

HTEXT open_backup(const std::string& path) {
    return text_road_or<HTEXT>(nullptr, text_roads.zip_open_backup, static_cast<const void*>(path.c_str()));
}

HTEXT load_newlines(HTEXT t, uint32_t code) { return text_road_or<HTEXT>(nullptr, text_roads.load_newlines, t, code); }

std::string bytes_of(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    if (!t || !t->buf) return s;
    int64_t gs = static_cast<int64_t>(t->gapstart), ge = static_cast<int64_t>(t->gapend);
    int64_t len = text_len(t);
    from = std::clamp<int64_t>(from, 0, len);
    to = std::clamp<int64_t>(to, from, len);
    s.reserve(static_cast<size_t>(to - from));
    if (from < gs) s.append(t->buf + from, static_cast<size_t>(std::min(to, gs) - from));
    if (to > gs) {
        int64_t a = std::max(from, gs);
        s.append(t->buf + ge + (a - gs), static_cast<size_t>(to - a));
    }
    return s;
}

std::string content_of(HTEXT t) { return bytes_of(t, 0, text_len(t)); }

std::string take(HTEXT t) {
    std::string s = content_of(t);
    text_free(t);
    return s;
}

HTEXT text_with(const std::string& s) {
    HTEXT t = text_new();
    if (t && !s.empty() && text_addbytes(t, s.data(), static_cast<int64_t>(s.size())) != static_cast<int64_t>(s.size())) {
        text_free(t);
        return nullptr;
    }
    if (t) text_rewind(t);
    return t;
}

bool has_file(HTEXT t) { return t->filename && *t->filename; }

std::string file_name_of(HTEXT t) { return has_file(t) ? path_filename(t->filename) : std::string(); }

std::string folder_of(HTEXT t) { return take(getworkfolder(t, WORKDIR_ID, 0)); }

// The name before the generation number: N + "." or "noname" + E + ".".
std::string gen_prefix(HTEXT t) {
    if (has_file(t)) return file_name_of(t) + ".";
    return std::string("noname") + text_road_or("", text_roads.text_ext, t) + ".";
}

// The UTF-8 path the system uses for an internal-code path.
std::string native(const std::string& path) { return file_native_utf8(path.c_str()); }

bool qualifies(HTEXT t) {
    return t && t->undo && t->undo->log && (t->savemsgs || (t->undo->state & UNDO_FORCEBK)) && !t->archive && !t->pdf;
}

bool is_protected(HTEXT t) { return t->password != nullptr; }

// The first word of a member name, as the words "flow", "leaf", "asave" and "now" are told apart.
bool word_is(const std::string& name, const char* word) {
    size_t n = strlen(word);
    if (name.size() < n || strncasecmp(name.data(), word, n) != 0) return false;
    return name.size() == n || !isalnum(static_cast<unsigned char>(name[n]));
}

struct Member {
    std::string name;
    uint64_t offset = 0;
    bool hasextra = false;
    uint32_t size = 0, timelo = 0, timehi = 0;
};

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> v;
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        std::string line = s.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        v.push_back(line);
        if (e == std::string::npos) break;
        i = e + 1;
    }
    return v;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> f;
    size_t i = 0;
    while (true) {
        size_t e = line.find('\t', i);
        f.push_back(line.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos) break;
        i = e + 1;
    }
    return f;
}

std::vector<Member> members_of(HTEXT zip) {
    std::vector<Member> v;
    HTEXT list = zip ? text_road_or<HTEXT>(nullptr, text_roads.zip_member_list, zip) : nullptr;
    if (!list) return v;
    for (const std::string& line : lines_of(content_of(list))) {
        std::vector<std::string> f = fields_of(line);
        if (f.size() < 2 || f[0].empty()) continue;
        Member m;
        m.name = f[0];
        m.offset = strtoull(f[1].c_str(), nullptr, 10);
        if (f.size() >= 4) {
            unsigned long a, b, c;
            if (sscanf(f[3].c_str(), "%lu,%lu,%lu", &a, &b, &c) == 3) {
                m.hasextra = true;
                m.size = static_cast<uint32_t>(a), m.timelo = static_cast<uint32_t>(b), m.timehi = static_cast<uint32_t>(c);
            }
        }
        v.push_back(m);
    }
    return v;
}

// The length of the saved content as the archive recorded it: the size of its last
// "file:" or "flow" member.
uint32_t saved_size(HTEXT zip, HTEXT doc) {
    std::vector<Member> v = members_of(zip);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (it->hasextra && (word_is(it->name, "flow") || it->name.rfind("file:", 0) == 0)) return it->size;
    return static_cast<uint32_t>(text_len(doc));
}

// Appends a member with the backup extra; the archive file follows.
int add_member(HTEXT zip, HTEXT doc, const std::string& name, const std::string& data, uint32_t size) {
    HTEXT m = text_with(data);
    HTEXT extra = text_new();
    int r = 0;
    if (m && extra) {
        m->filetime[0] = doc->filetime[0];
        m->filetime[1] = doc->filetime[1];
        char x[BK_EXTRA];
        uint32_t v[3] = {size, doc->filetime[0], doc->filetime[1]};
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 4; k++) x[i * 4 + k] = static_cast<char>(v[i] >> (8 * k));
        if (text_addbytes(extra, x, BK_EXTRA) == BK_EXTRA) {
            int64_t before = text_len(zip);
            HTEXT mname = text_newfield(name.c_str());
            r = mname && text_road_or(0, text_roads.zip_add_entry, zip, m, static_cast<const void*>(m), static_cast<const void*>(mname), extra);
            text_free(mname);
            if (r) {
                // Only the new member goes to the file when the file still holds what came
                // before it, so a save costs the member, not the archive.
                FINDDATA fd{};
                HANDLE h = INVALID_HANDLE_VALUE;
                if (zip->filename && file_stat(zip->filename, &fd) &&
                    (int64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow) == before)
                    h = file_open(zip->filename, GENERIC_WRITE, 0, nullptr);
                bool done = false;
                if (h != INVALID_HANDLE_VALUE) {
                    std::string tail = bytes_of(zip, before, text_len(zip));
                    done = file_seek_end64(h) == before &&
                           file_write(h, tail.data(), static_cast<uint32_t>(tail.size())) == tail.size();
                    file_close(h);
                    if (done) zip->modified = 0;
                }
                if (!done) text_save(zip);
            }
        }
    }
    text_free(m);
    text_free(extra);
    return r;
}

// The saved file as the first member holds it: loaded again and converted the way the
// frame converts a loaded document; a protected document in its protected form.
std::string first_content(HTEXT t) {
    if (is_protected(t)) {
        HTEXT e = tobj_encode(t, nullptr);
        return e ? take(e) : std::string();
    }
    if (!has_file(t)) return content_of(t);
    HTEXT f = text_new();
    std::string s;
    if (f && text_load(f, t->filename) == 1) {
        if (t->code) code_textdecode(f, t->code);
        HTEXT c = t->newline == 1 ? load_newlines(f, 126) : t->newline == 2 ? load_newlines(f, 438) : nullptr;
        s = content_of(c ? c : f);
        text_free(c);
    }
    text_free(f);
    return s;
}

void empty_text(HTEXT t) {
    text_setcur(t, 0);
    text_delete(t, text_len(t));
}

std::string archive_path(HTEXT t) {
    std::string folder = folder_of(t);
    if (folder.empty()) return folder;
    return folder + file_name_of(t) + ".bk";
}

void trace_name(const char* fmt, HTEXT t) { win_trace_show(fmt, has_file(t) ? t->filename : ""); }

// The archive files of the text in its folder with their generation numbers, lowest first.
struct Gen {
    int num;
    fs::path path;
};
std::vector<Gen> generations(HTEXT t, const std::string& folder) {
    std::vector<Gen> v;
    std::string nf = native(folder + "x");
    if (nf.empty()) return v;
    fs::path dir = fs::path(nf).parent_path();
    std::string prefix = fs::path(native(folder + gen_prefix(t) + "x")).filename().string();
    prefix.pop_back();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.size() <= prefix.size() + 3 || n.compare(0, prefix.size(), prefix) != 0 ||
            n.compare(n.size() - 3, 3, ".bk") != 0)
            continue;
        std::string mid = n.substr(prefix.size(), n.size() - prefix.size() - 3);
        if (mid.empty() || mid.size() > 9 || !std::all_of(mid.begin(), mid.end(), ::isdigit)) continue;
        v.push_back({atoi(mid.c_str()), it->path()});
    }
    std::sort(v.begin(), v.end(), [](const Gen& a, const Gen& b) { return a.num < b.num; });
    return v;
}

}  // namespace

HTEXT bk_folder(HTEXT t, const char* name) {
    std::string f = t ? folder_of(t) : std::string();
    if (f.empty()) return nullptr;
    if (name) f += name;
    return text_newstr(f.c_str());
}

int bk_gennum(const char* name) {
    if (!name) return 0;
    const char* last = strrchr(name, '.');
    if (!last) return 0;
    const char* prev = last;
    while (prev > name && prev[-1] != '.') prev--;
    if (prev == name || prev == last) return 0;
    for (const char* p = prev; p < last; p++)
        if (!isdigit(static_cast<unsigned char>(*p))) return 0;
    return atoi(prev);
}

int bk_open(HTEXT t, int flag) {
    if (!qualifies(t)) return 0;
    UNDO* u = t->undo;
    if (!u->archive) {
        if (text_len(t) > UNDO_FITSIZE) return 0;
        // A window of a larger file: the archive's first member would be the whole file,
        // read at every open, and the window's records would not replay onto it.
        if (t->partwin) return 0;
        if (has_file(t)) {
            std::string path = archive_path(t);
            if (path.empty()) return 0;
            u->archive = open_backup(path);
        } else {
            std::string folder = folder_of(t);
            if (folder.empty()) return 0;
            int g = bk_cleanup(t, 1) + 1;
            std::string path = folder + gen_prefix(t) + std::to_string(g) + ".bk";
            u->archive = open_backup(path);
            if (u->archive) text_save(u->archive);
        }
        if (!u->archive) return 0;
    }
    HTEXT zip = u->archive;
    if (flag & 1) {
        if (text_len(zip) > 0 && members_of(zip).empty()) {
            empty_text(zip);
            text_save(zip);
        }
        if (text_len(zip) == 0) {
            std::string first = first_content(t);
            add_member(zip, t, "file:" + file_name_of(t), first, static_cast<uint32_t>(first.size()));
        }
    }
    return 1;
}

namespace {

// Writes the log from the save floor to end as a member.
int write_range(HTEXT t, const char* name, int sizeflag, int64_t end) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->archive || !u->log) return 0;
    if (u->state & UNDO_ERROR) {
        win_trace_show("%s", MSG_LOGERROR);
        return 0;
    }
    HTEXT zip = u->archive;
    if (text_len(zip) == 0) return 0;
    // The records hold the plain text of a protected document: they stay in memory.
    if (is_protected(t)) return 1;
    if (u->savefloor >= end) return 1;
    std::string data = bytes_of(u->log, u->savefloor, end);
    uint32_t size = sizeflag ? static_cast<uint32_t>(text_len(t)) : saved_size(zip, t);
    return add_member(zip, t, name, data, size);
}

// The records up to the log cursor: what the document shows now.
int64_t done_end(UNDO* u) { return text_getcur(u->log); }

// Moves the archive to the next numbered generation; empties it.
int rotate(HTEXT t) {
    UNDO* u = t->undo;
    HTEXT zip = u ? u->archive : nullptr;
    if (!zip || text_len(zip) == 0 || !has_file(t)) return 0;
    std::string folder = folder_of(t);
    if (folder.empty()) return 0;
    int g = bk_cleanup(t, 1);
    std::string path = folder + file_name_of(t) + "." + std::to_string(g + 1) + ".bk";
    if (!text_saveas(zip, path.c_str())) return 0;
    empty_text(zip);
    text_save(zip);
    return 1;
}

}  // namespace

int bk_write(HTEXT t, const char* name, int sizeflag) {
    return t && t->undo && t->undo->log ? write_range(t, name, sizeflag, text_len(t->undo->log)) : 0;
}

int bk_start(HTEXT t) { return t && t->undo ? bk_open(t, 1) : 0; }

// The save floor is the log cursor, not the log's end: after an undo the saved content is
// the state at the cursor, and the redo tail lies beyond it.
void bk_on_save(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return;
    u->mergekind = 0;
    if (!u->histtext && bk_open(t, 0)) {
        HTEXT zip = u->archive;
        if (is_protected(t)) {
            // Each saved state is a generation of its own, in the protected form.
            rotate(t);
            bk_open(t, 1);
        } else if (text_len(zip) > 0 && ((u->state & UNDO_NOFLOOR) || u->savefloor > done_end(u))) {
            // No run of records leads from the last member to this content: start afresh
            // from the file as saved.
            rotate(t);
            bk_open(t, 1);
        } else {
            bk_checklast(t, BKC_DROP);
            write_range(t, "flow", 1, done_end(u));
            // The new generation starts from the content as saved, so that later saves have a base.
            if (text_len(zip) > BK_GENSIZE && bk_newgen(t)) bk_open(t, 1);
        }
    }
    u->savefloor = text_getcur(u->log);
    u->asavemark = text_len(u->log);
    u->state &= ~UNDO_NOFLOOR;
}

int bk_autosave(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log || u->histtext || text_len(t) > UNDO_FITSIZE) return 0;
    uint32_t now = GetTickCount();
    if (now - u->asavetime <= BK_ASAVEGAP) return 0;
    u->asavetime = now;
    if (text_len(u->log) <= u->asavemark) return 0;
    u->mergekind = 0;
    int r = 0;
    if (u->savefloor <= done_end(u) && !(u->state & UNDO_NOFLOOR) && bk_open(t, 1)) {
        bk_checklast(t, BKC_DROP);
        r = write_range(t, "asave", 0, done_end(u)) && !is_protected(t) && u->savefloor < done_end(u);
    }
    u->asavemark = text_len(u->log);
    return r;
}

int bk_checklast(HTEXT t, int flags) {
    UNDO* u = t ? t->undo : nullptr;
    HTEXT zip = u ? u->archive : nullptr;
    std::vector<Member> v = members_of(zip);
    if (v.empty()) return 0;
    const Member& last = v.back();
    if (flags & BKC_CHECK) {
        if (last.hasextra) {
            bool timeok = last.timelo == t->filetime[0] && last.timehi == t->filetime[1];
            if (!timeok || last.size != static_cast<uint32_t>(text_len(t))) {
                trace_name(timeok && last.name == "leaf:trunc" ? MSG_LEFTTRUNC : MSG_EDITED, t);
                bk_newgen(t);
                return 0;
            }
        }
    }
    if (!word_is(last.name, "asave")) {
        if ((flags & BKC_CHECK) && v.size() >= static_cast<size_t>(BK_MAXMEMBERS)) bk_newgen(t);
        return 0;
    }
    if (flags & BKC_DROP) {
        text_setcur(zip, static_cast<int64_t>(last.offset));
        text_delete(zip, text_len(zip) - static_cast<int64_t>(last.offset));
        text_save(zip);
    } else if (flags & BKC_RENAME) {
        text_setcur(zip, static_cast<int64_t>(last.offset));
        if (!text_road_or(0, text_roads.zip_rename_member, zip, static_cast<const void*>("leaf:asave"))) return 0;
    }
    return 1;
}

void bk_beginspan(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u) return;
    if (u->spans) {
        u->spans++;
        return;
    }
    if (!bk_open(t, 0)) return;
    u->spans = 1;
    if (bk_checklast(t, BKC_RENAME | BKC_CHECK) == 1) {
        trace_name(MSG_LEFTASAVE, t);
        text_save(u->archive);
    }
}

void bk_truncate(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->log) return;
    int64_t end = text_len(u->log);
    if (u->savefloor < end) {
        if (u->savefloor <= done_end(u) && !(u->state & UNDO_NOFLOOR) && bk_open(t, 1)) {
            bk_checklast(t, BKC_DROP);
            write_range(t, "leaf:trunc", 0, done_end(u));
        }
        text_setcur(u->log, u->savefloor);
        text_delete(u->log, end - u->savefloor);
        u->asavemark = std::min(u->asavemark, u->savefloor);
        u->groupstart = std::min(u->groupstart, u->savefloor);
    }
}

void bk_endspan(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->spans) return;
    if (--u->spans) return;
    bk_truncate(t);
    HTEXT zip = u->archive;
    if (zip && text_len(zip) == 0 && zip->filename) file_delete(zip->filename);
}

int undo_start(HTEXT t) {
    if (!t || !undo_new(t)) return 0;
    undo_reset(t);
    t->undo->state |= UNDO_FORCEBK;
    bk_beginspan(t);
    // A text that gets no archive still counts its span.
    if (!t->undo->spans) t->undo->spans = 1;
    return 1;
}

int bk_newgen(HTEXT t) {
    if (!t || !t->undo || !rotate(t)) return 0;
    undo_reset(t);
    return 1;
}

int bk_cleanup(HTEXT t, int prune) {
    if (!t) return 0;
    std::string folder = folder_of(t);
    if (folder.empty()) return 0;
    std::vector<Gen> v = generations(t, folder);
    if (prune && v.size() > static_cast<size_t>(BK_MAXGENS)) {
        std::error_code ec;
        size_t drop = v.size() - BK_MAXGENS;
        for (size_t i = 0; i < drop; i++) fs::remove(v[i].path, ec);
        v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(drop));
        // Through ".tmp" first: a new number may be the old number of a later file.
        for (Gen& g : v) {
            fs::path tmp = g.path;
            tmp += ".tmp";
            fs::rename(g.path, tmp, ec);
            g.path = tmp;
        }
        std::string prefix = fs::path(native(folder + gen_prefix(t) + "x")).filename().string();
        prefix.pop_back();
        for (size_t i = 0; i < v.size(); i++)
            fs::rename(v[i].path, v[i].path.parent_path() / (prefix + std::to_string(i + 1) + ".bk"), ec);
        v = generations(t, folder);
    }
    return v.empty() ? 0 : v.back().num;
}

void bk_close(HTEXT t) {
    UNDO* u = t ? t->undo : nullptr;
    if (!u || !u->archive) return;
    if (!has_file(t) && u->archive->filename) file_delete(u->archive->filename);
    text_free(u->archive);
    u->archive = nullptr;
}

// ---- History ----

namespace {

std::string line_at(HTEXT list, int64_t line) {
    std::vector<std::string> v = lines_of(content_of(list));
    return line >= 1 && line <= static_cast<int64_t>(v.size()) ? v[static_cast<size_t>(line - 1)] : std::string();
}

void set_content(HTEXT t, const std::string& s) {
    text_clear(t);
    if (!s.empty()) text_insbytes(t, s.data(), static_cast<int64_t>(s.size()));
    text_rewind(t);
}

void set_list(HTEXT list, const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    set_content(list, s);
}

std::string archive_of(BKHIST* h, const std::string& line) {
    if (h->flag == 1) return h->doc->filename ? h->doc->filename : "";
    return h->folder + line.substr(1);
}

// The member at index k of the archive (0 the first member) into out; 1 when extracted.
int extract_at(HTEXT zip, int64_t k, HTEXT out) {
    HTEXT list = text_road_or<HTEXT>(nullptr, text_roads.zip_entrylist, zip);
    if (!list || !text_gotoline(list, k + 1)) return 0;
    return text_road_or(0, text_roads.zip_extract_keepname, zip, out);
}

// Replays a whole member onto the preview.
void replay_all(HTEXT preview, HTEXT log) {
    UNDO tmp{};
    tmp.log = log;
    text_setcur(log, 0);
    undo_redotext(preview, &tmp, UNDO_ALL);
}

void free_log(BKHIST* h) {
    text_free(h->log);
    h->log = nullptr;
}

}  // namespace

int bk_history_begin(BKHIST* h, HTEXT t, HVIEW v, int flag) {
    *h = BKHIST{};
    UNDO* u = t ? t->undo : nullptr;
    bool ok = u && u->log && (flag == 1 ? has_file(t) : bk_open(t, 0) == 1);
    std::string folder = ok ? folder_of(t) : std::string();
    if (!ok || folder.empty()) {
        text_message("%s", MSG_NOHISTORY);
        return 0;
    }
    h->doc = t, h->view = v, h->flag = flag, h->folder = folder;
    std::vector<std::string> lines;
    if (flag == 1) {
        lines.push_back("." + file_name_of(t));
        u->state |= UNDO_ONEFILE;
    } else {
        for (const Gen& g : generations(t, folder)) {
            // The names as the folder lists them are native; the list holds the internal code.
            std::string n = g.path.filename().string();
            std::string internal = has_file(t) ? gen_prefix(t) + n.substr(n.size() - 3 - std::to_string(g.num).size())
                                               : n;
            lines.push_back("." + internal);
        }
        if (has_file(t) && u->archive && u->archive->filename && file_is_file(u->archive->filename))
            lines.push_back("." + file_name_of(t) + ".bk");
        lines.push_back(".now");
    }
    h->list = text_new();
    h->preview = text_newbigdoc();
    if (!h->list || !h->preview) {
        bk_history_end(h);
        return 0;
    }
    set_list(h->list, lines);
    std::string name = file_name_of(t);
    if (flag == 1 && name.find('.') != std::string::npos) name.erase(name.find('.'));
    if (!name.empty()) tobj_setstr(h->preview, TP_NAME, name.c_str());
    u->histview = v;
    u->histtext = t;
    u->savedlog = u->log;
    u->log = nullptr;
    return 1;
}

int bk_history_show(BKHIST* h, int64_t line) {
    if (!h || !h->list || !h->preview) return 0;
    UNDO* u = h->doc->undo;
    std::string l = line_at(h->list, line);
    if (l.empty()) return 0;
    free_log(h);
    text_setcur(h->list, 0);
    text_gotoline(h->list, line);
    if (l == ".now") {
        HTEXT own = u->savedlog ? u->savedlog : u->log;
        set_content(h->preview, content_of(h->doc));
        h->preview->modified = 0;
        text_setcur(h->preview, text_getcur(h->doc));
        h->log = text_with(content_of(own));
        if (h->log) text_setcur(h->log, text_len(h->log));
        return 1;
    }
    // The archive line at or above the line, and how far below it the line is.
    int64_t aline = line;
    while (aline > 1 && line_at(h->list, aline)[0] != '.') aline--;
    std::string aname = line_at(h->list, aline);
    if (aname.empty() || aname[0] != '.') return 0;
    int64_t i = line - aline;
    HTEXT zip = open_backup(archive_of(h, aname));
    if (!zip) return 0;
    std::vector<Member> mem = members_of(zip);
    if (i == 0) {
        std::string next = line_at(h->list, aline + 1);
        if (mem.size() > 1 && (next.empty() || next[0] == '.')) {
            // Expand the archive: its members below its line.
            std::vector<std::string> all = lines_of(content_of(h->list));
            std::vector<std::string> add;
            for (size_t k = 1; k < mem.size(); k++) add.push_back(mem[k].name);
            all.insert(all.begin() + aline, add.begin(), add.end());
            set_list(h->list, all);
            text_gotoline(h->list, line);
        }
    }
    int r = 0;
    if (!mem.empty() && static_cast<size_t>(i) < mem.size() && extract_at(zip, 0, h->preview)) {
        r = 1;
        for (int64_t j = 1; j <= i; j++) {
            const std::string& n = mem[static_cast<size_t>(j)].name;
            bool flow = word_is(n, "flow");
            bool last = j == i && (word_is(n, "leaf") || word_is(n, "asave"));
            if (!flow && !last) continue;
            HTEXT log = text_new();
            if (!log || !extract_at(zip, j, log)) {
                text_free(log);
                r = 0;
                break;
            }
            if (flow && j < i) replay_all(h->preview, log);
            if (last) replay_all(h->preview, log);
            if (j == i) {
                h->log = log;
                if (flow) text_setcur(log, 0);
            } else {
                text_free(log);
            }
        }
        if (h->doc->password && tobj_isprotected(h->preview)) tobj_decode(h->preview, h->doc->password, TDC_INPLACE);
        h->preview->modified = 0;
        text_rewind(h->preview);
    }
    text_free(zip);
    return r;
}

int bk_history_command(BKHIST* h, int64_t cmd) {
    if (!h || !h->preview) return 1;
    int64_t line = text_curline(h->list);
    UNDO tmp{};
    tmp.log = h->log;
    if (cmd == BKH_OK) {
        std::string path = h->folder + file_name_of(h->doc);
        if (text_saveas(h->preview, path.c_str())) text_road(text_roads.open_file, path.c_str());
        return 1;
    }
    if (cmd == BKH_CANCEL || cmd == BKH_CLOSED) return 1;
    if (cmd == id_pack("COPY")) {
        text_road(text_roads.clip_set, h->preview, int64_t(0), text_len(h->preview), 0u, 0u);
        return 1;
    }
    if (cmd == id_pack("PREV")) {
        if (h->log) undo_steptext(h->preview, &tmp, 0);
        return 0;
    }
    if (cmd == id_pack("NEXT")) {
        if (h->log) undo_redotext(h->preview, &tmp, 0);
        return 0;
    }
    int64_t n = text_linecount(h->list);
    if (cmd == id_pack("LAST")) {
        int64_t k = line + 1;
        while (k <= n && !line_at(h->list, k).empty() && line_at(h->list, k)[0] != '.') k++;
        bk_history_show(h, k - 1 > line ? k - 1 : line);
        return 0;
    }
    if (cmd == id_pack("ASAVE")) {
        for (int64_t a = n; a >= 1; a--) {
            std::string l = line_at(h->list, a);
            if (l.empty() || l[0] != '.' || l == ".now") continue;
            HTEXT zip = open_backup(archive_of(h, l));
            std::vector<Member> mem = members_of(zip);
            text_free(zip);
            for (size_t k = mem.size(); k-- > 1;) {
                if (mem[k].name == "leaf:trunc" || mem[k].name == "leaf:asave") {
                    bk_history_show(h, a);  // expands the archive
                    bk_history_show(h, a + static_cast<int64_t>(k));
                    return 0;
                }
            }
        }
        svc_status_printf("%s", MSG_NOTFOUND);
        return 0;
    }
    if (cmd == id_pack("SAVE")) {
        HTEXT d = h->doc;
        UNDO* u = d->undo;
        bool now = line_at(h->list, line) == ".now";
        uint8_t keep = u->replay;
        u->replay |= UNDO_REPLAYING;
        std::string s = content_of(h->preview);
        text_setcur(d, 0);
        text_delete(d, text_len(d));
        if (!s.empty()) text_insbytes(d, s.data(), static_cast<int64_t>(s.size()));
        text_setcur(d, std::min(text_getcur(h->preview), text_len(d)));
        u->replay = keep;
        text_linetabclear(d);
        if (!now) {
            u->log = u->savedlog;
            u->savedlog = nullptr;
            u->histtext = nullptr;
            bk_on_save(d);
            bk_newgen(d);
        }
        return 1;
    }
    if (cmd == BKH_GOTOLINE) {
        int64_t pl = text_curline(h->preview);
        HTEXT d = h->doc;
        if (pl <= 0 || !text_gotoline(d, pl)) text_setcur(d, text_len(d));
        return 1;
    }
    return 0;
}

void bk_history_end(BKHIST* h) {
    if (!h) return;
    if (h->doc && h->doc->undo) {
        UNDO* u = h->doc->undo;
        if (u->savedlog) {
            u->log = u->savedlog;
            u->savedlog = nullptr;
        }
        u->histview = nullptr;
        u->histtext = nullptr;
        u->state &= ~UNDO_ONEFILE;
    }
    text_free(h->preview);
    text_free(h->list);
    free_log(h);
    *h = BKHIST{};
}
