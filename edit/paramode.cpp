#include "edit/paramode.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "text/rec.h"
#include "edit/caret.h"
#include "edit/sel.h"
#include "edit/softpara.h"
#include "edit/vcmd.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/undo.h"
#include "text/textstr.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "edit/viewinfo.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"

namespace {

// The built-in input method's view operation and its argument that ends an input.
constexpr uint64_t kImeOp = 29078825;
constexpr int64_t kImeCommit = 250414565;

// Quote characters: / > # ＃ | ＞ ｜ 》
bool quote_at(const unsigned char* p, int* len) {
    if (*p == '/' || *p == '>' || *p == '#' || *p == '|') return *len = 1, true;
    if (p[0] == 0x81 && (p[1] == 0x94 || p[1] == 0x84 || p[1] == 0x62 || p[1] == 0x74)) return *len = 2, true;
    return false;
}
// Bullets: ・◇◆□■●○◎☆★※§
bool bullet_at(const unsigned char* p) {
    if (p[0] != 0x81) return false;
    switch (p[1]) {
    case 0x45: case 0x9E: case 0x9F: case 0xA0: case 0xA1: case 0x9C:
    case 0x9B: case 0x9D: case 0x99: case 0x9A: case 0xA6: case 0x98: return true;
    default: return false;
    }
}
bool ascii_digit(const unsigned char* p) { return *p >= '0' && *p <= '9'; }
bool wide_digit(const unsigned char* p) { return p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58; }
bool line_end(const unsigned char* p) { return !*p || *p == '\r' || *p == '\n'; }

}  // namespace

int para_width() {
    const int32_t w = cfg_sys_int(PARA_WIDTH);
    return w < 10 ? 60 : w;
}

int para_head_len(const char* line, HTEXT text, uint32_t* kind) {
    if (kind) *kind = 0;
    if (!line) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(line);
    const int half = para_width() / 2;
    int i = 0;
    while (s[i] == ' ') i++;
    if (i > half) return half;
    int head = i, n = 0;
    if (quote_at(s + i, &n)) {
        while (!line_end(s + i) && quote_at(s + i, &n) && i + n <= half) i += n;
        if (kind) *kind = PARA_QUOTE;
        head = i;
    } else if (!(cfg_sys_int(PARA_OPTIONS) & 0x2) && bullet_at(s + i)) {
        i += 2;
        head = i;
    } else if (ascii_digit(s + i) || wide_digit(s + i)) {
        const bool wide = wide_digit(s + i);
        const int from = i;
        long long value = 0;
        while (i - from < half && (wide ? wide_digit(s + i) : ascii_digit(s + i))) {
            value = value * 10 + (wide ? s[i + 1] - 0x4F : s[i] - '0');
            i += wide ? 2 : 1;
        }
        const int digits_end = i;
        if (s[i] == '.') i += 1;
        else if (s[i] == 0x81 && s[i + 1] == 0x44) i += 2;  // ．
        else return head;  // a number without a period is no head
        head = i;
        if (text) {
            char buf[32];
            snprintf(buf, sizeof buf, "%lld", value + 1);
            std::string next;
            for (const char* c = buf; *c; c++) {
                if (wide) next += "\x82", next += char(0x4F + (*c - '0'));
                else next += *c;
            }
            const int64_t at = text_getcur(text);
            text_delrange(text, at + from, at + digits_end);
            text_setcur(text, at + from);
            text_insbytes(text, next.data(), int64_t(next.size()));
            text_setcur(text, at);
            head += int(next.size()) - (digits_end - from);
            i += int(next.size()) - (digits_end - from);
            s = nullptr;  // the line moved: only the blanks after it are counted below
            const char* p = text_cstr(text) + at;
            while (p[i] == ' ') i++;
            return i;
        }
    } else {
        return head;
    }
    while (s[i] == ' ') i++;
    return i;
}

namespace {

std::string contents(HTEXT t) { return t && text_len(t) ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

int char_len(const std::string& s, size_t at) {
    const int n = text_chrlen(s.c_str() + at);
    return n > 0 ? n : 1;
}

// The copy laid out at the width with its hanging indentation, as lines to write back; the
// copy's cursor becomes *caret (an offset into the result).
std::string lay_out(const std::string& copy, size_t cursor, int width, bool trailing_blank, size_t* caret) {
    std::string out;
    *caret = std::string::npos;
    size_t at = 0;
    while (at <= copy.size()) {
        size_t eol = copy.find('\n', at);
        const bool has_break = eol != std::string::npos;
        size_t body_end = has_break ? eol : copy.size();
        if (has_break && body_end > at && copy[body_end - 1] == '\r') body_end--;
        const std::string line = copy.substr(at, body_end - at);
        uint32_t kind = 0;
        const int head = para_head_len(line.c_str(), nullptr, &kind);
        const std::string indent = kind == PARA_QUOTE ? line.substr(0, size_t(head)) : std::string(size_t(head), ' ');
        size_t i = 0;
        bool first = true;
        do {
            if (!first) out += indent;
            // Bytes are columns in this code: single-byte characters are half, double-byte full width.
            const int room = std::max(width - (first ? 0 : head), 2);
            size_t j = i;
            int cols = 0;
            while (j < line.size()) {
                const int n = char_len(line, j);
                if (cols + n > room && j > i) break;
                cols += n;
                j += size_t(n);
            }
            if (*caret == std::string::npos && cursor >= at + i && (cursor < at + j || (j == line.size() && cursor <= at + j)))
                *caret = out.size() + (cursor - at - i);
            out.append(line, i, j - i);
            i = j;
            first = false;
            // A blank at the break becomes the line's soft end rather than the next line's start.
            if (i < line.size() && line[i] == ' ') {
                if (*caret == std::string::npos && cursor == at + i) *caret = out.size();
                i++;
            }
            if (i < line.size()) {
                if (trailing_blank) out += ' ';
                out += "\r\n";
            }
        } while (i < line.size());
        if (!has_break) break;
        out.append(copy, body_end, eol + 1 - body_end);
        at = eol + 1;
        if (at == copy.size()) break;
    }
    if (*caret == std::string::npos) *caret = out.size();
    return out;
}

}  // namespace

int para_mode_on() { return cfg_prefs.aform ? 2 : 1; }

int para_mode_active(HVIEW v) {
    if (!v) return 0;
    const int64_t mode = view_get_info(v, PARA_MODE) & 3;
    if (!mode) return 0;
    return cfg_prefs.aform ? (mode == 2 ? 1 : 0) : 1;
}

int para_reflow(HVIEW v, uint32_t command, const char* string) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const int64_t cur = text_getcur(t);
    const int64_t row = v->caretdisp > 0 ? v->caretdisp : view_line_of_pos(v, cur);
    int64_t first = soft_para_first(v, row), last = soft_para_last(v, row);
    const DISPLINE* fl = view_line(v, first, 1);
    if (!fl) return 0;
    if (command == SP_BACKSPACE && cur == int64_t(fl->pos) && first > 1) first = soft_para_first(v, first - 1);
    if (command == SP_DELETE || command == SP_DELETE_WORD) {
        const char* p = text_posptr(t, cur);
        if (p && (*p == '\r' || *p == '\n')) last = soft_para_last(v, last + 1);
    }
    const DISPLINE* a = view_line(v, first, 1);
    const DISPLINE* b = view_line(v, last, 1);
    if (!b) b = view_line(v, last - 1, 1);
    if (!a || !b) return 0;
    const int64_t from = int64_t(a->pos), to = int64_t(b->pos + b->len);
    // The copy is made before anything changes: without it the text stays as it was.
    HTEXT copy = soft_para_join(v, first, last);
    if (!copy) return 0;
    vcmd_begin(v);
    soft_para_edit(copy, command, string);
    size_t caret = 0;
    const std::string laid = lay_out(contents(copy), size_t(text_getcur(copy)), para_width(), cfg_prefs.aform == 0, &caret);
    text_free(copy);
    undo_group(t, 0);
    text_delrange(t, from, to);
    text_setcur(t, from);
    if (!laid.empty()) text_insbytes(t, laid.data(), int64_t(laid.size()));
    undo_group(t, 1);
    text_setcur(t, from + int64_t(caret));
    caret_sync(v);
    vcmd_end(v, int32_t(command));
    return 1;
}

int64_t para_view_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    HVIEW v = w ? w->view : nullptr;
    if (!v || !v->text || !para_mode_active(v) || !vcmd_can_edit_view(v)) return 0;
    // The header of a ".text" document is not a paragraph.
    if (v->text->formatmode == 1) {
        const int64_t body = rec_bodypos(v->text);
        if (body > 0 && text_getcur(v->text) < body) return 0;
    }
    bool insert = msg == WM_VIEWOP && (wparam == SP_TYPE || wparam == SP_INSERT);
    const char* s = insert ? reinterpret_cast<const char*>(lparam) : nullptr;
    // While the built-in input method is on, its insertions go to the view as they are; its
    // end-of-input operation re-breaks the paragraph as an empty insertion.
    if (v->imemode) {
        if (insert) return 0;
        if (msg == WM_VIEWOP && wparam == kImeOp && lparam == kImeCommit) {
            insert = true;
            wparam = SP_INSERT;
            s = "";
        }
    }
    if (insert) {
        if (!s) return 0;
        HTEXT t = v->text;
        const int64_t cur = text_getcur(t);
        const char* p = text_posptr(t, cur);
        const bool at_end = !p || !*p || *p == '\r' || *p == '\n';
        const char* before = cur > 0 ? text_posptr(t, cur - 1) : nullptr;
        if (at_end && before && *before == ' ') {
            vcmd_begin(v);
            text_insbytes(t, s, int64_t(std::strlen(s)));
            caret_sync(v);
            vcmd_end(v, int32_t(wparam));
            para_reflow(v, SP_NOTHING, nullptr);
        } else {
            para_reflow(v, uint32_t(wparam), s);
        }
        return 1;
    }
    if (msg != WM_DOCOMMAND) return 0;
    const uint32_t cmd = uint32_t(wparam);
    if (cmd == SP_NEW_ITEM) {
        HTEXT t = v->text;
        const int64_t cur = text_getcur(t);
        const int64_t row = v->caretdisp > 0 ? v->caretdisp : view_line_of_pos(v, cur);
        const DISPLINE* l = view_line(v, row, 1);
        if (l && (l->flags & DLF_HEAD)) {
            std::string line;
            for (uint64_t i = 0; i < l->len; i++) line += *text_posptr(t, int64_t(l->pos + i));
            if (cur - int64_t(l->pos) < para_head_len(line.c_str(), nullptr, nullptr)) {
                vcmd_begin(v);
                text_insbytes(t, "\r\n", 2);
                text_setcur(t, cur + 2);
                caret_sync(v);
                vcmd_end(v, int32_t(cmd));
                return 1;
            }
        }
    }
    switch (cmd) {
    case SP_BACKSPACE:
    case SP_DELETE:
        if (sel_nonempty(v)) return 0;
        [[fallthrough]];
    case SP_NEW_ITEM:
    case SP_NEW_LINE:
    case SP_INDENT:
    case SP_UNINDENT:
    case SP_DELETE_WORD: para_reflow(v, cmd, nullptr); return 1;
    default: return 0;
    }
}
