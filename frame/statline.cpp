#include "frame/statline.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/id.h"
#include "text/textid.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/statusfield.h"
#include "edit/viewinfo.h"
#include "edit/vmenu.h"
#include "frame/framename.h"
#include "frame/keytab.h"
#include "frame/statusbar.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "markup/synchar.h"
#include "markup/heading.h"
#include "text/format.h"
#include "text/stylecount.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t CMD_NO_TOGGLE = 998130694;
constexpr uint32_t FRAMEPROP_KANA = 15730106;
constexpr uint32_t VI_LINEOFFSET = 741370396, VI_LINECOUNT = 741370368, VI_LAYOUTDONE = 750840240;
constexpr uint32_t VI_PAGE = 20903441, VI_PAGECOUNT = 969471552;
constexpr int kIconOff = 59, kIconOn = 60;

// Texts of the fields, in the internal code.
const char* const kView = "\x89\x7B\x97\x97";           // 閲覧
const char* const kChanged = "\x95\xCF\x8D\x58";        // 変更
const char* const kEdit = "\x95\xD2\x8F\x57";           // 編集
const char* const kInsert = "\x91\x7D\x93\xFC";         // 挿入
const char* const kOverwrite = "\x8F\xE3\x8F\x91";      // 上書
const char* const kLines = "\x8D\x73";                  // 行
const char* const kPages = "\x95\xC5";                  // 頁
const char* const kCounting = "\x8C\x76\x8E\x5A\x92\x86";  // 計算中
const char* const kChars = "\x8E\x9A";                  // 字
const char* const kWords = "\x8C\xEA";                  // 語
const char* const kKana = "\x82\xA0";                   // あ

bool is_blank(char c) { return c == ' '; }

// The packed name's spelling as "%id" gives it.
std::string id_spelling(uint32_t id) {
    HTEXT t = text_newf("%id", int(id));
    std::string s = text_string(t);
    text_free(t);
    return s;
}

// Text appended by the view's helpers that write into a text.
template <class F> void via_text(std::string& out, F write) {
    HTEXT t = text_new();
    if (!t) return;
    write(t);
    out += text_string(t);
    text_free(t);
}

std::string decimal(int64_t n) { return std::to_string(n); }

// The file name part of a display name, and without its extension.
std::string file_part(const char* name) {
    const char* s = name ? name : "";
    const char* base = s;
    for (const char* p = s; *p; p += std::max(1, text_chrlen(p)))
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

std::string strip_ext(const std::string& s) {
    size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
}

// The title of the heading that holds the caret, from its line upward.
std::string heading_title(HTEXT t) {
    if (!t || !t->buf) return {};
    int64_t bol = text_bol(t, text_getcur(t));
    while (bol >= 0) {
        HEADRANGE r{};
        if (outline_heading_level(t, text_physpos(t, bol), &r) > 0) {
            std::string s;
            for (int64_t p = bol + int64_t(r.start), e = p + int64_t(r.len); p < e && p < text_len(t); p++)
                if (const char* c = text_posptr(t, p)) s += *c;
            return s;
        }
        if (bol == 0) break;
        bol = text_bol(t, bol - 1);
    }
    return {};
}

HTEXT record_of(HVIEW bar) {
    if (!bar) return nullptr;
    if (!bar->datarec) bar->datarec = rec_new();
    return bar->datarec;
}

// The counts of a field: the selection's alone, else up to the caret's line, "/" and the whole.
void counts(std::string& out, HVIEW v, HVIEW bar, uint32_t field) {
    if (HTEXT rec = record_of(bar); rec && !rec_getint(rec, STATLINE_KEY_COUNTED)) {
        rec_setint(rec, STATLINE_KEY_COUNTED, 1);
        if (bar->hwnd) SetTimer(bar->hwnd, STATLINE_TIMER_COUNT, STATLINE_COUNT_MS);
    }
    STATTOTALS c{};
    if (v->sel.end > v->sel.start && style_count(v, &c, STATF_SELECTION)) {
        count_text(out, field, c);
        return;
    }
    if (style_count(v, &c, STATF_TOLINE)) count_text(out, field, c);
    STATTOTALS all{};
    if (style_count(v, &all, 0)) {
        out += "/";
        count_text(out, field, all);
    }
}

void input_box(std::string& out, HVIEW v) {
    out += "\x1F" "box" "\x1E";
    HWND f = v->hwnd ? win_get_frame(v->hwnd) : nullptr;
    // The system input source yields no mode character here: kana mode shows "あ".
    out += f && frame_get(f, FRAMEPROP_KANA) ? kKana : v->inputmodebits ? "qk" : "A";
    out += "\x1F" "/box" "\x1E";
}

void pages_total(std::string& out, HVIEW v) {
    if (!view_get_info(v, VI_LAYOUTDONE)) {
        out += kCounting;
        return;
    }
    const int64_t n = view_get_info(v, VI_PAGECOUNT);
    out += n ? decimal(n) + kPages : std::string("---") + kPages;
}

void lines_total(std::string& out, HVIEW v) {
    if (!view_get_info(v, VI_LAYOUTDONE)) {
        out += kCounting;
        return;
    }
    out += decimal(view_get_info(v, VI_LINECOUNT) - view_get_info(v, VI_LINEOFFSET)) + kLines;
}

// Writes the field; 0 for an id that is no field.
bool field(std::string& out, HVIEW v, HVIEW bar, uint32_t id) {
    HTEXT t = v ? v->text : nullptr;
    const bool hex = v && view_get_info(v, VI_HEXBYTES);
    switch (id) {
    case SLF_DATE:
    case SLF_TIME: {
        time_t now = time(nullptr);
        struct tm lt {};
        localtime_r(&now, &lt);
        char b[32];
        if (id == SLF_DATE) std::snprintf(b, sizeof b, "%d/%d", lt.tm_mon + 1, lt.tm_mday);
        else std::snprintf(b, sizeof b, "%d:%02d", lt.tm_hour, lt.tm_min);
        out += b;
        return true;
    }
    case SLF_IME:
        if (v) input_box(out, v);
        return true;
    case SLF_CHAR:
        if (t && text_curptr(t)) via_text(out, [&](HTEXT o) { syn_char_code(o, v, text_curptr(t)); });
        return true;
    case SLF_LINE:
        if (v) via_text(out, [&](HTEXT o) { vcmd_status_position(v, o, SPOS_PLAIN | SPOS_NOCOLUMN); });
        return true;
    case SLF_LOCATE:
        if (v) via_text(out, [&](HTEXT o) { vcmd_status_position(v, o, SPOS_PLAIN | SPOS_NOLINE); });
        return true;
    case SLF_NAME:
        if (t) out += strip_ext(file_part(frame_text_name(t)));
        return true;
    case SLF_FNAME:
        if (t) out += file_part(frame_text_name(t));
        return true;
    case SLF_FEDIT:
        if (v) out += view_get_info(v, VI_READ) ? kView : t && t->modified ? kChanged : kEdit;
        return true;
    case SLF_INSOVR:
        if (v) out += view_get_info(v, VI_INSERT) ? kInsert : kOverwrite;
        return true;
    case SLF_LINEP:
        if (!v) return true;
        out += decimal(view_get_info(v, VI_LINE) - view_get_info(v, VI_LINEOFFSET)) + "/";
        lines_total(out, v);
        return true;
    case SLF_LINES:
        if (v) lines_total(out, v);
        return true;
    case SLF_PAGEP:
        if (!v) return true;
        if (int64_t page = view_get_info(v, VI_PAGE)) out += decimal(page) + "/";
        pages_total(out, v);
        return true;
    case SLF_PAGES:
        if (v) pages_total(out, v);
        return true;
    case SLF_TITLE:
        out += heading_title(t);
        return true;
    case SLF_PREKEY:
        if (v && v->keys) out += v->keys->prefix;
        return true;
    case SLF_LFCODE:
        if (t && !hex) out += t->newline == 1 ? "CR" : t->newline == 2 ? "LF" : "CR+LF";
        return true;
    case SLF_CHCODE:
        if (t && !hex) out += vcmd_charset_name(t->code);
        return true;
    case SLF_CHCPAR:
        if (v) {
            STATTOTALS c{};
            if (style_count(v, &c, STATF_LINE)) count_half_text(out, c);
        }
        return true;
    case SLF_CHC:
    case SLF_UNIS:
    case SLF_WORDS:
    case SLF_GENKOS:
        if (v) counts(out, v, bar, id);
        return true;
    default: return false;
    }
}

// A command button: the word after "cmd://" up to a blank or a double quote, then the caption
// in double quotes that follows it directly. p is after "://"; answers the end of the word.
const char* button(std::string& out, HVIEW v, const char* p, const char* end) {
    const char* q = p;
    while (q < end && !is_blank(*q) && *q != '"') q++;
    std::string name(p, q);
    const uint32_t cmd = id_oftext(name.c_str());
    std::string caption;
    bool quoted = q < end && *q == '"';
    if (quoted) {
        const char* c = q + 1;
        const char* e = static_cast<const char*>(std::memchr(c, '"', size_t(end - c)));
        if (!e) e = end;
        caption.assign(c, e);
        q = e < end ? e + 1 : end;
    }
    while (q < end && !is_blank(*q)) q++;
    if (!cmd) return q;
    if (!out.empty()) out += ' ';
    if (cmd != CMD_NO_TOGGLE) {
        const int state = v ? vcmd_toggle_state(v, cmd) : 0;
        if (state == 1 || state == 2) {
            HTEXT t = text_newf("%cg%c=%zd%c", 0x1F, 0x1D, state == 2 ? kIconOn : kIconOff, 0x1E);
            out += text_string(t);
            text_free(t);
        }
    }
    const std::string spelt = id_spelling(cmd);
    out += "\x1F" "cmd\x1D" "=" + spelt + "\x1D" "d=";
    out += quoted ? caption : spelt;
    out += "\x1E";
    return q;
}

}  // namespace

std::string statline_text(HVIEW v, HVIEW bar, const char* definition, int* lines) {
    std::string out;
    int n = 1;
    const char* p = definition ? definition : "";
    const char* end = p;
    while (*end && *end != '\t' && *end != '\r' && *end != '\n') end++;
    const char* brk = bar && bar->text && bar->text->lfmode ? "\n" : "\r\n";
    bool after_field = false;
    while (p < end) {
        while (p < end && is_blank(*p)) p++;
        if (p >= end) break;
        if (*p == '"') {
            const char* s = p + 1;
            const char* e = static_cast<const char*>(std::memchr(s, '"', size_t(end - s)));
            if (!e) e = end;
            out.append(s, e);
            after_field = false;
            p = e < end ? e + 1 : end;
            while (p < end && !is_blank(*p)) p++;
            continue;
        }
        const char* we = p;
        while (we < end && !is_blank(*we)) we++;
        const std::string word(p, we);
        const uint32_t id = id_oftext(word.c_str());
        if (id == SLF_CMD && word.size() > 6 && word.compare(3, 3, "://") == 0) {
            p = button(out, v, p + 6, end);
            continue;
        }
        p = we;
        if (id == SLF_BREAK) {
            out += brk;
            n++;
        } else if (id) {
            std::string f;
            if (field(f, v, bar, id)) {
                if (after_field) out += ' ';
                out += f;
                after_field = true;
            }
        }
    }
    if (lines) *lines = n;
    return out;
}

void statline_render(HVIEW v, HVIEW bar, const char* definition) {
    if (!bar || !definition) return;
    int lines = 1;
    const std::string s = statline_text(v, bar, definition, &lines);
    if (HTEXT rec = record_of(bar)) rec_setint(rec, STATLINE_KEY_LINES, lines);
    statline_set_text(bar, s);
}

void statline_set_text(HVIEW bar, const std::string& text) {
    HTEXT t = bar ? bar->text : nullptr;
    if (!t || text_string(t) == text) return;
    view_lock_redraw(bar, VLR_BEGIN);
    const int64_t ro = view_get_info(bar, VI_READ);
    if (ro) view_set_info(bar, VI_READ, 0);
    text_setstr(t, text.c_str());
    // The text's control tags (check icons, command buttons) are markup: drawn in their room,
    // never shown as their names.
    view_status_markup(t);
    bar->markup = 1;
    text_setcur(t, 0);
    if (ro) view_set_info(bar, VI_READ, 1);
    view_lock_redraw(bar, VLR_END);
}

void statline_mark_pending(HVIEW v) {
    for (STATUSBAR* b = v ? v->statusbars : nullptr; b; b = b->next) {
        HTEXT rec = record_of(b->view);
        if (!rec || rec_getint(rec, STATLINE_KEY_PENDING)) continue;
        rec_setint(rec, STATLINE_KEY_PENDING, 1);
        if (b->view->hwnd) SetTimer(b->view->hwnd, STATLINE_TIMER_PENDING, STATLINE_PENDING_MS);
    }
}

int64_t statline_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_TIMER) return 0;
    HVIEW self = view_of_window(w);
    switch (uint32_t(wparam)) {
    case STATLINE_TIMER_PENDING:
        if (HTEXT rec = record_of(self)) rec_setint(rec, STATLINE_KEY_PENDING, 0);
        KillTimer(w, STATLINE_TIMER_PENDING);
        [[fallthrough]];
    case STATLINE_TIMER_REFRESH: {
        HVIEW parent = view_of_window(GetParent(w));
        for (STATUSBAR* b = parent ? parent->statusbars : nullptr; b; b = b->next)
            if (b->view == self) statline_render(parent, self, b->definition);
        return 1;
    }
    case STATLINE_TIMER_COUNT: {
        HVIEW focus = view_of_window(GetFocus());
        if (focus && focus->statusbars) {
            style_count(focus, nullptr, 0);
            statline_mark_pending(focus);
        }
        return 1;
    }
    default: return 0;
    }
}

void count_half_text(std::string& out, const STATTOTALS& c) {
    out += decimal(c.weighted / 2);
    if (c.weighted & 1) out += ".5";
    if (!(c.flags & STAT_COMPLETE)) out += ".";
}

void count_pages_text(std::string& out, const STATTOTALS& c) {
    const uint32_t q = c.mlines / 20, r = c.mlines % 20;
    if (q > 100 || r == 0) out += decimal(q + (r ? 1 : 0));
    else out += decimal(q) + "." + decimal(r / 2 ? r / 2 : 1);
    if (!(c.flags & STAT_COMPLETE)) out += ".";
}

void count_text(std::string& out, uint32_t field, const STATTOTALS& c) {
    switch (field) {
    case SLF_UNIS: out += decimal(c.chars) + kChars; break;
    case SLF_WORDS: out += decimal(c.words) + kWords; break;
    case SLF_CHC:
    case SLF_CHCPAR: count_half_text(out, c); break;
    case SLF_GENKOS: count_pages_text(out, c); break;
    default: break;
    }
}
