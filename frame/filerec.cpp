#include "frame/filerec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/code.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recattr.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/hist.h"
#include "frame/sidepane.h"
#include "frame/textcode.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "settings/cfg.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/presetview.h"
#include "settings/winpos.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobjprot.h"
#include "ui/framerec.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/view.h"
#include "view/viewwnd.h"

namespace {

// The list's content as one contiguous run; logical offsets index it.
std::string_view content(HTEXT t) {
    const char* p = text_cstr(t);
    return p ? std::string_view(p, size_t(text_len(t))) : std::string_view();
}

bool ascii_ieq(char a, char b) {
    auto lo = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return lo(a) == lo(b);
}

// Where the part inside an archive starts: the separator after ".zip" or ".epub" (found
// without regard to case), or npos.
size_t archive_sep(std::string_view k) {
    for (size_t i = 0; i < k.size(); i++) {
        if (k[i] != '.') continue;
        for (std::string_view ext : {std::string_view("zip"), std::string_view("epub")}) {
            size_t e = i + 1 + ext.size();
            if (e >= k.size() || k[e] != '\\') continue;
            bool same = true;
            for (size_t j = 0; j < ext.size() && same; j++) same = ascii_ieq(k[i + 1 + j], ext[j]);
            if (same) return e;
        }
    }
    return std::string_view::npos;
}

// The archive rule: the file system part byte for byte, the part inside the archive with ASCII
// case and the two separators taken as equal.
bool archive_match(std::string_view key, size_t sep, std::string_view field) {
    if (field.size() != key.size() || field.compare(0, sep, key.substr(0, sep)) != 0) return false;
    for (size_t i = sep; i < key.size(); i++) {
        char a = key[i], b = field[i];
        if ((a == '/' || a == '\\') && (b == '/' || b == '\\')) continue;
        if (!ascii_ieq(a, b)) return false;
    }
    return true;
}

std::string key_of(const void* key) {
    if (!key) return {};
    const char* s = text_ishandle(key) ? text_cstr(static_cast<HTEXT>(const_cast<void*>(key)))
                                       : static_cast<const char*>(key);
    if (!s) return {};
    size_t n = strcspn(s, "\t\r\n");
    return std::string(s, n);
}

bool has_line_breakers(std::string_view s) { return s.find_first_of("\t\r\n") != std::string_view::npos; }

// Field access on the list's current line.
std::string field_raw(HTEXT list, uint32_t id) {
    int64_t n = 0;
    const char* v = rec_getraw(list, id, &n);
    return v && n > 0 ? std::string(v, size_t(n)) : std::string();
}
int64_t field_int(HTEXT list, uint32_t id, int64_t def) {
    std::string s = field_raw(list, id);
    if (s.empty()) return def;
    char* end = nullptr;
    long long v = strtoll(s.c_str(), &end, 10);
    return end == s.c_str() ? def : int64_t(v);
}
void set_int64(HTEXT list, uint32_t id, int64_t v) { rec_setraw(list, id, std::to_string(v).c_str()); }

// Inserts the line "key" at the top, the cursor on it.
void insert_top(HTEXT list, const std::string& key) {
    std::string line = key + "\r\n";
    text_rewind(list);
    text_insbytes(list, line.data(), int64_t(line.size()));
    text_rewind(list);
}

// The entry's line (cursor at its start) moved to the top, the cursor on it.
void move_top(HTEXT list) {
    std::string_view c = content(list);
    size_t a = size_t(text_getcur(list));
    if (a == 0) return;
    size_t e = c.find('\n', a);
    e = e == std::string_view::npos ? c.size() : e + 1;
    std::string line(c.substr(a, e - a));
    if (line.empty() || line.back() != '\n') line += "\r\n";
    text_delrange(list, int64_t(a), int64_t(e));
    text_rewind(list);
    text_insbytes(list, line.data(), int64_t(line.size()));
    text_rewind(list);
}

bool frame_tabbed(EDITFRAME* f) { return frame_is_tabbed(f) != 0; }

bool view_in_board(HVIEW v) { return v && view_get_info(v, BOARD_KEY) != 0; }
// The side pane of the view's tab, or null.
HVIEW tab_side_pane(HVIEW v) {
    HWND tab = v && v->hwnd ? GetParent(v->hwnd) : nullptr;
    HWND w = tab ? GetDlgItem(tab, ID_SIDEPANE) : nullptr;
    return w ? view_of_window(w) : nullptr;
}
bool view_has_outline(HVIEW v) { return tab_side_pane(v) != nullptr; }

uint32_t list_for(const EDITFRAME* f, uint32_t options) {
    if (f && (f->flags & EF_VIEWER)) return FRL_NOMENU;
    // Pages of the download cache would use FRL_WEB; there is no download cache yet.
    if (options & FRS_ASKED) return FRL_ASKED;
    return FRL_FILES;
}

std::string place_text(const int32_t r[4], int32_t bits) {
    char buf[80];
    snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", r[0], r[1], r[2], r[3], bits);
    return buf;
}

// Up to n numbers of the value, separated by anything else.
int read_numbers(const std::string& s, int64_t* out, int n) {
    int k = 0;
    const char* p = s.c_str();
    while (*p && k < n) {
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            long long v = strtoll(p, &end, 10);
            if (end == p) {
                p++;
                continue;
            }
            out[k++] = v;
            p = end;
        } else {
            p++;
        }
    }
    return k;
}

char* dup_cstr(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p) memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

}  // namespace

// The tab views carry their pane state as the data of the tab view hook.
TABVIEWDATA* frame_pane_state(HVIEW v) {
    return v && v->hwnd ? tabview_get_data(v) : nullptr;
}

// ---- Record lists ----

HTEXT filerec_list(uint32_t list, int saving) {
    if (HTEXT t = cfg_cache_get(list)) {
        if (!saving || !t->rdonly) return t;
        text_free(t);
    }
    // A shared list is the one that gets written back, so it is always held for changing.
    bool cached = !(cfg_program_flags & CFG_PF_CACHEOFF);
    HTEXT t = hist_open(list, (saving || cached) ? uint32_t(HO_CHANGE) : 0u);
    if (!t) return nullptr;
    // Cut back a list that grew long: the 296 most recent entries stay.
    std::string_view c = content(t);
    size_t lines = size_t(std::count(c.begin(), c.end(), '\n')) + (!c.empty() && c.back() != '\n' ? 1 : 0);
    if (lines > size_t(FRL_CUT_ABOVE)) {
        size_t at = 0;
        for (int n = 0; n < FRL_KEEP; n++) at = c.find('\n', at) + 1;
        int ro = t->rdonly;
        t->rdonly = 0;
        text_setcur(t, int64_t(at));
        text_deltoend(t);
        t->rdonly = ro;
    }
    text_rewind(t);
    t->b24 = 1;  // a line-record text: fields are tagged words of the current line
    if (cached) cfg_cache_put(list, t);
    return t;
}

int filerec_find(HTEXT list, const void* key) {
    if (!list) return 0;
    std::string k = key_of(key);
    if (k.empty()) return 0;
    size_t sep = archive_sep(k);
    std::string_view c = content(list);
    for (size_t a = 0; a < c.size();) {
        size_t e = c.find('\n', a);
        size_t next = e == std::string_view::npos ? c.size() : e + 1;
        std::string_view line = c.substr(a, next - a);
        std::string_view field = line.substr(0, line.find_first_of("\t\r\n"));
        if (field == k || (sep != std::string_view::npos && archive_match(k, sep, field))) {
            text_setcur(list, int64_t(a));
            return 1;
        }
        a = next;
    }
    return 0;
}

int filerec_key(HVIEW v, uint32_t options, char* buf, int size) {
    if (!v || !v->text || !buf || size < 1) return 0;
    buf[0] = 0;
    HTEXT t = v->text;
    std::string key;
    RECID id{};
    if ((t->mailmode || t->recform || (options & FRS_BYID)) && rec_getmsgid(t, nullptr, &id) &&
        !rec_idisnull(&id)) {
        char b[REC_IDFORMLEN];
        key = rec_idformat(&id, b);
    } else if (t->hasname && t->filename && *t->filename) {
        key = t->filename;
    } else {
        key = "noname";
        const char* ext = t->filename ? path_ext(t->filename) : nullptr;
        if (ext && *ext == '.') key += std::string(ext).substr(0, 80 - key.size());
    }
    if (has_line_breakers(key)) {
        win_trace("filerec: no record for a name holding TAB, CR or LF");
        return 0;
    }
    if (int(key.size()) >= size) return 0;
    memcpy(buf, key.c_str(), key.size() + 1);
    return 1;
}

intptr_t filerec_state(const void* subject, uint32_t options, EDITFRAME* frame) {
    if (!subject) return 0;
    HVIEW v = nullptr;
    std::string key;
    if (options & FRS_KEY) {
        key = key_of(subject);
        const char* s = text_ishandle(subject) ? nullptr : static_cast<const char*>(subject);
        if (s && has_line_breakers(s)) {
            win_trace("filerec: no record for a name holding TAB, CR or LF");
            return 0;
        }
    } else {
        v = static_cast<HVIEW>(const_cast<void*>(subject));
        if (!v->text) return 0;
        char buf[4096];
        if (!filerec_key(v, options, buf, int(sizeof buf))) return 0;
        key = buf;
    }
    if (key.empty()) return 0;
    HTEXT list = filerec_list(list_for(frame, options), options & FRS_SAVE);
    if (!list) return 0;
    int found = filerec_find(list, key.c_str());
    if (options & FRS_LOOKUP) {
        if (found) return reinterpret_cast<intptr_t>(list);
        text_free(list);
        return 0;
    }
    intptr_t done = 0;
    if (options & FRS_SAVE) {
        if (v && text_editable(list)) {
            if (!view_in_board(v)) {
                std::string place, outline;
                if (found) {
                    place = field_raw(list, TS_PLACE);
                    outline = field_raw(list, TS_PLACE_OUTLINE);
                    std::string_view c = content(list);
                    size_t a = size_t(text_getcur(list)), e = c.find('\n', a);
                    text_delrange(list, int64_t(a), int64_t(e == std::string_view::npos ? c.size() : e + 1));
                }
                insert_top(list, key);
                if (!place.empty()) rec_setraw(list, TS_PLACE, place.c_str());
                if (!outline.empty()) rec_setraw(list, TS_PLACE_OUTLINE, outline.c_str());
                if ((options & FRS_MODIFIED) && v->text->modified) rec_setint(list, TS_MODIFIED, 1);
            } else if (!found) {
                insert_top(list, key);
            } else {
                move_top(list);
            }
            tabstate_write(list, v, frame, options);
            done = 1;
        }
    } else if (v) {
        uint32_t pass = options & (FRS_NOCARET | FRS_VIEWINDEP);
        if (!v->text->hasname) pass |= TSR_UNNAMED;
        if (found) {
            tabstate_read(list, v, frame, pass);
            done = 1;
        } else {
            if ((options & FRS_BOARD) && frame) frame_board_set(frame, v, 1);
            tabstate_read(nullptr, v, frame, pass | TSR_DEFAULTS);
        }
    }
    text_free(list);
    return done;
}

intptr_t filerec_state0(HVIEW v, uint32_t options) { return filerec_state(v, options, nullptr); }

// ---- The tab state record ----

void tabstate_write(HTEXT rec, HVIEW v, EDITFRAME* f, uint32_t) {
    if (!rec || !v || !v->text) return;
    HTEXT t = v->text;
    int64_t off = caret_offset(v);
    if (off < 0) off = text_getcur(t);
    set_int64(rec, TS_CARET, off);
    rec_setint(rec, TS_ROW, caret_row(v));
    set_int64(rec, TS_VIEWVALUE, view_get_info(v, TS_VIEWVALUE));
    TABVIEWDATA* ps = frame_pane_state(v);
    bool placed = false;
    if (ps && f && f->window && !frame_tabbed(f)) {
        RECT r{};
        GetWindowRect(f->window, &r);
        int32_t now[4] = {r.left, r.top, r.right, r.bottom};
        bool outline = view_has_outline(v);
        rec_setraw(rec, outline ? TS_PLACE_OUTLINE : TS_PLACE, place_text(now, 0).c_str());
        if (outline) rec_setraw(rec, TS_PLACE, place_text(ps->rect_before, ps->place_bits[0]).c_str());
        else rec_setraw(rec, TS_PLACE_OUTLINE, place_text(ps->rect_after, ps->place_bits[1]).c_str());
        placed = true;
    }
    rec_setint(rec, TS_PLACED, placed ? 1 : 0);
    if (int64_t n = view_get_info(v, TS_RECSIZE)) set_int64(rec, TS_RECSIZE, n);
    if (view_get_info(v, TS_READONLY)) rec_setint(rec, TS_READONLY, 1);
    if (const PARTWIN* w = t->partwin) {
        char buf[80];
        snprintf(buf, sizeof buf, "%u,%u,%u,%u", unsigned(w->len), unsigned(w->mb), unsigned(w->offset & 0xFFFFFFFFu),
                 unsigned(w->offset >> 32));
        rec_setraw(rec, TS_PARTIAL, buf);
    }
    if (int64_t n = view_get_info(v, TS_PARAMODE)) set_int64(rec, TS_PARAMODE, n);
    if (t->code) rec_setidval(rec, TS_CODE, t->code);
    if (t->explicittype && t->texttype) {
        RECID id{};
        if (rec_getmsgid(t->texttype, nullptr, &id) && !rec_idisnull(&id)) rec_setrecid(rec, TS_TEXTTYPE, &id);
    }
    if (v->markdown) rec_setint(rec, TS_MARKDOWN, int32_t(v->markdown));
    if (t->archive && *t->archive && !has_line_breakers(t->archive)) rec_setraw(rec, TS_ARCHIVE, t->archive);
    if (int64_t z = view_get_info(v, TS_ZOOM)) set_int64(rec, TS_ZOOM, z);
    int32_t input = 0x8000;
    if (view_get_info(v, VI_IMMEDIATE)) input |= 0x100;
    if (v->imemode) input |= 1;
    rec_setint(rec, TS_INPUT, input);
    if (ps) {
        rec_setint(rec, TS_RATIO, std::min(ps->pane_percent, 100));
        if (ps->explorer_entry && *ps->explorer_entry && !has_line_breakers(ps->explorer_entry))
            rec_setraw(rec, TS_SELLINE, ps->explorer_entry);
        HVIEW side = tab_side_pane(v);
        rec_setint(rec, TS_WIDTH, side ? int32_t(view_get_info(side, 841829)) : ps->pane_width);
        if (const uint32_t state = side && !view_in_board(v) ? outline_pane_state(side) : 0)
            rec_setint(rec, TS_SIDEKIND, int32_t(state));
    }
    // The view's own style choices; a ".text" document keeps them in its own header instead.
    // The board style belongs to the mode, not to the file: the file's choice stays recorded.
    if (t->formatmode != 1 && !view_in_board(v)) cfg_embed_styles(v, rec, CFGEMB_TORECORD);
    if (view_in_board(v) && t->hasname) rec_setint(rec, BOARD_KEY, 1);
    else rec_delete(rec, BOARD_KEY);
    if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, TS_VIEWOP_WRITE, reinterpret_cast<int64_t>(rec));
}

uint32_t tabstate_code_rule(uint32_t stored, uint32_t current, int* reload) {
    int r = 0;
    uint32_t code = 0;
    switch (stored) {
    case CODE_UTF:
        code = CODE_UTF;
        r = current != CODE_UTF;
        break;
    case CODE_EURO:
        if (current == CODE_SJIS) code = CODE_EURO, r = 1;
        break;
    case CODE_SJIS:
        if (current == CODE_EURO || current == CODE_EUC) code = CODE_SJIS, r = 1;
        break;
    case CODE_SJISEX:
        code = CODE_SJISEX;
        r = current != 0 && current != CODE_SJIS && current != CODE_SJISEX;
        break;
    default: break;
    }
    if (reload) *reload = r;
    return code;
}

int tabstate_caret_rule(int64_t offset, uint32_t typeopt) {
    if ((typeopt & 0x1) && !(typeopt & 0x2)) return 0;
    return (typeopt & 0x2) || offset < TS_CARET_LIMIT ? 1 : 0;
}

void tabstate_read(HTEXT rec, HVIEW v, EDITFRAME* f, uint32_t options) {
    if (!v || !v->text) return;
    HTEXT t = v->text;
    if (options & TSR_DEFAULTS) rec = nullptr;
    if (f) f->flags |= EF_KEEP_SIZE;  // restoring a tab state
    vcmd_begin(v);
    // An archive path: from the record, else from a name that runs through a ".zip" file.
    // Re-reading the entry from the archive belongs to the archive module.
    if (!t->archive) {
        std::string a = rec ? field_raw(rec, TS_ARCHIVE) : std::string();
        if (a.empty() && !(options & TSR_UNNAMED) && t->filename) {
            std::string n = t->filename;
            for (size_t i = 0; (i = n.find(".zip", i)) != std::string::npos; i += 4) {
                if (i + 4 < n.size() && (n[i + 4] == '/' || n[i + 4] == '\\')) {
                    a = n.substr(0, i + 4);
                    break;
                }
            }
        }
        if (!a.empty()) t->archive = dup_cstr(a);
    }
    if (rec && !(options & TSR_UNNAMED) && t->formatmode != 1) {
        int reload = 0;
        uint32_t code = tabstate_code_rule(rec_getidval(rec, TS_CODE), t->code, &reload);
        // A code recorded for a file that was 7-bit then says nothing of what it holds now.
        if (code) text_reload_code(t, code, reload ? (RELOAD_FILE | RELOAD_ASK | RELOAD_IFVALID) : 0);
    }
    if (rec) cfg_embed_styles(v, rec, 0);
    // A file last shown in board mode comes back in it, with the board style.
    if (rec && f && !(options & (TSR_DEFAULTS | FRS_VIEWINDEP)) && rec_getint(rec, BOARD_KEY) && !view_in_board(v))
        frame_board_set(f, v, 1);
    if (view_in_board(v) && v->stylechoice) rec_setrecid(v->stylechoice, TS_VIEWSTYLE_CHOICE, &preset_view_board_id);
    if (rec) {
        if (rec_has(rec, TS_MARKDOWN)) v->markdown = uint32_t(rec_getint(rec, TS_MARKDOWN)) & 3;
    }
    int32_t input = rec ? rec_getint(rec, TS_INPUT) : 0;
    if (options & TSR_UNNAMED) input = 0x8000 | ((cfg_sys_int(865230) & 1) ? 0x100 : 0);
    if (input & 0x8000) view_set_info(v, VI_IMMEDIATE, (input & 0x100) ? 1 : 0);
    if (rec) {
        int64_t z = field_int(rec, TS_ZOOM, 0);
        if (z != 0 && z != 100) view_set_info(v, TS_ZOOM, z);
    }
    // The pane state: row, placements, width, ratio, selected line.
    if (TABVIEWDATA* ps = frame_pane_state(v)) {
        if (rec && !(options & TSR_UNNAMED)) ps->pane_width = rec_getint(rec, TS_WIDTH);
        ps->restore_row = (rec ? rec_getint(rec, TS_ROW) : 0) + 1;
        memset(ps->rect_before, 0, sizeof ps->rect_before);
        memset(ps->rect_after, 0, sizeof ps->rect_after);
        ps->place_bits[0] = ps->place_bits[1] = 0;
        bool owner = f && f->window && GetWindow(f->window, GW_OWNER);
        if (rec && f && f->window && win_get_framerec(f->window) && !frame_tabbed(f) && !(f->flags & EF_PLACED_ONCE) &&
            (!(cfg_sys_int(1085262) & 1) || (f->flags & EF_VIEWER) || owner)) {
            int64_t a[5] = {}, b[5] = {};
            if (read_numbers(field_raw(rec, TS_PLACE), a, 5) >= 4) {
                for (int i = 0; i < 4; i++) ps->rect_before[i] = int32_t(a[i]);
                ps->place_bits[0] = int32_t(a[4]);
            }
            if (read_numbers(field_raw(rec, TS_PLACE_OUTLINE), b, 5) >= 4) {
                for (int i = 0; i < 4; i++) ps->rect_after[i] = int32_t(b[i]);
                ps->place_bits[1] = int32_t(b[4]);
            }
            // No side pane is shown yet, so the frame takes the plain placement.
            uint32_t key = f->kind == FK_HELP ? TS_PLACE_OUTLINE : TS_PLACE;
            if (cfg_load_winpos(rec, key, f->window)) f->flags |= EF_SIZED_TO_TEXT;
        }
        if (rec) {
            ps->pane_percent = std::clamp(rec_getint(rec, TS_RATIO), 0, 100);
            std::string sel = field_raw(rec, TS_SELLINE);
            if (!sel.empty()) {
                free(ps->explorer_entry);
                ps->explorer_entry = dup_cstr(sel);
            }
        }
    }
    bool changed = false;
    if (rec && !(options & TSR_UNNAMED)) {
        if (int64_t n = field_int(rec, TS_RECSIZE, 0)) changed |= view_set_info(v, TS_RECSIZE, n) != 0;
        if (rec_getint(rec, TS_READONLY)) changed |= view_set_info(v, TS_READONLY, 1) != 0;
    }
    if (rec) {
        if (rec_has(rec, TS_PARAMODE)) changed |= view_set_info(v, TS_PARAMODE, rec_getint(rec, TS_PARAMODE)) != 0;
        if (rec_has(rec, TS_VIEWVALUE))
            changed |= view_set_info(v, TS_VIEWVALUE, field_int(rec, TS_VIEWVALUE, 0)) != 0;
    }
    if (changed) view_reload(v);
    // The caret, clipped to the text and aligned to a whole character.
    if (rec && !(options & (uint32_t(FRS_NOCARET) | TSR_DEFAULTS))) {
        uint32_t typeopt = t->texttype ? uint32_t(rec_getint(t->texttype, TT_CARET_OPTION)) : 0;
        int64_t off = field_int(rec, TS_CARET, -1);
        if (off >= 0 && tabstate_caret_rule(off, typeopt)) {
            off = std::min(off, text_len(t));
            off = text_logpos(t, text_chrstart(t, text_physpos(t, off)));
            text_setcur(t, off);
            caret_from_text(v, 0);
        }
    }
    if (v->hwnd) SendMessage(v->hwnd, WM_VIEWOP, TS_VIEWOP_READ, reinterpret_cast<int64_t>(rec));
    vcmd_end(v, 0);
    // The side pane comes back through the frame once the view is ready; a help frame has none.
    uint32_t side = rec && !(options & TSR_UNNAMED) ? uint32_t(rec_getint(rec, TS_SIDEKIND)) : 0;
    if (view_in_board(v)) side = TS_BOARD_SIDEKIND;
    if (side && outline_state_cmd(side) && f && f->window && f->kind != FK_HELP && !(f->flags & EF_SESSION_BOUND) &&
        v->hwnd && !tab_side_pane(v))
        PostMessage(f->window, WM_CHILDCMD, side, reinterpret_cast<int64_t>(v->hwnd));
    if (f) f->flags &= ~EF_KEEP_SIZE;
}

uint32_t filerec_code(HTEXT t) {
    if (!t || !t->filename || !*t->filename || has_line_breakers(t->filename)) return 0;
    HTEXT list = filerec_list(FRL_FILES, 0);
    if (!list) return 0;
    uint32_t code = filerec_find(list, t->filename) ? rec_getidval(list, TS_CODE) : 0;
    text_free(list);
    return code;
}

// ---- Window placements ----

int64_t frame_placement(HWND w, int options) {
    if (!w) return 0;
    FRAMEINFO* pane = win_get_panerec(w);
    FRAMEINFO* fr = pane ? nullptr : win_get_framerec(w);
    if (pane || (fr && fr->tool_kind)) return placement_list(w, FRL_TOOLS, (pane ? pane : fr)->tool_kind, options);
    return placement_list(w, FRL_FRAMES, uint32_t(SendMessage(w, WM_GETVAL, VAL_APPKIND, 0)), options);
}

int64_t placement_list(HWND w, uint32_t list, uint32_t kind, int options) {
    if (kind == 0 || kind == FK_DOCUMENT || kind == FK_SINGLE) return 0;
    char name[16];
    id_name(kind, name);
    bool saving = options == 1;
    HTEXT l = filerec_list(list, saving);
    if (!l) return options >= 256 ? -1 : 0;
    int found = filerec_find(l, name);
    int64_t result = 0;
    FRAMEINFO* pane = w ? win_get_panerec(w) : nullptr;
    if (saving) {
        if (w && text_editable(l)) {
            if (found) move_top(l);
            else insert_top(l, name);
            cfg_save_winpos(l, TS_PLACE, w);
            rec_setint(l, TS_PLACED, pane ? 0 : 1);
            rec_setint(l, PL_TOP, 0);  // the window long it comes from answers 0 here
            if (pane) {
                rec_setint(l, PL_BARS, ((pane->flags3 & FI3_MENU_VERTICAL) ? 1 : 0) |
                                           ((pane->flags3 & FI3_TOOLBAR_VERTICAL) ? 2 : 0));
            } else {
                rec_setint(l, PL_STATUS, GetDlgItem(w, ID_STATUS) || GetDlgItem(w, ID_BAND2) ? 1 : 0);
            }
            result = 1;
        }
    } else if (options >= 256) {
        result = found && rec_has(l, uint32_t(options)) ? field_int(l, uint32_t(options), -1) : -1;
    } else if (options == 2) {
        result = found && rec_has(l, TS_PLACED) ? rec_getint(l, TS_PLACED) : (list == FRL_FRAMES ? 1 : 0);
    } else if (options == 0 && found && w) {
        if (pane) {
            int32_t bits = rec_getint(l, PL_BARS);
            pane->flags3 = uint16_t((pane->flags3 & ~(FI3_MENU_VERTICAL | FI3_TOOLBAR_VERTICAL)) |
                                    ((bits & 1) ? FI3_MENU_VERTICAL : 0) | ((bits & 2) ? FI3_TOOLBAR_VERTICAL : 0));
            result = 0;  // a pane takes its bars only: it is not placed
        } else {
            result = cfg_load_winpos(l, TS_PLACE, w);
            if (rec_getint(l, PL_TOP)) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
    text_free(l);
    return result;
}

int placement_own_window(uint32_t kind) { return int(placement_list(nullptr, FRL_FRAMES, kind, 2)); }

int placement_tool_window(uint32_t kind) {
    if (kind == 890575 || kind == 890824 || kind == 912422 || kind == 927444080) return 1;
    return int(placement_list(nullptr, FRL_TOOLS, kind, 2));
}

int64_t placement_tool_value(uint32_t kind, uint32_t key) {
    return placement_list(nullptr, FRL_TOOLS, kind, int(std::max<uint32_t>(key, 256)));
}

int frame_has_placement(uint32_t kind) {
    if (kind == 0) return 0;
    char name[16];
    id_name(kind, name);
    HTEXT l = filerec_list(FRL_TOOLS, 0);
    int found = filerec_find(l, name);
    text_free(l);
    return found;
}

// ---- Embedded settings of header-format documents ----

namespace {

// A record of the settings set named by a field value: a record identifier, else a name.
HTEXT record_named(HTEXT set, const char* value) {
    if (!value || !*value) return nullptr;
    if (*value == '<') {
        RECID id{};
        if (rec_idparse(&id, value) && !rec_idisnull(&id)) return cfg_rec_get(set, &id, CFGGET_NOSTD);
        return nullptr;
    }
    std::string name(value, strcspn(value, "\t\r\n"));
    return cfg_rec_get(set, name.c_str(), CFGGET_NAME | CFGGET_NOSTD);
}

// Copies a record of the set into the document's header under field; 1 when added.
int embed_from(uint32_t setkind, HTEXT t, uint32_t field, const char* value, bool deftext, HTEXT* keep) {
    HTEXT set = cfg_set_open(setkind);
    if (!set) return 0;
    HTEXT record = deftext ? cfg_rec_get(set, ".text", CFGGET_EXT) : record_named(set, value);
    int added = record && cfg_rec_copy_into(set, record, t, field, CFGCOPY_HEADER) ? 1 : 0;
    if (keep && added) *keep = record;
    else text_free(record);
    text_free(set);
    return added;
}

}  // namespace

int frame_embed_styles(HTEXT t) {
    if (!t) return 0;
    int added = 0;
    if (!t->textheader) {
        added |= tobj_addheader(t) ? 1 : 0;
        t->textheader = 1;
    }
    // The embedded text type: the one just copied in, else the one the header holds.
    HTEXT type = nullptr;
    if (!rec_hashdr(t, 192410911)) added |= embed_from(934687, t, 192410911, nullptr, true, &type);
    if (!type) {
        if (char* line = rec_gethdrdup(t, 192410911)) {
            type = rec_fromattrs(line, int64_t(strlen(line)), 1024);
            free(line);
        }
    }
    std::string style = type && rec_gettext(type, 1038299) ? rec_gettext(type, 1038299) : "";
    std::string para = type && rec_gettext(type, 27725852) ? rec_gettext(type, 27725852) : "";
    text_free(type);
    if (!rec_hashdr(t, 192514523)) added |= embed_from(1038299, t, 192514523, style.c_str(), false, nullptr);
    if (!rec_hashdr(t, 5340188)) added |= embed_from(27725852, t, 5340188, para.c_str(), false, nullptr);
    return added;
}

void doc_record_prepare(HTEXT t) {
    if (!t) return;
    const int64_t cur = text_getcur(t), len = text_len(t);
    if (t->formatmode != 1) {
        // A text with a header already keeps it; a plain one gets an empty header first.
        if (!t->textheader) rec_markrecord(t);
        t->formatmode = 1;
    }
    if (!rec_hashdr(t, 192410911)) embed_from(934687, t, 192410911, nullptr, true, nullptr);
    // Everything went in above the content.
    text_setcur(t, std::clamp<int64_t>(cur + (text_len(t) - len), 0, text_len(t)));
}
