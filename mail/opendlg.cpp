#include "mail/opendlg.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "text/fileutil.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "frame/apptarget.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/modal.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/mbx.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "settings/prefs.h"
#include "settings/winpos.h"
#include "text/format.h"
#include "text/save.h"
#include "text/load.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/word.h"
#include "ui/dlg.h"
#include "ui/filetree.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/redraw.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

enum : uint32_t {
    kExt = 7364,  // "EXT"
    kFolder = 388556550,
    kGoto = 494260,
    kAsk = 5418695,
    kAlwaysBox = 16944,
    kStyle = 19670,
    kNoTree = 934831443,
    kBinary = 136704049,
    kPattern = 608519,
    kCaller = 394784367,
    kSearchIn = 32063270,
    kFolderAsk = 748520,
    kAttachKey = 618665,
    kInFiler = 934118154,
    kViewOnly = 934118572,
    kCloseOpen = 934118040,
    kStyle2 = 25943892,
    kStyle0 = 25960406,
    kStyle1 = 25967540,
    kLoad = 579352,
    kQuote = 30474342,
    kEditOk = 9077382,
    kModalVal = 15730106,
    kBoxVal = 5286589,
    kPlace = 846416,
    kTextBox = 25947740,
    kOpenFiler = 1552257221,  // the window kind of the file manager an open request opens
};

constexpr char kTitleOpen[] = "\x8A" "J\x82\xAD";
constexpr char kTitleView[] = "\x89{\x97\x97\x82\xC5\x8A" "J\x82\xAD";
constexpr char kTitleClose[] = "\x95\xC2\x82\xB6\x82\xC4\x8A" "J\x82\xAD";
constexpr char kTitleText[] = "\x83" "e\x83L\x83X\x83g\x82\xF0\x8A" "J\x82\xAD";
constexpr char kTitleSaveAs[] = "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6";
constexpr char kTitleName[] = "\x83t\x83@\x83" "C\x83\x8B\x96\xBC";
constexpr char kTitleAttach[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x93Y\x95t";
constexpr char kTitleFolder[] = "\x83t\x83H\x83\x8B\x83_\x96\xBC";
constexpr char kQuickLine[] =
    "\t(\x8B\xF3\x91\xC5\x82\xBF\x82\xC5\x83t\x83@\x83" "C\x83\x8B\x91I\x91\xF0\x81" "A\x83t\x83@\x83" "C\x83\x8B\x96\xBC"
    "\x82\xC5\x83p\x83X\x8C\x9F\x8D\xF5)";
constexpr char kExists[] =
    "%s\x82\xCD\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81" "B\n\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9"
    "\x81H";
constexpr char kLoaded[] = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xDC\x82\xB5\x82\xBD";

FILERPROC g_standin = nullptr;

std::string str_of(HTEXT t) { return t && text_cstr(t) ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The first line of a text.
std::string first_line(HTEXT t) {
    const std::string p = str_of(t);
    const size_t e = p.find_first_of("\r\n");
    return e == std::string::npos ? p : p.substr(0, e);
}

std::string field(HTEXT rec, uint32_t key) {
    const char* s = rec ? rec_gettext(rec, key) : nullptr;
    return s ? std::string(s, strcspn(s, "\r\n")) : std::string();
}

HTEXT owner_text(HTEXT request) { return opendlg_owner(request); }

// The owner text's file name, the place the panel starts from.
const char* owner_name(HTEXT request) {
    HTEXT t = owner_text(request);
    return t && t->filename && *t->filename ? t->filename : nullptr;
}

std::string folder_part(const std::string& path) {
    const size_t s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

std::string doc_folder() {
    HTEXT f = cfg_doc_folder();
    std::string s = first_line(f);
    text_free(f);
    return s;
}

std::string stored_doc_folder() {
    HTEXT f = path_folder_by_id(PF_STOREDDOC);
    std::string s = first_line(f);
    text_free(f);
    return s;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A chosen name without an extension gets the request's EXT.
void add_ext(HTEXT request) {
    const std::string ext = field(request, kExt);
    std::string chosen = field(request, OPENDLG_CHOSEN);
    if (ext.empty() || chosen.empty()) return;
    const char* e = path_ext(chosen.c_str());
    if (e && *e) return;
    chosen += ext[0] == '.' ? ext : "." + ext;
    rec_settext(request, OPENDLG_CHOSEN, chosen.c_str());
}

bool extless_name(const std::string& s) {
    const char* e = path_ext(s.c_str());
    return !e || !*e;
}

// The filer window on the start folder with the first file pattern.
int open_in_filer(HTEXT request) {
    std::string folder = folder_part(field(request, OPENDLG_PROPOSED));
    if (folder.empty())
        if (const char* n = owner_name(request)) folder = folder_part(n);
    if (folder.empty()) folder = stored_doc_folder();
    std::string pattern = field(request, kPattern);
    if (pattern.empty())
        if (HTEXT list = filter_list_get()) {
            pattern = first_line(list);
            text_free(list);
        }
    for (char& c : pattern)
        if (c == ' ' || c == '\t') c = ';';
    if (pattern.empty()) pattern = "*.*";
    app_open_in_kind(join(folder, pattern).c_str(), "-openfr", kOpenFiler);
    return 0;
}

// The chooser a test put in place, or none.
bool standin(HTEXT request, int folder, int* result) {
    if (!g_standin) return false;
    *result = g_standin(request, folder);
    return true;
}

// The item of the auto-save box goes to the caller; 1 when handed over.
int hand_over_item(FILERWND* fw, HTEXT request) {
    HTEXT list = fw->list;
    const char* l = list ? mbx_line(list, nullptr) : nullptr;
    HTEXT owner = owner_text(request);
    if (!l || !owner) return 0;
    const std::string line(l, strcspn(l, "\r\n"));
    HTEXT got = text_new();
    if (!got) return 0;
    int ok = 0;
    if (mbx_line_is_message(list, line.c_str())) {
        ok = mbx_read_message(list, line.c_str(), got, 0) && text_len(got) > 0;
        // The copy stays in the box: the caller may still fail to take it (its window may have
        // gone), and the box prunes its own old copies.
        if (ok) {
            text_empty0(owner);
            text_addbytes(owner, text_cstr(got), text_len(got));
        }
    } else {
        ok = mbx_read_message(list, line.c_str(), got, 2);
        if (ok) {
            text_empty0(owner);
            text_addbytes(owner, text_cstr(got), text_len(got));
        }
    }
    text_free(got);
    return ok;
}

// The item view's body, each line led by "> ", to the clipboard.
void quote_to_clipboard(FILERWND* fw) {
    HTEXT p = fw->preview;
    if (!p) return;
    const int64_t body = rec_bodypos(p);
    HTEXT q = text_new();
    if (!q) return;
    const std::string all = str_of(p).substr(size_t(body < 0 ? 0 : body));
    std::string out;
    size_t at = 0;
    while (at < all.size()) {
        size_t e = all.find('\n', at);
        if (e == std::string::npos) e = all.size() - 1;
        out += "> " + all.substr(at, e - at + 1);
        at = e + 1;
    }
    text_addbytes(q, out.c_str(), int64_t(out.size()));
    clip_copy(q, 0, text_len(q), 150390, 0);
    text_free(q);
}

HTEXT new_request(uint32_t kind, const char* title) {
    HTEXT r = rec_new();
    if (!r) return nullptr;
    rec_setint(r, OPENDLG_KIND, int32_t(kind));
    if (title) rec_settext(r, OPENDLG_TITLE, title);
    return r;
}

HWND owner_window(HTEXT t) {
    HVIEW v = t ? t->view : nullptr;
    return v && v->hwnd ? win_get_toplevel(v->hwnd) : nullptr;
}

// The chosen path of a finished request as a new text, or null.
HTEXT chosen_of(HTEXT request, int ok) {
    const std::string c = ok ? field(request, OPENDLG_CHOSEN) : std::string();
    text_free(request);
    return c.empty() ? nullptr : text_newstr(c.c_str());
}

}  // namespace

HTEXT opendlg_owner(HTEXT request) {
    if (!request) return nullptr;
    HTEXT t = rec_gethtext(request, OPENDLG_OWNER_TEXT);
    if (!t) t = static_cast<HTEXT>(rec_getptr(request, OPENDLG_OWNER_TEXT));
    return t && text_islive(t) ? t : nullptr;
}

FILERPROC filer_set_dialog(FILERPROC proc) {
    FILERPROC old = g_standin;
    g_standin = proc;
    return old;
}

int opendlg_platform(HTEXT request) {
    if (!request) return 0;
    const uint32_t kind = uint32_t(rec_getint(request, OPENDLG_KIND));
    if (kind != OPENDLG_CHOSEN && kind != OPENDLG_OPEN) return 0;
    const bool save = kind == OPENDLG_CHOSEN && rec_getint(request, OPENDLG_SAVE);
    HTEXT work = text_new();
    if (!work) return 0;
    std::string start;
    if (save) {
        start = field(request, OPENDLG_PROPOSED);
        if (const char* ext = rec_gettext(request, kExt); !start.empty() && ext && *ext) {
            HTEXT named = text_newstr(start.c_str());
            if (named) {
                mac_panel_name(named, ext);
                start = first_line(named);
                text_free(named);
            }
        }
    } else if (const char* n = owner_name(request)) {
        start = n;
    } else {
        start = field(request, OPENDLG_PROPOSED);
    }
    // Without a proposed path the save panel starts on the owner text's own name (an untitled
    // text's too), else in the document folder: a panel without a folder starts where nothing
    // can be saved.
    if (save && start.empty())
        if (HTEXT o = owner_text(request))
            if (const char* n = tobj_getstr(o, TP_NAME); n && *n) start = n;
    if (save && start.empty()) start = join(doc_folder(), "");
    if (!start.empty()) tobj_setstr(work, TP_NAME, start.c_str());
    const std::string title = field(request, OPENDLG_TITLE);
    const char* head = title.empty() ? nullptr : title.c_str();
    HTEXT chosen = save ? mac_save_panel(work, head) : mac_open_panel(work, head);
    text_free(work);
    if (!chosen) return 0;
    const std::string path = first_line(chosen);
    text_free(chosen);
    if (path.empty()) return 0;
    rec_settext(request, OPENDLG_CHOSEN, path.c_str());
    if (kind == OPENDLG_OPEN) app_open_file(path.c_str(), nullptr);
    return 1;
}

int opendlg_quick_box(HTEXT request) {
    if (!request) return 0;
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    const std::string title = field(request, OPENDLG_TITLE);
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
    dlg_add_okcancel(pane);
    HTEXT typed = text_new();
    if (HVIEW f = view_create(typed, pane, 17039389, 30200, 0)) {
        view_set_info(f, 499758988, 10463312);
        f->historyid = int32_t(HIST_RECENTFILES);  // a path field: completion offers file names
        tobj_setstr(typed, 2239356292, "hed:opbox");
        PANELAYOUT pl = f->pane.layout;
        pl.side = SIDE_TOP;
        pl.width = 50 * (f->advance > 0 ? f->advance : 8);
        view_set_layout(f, &pl);
        view_set_hook(f, filer_openbox_folder_hook, request);
    }
    dlg_add_label(pane, kQuickLine, 30201, SIDE_TOP);
    const int ok = dlg_run(d);
    const std::string name = ok ? first_line(typed) : std::string();
    if (IsWindow(d)) dlg_close(d);
    text_free(typed);
    if (!ok) return 0;
    if (name.empty()) return 1;
    if (path_is_absolute(name.c_str())) {
        app_open_file(name.c_str(), nullptr);
        return 0;
    }
    const std::string joined = join(doc_folder(), name);
    if (file_is_file(joined.c_str())) {
        app_open_file(joined.c_str(), nullptr);
        return 0;
    }
    // Not found: the owner's window looks for it.
    HTEXT owner = owner_text(request);
    if (owner && owner->view && owner->view->hwnd)
        SendMessage(owner->view->hwnd, WM_ASYNCNOTIFY, kSearchIn, reinterpret_cast<intptr_t>(joined.c_str()));
    return 0;
}

int opendlg_confirm_overwrite(HTEXT request) {
    if (!request || uint32_t(rec_getint(request, OPENDLG_KIND)) != OPENDLG_CHOSEN) return 1;
    if (!rec_getint(request, OPENDLG_SAVE) || !rec_getint(request, kAsk)) return 1;
    const std::string c = field(request, OPENDLG_CHOSEN);
    if (c.empty() || !file_is_file(c.c_str())) return 1;
    return msgbox_yesno(kExists, c.c_str()) == IDYES;
}

int filer_open_modal(HTEXT request) {
    if (!request) return 0;
    HWND focus = GetFocus();
    const int64_t keep = focus ? frame_get(focus, kModalVal) : 0;
    FILERWND* fw = filer_open_box(1, request, 0, 0);
    if (!fw) return 0;
    HWND box = fw->frame;
    filer_box_first_load(fw);
    filer_box_start(fw);
    HTEXT cp = filer_base_cfg(fw);
    HTEXT cfg = text_new();
    if (cp && cfg) text_loadfile(cfg, cp, 0x3000);
    if (cfg) cfg_load_winpos(cfg, kPlace, box);
    dlg_show(box);
    frame_set(box, kBoxVal, 0);
    if (focus && IsWindow(focus)) frame_set(focus, kModalVal, keep);
    const uint32_t kind = uint32_t(rec_getint(request, OPENDLG_KIND));
    int result = 0;
    for (;;) {
        int64_t c = dlg_run_once(box);
        if (c == MODAL_CLOSED || c < 0) c = MODAL_CANCEL;
        if (!IsWindow(box) || filer_of(box) != fw) {
            fw = nullptr;
            break;
        }
        if ((c == MODAL_OK || c == MODAL_CANCEL) && filer_is_editing(fw)) {
            HVIEW iv = filer_item_view(fw);
            if (c == MODAL_OK && iv && !iv->readonly) {
                SendMessage(iv->hwnd, WM_DOCOMMAND, kEditOk, 0);
            } else if (filer_save_on_close(fw, 0)) {
                filer_show_list(fw, 0);
            }
            continue;
        }
        if (c == MODAL_OK) {
            if (!filer_confirm_locked(fw)) continue;
            if (!field(request, OPENDLG_CHOSEN).empty() && extless_name(field(request, OPENDLG_CHOSEN))) add_ext(request);
            if (!opendlg_confirm_overwrite(request)) continue;
            result = 1;
            break;
        }
        if (c == MODAL_CANCEL) break;
        if (c == kQuote) {
            quote_to_clipboard(fw);
            result = 1;
            break;
        }
        if (c == kLoad && (kind == FILER_REQ_TRASH || kind == FILER_REQ_ASAVE)) {
            int done = 0;
            if (kind == FILER_REQ_TRASH) done = filer_apply_to_selection(fw, kLoad, nullptr);
            else done = hand_over_item(fw, request);
            if (done) {
                statmsg_printf("%s", kLoaded);
                result = 1;
                break;
            }
            continue;
        }
        PostMessage(box, WM_DOCOMMAND, uint64_t(c), 0);
    }
    if (IsWindow(box)) {
        if (cfg && cp) {
            cfg->modified = 0;
            cfg_save_winpos(cfg, kPlace, box);
            if (cfg->modified) text_saveas(cfg, text_cstr(cp));
        }
        dlg_close(box);
    }
    text_free(cfg);
    text_free(cp);
    return result;
}

int filer_open_dialog(HTEXT request) {
    if (!request) return 0;
    uint32_t kind = uint32_t(rec_getint(request, OPENDLG_KIND));
    int r = 0;
    if (standin(request, kind == kFolder, &r)) return r;
    uint32_t style = cfg_prefs.ofn & 7;
    if (rec_getint(request, kAlwaysBox)) return filer_open_modal(request);
    if (rec_has(request, kStyle)) style = uint32_t(rec_getint(request, kStyle)) & 7;
    switch (kind) {
    case kStyle2: style = 2; break;
    case kStyle0: style = 0; break;
    case kStyle1: style = 1; break;
    case kNoTree:
        style = 1;
        rec_setint(request, kNoTree, 1);
        break;
    default: break;
    }
    if (kind == kStyle2 || kind == kStyle0 || kind == kStyle1 || kind == kNoTree) {
        kind = OPENDLG_OPEN;
        rec_setint(request, OPENDLG_KIND, int32_t(kind));
    }
    if (kind == OPENDLG_CHOSEN) return style == 0 ? opendlg_platform(request) : filer_open_modal(request);
    if (kind == OPENDLG_OPEN || kind == kInFiler) {
        if (style == 6 && !opendlg_quick_box(request)) return 1;
        if (kind == kInFiler || style == 5 || style == 6) return open_in_filer(request);
        if (style == 2) return opendlg_quick_box(request) ? filer_open_modal(request) : 1;
        return style == 0 ? opendlg_platform(request) : filer_open_modal(request);
    }
    if (kind == kFolder) {
        HTEXT path = text_newstr(field(request, kGoto).c_str());
        if (!path) return 0;
        const int ok = mac_folder_panel(path);
        const std::string chosen = ok ? first_line(path) : std::string();
        text_free(path);
        if (chosen.empty()) return 0;
        rec_settext(request, OPENDLG_CHOSEN, chosen.c_str());
        return 1;
    }
    return filer_open_modal(request);
}

int filer_open_command(HVIEW v, uint32_t kind) {
    const char* title = kTitleClose;
    switch (kind) {
    case OPENDLG_OPEN:
    case kStyle2:
    case kStyle0:
    case kStyle1:
    case kInFiler:
    case kNoTree: title = kTitleOpen; break;
    case kViewOnly: title = kTitleView; break;
    default: break;
    }
    HTEXT request = new_request(kind, title);
    if (!request) return 0;
    HTEXT owner = v ? v->text : nullptr;
    if (owner) rec_sethtext(request, OPENDLG_OWNER_TEXT, owner);
    rec_setptr(request, OPENDLG_OWNER_WINDOW, v && v->hwnd ? win_get_toplevel(v->hwnd) : nullptr);
    const int r = filer_open_dialog(request);
    text_free(request);
    return r;
}

HWND filer_open_text_box(HTEXT text, uint32_t kind) {
    HTEXT request = new_request(kind, kTitleText);
    if (!request) return nullptr;
    if (text && text_islive(text) && text->filename) rec_settext(request, OPENDLG_PROPOSED, text->filename);
    // The box outlives this call: the request goes with the box's frame.
    FILERWND* fw = filer_open_box(1, request, 0, 0);
    if (!fw) {
        text_free(request);
        return nullptr;
    }
    fw->state |= FWS_MODELESS;
    fw->ownreq = request;
    filer_box_first_load(fw);
    filer_box_start(fw);
    dlg_show(fw->frame);
    return fw->frame;
}

void filer_open_at(HTEXT text) {
    std::string folder;
    if (text && text_islive(text) && text->filename) folder = folder_part(text->filename);
    if (folder.empty()) folder = doc_folder();
    if (!text || !text_islive(text)) {
        app_open_in_kind(folder.c_str(), nullptr, FILER_KIND_FILES);
        return;
    }
    HTEXT word = nullptr;
    if (HVIEW v = text->view; v && sel_mode(v) && sel_end(v) > sel_start(v)) word = text_sel_text(text);
    if (!word) word = reinterpret_cast<HTEXT>(text_getwordx(text, 128));
    HTEXT args = word && text_len(word) ? text_newf("-%id.es (\"%es\")", 350116u, text_cstr(word)) : text_newf("-%id.es", 350116u);
    text_free(word);
    app_open_in_kind(folder.c_str(), args ? text_cstr(args) : nullptr, FILER_KIND_FILES);
    text_free(args);
}

HTEXT prompt_save_as(HTEXT text) {
    HTEXT request = new_request(OPENDLG_CHOSEN, kTitleSaveAs);
    if (!request) return nullptr;
    rec_setint(request, OPENDLG_SAVE, 1);
    rec_setptr(request, OPENDLG_OWNER_WINDOW, owner_window(text));
    if (text && text_islive(text) && text->filename) {
        if (text->mailmode) {
            // A mail item: its title names the file.
            std::string name = field(text, OPENDLG_TITLE);
            for (char& c : name)
                if (c == ':' || c == '\\' || c == '/' || c == '"') c = ' ';
            if (extless_name(name)) name += ".txt";
            rec_settext(request, OPENDLG_PROPOSED, name.c_str());
        } else {
            rec_sethtext(request, OPENDLG_OWNER_TEXT, text);
            rec_settext(request, OPENDLG_PROPOSED, text->filename);
        }
    }
    return chosen_of(request, filer_open_dialog(request));
}

HTEXT prompt_save_as_ex(HTEXT options) {
    const char* title = options ? rec_gettext(options, OPENDLG_TITLE) : nullptr;
    HTEXT request = new_request(OPENDLG_CHOSEN, title && *title ? title : kTitleSaveAs);
    if (!request) return nullptr;
    rec_setint(request, OPENDLG_SAVE, 1);
    rec_setint(request, kAsk, options && rec_has(options, kAsk) ? rec_getint(options, kAsk) : 1);
    if (options) {
        for (uint32_t k : {uint32_t(OPENDLG_OWNER_TEXT), uint32_t(OPENDLG_OWNER_WINDOW), uint32_t(OPENDLG_PROPOSED),
                           uint32_t(kExt), uint32_t(kCaller)})
            if (rec_has(options, k)) rec_copy(request, k, options);
    }
    // A proposed bare name starts in the owner text's folder.
    if (const char* n = owner_name(request); n && rec_has(request, OPENDLG_PROPOSED)) {
        const std::string p = field(request, OPENDLG_PROPOSED);
        if (!p.empty() && !path_is_absolute(p.c_str())) rec_settext(request, OPENDLG_PROPOSED, join(folder_part(n), p).c_str());
    }
    return chosen_of(request, filer_open_dialog(request));
}

HTEXT prompt_file_name(HTEXT text) {
    HTEXT request = new_request(OPENDLG_CHOSEN, kTitleName);
    if (!request) return nullptr;
    if (text && text_islive(text)) rec_sethtext(request, OPENDLG_OWNER_TEXT, text);
    return chosen_of(request, filer_open_dialog(request));
}

HTEXT prompt_attach_file(HTEXT text) {
    HTEXT request = new_request(OPENDLG_CHOSEN, kTitleAttach);
    if (!request) return nullptr;
    rec_setint(request, kBinary, 1);
    HTEXT cond = search_get_cond();
    const std::string last = field(cond, kAttachKey);
    if (!last.empty()) rec_settext(request, OPENDLG_PROPOSED, last.c_str());
    else if (text && text_islive(text) && text->kind != 2) rec_sethtext(request, OPENDLG_OWNER_TEXT, text);
    HTEXT chosen = chosen_of(request, filer_open_dialog(request));
    if (chosen && cond) rec_settext(cond, kAttachKey, first_line(chosen).c_str());
    return chosen;
}

HTEXT prompt_folder_name(HTEXT options) {
    const char* title = options ? rec_gettext(options, OPENDLG_TITLE) : nullptr;
    HTEXT request = new_request(kFolder, title && *title ? title : kTitleFolder);
    if (!request) return nullptr;
    if (options)
        for (uint32_t k : {uint32_t(kFolder), uint32_t(kGoto), uint32_t(kAlwaysBox)})
            if (rec_has(options, k)) rec_copy(request, k, options);
    if (field(request, kFolder).empty()) rec_settext(request, kFolder, "/");
    return chosen_of(request, filer_open_dialog(request));
}
