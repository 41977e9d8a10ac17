#include "mail/mbxline.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/fileutil.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretdate.h"
#include "host/winmsg.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxlist.h"
#include "mail/mbxmsg.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/dizaro.h"
#include "view/geom.h"
#include "view/redraw.h"
#include "view/view.h"

using namespace mbxi;

namespace {

constexpr uint32_t kKeySearch = SRCH_WHOLE | SRCH_FIELDTEXT | 3;                 // 0x12003
constexpr uint32_t kNameSearch = SRCH_WHOLE | SRCH_FIELDTEXT | SRCH_NOCASE | 8;  // 0x12108

// The list's bytes with logical position p at base + p (the gap moved to the end).
const char* base_of(HTEXT t) { return text_cstr(t) - text_rangestart(t); }

int64_t line_start_at(const char* b, int64_t p) {
    while (p > 0 && b[p - 1] != '\n') p--;
    return p;
}

// The line after the one at p: its start, or len when p's line is the last.
int64_t next_line(const char* b, int64_t p, int64_t len) {
    while (p < len && b[p] != '\n') p++;
    return p < len ? p + 1 : len;
}

std::string_view line_view(const char* l) {
    size_t n = strcspn(l, "\r\n");
    return std::string_view(l, n);
}

// Field n (from 1) of a line; false when the line has fewer fields.
bool field_of(const char* l, int n, std::string_view* out) {
    std::string_view s = line_view(l);
    size_t at = 0;
    for (int i = 1; i < n; i++) {
        size_t t = s.find('\t', at);
        if (t == std::string_view::npos) return false;
        at = t + 1;
    }
    size_t t = s.find('\t', at);
    *out = s.substr(at, t == std::string_view::npos ? std::string_view::npos : t - at);
    return true;
}

bool tree_mode(HTEXT mbx) {
    MAILBOX* b = mbx_of(mbx);
    return b && (b->flags.load() >> 8 & 3) != 0;
}

// The caret follows the list's cursor.
void caret_follow(HTEXT mbx) {
    if (mbx && mbx->view) caret_from_text(mbx->view, 0);
}

std::string path_str(const void* path) { return path ? ipath(path) : std::string(); }

// The path less its last component ("/" above a top folder); "" when nothing is left.
std::string cut_component(const std::string& p) {
    size_t e = p.size();
    while (e > 1 && p[e - 1] == '/') e--;
    size_t s = p.rfind('/', e - 1);
    if (s == std::string::npos || e <= 1) return {};
    return s == 0 ? "/" : p.substr(0, s);
}

}  // namespace

const char* mbx_line(HTEXT mbx, const char* line) {
    if (line) return line;
    if (!mbx) return nullptr;
    if (HVIEW v = mbx->view) {
        if (!view_caret_valid(v)) return nullptr;
        caret_to_text(v);
    }
    const int64_t cur = text_getcur(mbx), len = text_len(mbx);
    if (cur < 0 || cur >= len) return nullptr;
    const char* b = base_of(mbx);
    return b + line_start_at(b, cur);
}

char* mbx_line_key_dup(HTEXT mbx, const char* line) {
    const char* l = mbx_line(mbx, line);
    std::string_view f;
    if (!l || !field_of(l, 3, &f)) return nullptr;
    return strndup(f.data(), f.size());
}

int mbx_line_sender_is(const char* line, const char* s) {
    std::string_view f;
    return line && s && field_of(line, 5, &f) && f == s ? 1 : 0;
}

const char* mbx_find_text(HTEXT mbx, const char* s, const char* from) {
    if (!mbx || !s) return nullptr;
    int64_t start = 0;
    if (from) {
        const char* b = base_of(mbx);
        start = from - b;
        if (start < 0 || start > text_len(mbx)) return nullptr;
    }
    int64_t mlen = 0;
    const int64_t at = text_find(mbx, start, text_len(mbx), s, kKeySearch, &mlen);
    if (at < 0) return nullptr;
    const char* b = base_of(mbx);
    return b + line_start_at(b, at);
}

namespace {
const char* find_id_from(HTEXT mbx, HTEXT rec, const char* from) {
    RECID id{};
    if (!rec || !rec_getmsgid(rec, nullptr, &id)) return nullptr;
    char buf[REC_IDFORMLEN + 8] = "";
    rec_idformat(&id, buf);
    return mbx_find_text(mbx, buf, from);
}
}  // namespace

const char* mbx_find_id(HTEXT mbx, HTEXT rec) { return find_id_from(mbx, rec, nullptr); }

const char* mbx_find_id_after(HTEXT mbx, HTEXT rec, const char* line) {
    if (!mbx || !line) return nullptr;
    const char* b = base_of(mbx);
    const int64_t len = text_len(mbx), at = line - b;
    if (at < 0 || at >= len) return nullptr;
    const int64_t next = next_line(b, at, len);
    if (next >= len) return nullptr;
    return find_id_from(mbx, rec, b + next);
}

FILETIME* mbx_line_date(HTEXT mbx, const char* line, FILETIME* out) {
    if (!out) return nullptr;
    *out = FILETIME{};
    const char* l = mbx_line(mbx, line);
    std::string_view f;
    if (!l || !field_of(l, 6, &f) || f.size() < 10) return nullptr;
    auto num = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; i++) {
            if (i >= f.size() || f[i] < '0' || f[i] > '9') return -1;
            v = v * 10 + (f[i] - '0');
        }
        return v;
    };
    SYSTEMTIME st{};
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
    const int h = f.size() >= 16 ? num(11, 2) : 0, mi = f.size() >= 16 ? num(14, 2) : 0;
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0) return nullptr;
    st.wYear = uint16_t(y), st.wMonth = uint16_t(mo), st.wDay = uint16_t(d), st.wHour = uint16_t(h),
    st.wMinute = uint16_t(mi);
    if (!SystemTimeToFileTime(&st, out)) {
        *out = FILETIME{};
        return nullptr;
    }
    return out;
}

int mbx_line_is_message(HTEXT mbx, const char* line) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    const char* l = mbx_line(mbx, line);
    MBXENTRY e{};
    if (l && mbx_entry_get(mbx, l, &e)) return e.infile;
    return b->kind == int32_t(MBXK_MAILBOX) ? 1 : 0;
}

int mbx_find_fileref(HTEXT list, const void* path) {
    if (!list || !path) return 0;
    std::string p = path_str(path);
    if (p == "/") p.clear();
    const char* b = base_of(list);
    const int64_t len = text_len(list);
    for (int64_t at = 0; at < len; at = next_line(b, at, len)) {
        std::string_view f;
        if (!field_of(b + at, 3, &f) || f.size() < 3 || f[0] != '<') continue;
        size_t i = 1;
        while (i < f.size() && isalnum(uint8_t(f[i]))) i++;
        if (i == 1 || i >= f.size() || f[i] != '-') continue;
        std::string_view rest = f.substr(i + 1);
        if (rest.size() != p.size() + 1 || strncasecmp(rest.data(), p.data(), p.size()) != 0) continue;
        text_setcur(list, at);
        return 1;
    }
    return 0;
}

int mbx_select_path(HTEXT mbx, const void* path) {
    MAILBOX* b = mbx_of(mbx);
    const std::string full = path_str(path);
    if (!b || full.empty()) return 0;
    if (tree_mode(mbx)) {
        if (mbx_find_fileref(mbx, full.c_str())) {
            caret_follow(mbx);
            return 1;
        }
        HVIEW v = mbx->view;
        view_lock_redraw(v, VLR_BEGIN);
        // Find the deepest listed folder above the path, then expand one level at a time.
        int cuts = 0;
        std::string p = full;
        while (!mbx_find_fileref(mbx, p.c_str())) {
            p = cut_component(p);
            if (p.empty()) break;
            cuts++;
        }
        int found = 0;
        if (!p.empty()) {
            for (;;) {
                mbx_expand_folder(mbx, v);
                if (cuts == 0) {
                    found = 1;
                    break;
                }
                p = full;
                for (int i = 1; i < cuts; i++) p = cut_component(p);
                cuts--;
                if (!mbx_find_fileref(mbx, p.c_str())) break;
            }
        }
        view_lock_redraw(v, VLR_END);
        if (found) caret_follow(mbx);
        return found;
    }
    // A flat list: the file name among the lines, when a box of the root lists its folder.
    std::string parent = cut_component(full);
    const char* name = strrchr(full.c_str(), '/');
    name = name ? name + 1 : full.c_str();
    if (!*name) return 0;
    MAILBOX* r = mbx_root(b);
    for (int n = 0, k = mbx_box_count(r); n < k; n++) {
        MAILBOX* x = mbx_box(r, n);
        if (!x || strcasecmp(x->folder.c_str(), parent.c_str()) != 0) continue;
        int64_t mlen = 0;
        const int64_t at = text_find(mbx, 0, text_len(mbx), name, kNameSearch, &mlen);
        if (at < 0) return 0;
        text_setcur(mbx, line_start_at(base_of(mbx), at));
        caret_follow(mbx);
        return 1;
    }
    return 0;
}

namespace {
// The cursor on the first line whose item path passes the test; 1 when one did.
template <class TEST>
int cursor_to_first_path(HTEXT mbx, TEST&& test) {
    if (!mbx) return 0;
    const int64_t len = text_len(mbx);
    for (int64_t at = 0; at < len;) {
        const std::string l(line_view(base_of(mbx) + at));
        HTEXT p = mbx_line_path(mbx, l.c_str());
        const bool hit = p && test(p);
        text_free(p);
        if (hit) {
            text_setcur(mbx, at);
            return 1;
        }
        at = next_line(base_of(mbx), at, len);
    }
    return 0;
}
}  // namespace

int mbx_find_folder_id(HTEXT mbx, const char* id) {
    RECID want{};
    if (!mbx || !id || !rec_idparse(&want, id)) return 0;
    return cursor_to_first_path(mbx, [&](HTEXT p) {
        HTEXT cfg = mbx_cfg_load(p);
        RECID got{};
        const bool same = cfg && rec_getmsgid(cfg, nullptr, &got) && rec_idcmp(&got, &want) == 0;
        text_free(cfg);
        return same;
    });
}

int mbx_goto_date(HTEXT mbx, const char* date) {
    HVIEW v = mbx ? mbx->view : nullptr;
    if (!v || !date || uint32_t(v->kind) != MBXVIEW_DIARY) return 0;
    const uint32_t want = uint32_t(strtoul(date, nullptr, 10));
    for (int64_t n = 1, k = view_line_count(v); n <= k; n++)
        if (caret_diary_line_date(v, n) == want) return caret_goto_line(v, n);
    return 0;
}

int mbx_goto_first_file(HTEXT mbx) {
    return cursor_to_first_path(mbx, [](HTEXT p) { return file_is_file(p) != 0; });
}

int mbx_expand_folder(HTEXT mbx, HVIEW v) {
    MAILBOX* b = mbx_of(mbx);
    const int64_t len = text_len(mbx), cur = text_getcur(mbx);
    if (!b || cur < 0 || cur >= len) return 0;
    const int64_t at = line_start_at(base_of(mbx), cur);
    const std::string l(line_view(base_of(mbx) + at));
    MBXENTRY e{};
    if (!mbx_entry_get(mbx, l.c_str(), &e) || !(e.flags & 0x80)) return 0;
    MAILBOX* box = mbx_box(mbx_root(b), int(e.box));
    HTEXT path = mbx_line_path(mbx, l.c_str());
    if (!box || !path) {
        text_free(path);
        return 0;
    }
    view_lock_redraw(v, VLR_BEGIN);
    std::string pattern = tstr(path);
    text_free(path);
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += "*.*";
    uint64_t level = 0;
    const char* lp = l.c_str();
    rd36(lp, lp + strcspn(lp, "\t"), &level);
    HTEXT listing = text_new();
    mbx_folder_tree(box, listing, pattern.c_str(), int(level) + 1, 0);
    mbx_sort_list(box, listing);
    std::string add = tstr(listing);
    text_free(listing);
    if (!add.empty() && add.back() != '\n') add += "\r\n";

    // The flag word is field 2's third word.
    const size_t f2 = l.find('\t') + 1;
    size_t w = f2;
    for (int i = 0; i < 2; i++) {
        while (w < l.size() && l[w] == ' ') w++;
        while (w < l.size() && l[w] != ' ' && l[w] != '\t') w++;
    }
    while (w < l.size() && l[w] == ' ') w++;
    size_t we = w;
    while (we < l.size() && l[we] != ' ' && l[we] != '\t') we++;
    const std::string flags = b36((e.flags & ~0x180u) | 0x100u);
    text_setcur(mbx, at + int64_t(w));
    text_delete(mbx, int64_t(we - w));
    text_insert(mbx, flags.data(), TI_BYTES | uint32_t(flags.size()));
    // The listing goes in after the line (which gets a line end when it was the last).
    const int64_t llen = int64_t(l.size() - (we - w) + flags.size());
    int64_t after = next_line(base_of(mbx), at, text_len(mbx));
    if (after == text_len(mbx) && (after == 0 || base_of(mbx)[after - 1] != '\n')) {
        text_setcur(mbx, at + llen);
        text_insert(mbx, "\r\n", TI_BYTES | 2);
        after = next_line(base_of(mbx), at, text_len(mbx));
    }
    if (!add.empty()) {
        text_setcur(mbx, after);
        text_insert(mbx, add.data(), TI_BYTES | uint32_t(add.size()));
    }
    text_setcur(mbx, at);
    view_lock_redraw(v, VLR_END);
    return 1;
}

int64_t mbx_tree_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HTEXT mbx = static_cast<HTEXT>(data);
    bool ours = false;
    if (msg == WM_KEYDOWN) ours = wparam == 151;
    else if (msg == WM_VIEWOP)
        ours = wparam == 822221436u || wparam == 822224280u || (wparam == 5651084u && lparam == 30662372);
    if (!ours || !mbx) return 0;
    if (!mbx_line(mbx, nullptr)) return 0;
    return mbx_expand_folder(mbx, view_of_window(w)) ? 1 : 0;
}
