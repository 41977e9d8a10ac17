#include "ime/imefolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "base/id.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/sel.h"
#include "frame/apptarget.h"
#include "host/msg.h"
#include "ime/userdic.h"
#include "ime/wordlist.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/cfg.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/word.h"
#include "ui/msgbox.h"
#include "ui/propdlg.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr const char kFolderText[] = "qk~text.txt";

// ユーザ辞書は存在しません。\n%s\n
constexpr const char kNoUserDic[] =
    "\x83\x86\x81\x5B\x83\x55\x8E\xAB\x8F\x91\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81\x42\n%s\n";
// フォルダテキストは存在しません。\n%s\n
constexpr const char kNoFolderText[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9"
    "\x82\xF1\x81\x42\n%s\n";
// フォルダテキストに、選択部分を追加しました
constexpr const char kAddedPassage[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC9\x81\x41\x91\x49\x91\xF0\x95\x94\x95\xAA"
    "\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// フォルダテキストのファイルを更新しました
constexpr const char kUpdatedFile[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0"
    "\x8D\x58\x90\x56\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// フォルダテキストに、ファイルを追加しました
constexpr const char kAddedFile[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xC9\x81\x41\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// フォルダテキストの追加に失敗しました
constexpr const char kAddFailed[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94\x73"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// The registration dialog: 単語登録, with the fields 単語 and 読み.
constexpr const char kRegisterTitle[] = "\x92\x50\x8C\xEA\x93\x6F\x98\x5E";
// The reading first: typing goes to the first item.
constexpr const char kRegisterItems[] = "READ\t\x93\xC7\x82\xDD\tstr\r\nWORD\t\x92\x50\x8C\xEA\tstr\r\n";

// A selection of at least one character.
bool has_selection(HVIEW v) { return v->selmode && sel_start(v) != sel_end(v); }

std::string str_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The document's file path, empty for a document without one.
std::string doc_path(HTEXT t) {
    const char* p = tobj_getstr(t, TP_FILENAME);
    return p ? std::string(p, strcspn(p, "\t\r\n")) : std::string();
}

// The line of [a, b) of s ends at b; the offset after its line break, or -1 when none follows.
int64_t after_break(const std::string& s, int64_t b) {
    if (b < int64_t(s.size()) && s[size_t(b)] == '\n') return b + 1;
    if (b + 1 < int64_t(s.size()) && s[size_t(b)] == '\r' && s[size_t(b) + 1] == '\n') return b + 2;
    return -1;
}

// The end of the line that starts at a (line break excluded).
int64_t line_end(const std::string& s, int64_t a) {
    int64_t e = a;
    while (e < int64_t(s.size()) && s[size_t(e)] != '\n' && s[size_t(e)] != '\r') e++;
    return e;
}

// The whole block of the "file:" line whose match ends at match_end when it is the file's whole-document block: its
// end, else -1; *damaged is set for a block whose length runs past the text.
int64_t whole_block_end(const std::string& s, int64_t match_end, bool* damaged) {
    int64_t l2 = after_break(s, match_end);
    if (l2 < 0) return -1;
    int64_t e2 = line_end(s, l2);
    if (s.compare(size_t(l2), size_t(e2 - l2), "line: all") != 0) return -1;
    int64_t l3 = after_break(s, e2);
    if (l3 < 0 || s.compare(size_t(l3), 4, "len:") != 0) return -1;
    int64_t e3 = line_end(s, l3);
    size_t k = size_t(l3) + 4;
    while (k < size_t(e3) && (s[k] == ' ' || s[k] == '\t')) k++;
    if (k >= size_t(e3) || s[k] < '0' || s[k] > '9') return -1;
    const long long n = atoll(s.c_str() + k);
    if (n <= 0) return -1;
    int64_t l4 = after_break(s, e3);
    if (l4 < 0) return -1;
    int64_t body = after_break(s, l4);  // the empty line
    if (body < 0 || line_end(s, l4) != l4) return -1;
    if (n > int64_t(s.size()) - body) {
        *damaged = true;
        return -1;
    }
    int64_t end = body + n;
    if (s[size_t(end - 1)] != '\n') {
        int64_t b = after_break(s, end);
        if (b > 0) end = b;
    }
    return end;
}

// Loads the file into a new work text; null when it cannot be loaded.
HTEXT load_work(HTEXT path, uint32_t flags) {
    HTEXT t = text_new();
    if (t && path && text_loadfile(t, text_cstr(path), flags)) return t;
    text_free(t);
    return nullptr;
}

int open_file(HTEXT path, const char* missing) {
    if (!path) return 0;
    if (file_is_file(text_cstr(path)))
        app_open_file(text_cstr(path), nullptr);
    else
        msgbox_ok(missing, text_cstr(path));
    return 1;
}

// Adds the selection, or the whole document, at the top of the folder text.
void add_to_folder_text(HVIEW v) {
    HTEXT t = v->text;
    HTEXT path = ime_folder_text_path(t);
    HTEXT ft = load_work(path, TL_MAYBEMISSING | 1);
    text_free(path);
    if (!ft) {
        statmsg_printf(kAddFailed);
        return;
    }
    const bool ruby = t->style && (t->style->flags & STYLEF_RUBY);
    const std::string file = doc_path(t);
    const std::string before = str_of(ft);
    text_rewind(ft);
    int64_t from = 0, to = text_len(t);
    const char* msg;
    std::string head;
    if (has_selection(v)) {
        from = std::clamp<int64_t>(sel_start(v), 0, to);
        to = std::clamp<int64_t>(sel_end(v), from, to);
        head = "line: " + std::to_string(text_linenum(t, from)) + "\n";
        msg = kAddedPassage;
    } else {
        if (!file.empty()) {
            ime_folder_remove_file(ft, file.c_str());
            text_rewind(ft);
            msg = kUpdatedFile;
        } else {
            msg = kAddedFile;
        }
        if (t->recform) from = std::clamp<int64_t>(rec_bodyptr(t), 0, to);
        head = "line: all\n";
    }
    std::string body;
    if (ruby) {
        HTEXT n = ime_ruby_normalise(t, from, to);
        body = str_of(n);
        text_free(n);
    } else {
        body.assign(text_cstr(t) + from, size_t(to - from));
    }
    text_printf(ft, "file: %cs\n", file.c_str());
    text_printf(ft, head.c_str());
    text_printf(ft, "len: %d\n\n", int(body.size()));
    text_addbytes(ft, body.data(), int64_t(body.size()));
    text_endline(ft);
    if (str_of(ft) != before) ft->modified = 1;
    const int saved = text_saveifdirty(ft);
    text_free(ft);
    statmsg_printf(saved ? msg : kAddFailed);
}

// The word at the cursor, or the view's selection.
HTEXT word_of(HVIEW v) {
    HTEXT t = v->text;
    if (has_selection(v)) {
        const int64_t a = std::clamp<int64_t>(sel_start(v), 0, text_len(t)),
                      b = std::clamp<int64_t>(sel_end(v), a, text_len(t));
        HTEXT w = text_new();
        if (w) text_addbytes(w, text_cstr(t) + a, b - a);
        return w;
    }
    const intptr_t w = text_getwordx(t, 128);
    return w > 1 ? reinterpret_cast<HTEXT>(w) : nullptr;
}

void register_word(HVIEW v) {
    HTEXT word = word_of(v);
    HTEXT path = ime_userdic_path();
    HTEXT dic = load_work(path, TL_MAYBEMISSING);
    text_free(path);
    if (dic) {
        const std::string before = str_of(dic);
        if (v->hwnd && SendMessage(v->hwnd, IME_WM_REGISTER, reinterpret_cast<uint64_t>(dic), reinterpret_cast<int64_t>(word))) {
            if (str_of(dic) != before) dic->modified = 1;
            text_saveifdirty(dic);
            ime_userdic_reload();
        }
    }
    text_free(dic);
    text_free(word);
}

}  // namespace

HTEXT ime_folder_text_path(HTEXT t) {
    const char* name = t ? tobj_getstr(t, TP_NAME) : nullptr;
    HTEXT p = nullptr;
    if (name && *name) {
        p = text_newstr(name);
    } else {
        p = cfg_doc_folder();
        if (p) {
            text_gotoend(p);
            path_end_sep(p, 1);
        }
    }
    if (!p) return nullptr;
    text_rewind(p);
    path_join(p, kFolderText);
    return p;
}

int ime_folder_remove_file(HTEXT folder, const char* path) {
    if (!folder || !path) return 0;
    HTEXT pat = text_newf("file: %cs", path);
    if (!pat) return 0;
    int removed = 0;
    for (;;) {
        const int64_t found = text_search(folder, text_cstr(pat), SRCH_ATSTART | SRCH_NOCASE);
        if (!found) break;
        const std::string s = str_of(folder);
        const int64_t at = text_getcur(folder), end = at + found - 1;
        bool damaged = false;
        const int64_t block_end = text_isbolpos(folder, at) ? whole_block_end(s, end, &damaged) : -1;
        if (damaged) break;
        if (block_end > at) {
            text_setcur(folder, at);
            text_delete(folder, block_end - at);
            removed = 1;
            break;
        }
        const int64_t next = text_nextlinelog(folder, text_bol(folder, at));
        if (next <= at || next >= text_len(folder)) break;
        text_setcur(folder, next);
    }
    text_free(pat);
    return removed;
}

HTEXT ime_ruby_normalise(HTEXT t, int64_t from, int64_t to) {
    HTEXT out = text_new();
    if (!out || !t) return out;
    // The standard type: its ruby notation is the one the folder text is read with.
    out->typemode = 1;
    style_assign(out, nullptr, nullptr);
    TEXTSTYLE* st = out->style;
    const char* nbase = tag_notation(st, TAG_RUBYBASE);
    const char* nopen = tag_notation(st, TAG_RUBY);
    const char* nclose = tag_notation(st, tag_close(TAG_RUBY));
    const char* nend = tag_notation(st, tag_close(TAG_RUBYBASE));
    const char* s = text_cstr(t);
    to = std::min(to, text_len(t));
    from = std::clamp<int64_t>(from, 0, to);
    std::string o, ruby;
    for (int64_t l = from; l < to;) {
        int64_t e = l;
        while (e < to && s[e] != '\n' && s[e] != '\r') e++;
        tag_scan_to(t, s + l);
        int64_t base = -1;
        bool in_ruby = false, in_kanji = false;
        for (int64_t p = l; p < e;) {
            int64_t n = 0;
            const uint32_t k = t->style ? tag_scan(t, s + p, &n) : 0;
            if (!k || n <= 0) {
                int c = text_chrlen(s + p);
                if (c <= 0 || p + c > e) c = 1;
                const bool kanji = text_chrclass(s + p) == CK_KANJI;
                if (in_ruby) {
                    ruby.append(s + p, size_t(c));
                } else {
                    if (kanji && !in_kanji) base = int64_t(o.size());
                    o.append(s + p, size_t(c));
                }
                in_kanji = kanji && !in_ruby;
                p += c;
                continue;
            }
            p += n;
            if (k == TAG_RUBYBASE) {
                base = int64_t(o.size());
                in_kanji = false;
            } else if (k == TAG_RUBY) {
                in_ruby = true;
                ruby.clear();
            } else if (in_ruby && (k == tag_close(TAG_RUBY) || k == tag_close(TAG_RUBYBASE))) {
                in_ruby = false;
                if (base >= 0 && nbase) o.insert(size_t(base), nbase);
                if (nopen) o += nopen;
                o += ruby;
                if (nclose) o += nclose;
                if (base >= 0 && nend) o += nend;
                base = -1;
                in_kanji = false;
            }
        }
        // A ruby left open by the line's end keeps its text.
        if (in_ruby) o += ruby;
        o += "\r\n";
        l = e;
        if (l < to && s[l] == '\r') l++;
        if (l < to && s[l] == '\n') l++;
    }
    text_addbytes(out, o.data(), int64_t(o.size()));
    text_rewind(out);
    return out;
}

int64_t ime_register_dialog(HVIEW v, HTEXT dic, HTEXT word) {
    if (!v || !dic) return 0;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    const uint32_t kWord = id_pack("WORD"), kRead = id_pack("READ");
    std::string w;
    if (word) {
        int64_t n = 0;
        const char* p = text_line(word, &n);
        for (int64_t i = 0; p && i < n && p[i] != '\t' && p[i] != '\r' && p[i] != '\n'; i++) w += p[i];
    }
    rec_settext(rec, kWord, w.c_str());
    int64_t r = 0;
    if (prop_dialog(rec, kRegisterTitle, kRegisterItems, nullptr) == 1) {
        const char* word_s = rec_gettext(rec, kWord);
        const char* read_s = rec_gettext(rec, kRead);
        const std::string nw = word_s ? std::string(word_s, strcspn(word_s, "\t\r\n")) : std::string();
        const std::string nr = read_s ? std::string(read_s, strcspn(read_s, "\t\r\n")) : std::string();
        HTEXT half = text_new();
        if (half && !nw.empty() && !nr.empty()) {
            ime_half_text(half, nr.data(), int64_t(nr.size()));
            text_gotoend(dic);
            text_endline(dic);
            text_printf(dic, "%ts\t%s\t0\n", half, nw.c_str());
            r = 1;
        }
        text_free(half);
    }
    text_free(rec);
    return r;
}

int ime_folder_command(HVIEW v, uint32_t command) {
    if (!v || !v->text) return 1;
    switch (command) {
    case IMEF_OPEN_USERDIC: {
        HTEXT p = ime_userdic_path();
        open_file(p, kNoUserDic);
        text_free(p);
        return 1;
    }
    case IMEF_OPEN_FOLDERTEXT: {
        HTEXT p = ime_folder_text_path(v->text);
        open_file(p, kNoFolderText);
        text_free(p);
        return 1;
    }
    case IMEF_ADD_FOLDERTEXT: add_to_folder_text(v); return 1;
    case IMEF_REGISTER: register_word(v); return 1;
    default: return 1;
    }
}
