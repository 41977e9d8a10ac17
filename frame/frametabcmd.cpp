#include "frame/frametabcmd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/textid.h"
#include "text/path.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "edit/viewinfo.h"
#include "frame/app.h"
#include "frame/apptarget.h"
#include "frame/board.h"
#include "frame/editframe.h"
#include "frame/framelist.h"
#include "frame/framelookup.h"
#include "frame/frameopen.h"
#include "frame/framequery.h"
#include "frame/framequit.h"
#include "frame/explorer.h"
#include "frame/filerec.h"
#include "frame/frameauto.h"
#include "frame/framecmd.h"
#include "frame/indexsearch.h"
#include "frame/mailroads.h"
#include "frame/toolbar.h"
#include "frame/framewnd.h"
#include "frame/sidepane.h"
#include "frame/tabview.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "markup/htmlroads.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/textstyle.h"
#include "settings/printset.h"
#include "settings/cfgsys.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/tobj.h"
#include "text/tobjprop.h"
#include "text/tobjprot.h"
#include "text/textadd.h"
#include "text/undo.h"
#include "ui/framecmd.h"
#include "ui/framelayout.h"
#include "ui/framerec.h"
#include "ui/msgbox.h"
#include "ui/tab.h"
#include "ui/tabbar.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewpane.h"

const char FRAME_ASK_QUIT[] = "\x83G\x83\x66\x83\x42\x83^\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

namespace {

enum : uint32_t {
    kActivateTab = 27595204,
    kValKind = 432596320,
    kEditorKind = 309495726,
    kMoveToNewFrame = 891985,
    kCloseKeep = 202279986,
    kCloseFrame = 5618849,
    kSave = 888557,
    kCompanionTask = 1154289340,
    kFocusList = 388159180,
    kSearchNext = 1157325524,
    kSearchWord = 34738324,
    kSearchBoxA = 1154272596,
    kSearchBoxB = 1162407910,
    kWorking = 32847788,
    kShowCmd = 897395,
    kFreezeEnd = 32306248,
    kOtherPane = 821922604,
    kNewFrameText = 22831065,
    kTextFrom = 12017219,
    kJumpBack = 94727,
    kWholeFile = 1097510018,
    kNote = 856000876,
    kFilerClose = 934118040,
    kFilerView = 934118572,
    kFocusTabs = 1411322716,
    kCloseByList = 1411322717,
    kHeader = 491305219,
    kFocusSide = 716099,
    kTakeNumber = 5617632,
    kTimerHistory = 10463312,
    kOpenDocument = 1098317,
    kBoardMode = 4061020,
    kAttach = 618665,
    kSplit = 22873307,
    kOtherView = 916762,
    kSplitPos = 1091010822,
    kAttachAfter = 1985670,
    kRelayout = 899069,
    kBrowse = 846328,
    kPdfPreview = 751918,
    kPreviewSetup = 20905999,
    kPreview = 998130694,
    kPreviewDone = 4111,
    kTitleEvent = 34038581,
    kBoardOn = 25771153,
    kBoardOff = 309495726,
    kHtmlHeader = 17736644,
};

enum : int { ID_GAP = 30197, ID_DIVIDER = 30198, ID_COMPANION = 30199, ID_SIDELIST = 30202, ID_MAILBODY = 30223 };
constexpr uint32_t kDividerStyle = 24;

// "終了しますか?"
const char kAskEnd[] = "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9?";
// "修正テキストを破棄しますか？"
const char kAskDiscard[] = "\x8F\x43\x90\xB3\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xF0\x94\x6A\x8A\xFC\x82\xB5\x82\xDC\x82"
                           "\xB7\x82\xA9\x81\x48";
// "修正テキストを保存しますか？"
const char kAskSave[] = "\x8F\x43\x90\xB3\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xF0\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82"
                        "\xB7\x82\xA9\x81\x48";
// "テキストヘッダを作成しますか？"
const char kAskHeader[] = "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x77\x83\x62\x83\x5F\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82"
                          "\xDC\x82\xB7\x82\xA9\x81\x48";

// Set while a tab is closed to be opened again as a whole file: its frame must not go.
bool g_moving_tab = false;

HVIEW view_of(HWND w) { return w ? view_of_window(w) : nullptr; }

// While set, a tab bar whose last tab goes leaves its frame: what follows decides.
class HoldWindow {
public:
    explicit HoldWindow(bool on) : on_(on), old_(tab_settings.keep_window) {
        if (on_) tab_settings.keep_window = 1;
    }
    ~HoldWindow() {
        if (on_) tab_settings.keep_window = old_;
    }
    HoldWindow(const HoldWindow&) = delete;
    HoldWindow& operator=(const HoldWindow&) = delete;

private:
    bool on_;
    uint8_t old_;
};

int last_tab_option() { return cfg_sys_int(FTC_LAST_TAB_KEY) & 3; }

// The frame lost its last tab.
void last_tab_closed(EDITFRAME* f, int option) {
    HWND frame = f->window;
    bool close = option == LASTTAB_CLOSE || !(f->flags & EF_DOCUMENT);
    if (option == LASTTAB_ASK || option == LASTTAB_ASK2) close = msgbox_yesno("%s", kAskEnd) == 6;
    if (close) PostMessage(frame, WM_CLOSE, 0, 0);
    else app_open_file(nullptr, nullptr);
}

int close_current_tab(EDITFRAME* f, int discard, int64_t arg) {
    HWND frame = f->window;
    const int done = arg == FTC_CLOSE_ASKED ? 2 : 1;
    HWND tb = GetDlgItem(frame_active_pane(frame, 0), ID_TABPANE);
    if (!tb) {
        PostMessage(frame, WM_CLOSE, 0, 0);
        return done;
    }
    HWND next = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 1));
    HWND cur = reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, TB_CURRENT, 0));
    if (!cur) return done;
    if (FRAMEINFO* pr = win_get_panerec(cur); pr && (pr->flags3 & FI3_LOCKED)) return 1;
    frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
    HVIEW v = tab_view(cur);
    HTEXT t = v ? v->text : nullptr;
    // A text another tab still shows is closed here without a question.
    const bool shared = t && frame_doc_shown_elsewhere(f, cur);
    if (shared) t->b32 |= TEXT_ASKED;
    const int option = last_tab_option();
    // The frame stays while what follows its last tab is decided; a question runs a modal loop
    // in which the closed tab goes.
    HoldWindow hold(option != LASTTAB_CLOSE && (f->flags & EF_DOCUMENT) && !g_moving_tab);
    const bool closed = frame_close_tab(f, frame, cur, discard ? FCLOSE_DISCARD : 0) != 0;
    // The mark must not hide the tabs that still show the text from the count below.
    if (shared) t->b32 &= ~uint64_t(TEXT_ASKED);
    if (!closed) return 1;
    if (frame_find(frame) != f) return done;  // the question's modal loop closed the frame
    if (next && next != cur) SendMessage(tb, WM_DOCOMMAND, kActivateTab, GetWindowLong(next, GWL_ID));
    SetWindowLong(cur, GWL_ID, 0);
    PostMessage(cur, WM_CLOSE, 0, 0);
    SendMessage(tb, WM_DOCOMMAND, TABOP_REBUILD, 0);
    const int64_t left = frame_tabs_walk(f, WALK_COUNT_UNASKED, cur, 0).result +
                         frame_tabs_walk(f, WALK_COUNT_TOOLS, cur, 0).result;
    if (left == 0 && !g_moving_tab) last_tab_closed(f, option);
    return done;
}

// ---- Quitting ----

bool is_editor(HWND w) { return SendMessage(w, WM_GETVAL, kValKind, 0) == kEditorKind; }

void quit(HWND frame, uint32_t cmd) {
    if (app_any_modified()) {
        if (cmd == FTC_QUIT_SAVE) {
            const int r = msgbox(1, "%s", kAskSave);
            if (r == 6) {
                PostMessage(frame, WM_DOCOMMAND, FCHAIN_SAVE, 0);
                SetTimer(frame, 107, 1500);
                return;
            }
            if (r != 7) return;
        } else if (msgbox_yesno("%s", kAskDiscard) != 6) {
            return;
        }
    }
    if (msgbox_yesno("%s", FRAME_ASK_QUIT) == 6) PostMessage(frame, WM_DOCOMMAND, FTC_QUIT_NOW, 0);
}

// Every editor frame closes without questions, each writing its session file first so that the
// next start brings its tabs back.
void quit_now(HWND frame) {
    std::vector<HWND> frames;
    for (HWND w = app_first_window(); w; w = app_next_window(w))
        if (w == frame || is_editor(w)) frames.push_back(w);
    for (HWND w : frames) {
        if (!IsWindow(w)) continue;
        if (EDITFRAME* f = frame_find(w)) {
            frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
            frame_close_session(f, 0);
        }
        PostMessage(w, WM_CLOSE, 0, FCM_SILENT);
    }
}

void close_all_keep_current(EDITFRAME* f) {
    HWND frame = f->window;
    frames_clear_close_flag();
    f->flags |= EF_CLOSE_REQUESTED;
    if (frame_is_tabbed(f)) {
        SendMessage(frame, WM_DOCOMMAND, kMoveToNewFrame, kCloseKeep);
        PostMessage(frame, WM_DOCOMMAND, kCloseFrame, 0);
    }
    for (HWND w = app_first_window(); w; w = app_next_window(w)) {
        if (w == frame || SendMessage(w, WM_GETVAL, FRAME_CLEAR_CLOSE, 0) != 1) continue;
        PostMessage(w, WM_ASYNCNOTIFY, FCHAIN_CLOSE, 0);
        break;
    }
}

// ---- Inside a tab ----

HWND cur_tab(EDITFRAME* f) { return frame_viewwnd(f); }

void focus_view(HVIEW v) {
    if (v && v->hwnd) SetFocus(v->hwnd);
}

void focus_side(EDITFRAME* f, HVIEW v, int64_t arg) {
    HWND tab = cur_tab(f);
    HVIEW pane = tab ? view_of(GetDlgItem(tab, ID_SIDELIST)) : nullptr;
    if (pane) {
        if (arg == 1) focus_view(v);
        else if (arg == 2) focus_view(pane);
        else focus_view(win_focus_view() == v ? pane : v);
        return;
    }
    frame_outline_pane(f, v, SP_OUTLINE, 0);
    tab = cur_tab(f);
    pane = tab ? view_of(GetDlgItem(tab, ID_SIDELIST)) : nullptr;
    focus_view(arg == 1 || !pane ? v : pane);
}

void jump_back(EDITFRAME* f, HVIEW v) {
    if (f->back_count <= 0 || !v->text) return;
    f->back_count--;
    const int64_t at = int64_t(f->back_stack[f->back_count]);
    text_setcur(v->text, std::clamp<int64_t>(at, 0, text_len(v->text)));
    caret_sync(v);
    frame_update_jump_menu(f, nullptr);
}

// The tab's two views stand one above the other: the divider marks a draggable split of the
// tab at its split position, the main view fills the upper part, the gap ends the split
// region and the second view fills the rest. The layout takes the children in that order.
void split_tab(EDITFRAME* f, HWND tab) {
    HVIEW mv = view_of(GetDlgItem(tab, ID_MAINVIEW));
    if (!mv || !mv->text) return;
    if (HWND second = GetDlgItem(tab, ID_SECONDVIEW)) {
        DestroyWindow(second);
        for (int id : {ID_DIVIDER, ID_GAP})
            if (HWND w = GetDlgItem(tab, id)) DestroyWindow(w);
        focus_view(mv);
    } else {
        const int64_t cur = text_getcur(mv->text);
        if (HVIEW div = view_create(nullptr, tab, kDividerStyle, ID_DIVIDER, 0)) {
            PANELAYOUT pl{};
            pl.marker = int32_t(SIDE_TOP);
            view_set_layout(div, &pl);
            view_set_info(div, kSplitPos, 50);
            div->nofocus = 1;
            frame_cmd(mv->hwnd, kAttachAfter, reinterpret_cast<intptr_t>(div->hwnd));
        }
        if (HVIEW gap = view_create(nullptr, tab, kDividerStyle, ID_GAP, PLM_END)) {
            PANELAYOUT pl{};
            pl.marker = int32_t(SIDE_TOP);
            pl.height = PLM_END;
            view_set_layout(gap, &pl);
            gap->nofocus = 1;
        }
        if (HVIEW sv = frame_new_view(mv->text, tab, f, 1)) {
            focus_view(sv);
            TABVIEWDATA* md = tabview_get_data(mv);
            TABVIEWDATA* sd = tabview_get_data(sv);
            if (md && sd) sd->pane_percent = md->pane_percent;
            frame_view_opened(sv);
            text_setcur(mv->text, std::clamp<int64_t>(cur, 0, text_len(mv->text)));
            caret_sync(sv);
            view_apply_settings(sv, 0);
        }
    }
    frame_cmd(tab, kRelayout, 0);
    SendMessage(mv->hwnd, WM_VIEWOP, kSplit, 0);
    frame_outline_refresh(f);
}

// The other of a split tab's two views takes the focus; an unsplit tab is split.
void focus_other_view(EDITFRAME* f) {
    HWND tab = cur_tab(f);
    HVIEW mv = tab ? view_of(GetDlgItem(tab, ID_MAINVIEW)) : nullptr;
    HVIEW sv = tab ? view_of(GetDlgItem(tab, ID_SECONDVIEW)) : nullptr;
    if (!sv) {
        PostMessage(f->window, WM_DOCOMMAND, kSplit, 0);
        return;
    }
    focus_view(win_focus_view() == mv ? sv : mv);
}

// ---- Browse mode, previews, board mode, mail and HTML texts ----

// Browse mode on (argument 1), or toggled on the view and copied to the tab's companion view;
// without a companion the view toggles it itself.
int browse_mode(EDITFRAME* f, HVIEW v, int64_t arg) {
    if (arg == 1) {
        if (!view_get_info(v, VI_READ)) vcmd_send(v, kBrowse);
        return 1;
    }
    HWND tab = cur_tab(f);
    HVIEW comp = tab ? view_of(GetDlgItem(tab, ID_COMPANION)) : nullptr;
    if (!comp || comp == v) return 0;
    vcmd_send(v, kBrowse);
    view_set_info(comp, VI_READ, view_get_info(v, VI_READ));
    return 1;
}

// The next preview the view shows is of the PDF kind.
void pdf_request(HVIEW v, bool on) {
    v->pdfout = on ? 1 : 0;
    v->pdfpreview = on ? 1 : 0;
}

// The print preview (998130694 on or off), the PDF preview (751918) and the preview that
// opens the print settings after it (20905999).
void previews(EDITFRAME* f, HVIEW v, uint32_t cmd) {
    HTEXT t = v->text;
    if (cmd == kPreviewSetup && t && t->dockind == 9) {
        print_page_setup(v);
        return;
    }
    bool shown = view_in_preview(v) != 0;
    if (cmd == kPreview && !shown && v->pdfout) pdf_request(v, false);
    if (cmd == kPdfPreview) {
        if (!(shown && v->pdfpreview)) {
            if (shown) vcmd_send(v, kPreview);
            pdf_request(v, true);
            view_apply_settings(v, 0);
        }
        cmd = kPreview;
    } else if (cmd == kPreviewSetup && !shown) {
        pdf_request(v, true);
        view_apply_settings(v, 0);
    }
    shown = view_in_preview(v) != 0;
    if (cmd == kPreview || !shown) {
        view_lock_redraw(v, VLR_BEGIN);
        vcmd_send(v, kPreview);
        frame_toolbar_update(f, nullptr, 0);
        view_lock_redraw(v, VLR_END);
        focus_view(v);
    }
    if (cmd == kPreviewSetup) vcmd_send(v, kPreviewDone);
    vcmd_send_event(v, kTitleEvent, 0);
}

void board_on(EDITFRAME* f, HVIEW v) {
    if (view_get_info(v, kBoardMode)) return;
    const uint32_t keep = f->flags & EF_KEEP_SIZE;
    f->flags |= EF_KEEP_SIZE;
    filerec_state(v, FRS_SAVE, f);
    frame_board_set(f, v, 0);
    f->flags = (f->flags & ~uint32_t(EF_KEEP_SIZE)) | keep;
    PostMessage(f->window, WM_CHILDNOTIFY, kTitleEvent, 0);
}

void board_off(EDITFRAME* f, HVIEW v) {
    if (!view_get_info(v, kBoardMode)) return;
    filerec_state(v, FRS_SAVE, f);
    frame_board_clear(f, v);
    filerec_state(v, FRS_SAVE | FRS_VIEWINDEP, f);
    PostMessage(f->window, WM_CHILDNOTIFY, kTitleEvent, 0);
}

// A mail text is shown anew: the view's state for the file comes back under a freeze that the
// posted command ends.
int show_mail_text(EDITFRAME* f, HVIEW v, int64_t arg) {
    if (!v->text || !v->text->mailmode) return 0;
    view_lock_redraw(v, VLR_BEGIN);
    filerec_state(v, 0, f);
    PostMessage(f->window, WM_DOCOMMAND, kFreezeEnd, 0);
    caret_show(v);
    frame_bars_cmd(f->window, kShowCmd, intptr_t(arg));
    return 1;
}

// An HTML text without a page skeleton gets one; it is the text's starting state, so it leaves
// no undo step and no changed marks. A text that was modified before stays modified.
void html_header(HVIEW v) {
    HTEXT t = v->text;
    if (!t || t->dockind != 1) return;
    const bool modified = t->modified;
    if (!text_road_or(0, html_roads.header_make, t)) return;
    text_gotoend(t);
    text_addnl(t);
    undo_clear(t);
    text_linetab_unmark(t);
    if (!modified) t->modified = 0;
    style_view_reset(v);
    view_apply_settings(v, 0);
}

// The text becomes a work text with its text type compiled anew.
void make_work_text(HVIEW v) {
    HTEXT t = v->text;
    if (!t || tobj_propgetint(t, TP_WORK)) return;
    tobj_propsetint(t, TP_WORK, 1);
    style_reapply(t);
    view_apply_settings(v, 0);
}

// The view's text in the other split pane of a document frame.
void show_in_other_pane(EDITFRAME* f, HVIEW v) {
    HWND frame = f->window;
    FRAMEINFO* fi = win_get_framerec(frame);
    if (!fi || !v->text) return;
    int pane = 1;
    if (fi->split_mode == 0) SendMessage(frame, WM_DOCOMMAND, kOpenDocument, 0);
    else pane = fi->active_pane == 0 ? 1 : 0;
    HWND target = pane == 0 ? frame : frame_split_pane(frame, ID_SPLIT0 + pane);
    if (!target) return;
    frame_focus_pane0(target);
    frame_show_text(v->text, frame, 0, nullptr);
    frame_cmd(frame, 899069, 0);
}

void new_frame_text(EDITFRAME* f, HVIEW v, int64_t arg) {
    if (arg == 1) {
        if (!(f->flags & EF_DOCUMENT)) return;
        HWND tb = GetDlgItem(frame_active_pane(f->window, 0), ID_TABPANE);
        HWND tab = tb ? reinterpret_cast<HWND>(SendMessage(tb, WM_DOCOMMAND, kTextFrom, 0)) : nullptr;
        HVIEW tv = tab && IsWindow(tab) ? tab_view(tab) : nullptr;
        if (tv && tv->text) frame_show_text(tv->text, nullptr, 0, nullptr);
        return;
    }
    if (v->text) frame_show_text(v->text, nullptr, view_get_info(v, kBoardMode) ? 1024 : 0, nullptr);
}

// The search box of the toolbar takes the focus; without one the search command runs.
void focus_search_box(EDITFRAME* f) {
    HWND bar = GetDlgItem(f->window, 30006);
    HVIEW tv = view_of(bar);
    HTEXT t = tv ? tv->text : nullptr;
    if (t) {
        const int64_t len = text_len(t);
        for (int64_t at = 0; at < len;) {
            text_setcur(t, at);
            const char* p = text_cstr(t) + at;
            const char* e = static_cast<const char*>(std::memchr(p, '\n', size_t(len - at)));
            const int64_t end = e ? e - text_cstr(t) : len;
            const char* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - at)));
            if (id_oftext(p) == kSearchWord && tab) {
                const uint32_t second = id_ofstr(tab + 1);
                if (second == kSearchBoxA || second == kSearchBoxB) {
                    if (HVIEW box = toolbar_item_view(t)) {
                        SetFocus(box->hwnd);
                        return;
                    }
                    break;
                }
            }
            at = end + 1;
        }
    }
    PostMessage(f->window, WM_DOCOMMAND, kSearchNext, 0);
}

// A lone untitled tab beside the view's own gives the view's text its number and closes.
int take_untitled_number(EDITFRAME* f, HVIEW v) {
    HWND pane = frame_split_pane(f->window, ID_SPLIT0);
    HWND bar = pane ? GetDlgItem(pane, ID_TABBAR) : nullptr;
    HWND own = cur_tab(f);
    std::vector<HWND> others;
    for (HWND t = bar ? GetWindow(bar, GW_CHILD) : nullptr; t; t = GetWindow(t, GW_HWNDNEXT)) {
        const int id = int(GetWindowLong(t, GWL_ID));
        if (id >= 40000 && id <= 49999 && t != own) others.push_back(t);
    }
    if (others.size() != 1 || !v->text) return 1;
    HVIEW ov = view_of(GetDlgItem(others[0], ID_MAINVIEW));
    HTEXT ot = ov ? ov->text : nullptr;
    if (!ot || ot == v->text || ot->modified || ot->untitled <= 0) return 1;
    v->text->untitled = ot->untitled;
    PostMessage(ov->hwnd, WM_VIEWOP, VIEWOP_RUN_COMMAND, FTC_CLOSE_TAB);
    return 1;
}

int reopen_whole(HVIEW v) {
    HTEXT t = v->text;
    if (!t || !t->partwin || t->modified || !t->filename) return 0;
    const std::string name = t->filename;
    g_moving_tab = true;
    if (HWND parent = GetParent(v->hwnd))
        SendMessage(parent, WM_CHILDCMD, FTC_CLOSE_TAB, reinterpret_cast<int64_t>(v->hwnd));
    g_moving_tab = false;
    app_open_file(name.c_str(), nullptr);
    return 1;
}

void open_note(HVIEW v) {
    HTEXT t = v->text;
    if (!t || !t->filename) return;
    HTEXT name = text_newf("%s", t->filename);
    if (!name) return;
    if (path_set_ext(name, ".mem"))
        if (HWND w = frame_open_kind(name, 28)) ShowWindow(w, 1);
    text_free(name);
}

int make_header(HVIEW v) {
    HTEXT t = v->text;
    if (!t || t->textheader) return 0;
    if (t->partwin) return 1;
    if (msgbox_yesno("%s", kAskHeader) != 6) return 1;
    tobj_addheader(t);
    if (tobj_headerver(t)) {
        t->textheader = 1;
        view_apply_settings(v, 0);
    }
    return 1;
}

// The commands the features serve, in the order added.
struct SERVED {
    uint32_t cmd;
    FRAMETABCMDPROC proc;
};
SERVED g_served[64];
int g_nserved = 0;

int served(EDITFRAME* f, HVIEW v, uint32_t cmd, int64_t arg) {
    for (int i = 0; i < g_nserved; i++)
        if (g_served[i].cmd == cmd) return g_served[i].proc(f, v, cmd, arg);
    return 0;
}

// The commands inside the view's command bracket: 1 when taken.
int bracketed(EDITFRAME* f, HVIEW v, uint32_t cmd, int64_t arg) {
    HWND frame = f->window;
    switch (cmd) {
    case FCHAIN_CLOSE:
    case FCHAIN_CLOSE_NOSESSION:
    case FCHAIN_SAVE_CLOSE:
    case FCHAIN_SAVE:
        frames_clear_close_flag();
        PostMessage(frame, WM_ASYNCNOTIFY, cmd, 0);
        return 1;
    case FTC_QUIT_DISCARD:
    case FTC_QUIT_SAVE: quit(frame, cmd); return 1;
    case FTC_QUIT_NOW: quit_now(frame); return 1;
    case 202278583:
        if (frame_is_tabbed(f)) PostMessage(frame, WM_CLOSE, 0, 1);
        else PostMessage(frame, WM_DOCOMMAND, FCHAIN_CLOSE, 0);
        return 1;
    case kCloseKeep: close_all_keep_current(f); return 1;
    case FCM_NO_SESSION: PostMessage(frame, WM_CLOSE, 0, FCM_NO_SESSION); return 1;
    case kCloseFrame:
    case 25710782: PostMessage(frame, WM_CLOSE, 0, 1); return 1;
    case kOtherPane:
        if (f->flags & EF_DOCUMENT) show_in_other_pane(f, v);
        return 1;
    case kSplit:
        if (HWND tab = cur_tab(f)) split_tab(f, tab);
        return 1;
    case kOtherView: focus_other_view(f); return 1;
    case kBrowse: return browse_mode(f, v, arg);
    case kPdfPreview:
    case kPreviewSetup:
    case kPreview: previews(f, v, cmd); return 1;
    case kShowCmd: return show_mail_text(f, v, arg);
    case kBoardOn: board_on(f, v); return 1;
    case kBoardOff: board_off(f, v); return 1;
    case FCMD_RESTORE_AUTOSAVE:
        if (HWND tab = cur_tab(f)) frame_restore_autosave(view_of(GetDlgItem(tab, ID_MAINVIEW)));
        return 1;
    case kHtmlHeader: html_header(v); return 1;
    case TP_WORK: make_work_text(v); return 1;
    case kNewFrameText: new_frame_text(f, v, arg); return 1;
    case SP_FOCUS:
        if (HVIEW pane = outline_find_pane(v)) {
            focus_view(pane);
            return 1;
        }
        [[fallthrough]];
    case SP_CLOSE:
    case SP_OUTLINE_HEADS:
    case SP_LIST_B:
    case SP_LIST_A:
    case SP_OUTLINE_EDIT:
    case SP_OUTLINE_HEADS_FIRST:
    case SP_OUTLINE:
        frame_outline_pane(f, v, cmd, arg == 1 ? SPF_RECREATE : 0);
        if (cmd == SP_OUTLINE_EDIT)
            if (HWND tab = cur_tab(f)) focus_view(view_of(GetDlgItem(tab, ID_SIDELIST)));
        return 1;
    case 111:
    case 735:
    case 4025:
    case 25382:
    case 26489:
    case 1889651: frame_field_focus(cur_tab(f), cmd); return 1;
    case 15775116: tab_explorer_toggle(f, v, 0); return 1;
    case 567904182: index_search_dialog(f, v, nullptr); return 1;
    case kFocusSide: focus_side(f, v, arg); return 1;
    case 388159192:
    case 388159193:
    case 388159194: {
        static constexpr int ids[] = {ID_SIDELIST, ID_COMPANION, ID_MAINVIEW};
        if (HWND tab = cur_tab(f)) focus_view(view_of(GetDlgItem(tab, ids[cmd - 388159192])));
        return 1;
    }
    case kJumpBack: jump_back(f, v); return 1;
    case kFreezeEnd: view_lock_redraw(v, 0); return 1;
    case kWorking:
        if (arg == 0)
            if (HWND tab = cur_tab(f); tab && GetDlgItem(tab, ID_MAILBODY)) caret_sync(v);
        if (arg) f->flags |= EF_NO_EMPTY_TAB;
        else f->flags &= ~EF_NO_EMPTY_TAB;
        return 1;
    case 34316900: focus_search_box(f); return 1;
    case 393161:
    case 715876:
    case 715909:
    case 25759488: vcmd_send(v, cmd); return 1;
    case 32063307:
        vcmd_send(v, cmd);
        if (f->flags & EF_VIEWER) vcmd_send(v, kCompanionTask);
        return 1;
    case kTimerHistory:
        if (arg == 0) KillTimer(v->hwnd, 120);
        return 1;
    case kHeader: return make_header(v);
    case kAttach:
        // A file chosen and attached to a text with a text header: the tab is laid out anew.
        if (v->text && v->text->textheader && text_road_or(0, mail_roads.attach_chosen, v->text)) {
            frame_cmd(f->window, 899069, 0);
            vcmd_main_view(v);
        }
        return 1;
    case kTakeNumber: return take_untitled_number(f, v);
    case kWholeFile: return reopen_whole(v);
    case kNote: open_note(v); return 1;
    case kFilerClose:
        frame_tabs_walk(f, WALK_CLEAR_ASKED, nullptr, 0);
        text_road_or(0, mail_roads.open_command, v, cmd);
        return 1;
    case kFilerView: text_road_or(0, mail_roads.open_command, v, cmd); return 1;
    case kFocusTabs:
        if (f->flags & EF_DOCUMENT)
            if (HWND tb = GetDlgItem(frame, ID_TABPANE)) SendMessage(tb, WM_DOCOMMAND, kFocusList, 0);
        return 1;
    case kCloseByList:
        if (f->flags & EF_DOCUMENT) PostMessage(frame, WM_DOCOMMAND, FTC_CLOSE_TAB, 0);
        return 1;
    default: return served(f, v, cmd, arg);
    }
}

}  // namespace

int frame_tab_cmd_add(uint32_t cmd, FRAMETABCMDPROC proc) {
    if (!proc || g_nserved == int(std::size(g_served))) return 0;
    for (int i = 0; i < g_nserved; i++)
        if (g_served[i].cmd == cmd) return 0;
    g_served[g_nserved++] = {cmd, proc};
    return 1;
}

int frame_view_cmd(EDITFRAME* frame, HVIEW view, uint32_t cmd, int64_t arg) {
    if (!frame || !frame->window || !view) return 0;
    if (cmd == FTC_CLOSE_TAB || cmd == FTC_CLOSE_TAB_DISCARD)
        return close_current_tab(frame, cmd == FTC_CLOSE_TAB_DISCARD, arg);
    // The split works on the tab's main view, whichever of the two has the focus.
    if (cmd == kSplit)
        if (HWND tab = frame_viewwnd(frame))
            if (HVIEW mv = view_of(GetDlgItem(tab, ID_MAINVIEW))) view = mv;
    HWND vw = view->hwnd;
    vcmd_begin(view);
    const int r = bracketed(frame, view, cmd, arg);
    // A question's modal loop may close the view's tab: the bracket ends only on a view that
    // is still there.
    if (vw && IsWindow(vw) && view_of_window(vw) == view) vcmd_end(view, r ? int32_t(cmd) : 0);
    return r;
}
