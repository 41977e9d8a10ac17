#include "ui/propsettings.h"

#include "frame/progroads.h"
#include "settings/printset.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "base/id.h"
#include "text/textid.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/viewinfo.h"
#include "frame/sidepane.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/synset.h"
#include "markup/textstyle.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgrules.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/winpos.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "ui/propchoice.h"
#include "ui/propdlg.h"
#include "ui/propsethook.h"
#include "ui/propcat.h"
#include "ui/propmaint.h"
#include "ui/proplist.h"
#include "ui/tab.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/redraw.h"
#include "view/view.h"
#include "view/viewapply.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"

namespace {

PSMEMORY g_mem{};

constexpr uint32_t kFrameId = 257044003;
constexpr uint32_t kSide = 27435137, kSideBottom = 147086185, kSideTop = 26476, kSideLeft = 566588;
constexpr uint32_t kCharWidth = 221859702, kWidth = 171120, kIndexCmd = 25762321;
constexpr uint32_t kPlacement = 1094323700, kProgSettings = 770380;
constexpr char kAuthorSystem[] = "system";
constexpr uint32_t kTabStyle = 21233713, kIndexStyle = 23330819, kListStyle = 23330865;
constexpr uint32_t kMsgsel = 818324400, kEdited = 2239214924u;
constexpr int32_t kDefaultItem = 39056984;

// Loop values of the buttons and the style commands.
enum : uint32_t {
    L_OP = 556,
    L_SW = 707,
    L_LAP = 15604,
    L_KIND = 525388,
    L_LIST = 572240,
    L_FILTER = 378499590,
};

constexpr char kBasicTitle[] = "\x8A\xEE\x96{\x90\xDD\x92\xE8";  // 基本設定
constexpr char kOkRow[] = "OK(b)\t   OK   \nCANCEL\t\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n";  // キャンセル
// "KIND 目次(&Z) :", "SW 表示切替(&Y)" and "FILTER 絞り込み(&9)..." with their guides
constexpr char kListRow[] =
    "KIND\t\x96\xDA\x8E\x9F(&Z) :\t\x90\xDD\x92\xE8\x8D\x80\x96\xDA\x82\xCC\x96\xDA\x8E\x9F\x82\xD6\x88\xDA\x93\xAE\n"
    "SW\t\x95\\\x8E\xA6\x90\xD8\x91\xD6(&Y)\t\x90\xDD\x92\xE8\x83J\x83" "e\x83S\x83\x8A\x8F\x87\x81^\x83\x81\x83j\x83"
    "\x85\x81[\x83J\x83" "e\x83S\x83\x8A\x8F\x87\x82\xCC\x95\\\x8E\xA6\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6\n"
    "--\nFILTER\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&9)...\t\x8D\x80\x96\xDA\x96\xBC\x82\xE2\x93\xE0\x97" "e\x82\xC5\x88\xEA"
    "\x97\x97\x82\xCC\x8Di\x82\xE8\x8D\x9E\x82\xDD/\x89\xF0\x8F\x9C\x82\xF0\x82\xA8\x82\xB1\x82\xC8\x82\xA2\x82\xDC"
    "\x82\xB7\n";
// The eleven clear-style commands.
constexpr char kClearMenu[] =
    "CLHA0\t\x8C\xA9\x8Fo\x82\xB5" "1~6\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&0)\n"
    "CLHAA\t\x8C\xA9\x8Fo\x82\xB5" "1~6\x82\xCC\x8Ew\x92\xE8\x82\xF0\x83N\x83\x8A\x83" "A(&A)\n"
    "CLPA0\t\x92i\x97\x8E" "1~6\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&0)\n"
    "CLPAA\t\x92i\x97\x8E" "1~6\x82\xCC\x8Ew\x92\xE8\x82\xF0\x83N\x83\x8A\x83" "A(&A)\n"
    "CLCH0\t\x95\xB6\x8E\x9A" "1~6\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&0)\n"
    "CLCHA\t\x95\xB6\x8E\x9A" "1~6\x82\xCC\x8Ew\x92\xE8\x82\xF0\x83N\x83\x8A\x83" "A(&A)\n"
    "CLTEXT\t\x8A\xEE\x96{\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&1)\n"
    "CLTAB\t\x95\\\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&2)\n"
    "CLDEF\t\x92\xE8\x8B`\x83\x8A\x83X\x83g\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&3)\n"
    "CLARC\t\x89\xD3\x8F\xF0\x8F\x91\x82\xAB\x83\x8A\x83X\x83g\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0"
    "\x83N\x83\x8A\x83" "A(&4)\n"
    "CLLINK\t\x83\x8A\x83\x93\x83N\x82\xCC\x95\\\x8E\xA6\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x83N\x83\x8A\x83" "A(&L)\n";
constexpr uint32_t kClearOnTextType[] = {5609125, 5619493, 5602897};  // CLHAA, CLPAA, CLCHA

constexpr char kOpen[] = "\x81u", kClose[] = "\x81v", kSlash[] = "\x81^";  // 「 」 ／
constexpr char kStandard[] = "[\x95W\x8F\x80]";                             // [標準]
constexpr char kEnvPart[] = "\x81^\x8A\xC2\x8B\xAB\x90\xDD\x92\xE8";          // ／環境設定
constexpr char kPageLayoutEnd[] = " - PDF\x8Fo\x97\xCD\x81^\x88\xF3\x8D\xFC\x90\xDD\x92\xE8";  // - PDF出力／印刷設定
constexpr char kSettingsEnd[] = " - \x90\xDD\x92\xE8";                      // - 設定
constexpr char kPrefsEnd[] = " (Preferences)";
constexpr char kListTitle[] = "\x90\xDD\x92\xE8";                             // 設定
constexpr char kMenuOrder[] = "\x81^\x83\x81\x83j\x83\x85\x81[\x8F\x87";      // ／メニュー順
constexpr char kCategoryOrder[] = "\x81^\x83J\x83" "e\x83S\x83\x8A\x8F\x87";  // ／カテゴリ順

// The frame's title as it stands: dlg_set would keep only its first field.
void set_title(HWND frame, const std::string& t) {
    uint16_t* w = code_mbtowdupn(t.data(), int64_t(t.size()));
    SetWindowText(frame, w);
    mem_free(w);
    frame_sync_title(frame);
}


bool has(HTEXT rec, uint32_t key) { return rec && rec_gettext(rec, key) != nullptr; }
int32_t opt(HTEXT rec, uint32_t key) { return rec ? rec_getint(rec, key) : 0; }

std::string name_of(HTEXT set) {
    const char* s = set ? tobj_getstr(set, CFGSET_TITLE) : nullptr;
    return s ? std::string(s, strcspn(s, "\r\n")) : std::string();
}
std::string record_title(HTEXT rec) {
    const char* s = rec ? cfg_rec_title(rec) : nullptr;
    return s ? std::string(s, strcspn(s, "\r\n")) : std::string();
}

RECID id_of(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

// The set of the kind opened for the view with the record the view uses as its current record.
HTEXT open_set(uint32_t kind, HVIEW view) {
    HTEXT set = cfg_set_open_view(kind, view);
    if (!set) return nullptr;
    RECID id{};
    cfg_style_id(view, kind, &id);
    if (HTEXT rec = cfg_rec_get(set, &id, 0)) {
        rec->modified = 0;  // a fresh copy: only the dialog's edits make it one to save
        rec_sethtext(set, PROP_SET_CURRENT, rec);
        text_free(rec);
    }
    return set;
}

// Everything one opening of the dialog holds.
struct DIALOG {
    HVIEW view = nullptr;
    HWND frame = nullptr;
    HWND pane = nullptr;  // list layout
    HTEXT list = nullptr, work = nullptr;
    HTEXT env = nullptr, type = nullptr, style = nullptr, color = nullptr, para = nullptr, print = nullptr;
    bool tabbed = true, basic = false, pagelayout = false;
    std::vector<HWND> pages;
    std::vector<HVIEW> lists;
    HVIEW index = nullptr, current = nullptr;

    HTEXT style_set() const { return pagelayout ? print : style; }
    HTEXT extra_set() const { return pagelayout ? style : nullptr; }
};

HVIEW make_list(HTEXT list, HWND parent, uint32_t style, HTEXT work) {
    HVIEW v = view_create(list, parent, style, PS_ID_LIST, 0);
    if (!v) return nullptr;
    v->kind = int32_t(VIEWKIND_PROPLIST);
    view_set_hook(v, prop_dialog_list_hook, nullptr);
    view_set_hook(v, prop_settings_proc, work);
    return v;
}

// The button row of a page: OK and Cancel, then (outside the basic mode) the set buttons.
void page_buttons(DIALOG& d, HWND page) {
    HVIEW row = dlg_add_okcancel_wide(page);
    if (!row || !row->text) return;
    view_set_info(row, kSide, kSideBottom);
    text_erase(row->text);
    text_rewind(row->text);
    text_addtext(row->text, kOkRow);
    if (!d.basic) cfg_list_menu_extra(row->text, d.style_set());
    text_rewind(row->text);
    dlg_fit_buttons(row);
}

// The list text cut into pages at its level-2 headings: each page ends in an empty line, its
// heading keeps the text before "(&"; the pages get their tabs, rows and list views.
void build_pages(DIALOG& d) {
    const std::string all = text_string(d.list);
    std::vector<std::string> lines;
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = e == std::string::npos ? all.size() : e + 1;
    }
    auto level2 = [](const std::string& s) { return s.size() > 2 && s[0] == '.' && s[1] == '.' && s[2] != '.'; };
    struct RANGE {
        int first, end;  // text lines from 1; end is the empty line after the page
        std::string title;
    };
    std::vector<RANGE> ranges;
    std::string out;
    int n = 0, first = 0;
    std::string title;
    auto close = [&] {
        if (!first) return;
        out += "\n";
        ++n;
        ranges.push_back({first, n, title});
        first = 0;
    };
    for (const std::string& raw : lines) {
        std::string line = raw;
        if (level2(line)) {
            close();
            if (ranges.size() >= PS_PAGES_MAX) break;
            std::string head = line.substr(2);
            title = head;
            if (size_t amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
            if (size_t cut = head.find("(&"); cut != std::string::npos) head.resize(cut);
            line = ".." + head;
            first = n + 1;
        }
        out += line + "\n";
        ++n;
    }
    close();
    text_erase(d.list);
    text_rewind(d.list);
    text_insert(d.list, out.data(), TI_BYTES | uint32_t(out.size()));
    text_rewind(d.list);

    for (const RANGE& r : ranges) {
        HWND page = d.pages.empty() ? d.pane : tab_new(d.frame);
        if (!page) break;
        page_buttons(d, page);
        dlg_set(page, DLG_TITLE, reinterpret_cast<intptr_t>(r.title.c_str()));
        HVIEW v = make_list(d.list, page, kTabStyle, d.work);
        if (v) {
            SetTimer(v->hwnd, PS_TIMER_FOLLOW, 100);
            v->firstentry = r.first;
            v->entrycount = r.end;
            if (HTEXT vs = style_view_settings(v)) rec_setint(vs, 4333, 3);
            view_reload(v);
        }
        d.pages.push_back(page);
        d.lists.push_back(v);
    }
    if (HWND tb = GetDlgItem(d.frame, ID_TABBAR)) tab_op(tb, TABOP_REFRESH);
}

// The list layout: the rows, the index and the list beside it.
void build_list_layout(DIALOG& d) {
    HWND pane = d.pane;
    if (HVIEW ok = dlg_add_okcancel(pane); ok && ok->text) text_gotoend(ok->text);
    if (HVIEW row = dlg_add_okcancel_wide(pane); row && row->text) {
        view_set_info(row, kSide, kSideTop);
        text_erase(row->text);
        text_rewind(row->text);
        text_addtext(row->text, kListRow);
        cfg_list_menu_extra(row->text, d.style);
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    view_create(nullptr, pane, 24, 0, 4);
    d.index = view_create(d.list, pane, kIndexStyle, PS_ID_INDEX, 0);
    if (d.index) {
        cfg_dialog_bg_fix(d.index);
        view_lock_redraw(d.index, VLR_BEGIN);
        view_set_hook(d.index, prop_settings_index_hook, d.work);
    }
    HVIEW v = make_list(d.list, pane, kListStyle, d.work);
    if (v) {
        prop_load(v);
        v->listmode = (v->listmode & ~0x1Cu) | (2u << 2);
        view_layout_reset(v);
        text_rewind(v->text);
        caret_sync(v);
    }
    d.current = v;
    d.lists.push_back(v);
}

// The index is as wide as its content, at most 34 characters.
void fit_index(HVIEW index) {
    if (!index) return;
    const int64_t most = std::max<int64_t>(view_get_info(index, kCharWidth), 1) * 34;
    view_set_info(index, kSide, kSideLeft);
    vcmd_send(index, kIndexCmd);
    SIZE sz{};
    view_fit_content(index, &sz, 0);
    PANELAYOUT pl = index->pane.layout;
    pl.side = SIDE_LEFT;
    pl.width = int32_t(std::min<int64_t>(sz.cx + view_line_height(index) * 2, most));
    view_set_layout(index, &pl);
}

// The frame placement in the "system" program settings.
void placement(HWND frame, bool save) {
    HTEXT cfg = prog_roads.load_cfg ? prog_roads.load_cfg(kProgSettings, kAuthorSystem) : nullptr;
    if (!cfg) return;
    if (save) {
        cfg_save_winpos(cfg, kPlacement, frame);
        if (cfg->modified) text_save(cfg);
    } else {
        cfg_load_winpos(cfg, kPlacement, frame);
    }
    text_free(cfg);
}

// The list of the page on show becomes the current list; its index the last page.
void follow_page(DIALOG& d) {
    if (!d.tabbed) return;
    HWND tb = GetDlgItem(d.frame, ID_TABBAR);
    HWND shown = tb ? reinterpret_cast<HWND>(tab_op(tb, TABOP_FIRST)) : nullptr;
    for (size_t i = 0; i < d.pages.size(); i++)
        if (d.pages[i] == shown) {
            g_mem.page = int32_t(i);
            d.current = d.lists[i];
        }
}

// The style selector of the kind's set: the index and the list to its line.
void jump_to_selector(DIALOG& d, uint32_t which) {
    HVIEW v = d.current;
    if (!v || !v->text) return;
    const uint32_t kind = which == PSR_TAGSW ? CFGKIND_FILE : which == PSR_ENV ? CFGKIND_ENV : CFGKIND_VIEW;
    const std::string all = text_string(v->text);
    for (size_t at = 0; at < all.size();) {
        size_t e = all.find('\n', at);
        const std::string line = all.substr(at, (e == std::string::npos ? all.size() : e) - at);
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t1 != std::string::npos && id_ofstr(line.c_str()) == kMsgsel &&
            id_ofstr(line.substr(t1 + 1, t2 == std::string::npos ? t2 : t2 - t1 - 1).c_str()) == kind) {
            if (d.index && d.index->text) {
                text_setcur(d.index->text, int64_t(at));
                caret_sync(d.index);
            }
            size_t f4 = t2;
            if (f4 != std::string::npos) f4 = line.find('\t', f4 + 1);
            text_setcur(v->text, int64_t(at + (f4 == std::string::npos ? 0 : f4 + 1)));
            view_lock_redraw(v, VLR_BEGIN);
            caret_sync(v);
            view_lock_redraw(v, VLR_END);
            caret_center(v);
            if (kind == CFGKIND_VIEW) {
                SetFocus(v->hwnd);
                prop_edit_item(v, PCMD_SPACE);
            } else if (d.index) {
                SetFocus(d.index->hwnd);
            }
            return;
        }
        at = e == std::string::npos ? all.size() : e + 1;
    }
}

// SW: the other order, the list rebuilt in place.
void switch_order(DIALOG& d) {
    HVIEW v = d.current;
    if (!v) return;
    prop_commit(v);
    HTEXT set = HTEXT(const_cast<void*>(prop_cur_text(v, PROPK_RECORD)));
    rec_setint(d.work, PSW_KIND, int32_t(cfg_set_kind(set && text_islive(set) ? set : nullptr)));
    rec_setint(d.work, PSW_ITEM, prop_cur_int(v, PROPK_ID));
    rec_setint(d.work, PSW_LINE, v->caretdisp);
    rec_setint(d.work, PSW_ORDER, rec_getint(d.work, PSW_ORDER) ? 0 : 1);
    view_text_bulk(d.list, 1);
    text_erase(d.list);
    text_rewind(d.list);
    prop_settings_build_list(d.list, d.work);
    v->listmode &= ~uint32_t(PLF_LOADED);
    prop_load(v);
    view_text_bulk(d.list, 0);
    if (d.index) view_layout_reset(d.index);
    view_layout_reset(v);
    text_rewind(v->text);
    caret_sync(v);
    prop_settings_list_title(d.frame, d.view, d.work);
}

uint32_t list_result(HVIEW v) {
    HTEXT set = v ? HTEXT(const_cast<void*>(prop_cur_text(v, PROPK_RECORD))) : nullptr;
    switch (set && text_islive(set) ? cfg_set_kind(set) : 0) {
    case CFGKIND_FILE: return PSR_TAGSW;
    case CFGKIND_VIEW: return PSR_VIEW_LIST;
    case CFGKIND_COLOR: return PSR_COLOR_LIST;
    case CFGKIND_PRINT: return PSR_PRINT_LIST;
    case CFGKIND_ENV: return PSR_ENV;
    default: return 0;
    }
}

void clear_styles(DIALOG& d) {
    if (!d.current) return;
    SetFocus(d.current->hwnd);
    HTEXT menu = text_newstr(kClearMenu);
    const uint32_t cmd = menu ? uint32_t(menu_popup(menu, d.frame, 0)) : 0;
    text_free(menu);
    if (!cmd) return;
    bool on_type = std::find(std::begin(kClearOnTextType), std::end(kClearOnTextType), cmd) != std::end(kClearOnTextType);
    HTEXT rec = prop_current_record(on_type ? d.type : d.style);
    if (rec) prop_clear_styles(rec, cmd, d.current);
}

// One value of the modal loop; the result it ends with, or 0 to go on.
int act(DIALOG& d, int64_t code) {
    switch (uint32_t(code)) {
    case DLG_CANCEL: return -1;
    case DLG_OK: return 1;
    case L_OP: clear_styles(d); return 0;
    case L_SW:
        if (!d.tabbed) switch_order(d);
        return 0;
    case L_LAP:
        if (d.current) prop_edit_item(d.current, PCMD_LAP);
        return 0;
    case L_KIND:
        if (d.index) SetFocus(d.index->hwnd);
        return 0;
    case L_LIST: return int(list_result(d.current));
    case CFGKIND_VIEW: case PSR_VIEW_LIST: case PSR_TAGSW: case PSR_ENV:
        jump_to_selector(d, uint32_t(code));
        return 0;
    case L_FILTER:
        if (!d.tabbed) cfg_filter_dialog(d.frame);
        return 0;
    default: return 0;
    }
}

// Where the dialog was left: the set kind and item under the caret and its display line.
void remember(DIALOG& d) {
    HVIEW v = d.current;
    if (!v || !v->hwnd || !IsWindow(v->hwnd)) return;
    HTEXT set = HTEXT(const_cast<void*>(prop_cur_text(v, PROPK_RECORD)));
    g_mem.kind = set && text_islive(set) ? cfg_set_kind(set) : 0;
    g_mem.item = uint32_t(prop_cur_int(v, PROPK_ID));
    g_mem.line = v->caretdisp;
    g_mem.bit = 0;
}

bool modified(HTEXT rec) { return rec && rec->modified; }

// OK: the records saved in order and applied to the view.
void apply_ok(DIALOG& d, HTEXT sys) {
    HVIEW view = d.view;
    frame_cmd_views(d.frame);
    HTEXT typerec = prop_current_record(d.type), viewrec = prop_current_record(d.style);
    HTEXT colorrec = prop_current_record(d.color), pararec = prop_current_record(d.para);
    HTEXT printrec = prop_current_record(d.print);
    if (viewrec && has(viewrec, 4591)) viewrec->modified = 1;
    view->previewmark = view->printpreviewmark = 0;
    if (HVIEW pane = outline_find_pane(view)) pane->previewmark = 0;
    const bool m_sys = modified(sys), m_type = modified(typerec), m_view = modified(viewrec);
    const bool m_color = modified(colorrec), m_para = modified(pararec), m_print = modified(printrec);
    if (m_sys) {
        prop_settings_save_set(d.env, d.work);
        prop_settings_save_system(sys);
    }
    if (m_type) prop_settings_save_set(d.type, d.work);
    if (m_view) prop_settings_save_set(d.style, d.work);
    if (m_print) prop_settings_save_set(d.print, d.work);
    if (m_color) {
        if (tobj_getint(d.color, kEdited)) prop_settings_save_set(d.color, d.work);
        RECID id = id_of(colorrec);
        cfg_style_set(view, CFGKIND_COLOR, &id);
        syn_load_set(view, &id);
    }
    if (m_para) prop_settings_save_set(d.para, d.work);
    prop_settings_embed_all(view, d.type, typerec, d.style, viewrec, d.print, printrec, sys);
    if (m_type) {
        RECID id = id_of(typerec);
        style_set_text_type(view, &id);
    }
    if (m_view || m_para) {
        if (pararec) {
            RECID id = id_of(pararec);
            cfg_style_set(view, CFGKIND_PARA, &id);
        }
        if (viewrec) {
            RECID id = id_of(viewrec);
            style_view_set(view, &id);
        }
    }
    if (m_print) {
        RECID id = id_of(printrec);
        print_settings_apply(view, &id);
    }
    if (view->hwnd) PostMessage(view->hwnd, WM_VIEWOP, CFGKIND_VIEW, PROPEV_CHANGED);
}

// Any other ending: the previewed view shows its stored settings again.
void restore_view(DIALOG& d) {
    HVIEW bound = d.style ? static_cast<HVIEW>(tobj_getptr(d.style, CFGSET_VIEW)) : nullptr;
    if (!bound) return;
    if (bound->printpreviewmark) bound->printpreviewmark = 0;  // the print preview has nothing to refresh yet
    if (bound->previewmark) {
        bound->previewmark = 0;
        view_reload(bound);
    }
    if (HVIEW pane = outline_find_pane(bound); pane && pane->previewmark) {
        pane->previewmark = 0;
        view_reload(pane);
    }
}

void release(DIALOG& d) {
    for (HTEXT* set : {&d.env, &d.type, &d.style, &d.color, &d.para, &d.print}) {
        if (*set) rec_sethtext(*set, PROP_SET_CURRENT, nullptr);
        text_free(*set);
        *set = nullptr;
    }
    text_free(d.list);
    text_free(d.work);
    d.list = d.work = nullptr;
}

}  // namespace

PSMEMORY* prop_settings_memory() { return &g_mem; }

void prop_settings_title(HWND dialog, HVIEW view, HTEXT type_set, HTEXT style_set, HTEXT extra_set) {
    if (!dialog) return;
    std::string t;
    if (!style_set) {
        t = kBasicTitle;
    } else {
        HTEXT rec = prop_current_record(style_set);
        RECID id = id_of(rec), std{};
        cfg_std_recid(style_set, &std);
        const bool standard = rec && std::memcmp(&id, &std, sizeof id) == 0 && view && view->pagelayout;
        t = name_of(style_set) + kOpen + (standard ? kStandard : "") + record_title(rec) + kClose;
        if (extra_set)
            t += kSlash + name_of(extra_set) + kOpen + record_title(prop_current_record(extra_set)) + kClose;
        if (HTEXT r = prop_current_record(type_set))
            t += kSlash + name_of(type_set) + kOpen + record_title(r) + kClose;
        t += kEnvPart;
        t += view && view->pagelayout ? kPageLayoutEnd : kSettingsEnd;
    }
    FRAMEINFO* fr = win_get_framerec(dialog);
    if (fr && (fr->flags & PS_FRAME_PREFS)) t += kPrefsEnd;
    set_title(dialog, t);
}

void prop_settings_list_title(HWND dialog, HVIEW, HTEXT work) {
    if (!dialog) return;
    // Book-section names belong to PDF books that carry the main text; none do yet.
    std::string t = std::string(kListTitle) + (rec_getint(work, PSW_ORDER) ? kMenuOrder : kCategoryOrder);
    FRAMEINFO* fr = win_get_framerec(dialog);
    if (fr && (fr->flags & PS_FRAME_PREFS)) t += kPrefsEnd;
    set_title(dialog, t);
}

int prop_settings_list(HVIEW view, HTEXT options) {
    if (frame_find_by_id(PS_FRAME_ID)) return 0;
    if (!view) return 0;
    DIALOG d;
    d.view = view;
    d.basic = opt(options, PSO_BASIC) != 0;
    d.tabbed = !has(options, PSO_LAYOUT) || opt(options, PSO_LAYOUT) != 0;
    d.pagelayout = view->pagelayout;
    prop_panel_follow_item(0, 0);

    d.frame = dlg_new();
    if (!d.frame) return 0;
    frame_set(d.frame, kFrameId, PS_FRAME_ID);
    frame_set(d.frame, DLG_PLACE, PS_PLACE_CMD);
    if (opt(options, PSO_PREFS))
        if (FRAMEINFO* fr = win_get_framerec(d.frame)) fr->flags |= PS_FRAME_PREFS;
    d.pane = d.tabbed ? tab_new(d.frame) : dlg_new_pane(d.frame);
    d.list = prop_settings_text();
    d.work = rec_new();
    if (!d.pane || !d.list || !d.work) {
        DestroyWindow(d.frame);
        release(d);
        return 0;
    }

    HTEXT sys = cfg_sys_record();
    d.env = cfg_set_open(CFGKIND_ENV);
    if (d.env && sys) rec_sethtext(d.env, PROP_SET_CURRENT, sys);
    if (!(view->options1 & 0x4000)) d.type = open_set(CFGKIND_FILE, view);
    if (!d.pagelayout || d.tabbed) {
        d.style = open_set(CFGKIND_VIEW, view);
    } else {
        d.style = cfg_set_open_view(CFGKIND_VIEW, view);
    }
    d.color = open_set(CFGKIND_COLOR, view);
    d.para = open_set(CFGKIND_PARA, view);
    d.print = open_set(CFGKIND_PRINT, view);
    if (d.type) rec_sethtext(d.work, PSW_TYPE_SET, d.type);
    if (d.style && !d.pagelayout) rec_sethtext(d.work, PSW_VIEW_SET, d.style);
    if (d.para) rec_sethtext(d.work, PSW_PARA_SET, d.para);
    if (d.color) rec_sethtext(d.work, PSW_COLOR_SET, d.color);
    if (d.print) rec_sethtext(d.work, PSW_PRINT_SET, d.print);
    if (d.env) rec_sethtext(d.work, PSW_ENV_SET, d.env);

    if (d.tabbed) {
        rec_setint(d.work, PSW_TABBED, 1);
        HTEXT prev = prop_settings_target(d.list);
        prop_settings_build_pages(view, d.style_set(), d.type, d.env, d.extra_set(), 4 | (d.basic ? 8 : 0));
        prop_settings_target(prev);
        rec_setint(d.work, PSW_ORDER, 1);
        prop_settings_title(d.frame, view, d.type, d.basic ? nullptr : d.style_set(), d.extra_set());
    } else {
        rec_setint(d.work, PSW_ORDER, has(options, PSO_ORDER) ? opt(options, PSO_ORDER) : 1);
        prop_settings_build_list(d.list, d.work);
        prop_settings_list_title(d.frame, view, d.work);
    }
    if (g_mem.line == 0) {
        g_mem.kind = CFGKIND_VIEW;
        g_mem.item = kDefaultItem;
    }

    view_create(nullptr, d.frame, 32772, PS_ID_EMPTY, 0);
    if (d.tabbed) {
        build_pages(d);
        if (has(options, PSO_PAGE)) g_mem.page = opt(options, PSO_PAGE);
        const int count = int(d.pages.size());
        const int show = has(options, PSO_LASTPAGE) ? 11 : (g_mem.page >= 0 && g_mem.page < count ? g_mem.page : 0);
        if (show < count) {
            d.current = d.lists[size_t(show)];
            if (d.current) {
                prop_load(d.current);
                // The load rewrote the text the pages share under rows already laid out.
                for (HVIEW x : d.lists)
                    if (x) view_layout_reset(x);
            }
            frame_activate_tab(d.frame, d.pages[size_t(show)]);
            g_mem.page = show;
        }
    } else {
        build_list_layout(d);
        fit_index(d.index);
    }

    // Until a placement is stored the dialog opens where a page shows a screenful of items.
    frame_set_centred(d.frame, 640, 600);
    frame_show(d.frame, 1);
    placement(d.frame, false);
    ShowWindow(d.frame, 1);
    if (!d.tabbed && d.current) {
        view_lock_redraw(d.current, VLR_BEGIN);
        // The views' ready notices, which the positioning waits for.
        for (HVIEW v : {d.index, d.current})
            if (v && v->hwnd) PostMessage(v->hwnd, WM_VIEWOP, PS_VIEWOP_READY, 0);
    }

    const int32_t pos = opt(options, PSO_POSITION);
    if (!pos || (uint32_t(pos) == PSO_KIND_REQ && uint32_t(opt(options, PSW_KIND)) == g_mem.kind)) {
        rec_setint(d.work, PSW_ITEM, int32_t(g_mem.item));
        rec_setint(d.work, PSW_KIND, int32_t(g_mem.kind));
        rec_setint(d.work, PSW_LINE, g_mem.line);
        if (g_mem.bit) rec_setint(d.work, PSW_BIT, g_mem.bit);
    } else {
        for (uint32_t key : {PSW_KIND, PSW_ITEM, PSW_LINE}) rec_setint(d.work, key, opt(options, key));
    }
    if (d.current) SetFocus(d.current->hwnd);
    if (d.tabbed && g_mem.line && d.current) caret_goto_line(d.current, g_mem.line);

    int result = 0;
    while (!result) {
        const int64_t code = dlg_run_once(d.frame);
        if (!IsWindow(d.frame) || code == -1) {
            result = -1;
            break;
        }
        follow_page(d);
        result = act(d, code);
    }
    if (result < 0) result = 0;

    if (IsWindow(d.frame)) {
        follow_page(d);
        remember(d);
        placement(d.frame, true);
    }
    if (result == 1 && IsWindow(d.frame)) apply_ok(d, sys);
    else restore_view(d);
    if (IsWindow(d.frame)) {
        // The frame may go only when its close is handled: nothing of it may reach the work
        // record after this.
        for (HVIEW v : d.lists) {
            if (!v || !v->hwnd || !IsWindow(v->hwnd)) continue;
            for (int32_t t : {PS_TIMER_FOLLOW, PS_TIMER_POSITION, PS_TIMER_PREVIEW}) KillTimer(v->hwnd, t);
            win_hook_remove(v->hwnd, prop_settings_proc, d.work);
        }
        if (d.index && d.index->hwnd && IsWindow(d.index->hwnd))
            win_hook_remove(d.index->hwnd, prop_settings_index_hook, d.work);
        dlg_close(d.frame);
    }
    release(d);
    text_free(sys);
    if (result == int(PSR_COLOR_LIST) || result == int(PSR_PRINT_LIST) || result == int(PSR_TAGSW) ||
        result == int(PSR_VIEW_LIST))
        vcmd_send(view, uint32_t(result));
    mac_colorpanel_close();
    mac_fontpanel_close();
    return result;
}

int prop_settings_dialog(HVIEW view, HTEXT options) {
    if (!options || !has(options, PSO_PAGE)) return prop_settings_list(view, options);
    HTEXT copy = text_dup(options);
    if (!copy) return 0;
    rec_setint(copy, PSO_PAGE, std::max(0, rec_getint(copy, PSO_PAGE) - 1));
    const int r = prop_settings_list(view, copy);
    text_free(copy);
    return r;
}
