#include "ui/propmaint.h"

#include "settings/printset.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "frame/setup.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/styleview.h"
#include "markup/textstyle.h"
#include "settings/cfgedit.h"
#include "settings/cfglist.h"
#include "settings/cfgprefsdlg.h"
#include "settings/cfgrules.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "text/format.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprot.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/hooks.h"
#include "ui/msgbox.h"
#include "ui/proplist.h"
#include "ui/propsettings.h"
#include "ui/propstyle.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/viewpane.h"
#include "view/viewwnd.h"
#include "view/imeroads.h"

namespace {

// Command lines of the settings list (packed names).
enum : uint32_t {
    CMD_NEW = 18347,
    CMD_SAVEAS = 1151569927,
    CMD_SAVETO = 1151570607,  // save-as that keeps the record where it is
    CMD_TMP = 26404,
    CMD_CFG6 = 148029,
    CMD_EDIT = 238808,
    CMD_INIT = 438392,
    CMD_LIST = 572240,
    CMD_OPEN = 720770,
    CMD_REMOVE = 1097416013,
    CMD_RENAME = 1097444201,
};

// Set fields this module reads and writes.
enum : uint32_t {
    SET_OWNDIALOG = 1096949308,  // the set is edited in its own record dialog
    SET_EDITED = 2239214924,     // its record was edited in that dialog
    WORK_MENUORDER = 906572,     // the list is in menu order: a shared style is asked about
    SYS_OPTIONS = 1046708427,
    VIEW_HEADFORM = 388670567,
};

constexpr int32_t PREVIEW_TIMER = 99;
constexpr int32_t PREVIEW_DELAY = 300;
constexpr int32_t NAME_FIELD_ID = 30200;
constexpr uint32_t NAME_FIELD_STYLE = 17039388;

constexpr char kNameTitle[] = "\x96\xBC\x91O";  // 名前
// %csスタイルを削除しますか？
constexpr char kAskRemove[] =
    "%cs\x83X\x83^\x83" "C\x83\x8B\x82\xF0\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 標準のスタイルは削除できません
constexpr char kNoRemove[] =
    "\x95W\x8F\x80\x82\xCC\x83X\x83^\x83" "C\x83\x8B\x82\xCD\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// %cs設定（%cs）を更新しますか？
constexpr char kAskUpdate[] = "%cs\x90\xDD\x92\xE8\x81i%cs\x81j\x82\xF0\x8DX\x90V\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

// ---- Clear-style tables ----

const uint32_t kClearHeads[] = {10796428, 388670716, 741371032, 721324,     142012,     2636380,   207178876,
                                207155548, 207161092, 1176684364, 1175844700, 1176297796, 1176582952, 0};
const uint32_t kClearHeadType[] = {379768, 492179382, 492180328, 492180329, 492180330, 492180331, 492180332, 492180333, 0};
const uint32_t kClearParas[] = {567917632, 569037376, 568710784, 2260288,  94919104,  388665280,
                                388385344, 1097416576, 207179164, 207155836, 207161020, 1211350528,
                                94919356,  388665532, 388385596, 6179644,  147267136, 0};
const uint32_t kClearParaType[] = {2434888, 2434889, 2434890, 2434891, 2434892, 2434893, 0};
const uint32_t kClearChars[] = {10795816, 388648684, 2636200, 5754376, 5741416, 33648184, 30483352, 0};
const uint32_t kClearCharType[] = {136, 2238976252, 137, 2238976253, 138, 2238976254, 139,
                                   2238976255, 140, 2238976256, 141, 2238976257, 788594658, 0};
const uint32_t kClearText[] = {4591, 31216362, 437010, 33648846, 567917631, 569037375, 568710783, 2260287, 0};
const uint32_t kClearTable[] = {567922851, 388670499, 388390563, 207178659, 207155331, 207160515, 147272355, 0};
const uint32_t kClearDefs[] = {567902475, 568695627, 147251979, 39057111, 1158007563, 934805259, 10796535, 2636919,
                               207179415, 207156087, 207161271, 147252375, 10795851,   15775083,  4090347,  0};
const uint32_t kClearBullets[] = {567898803, 569018547, 568691955, 388646451, 207178623, 207155295, 207160479, 147248307, 0};
const uint32_t kClearLinks[] = {10795800, 10788024, 2636184, 5754360, 0};

struct ClearCmd {
    uint32_t id;
    const uint32_t* keys;
    bool levels;  // a "0" command: six levels, and companions id + 1 to id + 6
};
const ClearCmd kClearCmds[] = {
    {PROP_CLHA0, kClearHeads, true},     {PROP_CLHAA, kClearHeadType, false}, {PROP_CLPA0, kClearParas, true},
    {PROP_CLPAA, kClearParaType, false}, {PROP_CLCH0, kClearChars, true},     {PROP_CLCHA, kClearCharType, false},
    {PROP_CLTEXT, kClearText, false},    {PROP_CLTAB, kClearTable, false},    {PROP_CLDEF, kClearDefs, false},
    {PROP_CLARC, kClearBullets, false},  {PROP_CLLINK, kClearLinks, false},
};

// Per-view display values a view keeps in its style-choice record over its view style.
const uint32_t kViewOverrides[] = {1033580,  33648846, 1406051430, 1233049, 1406051425, 39056984,
                                   1552402122, 10796406, 27729733,  437010,  25958,      4333};

// ---- Small helpers ----



bool is_set(HTEXT t) { return t && text_ishandle(t) && t->proc == cfg_set_proc; }

RECID id_of(HTEXT rec) {
    RECID id{};
    if (rec) rec_getmsgid(rec, nullptr, &id);
    return id;
}

bool same_id(const RECID& a, const RECID& b) { return rec_idcmp(&a, &b) == 0; }

std::string subject_of(HTEXT rec) {
    const char* p = rec ? rec_gethdrtext(rec, REC_HDR_SUBJECT) : nullptr;
    return p ? std::string(p, std::strcspn(p, "\r\n")) : std::string();
}

bool is_standard(HTEXT set, HTEXT rec) {
    RECID std{};
    return rec && same_id(id_of(rec), *cfg_std_recid(set, &std));
}

bool is_control(HTEXT set, HTEXT rec) {
    return rec && cfg_set_kind(set) == CFGKIND_VIEW && same_id(id_of(rec), style_view_control_id);
}

// The settings set the list line at pos names in its "prp:" tag, or null.
HTEXT set_at(HVIEW list, int64_t pos) {
    HTEXT s = prop_item_record(list, pos);
    return is_set(s) ? s : nullptr;
}

// The start of every line of the list text.
std::vector<int64_t> line_starts(HTEXT t) {
    std::vector<int64_t> out;
    const std::string s = text_string(t);
    for (size_t at = 0; at < s.size();) {
        out.push_back(int64_t(at));
        size_t e = s.find('\n', at);
        if (e == std::string::npos) break;
        at = e + 1;
    }
    return out;
}

// The next line's start after pos in the text as it is now.
int64_t next_line(HTEXT t, int64_t pos) {
    const char* p = text_cstr(t);
    const int64_t n = text_len(t);
    while (pos < n && p[pos] != '\n') pos++;
    return pos < n ? pos + 1 : n;
}

// The record takes the content of src; a set without a current record gets a copy.
void replace_record(HTEXT set, HTEXT src) {
    HTEXT cur = prop_current_record(set);
    if (cur == src) return;
    if (cur) {
        text_assign(cur, src);
        return;
    }
    if (HTEXT copy = text_dup(src)) {
        rec_sethtext(set, PROP_SET_CURRENT, copy);
        text_free(copy);
    }
}

void redraw(HVIEW list) { prop_post_cmd(list, PROPEV_STYLE); }

void save_if_modified(HTEXT records) {
    if (records && records->modified) cfg_records_save(records);
}

HWND top_of(HVIEW list) { return list && list->hwnd ? win_get_toplevel(list->hwnd) : nullptr; }

void start_preview(HWND w, uint32_t kind) {
    if (w && (kind == CFGKIND_VIEW || kind == CFGKIND_PRINT || kind == CFGKIND_PARA)) SetTimer(w, PREVIEW_TIMER, PREVIEW_DELAY);
}

// Appends the record to the set's list and makes it the current record.
void adopt_new(HVIEW list, HTEXT set, HTEXT records, HTEXT rec) {
    rec_append(records, rec);
    save_if_modified(records);
    replace_record(set, rec);
    redraw(list);
}

// NEW, save-as and its keeping form. The record list is looked at first: without one the
// command changes nothing.
void new_record(HVIEW list, HTEXT set, HTEXT cur, uint32_t cmd) {
    HTEXT records = cfg_set_records(set, CFGREC_KEEPOPEN);
    if (!records) return;
    HTEXT rec = rec_new();
    if (!rec) return;
    const bool view = cfg_set_kind(set) == CFGKIND_VIEW;
    if (cmd == CMD_NEW) {
        if (view) style_view_defaults(rec);
    } else {
        rec_sethdrtext(rec, REC_HDR_SUBJECT, subject_of(cur).c_str());
        HTEXT common = view ? rec_gethtext(set, PROP_SET_COMMON) : nullptr;
        if (HTEXT body = common ? rec_getbody(common) : nullptr) {
            rec_setbody(rec, body);
            text_free(body);
        }
        if (cur && !(view && is_standard(set, cur))) {
            // The style as the list shows it: its own values over the common ones.
            if (common) {
                rec_merge(rec, cur, REC_BODY);
            } else if (HTEXT body = rec_getbody(cur)) {
                rec_setbody(rec, body);
                text_free(body);
            }
        }
    }
    if (!prop_name_dialog(rec)) {
        text_free(rec);
        return;
    }
    if (cmd != CMD_NEW) {
        if (HTEXT perfile = rec_gethtext(set, PROP_SET_PERFILE)) {
            rec_merge(rec, perfile, REC_BODY);
            rec_setbody(perfile, "");
        }
    }
    if (cmd != CMD_SAVETO) adopt_new(list, set, records, rec);
    text_free(rec);
    if (cmd == CMD_NEW) prop_settings_reload_set(list, nullptr);
}

void show_record(HVIEW list, HTEXT rec) {
    redraw(list);
    prop_settings_reload_set(list, rec);
}

void remove_record(HVIEW list, HTEXT set, HTEXT cur) {
    if (!cur) return;
    if (is_standard(set, cur) || is_control(set, cur)) {
        msgbox_ok("%s", kNoRemove);
        return;
    }
    const std::string name = subject_of(cur);
    if (msgbox_yesno(kAskRemove, name.c_str()) != 6) return;
    HTEXT records = cfg_set_records(set, CFGREC_KEEPOPEN);
    if (!records) return;
    const RECID id = id_of(cur);
    rec_removebyid(records, &id);
    save_if_modified(records);
    RECID std{};
    if (HTEXT found = rec_findbyid(records, cfg_std_recid(set, &std))) {
        show_record(list, found);
        text_free(found);
    }
    redraw(list);
}

void reset_set(HVIEW list, HTEXT set, HTEXT cur) {
    const RECID id = id_of(cur);
    if (!cfg_set_maint(set, CMD_INIT)) return;
    if (cfg_set_kind(set) == CFGKIND_ENV) {
        if (HTEXT sys = cfg_sys_record()) {
            cfg_prefs_load(sys);
            text_road(ime_roads.apply_options);
            text_save(sys);
            text_free(sys);
        }
    }
    HTEXT records = cfg_set_records(set, CFGREC_KEEPOPEN);
    if (!records) return;
    HTEXT found = cur ? rec_findbyid(records, &id) : nullptr;
    RECID std{};
    if (!found) found = rec_findbyid(records, cfg_std_recid(set, &std));
    if (!found) return;
    show_record(list, found);
    text_free(found);
    redraw(list);
}

void own_style(HVIEW list, HTEXT set, HTEXT cur) {
    if (!cur) return;
    const RECID old = id_of(cur);
    RECID emb{};
    if (cfg_rec_special(set, &old) || !cfg_embedded_id_set(set, &emb)) return;
    rec_setmsgid(cur, nullptr, &emb);
    redraw(list);
    if (!tobj_getint(set, SET_OWNDIALOG)) return;
    if (HTEXT stored = cfg_rec_get(set, &old, 0)) {
        rec_setmsgid(stored, nullptr, &emb);
        cfg_embed_save(set, stored);
        text_free(stored);
    }
}

// The name field's text on OK, or false when cancelled.
bool ask_name(const std::string& start, std::string* out) {
    HWND d = dlg_new();
    HWND pane = d ? dlg_new_pane(d) : nullptr;
    if (!pane) {
        if (d) DestroyWindow(d);
        return false;
    }
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(kNameTitle));
    dlg_add_okcancel(pane);
    HTEXT name = text_newstr(start.c_str());
    HVIEW field = name ? view_create(name, pane, NAME_FIELD_STYLE, NAME_FIELD_ID, 0) : nullptr;
    if (field) {
        PANELAYOUT pl = field->pane.layout;
        pl.side = SIDE_TOP;
        pl.width = 40 * std::max(1, view_line_height(field) / 2);
        pl.height = view_line_height(field) + 6;
        view_set_layout(field, &pl);
        text_gotoend(name);
    }
    const bool ok = field && dlg_run(d);
    if (ok) *out = text_string(name);
    dlg_close(d);
    text_free(name);
    return ok;
}

}  // namespace

// ---- The name dialog ----

int prop_name_dialog(HTEXT record) {
    if (!record) return 0;
    std::string name = subject_of(record);
    for (;;) {
        if (!ask_name(name, &name)) return 0;
        // A name with a leading period reads as an extension entry in the list dialog.
        if (!name.empty() && name[0] == '.') {
            msgbox_ok("%s", cfg_name_noperiod);
            continue;
        }
        name = name.substr(0, name.find_first_of("\r\n"));
        rec_sethdrtext(record, REC_HDR_SUBJECT, name.c_str());
        return 1;
    }
}

// ---- Command lines ----

void prop_settings_cmd(HVIEW list, uint32_t cmd) {
    if (!list) return;
    HTEXT set = static_cast<HTEXT>(const_cast<void*>(prop_cur_text(list, PROPK_RECORD)));
    if (!is_set(set)) return;
    HTEXT cur = prop_current_record(set);
    switch (cmd) {
    case CMD_NEW:
    case CMD_SAVEAS:
    case CMD_SAVETO: new_record(list, set, cur, cmd); return;
    case CMD_TMP: own_style(list, set, cur); return;
    case CMD_CFG6: prop_scope_cmd(list, CMD_CFG6); return;
    case CMD_EDIT:
        if (cur && cfg_edit_dialog(set, cur, CFGEDIT_EMBEDDED)) tobj_setint(set, SET_EDITED, 1);
        return;
    case CMD_INIT: reset_set(list, set, cur); return;
    case CMD_LIST:
        if (cfg_set_kind(set) == CFGKIND_PARA) {
            RECID id = id_of(cur);
            if (cfg_list_dialog(set, &id, 0)) redraw(list);
        } else if (HWND top = top_of(list)) {
            PostMessage(top, WM_DOCOMMAND, id_pack("LIST"), 0);
        }
        return;
    case CMD_OPEN:
        cfg_set_maint(set, CMD_OPEN);
        if (HWND top = top_of(list)) PostMessage(top, WM_DOCOMMAND, CFGCMD_CANCEL, 0);
        return;
    case CMD_REMOVE: remove_record(list, set, cur); return;
    case CMD_RENAME:
        if (!cur || !prop_name_dialog(cur)) return;
        if (HTEXT records = cfg_set_records(set, CFGREC_KEEPOPEN)) {
            rec_store(records, cur);
            save_if_modified(records);
        }
        redraw(list);
        return;
    default: return;
    }
}

// ---- The record applier and the list's sets ----

void prop_settings_apply_record(HVIEW list, HTEXT record, HTEXT set) {
    if (!list || !list->text) return;
    prop_cur_text(list, PROPK_RECORD);  // the text cursor to the caret
    if (!set) return;
    const uint32_t kind = cfg_set_kind(set);
    HTEXT t = list->text;
    bool first = true;
    int64_t pos = 0;
    while (pos < text_len(t)) {
        HTEXT s = set_at(list, pos);
        if (s && cfg_set_kind(s) == kind) {
            if (first && record) replace_record(s, record);
            first = false;
            prop_load_item(list, pos);
        }
        pos = next_line(t, pos);
    }
    text_setcur(t, pos);
    start_preview(list->hwnd, kind);
}

void prop_settings_reload_set(HVIEW list, HTEXT record) {
    if (!list || !list->text) return;
    prop_settings_apply_record(list, record, set_at(list, text_getcur(list->text)));
}

HTEXT prop_settings_find_set(HVIEW list, uint32_t kind) {
    if (!list || !list->text) return nullptr;
    for (int64_t pos : line_starts(list->text))
        if (HTEXT s = set_at(list, pos); s && cfg_set_kind(s) == kind) return s;
    return nullptr;
}

int64_t prop_settings_dispatch(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam) {
    HVIEW list = w ? w->view : nullptr;
    HTEXT set = list ? static_cast<HTEXT>(const_cast<void*>(prop_cur_text(list, PROPK_RECORD))) : nullptr;
    if (!is_set(set)) return 0;
    auto proc = reinterpret_cast<WINHOOKPROC>(tobj_getptr(set, CFGSET_CLASSPROC));
    if (!proc) return 0;
    HTEXT saved = list->propcurrec;
    list->propcurrec = set;
    const int64_t r = proc(w, msg, wparam, lparam, set);
    if (IsWindow(w) && w->view == list) list->propcurrec = saved;
    if (msg == WM_PROPCMD && uint32_t(wparam) == PROPEV_CHANGED) start_preview(w, cfg_set_kind(set));
    return r;
}

HTEXT prop_settings_record_copy(HVIEW list, HTEXT set, HVIEW view, HTEXT base) {
    if (!view || !list || !list->text || !set) return nullptr;
    if (!base) base = prop_current_record(set);
    HTEXT copy = base ? text_dup(base) : rec_new();
    if (!copy) return nullptr;
    bool any = false;
    for (int64_t pos : line_starts(list->text)) {
        if (set_at(list, pos) != set) continue;
        any = true;
        prop_store_item(list, pos, copy);
    }
    if (!any) {
        text_free(copy);
        return nullptr;
    }
    return copy;
}

// ---- Saving at OK ----

int prop_settings_save_set(HTEXT set, HTEXT work) {
    HTEXT cur = prop_current_record(set);
    if (!cur) return 1;
    if (cfg_embed_save(set, cur)) return 1;
    const RECID id = id_of(cur);
    if (cfg_rec_special(set, &id)) return 1;
    if (HTEXT records = cfg_set_records(set, CFGREC_KEEPOPEN)) {
        if (HTEXT common = rec_gethtext(set, PROP_SET_COMMON)) {
            if (common->modified) cfg_rec_store_notify(set, records, common);
            if (cur->modified) cfg_rec_store_notify(set, records, cur);
        } else if (cur->modified) {
            RECID emb{};
            int answer = 6;
            if (work && rec_getint(work, WORK_MENUORDER) && cfg_embedded_id_set(set, &emb)) {
                const char* title = tobj_getstr(set, CFGSET_TITLE);
                const std::string name = subject_of(cur);
                answer = msgbox(4, kAskUpdate, title ? title : "", name.c_str());
            }
            if (answer == 6) {
                cfg_rec_store_notify(set, records, cur);
            } else if (answer == 7) {
                rec_setmsgid(cur, nullptr, &emb);
                cfg_embed_save(set, cur);
            } else {
                return 0;
            }
        }
        save_if_modified(records);
    }
    if (cfg_set_kind(set) == CFGKIND_ENV) {
        text_save(cur);
        cur->modified = 1;
    }
    return 1;
}

void prop_settings_save_system(HTEXT) {
    // The dialog edited the cached system record itself.
    HTEXT sys = cfg_sys_record();
    if (sys) text_saveifdirty(sys);
    text_free(sys);
    app_apply_settings();
}

void prop_settings_embed_all(HVIEW view, HTEXT type_set, HTEXT type_rec, HTEXT view_set, HTEXT view_rec,
                             HTEXT print_set, HTEXT print_rec, HTEXT system) {
    HTEXT doc = view ? view->text : nullptr;
    if (!doc || doc->formatmode != 1 || doc->partwin) return;
    tobj_addheader(doc);
    if (view_rec && system && (uint32_t(rec_getint(system, SYS_OPTIONS)) & 0x100)) rec_setint(view_rec, VIEW_HEADFORM, 2);
    if (type_set && type_rec) cfg_embed_store(type_set, type_rec, doc, CFGCOPY_HEADER);
    if (view_set && view_rec) cfg_embed_store(view_set, view_rec, doc, CFGCOPY_HEADER);
    if (print_set && print_rec) cfg_embed_store(print_set, print_rec, doc, CFGCOPY_HEADER);
}

void prop_settings_make_own(HWND dialog, HVIEW view, HTEXT type_set, HTEXT view_set, HTEXT print_set,
                            HTEXT type_rec, HTEXT view_rec, HTEXT print_rec) {
    if (!view) return;
    const bool print = view->printset;  // choosing the view style clears it
    auto own = [](HTEXT set, HTEXT rec, RECID* emb) {
        if (!set || !rec || !cfg_embedded_id_set(set, emb)) return false;
        rec_setmsgid(rec, nullptr, emb);
        cfg_embed_save(set, rec);
        return true;
    };
    RECID emb{};
    if (own(type_set, type_rec, &emb) && view->text) style_assign(view->text, &emb, view);
    if (own(print_set, print_rec, &emb)) print_settings_apply(view, &emb);
    if (own(view_set, view_rec, &emb)) style_view_setx(view, &emb, 1);
    if (!dialog) return;
    prop_settings_title(dialog, view, type_set, print ? print_set : view_set, print ? view_set : nullptr);
}

// ---- Clear-style commands ----

HTEXT prop_clear_fields(uint32_t cmd) {
    HTEXT out = text_new();
    if (!out) return nullptr;
    for (const ClearCmd& c : kClearCmds) {
        int first = 0, count = 1;
        if (cmd == c.id) {
            count = c.levels ? 6 : 1;
        } else if (c.levels && cmd > c.id && cmd <= c.id + 6) {
            first = int(cmd - c.id) - 1;
        } else {
            continue;
        }
        for (const uint32_t* k = c.keys; *k; k++)
            for (int n = first; n < first + count; n++) text_printf(out, "%id\n", *k + uint32_t(n));
        break;
    }
    text_rewind(out);
    return out;
}

void prop_clear_styles(HTEXT record, uint32_t cmd, HVIEW list) {
    HTEXT fields = prop_clear_fields(cmd);
    if (!fields) return;
    if (list) prop_store_all(list);
    if (record) {
        const std::string s = text_string(fields);
        for (size_t at = 0; at < s.size();) {
            size_t e = s.find('\n', at);
            if (e == std::string::npos) e = s.size();
            if (const uint32_t key = id_pack(s.substr(at, e - at).c_str())) rec_delete(record, key);
            at = e + 1;
        }
    }
    text_free(fields);
    if (list) prop_load(list);
}

void style_choice_clear(HVIEW view) {
    if (!view || !view->stylechoice) return;
    for (uint32_t k : kViewOverrides) rec_delete(view->stylechoice, k);
}

// ---- Record comparison ----

namespace {

// The raw value of a body field and whether it is there.
bool raw_value(HTEXT rec, uint32_t key, std::string* out) {
    if (!rec || !rec_hasfield(rec, key, REC_IDKEY | REC_BODY)) return false;
    int64_t len = 0;
    const char* p = reinterpret_cast<const char*>(rec_get(rec, key, REC_IDKEY | REC_BODY | REC_RAW, &len));
    out->assign(p ? p : "", p && len > 0 ? size_t(len) : 0);
    return true;
}

bool same_number(const std::string& a, const std::string& b) {
    return std::strtol(a.c_str(), nullptr, 10) == std::strtol(b.c_str(), nullptr, 10);
}

}  // namespace

HTEXT cfg_rec_diff(HTEXT record, HTEXT ref, HTEXT ref2, int mode) {
    if (!record) return nullptr;
    HTEXT body = rec_getbody(record);
    HTEXT out = body ? text_newstr("\r\n") : text_dup(record);
    if (!out) {
        text_free(body);
        return nullptr;
    }
    if (body) {
        text_gotoend(out);
        text_instext(out, body);
        text_free(body);
        std::vector<uint32_t> equal;
        const std::string s = text_string(out);
        for (size_t at = 2; at < s.size();) {
            size_t e = s.find('\n', at);
            if (e == std::string::npos) e = s.size();
            const std::string line = s.substr(at, e - at);
            at = e + 1;
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) continue;
            const uint32_t key = id_pack(line.substr(0, colon).c_str());
            if (!key) continue;
            std::string mine, theirs;
            if (!raw_value(out, key, &mine)) continue;
            // A key neither reference holds reads as empty there.
            if (!raw_value(ref, key, &theirs)) raw_value(ref2, key, &theirs);
            if (mine == theirs || (mode == 25963 && key == 1211121817 && same_number(mine, theirs)))
                equal.push_back(key);
        }
        for (uint32_t key : equal) rec_delete(out, key);
    }
    text_rewind(out);
    out->modified = 0;
    return out;
}
