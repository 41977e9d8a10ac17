#include "frame/framestrcmd.h"
#include "markup/mdroads.h"

#include "settings/printset.h"
#include <cstring>
#include <iterator>
#include <string>

#include "text/fileutil.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/resume.h"
#include "frame/tabview.h"
#include "frame/filerec.h"
#include "frame/frameload.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/framename.h"
#include "frame/frameopen.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobjprot.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"
#include "markup/heading.h"

namespace {

constexpr uint32_t kTitleRefresh = 34038581;   // WM_CHILDNOTIFY: title and bars
constexpr uint32_t kFieldsMerged = 41250868;   // header field of a record that got fields merged
constexpr uint32_t kBrowse = 846328;           // view property: browse mode
constexpr int kCompanionView = 30199, kExplorerView = 30203;
constexpr int kHtmlKind = 1;                  // text kind of an HTML text
constexpr uint8_t kTitleKindHeading = 6, kTitleKindPlainMark = 1;

// Keys of the rows that set one setting by name in the view's style choice.
constexpr uint32_t kSettingNames[] = {5323224,   5329336,   5340188,   15307608,  15313720,
                                      15324572,  192410911, 192514523, 551848735, 551952347};
// Those that an HTML text keeps in its own header instead.
constexpr uint32_t kHtmlHeaderNames[] = {5323224, 5329336, 5340188, 192410911, 192514523};

bool in(const uint32_t* list, size_t n, uint64_t key) {
    for (size_t i = 0; i < n; i++)
        if (list[i] == key) return true;
    return false;
}

// The frame's current tab: the current tab of its active pane, or the single pane.
HWND current_tab(EDITFRAME* f) { return frame_viewwnd(f); }

// The tab's main view; a pane without tabs may be the view itself.
HVIEW main_view(HWND tab) {
    if (!tab) return nullptr;
    if (HVIEW v = view_of_window(GetDlgItem(tab, ID_MAINVIEW))) return v;
    return view_of_window(tab);
}

// A text bound to a file name: read from disk, or a new file named but not yet written.
bool has_file_name(HTEXT t) { return t && t->filename && *t->filename; }
bool untitled(HTEXT t) { return t && !has_file_name(t) && !t->hasname; }
// Named, but not on disk yet.
bool new_file(HTEXT t) { return has_file_name(t) && t->newfile && !t->hasname; }

// The text at p when it is the start of a pool slot in use: a freed or misplaced handle is none.
HTEXT live_text(const void* p) {
    return text_islive(p) ? static_cast<HTEXT>(const_cast<void*>(p)) : nullptr;
}

// The argument as a string: a live text's bytes, else the C string.
std::string arg_string(int64_t lparam) {
    const void* p = reinterpret_cast<const void*>(lparam);
    if (!p) return std::string();
    if (text_ishandle(p)) {
        HTEXT t = live_text(p);
        const char* s = t ? text_cstr(t) : nullptr;
        return s ? std::string(s, size_t(text_len(t))) : std::string();
    }
    return std::string(static_cast<const char*>(p));
}

// The record id the string names among the settings of the kind, else read as an id.
bool setting_id(uint32_t kind, const std::string& s, RECID* id) {
    if (s.empty()) return false;
    if (cfg_rec_find_id(kind, s.c_str(), id)) return true;
    return rec_idparse(id, s.c_str()) != nullptr && !rec_idisnull(id);
}

uint8_t byte_at(HTEXT t, int64_t log) {
    const int64_t p = text_physpos(t, log);
    return p < 0 ? 0 : static_cast<uint8_t>(t->buf[p]);
}

// Searches the text from its start; the caret follows a match and the timer places its line.
void find_from_start(EDITFRAME* f, HVIEW v, uint64_t cmd, const std::string& s) {
    if (!v || !v->text || s.empty()) return;
    uint32_t flags = SRCH_WHOLETEXT;
    if (cmd == STRCMD_FIND_WORD || cmd == STRCMD_FIND_WORD_NOCASE) flags |= SRCH_WORD;
    if (cmd == STRCMD_FIND_NOCASE || cmd == STRCMD_FIND_WORD_NOCASE) flags |= SRCH_NOCASE;
    if (cmd == STRCMD_FIND_REGEX) flags = SRCH_REGEX | SRCH_WHOLETEXT;
    // The document keeps its last expression for the next search; only this search uses
    // it, so no pattern of the view's holds an expression that is recompiled under it.
    const uint64_t cached = v->text->b32 & TEXT_REGEXCACHE;
    v->text->b32 |= TEXT_REGEXCACHE;
    const int64_t found = text_search(v->text, s.c_str(), flags);
    if (!cached) v->text->b32 &= ~TEXT_REGEXCACHE;
    if (found <= 0) return;  // no message for plain searches
    caret_sync(v);
    SetTimer(f->window, cmd == STRCMD_FIND_TOP ? FRAME_TIMER_CARET_TOP : FRAME_TIMER_CARET_CENTER, 10);
}

// The first heading line whose title is the string takes the caret.
void heading_jump(EDITFRAME* f, HVIEW v, const std::string& s) {
    HTEXT t = v ? v->text : nullptr;
    if (t && !s.empty()) {
        const int64_t n = int64_t(s.size()), len = text_len(t);
        for (int64_t pos = 0; pos <= len;) {
            HEADRANGE r{};
            // Titles of kind 6 match, and those found by a plain mark (kind 1).
            if (outline_heading_level(t, text_physpos(t, pos), &r) > 0 &&
                (r.kind == kTitleKindHeading || r.kind == kTitleKindPlainMark) && r.len == uint64_t(n) &&
                r.start <= uint64_t(len - pos) && pos + int64_t(r.start) + n <= len) {
                const int64_t title = pos + int64_t(r.start);
                int64_t i = 0;
                while (i < n && byte_at(t, title + i) == static_cast<uint8_t>(s[size_t(i)])) i++;
                if (i == n) {
                    text_setcur(t, pos);
                    caret_sync(v);
                    SetTimer(f->window, FRAME_TIMER_CARET_TOP, 10);
                    return;
                }
            }
            const int64_t next = text_nextlinelog(t, pos);
            if (next <= pos) break;
            pos = next;
        }
    }
    statmsg_printf(cfg_u8("見つかりません: %s").c_str(), s.c_str());
}

// The untitled text's new name: the path's folder, the untitled number, the path's extension
// from the first "." of its file name on. Empty when the path has no folder.
std::string untitled_name(const std::string& path, int number) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    std::string folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string file = path.substr(slash + 1);
    const size_t dot = file.find('.');
    return folder + "/" + std::to_string(number) + (dot == std::string::npos ? std::string() : file.substr(dot));
}

void name_untitled(EDITFRAME* f, HWND tab, HVIEW v, const std::string& path) {
    HTEXT t = v ? v->text : nullptr;
    if (!untitled(t) || path.empty()) return;
    if (t->untitled <= 0) t->untitled = frame_next_untitled();
    const std::string name = untitled_name(path, t->untitled);
    if (name.empty()) return;
    // The name is taken unread: a file already there would be overwritten by the next save.
    if (file_stat(name.c_str(), nullptr)) {
        win_trace(cfg_u8("同じ名前のファイルがあるため、無題のままにします: %s\n").c_str(), name.c_str());
        return;
    }
    // Name only, and the typed content stays.
    if (!frame_load_file(t, name.c_str(), FL_NAMEONLY | FL_KEEPCONTENT, nullptr)) return;
    style_view_reset(v);
    filerec_state(v, 0, f);
    print_settings_reset(v);
    view_reload(v);
    tab_set_title(tab, t);
    frame_tab_restored(v, f);
}

void second_copy(HVIEW v, const std::string& path) {
    HTEXT t = v ? v->text : nullptr;
    // Loading replaces the text: unsaved changes are not thrown away.
    if (!t || path.empty() || t->modified) return;
    // The load may ask about the file; the frame can go meanwhile, so the text is held and the
    // view looked up again.
    HWND vw = v->hwnd;
    text_addref(t);
    style_detach(t);
    style_view_reset(v);
    const bool loaded = frame_load_file(t, path.c_str(), 0, nullptr) != 0;
    if (IsWindow(vw) && view_of_window(vw) == v && v->text == t) {
        if (!loaded) style_assign(t, nullptr, v);  // a failed load leaves it without a type
        view_reload(v);
        if (loaded) {
            v->dupmark = 1;
            view_set_info(v, kBrowse, 1);
        }
    }
    text_free(t);
}

void set_setting_name(HVIEW v, uint64_t key, const std::string& value) {
    HTEXT t = v ? v->text : nullptr;
    if (!t) return;
    if (view_text_kind(t) == kHtmlKind && in(kHtmlHeaderNames, std::size(kHtmlHeaderNames), key)) {
        tobj_addheader(t);
        rec_sethdrtext(t, uint32_t(key), value.c_str());
        return;
    }
    if (v->stylechoice) rec_settext(v->stylechoice, uint32_t(key), value.c_str());
}

void replace_by_resume(EDITFRAME* f, const std::string& path) {
    if (!frame_tabs_walk(f, WALK_ALL_SAVED, nullptr, 0).result) {
        msgbox_ok("%s", cfg_u8("編集されているファイルがあります。\n閉じるか保存をおこなってから、再度実行してください。").c_str());
        return;
    }
    f->flags |= EF_RESTORING;
    HWND made = resume_read(path.c_str(), 0);
    if (made) ShowWindow(made, 5);
    // The record may be gone when the reader closed this frame; look it up again.
    for (EDITFRAME* e = editframe_list; e; e = e->next) {
        if (e != f) continue;
        f->flags &= ~EF_RESTORING;
        if (made) PostMessage(f->window, WM_CLOSE, 0, 0);
        break;
    }
}

}  // namespace

HTEXT frame_text_of_handle(const char* decimal) {
    if (!decimal || !*decimal) return nullptr;
    return live_text(reinterpret_cast<const void*>(static_cast<uintptr_t>(str_atol(decimal))));
}

int frame_tab_replace_text(EDITFRAME* frame, HTEXT text, HTEXT type_fields, HTEXT view_fields,
                           HTEXT print_fields) {
    if (!frame || !text) return 0;
    HWND tab = current_tab(frame);
    HVIEW v = main_view(tab);
    if (!v) return 0;
    HTEXT cur = v->text;
    text_addref(text);
    if (!has_file_name(text) && new_file(cur)) {
        const std::string name = cur->filename;
        frame_load_file(text, name.c_str(), FL_NAMEONLY | FL_KEEPCONTENT, nullptr);
    }
    for (int id = kCompanionView; id <= kExplorerView; id++)
        if (HVIEW w = view_of_window(GetDlgItem(tab, id))) view_attach_text(w, text);
    if (!GetDlgItem(tab, ID_MAINVIEW)) view_attach_text(v, text);  // a pane that is its own view
    // The type goes with the old content: it is chosen again for this one.
    style_assign(text, nullptr, v);
    if (type_fields && text->texttype) {
        rec_mergebody(text->texttype, type_fields, 0);
        rec_sethdrint(text->texttype, kFieldsMerged, 1);
    }
    style_reapply(text);
    if (text->hasfile && has_file_name(text)) filerec_state(v, 0, frame);
    if (view_fields) {
        if (HTEXT ds = style_view_settings(v)) {
            rec_mergebody(ds, view_fields, 0);
            rec_sethdrint(ds, kFieldsMerged, 1);
            view_reload(v);
        }
    }
    if (print_fields) {
        if (HTEXT ps = print_settings(v)) {
            rec_mergebody(ps, print_fields, 0);
            rec_sethdrint(ps, kFieldsMerged, 1);
        }
    }
    text_free(text);
    PostMessage(frame->window, WM_CHILDNOTIFY, kTitleRefresh, 0);
    return 1;
}

int frame_board_append(EDITFRAME* frame, const char* s) {
    if (!frame) return 0;
    HTEXT board = frame_find_path_text(frame, board_path());
    if (!board) return 0;
    HTEXT entry = text_new();
    if (!entry) return 0;
    if (s) text_addstr(entry, s);
    board_append_item(board, entry);
    text_free(entry);
    return 1;
}

int64_t frame_strcmd(EDITFRAME* frame, uint64_t cmd, int64_t lparam) {
    if (!frame || !frame->window) return 0;
    HWND tab = current_tab(frame);
    HVIEW v = main_view(tab);
    const std::string s = arg_string(lparam);
    switch (cmd) {
    case STRCMD_OPEN:
        return reinterpret_cast<int64_t>(frame_open_kind(s.c_str(), 0));
    case STRCMD_BOARD_APPEND:
        // The sender reports whether the board took the entry: without a board tab here it did
        // not, and the entry must not count as added.
        return frame_board_append(frame, s.c_str());
    case STRCMD_SHOW_TEXT:
        if (HTEXT t = frame_text_of_handle(s.c_str())) frame_tab_replace_text(frame, t, nullptr, nullptr, nullptr);
        return 0;
    case STRCMD_SHOW_RECORD:
        if (HTEXT rec = frame_text_of_handle(s.c_str()))
            if (HTEXT t = rec_gethtext(rec, STRCMD_SHOW_TEXT))
                frame_tab_replace_text(frame, t, rec_gethtext(rec, 25963), rec_gethtext(rec, 1038299),
                                       rec_gethtext(rec, 448));
        return 0;
    case STRCMD_SECOND_COPY: second_copy(v, s); return 0;
    case STRCMD_NAME_UNTITLED: name_untitled(frame, tab, v, s); return 0;
    case STRCMD_VIEW_STYLE: {
        RECID id{};
        if (v && setting_id(CFGKIND_VIEW, s, &id)) {
            style_view_set(v, &id);
            frame_fit_to_view(frame);
        }
        return 0;
    }
    case STRCMD_TEXT_TYPE: {
        RECID id{};
        if (v && setting_id(CFGKIND_FILE, s, &id)) {
            style_view_reset(v);
            style_set_text_type(v, &id);
            frame_fit_to_view(frame);
        }
        return 0;
    }
    case STRCMD_COLOR_SET: {
        RECID id{};
        if (v && setting_id(CFGKIND_COLOR, s, &id)) {
            syn_set_color_set(v, &id);
            view_redraw(v);
        }
        return 0;
    }
    case STRCMD_PRINT_LAYOUT: {
        RECID id{};
        if (v && setting_id(CFGKIND_PRINT, s, &id)) print_settings_apply(v, &id);
        return 0;
    }
    case STRCMD_FIND:
    case STRCMD_FIND_NOCASE:
    case STRCMD_FIND_REGEX:
    case STRCMD_FIND_WORD_NOCASE:
    case STRCMD_FIND_WORD:
    case STRCMD_FIND_TOP: find_from_start(frame, v, cmd, s); return 0;
    case STRCMD_HEADING: heading_jump(frame, v, s); return 0;
    case STRCMD_MD_JUMP:
        if (v) text_road(md_roads.sheet_goto, v, s.c_str());
        return 0;
    case STRCMD_RESUME_REPLACE: replace_by_resume(frame, s); return 0;
    case STRCMD_RESUME_OPEN: resume_open_file(s.c_str()); return 0;
    case STRCMD_RESUME_WRITE:
        if (!s.empty()) frame_write_session(frame, s.c_str(), 0);
        return 0;
    default: break;
    }
    if (in(kSettingNames, std::size(kSettingNames), cmd) && lparam) set_setting_name(v, cmd, s);
    return 0;
}
