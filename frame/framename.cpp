#include "frame/framename.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/path.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "frame/app.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "host/msg.h"
#include "settings/cfg.h"
#include "settings/cfgsys.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/viewnotify.h"

namespace {

constexpr size_t kNameMax = 255;
char g_name[kNameMax + 1];

const char kDesktop[] = "\x83" "f\x83X\x83N\x83g\x83" "b\x83v";         // デスクトップ
const char kDocuments[] = "\x83h\x83L\x83\x85\x83\x81\x83\x93\x83g";    // ドキュメント
const char kUntitled[] = "(\x96\xB3\x91\xE8%d)";                        // (無題%d)

// Copies s into the name buffer, cut at a whole character within 255 bytes.
const char* set_name(const std::string& s) {
    size_t n = 0;
    while (n < s.size()) {
        int len = chr_seqlen(s.c_str() + n, 0);
        if (len < 1) len = 1;
        if (n + size_t(len) > kNameMax || n + size_t(len) > s.size()) break;
        n += size_t(len);
    }
    std::memcpy(g_name, s.data(), n);
    g_name[n] = 0;
    return g_name;
}

bool is_ident(unsigned char c) { return (chr_class[c] & CHR_IDENT) != 0; }

// The highest untitled number among the texts the frame's tabs show, 0 when none.
int untitled_in_frame(EDITFRAME* f) {
    int high = 0;
    frame_each_text(f, [&](HTEXT t) {
        if (t && !t->hasfile && t->untitled > high) high = t->untitled;
    });
    return high;
}

}  // namespace

const char* frame_text_name(HTEXT t) {
    if (!t) return set_name("");
    if ((t->hasfile || t->archive) && t->filename) {
        std::string path = t->filename;
        int len = 0;
        const uint32_t place = path_classify(path.c_str(), &len);
        if ((place == PF_DESKTOP || place == PF_DOCUMENTS) && len >= 0 && size_t(len) <= path.size())
            return set_name((place == PF_DESKTOP ? kDesktop : kDocuments) + path.substr(size_t(len)));
        if (place == PF_CFGPARENT) {
            // Only what lies inside the configuration folder itself has a "qkcfg://" name that
            // names the same file again.
            HTEXT c = cfg_folder_current();
            std::string cfg = c && text_cstr(c) ? std::string(text_cstr(c), size_t(text_len(c))) : std::string();
            text_free(c);
            while (!cfg.empty() && path_is_sep(static_cast<unsigned char>(cfg.back()))) cfg.pop_back();
            if (!cfg.empty() && path.size() > cfg.size() + 1 && path_prefix_match(path.c_str(), cfg.c_str(), cfg.size()) == 0 &&
                path_is_sep(static_cast<unsigned char>(path[cfg.size()])))
                return set_name("qkcfg://" + path.substr(cfg.size() + 1));
        }
        return set_name(path);
    }
    if (t->untitled <= 0) t->untitled = frame_next_untitled();
    char buf[64];
    std::snprintf(buf, sizeof buf, kUntitled, t->untitled);
    return set_name(buf);
}

int frame_next_untitled() {
    int high = 0;
    for (HWND w = app_first_window(); w; w = app_next_window(w)) {
        const int64_t n = SendMessage(w, WM_GETVAL, VAL_UNTITLED, 0);
        if (n > 1 && n - 2 > high) high = int(std::min<int64_t>(n - 2, 1 << 30));
    }
    // A frame whose procedure does not answer yet still counts the texts it shows.
    for (EDITFRAME* f = editframe_list; f; f = f->next) high = std::max(high, untitled_in_frame(f));
    return high + 1;
}

int frame_untitled_answer(EDITFRAME* f) { return untitled_in_frame(f) + 2; }

const char* frame_short_path(const char* path, int* mode) {
    if (mode) *mode = 0;
    if (!path) return nullptr;
    const char* name = path_filename(path);
    if (!name) name = path;
    // A path of the file system has "/" alone between its folders: a backslash is a character
    // of a name there.
    const bool native = path[0] == '/';
    if (native) name = std::strrchr(path, '/') + 1;
    if (name == path) return name;  // no folder part
    if (mode) *mode = 1;
    auto word = [&](const char* w) {
        const size_t n = std::strlen(w);
        for (size_t i = 0; i < n; i++) {
            unsigned char c = static_cast<unsigned char>(name[i]);
            if (!c || (c | 0x20) != static_cast<unsigned char>(w[i])) return false;
        }
        return !is_ident(static_cast<unsigned char>(name[n])) || !name[n];
    };
    if (!word("index") && !word("default")) return name;
    // Back over the separator to the start of the parent folder's name.
    const char* sep = name - 1;
    const char* start = path;
    for (const char* p = path; p < sep;) {
        if (native ? *p == '/' : path_is_sep(static_cast<unsigned char>(*p))) start = p + 1;
        int len = chr_seqlen(p, 0);
        p += len < 1 ? 1 : len;
    }
    if (start >= sep) return name;  // an empty parent ("/index.html")
    if (mode) *mode = 2;
    return start;
}

HTEXT frame_text_folder(HTEXT t, int levels) {
    if (!t) return nullptr;
    HTEXT out = text_newstr(frame_text_name(t));
    if (!out) return nullptr;
    for (int i = 0; i < (levels >= 2 ? 2 : 1); i++) path_parent(out);
    if (text_len(out) == 0) path_set_root(out);
    text_rewind(out);
    return out;
}

int frame_side_pane_percent(HWND) {
    const int32_t v = cfg_sys_int(25769796);
    return v >= 6 && v <= 94 ? v : 30;
}

// ---- Indenting ----

namespace {

struct Lines {
    std::string s;
    int64_t start(int64_t pos) const {
        while (pos > 0 && s[size_t(pos - 1)] != '\n') pos--;
        return pos;
    }
    int64_t end(int64_t pos) const {  // before the line break
        while (pos < int64_t(s.size()) && s[size_t(pos)] != '\n' && s[size_t(pos)] != '\r') pos++;
        return pos;
    }
    int64_t next(int64_t pos) const {  // start of the next line, or the length
        while (pos < int64_t(s.size()) && s[size_t(pos)] != '\n') pos++;
        return pos < int64_t(s.size()) ? pos + 1 : pos;
    }
    int64_t spaces(int64_t pos, int max) const {
        int64_t n = 0;
        while (n < max && pos + n < int64_t(s.size()) && s[size_t(pos + n)] == ' ') n++;
        return n;
    }
};

Lines content(HTEXT t) {
    Lines l;
    const char* p = text_cstr(t);
    if (p) l.s.assign(p, size_t(text_len(t)));
    return l;
}

void insert_at(HTEXT t, int64_t pos, const std::string& s) {
    text_setcur(t, pos);
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
}

void delete_at(HTEXT t, int64_t pos, int64_t n) {
    if (n <= 0) return;
    text_setcur(t, pos);
    text_delete(t, n);
}

// Columns in half widths from the line start to pos: a TAB to its next stop.
int64_t column_of(const Lines& l, int64_t from, int64_t pos, int tabw) {
    int64_t col = 0;
    for (int64_t i = from; i < pos;) {
        const unsigned char c = static_cast<unsigned char>(l.s[size_t(i)]);
        if (c == '\t') {
            col = (col / tabw + 1) * tabw;
            i++;
            continue;
        }
        int len = chr_seqlen(l.s.c_str() + i, 0);
        if (len < 1) len = 1;
        col += len > 1 ? 2 : 1;
        i += len;
    }
    return col;
}

}  // namespace

int frame_indent(HVIEW v, int flags) {
    if (!v || !v->text || !vcmd_can_edit_view(v) || !vcmd_can_edit_text(v->text, v)) return 0;
    HTEXT t = v->text;
    const bool unindent = flags & 1;
    const int width = v->tabwidth ? v->tabwidth : 8;
    Lines l = content(t);
    const int64_t caret = std::clamp<int64_t>(caret_offset(v), 0, int64_t(l.s.size()));
    const int64_t cls = l.start(caret);
    bool spaces = t->indentspaces;
    if (spaces && (v->indentmode & 3) == 1) {
        bool other = false;
        for (int64_t i = cls; i < caret && !other; i++) other = l.s[size_t(i)] != '\t';
        spaces = other;
    }
    const bool sel = v->selmode && sel_start(v) != sel_end(v);
    int64_t ss = sel ? sel_start(v) : caret, se = sel ? sel_end(v) : caret;
    if (ss > se) std::swap(ss, se);
    ss = std::clamp<int64_t>(ss, 0, int64_t(l.s.size()));
    se = std::clamp<int64_t>(se, 0, int64_t(l.s.size()));
    const int64_t first = l.start(ss);
    int64_t lastline = l.start(se);
    if (se > ss && lastline == se && lastline > first) lastline = l.start(se - 1);  // only touched at its start
    vcmd_begin(v);
    if (!sel || (first == lastline && first == cls)) {
        const int64_t ls = cls;
        if (spaces && !unindent) {
            const int64_t col = column_of(l, ls, caret, width);
            const int64_t n = std::max<int64_t>(1, width - col % width);
            insert_at(t, caret, std::string(size_t(n), ' '));
            caret_set_textpos(v, caret + n);
        } else if (spaces) {
            const int64_t n = l.spaces(ls, width);
            delete_at(t, ls, n);
            caret_set_textpos(v, caret - std::min(n, caret - ls));
        } else if (!unindent) {
            insert_at(t, caret, "\t");
            caret_set_textpos(v, caret + 1);
        } else if (ls < int64_t(l.s.size()) && l.s[size_t(ls)] == '\t') {
            delete_at(t, ls, 1);
            caret_set_textpos(v, caret > ls ? caret - 1 : caret);
        }
        vcmd_end(v, 0);
        return 1;
    }
    // Several lines: inside one freeze, the selection mode reset, then the lines selected again.
    const bool caret_at_end = caret >= se;
    std::vector<int64_t> starts;
    for (int64_t p = first;; p = l.next(p)) {
        starts.push_back(p);
        if (p >= lastline || l.next(p) == p) break;
    }
    view_text_freeze(t, 1);
    sel_clear(v);
    const char ic = spaces ? ' ' : '\t';
    int64_t shift = 0, last_start = first;
    for (int64_t p0 : starts) {
        const int64_t p = p0 + shift;
        last_start = p;
        const int64_t orig = p0;
        if (unindent) {
            int64_t n = spaces ? l.spaces(orig, width)
                               : (orig < int64_t(l.s.size()) && l.s[size_t(orig)] == '\t' ? 1 : 0);
            delete_at(t, p, n);
            shift -= n;
        } else {
            if ((flags & 2) && !(orig < int64_t(l.s.size()) && l.s[size_t(orig)] == ic)) continue;
            const std::string add = spaces ? std::string(size_t(width), ' ') : std::string("\t");
            insert_at(t, p, add);
            shift += int64_t(add.size());
        }
    }
    const Lines after = content(t);
    const int64_t endpos = after.next(std::clamp<int64_t>(last_start, 0, int64_t(after.s.size())));
    view_text_freeze(t, 0);
    if (caret_at_end) sel_set_range(v, endpos, first);
    else sel_set_range(v, first, endpos);
    vcmd_end(v, 0);
    return 1;
}
