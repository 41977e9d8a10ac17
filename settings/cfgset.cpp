// Settings sets: the kinds table, the set object and its messages, loading a kind's file
// with its version check and factory fill, and the lookups of one record.
#include "settings/printset.h"
#include "settings/cfgset.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "text/fileutil.h"
#include "text/recfield.h"
#include "settings/cfgprefsdlg.h"
#include "markup/styletype.h"
#include "markup/syndef.h"
#include "markup/synrule.h"
#include "settings/cfg.h"
#include "settings/cfgbak.h"
#include "settings/cfgedit.h"
#include "settings/cfgitem.h"
#include "settings/cfglist.h"
#include "settings/cfgres.h"
#include "settings/cfgrules.h"
#include "settings/foldercfg.h"
#include "ui/propdlg.h"
#include "settings/cfgstyle.h"
#include "settings/cfgtheme.h"
#include "settings/cfgtpl.h"
#include "settings/presetpara.h"
#include "settings/presetprint.h"
#include "settings/presettext.h"
#include "settings/presetview.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "markup/cond.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/hooks.h"
#include "ui/proplist.h"
#include "ui/window.h"

namespace {

// Record IDs of a kind: the first three words, the kind is the fourth.
constexpr uint32_t ID_A = 2015064612u;
constexpr uint32_t STD_B = 623793920u, STD_C = 484910015u;
constexpr uint32_t HDR_B = 739298944u, HDR_C = 484981562u;

constexpr uint32_t ADDRESS_COLUMNS = 33843036;  // header field of the address book
// Load flags of the list: a missing file is an empty list bound to the path. A list never
// keeps its file open: a shared lock held by one reader would refuse every other set's save.
constexpr uint32_t LOAD_LIST = 0x1100;
constexpr uint32_t LOAD_REFILL = 0x100;
// How long an add waits for another writer of the kind's folder, and for a busy file.
// Generous: on a loaded machine another editor's add can keep both busy for seconds.
constexpr int LOCK_WAIT_MS = 15000, SAVE_WAIT_MS = 10000;
constexpr int LOCK_STEP_MS = 5, SAVE_STEP_MS = 10;

enum Items : uint8_t { NO_ITEMS, ITEM_DEFS, THEME_ITEMS };

struct KINDDEF {
    uint32_t kind;
    const char* title;  // UTF-8
    int version;
    bool whole;
    Items items;
};

const KINDDEF KINDS[] = {
    {CFGKIND_FILE, "ファイル", 101, false, ITEM_DEFS},
    {CFGKIND_VIEW, "表示", 100, false, ITEM_DEFS},
    {CFGKIND_THEME, "テーマ", 0, false, THEME_ITEMS},
    {CFGKIND_PARA, "段落", 101, false, ITEM_DEFS},
    {CFGKIND_PRINT, "印刷", 0, false, ITEM_DEFS},
    {CFGKIND_ENV, "環境", 0, false, ITEM_DEFS},
    {CFGKIND_COLOR, "色分け", 100, false, ITEM_DEFS},
    {CFGKIND_SEARCH, "高度な検索指定", 0, false, NO_ITEMS},
    {CFGKIND_HOLIDAY, "祝日", 0, true, NO_ITEMS},
    {CFGKIND_SORT, "振り分け", 0, false, NO_ITEMS},
    {CFGKIND_TEMPLATE, "テンプレート", 0, false, NO_ITEMS},
    {CFGKIND_SIGN, "署名", 0, false, NO_ITEMS},
    {CFGKIND_ADDRESS, "アドレス帳", 0, true, NO_ITEMS},
    {CFGKIND_FAVORITE, "お気に入り", 0, true, NO_ITEMS},
    {CFGKIND_HISTORY, "履歴", 0, true, NO_ITEMS},
};

const KINDDEF* kind_def(uint32_t kind) {
    for (const KINDDEF& k : KINDS)
        if (k.kind == kind) return &k;
    return nullptr;
}

const char* const HOLIDAYS[] = {
    "2001: 1/1,8,2/12,3/20,4/30,5/3,4,5,7/20,9/15,24,10/8,11/3,23,12/24",
    "2002: 1/1,14,2/11,3/21,4/29,5/3,4,6,7/20,9/16,23,10/14,11/4,11/23,12/23",
    "2003: 1/1,13,2/11,3/21,4/29,5/3,5,7/21,9/15,23,10/13,11/3,24,12/23",
    "2004: 1/1,12,2/11,3/20,4/29,5/3,4,5,7/19,9/20,23,10/11,11/3,23,12/23",
    "2005: 1/1,10,2/11,3/21,4/29,5/3,4,5,7/18,9/19,23,10/10,11/3,23,12/23",
    "2006: 1/1,9,2/11,3/20,4/29,5/3,4,5,7/17,9/18,23,10/9,11/3,23,12/23",
    "2007: 1/1,8,2/12,3/21,4/30,5/3,4,5,7/16,9/17,24,10/8,11/3,23,12/24",
    "2008: 1/1,14,2/11,3/21,4/29,5/3,4,5,6,7/21,9/15,23,10/13,11/3,24,12/23",
    "2009: 1/1,12,2/11,3/20,4/29,5/3,4,5,6,7/20,9/21,22,23,10/12,11/3,23,12/23",
    "2010: 1/1,11,2/11,3/22,4/29,5/3,4,5,7/19,9/20,23,10/11,11/3,23,12/23",
    "2011: 1/1,10,2/11,3/21,4/29,5/3,4,5,7/18,9/19,23,10/10,11/3,23,12/23",
    "2012: 1/1,9,2/11,3/21,4/29,30,5/3,4,5,7/16,9/17,23,24,10/8,11/3,23,12/23,24",
};

// Strings of the internal code, converted once.
struct STRINGS {
    std::string titles[sizeof KINDS / sizeof KINDS[0]];
    std::string sort_dialog, search_dialog, notice, unsaved, std_name, auto_name, none_name, embedded_name,
        disp_heading;
    STRINGS() {
        for (size_t i = 0; i < sizeof KINDS / sizeof KINDS[0]; i++) titles[i] = cfg_u8(KINDS[i].title);
        sort_dialog = cfg_u8(
            "USE\t使用する\tcheck\nFINDH\t条件\tfindh\n"
            "MODE\tモード\tchoice;str=0:移動先へ移動,TRASH:ごみ箱へ移動\nMBX\t移動先\tmbx\n");
        search_dialog = cfg_u8(
            "FIND:\t検索\tstr;histid=SEARCH;help=hed:search:find\n"
            "FFINDM\tモード\tchoice;str=BASIC:基本,FUZZY:曖昧,WORD:単語,RE:正規;help=hed:grep:ffindm\n"
            "NULL\n"
            "FFIND-~8:\t大文字と小文字を区別\tcheck;help=hed:search:case\n"
            "FFIND-~12:\t\\を通常文字として検索\tcheck;help=hed:search:yen\n"
            "FFIND-10:\t空白と記号をスキップ\tcheck;help=hed:search:skipsp\n"
            "MSGHDR:\tメッセージヘッダの検索\tcheck;help=メールのメッセージヘッダを検索します。"
            "検索文字列に「ヘッダ名: 検索文字列」を指定します\n"
            "NULL\n"
            "GUIDE\t例1(差出人): From: taro@example.com\n"
            "GUIDE\t例2(送信済): x:sent: 1\n");
        notice = cfg_u8("設定を初期化しました。\n");  // after the display name
        std_name = cfg_u8("標準");
        auto_name = cfg_u8("自動判別");
        none_name = cfg_u8("なし");
        embedded_name = cfg_u8("専用設定");
        disp_heading = cfg_u8("表示");
        unsaved = cfg_u8("設定を保存できませんでした。\n");  // after the display name
    }
};

const STRINGS& strings() {
    static const STRINGS s;
    return s;
}

const char* title_of(const KINDDEF* d) {
    return d ? strings().titles[static_cast<size_t>(d - KINDS)].c_str() : nullptr;
}

uint32_t kind_of(HTEXT set) { return static_cast<uint32_t>(tobj_getint(set, CFGSET_KIND)); }

// The registry of texts attached to a set: the one pointer of its data block.
HTEXT* registry_of(HTEXT set) { return set ? static_cast<HTEXT*>(set->procdata) : nullptr; }

void store_items(HTEXT set, HTEXT items) {
    if (!items) return;
    const char* s = text_cstr(items);
    tobj_settext(set, CFGSET_ITEMTEXT, items);
    tobj_setptr(set, CFGSET_ITEMS, s);
    text_free(items);
}

// Deletes from the first heading titled "表示" to the end.
void cut_display_section(HTEXT items) {
    const std::string& title = strings().disp_heading;
    text_rewind(items);
    do {
        int64_t n = 0;
        const char* p = text_line(items, &n);
        std::string_view l(p ? p : "", p ? static_cast<size_t>(n) : 0);
        size_t dots = l.find_first_not_of('.');
        if (dots > 0 && dots != std::string_view::npos && l.substr(dots) == title) {
            int64_t at = text_getcur(items);
            text_delete(items, text_len(items) - at);
            break;
        }
    } while (text_linedown(items));
    text_rewind(items);
}

// The record callbacks are called as the property list's converters.
static_assert(std::is_same_v<decltype(&syn_rule_record_cb), PROPCONVERTPROC>);
static_assert(std::is_same_v<decltype(&search_cond_record_cb), PROPCONVERTPROC>);

// The settings dialog's class callback of a kind; the print layout's comes with the print layer.
WINHOOKPROC class_proc(uint32_t kind) {
    switch (kind) {
    case CFGKIND_FILE: return style_type_dlg_proc;
    case CFGKIND_VIEW: return cfg_view_dlg_proc;
    case CFGKIND_PARA: return cfg_para_dlg_proc;
    case CFGKIND_ENV: return cfg_env_item_hook;
    case CFGKIND_COLOR: return cfg_color_dlg_proc;
    case CFGKIND_SEARCH: return cfg_search_dlg_proc;
    case CFGKIND_SORT: return cfg_sort_dlg_proc;
    case CFGKIND_PRINT: return print_setup_proc;
    default: return nullptr;
    }
}

// A new set of the kind: its properties, not cached.
HTEXT set_new(uint32_t kind) {
    HTEXT set = text_new();
    if (!set) return nullptr;
    auto* data = static_cast<HTEXT*>(calloc(1, sizeof(HTEXT)));
    if (!data) {
        text_free(set);
        return nullptr;
    }
    set->procdata = data;
    tobj_setproc(set, cfg_set_proc);
    set->b19 = 1;
    tobj_setint(set, CFGSET_KIND, static_cast<intptr_t>(kind));
    const KINDDEF* d = kind_def(kind);
    int version = d ? d->version : (kind == CFGKIND_EMBEDDED ? 100 : 0);
    if (d) {
        if (d->items == ITEM_DEFS) cfg_set_items(set, kind);
        if (d->items == THEME_ITEMS) store_items(set, cfg_color_item_names());
        switch (kind) {
        case CFGKIND_COLOR:
            tobj_setint(set, CFGSET_AUTO, 1);
            tobj_setint(set, CFGSET_SECTIONS, 1);
            tobj_setstr(set, CFGSET_COLUMNS, "<USE><COL><OP>");
            tobj_setptr(set, CFGSET_RECPROC, reinterpret_cast<const void*>(&syn_rule_record_cb));
            break;
        case CFGKIND_SORT:
            tobj_setint(set, CFGSET_NONE, 1);
            tobj_setint(set, CFGSET_SECTIONS, 1);
            tobj_setstr(set, CFGSET_COLUMNS, "<USE><FINDH>");
            tobj_setptr(set, CFGSET_DIALOG, strings().sort_dialog.c_str());
            break;
        case CFGKIND_TEMPLATE: tobj_setint(set, CFGSET_NONE, 1); break;
        case CFGKIND_SEARCH:
            tobj_setint(set, CFGSET_SECTIONS, 2);
            tobj_setstr(set, CFGSET_COLUMNS, "<ANDOR><FIND>");
            tobj_setptr(set, CFGSET_DIALOG, strings().search_dialog.c_str());
            tobj_setptr(set, CFGSET_RECPROC, reinterpret_cast<const void*>(&search_cond_record_cb));
            break;
        default: break;
        }
        if (WINHOOKPROC proc = class_proc(kind)) tobj_setptr(set, CFGSET_CLASSPROC, reinterpret_cast<const void*>(proc));
        tobj_setstr(set, CFGSET_TITLE, title_of(d));
        if (d->whole) tobj_setint(set, CFGSET_WHOLE, 1);
    }
    if (version) tobj_setint(set, CFGSET_VERSION, version);
    return set;
}

bool has_record(HTEXT list, const RECID* id) { return rec_findfield(list, "Message-Id:", id, REC_FINDID, nullptr) >= 0; }

void append_line(HTEXT list, const char* line) {
    text_addbytes(list, line, static_cast<int64_t>(strlen(line)));
    text_addbytes(list, "\r\n", 2);
}

// The factory records of the kind into target (the list itself, or a scratch text when the
// list is repaired). Whole-file kinds write into the list's header and free lines.
void factory_records(HTEXT set, HTEXT list, HTEXT target, uint32_t kind) {
    switch (kind) {
    case CFGKIND_FILE: preset_text_types(set, target); return;
    case CFGKIND_VIEW: preset_view_styles(set, target); return;
    case CFGKIND_COLOR: syn_factory_sets(set, target); return;
    case CFGKIND_PRINT: preset_print_layouts(set, target); return;
    case CFGKIND_PARA: preset_para_styles(set, target); return;
    case CFGKIND_THEME: preset_themes(set, target); return;
    case CFGKIND_HOLIDAY:
        rec_ensureeol(list);
        for (const char* l : HOLIDAYS) append_line(list, l);
        return;
    case CFGKIND_ADDRESS:
        // The header's own line end ends the column list.
        rec_sethdrraw(list, ADDRESS_COLUMNS, "FLAG\tNAME\tNAMEJ\tNAMEA\tEMAIL\tTEL\tTEL2\tADR\tREM");
        return;
    default: break;
    }
    if (preset_templates(set, target, kind) || tobj_getint(set, CFGSET_WHOLE)) return;
    RECID std;
    HTEXT rec = cfg_rec_make(cfg_std_recid_kind(kind, &std), strings().std_name.c_str());
    if (!rec) return;
    if (const void* desc = tobj_getptr(set, CFGSET_DIALOG)) prop_dialog_flags(rec, nullptr, desc, 4);
    rec_append(target, rec);
    text_free(rec);
}

// Appends the records of `from` whose IDs the list lacks: a repair brings back what was
// lost without doubling the factory records the user kept.
void merge_missing(HTEXT list, HTEXT from) {
    text_rewind(from);
    while (HTEXT rec = rec_readnext(from)) {
        RECID id;
        if (rec_getmsgid(rec, nullptr, &id) && !has_record(list, &id)) rec_append(list, rec);
        text_free(rec);
    }
}

// Makes the header of the list and fills the factory records; `empty` when the list had
// nothing to keep.
void refill(HTEXT set, HTEXT list, uint32_t kind, bool empty) {
    if (empty) rec_initnew(list);
    RECID hid;
    rec_setmsgid(list, nullptr, cfg_file_header_id(kind, &hid));
    const char* title = tobj_getstr(set, CFGSET_TITLE);
    rec_sethdrtext(list, REC_HDR_SUBJECT, title ? std::string(title).c_str() : "");
    if (int version = static_cast<int>(tobj_getint(set, CFGSET_VERSION))) rec_sethdrint(list, CFGSET_VERSION, version);
    if (empty) {
        factory_records(set, list, list, kind);
        return;
    }
    HTEXT scratch = text_new();
    if (!scratch) return;
    factory_records(set, list, scratch, kind);
    merge_missing(list, scratch);
    text_free(scratch);
}

// Replaces the request's content by the text's.
void answer(HTEXT req, HTEXT with) {
    text_clear(req);
    if (with) text_instext(req, with);
    text_rewind(req);
}

}  // namespace

// ---- Opening ----

HTEXT cfg_set_open(uint32_t kind) {
    if (kind)
        if (HTEXT cached = cfg_cache_get(kind)) return cached;
    HTEXT set = set_new(kind);
    // Kind 0 has no name to be cached under.
    if (set && kind) cfg_cache_put(kind, set);
    return set;
}

// The view pointer binds the set to one view: shared through the cache, a second view
// would take the first one's embedded styles away from it.
HTEXT cfg_set_open_view(uint32_t kind, HVIEW view) {
    if (!view) return cfg_set_open(kind);
    HTEXT set = set_new(kind);
    if (set) tobj_setptr(set, CFGSET_VIEW, view);
    return set;
}

int cfg_set_items(HTEXT set, uint32_t kind) {
    if (!set) return 0;
    store_items(set, cfg_item_defs(kind));
    return 1;
}

// ---- Loading ----

HTEXT cfg_set_records(HTEXT set, int flags) {
    if (!set) return nullptr;
    HTEXT list = tobj_gettext(set, CFGSET_LIST);
    if (list && !(flags & CFGREC_RELOAD) && (!(flags & CFGREC_KEEPOPEN) || tobj_getint(set, CFGSET_KEEPOPEN)))
        return list;
    const bool fresh = !list;
    if (fresh) {
        if (!(list = text_new())) return nullptr;
        list->b19 = 1;
    }
    const uint32_t kind = kind_of(set);
    HTEXT path = tobj_getstr(set, CFGSET_PATH) ? cfg_base_file(set, kind) : cfg_file_path(kind, CFGFILE_CFG);
    int keep = flags & CFGREC_KEEPOPEN;
    int ok = path && text_loadfile(list, path, LOAD_LIST);

    std::string notice;
    const int version = static_cast<int>(tobj_getint(set, CFGSET_VERSION));
    // Junk above the header (a byte-order mark, empty lines) would hide the whole header.
    if (ok) cfg_trim_top(list);
    // A header without its version field is damage to repair, not an older version.
    const bool lost_version = ok && version && text_len(list) > 0 && !rec_hashdr(list, CFGSET_VERSION);
    if (ok && version && text_len(list) > 0 && !lost_version && rec_gethdrint(list, CFGSET_VERSION) < version) {
        // The user's records go: the file is copied aside first.
        const std::string copy = cfg_copy_aside(text_cstr(path));
        text_clear(list);
        const char* title = tobj_getstr(set, CFGSET_TITLE);
        notice = std::string(title ? title : "", title ? strcspn(title, "\t\r\n") : 0) + strings().notice +
                 cfg_copy_notice(copy);
    }
    if (ok && !(flags & CFGREC_NOFILL)) {
        const bool empty = text_len(list) == 0;
        // Whole-file kinds have no standard record to lose.
        RECID std;
        const bool damaged = !empty && (lost_version || (!tobj_getint(set, CFGSET_WHOLE) &&
                                                         !has_record(list, cfg_std_recid_kind(kind, &std))));
        if (empty || damaged) {
            ok = text_loadfile(list, path, LOAD_REFILL);
            if (ok) {
                keep = 1;
                if (!empty) cfg_trim_top(list);
                refill(set, list, kind, empty);
                ok = text_save(list);
            }
        }
    }
    if (!notice.empty()) win_trace_show("%s", notice.c_str());
    text_free(path);

    if (!ok) {
        // A list that failed to reload is no longer the file's: drop it.
        if (fresh) text_free(list);
        else tobj_settext(set, CFGSET_LIST, nullptr);
        return nullptr;
    }
    if (fresh) {
        tobj_settext(set, CFGSET_LIST, list);
        text_free(list);
    }
    tobj_setint(set, CFGSET_KEEPOPEN, keep);
    return list;
}

// ---- Records ----

HTEXT cfg_rec_make(const RECID* id, const void* name) {
    HTEXT rec = rec_new();
    if (!rec) return nullptr;
    rec_setmsgid(rec, nullptr, id);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, name);
    return rec;
}

uint32_t cfg_rec_special(HTEXT set, const RECID* id) {
    if (!set || !id) return 0;
    if (rec_idisnull(id)) return tobj_getint(set, CFGSET_NONE) ? uint32_t(CFGSET_NONE) : 0u;
    if (tobj_getint(set, CFGSET_AUTO) && rec_idisspecial(id, CFGSET_AUTO)) return CFGSET_AUTO;
    uint32_t k = cfg_embedded_index(id);
    if (k && k == kind_of(set)) return CFGKIND_EMBEDDED;
    return 0;
}

HTEXT cfg_rec_get(HTEXT set, const void* key, int flags) {
    HTEXT list = cfg_set_records(set, (flags & CFGGET_KEEPOPEN) ? CFGREC_KEEPOPEN : 0);
    if (!list) return nullptr;
    if (tobj_getint(set, CFGSET_WHOLE)) return text_addref(list);
    HTEXT rec = nullptr;
    if (!key) {
        flags &= ~CFGGET_NOSTD;  // a null key names the standard record itself
    } else {
        if (flags & CFGGET_EXT) {
            rec = rec_findbyfield(list, "ext:", key, REC_FINDITEM);
        } else if (flags & CFGGET_NAME) {
            rec = rec_findbyfield(list, "Subject:", key, REC_FINDITEM);
        } else {
            const auto* id = static_cast<const RECID*>(key);
            switch (cfg_rec_special(set, id)) {
            case CFGSET_AUTO: return cfg_rec_make(id, strings().auto_name.c_str());
            case CFGSET_NONE: return cfg_rec_make(id, strings().none_name.c_str());
            case CFGKIND_EMBEDDED: return (flags & CFGGET_NOEMBED) ? nullptr : cfg_embedded_rec(set);
            default: rec = rec_findbyid(list, id); break;
            }
        }
    }
    if (!rec && !(flags & CFGGET_NOSTD)) {
        RECID std;
        rec = rec_findbyid(list, cfg_std_recid(set, &std));
    }
    if (rec) {
        rec->ltheadids = 1;
        text_linetabinit(rec);
    }
    return rec;
}

int cfg_rec_find_id(uint32_t kind, const void* name, RECID* out) {
    HTEXT set = cfg_set_open(kind);
    HTEXT rec = cfg_rec_get(set, name, CFGGET_NAME | CFGGET_NOSTD);
    text_free(set);
    RECID id{};
    int found = rec && rec_getmsgid(rec, nullptr, &id);
    text_free(rec);
    if (found && out) *out = id;
    return found ? 1 : 0;
}

RECID* cfg_std_recid_kind(uint32_t kind, RECID* out) {
    if (out) *out = {ID_A, STD_B, STD_C, kind};
    return out;
}

RECID* cfg_std_recid(HTEXT set, RECID* out) { return cfg_std_recid_kind(set ? kind_of(set) : 0, out); }

RECID* cfg_file_header_id(uint32_t kind, RECID* out) {
    if (out) *out = {ID_A, HDR_B, HDR_C, kind};
    return out;
}

uint32_t cfg_file_header_kind(const RECID* id) {
    return id && id->a == ID_A && id->b == HDR_B && id->c == HDR_C ? id->d : 0;
}

const char* cfg_rec_title(HTEXT record) {
    if (!record) return nullptr;
    RECID id;
    if (rec_getmsgid(record, nullptr, &id) && cfg_embedded_index(&id)) return strings().embedded_name.c_str();
    return rec_gethdrtext(record, REC_HDR_SUBJECT);
}

HTEXT cfg_rec_of_key(HTEXT record, uint32_t key) {
    if (!record) return nullptr;
    RECID id{};
    rec_getrecid(record, key, &id);
    HTEXT set = cfg_set_open(key);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    text_free(set);
    return rec;
}

HTEXT cfg_folder_rec(const void* path, uint32_t key, int flags) {
    return cfg_folder_rec_kind(path, key, cfg_is_template_key(key) ? CFGKIND_TEMPLATE : key, flags);
}

// The set is bound to the folder: binding the shared set of the start-up cache would move
// every other holder of it to the folder's file.
HTEXT cfg_folder_rec_kind(const void* path, uint32_t key, uint32_t kind, int flags) {
    HTEXT folder = mbx_cfg_load(path);
    RECID id{};
    if (folder) rec_getrecid(folder, key, &id);
    text_free(folder);
    HTEXT set = set_new(kind);
    if (!set) return nullptr;
    if (flags & 1) tobj_setint(set, CFGSET_WHOLE, 1);
    if (path) cfg_set_path(set, path);
    HTEXT rec = cfg_rec_get(set, &id, 0);
    text_free(set);
    return rec;
}

namespace {

// An exclusive lock on the folder of a settings file, held while one writer reads the file
// afresh, adds to it and saves it; other writers wait for it briefly.
class FolderLock {
public:
    explicit FolderLock(HTEXT path) {
        std::string native = path ? file_native_utf8(text_cstr(path)) : std::string();
        size_t slash = native.rfind('/');
        if (slash == std::string::npos) return;
        fd_ = open(slash ? native.substr(0, slash).c_str() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        held_ = file_lock_wait(fd_, LOCK_WAIT_MS, LOCK_STEP_MS) != 0;
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);  // closing lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

void report_unsaved(HTEXT set) {
    const char* title = tobj_getstr(set, CFGSET_TITLE);
    std::string name(title ? title : "", title ? strcspn(title, "\t\r\n") : 0);
    win_trace_show("%s%s", name.c_str(), strings().unsaved.c_str());
}

}  // namespace

// Another editor may have added to the file since this set read it: the list is read again
// under the folder's lock, so the save writes both its records and this one.
int cfg_set_add_record(HTEXT set, HTEXT record) {
    if (!set || !record) return 0;
    const uint32_t kind = kind_of(set);
    HTEXT path = tobj_getstr(set, CFGSET_PATH) ? cfg_base_file(set, kind) : cfg_file_path(kind, CFGFILE_CFG);
    int ok = 0;
    {
        FolderLock lock(path);
        HTEXT list = lock.held() ? cfg_set_records(set, CFGREC_KEEPOPEN | CFGREC_RELOAD) : nullptr;
        if (list && rec_append(list, record)) {
            // A reader of the file (an older editor keeps it open) makes it busy for a moment.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SAVE_WAIT_MS);
            while (!(ok = cfg_records_save(list)) && std::chrono::steady_clock::now() < deadline)
                usleep(SAVE_STEP_MS * 1000);
            // The list stays the file's: a record that could not be saved goes again.
            RECID id;
            if (!ok && rec_getmsgid(record, nullptr, &id)) rec_removebyid(list, &id);
        }
    }
    text_free(path);
    if (!ok) report_unsaved(set);
    return ok;
}

// ---- The set's messages ----

intptr_t cfg_set_proc(HTEXT set, uint32_t msg, uint64_t wparam, intptr_t lparam) {
    const auto id = static_cast<uint32_t>(wparam);
    HTEXT arg = reinterpret_cast<HTEXT>(lparam);
    switch (msg) {
    case TM_DESTROY:
        if (HTEXT* reg = registry_of(set)) {
            text_freeptrs(*reg);
            text_free(*reg);
            free(reg);
            set->procdata = nullptr;
        }
        return 0;
    case TM_GETTEXT:
        if (id == CFGQ_REGISTER) {
            HTEXT* reg = registry_of(set);
            return reinterpret_cast<intptr_t>(reg ? *reg : nullptr);
        }
        break;
    case TM_SETINT:
        if (id == CFGM_PRINTITEMS && kind_of(set) == CFGKIND_PRINT) {
            HTEXT items = cfg_item_defs(CFGKIND_PRINT);
            if (items && lparam) cut_display_section(items);
            store_items(set, items);
            tobj_defproc(set, msg, wparam, lparam);
            return 1;
        }
        break;
    case TM_QUERY:
        switch (id) {
        case CFGQ_FOLDERREC: return arg ? cfg_folder_record(set, arg) : 0;
        case CFGQ_REGISTER: {
            HTEXT* reg = registry_of(set);
            if (!reg || !arg) return 0;
            if (!*reg) {
                if (!(*reg = text_new())) return 0;
                text_setrecsize(*reg, 8);
            }
            if (!text_pushptr(*reg, arg)) return 0;
            text_addref(arg);
            return 1;
        }
        case CFGQ_ADDREC: return cfg_set_add_record(set, arg);
        case CFGQ_GETREC: {
            if (!arg) return 0;
            RECID rid{};
            bool has = rec_has(arg, REC_HDR_MSGID) && rec_getrecid(arg, REC_HDR_MSGID, &rid);
            int keep = rec_getint(arg, CFGSET_KEEPOPEN);
            HTEXT rec = cfg_rec_get(set, has ? &rid : nullptr, keep ? CFGGET_KEEPOPEN : 0);
            answer(arg, nullptr);
            if (!rec) return 0;
            rec_sethtext(arg, CFGQ_RESULT, rec);
            text_free(rec);
            return 1;
        }
        default: break;
        }
        break;
    default: break;
    }
    return tobj_defproc(set, msg, wparam, lparam);
}

uint32_t cfg_set_kind(HTEXT set) { return set ? uint32_t(tobj_getint(set, CFGSET_KIND)) : 0; }
