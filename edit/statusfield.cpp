#include "edit/statusfield.h"

#include <cctype>
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/code.h"
#include "base/datetime.h"
#include "text/rec.h"
#include "draw/drawframe.h"
#include "draw/drawhelp.h"
#include "draw/drawmargin.h"
#include "draw/drawstate.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "frame/keytab.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/tagrec.h"
#include "markup/cond.h"
#include "markup/heading.h"
#include "markup/linerule.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "ui/framerec.h"
#include "ui/proplist.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/layout.h"
#include "view/lineindent.h"
#include "view/view.h"
#include "view/viewtimer.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

INPUTAPP& vcmd_input_app = cfg_prefs.inputapp;

namespace {

constexpr uint32_t KIND_DOC2 = 309495726, KIND_DOC3 = 1345636102;
constexpr uint32_t FRAMEPROP_JAPANESE = 15730106;
constexpr uint32_t PROPKEY_ID = 328;
constexpr uint32_t ID_SMART_STRIP = 30027;
constexpr uint32_t LINEKIND_HEAD = 315, LINEKIND_DEEPHEAD = 322;
constexpr uint32_t LINEKIND_TABLE = 5370, LINEKIND_ITEM = 1947, LINEKIND_LISTHEAD = 25958;
constexpr uint32_t LINEKIND_RULE = 20799, LINEKIND_LIST = 25983;

// Texts of the fields, in the internal code.
const char* const kView = "\x89\x7B\x97\x97";        // 閲覧
const char* const kChanged = "\x95\xCF\x8D\x58";     // 変更
const char* const kEdit = "\x95\xD2\x8F\x57";        // 編集
const char* const kOverwrite = "\x8F\xE3\x8F\x91";   // 上書
const char* const kInsert = "\x91\x7D\x93\xFC";      // 挿入
const char* const kCol = "\x8C\x85";                 // 桁
const char* const kLine = "\x8D\x73";                // 行
const char* const kPage = "\x95\xC5";                // 頁
const char* const kKana = "\x82\xA0";                // あ
const char* const kJumpHead = "[\x8C\xA9\x8F\x6F]";  // [見出]
const char* const kJumpFind = "[\x8C\x9F\x8D\xF5]";  // [検索]
const char* const kJumpPage = "[\x83\x79\x81\x5B\x83\x57]";  // [ページ]

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, f);
    int n = vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return n > 0 ? std::string(buf, size_t(std::min<int>(n, int(sizeof buf) - 1))) : std::string();
}

void put(HTEXT out, const std::string& s) {
    if (out && !s.empty()) text_addbytes(out, s.data(), int64_t(s.size()));
}

// The name of a packed identifier, in upper or lower case.
std::string id_name(uint32_t id, bool upper) {
    HTEXT t = text_new();
    if (!t) return {};
    if (upper) text_addidu(t, id);
    else text_addid(t, id);
    std::string s(text_cstr(t) ? text_cstr(t) : "", size_t(text_len(t)));
    text_free(t);
    return s;
}

bool is_doc_kind(HVIEW v) {
    const uint32_t k = uint32_t(v->kind);
    return k == 0 || k == KIND_DOC2 || k == KIND_DOC3;
}

// The byte at a logical position, reading across the gap; -1 outside the text.
const char* ptr_at(HTEXT t, int64_t log) {
    if (!t || !t->buf || log < 0 || log > text_len(t)) return nullptr;
    return t->buf + text_physpos(t, log);
}

// Characters in the logical range [from, to).
int64_t chars_between(HTEXT t, int64_t from, int64_t to) {
    int64_t n = 0;
    for (int64_t p = from; p < to; n++) {
        const char* c = ptr_at(t, p);
        int len = c ? text_chrlen(c) : 1;
        p += len > 0 ? len : 1;
    }
    return n;
}

// The caret's column in characters, from 0.
int64_t caret_column_chars(HVIEW v) {
    const DISPLINE* r = view_line(v, v->caretdisp, 0);
    if (!r) return 0;
    const uint64_t col = std::min<uint64_t>(v->vc.column, r->len);
    return chars_between(v->text, int64_t(r->pos), int64_t(r->pos + col));
}

HWND frame_of(HVIEW v) { return v && v->hwnd ? win_get_frame(v->hwnd) : nullptr; }

uint32_t jump_mode(HVIEW v) {
    FRAMEINFO* r = win_get_framerec(frame_of(v));
    return r ? r->hilite_mode : 0;
}

std::string field_input_mode(HVIEW v) {
    std::string s = "\x1F" "box" "\x1E";
    if (v->sysimelen) {
        s += v->imeownmark ? "im" : v->inputmodebits ? "qk" : "yx";
    } else {
        HWND f = frame_of(v);
        s += f && frame_get(f, FRAMEPROP_JAPANESE) ? kKana : v->inputmodebits ? "qk" : "A";
        s += "\x1F" "s" "\x1E";
    }
    s += "\x1F" "/box" "\x1E";
    if (vcmd_input_immediate(v, 0))
        s += "\x1F" "box" "\x1E" "\x1F" "s" "\x1E" "R" "\x1F" "s" "\x1E" "\x1F" "/box" "\x1E";
    return s;
}

}  // namespace

const char* vcmd_charset_name(uint32_t code) {
    switch (code) {
    case 7239: return "EUC";
    case 13303: return "JIS";
    case 27729: return "UNI";
    case 27942: return "UTF8";
    case 261159: return "euro";
    case 998246: return "UNI-b";
    case 1005914: return "UTF8+b";
    case 35936861: return "UNI(be)";
    case 1166098236: return "SJISEX";
    default: return "SJIS";
    }
}

namespace {

// The text line (from 1) of a logical position. A document gets its line table, as a loaded one
// has; another text without one counts its breaks.
int64_t line_of(HTEXT t, int64_t pos) {
    if (!t->linetab && t->kind == 0 && !t->bulk) text_linetabinit(t);
    if (int64_t n = text_linenumof(t, pos)) return n;
    int64_t n = 1;
    for (int64_t p = 0; p < pos; p++) {
        const char* c = ptr_at(t, p);
        if (!c) break;
        if (*c == '\n') n++;
        else if (*c == '\r' && !(p + 1 < text_len(t) && *ptr_at(t, p + 1) == '\n')) n++;
    }
    return n;
}

// The caret's text line for the status. In a huge text numbered only part of the way the numbering
// goes on in steps on the view's timer and the status shows the line once it is known: 0 till then.
int64_t caret_line(HVIEW v, HTEXT t, int64_t pos) {
    if (!t->linetab && t->kind == 0 && !t->bulk) text_linetabinit(t);
    if (t->linetab && !t->bulk && !t->recsize && v->hwnd && !v->notimers) {
        if (const int64_t n = text_linenum_near(t, pos, VCMD_NUMBER_NOW_BYTES)) return n;
        SetTimer(v->hwnd, VT_LINECOUNT, 10);
        return 0;
    }
    return line_of(t, pos);
}

// Paragraphs of a filtered view up to the caret line, as the filter count shows them.
int64_t paragraphs_to_caret(HVIEW v) {
    const bool outline = view_is_outline_kind(v);
    int64_t n = 0;
    for (int64_t k = 1; k <= v->caretdisp; k++) {
        const DISPLINE* r = view_line(v, k, 1);
        if (!r) break;
        if (r->flags & (DLF_INFOLD | DLF_HIDDEN)) continue;
        if ((r->flags & DLF_EOL) || k == v->caretdisp || outline) n++;
    }
    return n;
}

int64_t paragraph_total(HTEXT t) {
    const int64_t len = text_len(t);
    int64_t n = line_of(t, len);
    const char* last = len > 0 ? ptr_at(t, len - 1) : nullptr;
    if (n > 1 && last && (*last == '\n' || *last == '\r')) n--;
    return n;
}

std::string field_last(HVIEW v) {
    HTEXT d = text_new();
    std::string s;
    if (d && vcmd_status_date(v, d)) s.assign(text_cstr(d), size_t(text_len(d)));
    text_free(d);
    if (!s.empty()) return s;
    if (v->filtercond && !v->nofiltercount) {
        const int64_t fixed = v->fixedhead;
        return fmt("\x8D\x69\x8D\x9E(%" PRId64 "/\x91\x53%" PRId64 "\x92\x69\x97\x8E)",
                   paragraphs_to_caret(v) - fixed, paragraph_total(v->text) - fixed);
    }
    switch (jump_mode(v)) {
    case JUMP_HEADINGS: return kJumpHead;
    case JUMP_SEARCH: search_get_cond(); return kJumpFind;
    case JUMP_PAGES: return kJumpPage;
    default: return {};
    }
}

// The line kind of the caret's text line, 0 for none.
uint32_t line_kind(HVIEW v, int64_t caretpos) {
    HTEXT t = v->text;
    const int64_t bol = text_bol(t, caretpos);
    if (bol < 0) return 0;
    const int64_t phys = text_physpos(t, bol);
    const int level = outline_heading_level(t, phys, nullptr);
    if (level > 0) return level <= 6 ? LINEKIND_HEAD + uint32_t(level) : LINEKIND_DEEPHEAD;
    if (const char* p = ptr_at(t, bol)) {
        DRAWSTATE ds{};
        if (layout_line_indent(v, p, &ds)) return LINEKIND_TABLE;
        if (ds.item == 1) return LINEKIND_ITEM;
        if (ds.listhead) return LINEKIND_LISTHEAD;
    }
    const int rule = outline_view_heading(v, phys, nullptr);
    if (rule > 0) return LINEKIND_RULE + uint32_t(rule);
    // The list level: the line's leading TABs, one level each, when the view styles that level.
    const int64_t len = text_len(t);
    int tabs = 0;
    while (tabs < 7 && bol + tabs < len) {
        const char* c = ptr_at(t, bol + tabs);
        if (!c || *c != '\t') break;
        tabs++;
    }
    if (tabs >= 1 && tabs <= 6 && view_list_style(v, LISTSTYLE_KEY0 + uint32_t(tabs)))
        return LINEKIND_LIST + uint32_t(tabs);
    return 0;
}

std::string page_line(int64_t page, int64_t line) { return fmt(" %" PRId64 "%s%" PRId64 "%s", page, kPage, line, kLine); }

std::string position_plain_kind(HVIEW v, int flags) {
    HTEXT t = v->text;
    const bool plain = flags & SPOS_PLAIN;
    const int mode = v->mg.numbering & 3;
    std::string s;
    const int64_t caretpos = caret_offset(v);
    if (!(flags & SPOS_NOCOLUMN)) {
        const int64_t column = caret_column_chars(v) + 1;
        auto col = [&](int64_t n) { return plain ? fmt("%" PRId64, n) : fmt(" %" PRId64 "%s", n, kCol); };
        if (caret_past_eol(v)) {
            const int32_t lead = draw_number_area_width(v) / std::max(v->unitscale, 1);
            const int32_t w = v->halfwidth > 0 ? v->halfwidth : v->fullwidth / 2;
            // A view without a measured character width shows the column it has.
            s += w > 0 ? col((v->vc.caretx - lead) / w + 1) : col(column);
        } else if (mode != 0) {
            s += col(column);
        } else {
            int64_t c = 0;
            for (int64_t k = v->caretdisp - 1; k >= 1; k--) {
                const DISPLINE* r = view_line(v, k, 0);
                if (!r || (r->flags & DLF_EOL)) break;
                c++;
            }
            if (c > 0) s += plain ? fmt("%" PRId64 "-%" PRId64, c + 1, column)
                                  : fmt(" %" PRId64 "-%" PRId64 "%s", c + 1, column, kCol);
            else s += col(column);
        }
    }
    if (!(flags & SPOS_NOLINE)) {
        const uint32_t k = uint32_t(v->kind);
        if (v->pageframes) {
            if (v->framelines > 0) {
                int64_t in = 0;
                const int64_t pg = view_page_of_line(v, v->caretdisp, &in);
                s += fmt(" %" PRIu64 "%s%" PRIu64 "%s", uint64_t(pg), kPage, uint64_t(in), kLine);
            } else {
                s += fmt(" %" PRIu64 "%s", uint64_t(v->caretdisp - v->mg.dispbase), kLine);
            }
        } else if (v->rd.pagemodes && (k == 0 || k == KIND_DOC2)) {
            s += page_line(int64_t(vcmd_page_number(v)) + v->caretpageofs + v->pagenumofs, v->caretpageline);
        } else if (v->rd.linesperpage > 0 && mode == 1) {
            int64_t in = 0;
            const int64_t pg = view_page_of_line(v, v->caretdisp, &in);
            s += page_line(pg, in);
        } else if (mode != 0) {
            const int64_t n = v->caretdisp - v->mg.dispbase;
            s += plain ? fmt("%" PRId64, n) : fmt("%" PRId64 "%s", n, kLine);
        } else if (const int64_t line = caret_line(v, t, std::max<int64_t>(caretpos, 0))) {
            const int64_t n = line - v->mg.logbase;
            s += plain ? fmt("%" PRId64, n) : fmt("%" PRId64 "%s", n, kLine);
        }
    }
    if (v->colalign && !plain)
        if (uint32_t id = line_kind(v, std::max<int64_t>(caretpos, 0))) s += id_name(id, true);
    return s;
}

std::string position_other_kind(HVIEW v) {
    HTEXT t = v->text;
    if (v->printdc) return page_line(int64_t(vcmd_page_number(v)) + v->caretpageofs + v->pagenumofs, v->caretpageline);
    if (v->hexbytes) {
        int64_t off = caret_offset(v);
        std::string s = fmt("%08" PRIX64, uint64_t(std::max<int64_t>(off, 0)));
        if (v->hexbytes >= 2) {
            const char* p = text_curptr(t);
            if (p && text_getcur(t) < text_len(t)) s += fmt(" (%02x)", unsigned(uint8_t(*p)));
        }
        return s;
    }
    if (uint32_t(v->kind) == VIEWKIND_FIELD) return {};
    const int64_t n = (v->mg.numbering & 3) ? v->caretdisp
                                              : line_of(t, std::max<int64_t>(caret_offset(v), 0));
    return fmt("%" PRId64 "%s", n, kLine);
}

bool shows_plain(HVIEW v) { return !v->hexbytes && view_is_plain_kind(v); }

// Whether the line starting at p begins with one of the header date keys.
bool date_key(const char* p, const char* end) {
    static const char* const keys[] = {"X:CDATE:", "X:EDATE:", "X:YDATE:"};
    if (end - p < 8) return false;
    for (const char* k : keys)
        if (strncasecmp(p, k, 8) == 0) return true;
    return false;
}

}  // namespace

namespace {
HTEXT bar_text_of(HWND f) {
    f = f ? win_get_toplevel(f) : nullptr;
    if (!f || GetDlgItem(f, int(ID_SMART_STRIP))) return nullptr;
    HWND s = GetDlgItem(f, ID_STATUS);
    HVIEW sv = s ? view_of_window(s) : nullptr;
    return sv ? sv->text : nullptr;
}
}  // namespace

HTEXT win_status_bar_text() { return bar_text_of(win_first_frame()); }

void vcmd_status_refresh(HVIEW v, int force) {
    if (!v || (!v->paneview && !force)) return;
    // A view in a frame with a status bar reports there, active or not: the bar never shows
    // another frame's caret.
    HTEXT out = v->hwnd ? bar_text_of(v->hwnd) : nullptr;
    if (!out) out = win_status_bar_text();
    if (out) vcmd_status_fill(out, v, 0);
}

void vcmd_status_fill(HTEXT out, HVIEW v, int) {
    if (!out || !v || v->hexentry) return;
    HTEXT t = v->text;
    // A status bar never reports itself: its own text would be cleared under it.
    if (!t || !t->buf || t == out || !text_curptr(t)) return;
    view_text_bulk(out, 1);
    view_status_markup(out);
    text_setcur(out, 0);
    text_delete(out, text_len(out));
    caret_to_text(v);
    std::string line = field_input_mode(v) + "\t";
    if (v->keys) line += v->keys->prefix;
    line += "\t";
    if (uint32_t(v->kind) == VIEWKIND_PROPLIST) {
        put(out, line + "\t\t");
        put(out, id_name(uint32_t(prop_cur_int(v, PROPKEY_ID)), true) + "\t");
    } else {
        // A read-only view counts as one that may not be edited also between commands.
        const bool editable = vcmd_can_edit_view(v) != 0 && view_edit_permit(v, 1) != 0;
        if (is_doc_kind(v)) line += !editable || v->propitem ? kView : t->modified ? kChanged : kEdit;
        line += "\t";
        if (editable) line += v->overwrite ? kOverwrite : kInsert;
        line += "\t";
        put(out, line);
        vcmd_status_position(v, out, 0);
        put(out, "\t");
        const bool show = shows_plain(v);
        if (show) vcmd_status_charcode(v, out);
        line = "\t";
        if (show && !t->recsize) {
            line += vcmd_charset_name(t->code);
            line += "\t";
            static const char* const nl[] = {"CR+LF", "CR", "LF", ""};
            line += nl[t->newline & 3];
        } else {
            line += "\t";
        }
        line += "\t" + field_last(v) + "\t";
        put(out, line);
    }
    if (out->view && out->view->hwnd)
        SendMessage(out->view->hwnd, WM_VIEWOP, VIEWOP_STATUS_WRITTEN, int64_t(reinterpret_cast<intptr_t>(out)));
    text_setcur(out, 0);
    view_text_bulk(out, 0);
}

void vcmd_status_position(HVIEW v, HTEXT out, int flags) {
    if (!v || !out || !v->text || !v->text->buf || !text_curptr(v->text)) return;
    put(out, shows_plain(v) ? position_plain_kind(v, flags) : position_other_kind(v));
}

void vcmd_status_charcode(HVIEW v, HTEXT out) {
    HTEXT t = v ? v->text : nullptr;
    const char* p = t ? text_curptr(t) : nullptr;
    if (!p || !out) return;
    if (text_getcur(t) >= text_len(t)) return;
    const uint32_t code = text_chrcode(p);
    if (t->dockind == 5 && (v->dispword & 0x50)) {
        if (*p == '$') return put(out, "$");
        if (*p == '\\') return put(out, "\\...");
    } else if (layout_text_styled(t) && !view_is_mail_message(v, 0) && (v->dispword & 0x60)) {
        int64_t len = 0;
        if (uint32_t kind = tag_at(t, p, &len)) put(out, "<" + id_name(kind, false) + ">");
        return;
    }
    if (code < 0x80) return put(out, fmt("%02x", code));
    if (code <= 0xFFFF) {
        if (t->code == 0 || t->code == CODE_SJIS || t->code == CODE_SJISEX || code == 0x0D0A)
            return put(out, fmt(code < 0x100 ? "%02x" : "%04x", code));
        if (t->code == CODE_JIS)
            return put(out, code < 0x100 ? fmt("%02x", code) : fmt("%04x", code_sjistojis(uint16_t(code))));
        uint16_t w[2] = {};
        if (code_mbtow(p, code < 0x100 ? 1 : 2, w, 2) < 1) return;
        return put(out, fmt("U+%04X", unsigned(w[0])));
    }
    if (code <= 0xFFFFFF) {
        uint32_t unit = (((code >> 8) & 0xFF) - 0x40) * 188 + (code & 0xFF) - 0x40;
        if (code & (1u << 21)) unit |= 0x8000;
        return put(out, fmt("U+%04X", unit & 0xFFFF));
    }
    const uint32_t cp = ((((code >> 16) & 0x3FF) << 10) + 0x10000) | (code & 0x3FF);
    put(out, fmt("U+%X", cp));
}

int vcmd_status_date(HVIEW v, HTEXT out) {
    HTEXT t = v ? v->text : nullptr;
    if (!t || !out || !v->statusdate || !t->buf) return 0;
    const int64_t cur = text_getcur(t);
    const int64_t bol = text_bol(t, cur);
    const int64_t body = rec_bodypos(t);
    if (bol < 0 || (body >= 0 && bol >= body)) return 0;
    // The line as one contiguous string: the gap may stand inside a long line.
    std::string line;
    for (int64_t p = bol; p < text_len(t); p++) {
        const char* c = ptr_at(t, p);
        if (!c || *c == '\r' || *c == '\n') break;
        line += *c;
    }
    if (!date_key(line.data(), line.data() + line.size())) return 0;
    const size_t at = size_t(cur - bol);
    std::string word;
    if (at < line.size() && std::isdigit(uint8_t(line[at]))) {
        size_t a = 0;
        while (a < line.size()) {
            while (a < line.size() && line[a] == ' ') a++;
            size_t b = a;
            while (b < line.size() && line[b] != ' ') b++;
            if (at >= a && at < b) {
                word = line.substr(a, b - a);
                break;
            }
            a = b;
        }
    } else {
        size_t a = 8;
        while (a < line.size() && line[a] == ' ') a++;
        size_t b = a;
        while (b < line.size() && line[b] != ' ') b++;
        word = line.substr(a, b - a);
    }
    if (word.empty() || !std::isdigit(uint8_t(word[0]))) return 0;
    SYSTEMTIME st{};
    time_unpacklocal(&st, uint32_t(std::strtoul(word.c_str(), nullptr, 10)));
    put(out, fmt("%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond));
    return 1;
}

int vcmd_input_immediate(HVIEW v, int r) {
    if (vcmd_input_app.allimmediate) return 1;
    if (vcmd_input_app.delayms && r) return 1;
    if (!v) return 0;
    if (v->text) {
        if (v->editorinput) return !v->hexbytes && !v->hexentry ? 1 : 0;
        if (r && v->inputmodebits) return 1;
    }
    if (!v->paneview && vcmd_input_app.nonpaneimmediate) return 1;
    if (v->inputmodebits && vcmd_input_app.modeimmediate && r) return 1;
    return 0;
}

int32_t vcmd_page_number(HVIEW v) {
    if (!v || !v->text) return 0;
    const int32_t stamp = v->text->modcount, top = v->toprow;
    const bool stale = stamp != v->pagestamp || top != v->pagetop || v->pagenum == 0;
    if (v->rd.pagemodes || v->pageframes) {
        if (stale) {
            int64_t in = 0;
            int64_t page = view_page_of_line(v, top, &in);
            if (v->spread) page = page * 2 - 1;
            v->pagenum = int32_t(page);
            v->pagerun = int32_t(in > 0 ? in - 1 : 0);
            v->pagestamp = stamp, v->pagetop = top;
        }
        return v->pagenum;
    }
    if (v->rd.linesperpage > 0 && (v->mg.numbering & 3) == 1) {
        if (stale) {
            int64_t in = 0;
            v->pagenum = int32_t(view_page_of_line(v, top, &in));
            v->pagerun = int32_t(in > 0 ? in - 1 : 0);
            v->pagestamp = stamp, v->pagetop = top;
        }
        return v->pagenum;
    }
    return 0;
}
