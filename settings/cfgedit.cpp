#include "settings/cfgedit.h"

#include "frame/progroads.h"
#include "view/pdfroads.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/clip.h"
#include "edit/vcmd.h"
#include "frame/apptarget.h"
#include "frame/setup.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/panel.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/headblock.h"
#include "markup/heading.h"
#include "settings/cfglist.h"
#include "settings/cfgrules.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/winpos.h"
#include "text/format.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/dlg.h"
#include "ui/framecmd.h"
#include "ui/framenew.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/prop.h"
#include "ui/propdlg.h"
#include "ui/propchoice.h"
#include "ui/proplist.h"
#include "view/align.h"
#include "settings/cfgprefsdlg.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewnotify.h"
#include "view/viewwnd.h"

namespace {

constexpr uint32_t kStylePlain = 0x164002F, kStyleSections = 0x1640030, kStyleText = 23396359;
constexpr uint32_t kStylePreviewBox = 21331976, kStylePage = 360479;
constexpr uint32_t kProgSettings = 770380;
constexpr uint32_t kViewFreeze = 8447765, kPreviewProp = 27435137, kPreviewValue = 147086185, kPreviewHeight = 172416;
constexpr uint32_t kFrameFront = 993427350;
constexpr uint32_t kNotifyGoto = 494260, kNotifyOpen = 572240, kNotifyMine = 720770, kNotifyClosing = 5618849;
constexpr int64_t kCloseOwn = 6988;
constexpr uint32_t kPrintStdEvent = 893684;
constexpr uint8_t kViewDialogOpen = 0x10, kViewPreviewApplied = 0x08;

constexpr char kAuthorSystem[] = "system";
constexpr char kSep[] = " - ";
constexpr char kStdMark[] = "[\x95W\x8F\x80] ";  // [標準]
constexpr char kSaveLabel[] = "\t\x95\xDB\x91\xB6...\n--\n";  // 保存...
// 設定の一覧ダイアログへ移行します / 設定の一覧へ(&Y) >>
constexpr char kMainteTip[] =
    "\t\x90\xDD\x92\xE8\x82\xCC\x88\xEA\x97\x97\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xD6\x88\xDA\x8Ds"
    "\x82\xB5\x82\xDC\x82\xB7\n";
constexpr char kMainteLabel[] = "\x90\xDD\x92\xE8\x82\xCC\x88\xEA\x97\x97\x82\xD6(&Y) >>";
constexpr char kSearchLines[] =
    // 絞り込み(&F) 指定条件で絞り込みを実行します
    "FILTER\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&F)\t\x8Ew\x92\xE8\x8F\xF0\x8C\x8F\x82\xC5\x8Di\x82\xE8\x8D\x9E\x82\xDD\x82\xF0"
    "\x8E\xC0\x8Ds\x82\xB5\x82\xDC\x82\xB7\n"
    // 絞込の解除(&0) 絞り込みを解除します
    "FILTEX\t\x8Di\x8D\x9E\x82\xCC\x89\xF0\x8F\x9C(&0)\t\x8Di\x82\xE8\x8D\x9E\x82\xDD\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82"
    "\xDC\x82\xB7\n"
    // 通常検索(&S) >> 標準の検索ダイアログへ移行します
    "STD\t\x92\xCA\x8F\xED\x8C\x9F\x8D\xF5(&S) >>\t\x95W\x8F\x80\x82\xCC\x8C\x9F\x8D\xF5\x83_\x83" "C\x83" "A\x83\x8D\x83O"
    "\x82\xD6\x88\xDA\x8Ds\x82\xB5\x82\xDC\x82\xB7\n"
    "--\n";
constexpr char kCondLines[] =
    "NEWAND\tAND\x8F\xF0\x8C\x8F\x82\xF0\x92\xC7\x89\xC1(&A)\n"  // AND条件を追加(&A)
    "NEWOR\tOR\x8F\xF0\x8C\x8F\x82\xF0\x92\xC7\x89\xC1(&W)\n";   // OR条件を追加(&W)
// 追加(&A) 新規の見出しを追加します
constexpr char kNewLine[] =
    "NEW\t\x92\xC7\x89\xC1(&A)\t\x90V\x8BK\x82\xCC\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x92\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB7\n";
// 内容をコピーして新規の見出しを追加します / コピーして追加(&W)
constexpr char kNewCopyTip[] =
    "\t\x93\xE0\x97" "e\x82\xF0\x83R\x83s\x81[\x82\xB5\x82\xC4\x90V\x8BK\x82\xCC\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x92"
    "\xC7\x89\xC1\x82\xB5\x82\xDC\x82\xB7\n";
constexpr char kNewCopyLabel[] = "\x83R\x83s\x81[\x82\xB5\x82\xC4\x92\xC7\x89\xC1(&W)";
constexpr char kSectionLines[] =
    // 削除(&X) 見出しを削除します
    "DELETE\t\x8D\xED\x8F\x9C(&X)\t\x8C\xA9\x8Fo\x82\xB5\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\n"
    // ↑上へ (&1) 見出しの順番を１つ上げます
    "--\nMOVEU\t\x81\xAA\x8F\xE3\x82\xD6 (&1)\t\x8C\xA9\x8Fo\x82\xB5\x82\xCC\x8F\x87\x94\xD4\x82\xF0\x82P\x82\xC2\x8F\xE3"
    "\x82\xB0\x82\xDC\x82\xB7\n"
    // ↓下へ (&2) 見出しの順番を１つ下げます
    "MOVED\t\x81\xAB\x89\xBA\x82\xD6 (&2)\t\x8C\xA9\x8Fo\x82\xB5\x82\xCC\x8F\x87\x94\xD4\x82\xF0\x82P\x82\xC2\x89\xBA\x82"
    "\xB0\x82\xDC\x82\xB7\n";
constexpr char kLevelLines[] =
    // ←左へ (&3) 見出しレベルを１つ上げます
    "MOVEL\t\x81\xA9\x8D\xB6\x82\xD6 (&3)\t\x8C\xA9\x8Fo\x82\xB5\x83\x8C\x83x\x83\x8B\x82\xF0\x82P\x82\xC2\x8F\xE3\x82\xB0"
    "\x82\xDC\x82\xB7\n"
    // →右へ (&4) 見出しレベルを１つ下げます
    "MOVER\t\x81\xA8\x89" "E\x82\xD6 (&4)\t\x8C\xA9\x8Fo\x82\xB5\x83\x8C\x83x\x83\x8B\x82\xF0\x82P\x82\xC2\x89\xBA\x82\xB0"
    "\x82\xDC\x82\xB7\n";
constexpr char kOpenInitLines[] = "OPEN\t\x8AJ\x82\xAD\nINIT\t\x8F\x89\x8A\xFA\x89\xBB\n";  // 開く 初期化
constexpr char kHelpLines[] = "--\nHELP\t\x83w\x83\x8B\x83v\n";                              // ヘルプ
constexpr char kHelpPath[] = "id://COLOR";
// 設定ダイアログがオープン中です。\n閉じてから再実行してください。
constexpr char kOpenHere[] =
    "\x90\xDD\x92\xE8\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xAA\x83I\x81[\x83v\x83\x93\x92\x86\x82\xC5\x82\xB7\x81" "B\n"
    "\x95\xC2\x82\xB6\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// 他文書の設定ダイアログがオープン中です。\n閉じてから再実行してください。
constexpr char kOpenElsewhere[] =
    "\x91\xBC\x95\xB6\x8F\x91\x82\xCC\x90\xDD\x92\xE8\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xAA\x83I\x81[\x83v\x83\x93\x92"
    "\x86\x82\xC5\x82\xB7\x81" "B\n"
    "\x95\xC2\x82\xB6\x82\xC4\x82\xA9\x82\xE7\x8D\xC4\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";

// The text dialog's lines and its insert table.
constexpr char kEditTitle[] = "\x95\xD2\x8FW";   // 編集
constexpr char kLfLine[] = "LF\t\x89\xFC\x8Ds(&M)\n";  // 改行(&M)
constexpr char kTemplateMenu[] =
    ".\x91}\x93\xFC(&I)\n"                               // .挿入(&I)
    "DATE\t\x93\xFA\x95t(&U)\n"                          // 日付(&U)
    "NAME\t\x96\xBC\x91O(&N)\n"                          // 名前(&N)
    "EMAIL\tE-Mail(&E)\n"
    "CURSOR\t\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u(&C)\n"  // カーソル位置(&C)
    ".END\n"
    ".\xCC\xA7\xB2\xD9\x82\xA9\x82\xE7\x91}\x93\xFC(&R)\n"  // .ﾌｧｲﾙから挿入(&R)
    "TITLE\t\x83^\x83" "C\x83g\x83\x8B(&T)\n"           // タイトル(&T)
    "DATE2\t\x93\xFA\x95t(&D)\n"                         // 日付(&D)
    "NAME2\t\x96\xBC\x91O(&N)\n"                         // 名前(&N)
    "EMAIL2\tE-Mail(&E)\n"
    "--\n"
    "QUOTE\t\x96{\x95\xB6\x82\xCC\x88\xF8\x97p(&Q)\n"   // 本文の引用(&Q)
    "BODY\t\x96{\x95\xB6(&B)\n"                          // 本文(&B)
    "--\n"
    "FROM\tFROM(&F)\n"
    "MID\t\x83\x81\x83" "b\x83Z\x81[\x83WID(&M)\n"      // メッセージID(&M)
    ".END\n";
constexpr uint32_t kTitleHeader = 1485226805, kMailTemplateKind = 954095, kItemText = 940484;
constexpr uint32_t kCmdLf = 438;

// ---- The spare words: a record's modification counter when its dialog opened ----

std::map<HTEXT, int32_t>& spare() {
    static std::map<HTEXT, int32_t> m;
    return m;
}
void spare_take(HTEXT t) {
    if (t) spare()[t] = t->modcount;
}
void spare_drop(HTEXT t) { spare().erase(t); }
bool changed_since_open(HTEXT t) {
    if (!t) return false;
    auto it = spare().find(t);
    return it == spare().end() || t->modcount > it->second;
}

int32_t g_lines[5];  // remembered list lines of FILE, VIEW, PRINT, ENV and PARA

std::string contents(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

uint32_t kind_of(HTEXT set) { return set ? uint32_t(tobj_getint(set, CFGSET_KIND)) : 0; }

HVIEW bound_view(HTEXT set) { return set ? static_cast<HVIEW>(tobj_getptr(set, CFGSET_VIEW)) : nullptr; }

// A field text up to its line's end; empty when missing.
std::string line_of(const char* p) {
    if (!p) return {};
    return std::string(p, std::strcspn(p, "\r\n"));
}

// The identifier spelled, as "%id" writes it.
std::string id_name_of(uint32_t id) {
    HTEXT t = text_newf("%id", id);
    std::string s = contents(t);
    text_free(t);
    return s;
}


// The pane may sit inside a split pane: the control anywhere below the frame.
HWND find_child(HWND w, int id) {
    for (HWND p = mac_window_list; p; p = p->next)
        if (p->id == id)
            for (HWND a = p->parent; a; a = a->parent)
                if (a == w) return p;
    return nullptr;
}

HVIEW list_of(HWND frame) {
    HWND w = frame ? find_child(frame, CFGEDIT_ID_LIST) : nullptr;
    return w ? w->view : nullptr;
}

bool has_mainte(uint32_t kind) {
    return kind == CFGKIND_FILE || kind == CFGKIND_VIEW || kind == CFGKIND_COLOR || kind == CFGKIND_PRINT ||
           kind == CFGKIND_ENV || kind == CFGKIND_PARA;
}
bool has_open_init(uint32_t kind) { return has_mainte(kind) && kind != CFGKIND_ENV; }


// The caret's display line, the unit caret_goto_line takes back.
int32_t caret_line_of(HVIEW v) { return v->caretdisp; }

// A placeholder: the opening, the identifier spelled and ">".
std::string tag(const char* open, uint32_t id) {
    std::string s(open);
    s.append(id_name_of(id));
    s.push_back('>');
    return s;
}

// The pane's timer runs the colour and font panel follower on the list.
int64_t pane_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t, void*) {
    if (msg != WM_TIMER || int32_t(wparam) != PROPDLG_TIMER_FOLLOW) return 0;
    if (HWND l = GetDlgItem(w, CFGEDIT_ID_LIST); l && l->view) prop_panel_follow(l->view);
    return 1;
}

// The "system" program settings with the frame's placement under the key: restored or saved.
void placement(HWND frame, uint32_t key, bool save) {
    HTEXT cfg = prog_roads.load_cfg ? prog_roads.load_cfg(kProgSettings, kAuthorSystem) : nullptr;
    if (!cfg) return;
    if (save) {
        cfg_save_winpos(cfg, key, frame);
        if (cfg->modified) text_save(cfg);
    } else {
        cfg_load_winpos(cfg, key, frame);
    }
    text_free(cfg);
}

// The line positions of a text's content.
struct Lines {
    std::string s;
    int64_t start(int64_t pos) const {
        while (pos > 0 && s[size_t(pos - 1)] != '\n') pos--;
        return pos;
    }
    int64_t next(int64_t pos) const {
        size_t e = s.find('\n', size_t(pos));
        return e == std::string::npos ? int64_t(s.size()) : int64_t(e + 1);
    }
};

int level_at(HTEXT t, int64_t pos) {
    text_setcur(t, pos);
    return outline_heading_cur(t);
}

void insert_at(HTEXT t, int64_t pos, const std::string& s) {
    text_setcur(t, pos);
    text_insbytes(t, s.data(), int64_t(s.size()));
}

void set_level_at(HTEXT t, int64_t pos, int level) {
    text_setcur(t, pos);
    outline_set_level(t, level);
}

// ---- Section commands ----

void section_command(HTEXT set, HVIEW list, uint32_t cmd) {
    HTEXT t = list->text;
    view_text_freeze(t, 1);
    caret_to_text(list);
    const std::string empty = contents(rec_gethtext(set, CFGEDIT_EMPTYSECTION));
    Lines L{contents(t)};
    const int64_t total = int64_t(L.s.size());
    int64_t start = L.start(std::min<int64_t>(text_getcur(t), total));
    int level = level_at(t, start);
    while (level < 1 && start > 0) {
        start = L.start(start - 1);
        level = level_at(t, start);
    }
    const bool inserting = cmd == CFGCMD_NEW || cmd == CFGCMD_NEWCPY || cmd == CFGCMD_NEWAND || cmd == CFGCMD_NEWOR;
    if (level >= 1) {
        int64_t end = L.next(start);
        while (end < total && level_at(t, end) < 1) end = L.next(end);
        HVIEW first = t->view;
        if (first) view_set_info(first, kViewFreeze, 1);
        const std::string copy = L.s.substr(size_t(start), size_t(end - start));
        text_setcur(t, start);
        switch (cmd) {
        case CFGCMD_DELETE:
            text_delete(t, end - start);
            break;
        case CFGCMD_NEW:
        case CFGCMD_NEWAND:
        case CFGCMD_NEWOR:
            insert_at(t, end, empty);
            if (cmd != CFGCMD_NEW) set_level_at(t, end, cmd == CFGCMD_NEWOR ? level : level + 1);
            text_setcur(t, end);
            prop_post_cmd(list, CFGCMD_NEW);
            break;
        case CFGCMD_NEWCPY:
            insert_at(t, end, copy);
            text_setcur(t, end);
            prop_post_cmd(list, CFGCMD_NEW);
            break;
        case CFGCMD_MOVED:
            if (end < total) {
                text_setcur(t, end);
                const int64_t pos = cfg_section_step(t, 0) ? text_getcur(t) : total;
                text_setcur(t, start);
                text_delete(t, end - start);
                insert_at(t, pos - (end - start), copy);
                text_setcur(t, pos - (end - start));
            }
            break;
        case CFGCMD_MOVEU:
            text_setcur(t, start);
            if (cfg_section_step(t, 1)) {
                const int64_t pos = text_getcur(t);
                text_setcur(t, start);
                text_delete(t, end - start);
                insert_at(t, pos, copy);
                text_setcur(t, pos);
            } else {
                text_setcur(t, start);
            }
            break;
        case CFGCMD_MOVEL:
            if (level >= 2) set_level_at(t, start, level - 1);
            text_setcur(t, start);
            break;
        case CFGCMD_MOVER:
            if (level < 99) set_level_at(t, start, level + 1);
            text_setcur(t, start);
            break;
        default: break;
        }
        caret_sync(list);
        prop_post_cmd(list, PROPEV_CHANGED);
        if (first) view_set_info(first, kViewFreeze, 0);
    } else if (inserting) {
        // No heading at or above the caret: the new section goes at the end.
        insert_at(t, total, empty);
        text_setcur(t, total);
        caret_sync(list);
        prop_post_cmd(list, CFGCMD_NEW);
    }
    caret_to_text(list);
    prop_skip_heading(list);
    view_align_columns(list);
    view_text_freeze(t, 0);
}

// ---- Saving under a new name and as the document's style ----

// The list's values written into the record (a sectioned record through the set's current
// record, whose sections the store rebuilds).
void store_into(HTEXT set, HVIEW list, HTEXT rec) {
    if (tobj_getint(set, CFGSET_SECTIONS)) {
        HTEXT cur = rec_gethtext(set, CFGEDIT_CURRENT);
        if (cur) text_addref(cur);
        rec_sethtext(set, CFGEDIT_CURRENT, rec);
        prop_store(list, nullptr);
        rec_sethtext(set, CFGEDIT_CURRENT, cur);
        text_free(cur);
    } else {
        prop_store(list, rec);
    }
}

void note_picked(HTEXT set, HTEXT rec) {
    const std::string id = line_of(rec_gethdrtext(rec, REC_HDR_MSGID));
    tobj_setstr(set, CFGEDIT_PICKED, id.c_str());
}

intptr_t save_as(HTEXT set, HVIEW list, uint32_t cmd) {
    HTEXT record = rec_gethtext(set, CFGEDIT_CURRENT);
    HTEXT rec = record ? rec_new() : nullptr;
    if (!rec) return 0;
    const std::string subject = line_of(rec_gethdrtext(record, REC_HDR_SUBJECT));
    rec_sethdrtext(rec, REC_HDR_SUBJECT, subject.c_str());
    if (HTEXT body = rec_getbody(record)) {
        rec_setbody(rec, body);
        text_free(body);
    }
    if (list) store_into(set, list, rec);
    intptr_t r = 0;
    if (cmd == CFGCMD_SAVEDOC) {
        RECID id;
        if (cfg_embedded_id_set(set, &id)) {
            rec_setmsgid(rec, nullptr, &id);
            cfg_embed_save(set, rec);
            note_picked(set, rec);
            r = CFGCMD_SAVEAS;
        }
    } else if (cfg_name_dialog(rec)) {
        if (cfg_set_records(set, CFGREC_KEEPOPEN) && cfg_set_add_record(set, rec)) {
            note_picked(set, rec);
            r = CFGCMD_SAVEAS;
        }
    }
    text_free(rec);
    return r;
}

void release_preview(HVIEW v) {
    if (!v) return;
    text_free(v->previewset);
    v->previewset = nullptr;
}

// ---- Opening ----

std::string title_of(HTEXT set, HTEXT record, uint32_t kind) {
    std::string title = line_of(tobj_getstr(set, CFGSET_TITLE));
    if (HVIEW v = bound_view(set); v && v->text && text_road_or(0, pdf_roads.has_main_text, v->text)) {
        // The document's book-section kind has no name until PDF documents exist.
    }
    if (kind != CFGKIND_SEARCH) {
        title += kSep;
        if (kind == CFGKIND_PRINT) {
            RECID std{}, own{};
            cfg_std_recid(set, &std);
            if (rec_getmsgid(record, nullptr, &own) && rec_idcmp(&own, &std) == 0) title += kStdMark;
        }
        title += line_of(cfg_rec_title(record));
    }
    return title;
}

std::string button_lines(uint32_t kind, int flags, int sections) {
    std::string s;
    const bool embedded = flags & CFGEDIT_EMBEDDED;
    if (kind != CFGKIND_SEARCH && !embedded) s += id_name_of(CFGCMD_SAVEAS) + kSaveLabel;
    if (!embedded && has_mainte(kind)) s += std::string("--\nMAINTE\t") + kMainteLabel + kMainteTip;
    if (kind == CFGKIND_SEARCH) s += kSearchLines;
    if (sections == 2) {
        s += kCondLines;
    } else if (sections) {
        s += kNewLine;
        s += std::string("NEWCPY\t") + kNewCopyLabel + kNewCopyTip;
    }
    if (sections) {
        s += kSectionLines;
        if (sections == 2) s += kLevelLines;
    }
    if (!embedded && has_open_init(kind)) s += kOpenInitLines;
    if (kind == CFGKIND_COLOR) s += kHelpLines;
    return s;
}

void add_print_preview(HWND pane) {
    HVIEW box = view_create(nullptr, pane, kStylePreviewBox, CFGEDIT_ID_PREVIEW, 0);
    if (!box) return;
    view_set_info(box, kPreviewProp, kPreviewValue);
    view_set_info(box, kPreviewHeight, 3 * view_line_height(box));
    if (HVIEW page = view_create(box->text, box->hwnd, kStylePage, CFGEDIT_ID_PAGE, 0))
        text_road(pdf_roads.toggle_preview, page);
}

void close_panels() {
    mac_colorpanel_close();
    mac_fontpanel_close();
}

}  // namespace

// ---- Kinds ----

uint32_t cfg_dialog_placement_key(uint32_t kind) {
    switch (kind) {
    case CFGKIND_VIEW: return 844504;
    case CFGKIND_COLOR: return 30377496;
    case CFGKIND_PRINT: return 844144;
    default: return 0;
    }
}

int32_t* cfg_dialog_caret_memory(uint32_t kind) {
    switch (kind) {
    case CFGKIND_FILE: return &g_lines[0];
    case CFGKIND_VIEW: return &g_lines[1];
    case CFGKIND_PRINT: return &g_lines[2];
    case CFGKIND_ENV: return &g_lines[3];
    case CFGKIND_PARA: return &g_lines[4];
    default: return nullptr;
    }
}

// ---- Records ----

int cfg_records_save(HTEXT list) {
    if (!list) return 0;
    rec_touch(list);
    return text_save(list) ? 1 : 0;
}

int cfg_section_step(HTEXT t, int up) {
    if (!t) return 0;
    Lines L{contents(t)};
    const int64_t total = int64_t(L.s.size());
    int64_t at = L.start(std::min<int64_t>(text_getcur(t), total));
    for (;;) {
        if (up) {
            if (at == 0) break;
            at = L.start(at - 1);
        } else {
            at = L.next(at);
            if (at >= total) {
                text_setcur(t, total);
                return 0;
            }
        }
        if (level_at(t, at) >= 1) {
            text_setcur(t, at);
            return 1;
        }
    }
    text_setcur(t, 0);
    return 0;
}

// ---- The dialog ----

intptr_t cfg_edit_dialog(HTEXT set, HTEXT record, int flags) {
    if (!set || !record) return 0;
    const uint32_t kind = kind_of(set);
    rec_sethtext(set, CFGEDIT_CURRENT, record);

    HTEXT items = nullptr;
    if (const char* lines = static_cast<const char*>(tobj_getptr(set, CFGSET_ITEMS))) items = text_newstr(lines);
    else if (const void* desc = tobj_getptr(set, CFGSET_DIALOG)) items = prop_normalise(desc, 0);
    if (!items) {
        const int r = cfg_text_dialog(set, record);
        if (!(flags & CFGEDIT_EMBEDDED)) cfg_edit_apply(set, r, flags & CFGEDIT_KEEP);
        close_panels();
        return r;
    }
    HTEXT secondary = rec_gethtext(set, CFGEDIT_SECONDARY);
    spare_take(secondary);
    spare_take(record);

    const bool modeless = flags & CFGEDIT_MODELESS;
    HWND frame = modeless ? frame_new_main() : dlg_new();
    HWND pane = frame ? dlg_new_pane(frame) : nullptr;
    if (!pane) {
        if (frame) DestroyWindow(frame);
        text_free(items);
        return 0;
    }
    win_hook_add(pane, pane_hook, nullptr);
    SetTimer(pane, PROPDLG_TIMER_FOLLOW, 100);
    const int sections = int(tobj_getint(set, CFGSET_SECTIONS));
    const std::string title = title_of(set, record, kind);
    dlg_set(frame, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));

    if (HVIEW row = dlg_add_okcancel(pane)) {
        const std::string more = button_lines(kind, flags, sections);
        text_gotoend(row->text);
        text_insbytes(row->text, more.data(), int64_t(more.size()));
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    if (kind == CFGKIND_PRINT) add_print_preview(pane);

    HVIEW list = view_create(items, pane, sections ? kStyleSections : kStylePlain, CFGEDIT_ID_LIST,
                             uint64_t(reinterpret_cast<uintptr_t>(set)));
    text_free(items);
    if (list) {
        list->kind = int32_t(VIEWKIND_PROPLIST);
        list->datarec = text_addref(set);
        view_set_hook(list, prop_dialog_list_hook, nullptr);
        if (auto proc = reinterpret_cast<WINHOOKPROC>(tobj_getptr(set, CFGSET_CLASSPROC))) view_set_hook(list, proc, set);
        prop_load(list);
        text_rewind(list->text);
        caret_sync(list);
    }

    if (const uint32_t key = cfg_dialog_placement_key(kind)) {
        frame_show(frame, 1);
        placement(frame, key, false);
        ShowWindow(frame, 5);
    } else {
        dlg_show(frame);
    }
    int32_t* memory = cfg_dialog_caret_memory(kind);
    int64_t start = tobj_getint(set, CFGEDIT_STARTLINE);
    if (!start && memory) start = *memory;
    if (list) {
        SetFocus(list->hwnd);
        if (start && caret_goto_line(list, start)) caret_center(list);
    }

    if (modeless) {
        if (HVIEW v = bound_view(set)) v->viewflags |= kViewDialogOpen;
        text_addref(set);  // released when the frame goes
        win_hook_add(frame, cfg_edit_dialog_hook, set);
        SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        return reinterpret_cast<intptr_t>(frame);
    }

    intptr_t result = 0;
    for (;;) {
        const int64_t cmd = dlg_run_once(frame);
        if (!IsWindow(frame) || cmd == -1 || cmd == CFGCMD_CANCEL) break;  // a script out of answers cancels too
        result = cfg_edit_command(set, frame, uint32_t(cmd));
        if (result) break;
    }
    if (IsWindow(frame)) {
        KillTimer(pane, PROPDLG_TIMER_FOLLOW);
        if (flags & CFGEDIT_EMBEDDED) {
            if (result) frame_cmd_views(frame);
            spare_drop(record);
            spare_drop(secondary);
        } else {
            cfg_edit_finish(set, frame, result, flags & CFGEDIT_KEEP);
        }
        dlg_close(frame);
    }
    if (!(flags & CFGEDIT_EMBEDDED)) cfg_edit_apply(set, result, flags & CFGEDIT_KEEP);
    close_panels();
    return result;
}

intptr_t cfg_edit_command(HTEXT set, HWND frame, uint32_t cmd) {
    HVIEW list = list_of(frame);
    const uint32_t kind = kind_of(set);
    switch (cmd) {
    case CFGCMD_OK:
    case CFGCMD_STD:
    case CFGCMD_FILTEX:
    case CFGCMD_MAINTE:
    case CFGCMD_PRINTEV1:
    case CFGCMD_PRINTEV2:
    case CFGCMD_INIT:
    case CFGCMD_OPEN: return cmd;
    case CFGCMD_FILTER:
        if (kind == CFGKIND_SEARCH) return cmd;
        cfg_filter_dialog(frame);
        return 0;
    case CFGCMD_SAVEAS:
    case CFGCMD_SAVEDOC: return save_as(set, list, cmd);
    case CFGCMD_CHOOSE:
        if (list) prop_edit_item(list, CFGCMD_CHOOSE);
        return 0;
    case CFGCMD_COPY:
        if (HTEXT rec = list ? rec_new() : nullptr) {
            prop_store(list, rec);
            clip_copy_text(rec);
            text_free(rec);
        }
        return 0;
    case CFGCMD_PASTE: {
        if (!list) return 0;
        rec_sethtext(set, CFGEDIT_CLIPREC, nullptr);
        HTEXT rec = text_new();
        if (!rec) return 0;
        clip_get_text(rec);
        // The list shows the pasted values; the record under edit stays the one the dialog
        // was opened for, so OK stores them there and not under the pasted record's ID.
        HTEXT cur = rec_gethtext(set, CFGEDIT_CURRENT);
        if (cur) text_addref(cur);
        rec_sethtext(set, CFGEDIT_CURRENT, rec);
        prop_load(list);
        rec_sethtext(set, CFGEDIT_CURRENT, cur);
        text_free(cur);
        text_free(rec);
        if (list->hwnd) SendMessage(list->hwnd, WM_PROPCMD, CFGCMD_PASTE, 0);
        return 0;
    }
    case CFGCMD_HELP:
        app_open_in_kind(kHelpPath, nullptr, CFGCMD_HELP);
        return 0;
    case CFGCMD_NEW:
    case CFGCMD_NEWCPY:
    case CFGCMD_DELETE:
    case CFGCMD_MOVEU:
    case CFGCMD_MOVED:
    case CFGCMD_MOVEL:
    case CFGCMD_MOVER:
    case CFGCMD_NEWAND:
    case CFGCMD_NEWOR:
        if (list && list->text) section_command(set, list, cmd);
        return 0;
    default: return 0;
    }
}

void cfg_edit_finish(HTEXT set, HWND frame, intptr_t result, int) {
    if (result) {
        if (HVIEW v = bound_view(set)) {
            v->overrideon = 0;
            v->viewflags &= uint8_t(~kViewPreviewApplied);
        }
    }
    if (!result || result == CFGCMD_SAVEAS) return;
    frame_cmd_views(frame);
    const uint32_t kind = kind_of(set);
    if (int32_t* memory = cfg_dialog_caret_memory(kind))
        if (HVIEW list = list_of(frame)) *memory = caret_line_of(list);
    if (const uint32_t key = cfg_dialog_placement_key(kind)) placement(frame, key, true);
}

void cfg_edit_apply(HTEXT set, intptr_t result, int keep) {
    if (!set) return;
    const uint32_t kind = kind_of(set);
    HVIEW view = bound_view(set);
    switch (result) {
    case 0:
    case CFGCMD_COMMIT: return;
    case CFGCMD_PRINTEV1:
    case CFGCMD_PRINTEV2:
        vcmd_send_event(view, CFGEV_STYLE, result);
        return;
    case CFGCMD_SAVEAS:
        if (kind == CFGKIND_PRINT) vcmd_send_event(view, CFGEV_STYLE, kPrintStdEvent);
        else if (kind == CFGKIND_FILE) vcmd_send_event(view, CFGEV_STYLE, CFGCMD_PRINTEV2);
        return;
    case CFGCMD_INIT:
    case CFGCMD_OPEN:
        cfg_set_maint(set, uint32_t(result));
        return;
    default: break;
    }
    HTEXT record = rec_gethtext(set, CFGEDIT_CURRENT);
    if (record && cfg_embed_save(set, record)) return;
    HTEXT list = cfg_set_records(set, CFGREC_KEEPOPEN);
    if (list) {
        HTEXT secondary = rec_gethtext(set, CFGEDIT_SECONDARY);
        bool stored = false;
        if (secondary && changed_since_open(secondary)) stored |= cfg_rec_store_notify(set, list, secondary) != 0;
        if (record && changed_since_open(record)) stored |= cfg_rec_store_notify(set, list, record) != 0;
        if (stored || list->modified) cfg_records_save(list);
    }
    spare_drop(record);
    spare_drop(rec_gethtext(set, CFGEDIT_SECONDARY));
    if (!keep && kind == CFGKIND_ENV) prop_settings_save_system(nullptr);
}

int64_t cfg_edit_dialog_hook(HWND frame, uint32_t msg, uint64_t wparam, int64_t lparam, void* data) {
    HTEXT set = static_cast<HTEXT>(data);
    HVIEW view = bound_view(set);
    switch (msg) {
    case WM_DOCOMMAND: {
        const uint32_t cmd = uint32_t(wparam);
        const intptr_t r = cfg_edit_command(set, frame, cmd);
        view = bound_view(set);
        release_preview(view);
        if (cmd == CFGCMD_CANCEL) {
            cfg_edit_finish(set, frame, 0, 0);
            PostMessage(frame, WM_CLOSE, 0, kCloseOwn);
        } else if (r) {
            ShowWindow(frame, 0);
            cfg_edit_finish(set, frame, r, 0);
            cfg_edit_apply(set, r, 0);
            // The print layer's follow-up comes with print styles.
            PostMessage(frame, WM_CLOSE, 0, kCloseOwn);
        }
        return 0;
    }
    case WM_CLOSE:
        if (lparam == kCloseOwn) return 0;
        PostMessage(frame, WM_DOCOMMAND, CFGCMD_CANCEL, 0);
        return 1;
    case WM_ASYNCNOTIFY:
        switch (uint32_t(wparam)) {
        case kNotifyGoto:
            if (HVIEW list = list_of(frame)) {
                vcmd_begin(list);
                prop_goto_item(list, uint32_t(lparam));
                vcmd_end(list, 0);
            }
            return 0;
        case kNotifyOpen:
            msgbox_ok("%s", kOpenHere);
            return 0;
        case kNotifyMine:
            if (reinterpret_cast<HVIEW>(lparam) == view && view) {
                frame_cmd(frame, kFrameFront, 0);
                return 1;
            }
            msgbox_ok("%s", kOpenElsewhere);
            return 0;
        case kNotifyClosing:
            if (view && reinterpret_cast<HVIEW>(lparam) == view) {
                release_preview(view);
                view->viewflags &= uint8_t(~kViewDialogOpen);
                tobj_setptr(set, CFGSET_VIEW, nullptr);
                PostMessage(frame, WM_CLOSE, 0, kCloseOwn);
            }
            return 0;
        default: return 0;
        }
    case WM_DESTROY:
        if (view) {
            view->viewflags &= uint8_t(~kViewDialogOpen);
            release_preview(view);
        }
        if (set) {
            rec_sethtext(set, CFGEDIT_CURRENT, nullptr);
            text_free(set);
        }
        win_hook_remove(frame, cfg_edit_dialog_hook, data);
        return 0;
    default: return 0;
    }
}

// ---- The text dialog ----

int cfg_text_dialog(HTEXT set, HTEXT record) {
    if (!set || !record) return 0;
    const uint32_t kind = kind_of(set);
    std::string title = line_of(tobj_getstr(set, CFGSET_TITLE));
    if (const char* h = rec_gethdrtext(record, kTitleHeader)) title.append("(").append(line_of(h)).append(")");
    if (title.empty()) title = kEditTitle;

    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return 0;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(title.c_str()));
    if (HVIEW row = dlg_add_okcancel(pane)) {
        std::string more = kLfLine;
        if (kind == CFGKIND_TEMPLATE) more += kTemplateMenu;
        text_gotoend(row->text);
        text_insbytes(row->text, more.data(), int64_t(more.size()));
        text_rewind(row->text);
        dlg_fit_buttons(row);
    }
    HTEXT edit = text_new();
    if (HTEXT body = rec_getbody(record)) {
        text_insert(edit, body, TI_WHOLE);
        text_free(body);
    }
    edit->kind = 2;
    text_rewind(edit);
    HVIEW v = view_create(edit, pane, kStyleText, CFGEDIT_ID_TEXT, 0);
    dlg_show(d);
    if (v) SetFocus(v->hwnd);

    int result = 0;
    for (;;) {
        const int64_t cmd = dlg_run_once(d);
        if (!IsWindow(d) || cmd == -1 || cmd == CFGCMD_CANCEL) break;
        if (cmd == CFGCMD_OK) {
            result = CFGCMD_OK;
            break;
        }
        if (!v) continue;
        caret_to_text(v);
        std::string ins;
        const uint32_t c = uint32_t(cmd);
        switch (c) {
        case kCmdLf: ins = "\r\n"; break;
        case 188645:
        case 654953:
        case 9006240:
        case 217535454: ins = tag("<", c); break;
        case 112921: ins = tag("<", kind == kMailTemplateKind ? 112921 : kItemText); break;
        case 17176:
        case 303817:
        case 34038581: ins = tag("<org ", c); break;
        case 6791249: ins = tag("<org ", 188645); break;
        case 23578337: ins = tag("<org ", 654953); break;
        case 324224669: ins = tag("<org ", 9006240); break;
        case 29553413: ins = tag("<", c) + tag("<", kItemText) + tag("</", c); break;
        default: break;
        }
        if (!ins.empty()) {
            // As typed: the cursor ends after what went in.
            const int64_t at = text_getcur(edit);
            text_insbytes(edit, ins.data(), int64_t(ins.size()));
            text_setcur(edit, at + int64_t(ins.size()));
        }
        caret_sync(v);
    }
    if (result) rec_setbody(record, edit);
    if (IsWindow(d)) dlg_close(d);
    text_free(edit);
    return result;
}
