#include "search/olcmd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/id.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/keytab.h"
#include "host/focus.h"
#include "host/msg.h"
#include "host/wnd.h"
#include "markup/tagrec.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "markup/headrule.h"
#include "search/olblock.h"
#include "ui/olpane.h"
#include "edit/oltext.h"
#include "view/ovw.h"
#include "search/toc.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/menu.h"
#include "ui/menudef.h"
#include "ui/outline.h"
#include "ui/propdlg.h"
#include "ui/statmsg.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/displine.h"
#include "view/dizaro.h"
#include "view/fold.h"
#include "view/keymap.h"
#include "view/menu.h"
#include "view/redraw.h"

namespace {

constexpr char kInsertTitle[] = "\x8C\xA9\x8F\x6F\x82\xB5\x82\xCC\x92\xC7\x89\xC1\x91\x7D\x93\xFC";  // "見出しの追加挿入"
constexpr char kInsertItems[] =
    "str\tHEAD\t\x8C\xA9\x8F\x6F\x96\xBC(&N)\n"  // 見出名
    "choice\tHEADL\t\x8C\xA9\x8F\x6F\x82\xB5\x83\x8C\x83\x78\x83\x8B(&H)\tlist:0:\x93\xAF\x83\x8C\x83\x78\x83\x8B,1:\x8E\x71\x8C\xA9\x8F\x6F\x82\xB5,2:\x90\x65\x8C\xA9\x8F\x6F\x82\xB5\n"
    "NULL\n"
    "check\tHEADI\t\x91\x7D\x93\xFC(&I)\n"  // 挿入
    "check\tHEADAC\t\x91\xB1\x82\xAF\x82\xC4\x92\xC7\x89\xC1\x91\x7D\x93\xFC(&C)\n";  // 続けて追加挿入
constexpr char kLevelRange[] = "\x8C\xA9\x8F\x6F\x82\xB5\x94\xD4\x8D\x86\x82\xAA\x82\x50\x81\x60\x82\x55\x82\xCC\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7\n";  // "見出し番号が１～６の範囲を超えます"
constexpr char kTooFar[] = "\x8C\xA9\x8F\x6F\x82\xB5\x94\xD4\x8D\x86\x82\xCC\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7\n";  // "見出し番号の範囲を超えます"
constexpr char kCannotMake[] = "\x8C\xA9\x8F\x6F\x82\xB5\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1";  // "見出しを作れません"
constexpr char kFilterTitle[] = "\x8C\xA9\x8F\x6F\x82\xB5\x96\xBC\x82\xCC\x8D\x69\x8D\x9E\x82\xDD";  // "見出し名の絞込み"
constexpr char kFilterItems[] = "str\tHEADFL\t\x8D\x69\x8D\x9E\x82\xDD\n";  // 絞込み
constexpr char kRubyItems[] =
    "RUBY\t\x83\x8B\x83\x72\x82\xCC\x93\xFC\x97\xCD(&Y)...\n"  // ルビの入力
    "DELRBY\t\x83\x8B\x83\x72\x82\xCC\x8D\xED\x8F\x9C(&R)\n--\n";  // ルビの削除
constexpr char kListAMenu[] =
    "LFF\t\x96\x7B\x95\xB6\x82\xD6(&C)\n"  // 本文へ
    "JMPBRC\t\x91\xCE\x82\xCC\x83\x5E\x83\x4F\x82\xD6(&B)\n";  // 対のタグへ
constexpr char kOpenInEditor[] = "DIALOG\t\x83\x47\x83\x66\x83\x42\x83\x5E\x82\xC5\x8A\x4A\x82\xAD(&E)\n";  // エディタで開く

constexpr char kRubyThere[] = "\x83\x8B\x83\x72\x82\xAA\x93\xFC\x97\xCD\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42";  // "ルビが入力されています。"
constexpr uint32_t kRuby = OL_RUBY_NOTIFY, kDeleteRuby = 250846081, kOpenModal = 257044003;
constexpr uint32_t kFilterKey = 492179556, kMenuEditable = 943213586, kMenuOther = 928186331;
constexpr uint32_t kFixedRowItem = 944040;
constexpr uint32_t kHeadFilterFlags = 256, kNewlineOp = 567832, kRefreshFold = 257888496;
constexpr uint32_t kSameLevelPrev = 27795, kSameLevelNext = 7448619, kRaiseLevel = 934493;
constexpr uint32_t kShiftUp = 20397171, kShiftDown = 1103845395, kNewSibling = 1444, kNewFirst = 18347,
                   kNewChild = 5424196;

// The heading rule of a level (1 to 6) when the text has rules.
const HEADRULE* rule_of(HTEXT t, int level) {
    const HEADRULE* r = level >= 1 && level <= 6 ? outline_head_rules(t) : nullptr;
    return r ? &r[level - 1] : nullptr;
}
bool regex_rule(const HEADRULE* r) { return r && r->sort == HRS_REGEX; }

HVIEW doc_of(HVIEW list) {
    HVIEW d = outline_find_docview(list);
    return d ? d : list;
}
bool headbar_mode(HVIEW doc) { return (doc->olflags & OLF_HEADBAR) != 0; }

void sync(HVIEW v) {
    if (!v) return;
    if (v->outlinelist) outline_sync_caret(v);
    else caret_sync(v);
}

bool to_clipboard(const std::string& s) {
    HTEXT w = ol_work(s);
    if (!w) return false;
    const int done = clip_copy_text(w);
    text_free(w);
    return done != 0;
}

// Raises or lowers every heading of the block whose line starts at ls, when all of them can be;
// one undo step.
bool shift_block_at(HTEXT t, int64_t ls, bool raise) {
    const int flags = raise ? OSB_RAISE : 0;
    if (!outline_shift_block(t, text_physptr(t, text_physpos(t, ls)), flags | OSB_TEST)) return false;
    undo_group(t, 0);
    outline_shift_block(t, text_physptr(t, text_physpos(t, ls)), flags);
    undo_group(t, 1);
    return true;
}

int copy_or_cut_block(HVIEW doc, HVIEW list, bool cut) {
    HTEXT t = doc->text;
    int64_t a, b;
    if (!outline_block_bounds(t, list, &a, &b)) return 0;
    // Nothing is cut that did not reach the clipboard.
    if (!to_clipboard(ol_bytes(t, a, b))) return 0;
    if (!cut) return 1;
    if (list && outline_view_block_mode(list)) sel_clear(list);
    if (!ol_delete(t, a, b)) return 0;
    if (headbar_mode(doc)) text_linedown(t);
    caret_sync(doc);
    if (list && list != doc) vcmd_send_event(list, VEV_PARA_CHANGED, 0);
    return 1;
}

int copy_body(HVIEW doc) {
    HTEXT t = doc->text;
    if (!outline_to_heading_line(t)) return 0;
    if (!text_linedown(t)) return 0;
    const int64_t a = text_getcur(t);
    if (!outline_next_heading(t)) return 0;
    const int64_t b = text_getcur(t);
    if (b <= a) return 0;
    to_clipboard(ol_bytes(t, a, b));
    return 1;
}

int paste_body(HVIEW doc, const std::string& clip) {
    HTEXT t = doc->text;
    const std::string body = ol_neutralised(clip);
    if (ol_level(t, ol_curline(t)) > 0) {
        if (!text_linedown(t)) {
            text_gotoeol(t);
            ol_insert(t, ol_newline(t));
        }
    }
    ol_insert(t, body);
    caret_sync(doc);
    return 1;
}

int paste_before(HVIEW doc, const std::string& clip) {
    HTEXT t = doc->text;
    outline_to_heading_line(t);
    const int64_t at = text_getcur(t);
    ol_insert(t, ol_with_break(t, clip));
    text_setcur(t, at);
    if (headbar_mode(doc)) text_linedown(t);
    caret_sync(doc);
    return 1;
}

int paste(HVIEW doc) {
    const std::string clip = ol_clipboard(doc->text);
    HTEXT w = ol_work(clip);
    const bool heading = w && outline_heading_cur(w) > 0;
    text_free(w);
    return heading ? paste_before(doc, clip) : paste_body(doc, clip);
}

int block_level(HVIEW doc, HVIEW list, bool raise) {
    HTEXT t = doc->text;
    int64_t a, b;
    if (!outline_block_bounds(t, list, &a, &b)) return 0;
    HTEXT folds = outline_folds_save(list, a, b, 0);
    const bool selected = list && outline_view_block_mode(list);
    const int64_t before = text_len(t);
    if (!shift_block_at(t, a, raise)) {
        win_trace("%s", kTooFar);
        text_free(folds);
        return 0;
    }
    const int64_t nb = b + text_len(t) - before;
    text_setcur(t, a);
    caret_sync(doc);
    if (list && list != doc) {
        if (selected) outline_block_select(list, a, nb);
        else sync(list);
        outline_folds_restore(list, folds, 0);
    }
    text_free(folds);
    return 1;
}

int title_from_body(HVIEW doc) {
    HTEXT t = doc->text;
    if (!outline_to_heading_line(t)) return 0;
    const int64_t hs = text_getcur(t);
    const int level = ol_level(t, hs);
    const int64_t body = ol_nextline(t, hs);
    if (body < 0 || body >= text_len(t) || ol_level(t, body) > 0) return 0;
    const int64_t be = text_eolpos(t, body) < 0 ? text_len(t) : text_eolpos(t, body);
    const std::string line = ol_bytes(t, body, be);
    const int64_t he = text_eolpos(t, hs) < 0 ? text_len(t) : text_eolpos(t, hs);
    undo_group(t, 0);
    ol_delete(t, hs, he);
    text_setcur(t, hs);
    ol_insert(t, line);
    text_setcur(t, hs);
    outline_set_level(t, level);
    undo_group(t, 1);
    text_setcur(t, hs);
    text_linedown(t);
    caret_sync(doc);
    return 1;
}

int copy_titles(HVIEW doc, HVIEW list) {
    HTEXT t = doc->text;
    if (!outline_block_start(t, list)) return 1;
    std::string out = ol_title(t, text_getcur(t)) + ol_newline(t);
    if (list && outline_view_block_mode(list)) {
        const int64_t end = sel_end(list);
        for (int64_t q = ol_nextline(t, text_getcur(t)); q >= 0 && q < end && q < text_len(t); q = ol_nextline(t, q))
            if (ol_level(t, q) > 0) out += ol_title(t, q) + ol_newline(t);
    }
    if (!out.empty()) to_clipboard(out);
    return 1;
}

int level_of_caret_heading(HVIEW doc, HVIEW list, bool raise) {
    HTEXT t = doc->text;
    if (!outline_block_start(t, list)) return 0;
    caret_sync(doc);
    return raise ? outline_level_up(doc) : outline_level_down(doc);
}

}  // namespace

int outline_insert_dialog(HVIEW doc, HVIEW list, int child) {
    if (!doc || !doc->text) return 0;
    HTEXT t = doc->text;
    HTEXT cfg = prog_system_cfg(OL_SYSPROG);
    if (!cfg) return 0;
    int base = 1;
    int64_t caretline = ol_curline(t), baseline = -1;
    const int64_t keep = text_getcur(t);
    if (outline_to_heading_line(t)) {
        baseline = text_getcur(t);
        base = ol_level(t, baseline);
        rec_settext(cfg, OLI_HEAD, ol_title(t, baseline).c_str());
    }
    text_setcur(t, keep);
    rec_setint(cfg, OLI_LEVEL, child ? 1 : 0);
    int done = 0;
    for (;;) {
        if (prop_dialog(cfg, kInsertTitle, kInsertItems, nullptr) != 1) break;
        const int choice = rec_getint(cfg, OLI_LEVEL);
        const int level = base + (choice == 1 ? 1 : choice == 2 ? -1 : 0);
        if (level < 1 || level > 6) {
            win_trace("%s", kLevelRange);
            continue;
        }
        int64_t at;
        if (rec_getint(cfg, OLI_BEFORE) && baseline >= 0) {
            at = baseline;
        } else {
            at = ol_nextline(t, caretline);
            while (at >= 0 && at < text_len(t)) {
                const int c = ol_level(t, at);
                if (c > 0 && c <= level) break;
                at = ol_nextline(t, at);
            }
            if (at < 0 || at >= text_len(t)) {
                at = text_len(t);
                if (at > 0 && !text_isbolpos(t, at)) {
                    text_setcur(t, at);
                    ol_insert(t, ol_newline(t));
                    at = text_len(t);
                }
            }
        }
        view_lock_redraw(doc, VLR_BEGIN);
        undo_group(t, 0);
        text_setcur(t, at);
        const std::string nl = ol_newline(t);
        ol_insert(t, nl + nl);
        text_setcur(t, at);
        ol_insert(t, rec_getstring(cfg, OLI_HEAD));
        text_setcur(t, at);
        outline_set_level(t, level);
        undo_group(t, 1);
        text_setcur(t, at);
        text_linedown(t);
        caret_sync(doc);
        if (list && list != doc) sync(list);
        view_lock_redraw(doc, VLR_END);
        done = 1;
        if (!rec_getint(cfg, OLI_CHAIN)) break;
        baseline = at;
        caretline = at;
        base = level;
        rec_setint(cfg, OLI_LEVEL, 0);
    }
    ol_cfg_done(cfg);
    return done;
}

int outline_heading_command(HVIEW list, uint32_t command) {
    if (!list) return 0;
    HVIEW doc = doc_of(list);
    if (!doc->text) return 0;
    HTEXT t = doc->text;
    caret_to_text(doc);
    HVIEW l = list == doc ? nullptr : list;
    switch (command) {
    case OLH_COPY:
        if (sel_nonempty(doc)) return vcmd_exec(doc, VCMD_COPY) ? 1 : 0;
        return copy_or_cut_block(doc, l, false);
    case OLH_CUT:
        if (sel_nonempty(doc)) return vcmd_exec(doc, VCMD_CUT) ? 1 : 0;
        return copy_or_cut_block(doc, l, true);
    case OLH_COPY_BLOCK: return copy_or_cut_block(doc, l, false);
    case OLH_CUT_BLOCK: return copy_or_cut_block(doc, l, true);
    case OLH_PASTE: return paste(doc);
    case OLH_COPY_BODY:
        if (sel_nonempty(doc)) return vcmd_exec(doc, VCMD_COPY) ? 1 : 0;
        return copy_body(doc);
    case OLH_PASTE_BODY: return paste_body(doc, ol_clipboard(t));
    case OLH_PASTE_BEFORE: return paste_before(doc, ol_clipboard(t));
    case OLH_MOVE_LAST: return outline_move_to_last(doc, l);
    case OLB_UP:
    case OLB_DOWN:
    case OLB_TOP:
    case OLB_END: return outline_block_relocate(doc, l, command, 0);
    case OLH_RAISE_BLOCK: return block_level(doc, l, true);
    case OLH_LOWER_BLOCK: return block_level(doc, l, false);
    case OLH_BOARD_CLIP: return board_item_from_clip(doc, l);
    case OLH_TITLE_FROM_BODY: return title_from_body(doc);
    case OLH_INSERT_CHILD: return outline_insert_dialog(doc, l, 1);
    case OLH_INSERT_SAME: return outline_insert_dialog(doc, l, 0);
    case OLH_BOARD_NEW: board_new_item(list); return 1;
    case OLH_TRASH: return board_trash(doc, l);
    case OLH_RAISE: return level_of_caret_heading(doc, l, true);
    case OLH_LOWER: return level_of_caret_heading(doc, l, false);
    case OLH_COPY_TITLES: return copy_titles(doc, l);
    case OLH_TOC: return toc_command(doc);
    case OLH_MOVE_DIALOG: return outline_move_dialog(doc, l);
    default: return 0;
    }
}

// ---- The pane's router ----

int outline_list_editable(HVIEW v) { return v && v->text && v->text->kind == 0 && !(v->olflags & OLF_LOCKED); }

int outline_doc_end(HTEXT t) {
    if (!t) return 0;
    text_setcur(t, text_len(t));
    if (t->dockind != TEXTK_HTML) return 1;
    const int64_t keep = text_getcur(t);
    text_rewind(t);
    if (text_search(t, "</body", 0x20100) > 0) {
        const int64_t at = text_getcur(t);
        if (!text_isbolpos(t, at)) ol_insert(t, ol_newline(t));
        return 1;
    }
    text_setcur(t, keep);
    if (keep > 0 && !text_isbolpos(t, keep)) ol_insert(t, ol_newline(t));
    const int64_t at = text_getcur(t);
    ol_insert(t, std::string("</body>") + ol_newline(t));
    text_setcur(t, at);
    return 1;
}

int outline_insert_mark(HTEXT t, int level, int compact) {
    if (!t || level <= 0) return 0;
    const int kind = t->dockind;
    if (kind == TEXTK_MARKDOWN || kind == TEXTK_MARKDOWN2) return ol_insert(t, std::string(size_t(level), '#') + " ");
    if (outline_uses_rules(t)) {
        const HEADRULE* r = rule_of(t, level);
        if (!r) return 0;
        if (r->flags & HR_C) {
            const int64_t at = text_getcur(t);
            const std::string word = "static int ";
            if (!ol_insert(t, word + (compact ? "(void)\n{" : "(void)\n{\n\t\n}\n"))) return 0;
            text_setcur(t, at + int64_t(word.size()));
            return 1;
        }
        if (r->flags & HR_SCENARIO) return ol_insert(t, "\x81\x9B");  // "○"
        if (r->sort != HRS_REGEX && r->text && *r->text) return ol_insert(t, std::string(r->text, size_t(r->len)));
        return 0;
    }
    if (kind == TEXTK_HTML) {
        const std::string open = "<h" + std::to_string(level) + ">", close = "</h" + std::to_string(level) + ">";
        if (!ol_insert(t, open + close)) return 0;
        text_setcur(t, text_getcur(t) - int64_t(close.size()));
        return 1;
    }
    if (kind == TEXTK_TEX) {
        if (!ol_insert(t, "\\")) return 0;
        if (!outline_tex_command(t, level)) return 0;
        if (!ol_insert(t, "{}")) return 0;
        text_setcur(t, text_getcur(t) - 1);
        return 1;
    }
    return ol_insert(t, std::string(size_t(level), '.'));
}

namespace {

// The ruby after a display line's text: the base tags around it (-1 when none) and the reading
// with its marks (outer) and without them (inner).
struct RubySpan {
    int64_t base_open = -1, base_open_end = -1, base_close = -1, base_close_end = -1;
    int64_t outer_start = -1, inner_start = -1, inner_end = -1, outer_end = -1;
};

constexpr uint32_t kTagBase = 650, kTagReading = 668, kTagBaseClose = 2238976766u,
                   kTagReadingClose = 2238976784u;
constexpr char kOpenMark[] = "\x81\x73", kCloseMark[] = "\x81\x74";  // "《", "》"

bool ruby_span(HTEXT t, const DISPLINE* line, RubySpan* r) {
    if (!t || !line) return false;
    const int64_t lim = text_len(t);
    const int64_t ts = std::min<int64_t>(int64_t(line->pos), lim);
    int64_t te = std::min<int64_t>(int64_t(line->pos + line->len), lim);
    const int64_t ls = text_bol(t, ts);
    int64_t le = text_eolpos(t, ls);
    if (le < 0 || le > lim) le = lim;
    te = std::min(te, le);
    const char* buf = text_cstr(t);
    if (!buf) return false;
    tag_scan_to(t, buf + ls);
    RubySpan f;
    for (int64_t p = ls; p < le;) {
        int64_t n = 0;
        uint32_t k = tag_scan(t, buf + p, &n);
        if (n <= 0) k = 0;
        const bool open_mark = f.base_open < 0 && p + 2 <= le && std::memcmp(buf + p, kOpenMark, 2) == 0;
        const bool close_mark = f.base_open < 0 && p + 2 <= le && std::memcmp(buf + p, kCloseMark, 2) == 0;
        if (f.outer_start < 0) {
            if (k == kTagBase) {
                if (p + n == ts) f.base_open = p, f.base_open_end = p + n;
            } else if (k == kTagBaseClose) {
                f.base_open = f.base_open_end = -1;
            } else if ((k == kTagReading || open_mark) && p >= ts && p <= te) {
                const int64_t w = k == kTagReading ? n : 2;
                f.outer_start = p;
                f.inner_start = p + w;
                p += w;
                continue;
            }
        } else if (f.outer_end < 0) {
            if (k == kTagReadingClose || close_mark) {
                const int64_t w = k == kTagReadingClose ? n : 2;
                // The reading follows the row's text, or is the last thing the row shows.
                if (f.outer_start != te && p + w != te) {
                    f.outer_start = f.inner_start = -1;
                    p += w;
                    continue;
                }
                f.inner_end = p;
                f.outer_end = p + w;
                if (close_mark && k != kTagReadingClose) break;
                p += w;
                continue;
            }
        } else if (k == kTagBaseClose) {
            f.base_close = p;
            f.base_close_end = p + n;
            break;
        }
        if (k) {
            p += n;
        } else {
            const int w = code_charlen(buf + p);
            p += w > 0 ? w : 1;
        }
    }
    if (f.outer_start < 0 || f.outer_end < 0) return false;
    *r = f;
    return true;
}

}  // namespace

int outline_ruby_notify(HVIEW doc, HTEXT rec) {
    if (!doc || !doc->text || !rec || !vcmd_can_edit_view(doc)) return 0;
    HTEXT t = doc->text;
    const std::string base = rec_getstring(rec, kTagBase), reading = rec_getstring(rec, kTagReading);
    if (reading.empty()) return 0;
    const int64_t at = text_getcur(t);
    undo_group(t, 0);
    const bool ok = ol_insert(t, base + kOpenMark + reading + kCloseMark);
    undo_group(t, 1);
    if (!ok) return 0;
    text_setcur(t, at + int64_t(base.size()));
    caret_sync(doc);
    return 1;
}

int outline_find_ruby(HTEXT t, const DISPLINE* line, int64_t out[4], int inner) {
    RubySpan r;
    if (!out || !ruby_span(t, line, &r)) return 0;
    out[0] = r.base_open;
    out[1] = r.base_close;
    out[2] = inner ? r.inner_start : r.outer_start;
    out[3] = inner ? r.inner_end : r.outer_end;
    return 1;
}

namespace {

// The heading level of a list row, read from the document (0 for none).
int row_level(HVIEW list, const DISPLINE* row) {
    if (!row || !row->level || !list->text) return 0;
    HTEXT t = list->text;
    const int64_t ps = list->outlinelist ? outline_entry_parastart(row) : int64_t(row->pos);
    return ol_level(t, text_bol(t, ps));
}

int new_heading(HVIEW list, HVIEW doc, uint32_t id) {
    HTEXT t = doc->text;
    const DISPLINE* cur = view_line(list, list->caretdisp, 0);
    int level = row_level(list, cur);
    if (!level) cur = nullptr;
    if (id == kNewChild) level++;
    if (id == kNewFirst) {
        level = 1;
        if (outline_uses_rules(t)) {
            level = 0;
            for (int k = 1; k <= 6; k++)
                if (const HEADRULE* r = rule_of(t, k); r && !(r->flags & HR_C) && !regex_rule(r) && r->text && *r->text) {
                    level = k;
                    break;
                }
        }
    } else if (!cur) {
        return 0;
    }
    if (level <= 0 || (outline_uses_rules(t) && regex_rule(rule_of(t, level)))) {
        statmsg_printf("%s", kCannotMake);
        return 0;
    }
    caret_to_text(list);
    const int64_t caret = text_getcur(t);
    const int64_t ls = cur ? text_bol(t, outline_entry_parastart(cur)) : ol_curline(t);
    const int64_t lineend = text_eolpos(t, ls) < 0 ? text_len(t) : text_eolpos(t, ls);
    std::string tail;
    view_lock_redraw(list, VLR_BEGIN);
    undo_group(t, 0);
    auto after_block = [&](int lv) {
        const int64_t next = outline_find_next(t, text_physpos(t, ls), lv, 1);
        if (next >= 0) {
            text_setcur(t, text_logpos(t, next));
        } else {
            outline_doc_end(t);
            const int64_t e = text_getcur(t);
            if (e > 0 && !text_isbolpos(t, e)) ol_insert(t, ol_newline(t));
        }
        const int64_t at = text_getcur(t);
        ol_insert(t, ol_newline(t));
        text_setcur(t, at);
    };
    const bool atstart = cur && caret <= int64_t(cur->pos);
    if (id == kNewFirst || (id == VCMD_LF && atstart && lineend > ls)) {
        text_setcur(t, ls);
        ol_insert(t, ol_newline(t));
        text_setcur(t, ls);
    } else if (id == VCMD_LF) {
        if (t->restricted && outline_find_next(t, text_physpos(t, ls), level, 1) < 0) {
            undo_group(t, 1);
            view_lock_redraw(list, VLR_END);
            return 1;
        }
        tail = ol_bytes(t, caret, lineend);
        ol_delete(t, caret, lineend);
        after_block(level);
    } else {
        after_block(level);
    }
    const int64_t at = text_getcur(t);
    outline_insert_mark(t, level, 0);
    const int64_t title = text_getcur(t);
    ol_insert(t, tail);
    text_setcur(t, title);
    (void)at;
    undo_group(t, 1);
    if (list->hwnd) SendMessage(list->hwnd, WM_VIEWOP, kNewlineOp, 0);
    sync(list);
    caret_sync(doc);
    int fl = 0;
    if (doc != list && vcmd_is_fold_view(doc, &fl)) vcmd_exec(doc, kRefreshFold);
    text_setcur(t, title);
    view_lock_redraw(list, VLR_END);
    return 1;
}

int join(HVIEW list, HVIEW doc, uint32_t id) {
    HTEXT t = doc->text;
    const DISPLINE* cur = view_line(list, list->caretdisp, 0);
    const int level = row_level(list, cur);
    if (!level) return 0;
    const int64_t ls = text_bol(t, outline_entry_parastart(cur));
    if (t->restricted && outline_find_next(t, text_physpos(t, ls), level, 1) < 0) return 1;
    const int64_t title = int64_t(cur->pos);
    const int64_t le = text_eolpos(t, ls) < 0 ? text_len(t) : text_eolpos(t, ls);
    caret_to_text(list);
    const int64_t caret = text_getcur(t);
    if (id == VCMD_BS) {
        if (caret > title) return 0;
        for (int64_t k = list->caretdisp - 1; k >= 1; k--) {
            const DISPLINE* p = view_line(list, k, 0);
            if (!row_level(list, p)) continue;
            const int64_t ps = text_bol(t, outline_entry_parastart(p));
            const int64_t pe = text_eolpos(t, ps) < 0 ? text_len(t) : text_eolpos(t, ps);
            const std::string text = ol_bytes(t, title, le);
            const int64_t next = ol_nextline(t, ls);
            undo_group(t, 0);
            ol_delete(t, ls, next < 0 ? text_len(t) : next);
            text_setcur(t, pe);
            ol_insert(t, text);
            undo_group(t, 1);
            text_setcur(t, pe);
            caret_from_text(list, 0);
            return 1;
        }
        return 1;
    }
    if (caret < le) return 0;
    for (int64_t k = list->caretdisp + 1;; k++) {
        const DISPLINE* n = view_line(list, k, 1);
        if (!n) break;
        if (!row_level(list, n)) continue;
        const int64_t ns = text_bol(t, outline_entry_parastart(n));
        const int64_t ne = text_eolpos(t, ns) < 0 ? text_len(t) : text_eolpos(t, ns);
        const std::string text = ol_bytes(t, int64_t(n->pos), ne);
        const int64_t nn = ol_nextline(t, ns);
        undo_group(t, 0);
        ol_delete(t, ns, nn < 0 ? text_len(t) : nn);
        text_setcur(t, le);
        ol_insert(t, text);
        undo_group(t, 1);
        text_setcur(t, le);
        sync(list);
        return 1;
    }
    return 1;
}

int caret_line_command(HVIEW list, HVIEW doc, uint32_t id) {
    HTEXT t = doc->text;
    const bool editable = doc != list && vcmd_can_edit_view(doc) && !list->readonly;
    if (!editable) {
        if (id == VCMD_LFF) {
            SetFocus(doc->hwnd);
            return 1;
        }
        return 0;
    }
    caret_to_text(list);
    const DISPLINE* cur = view_line(list, list->caretdisp, 0);
    const int level = row_level(list, cur);
    const int64_t ls = level ? text_bol(t, outline_entry_parastart(cur)) : -1;
    switch (id) {
    case VCMD_LFF: {
        if (!level) return 0;
        SetFocus(doc->hwnd);
        text_setcur(t, ls);
        text_linedown(t);
        if (ol_level(t, ol_curline(t)) > 0) {
            const int64_t at = ol_curline(t);
            text_setcur(t, at);
            ol_insert(t, ol_newline(t));
            text_setcur(t, at);
        }
        caret_sync(doc);
        return 1;
    }
    case VCMD_TAB:
    case kRaiseLevel: {
        if (!level) return 1;
        const bool raise = id == kRaiseLevel;
        const char* p = text_physptr(t, text_physpos(t, ls));
        if ((cur->flags & DLF_FOLDED) && view_has_children(list, list->caretdisp)) {
            if (shift_block_at(t, ls, raise)) {
                text_setcur(t, ls);
                sync(list);
                if (DISPLINE* now = view_line(list, list->caretdisp, 0); now && !(now->flags & DLF_FOLDED))
                    view_fold(list, list->caretdisp, FOLD_ON);
            }
            return 1;
        }
        const int want = raise ? level - 1 : level + 1;
        if (want >= 1) outline_set_level_at(t, p, want);
        text_setcur(t, ls);
        sync(list);
        return 1;
    }
    case kSameLevelPrev:
    case kSameLevelNext: {
        if (!level) return 1;
        view_lock_redraw(list, VLR_BEGIN);
        outline_move_block(t, text_physptr(t, text_physpos(t, ls)), (id == kSameLevelPrev ? OMB_UP : 0) | OMB_SAMELEVEL);
        sync(list);
        view_lock_redraw(list, VLR_END);
        return 1;
    }
    case kShiftUp:
    case kShiftDown: {
        if (!level || !shift_block_at(t, ls, id == kShiftUp)) return 0;
        sync(list);
        return 1;
    }
    case VCMD_BS:
    case VCMD_DELETE: return join(list, doc, id);
    case VCMD_LF:
    case kNewSibling:
    case kNewFirst:
    case kNewChild: return new_heading(list, doc, id);
    default: return 0;
    }
}

void name_filter(HVIEW list) {
    HTEXT cfg = prog_system_cfg(OL_SYSPROG);
    if (!cfg) return;
    const int ok = prop_dialog(cfg, kFilterTitle, kFilterItems, nullptr) == 1;
    const std::string f = rec_getstring(cfg, kFilterKey);
    if (ok && !f.empty()) vcmd_set_filter(list, f.c_str(), kHeadFilterFlags);
    else vcmd_set_filter(list, nullptr, 0);
    ol_cfg_done(cfg);
}

void context_menu(HVIEW list, HVIEW doc) {
    HTEXT menu = outline_context_menu(list, doc);
    if (!menu) return;
    text_rewind(menu);
    const int64_t chosen = menu_popup(menu, list->hwnd, 0);
    text_free(menu);
    if (chosen > 0) outline_pane_command(list, uint32_t(chosen), 0);
}

bool heading_id(uint32_t id) {
    switch (id) {
    case OLH_COPY_BODY: case OLH_PASTE_BODY: case OLH_MOVE_LAST: case OLB_DOWN: case OLH_RAISE_BLOCK:
    case OLH_BOARD_CLIP: case OLH_LOWER_BLOCK: case OLH_TITLE_FROM_BODY: case OLB_UP: case OLH_INSERT_CHILD:
    case OLH_BOARD_NEW: case OLH_INSERT_SAME: case OLH_CUT: case OLH_PASTE: case OLH_CUT_BLOCK: case OLH_TRASH:
    case OLB_END: case OLH_RAISE: case OLH_LOWER: case OLB_TOP: case OLH_PASTE_BEFORE: case OLH_COPY:
    case OLH_TOC: case OLH_COPY_BLOCK: case OLH_MOVE_DIALOG: return true;
    default: return false;
    }
}

// A command that edits the document through the list may pass the list's lock.
struct EditPass {
    HVIEW v;
    explicit EditPass(HVIEW view) : v(view) { v->editoverride++; }
    ~EditPass() { v->editoverride--; }
};

// The bytes of a display row's text without its line break.
std::pair<int64_t, int64_t> row_text(HTEXT t, const DISPLINE* l) {
    const int64_t a = int64_t(l->pos);
    int64_t b = std::min<int64_t>(int64_t(l->pos + l->len), text_len(t));
    const int64_t eol = text_eolpos(t, text_bol(t, a));
    if (eol >= a && eol < b) b = eol;
    return {a, b};
}

// Ruby input for the list's caret row: a reading another row carries is offered to the document
// view, else the document's own ruby input runs on the row's text.
void ruby_input(HVIEW list, HVIEW doc) {
    HTEXT t = list->text;
    const DISPLINE* cur = view_line(list, list->caretdisp, 0);
    if (!cur) return;
    int64_t at[4];
    if (outline_find_ruby(t, cur, at, 0)) {
        tip_printf("%s", kRubyThere);
        return;
    }
    std::string reading;
    for (int64_t n = 1; n <= view_line_total(list) && reading.empty(); n++) {
        const DISPLINE* l = view_line(list, n, 0);
        // Heading rows of the pane carry their level; rows of a structured text their part kind.
        if (!l || (l->flags & DLF_HIDDEN) || !(l->level || (l->kindbits & DLK_PART))) continue;
        if (outline_find_ruby(t, l, at, 1) && at[3] > at[2]) reading = ol_bytes(t, at[2], at[3]);
    }
    if (!doc || !doc->hwnd) return;
    const auto [a, b] = row_text(t, cur);
    if (reading.empty()) {
        SetFocus(doc->hwnd);
        sel_set_range(doc, b, a);
        PostMessage(doc->hwnd, WM_DOCOMMAND, kRuby, 0);
        return;
    }
    HTEXT rec = text_new();
    if (!rec) return;
    const std::string base = ol_bytes(t, a, b);
    rec_settext(rec, kTagBase, base.c_str());
    rec_settext(rec, kTagReading, reading.c_str());
    rec_setint(rec, 1444, 1);
    SetFocus(doc->hwnd);
    if (ol_delete(t, a, b)) {
        text_setcur(t, a);
        caret_sync(doc);
        // The base goes back when the document view does not take the record.
        if (!SendMessage(doc->hwnd, WM_ASYNCNOTIFY, kRuby, int64_t(intptr_t(rec)))) {
            text_setcur(t, a);
            ol_insert(t, base);
            caret_sync(doc);
        }
    }
    text_free(rec);
}

// Deletes the ruby of the list's caret row; its base stays.
void ruby_delete(HVIEW list, HVIEW doc) {
    HTEXT t = list->text;
    RubySpan r;
    const DISPLINE* cur = view_line(list, list->caretdisp, 0);
    if (!cur || !ruby_span(t, cur, &r)) return;
    EditPass pass(list);
    if (doc && !vcmd_can_edit_view(doc)) return;
    // From the end, so that the earlier positions stay as found.
    undo_group(t, 0);
    if (r.base_close >= 0) ol_delete(t, r.base_close, r.base_close_end);
    ol_delete(t, r.outer_start, r.outer_end);
    if (r.base_open >= 0) ol_delete(t, r.base_open, r.base_open_end);
    undo_group(t, 1);
    text_setcur(t, std::min<int64_t>(int64_t(cur->pos), text_len(t)));
    caret_sync(list);
    if (doc && doc != list) caret_sync(doc);
}

}  // namespace

HTEXT outline_context_menu(HVIEW list, HVIEW doc) {
    if (!list) return nullptr;
    if (!doc) doc = list;
    HTEXT menu = nullptr;
    if (uint32_t(list->kind) == OLK_LIST_A) {
        menu = text_newstr(kListAMenu);
    } else {
        const bool editable = outline_list_editable(list) && !list->readonly;
        menu = menu_get_std(editable ? kMenuEditable : kMenuOther);
        if (menu && editable && list->hlpat && uint32_t(list->hlpat->tag) == 927323708) {
            text_rewind(menu);
            text_insert(menu, kRubyItems, 0);
        }
        if (menu && !editable) {
            text_gotoend(menu);
            text_insert(menu, kOpenInEditor, 0);
        }
        if (menu) {
            menu_check(menu, 927386840, !list->readonly);
            // The fixed heading row of the preferences, the one the document scroll keeps.
            menu_check(menu, kFixedRowItem, cfg_prefs.oljmp & 1);
            menu_enable(menu, OLH_COPY_BLOCK, doc->text && doc->text->kind == 0);
        }
    }
    if (!menu) return nullptr;
    tobj_setstr(menu, TP_DATA, "std");
    if (KEYSTATE* ks = view_keymap(list)) id_keylist_append(menu, ks, 0);
    text_rewind(menu);
    return menu;
}

int outline_command(HVIEW v, uint32_t id) { return outline_pane_command(v, id, 1); }

int outline_pane_command(HVIEW v, uint32_t id, int fromkey) {
    if (!v || !v->text) return 0;
    HVIEW doc = outline_find_docview(v);
    if (id == 25762321 || id == 25762347 || (id >= 25762348 && id <= 25762353)) {
        if (id == 25762321) outline_unfold_all(v);
        else if (id == 25762347) outline_fold_all(v);
        else outline_fold_level(v, int(id - 25762348 + 1));
        return 0;
    }
    if (!doc) return 0;
    switch (id) {
    case OLI_HEAD: outline_level_menu(doc); return 1;
    case 715613: vcmd_set_filter(v, nullptr, 0); return 0;
    case kRuby: ruby_input(v, doc); return 0;
    case kDeleteRuby: ruby_delete(v, doc); return 0;
    case kOpenModal: frame_show_modal(doc->text); return 0;
    case VCMD_READ:
    case 1096841642:
        v->readonly = id == VCMD_READ ? !v->readonly : 1;
        view_redraw(v);
        if (v->hwnd) SetFocus(v->hwnd);
        return 1;
    case 5328408:
    case 927440140:
    case 927586248:
        if (!fromkey) vcmd_send_event(v, 5651084, id);
        return 1;
    case 5652381: context_menu(v, doc); return 1;
    case 25762224: name_filter(v); return 0;
    case 195273707:
    case 492315556:
    case 492326299: {
        {
            EditPass pass(v);
            caret_line_command(v, doc, id == 195273707 ? kNewChild : id == 492315556 ? kNewSibling : VCMD_LF);
        }
        vcmd_send_event(v, VEV_PARA_CHANGED, 0);
        HVIEW bar = outline_find_headlist(doc);
        if (HVIEW f = bar ? bar : doc; f->hwnd) SetFocus(f->hwnd);
        return 1;
    }
    case OLH_COPY_TITLES: outline_heading_command(v, id); return 1;
    case 492319479: outline_level_up(doc); return 1;
    case 492326283: outline_level_down(doc); return 1;
    case 627246507:
        if (doc->hwnd) PostMessage(doc->hwnd, WM_DOCOMMAND, id, 0);
        return 1;
    case 927386840:
        if (outline_list_editable(v) && v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, VCMD_READ, 0);
        return 1;
    case 928055684: {
        HTEXT t = doc->text;
        const int caretlevel = row_level(v, view_line(v, v->caretdisp, 0));
        const int level = caretlevel ? caretlevel : 1;
        const int32_t row = caret_row(doc);
        view_lock_redraw(doc, VLR_BEGIN);
        {
            EditPass pass(v);
            caret_to_text(doc);
            const int64_t ls = ol_curline(t);
            text_setcur(t, ls);
            undo_group(t, 0);
            ol_insert(t, ol_newline(t));
            text_setcur(t, ls);
            outline_insert_mark(t, level, 1);
            undo_group(t, 1);
        }
        sync(v);
        vcmd_send_event(v, VEV_PARA_CHANGED, 0);
        caret_sync(doc);
        caret_set_row(doc, row);
        view_lock_redraw(doc, VLR_END);
        HVIEW bar = outline_find_headlist(doc);
        if (HVIEW f = bar ? bar : doc; f->hwnd) SetFocus(f->hwnd);
        return 1;
    }
    case 943213586:
        if (v->hwnd && GetParent(v->hwnd))
            PostMessage(GetParent(v->hwnd), WM_CHILDCMD, id, int64_t(intptr_t(v->hwnd)));
        return 1;
    default: break;
    }
    if (heading_id(id)) {
        view_lock_redraw(v, VLR_BEGIN);
        if (doc != v) view_lock_redraw(doc, VLR_BEGIN);
        if (vcmd_can_edit_view(doc)) {
            EditPass pass(v);
            outline_heading_command(v, id);
        } else {
            outline_heading_command(v, id);
        }
        if (doc != v) view_lock_redraw(doc, VLR_END);
        view_lock_redraw(v, VLR_END);
        return 1;
    }
    if (doc == v) return 0;
    EditPass pass(v);
    return caret_line_command(v, doc, id);
}
