#include "ui/propstyle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/strfield.h"
#include "settings/cfg.h"
#include "settings/cfgedit.h"
#include "settings/cfgres.h"
#include "view/pdfroads.h"
#include "settings/cfgset.h"
#include "settings/cfgstyle.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/prop.h"
#include "ui/propchoice.h"
#include "ui/proplist.h"
#include "ui/propmaint.h"
#include "ui/tip.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/menu.h"
#include "view/redraw.h"

namespace {

constexpr uint32_t kTagKind = 5328184;       // "cfgid:" names the set's kind
constexpr uint32_t kSortKind = 5600719;
constexpr uint32_t kSortMessage = 202457923;
constexpr uint32_t kRecordArray = 67375375;
constexpr uint32_t kArrayKind = 328;
constexpr uint32_t kPicked = 818324400;
constexpr uint32_t kField = REC_IDKEY | REC_BODY;
// The book sections of a PDF document that carries the main text, in their order.
constexpr uint32_t kSections[] = {34038581, 492179526, 943213586, 608162, 15775116, 388717254};


std::string line_from(const char* p) {
    if (!p) return {};
    const char* e = p;
    while (*e && *e != '\r' && *e != '\n') e++;
    return std::string(p, size_t(e - p));
}

// Field n of the line (1-based), empty when it has none.

uint32_t pack_of(const std::string& s) {
    size_t e = 0;
    while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) e++;
    return e && e <= 12 ? id_pack(s.substr(0, e).c_str()) : 0;
}

// The live text a pointer tag of the line names, or null.
HTEXT pointer_tag(const std::string& line, uint32_t key) {
    const char* v = prop_line_option(line.c_str(), key);
    if (!v || !*v) return nullptr;
    void* h = reinterpret_cast<void*>(std::strtoull(v, nullptr, 16));
    return h && text_ishandle(h) ? static_cast<HTEXT>(h) : nullptr;
}

// The property record of an item line: the view's settings data record, else the live
// record its "prp:" names.
HTEXT record_of_line(HVIEW v, const std::string& line) {
    if (v && v->datarec) return prop_item_record(v, 0);
    return pointer_tag(line, id_pack("prp"));
}

HVIEW view_of(HTEXT record) { return record ? static_cast<HVIEW>(tobj_getptr(record, CFGSET_VIEW)) : nullptr; }

bool book_view(HVIEW v) { return v && v->text && text_road_or(0, pdf_roads.has_main_text, v->text); }

std::string u8(const char* s) { return cfg_u8(s); }

void add_line(HTEXT t, const std::string& s) {
    text_gotoend(t);
    const std::string l = s + "\r\n";
    text_addbytes(t, l.data(), int64_t(l.size()));
}

std::string recid_word(const RECID* id) {
    HTEXT m = text_newf("%m", id);
    std::string s = text_string(m);
    text_free(m);
    return s;
}

std::optional<std::string> get_value(HTEXT r, uint32_t id) {
    if (!r || !id || !rec_hasfield(r, id, kField)) return std::nullopt;
    char* p = reinterpret_cast<char*>(rec_get(r, id, kField | REC_DUP, nullptr));
    std::string s = p ? p : "";
    mem_free(p);
    return s;
}

int64_t get_int(HTEXT r, uint32_t id) {
    return r && rec_hasfield(r, id, kField) ? int64_t(uint32_t(rec_get(r, id, kField | REC_INT, nullptr))) : 0;
}

// The item under the caret: its ID, bit (-1 none), label, shown value and property record.
struct Item {
    uint32_t id = 0;
    int bit = -1, width = 1;
    std::string label, value;
    HTEXT record = nullptr;
};

bool caret_item(HVIEW v, Item* it) {
    if (!v || !v->text) return false;
    it->id = uint32_t(prop_cur_int(v, PROPK_ID));
    const char* rec = static_cast<const char*>(prop_cur_text(v, PROPK_RECORD));
    it->record = const_cast<HTEXT>(reinterpret_cast<const tagTEXT*>(rec));
    if (const char* val = static_cast<const char*>(prop_cur_text(v, PROPK_VALUE))) it->value = str_fieldstr(line_from(val), 1);
    // The accessors above leave the text cursor on the caret's line.
    HTEXT t = v->propattached ? v->propattached : v->text;
    const std::string line = line_from(text_cstr(t) + text_bol(t, text_getcur(t)));
    it->label = str_fieldstr(line, 3);
    if (const char* b = prop_line_option(line.c_str(), id_pack("bit"))) {
        it->bit = int(std::strtol(b, nullptr, 10));
        if (const char* c = std::strchr(b, ',')) it->width = int(std::strtol(c + 1, nullptr, 10));
    }
    return it->id && it->record;
}

// Puts the item's shown value (or only its bits) into a record.
void put_value(HTEXT r, const Item& it) {
    if (!r) return;
    if (it.bit >= 0) {
        int64_t v = get_int(r, it.id);
        prop_bits_put(&v, it.bit, it.width, uint32_t(std::strtoul(it.value.c_str(), nullptr, 10)));
        rec_set(r, it.id, kField | REC_INT, int32_t(uint32_t(v)));
        return;
    }
    rec_set(r, it.id, kField | REC_TEXT, reinterpret_cast<intptr_t>(it.value.c_str()));
}

// The label up to its "(&".
std::string plain_label(std::string s) {
    if (size_t a = s.find("(&"); a != std::string::npos) s.resize(a);
    return s;
}

std::string set_name(HTEXT set) {
    // A string property reads as the rest of the set's fields: its first line is the value.
    return line_from(set ? tobj_getstr(set, CFGSET_TITLE) : nullptr);
}

void common_to_set(HVIEW v, const Item& it) {
    HTEXT set = it.record;
    const std::string label = plain_label(it.label), name = set_name(set);
    const std::string q = u8("現在の「%ns」の設定を、すべての%cs%sに適用しますか？");
    const std::string setting = u8("設定");
    if (msgbox_yesno(q.c_str(), label.c_str(), int(label.size()), name.c_str(), setting.c_str()) != 6) return;
    if (HTEXT perfile = rec_gethtext(set, PROP_SET_PERFILE)) rec_deletefield(perfile, it.id, kField);
    HTEXT list = cfg_set_records(set, 0);
    if (!list) return;
    // Every record after the file header takes the value.
    std::vector<HTEXT> records;
    text_rewind(list);
    for (bool header = true; HTEXT r = rec_readnext(list); header = false) {
        if (header) text_free(r);
        else records.push_back(r);
    }
    for (HTEXT r : records) {
        put_value(r, it);
        rec_store(list, r);
        text_free(r);
    }
    if (!cfg_records_save(list)) win_trace("%s", u8("文書スタイルが保存できません\n").c_str());
}

void common_to_sections(HVIEW v, const Item& it, uint32_t cmd) {
    HTEXT set = it.record;
    HVIEW doc = view_of(set);
    if (!doc || !doc->text) return;
    const std::string label = cmd == PSCOPE_BOOKALL ? u8("全項目") : plain_label(it.label);
    const std::string name = set_name(set);
    const std::string q = u8("現在の%cs「%ns」の設定を、表紙～奥付で共通にしますか？");
    if (msgbox_yesno(q.c_str(), name.c_str(), label.c_str(), int(label.size())) != 6) return;
    const uint32_t kind = uint32_t(tobj_getint(set, CFGSET_KIND));
    const uint32_t shown = text_road_or(0, pdf_roads.variant, doc->text);
    HTEXT current = prop_current_record(set);
    for (uint32_t section : kSections) {
        if (section == shown) continue;
        const uint32_t key = section == CFG_STYLE_RECIDKEY ? cfg_style_key(doc, kind, 1, 0) : cfg_embedded_key(doc, kind, section);
        if (!key || !doc->stylechoice) continue;
        if ((cmd == PSCOPE_BOOKALL || !rec_has(doc->stylechoice, key)) && current) {
            cfg_rec_copy_into(set, current, doc->stylechoice, key, 0);
            text_road(pdf_roads.save_settings, doc, doc->text);
        }
        if (cmd == PSCOPE_BOOKITEM) {
            if (HTEXT r = cfg_embedded_build(set, key, kind)) {
                put_value(r, it);
                cfg_rec_copy_into(set, r, doc->stylechoice, key, 0);
                text_free(r);
            }
        }
    }
    text_road(pdf_roads.save_settings, doc, doc->text);
}

}  // namespace

// ---- The settings set of an item ----

HTEXT prop_item_cfgset(HVIEW view, const char* line) {
    const std::string l = line_from(line);
    uint32_t kind = 0;
    if (const char* k = prop_line_option(l.c_str(), kTagKind)) kind = pack_of(k);
    if (!kind) kind = pack_of(str_fieldstr(l, 2));
    HTEXT prop = record_of_line(view, l);
    HTEXT set = cfg_set_open_view(kind, view_of(prop));
    if (!set || !prop) return set;
    if (const char* path = tobj_getstr(prop, CFGSET_PATH)) cfg_set_path(set, line_from(path).c_str());
    if (kind == kSortKind) tobj_setptr(set, kSortMessage, tobj_getptr(prop, kSortMessage));
    if (HTEXT array = rec_gethtext(prop, kRecordArray)) {
        text_rewind(array);
        while (HTEXT r = rec_readnext(array)) {
            if (uint32_t(rec_gethdrint(r, kArrayKind)) == kind) {
                HTEXT body = rec_getbody(r);
                if (body) {
                    tobj_settext(set, CFGSET_ITEMTEXT, body);
                    tobj_setptr(set, CFGSET_ITEMS, text_cstr(body));
                    text_free(body);
                }
                // Its "Subject:" (34038581) names the set.
                if (const char* title = rec_gethdrtext(r, REC_HDR_SUBJECT)) tobj_setstr(set, CFGSET_TITLE, line_from(title).c_str());
                text_free(r);
                break;
            }
            text_free(r);
        }
    }
    return set;
}

// ---- The record list ----

HTEXT prop_list_records(HTEXT set, HTEXT prop_record) {
    if (!set) return nullptr;
    HTEXT t = text_new();
    if (!t) return nullptr;
    t->dockind = PROP_CHOICE_FORM;
    // The set is bound to the view whose document may carry its own copy of the style.
    RECID id{};
    if (cfg_embedded_id_set(set, &id)) add_line(t, recid_word(&id) + "\t" + u8("専用設定"));
    if (tobj_getint(set, CFGSET_NONE)) {
        const RECID none{};
        add_line(t, recid_word(&none) + "\t" + u8("なし"));
    }
    if (HTEXT list = cfg_set_records(set, 0)) {
        text_rewind(list);
        bool first = true;
        while (HTEXT r = rec_readnext(list)) {
            if (!first) {
                const char* m = rec_gethdrtext(r, REC_HDR_MSGID);
                const char* s = rec_gethdrtext(r, REC_HDR_SUBJECT);
                add_line(t, line_from(m) + "\t" + line_from(s));
            }
            first = false;
            text_free(r);
        }
    }
    text_rewind(t);
    return t;
}

// ---- Picking a style record ----

int prop_style_pick(HVIEW view, HTEXT set, HTEXT prop_record, HTEXT list) {
    if (!list) return 0;
    if (!prop_popup_list(list, view, 0)) return 0;
    if (HTEXT cur = prop_current_record(prop_record)) cur->modified = 1;
    const int64_t at = text_getcur(list);
    const std::string picked = line_from(text_cstr(list) + at);
    RECID id{};
    rec_idparse(&id, str_fieldstr(picked, 1).c_str());
    HTEXT rec = nullptr;
    RECID embedded{};
    const bool is_embedded = set && cfg_embedded_id_set(set, &embedded) && rec_idcmp(&id, &embedded) == 0;
    const bool is_none = !id.a && !id.b && !id.c && !id.d && prop_record && tobj_getint(prop_record, CFGSET_NONE);
    if (is_embedded || is_none) rec = prop_record ? cfg_rec_get(prop_record, &id, 0) : nullptr;
    else if (set) rec = cfg_rec_get(set, &id, CFGGET_NOSTD);
    if (!rec) return 1;
    prop_post_cmd(view, PROPEV_STYLE);
    HVIEW doc = view_of(prop_record);
    if (doc && doc->text && text_road_or(0, pdf_roads.has_main_text, doc->text) && set &&
        cfg_embedded_id_set(set, &embedded)) {
        const uint32_t kind = uint32_t(tobj_getint(set, CFGSET_KIND));
        const uint32_t key = cfg_style_key_view(doc, kind, 1);
        RECID stored{};
        if (key && doc->stylechoice && rec_getrecid(doc->stylechoice, key, &stored) && rec_idcmp(&stored, &embedded) == 0)
            rec_setmsgid(rec, nullptr, &embedded);
    }
    if (view) {
        // The set opened for the pick only reads the records; the list edits the property record.
        prop_settings_apply_record(view, rec, prop_record ? prop_record : set);
    } else if (HTEXT cur = prop_current_record(prop_record)) {
        text_clear(cur);
        text_addbytes(cur, text_cstr(rec), text_len(rec));
    }
    text_free(rec);
    if (prop_record) rec_setint(prop_record, kPicked, 1);
    return 1;
}

// ---- Scope commands ----

void prop_scope_menu(HVIEW view, HTEXT menu, int numbered) {
    if (!menu) return;
    Item it;
    if (!caret_item(view, &it)) return;
    HTEXT perfile = rec_gethtext(it.record, PROP_SET_PERFILE);
    HTEXT current = rec_gethtext(it.record, PROP_SET_CURRENT);
    std::vector<std::pair<int, std::string>> entries;
    if (perfile && rec_hasfield(perfile, it.id, kField)) {
        entries.push_back({1, u8("ファイル別")});
        if (current) {
            entries.push_back({2, u8("スタイル別にする")});
            entries.push_back({3, u8("スタイル別に戻す")});
        }
    } else if (perfile) {
        entries.push_back({1, u8("ファイル別にする")});
    }
    if (book_view(view_of(it.record))) entries.push_back({5, u8("項目を表紙～奥付で共通化...")});
    else entries.push_back({4, u8("項目設定の共通化...")});
    if (numbered) menu->dockind = PROP_CHOICE_FORM;
    text_gotoend(menu);
    int64_t last = 0;
    for (const auto& [n, label] : entries) {
        last = text_len(menu);
        std::string l;
        if (numbered) {
            l = "n:" + std::to_string(n) + "\t" + label;
        } else {
            HTEXT w = text_newf("%id", int(PSCOPE_FILE + uint32_t(n) - 1));
            l = text_string(w) + "\t" + label;
            text_free(w);
        }
        add_line(menu, l);
    }
    if (numbered) text_setcur(menu, last);
    else menu_check(menu, PSCOPE_FILE + uint32_t(entries.back().first) - 1, 1);
}

int prop_scope_popup(HVIEW view) {
    if (!view || !view->text) return 0;
    const uint32_t type = uint32_t(prop_cur_int(view, PROPK_TYPE));
    const uint32_t id = uint32_t(prop_cur_int(view, PROPK_ID));
    if (type == id_pack("cmd") || type == id_pack("msgsel") || !id) {
        tip_printf("%s", u8("設定項目にカーソルを合わせてください。").c_str());
        return 0;
    }
    HTEXT record = reinterpret_cast<HTEXT>(const_cast<void*>(prop_cur_text(view, PROPK_RECORD)));
    if (!record) return 1;
    const uint32_t kind = uint32_t(tobj_getint(record, CFGSET_KIND));
    if (kind != CFGKIND_FILE && kind != CFGKIND_VIEW && kind != CFGKIND_PRINT) {
        tip_printf("%s", u8("表示／印刷／文書スタイルに使用できます。").c_str());
        return 1;
    }
    HTEXT menu = text_new();
    if (!menu) return 1;
    prop_scope_menu(view, menu, 1);
    if (prop_popup_list(menu, view, 0)) {
        const std::string picked = line_from(text_cstr(menu) + text_getcur(menu));
        const int n = picked.rfind("n:", 0) == 0 ? int(std::strtol(picked.c_str() + 2, nullptr, 10)) : 0;
        if (n > 0) prop_scope_cmd(view, 148023u + uint32_t(n));
    }
    text_free(menu);
    return 1;
}

void prop_scope_cmd(HVIEW view, uint32_t cmd) {
    Item it;
    if (!caret_item(view, &it)) return;
    HTEXT perfile = rec_gethtext(it.record, PROP_SET_PERFILE);
    HTEXT current = rec_gethtext(it.record, PROP_SET_CURRENT);
    switch (cmd) {
    case PSCOPE_FILE:
        if (perfile && !rec_hasfield(perfile, it.id, kField)) {
            if (it.bit >= 0) rec_set(perfile, it.id, kField | REC_INT, int32_t(uint32_t(get_int(current, it.id))));
            else {
                const std::string v = get_value(current, it.id).value_or("");
                rec_set(perfile, it.id, kField | REC_TEXT, reinterpret_cast<intptr_t>(v.c_str()));
            }
        }
        break;
    case PSCOPE_STYLE:
        if (perfile) rec_deletefield(perfile, it.id, kField);
        break;
    case PSCOPE_BACK: {
        if (perfile) rec_deletefield(perfile, it.id, kField);
        std::string v;
        if (it.bit >= 0) v = std::to_string(prop_bits_get(get_int(current, it.id), it.bit, it.width));
        else v = get_value(current, it.id).value_or("");
        prop_cur_set(view, PROPK_VALUE, reinterpret_cast<intptr_t>(v.c_str()));
        break;
    }
    case PSCOPE_COMMON: common_to_set(view, it); break;
    case PSCOPE_BOOKITEM:
    case PSCOPE_BOOKALL: common_to_sections(view, it, cmd); break;
    default: return;
    }
    view_redraw(view);
}
