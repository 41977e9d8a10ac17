#include "edit/vpage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "frame/frametitle.h"
#include "edit/vctx.h"
#include "host/msg.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/tagrec.h"
#include "markup/styletype.h"
#include "markup/styleview.h"
#include "markup/heading.h"
#include "settings/cfgset.h"
#include "settings/cfgres.h"
#include "settings/cfgstyle.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/tobjwin.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/propmaint.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

namespace {

enum : uint32_t { kViewStyleSet = 1038299, kFileSet = 934687 };
// The recent headings live in the document's property record under the dialog's command id.
constexpr uint32_t kHeadingList = TP_KEYBASE + 490686779u;
constexpr uint32_t kListStyle = 21233666;
constexpr int kListId = 30200;
// The decoration tag that carries a menu reference in help texts, and its close.
constexpr uint32_t kMenuRefTag = 17287, kMenuRefClose = 2238993403u, kMenuWord = 613533;

int default_zoom = 0;

bool embedded(HTEXT rec) {
    RECID id{};
    return rec_getmsgid(rec, nullptr, &id) && cfg_embedded_index(&id) != 0;
}

// The lines of a list, without their line breaks.
std::vector<std::string> list_lines(HTEXT list) {
    std::vector<std::string> out;
    const char* p = text_cstr(list);
    std::string all(p ? p : "", size_t(text_len(list)));
    for (size_t at = 0; at < all.size();) {
        size_t nl = all.find('\n', at);
        std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        at = nl == std::string::npos ? all.size() : nl + 1;
    }
    return out;
}

// Deletes every line of the list whose heading the text no longer has; the text's cursor stays.
void drop_missing(HTEXT text, HTEXT list) {
    const int64_t was = text_getcur(text);
    for (int64_t n = text_linecount(list); n >= 1; n--) {
        text_gotoline(list, n);
        int64_t len = 0;
        // The empty line after the last line break is no entry.
        if (!text_line(list, &len) || (len == 0 && text_getcur(list) >= text_len(list))) continue;
        if (!vcmd_find_heading(text, list)) text_delline(list);
    }
    text_setcur(text, was);
}

}  // namespace

HTEXT vcmd_jump_menu_text(HVIEW v, int type) {
    HTEXT m = text_new();
    if (!m) return nullptr;
    std::string s;
    if (type == 3) s += "PAGEM\t頁モード(&P)\n";
    s += "TOP\t先頭へ(&T)\n";
    if (type == 0) s += "UPPG\t前ページ(&U)\nDOWNPG\t次ページ(&D)\n";
    s += "END\t末尾へ(&E)\n";
    if (type != 0) {
        s += "LTOP\t行頭へ(&L)\nLEND\t行末へ(&I)\nSBHORZ\t横スクロールバー(&H)\n--\n"
             "INSERT\t挿入／上書(&W)\nFOCUS\tフォーカス移動(&F)\n--\nVIEWZM\tズーム(&Z)\nSELLC\t選択(&S)\n";
        if (v && uint32_t(v->kind) == VIEWKIND_PROPLIST) s += "COPY\tコピー(&C)\nPASTE\t貼り付け(&V)\n";
        s += "CMENU\tコンテキストメニュー(&0)\n";
    }
    text_addtext(m, cfg_u8(s.c_str()).c_str());
    if (v && type == 3 && (v->vi.w[VIW_OPTS] & 1)) menu_check(m, id_pack("PAGEM"), 1);
    if (v && type != 0 && ((v->vi.w[VIW_OPTS] >> 14) & 1)) menu_check(m, id_pack("VIEWZM"), 1);
    text_rewind(m);
    return m;
}

int vcmd_jump_menu(HVIEW v, int type) {
    if (!v) return 0;
    HTEXT m = vcmd_jump_menu_text(v, type);
    if (!m) return 0;
    uint32_t flags = type == 0 ? 0 : type == 1 ? 16 : 32;
    uint32_t id = uint32_t(menu_popup(m, v->hwnd, flags));
    text_free(m);
    if (id && v->hwnd) PostMessage(v->hwnd, WM_DOCOMMAND, id, 0);
    return int(id);
}

int vcmd_find_heading(HTEXT text, HTEXT list) {
    if (!text || !list) return 0;
    int64_t want = 0;
    const char* title = text_line(list, &want);
    if (!title) return 0;
    // An empty line names no heading.
    if (want <= 0) return 0;
    const std::string name(title, size_t(want));
    const int64_t was = text_getcur(text);
    text_rewind(text);
    for (const char* p = text_curptr(text); p; p = text_nextlineptr(text, p)) {
        HEADRANGE r{};
        if (outline_heading_at(text, p, &r) && int64_t(r.len) == want && std::memcmp(p + r.start, name.data(), name.size()) == 0) {
            text_setcurptr(text, p);
            return 1;
        }
        if (text_isendptr(text, p)) break;
    }
    // A miss leaves the document where it was: its views' carets still stand there.
    text_setcur(text, was);
    return 0;
}

HTEXT vcmd_heading_list(HTEXT text) { return text ? tobj_gettext(text, kHeadingList) : nullptr; }

void vcmd_note_heading(HTEXT text, const char* title, int64_t len) {
    if (!text || !title || len <= 0) return;
    std::string name(title, size_t(len));
    name.resize(std::min(name.find_first_of("\r\n"), name.size()));
    if (name.empty()) return;
    HTEXT list = vcmd_heading_list(text);
    if (!list) {
        HTEXT made = text_new();
        if (!made) return;
        tobj_setint(text, TP_PROPS, 1);
        tobj_settext(text, kHeadingList, made);  // the document takes its own reference
        text_free(made);
        list = vcmd_heading_list(text);
        if (!list) return;
    }
    std::vector<std::string> lines = list_lines(list);
    std::erase(lines, name);
    lines.insert(lines.begin(), name);
    if (lines.size() > size_t(VCMD_HEADINGS_MAX)) lines.resize(size_t(VCMD_HEADINGS_MAX));
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    text_empty(list, 0);
    text_addbytes(list, all.data(), int64_t(all.size()));
    text_rewind(list);
}

int vcmd_note_heading_at(HTEXT text, int64_t pos) {
    if (!text) return 0;
    const char* at = text_posptr(text, std::clamp<int64_t>(pos, 0, text_len(text)));
    for (const char* p = at ? text_bolptr(text, at) : nullptr; p; p = text_prevlineptr(text, p)) {
        HEADRANGE r{};
        if (outline_heading_at(text, p, &r) && r.len > 0) {
            vcmd_note_heading(text, p + r.start, int64_t(r.len));
            return 1;
        }
    }
    return 0;
}

void vcmd_recent_headings(HVIEW v) {
    if (!v || !v->text) return;
    HTEXT text = v->text;
    HTEXT list = vcmd_heading_list(text);
    if (!list) {
        msgbox_ok("%s", cfg_u8("最近参照した見出しはありません").c_str());
        return;
    }
    HTEXT dlg = tobj_newdialog(cfg_u8("最近編集した見出しの一覧").c_str());
    if (!dlg) return;
    HWND w = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_WINDOW));
    HWND pane = reinterpret_cast<HWND>(tobj_getint(dlg, TOBJW_PANE));
    if (HVIEW row = pane ? dlg_add_okcancel(pane) : nullptr) {
        text_gotoend(row->text);
        text_addtext(row->text, cfg_u8("--\nDELETE\t削除\t一覧で選択した見出し名を削除します\n"
                                       "--\nGC\t整理(&G)\t存在しない見出し名を削除します\n").c_str());
        text_rewind(row->text);
    }
    HVIEW lv = pane ? view_create(list, pane, kListStyle, kListId, 0) : nullptr;
    if (!lv) {
        text_free(dlg);
        return;
    }
    view_reload(lv);
    frame_set(w, DLG_PLACE, 74607);
    tobj_command(dlg, TOBJW_SHOW);
    const std::string notfound = cfg_u8("見出しが見つかりません。\n%s");
    bool found = false;
    for (;;) {
        // Run as the modal owner, so that the buttons and a script end this loop.
        int64_t r = dlg_run_once(w);
        if (!IsWindow(w)) break;
        HWND lw = GetDlgItem(pane, kListId);
        lv = lw ? lw->view : nullptr;
        if (!lv) break;
        if (r == DLG_OK) {
            caret_to_text(lv);
            if (vcmd_find_heading(text, list)) {
                found = true;
                break;
            }
            int64_t n = 0;
            const char* line = text_line(list, &n);
            msgbox_ok(notfound.c_str(), std::string(line ? line : "", size_t(n)).c_str());
        } else if (r == VCMD_HEADINGS_GC) {
            drop_missing(text, list);
            view_reload(lv);
            text_rewind(list);
            caret_sync(lv);
        } else if (r == VCMD_HEADINGS_DELETE) {
            caret_to_text(lv);
            if (text_len(list) > 0) text_delline(list);
            view_reload(lv);
            caret_sync(lv);
        } else {
            break;
        }
    }
    if (found) {
        caret_sync(v);
        caret_center(v);
    }
    text_free(dlg);
}

void vcmd_store_zoom(HVIEW v) {
    if (!v) return;
    v->vi.w[VIW_OPTS] &= ~(1u << 14);
    if ((v->dispword >> 9) & 1) {
        // The view's own settings carry the zoom: the title shows they are the document's.
        if (HTEXT rec = vcmd_style_record(v)) rec_setint(rec, 1233049, v->zoom ? v->zoom : 100);
        frame_title_refresh(v);
    } else if (v->globalzoom) {
        default_zoom = v->zoom ? v->zoom : 100;
        view_reload(v);
    }
}

int vcmd_default_zoom() { return default_zoom; }
void vcmd_set_default_zoom(int percent) { default_zoom = percent; }

void vcmd_toggle_display_key(HVIEW v, uint32_t key) {
    if (!v) return;
    HTEXT set = cfg_set_open_view(kViewStyleSet, v);
    HTEXT rec = style_view_settings(v);
    if (rec) {
        rec_setint(rec, key, rec_getint(rec, key) == 0 ? 1 : 0);
        if (!embedded(rec)) {
            // A shared style: the view leaves its own settings and the changed record is
            // written back to its set.
            v->dispword &= uint16_t(~(1u << 9));
            if (set) {
                rec_sethtext(set, PROP_SET_CURRENT, rec);
                prop_settings_save_set(set, nullptr);
            }
            view_apply_settings(v, 0);
        } else {
            cfg_embed_save(set, rec);
        }
    }
    if (set) text_free(set);
    view_reload(v);
}

HTEXT vcmd_own_text_type(HVIEW v) {
    if (!v || !v->text) return nullptr;
    HTEXT type = style_text_type(v->text);
    if (!type || embedded(type)) return type;
    HTEXT set = cfg_set_open_view(kFileSet, v);
    RECID id{};
    if (set && cfg_embedded_id_set(set, &id)) {
        // The type is given again as the document's copy: the record changes.
        prop_settings_make_own(nullptr, v, set, nullptr, nullptr, type, nullptr, nullptr);
        cfg_style_set(v, kFileSet, &id);
        type = style_text_type(v->text);
    }
    if (set) text_free(set);
    return type;
}

namespace {

bool word_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The reference whose tag content starts at offset at: ".menu.", a command word, then the name
// up to the close tag. The name gives way to "." and the command's menu path; the offset where
// the walk goes on.
int64_t refresh_reference(HTEXT t, int64_t at) {
    const char* base = text_cstr(t);
    const int64_t len = text_len(t);
    const char* p = base + at;
    const char* end = base + len;
    if (end - p < 6 || p[0] != '.' || p[5] != '.') return at;
    for (int i = 1; i <= 4; i++)
        if (!word_char(p[i])) return at;
    if (id_pack(std::string(p + 1, 4).c_str()) != kMenuWord) return at;
    const char* w = p + 6;
    const char* e = w;
    while (e < end && word_char(*e)) e++;
    if (e == w) return at;
    const uint32_t id = id_pack(std::string(w, size_t(e - w)).c_str());
    // The name runs to the close tag on the same line; without one nothing is replaced.
    const char* close = nullptr;
    for (const char* q = e; q < end && *q != '\r' && *q != '\n';) {
        int64_t n = 0;
        if (tag_at(t, q, &n) == kMenuRefClose) {
            close = q;
            break;
        }
        const char* next = text_nextchrptr(t, q);
        q = next && next > q ? next : q + 1;
    }
    if (!close || !id) return at;
    HTEXT path = menu_path_of(t, id, 0);
    if (!path) return at;
    const int64_t from = e - base, to = close - base;
    std::string repl = "." + std::string(text_cstr(path), size_t(text_len(path)));
    text_free(path);
    text_setcur(t, from);
    text_delete(t, to - from);
    text_instext(t, repl.c_str());
    return from + int64_t(repl.size());
}

}  // namespace

void vcmd_refresh_menu_names(HVIEW v) {
    // Tags come from the text's style: without one there is nothing to find.
    if (!v || !v->text || !v->text->style) return;
    HTEXT t = v->text;
    const int64_t was = text_getcur(t);
    view_lock_redraw(v, VLR_BEGIN);
    for (int64_t at = 0; at < text_len(t);) {
        const char* base = text_cstr(t);
        const char* p = base + at;
        int64_t n = 0;
        uint32_t k = tag_at(t, p, &n);
        if (k && n > 0) {
            at += n;
            if (k == kMenuRefTag) at = refresh_reference(t, at);
            continue;
        }
        const char* next = text_nextchrptr(t, p);
        at += next && next > p ? next - p : 1;
    }
    text_setcur(t, std::min(was, text_len(t)));
    view_lock_redraw(v, VLR_END);
}
