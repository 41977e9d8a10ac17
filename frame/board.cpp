#include "frame/board.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "text/codedetect.h"
#include "base/datetime.h"
#include "text/fileutil.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "edit/caret.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/filerec.h"
#include "frame/frame.h"
#include "frame/framelist.h"
#include "frame/sidepane.h"
#include "frame/frameload.h"
#include "frame/framemenu.h"
#include "frame/textcode.h"
#include "frame/toolbar.h"
#include "host/focus.h"
#include "host/wnd.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "edit/searchroads.h"
#include "ui/olpane.h"
#include "edit/oltext.h"
#include "settings/cfgsys.h"
#include "settings/presetview.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/outline.h"
#include "view/redraw.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

std::string g_path;     // the resolved user board path; empty: none (or not resolved yet)
bool g_resolved = false;

constexpr uint32_t kDefaultCodeKey = 399;
// "標準のボードファイルの拡張子を.memにセットしました"
constexpr char kTraceExtSet[] =
    "\x95\x57\x8f\x80\x82\xcc\x83\x7b\x81\x5b\x83\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8a\x67\x92\xa3"
    "\x8e\x71\x82\xf0\x2e\x6d\x65\x6d\x82\xc9\x83\x5a\x83\x62\x83\x67\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "標準のボードファイルを使用します\n"
constexpr char kTraceDefault[] =
    "\x95\x57\x8f\x80\x82\xcc\x83\x7b\x81\x5b\x83\x68\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8e\x67\x97\x70"
    "\x82\xb5\x82\xdc\x82\xb7\n";

std::string field_string(const void* s) {
    int64_t len = 0;
    const char* p = s ? text_fieldptr(s, &len) : nullptr;
    return p && len > 0 ? std::string(p, size_t(len)) : std::string();
}

// The whole content of a text or a string.
std::string content_of(const void* s) {
    if (!s) return {};
    std::string out;
    if (HTEXT tmp = text_new()) {
        text_addtext(tmp, s);
        if (char* b = text_dupbytes(tmp)) {
            out = b;
            mem_free(b);
        }
        text_free(tmp);
    }
    return out;
}

// Makes an empty file at the path when nothing is there: 1 when a file is there afterwards.
bool ensure_file(const std::string& path) {
    if (file_is_file(path.c_str())) return true;
    HANDLE h = file_create_new(path.c_str(), GENERIC_WRITE, 0);
    if (h != INVALID_HANDLE_VALUE && h) file_close(h);
    return file_is_file(path.c_str()) != 0;
}

// Reads the user's board path from the system record once.
void resolve_path() {
    g_resolved = true;
    g_path.clear();
    HTEXT rec = cfg_sys_record();
    if (!rec) return;
    if (char* v = rec_getdup(rec, BOARD_KEY)) {
        std::string p = v;
        mem_free(v);
        bool changed = false;
        if (!p.empty()) {
            if (!path_ext_is(p.c_str(), ".mem")) {
                win_trace_show("%s", kTraceExtSet);
                if (HTEXT t = text_newstr(p.c_str())) {
                    path_set_ext(t, ".mem");
                    p = field_string(t);
                    text_free(t);
                }
                rec_settext(rec, BOARD_KEY, p.c_str());
                changed = true;
            }
            if (!ensure_file(p)) p.clear();
        }
        if (p.empty()) win_trace("%s", kTraceDefault);
        g_path = p;
        if (changed) text_saveifdirty(rec);
    }
    text_free(rec);
}

HWND window_showing(const char* path) { return app_find_window(APPK_TEXT_ANY, path, 0); }

}  // namespace

const char* board_path() {
    if (!g_resolved) resolve_path();
    return g_path.empty() ? BOARD_DEFAULT_PATH : g_path.c_str();
}

void board_forget() {
    g_resolved = false;
    g_path.clear();
}

HWND board_open(const void* path) {
    std::string p = field_string(path);
    if (p.empty()) p = board_path();
    if (window_showing(p.c_str())) return nullptr;
    return frame_open_kind(p.c_str(), FOK_OWN_WINDOW | FOK_BOARD);
}

namespace {

constexpr char kUnsorted[] = "\x96\xA2\x90\xAE\x97\x9D";   // "未整理"
constexpr char kTrash[] = "\x82\xB2\x82\xDD\x94\xA0";      // "ごみ箱"
constexpr char kNewTitle[] = "\x90\x56\x8B\x4B";             // "新規"
constexpr char kClipTitle[] = "\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xA9\x82\xE7";  // "クリップボードから"
constexpr uint32_t kSelectChars = 155860, kCharSelection = 194905927;

// The title kind of the heading on the line at ls, 0 for none.
int title_kind(HTEXT t, int64_t ls, int64_t* title) {
    HEADRANGE r{};
    if (outline_heading_level(t, text_physpos(t, ls), &r) <= 0) return 0;
    if (title) *title = ls + int64_t(r.start);
    return r.kind;
}

// Whether the heading on the line at ls is the top heading of the name.
bool top_matches(HTEXT t, int64_t ls, int base, const std::string& name) {
    if (ol_level(t, ls) != base) return false;
    const std::string title = ol_title(t, ls);
    if (title.compare(0, name.size(), name) != 0) return false;
    return title.size() == name.size() || title[name.size()] == ':';
}

// A new heading line of the level with the text at the cursor; the cursor on the title's end.
void heading_line(HTEXT t, const std::string& text, int level) {
    const int64_t at = ol_curline(t);
    text_setcur(t, at);
    ol_insert(t, ol_newline(t));
    text_setcur(t, at);
    ol_insert(t, text);
    text_setcur(t, at);
    outline_set_level(t, level);
    text_setcur(t, at);
    text_gotoeol(t);
}

// Makes the empty cursor line a heading of the level and writes title at its title start.
int64_t empty_heading(HTEXT t, int level, const char* title6, const char* other) {
    const int64_t ls = ol_curline(t);
    outline_set_level(t, level);
    int64_t title = -1;
    const int kind = title_kind(t, ls, &title);
    if (title < 0) {
        text_setcur(t, ls);
        text_gotoeol(t);
        title = text_getcur(t);
    }
    text_setcur(t, title);
    const char* word = kind == HEADK_NAME ? title6 : other;
    if (word) ol_insert(t, word);
    return title;
}

std::string text_of(const void* src) {
    if (!src) return {};
    if (text_ishandle(src)) {
        HTEXT t = static_cast<HTEXT>(const_cast<void*>(src));
        return ol_bytes(t, 0, text_len(t));
    }
    return static_cast<const char*>(src);
}

void stamp(HTEXT t) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char s[40];
    std::snprintf(s, sizeof s, ":%02u%02u%02u:%02u%02u%02u", unsigned(st.wYear % 100), unsigned(st.wMonth),
                  unsigned(st.wDay), unsigned(st.wYear % 100), unsigned(st.wMonth), unsigned(st.wDay));
    text_gotoeol(t);
    ol_insert(t, s);
}

}  // namespace

int board_base_level(HTEXT t) {
    const int n = t ? style_type_int(t, BOARD_BASE_LEVEL) : 0;
    return n > 0 ? n : 2;
}

int board_find_or_add_top(HTEXT t, const char* name) {
    if (!t || !name) return 0;
    const int base = board_base_level(t);
    const std::string n(name);
    int64_t q = 0;
    for (; q >= 0 && q < text_len(t); q = ol_nextline(t, q)) {
        if (title_kind(t, q, nullptr) == HEADK_TEXEND) break;
        if (!top_matches(t, q, base, n)) continue;
        const int64_t next = ol_nextline(t, q);
        if (next < 0 || next >= text_len(t)) {
            text_setcur(t, text_len(t));
            if (!text_isbolpos(t, text_len(t))) ol_insert(t, ol_newline(t));
        } else {
            text_setcur(t, next);
        }
        return 1;
    }
    if (q < 0 || q >= text_len(t)) {
        q = text_len(t);
        text_setcur(t, q);
        if (q > 0 && !text_isbolpos(t, q)) ol_insert(t, ol_newline(t));
        q = text_len(t);
    }
    text_setcur(t, q);
    heading_line(t, n, base);
    text_linedown(t);
    return 1;
}

int board_append_item(HTEXT board, const void* source) {
    const std::string src = text_of(source);
    if (!board) return 0;
    const int base = board_base_level(board);
    undo_group(board, 0);
    board_find_or_add_top(board, kUnsorted);
    const size_t eol = src.find_first_of("\r\n");
    const std::string first = src.substr(0, eol);
    heading_line(board, first, base + 1);
    if (style_type_int(board, BOARD_STAMP)) stamp(board);
    text_linedown(board);
    size_t rest = eol == std::string::npos ? src.size() : eol;
    if (rest < src.size() && src[rest] == '\r') rest++;
    if (rest < src.size() && src[rest] == '\n') rest++;
    const int64_t body = text_getcur(board);
    ol_insert(board, ol_with_break(board, ol_neutralised(src.substr(rest))));
    undo_group(board, 1);
    text_setcur(board, body);
    return 1;
}

void board_new_item(HVIEW list) {
    HVIEW doc = list ? outline_find_docview(list) : nullptr;
    if (!doc || !doc->text) return;
    HTEXT t = doc->text;
    view_lock_redraw(doc, VLR_BEGIN);
    if (doc->hwnd) SetFocus(doc->hwnd);
    undo_group(t, 0);
    board_find_or_add_top(t, kUnsorted);
    const int64_t at = text_getcur(t);
    const std::string nl = ol_newline(t);
    ol_insert(t, nl + nl);
    text_setcur(t, at);
    const int64_t title = empty_heading(t, board_base_level(t) + 1, "newitem", nullptr);
    int64_t title_end = text_getcur(t);
    // Kinds 1 and 10 take the Japanese placeholder; the empty-title kinds none.
    if (title_end == title) {
        const int kind = title_kind(t, at, nullptr);
        if (kind == HEADK_MARK || kind == HEADK_TEX) {
            ol_insert(t, kNewTitle);
            title_end = text_getcur(t);
        }
    }
    undo_group(t, 1);
    text_setcur(t, title);
    if (list != doc) {
        outline_sync_caret(list);
        vcmd_send_event(list, VEV_PARA_CHANGED, 0);
    }
    const bool headbar = (doc->olflags & OLF_HEADBAR) != 0;
    HVIEW target = doc;
    if (headbar) {
        text_setcur(t, at);
        text_linedown(t);
        caret_sync(doc);
        HWND bw = doc->hwnd && GetParent(doc->hwnd) ? GetDlgItem(GetParent(doc->hwnd), 30199) : nullptr;
        target = bw ? win_get_view(bw) : nullptr;
        if (target) {
            SetFocus(target->hwnd);
            text_setcur(t, title);
            caret_from_text(target, 0);
        }
    } else {
        caret_sync(doc);
    }
    if (target && title_end > title) {
        text_setcur(t, title);
        caret_from_text(target, 0);
        view_set_info(target, kSelectChars, kCharSelection);
        text_setcur(t, title_end);
        caret_from_text(target, 0);
    }
    view_lock_redraw(doc, VLR_END);
}

int board_item_from_clip(HVIEW doc, HVIEW list) {
    if (!doc || !doc->text) return 0;
    HTEXT t = doc->text;
    const std::string clip = ol_clipboard(t);
    if (clip.empty()) return 0;
    undo_group(t, 0);
    board_find_or_add_top(t, kUnsorted);
    const int64_t at = text_getcur(t);
    ol_insert(t, ol_newline(t));
    text_setcur(t, at);
    empty_heading(t, board_base_level(t) + 1, "fromclip", kClipTitle);
    text_linedown(t);
    const int64_t body = text_getcur(t);
    ol_insert(t, ol_with_break(t, ol_neutralised(clip)));
    undo_group(t, 1);
    text_setcur(t, body);
    caret_sync(doc);
    (void)list;
    return 1;
}

int board_trash(HVIEW doc, HVIEW list) {
    if (!doc || !doc->text) return 0;
    HTEXT t = doc->text;
    int64_t a = 0, b = 0;
    if (!text_road_or(0, search_roads.block_bounds, t, list, &a, &b)) return 0;
    const std::string original = ol_bytes(t, a, b);
    std::string copy = ol_with_break(t, original);
    if (list && outline_view_block_mode(list)) sel_clear(list);
    undo_group(t, 0);
    board_find_or_add_top(t, kTrash);
    text_lineup(t);
    const int64_t ts = text_getcur(t);
    text_road(search_roads.next_heading, t);
    const int64_t te = text_getcur(t);
    int64_t cursor = a;
    const bool inside = a > ts && a < te;
    if (inside) {
        if (!ol_delete(t, a, b)) {
            undo_group(t, 1);
            return 0;
        }
    } else {
        board_find_or_add_top(t, kTrash);
        const int64_t at = text_getcur(t);
        HTEXT w = ol_work(copy);
        if (w) {
            text_rewind(w);
            const int top = outline_heading_cur(w);
            text_road(search_roads.shift_levels, w, board_base_level(t) + 1 - top);
            copy = ol_bytes(w, 0, text_len(w));
            text_free(w);
        }
        // The copy goes in first, so a failure on either side loses nothing. A trash heading inside the block
        // itself (the block is "ごみ箱" or holds it) takes the block with it: that goes first, then the copy.
        const bool within = at > a && at < b;
        const int64_t shift = at <= a ? int64_t(copy.size()) : 0;
        bool ok;
        if (!within) {
            text_setcur(t, at);
            ok = ol_insert(t, copy);
            if (ok && !ol_delete(t, a + shift, b + shift)) {
                ol_delete(t, at, at + int64_t(copy.size()));
                ok = false;
            }
        } else {
            ok = ol_delete(t, a, b);
            if (ok) {
                board_find_or_add_top(t, kTrash);
                if (!ol_insert(t, copy)) {
                    text_setcur(t, std::min(a, text_len(t)));
                    ol_insert(t, original);
                    ok = false;
                }
            }
        }
        if (!ok) {
            undo_group(t, 1);
            return 0;
        }
        cursor = a + shift;
    }
    undo_group(t, 1);
    text_setcur(t, std::clamp<int64_t>(cursor, 0, text_len(t)));
    caret_sync(doc);
    return 1;
}

int board_append(const void* text) {
    const std::string path = board_path();
    const std::string s = content_of(text);
    if (HWND w = window_showing(path.c_str())) return app_send_strcmd(w, BOARD_APPEND_CMD, s.c_str());

    HTEXT board = text_new();
    if (!board) return 0;
    if (!text_loadfile(board, path.c_str(), TL_HEADER)) {
        text_free(board);
        return 0;
    }
    const uint32_t code = text_code_guess(board, TCG_ASK);
    frame_decode_loaded(board, code ? int(code) : -1);
    const int64_t before = board->modcount;
    board_append_item(board, s.c_str());
    int r = 1;
    if (board->modcount != before || board->modified) r = text_save(board);
    text_free(board);
    return r;
}

uint32_t text_code_guess(HTEXT t, int options) {
    if (!t) return 0;
    if (uint32_t c = filerec_code(t)) return c;
    if (text_len(t) > 0)
        if (uint32_t c = code_detect(t)) return c;
    if (text_len(t) == 0 || !(options & TCG_ASK)) return 0;
    HTEXT w = text_new();
    if (!w) return 0;
    w->code = uint32_t(cfg_sys_int(kDefaultCodeKey));
    const uint32_t c = frame_code_dialog(w, 1) ? w->code : 0;
    text_free(w);
    return c;
}

HWND frame_open_kind(const void* path, uint32_t options) {
    if (HWND w = nullptr; frame_open_hooked("frame_open_kind", path, options, &w)) return w;
    return frame_open_text(path, options, nullptr, nullptr);
}

namespace {

constexpr uint32_t kViewStyleKey = 551952347;  // the view's chosen view style
constexpr uint32_t kBoardPaneState = 716494;   // an outline pane with its heading list

// The tab's outline pane and heading list of the view follow its board mode.
void board_panes(HVIEW v, int on) {
    HWND tab = v->hwnd ? GetParent(v->hwnd) : nullptr;
    for (int id : {ID_SIDEPANE, ID_HEADLIST}) {
        HWND w = tab ? GetDlgItem(tab, id) : nullptr;
        HVIEW p = w ? view_of_window(w) : nullptr;
        if (p && p != v) view_set_info(p, BOARD_KEY, on);
    }
}

}  // namespace

void frame_board_set(EDITFRAME* f, HVIEW v, int keep_style) {
    if (v) view_set_info(v, BOARD_KEY, 1);
    if (f) {
        frame_menu_build(f);
        frame_toolbar_update(f, nullptr, 0);
    }
    if (!v) return;
    if (!keep_style) {
        if (v->stylechoice) {
            rec_setrecid(v->stylechoice, kViewStyleKey, &preset_view_board_id);
            style_view_reset(v);
            view_apply_settings(v, 0);
        }
        HWND tab = v->hwnd ? GetParent(v->hwnd) : nullptr;
        HWND side = tab ? GetDlgItem(tab, ID_SIDEPANE) : nullptr;
        if (f && !(side && outline_pane_state(view_of_window(side)) == kBoardPaneState))
            frame_outline_pane(f, v, SP_OUTLINE_HEADS, 0);
    }
    board_panes(v, 1);
}

void frame_board_clear(EDITFRAME* f, HVIEW v) {
    if (!v) return;
    view_set_info(v, BOARD_KEY, 0);
    board_panes(v, 0);
    // The board style goes; the file's own choice comes back from its record.
    if (v->stylechoice) {
        RECID id{};
        if (rec_getrecid(v->stylechoice, kViewStyleKey, &id) && std::memcmp(&id, &preset_view_board_id, sizeof id) == 0)
            rec_delete(v->stylechoice, kViewStyleKey);
    }
    filerec_state(v, FRS_VIEWINDEP | FRS_NOCARET, f);
    style_view_reset(v);
    view_apply_settings(v, 0);
    if (f) {
        frame_menu_build(f);
        frame_toolbar_update(f, nullptr, 0);
    }
}
