#include "frame/framejump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/viewinfo.h"
#include "frame/editframe.h"
#include "frame/tabview.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "markup/cond.h"
#include "settings/cfgres.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/listdlg.h"
#include "ui/outline.h"
#include "ui/propdlg.h"
#include "ui/statmsg.h"
#include "ui/tagjump.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/geom.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewpane.h"

namespace {

constexpr uint32_t kListStyle = 0x1600000 | 0x40000;
constexpr int kListId = 30200;
constexpr uint32_t kScrollAfterJump = 1154749444;
constexpr uint32_t kIdent = 257044003;

std::string bytes_of(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    for (int64_t p = a; p < b; p++) {
        const char* c = text_posptr(t, p);
        if (!c) break;
        s += *c;
    }
    return s;
}

const uint32_t kPara = id_pack("PARA"), kLine = id_pack("LINE"), kEdit = id_pack("EDIT"), kJmpmkc = id_pack("JMPMKC");

void status(const char* utf8) { statmsg_printf("%s", cfg_u8(utf8).c_str()); }

// The logical offset of the character before q, or -1 at the start.
int64_t prev_char(HTEXT t, int64_t q) {
    if (q <= 0) return -1;
    const int64_t ph = text_physpos(t, q);
    const int64_t r = text_prevchr(t, ph, ph);
    return r < 0 ? -1 : text_logpos(t, r);
}

// The paragraph (text line, from 1) of a logical offset, counted from the view's range.
int64_t para_base(HTEXT t) { return text_linenum(t, text_rangestart(t)) - 1; }

}  // namespace

int64_t framecmd_list_dialog(FCLISTDLG* d) {
    if (!d) return -1;
    HTEXT list = text_newstr(d->lines.c_str());
    if (!list) return -1;
    LISTDLG ld;
    ld.ident = d->ident;
    ld.title = d->title;
    ld.help = d->help;
    ld.buttons = d->buttons;
    ld.list = list;
    ld.viewstyle = kListStyle;
    ld.viewid = kListId;
    ld.width = d->width;
    text_gotoline(list, std::max<int64_t>(1, d->line));
    int64_t r = -1;
    if (listdlg_open(&ld)) {
        r = listdlg_run(&ld);
        if (r == DLG_OK) d->line = text_curline(list);
        listdlg_close(&ld);
    }
    text_free(list);
    return r;
}

TABVIEWDATA* frame_view_linekeep(HVIEW v) { return tabview_get_data(v); }

int frame_ctrlchar_dialog(HVIEW v) {
    if (!v || !v->text || frame_find_by_id(FCMD_CTRLCHAR)) return 0;
    FCLISTDLG d;
    d.title = cfg_u8("制御文字の挿入");
    d.ident = FCMD_CTRLCHAR;
    d.width = 12;
    for (int c = 64; c <= 95; c++) {
        char b[16];
        std::snprintf(b, sizeof b, "Ctrl+%c\n", c);
        d.lines += b;
    }
    if (framecmd_list_dialog(&d) != DLG_OK || !vcmd_view_lives(v, v->hwnd)) return 0;
    const int64_t byte = d.line - 1;
    if (byte < 0 || byte > 31 || !vcmd_can_edit_view(v)) return 0;
    caret_to_text(v);
    const char b = char(byte);
    text_insert(v->text, &b, TI_BYTES | 1);
    text_skip(v->text, 1);
    caret_sync(v);
    return 1;
}

int frame_jump_dialog(HTEXT t) {
    HVIEW v = t ? t->view : nullptr;
    if (!v || frame_find_by_id(FCMD_JUMP)) return 0;
    HTEXT cond = search_get_cond();
    if (!cond) return 0;
    const int64_t pbase = para_base(t);
    const int64_t cur = std::max<int64_t>(0, caret_offset(v));
    auto rel = [&](int64_t para) { return para > pbase ? para - pbase : para; };
    if (!rec_hasfield(cond, kPara, REC_IDKEY | REC_BODY)) rec_setint(cond, kPara, int32_t(text_linenum(t, cur) - pbase));
    if (!rec_hasfield(cond, kLine, REC_IDKEY | REC_BODY)) rec_setint(cond, kLine, v->caretdisp);
    HVIEW first = t->view;
    const int64_t edit = std::clamp<int64_t>(first->lastedit, 0, text_len(t));
    rec_setint(cond, kEdit, int32_t(rel(text_linenum(t, edit))));
    const int64_t m0 = std::clamp<int64_t>(v->vc.saved[0], 0, text_len(t));
    rec_setint(cond, kJmpmkc, int32_t(rel(text_linenum(t, m0))));

    static int32_t last_item = 0;  // the item chosen last, while the application runs
    const std::string items = cfg_u8(
        "PARA\t段落へ(&P)\tint\t段落\thelp:#jump-para\n"
        "LINE\t表示行へ(&L)\tint\t行\thelp:#jump-line\n"
        "EDIT\t最後の編集箇所へ(&E)\tvoid\t段落\thelp:#jump-edit\n"
        "JMPMKC\t前位置へ(&M)\tvoid\t段落\thelp:#jump-jmpmkc\n");
    HTEXT opts = rec_new();
    if (!opts) return 0;
    rec_setint(opts, PDO_IDENT, int32_t(FCMD_JUMP));
    rec_settext(opts, PDO_HELP, "hed:jump");
    if (last_item) rec_setint(opts, PDO_ITEM, last_item);
    const std::string title = cfg_u8("ジャンプ");
    const int ok = prop_dialog(cond, title.c_str(), items.c_str(), opts);
    const uint32_t item = uint32_t(rec_getint(opts, PDO_ITEM));
    text_free(opts);
    if (!ok || !vcmd_view_lives(v, v->hwnd)) return 0;
    last_item = int32_t(item);
    if (item == kEdit) {
        // The last edit place, as the item says (not the jump-back mark).
        return caret_jump_save(v, std::clamp<int64_t>(first->lastedit, 0, text_len(t)));
    }
    const int64_t line = rec_getint(cond, kLine);
    if (item == kLine) {
        // A display line that does not exist moves nothing.
        view_line_of_pos(v, text_len(t));
        if (line < 1 || line > view_line_total(v)) return 0;
    }
    caret_save_pos(v);
    vcmd_exec_send(v, kScrollAfterJump);
    int moved = 0;
    if (item == kLine) {
        moved = caret_goto_line(v, line);
        if (moved) caret_to_text(v);
    } else if (item == kJmpmkc) {
        moved = caret_jump_save(v, m0);
    } else {
        const int64_t n = pbase + rec_getint(cond, kPara);
        const int64_t off = n >= 1 ? text_lineoffset(t, n) : -1;
        if (off >= 0 && off <= text_len(t)) {
            text_setcur(t, off);
            moved = 1;
        }
    }
    if (moved) {
        ovw_expand_cursor(v);
        caret_sync(v);
    }
    return moved;
}

int frame_on_bracket(HVIEW v) {
    if (!v || !v->text) return 0;
    const int64_t cur = caret_offset(v);
    const char* p = cur >= 0 && cur < text_len(v->text) ? text_posptr(v->text, cur) : nullptr;
    return p && *p && std::strchr("()<>[]{}", *p) ? 1 : 0;
}

int frame_match_bracket(HVIEW v) {
    if (!v || !v->text) return 0;
    HTEXT t = v->text;
    const int64_t cur = caret_offset(v);
    const char* p = cur >= 0 ? text_posptr(t, cur) : nullptr;
    static const char kPairs[] = "()<>[]{}";
    const char* k = p && cur < text_len(t) ? std::strchr(kPairs, *p) : nullptr;
    int64_t target = -1;
    if (k && *p) {
        const int i = int(k - kPairs);
        const char self = *p, partner = kPairs[i ^ 1];
        const bool forward = (i & 1) == 0;
        int depth = 1;
        // By whole characters: a trail byte that equals a bracket is no bracket.
        if (forward) {
            for (int64_t q = cur + std::max(1, text_chrlen(p)); q < text_len(t);) {
                const char* c = text_posptr(t, q);
                const int n = std::max(1, text_chrlen(c));
                if (n == 1 && *c == self) depth++;
                else if (n == 1 && *c == partner && --depth == 0) {
                    target = q;
                    break;
                }
                q += n;
            }
        } else {
            for (int64_t q = prev_char(t, cur); q >= 0; q = prev_char(t, q)) {
                const char* c = text_posptr(t, q);
                const int n = std::max(1, text_chrlen(c));
                if (n == 1 && *c == self) depth++;
                else if (n == 1 && *c == partner && --depth == 0) {
                    target = q;
                    break;
                }
            }
        }
    }
    if (target < 0) {
        status("対括弧が見つかりません");
        return 0;
    }
    text_setcur(t, target);
    caret_sync(v);
    return 1;
}

void frame_mark_set(HVIEW v, int slot) {
    if (!v || slot < 1 || slot > 4) return;
    v->vc.saved[slot] = caret_offset(v);
    view_redraw(v);
    statmsg_printf(cfg_u8("マーク %d").c_str(), slot);
}

int frame_mark_jump(HVIEW v, int slot) {
    if (!v || !v->text || slot < 1 || slot > 4) return 0;
    const int64_t to = v->vc.saved[slot];
    if (to < 0 || to > text_len(v->text)) return 0;
    view_lock_redraw(v, VLR_BEGIN);
    caret_save_pos(v);
    text_setcur(v->text, to);
    caret_sync(v);
    vcmd_exec_send(v, kScrollAfterJump);
    view_lock_redraw(v, VLR_END);
    statmsg_printf(cfg_u8("マークジャンプ %d").c_str(), slot);
    return 1;
}

int frame_undelete(HVIEW v) {
    HTEXT log = tabview_delete_log();
    if (!v || !v->text || !log || text_len(log) <= 0 || !vcmd_can_edit_view(v)) return 0;
    const std::string all = bytes_of(log, 0, text_len(log));
    const size_t e = all.find('\n');
    const std::string line = all.substr(0, e);
    const size_t sp = line.find(' ');
    const int flags = std::atoi(line.c_str());
    const std::string bytes = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    HTEXT t = v->text;
    caret_to_text(v);
    const int64_t at = text_getcur(t);
    // Both go in before the cursor's place: the break first, then the bytes in front of it.
    if (flags & 2) text_insert(t, "\n", TI_BYTES | TI_LFCONV | 1);
    if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
    text_setcur(t, (flags & 1) ? at + int64_t(bytes.size()) : at);
    caret_sync(v);
    text_setcur(log, 0);
    text_delete(log, e == std::string::npos ? text_len(log) : int64_t(e + 1));
    return 1;
}

int frame_restore_line(HVIEW v) {
    TABVIEWDATA* d = frame_view_linekeep(v);
    if (!v || !v->text || !d) return 0;
    HTEXT t = v->text;
    caret_to_text(v);
    if (d->line_no != int32_t(text_curline(t))) return 0;
    if (d->line_len < 0) {
        status("行長が8KBを超えるので復活できません");
        return 0;
    }
    if (!d->line_buf || !vcmd_can_edit_view(v)) return 0;
    const int64_t cur = text_getcur(t);
    const int64_t a = text_bol(t, cur), b = text_eolpos(t, cur);
    if (a < 0 || b < a) return 0;
    text_setcur(t, a);
    text_delete(t, b - a);
    text_insert(t, d->line_buf, TI_BYTES | uint32_t(d->line_len));
    text_setcur(t, std::min(cur, a + d->line_len));
    caret_sync(v);
    return 1;
}

void frame_cycle_selmode(HVIEW v) {
    if (!v) return;
    const uint32_t m = v->selmode;
    if (m && sel_nonempty(v)) {
        vcmd_exec_send(v, SEL_CMD_CLEAR);
        return;
    }
    uint32_t next = 0;
    switch (m) {
    case 0: next = SELMODE_CHAR; break;
    case SELMODE_CHAR: next = SELMODE_WORD; break;
    case SELMODE_WORD: next = 1157934722; break;
    case 1157934722: next = 20593623; break;
    case SELMODE_LINE: case 20593623: next = 26943879; break;
    default: next = 0; break;
    }
    if (next) sel_begin(v, next);
    else sel_clear(v);
}
