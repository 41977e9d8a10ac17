// Factory view styles. Most records start from the factory values of a view style; a
// "continued" record carries on from the one before it with a new ID and name and only
// the changes listed for it.
#include "settings/presetview.h"

#include <initializer_list>

#include "text/recfield.h"
#include "markup/styleview.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/text.h"
#include "ui/propmaint.h"
#include "view/dizaro.h"

const RECID preset_view_plain_id{0x787E7B3Du, 0x03752A00u, 0x467BFE54u, 0x02ADBE94u};
const RECID preset_view_document_id{0x78517969u, 0x30F5C084u, 0x053EDF15u, 0x057D89E0u};
const RECID preset_view_web_id{0x7854217Fu, 0x20750C81u, 0x04829201u, 0x04AA15C8u};
const RECID preset_view_vert2020_id{0x781B7224u, 0x20DBA486u, 0x827E579Eu, 0x85FE57C2u};
const RECID preset_view_spread_id{0x781B7224u, 0x20DBA485u, 0x827E56C4u, 0x85FE57C2u};
const RECID preset_view_program_id{0x781B7224u, 0x20DBA482u, 0x827E5454u, 0x85FE57C2u};
const RECID preset_view_table_id{0x781B7224u, 0x252E5700u, 0x0A70BCA1u, 0x0A7DBC47u};
const RECID preset_view_board_id{0x781B7224u, 0x20DBA484u, 0x827E55F9u, 0x85FE57C2u};
const RECID preset_view_viewer_id{0x785094E6u, 0x3AFF2881u, 0x3BD0E570u, 0x3EEEE2BCu};

namespace {

constexpr uint32_t KEY_SHEET = 4591;
constexpr uint32_t KEY_SPACING = 1175887058;
constexpr uint8_t STYLESRC_BUILTIN = 2;

void ints(HTEXT r, std::initializer_list<std::pair<uint32_t, int32_t>> kv) {
    for (const auto& [k, v] : kv) rec_setint(r, k, v);
}
void strs(HTEXT r, std::initializer_list<std::pair<uint32_t, const char*>> kv) {
    for (const auto& [k, v] : kv) rec_settext(r, k, cfg_u8(v).c_str());
}
void drop(HTEXT r, std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) rec_delete(r, k);
}

// A record with the factory values of a view style.
HTEXT fresh(const RECID& id, const char* name) {
    HTEXT r = cfg_rec_make(&id, cfg_u8(name).c_str());
    if (r) style_view_defaults(r);
    return r;
}

// The record goes on as the next one: a new ID and name.
void carry_on(HTEXT r, const RECID& id, const char* name) {
    rec_setmsgid(r, nullptr, &id);
    rec_sethdrtext(r, REC_HDR_SUBJECT, cfg_u8(name).c_str());
}

// Appends and releases the record; false when it is missing.
bool put(HTEXT list, HTEXT r) {
    if (!r) return false;
    rec_append(list, r);
    text_free(r);
    return true;
}

void page_measures(HTEXT r, const char* top, const char* left) {
    strs(r, {{1175897644, top}, {1175886906, left}});
}

// "縦書き" and the three records continued from it, each appended as it stands.
bool vertical_family(HTEXT list) {
    HTEXT r = fresh({0x781B7224u, 0x262E9510u, 0x828791B1u, 0x811F8667u}, "縦書き");
    if (!r) return false;
    ints(r, {{1406051425, 1}, {540909, 1}, {1033580, 1}});
    strs(r, {{299900, "ＭＳ ゴシック"}});
    ints(r, {{10796408, 8}, {113188, 0}});
    strs(r, {{1175897644, "1c"}, {KEY_SPACING, "0.4l"}, {1175874320, "1c"}, {1175844701, "0.4L"}});
    rec_append(list, r);

    carry_on(r, preset_view_vert2020_id, "縦書き20文字20行（原稿用紙）");
    rec_deletebyname(r, "ext:");
    ints(r, {{27729733, 0}, {1406051425, 0}});
    drop(r, {1175874320});
    ints(r, {{39056984, 40}, {492556772, 10}});
    strs(r, {{299900, "ＭＳ 明朝"}});
    ints(r, {{10796408, 12}, {540909, 0}, {26929793, 1}, {190475910, 1}});
    page_measures(r, "6c", "6c");
    strs(r, {{1175891947, "8c"}, {KEY_SPACING, "0.6l"}});
    ints(r, {{1406507460, 90}, {1406507461, 32}, {33648846, 2}, {393970628, 1}, {393602189, 2}, {393180534, 2}});
    rec_append(list, r);

    carry_on(r, preset_view_spread_id, "縦書き40文字40行（見開き）");
    drop(r, {393970628, 393602189, 393180534, 5754474});
    ints(r, {{540909, 1}, {39056984, 80}, {492556772, 20}, {10796408, 11}, {26929793, 1}, {190475910, 1}});
    page_measures(r, "6c", "6c");
    strs(r, {{1175891947, "8c"}, {KEY_SPACING, "0.3l"}});
    ints(r, {{1406507460, 153}, {1406507461, 45}, {33648846, 2}});
    style_view_plain(r);
    ints(r, {{393970628, 1}});
    rec_append(list, r);

    carry_on(r, {0x781B7224u, 0x3181C091u, 0x8287DBBCu, 0x811F8667u}, "縦書き40文字40行");
    drop(r, {393970628, 26929793});
    ints(r, {{39056984, 80}, {492556772, 40}, {980177126, 1}, {190475910, 1}});
    page_measures(r, "4c", "4c");
    ints(r, {{1406507460, 140}, {1406507461, 45}});
    rec_append(list, r);

    carry_on(r, {0x781B7224u, 0x39416512u, 0x82880F59u, 0x811F8667u}, "俳句帳");
    drop(r, {980177126});
    ints(r, {{540909, 0}, {39056984, 34}, {492556772, 1}, {23891, 8}, {10796408, 14}, {190475910, 1}});
    page_measures(r, "6c", "6c");
    strs(r, {{1175891947, "8c"}, {KEY_SPACING, "0.4l"}});
    ints(r, {{1406507460, 67}, {1406507461, 28}, {393970628, 1}, {393602189, 1}, {393180534, 1}});
    return put(list, r);
}

HTEXT magazine() {
    HTEXT r = fresh({0x781B7224u, 0x2333A494u, 0x828869D7u, 0x811F8667u}, "雑誌原稿");
    if (!r) return nullptr;
    ints(r, {{27729733, 1}, {749745400, 3}, {207168711, 0x808080}, {1406051425, 0}, {39056984, 36}, {4333, 3},
             {980177126, 1}, {492556772, 20}});
    strs(r, {{1175875501, "6c"}});
    ints(r, {{190475910, 1}});
    page_measures(r, "6c", "6c");
    strs(r, {{1175891947, "8c"}, {KEY_SPACING, "0.4l"}});
    ints(r, {{1406507460, 149}, {1406507461, 39}, {393970628, 1}, {393602189, 1}});
    return r;
}

HTEXT two_columns() {
    HTEXT r = fresh({0x781B7224u, 0x29C21C15u, 0x82889154u, 0x811F8667u}, "横書き2段");
    if (!r) return nullptr;
    rec_settextbyname(r, "ext:", "");
    ints(r, {{540909, 1}, {1406051425, 1}, {4333, 2}});
    return r;
}

HTEXT mail() {
    HTEXT r = fresh({0x781B7224u, 0x334B8416u, 0x8288D112u, 0x811F8667u}, "メール");
    if (!r) return nullptr;
    ints(r, {{KEY_SPACING, 2}});
    style_view_plain(r);
    return r;
}

HTEXT program() {
    HTEXT r = fresh(preset_view_program_id, "プログラム");
    if (!r) return nullptr;
    ints(r, {{25958, 4}, {39056984, 250}, {1406051425, 0}, {20593624, 0}, {567904182, 64}});
    const RECID none{};
    rec_setrecid(r, 388655032, &none);
    ints(r, {{17001, 1}});
    strs(r, {{299900, "Consolas"}});
    ints(r, {{10796408, 11}});
    strs(r, {{388670718, "120%"}});
    drop(r, {10796430, 10796431, 10796432, 10796433});
    return r;
}

HTEXT table_data() {
    HTEXT r = fresh(preset_view_table_id, "表形式データ");
    if (!r) return nullptr;
    ints(r, {{27739622, 2}, {159846, 1}, {207155657, 0xF8F8F8}, {1406051425, 2}, {20593624, 0}});
    strs(r, {{299900, "ＭＳ ゴシック"}});
    ints(r, {{10796408, 9}, {1124248980, 1}});  // ruled-table mode on
    drop(r, {207155331});
    return r;
}

HTEXT board() {
    HTEXT r = fresh(preset_view_board_id, "ボード");
    if (r) ints(r, {{1211340280, 2}, {25775407, 566588}, {25756146, 1}});
    return r;
}

HTEXT control() {
    HTEXT r = rec_new();
    if (r) style_view_control(r);
    return r;
}

// The factory records in their order.
bool factory(HTEXT list) {
    RECID std;
    HTEXT r = fresh(*cfg_std_recid_kind(CFGKIND_VIEW, &std), "標準");
    if (r) ints(r, {{1211340280, 2}});
    if (!put(list, r) || !put(list, preset_view_plain()) || !put(list, preset_view_document()) ||
        !put(list, preset_view_web()) || !vertical_family(list))
        return false;
    for (HTEXT (*make)() : {magazine, two_columns, mail, program, table_data, board, preset_view_viewer, control})
        if (!put(list, make())) return false;
    return true;
}

}  // namespace

int preset_view_styles(HTEXT, HTEXT list) { return list && factory(list) ? 1 : 0; }

HTEXT preset_view_plain() {
    HTEXT r = fresh(preset_view_plain_id, "プレーン");
    if (r) prop_clear_styles(r, PROP_CLHA0, nullptr);
    return r;
}

HTEXT preset_view_document() {
    HTEXT r = fresh(preset_view_document_id, "文書");
    preset_view_doc_options(r);
    return r;
}

HTEXT preset_view_web() {
    HTEXT r = cfg_rec_make(&preset_view_web_id, "WEB");
    if (!r) return nullptr;
    strs(r, {{KEY_SHEET, "qk://web10.css"}, {299900, "游明朝"}});
    ints(r, {{39056984, 100}, {1406051425, 1}, {540909, 1}, {934805259, 2}, {1211340280, 2}, {388670567, 2}});
    for (uint32_t k : {770262u, 27720690u, 27739622u, 998183667u, 997858452u, 27729733u}) rec_setintnew(r, k, 1);
    rec_setintnew(r, 25958, 8);
    return r;
}

HTEXT preset_view_viewer() {
    HTEXT r = fresh(preset_view_viewer_id, "ビューアー");
    if (!r) return nullptr;
    drop(r, {207155631, 207155654});
    ints(r, {{21905394, 1}, {25958, 4}, {27729733, 0}});
    strs(r, {{KEY_SPACING, "0.5l"}, {KEY_SHEET, "qk://ze10.css"}});
    ints(r, {{1211340280, 2}, {25775407, 566588}, {25769796, 50}});
    strs(r, {{1175886906, "1c"}});
    ints(r, {{31228614, 0}, {770262, 0}, {27739622, 0}, {998183667, 0}, {997763763, 0}, {27720690, 0},
             {207179444, 0x303030}, {207155279, 0xFFFFFF}, {27211000, 4}, {540909, 1}});
    return r;
}

void preset_view_doc_options(HTEXT r) {
    if (!r) return;
    strs(r, {{KEY_SPACING, "0.5l"}});
    ints(r, {{540909, 1}, {934805259, 2}, {1211340280, 2}, {10796406, 0x20000}});
}

HVIEW preset_view_apply(HVIEW view, int flags) {
    HTEXT settings = style_view_settings(view);
    if (!settings) return view;
    HTEXT source = nullptr;
    if (!(flags & PRESETVIEW_CONTROL)) {
        source = preset_view_document();
    } else if ((source = style_view_control_copy())) {
        style_head_defaults(source, 0);
        preset_view_doc_options(source);
    }
    if (HTEXT body = source ? rec_getbody(source) : nullptr) {
        rec_setbody(settings, body);
        text_free(body);
    }
    text_free(source);
    ints(settings, {{472, 1}, {31228614, 0}});
    if (!(flags & PRESETVIEW_CONTROL)) {
        ints(settings, {{32212604, 1}, {10796408, 11}});
        if (!(flags & PRESETVIEW_NOSHEET)) strs(settings, {{KEY_SHEET, "qk://ze10.css"}});
    } else {
        drop(settings, {741371033});
        strs(settings, {{1175886906, "1c"}});
    }
    if (flags & PRESETVIEW_NOCOLORS) drop(settings, {207155631, 207155654});
    if (flags & PRESETVIEW_NOSHEET) ints(settings, {{934805259, 0}});
    view->stylesrc = STYLESRC_BUILTIN;
    return view;
}

int preset_view_ensure() {
    HTEXT set = cfg_set_open(CFGKIND_VIEW);
    int ok = cfg_set_records(set, CFGREC_KEEPOPEN) != nullptr;
    for (HTEXT (*make)() : {preset_view_viewer, preset_view_plain}) {
        if (!ok) break;
        HTEXT rec = make();
        RECID id{};
        if (!rec || !rec_getmsgid(rec, nullptr, &id)) ok = 0;
        else if (HTEXT have = cfg_rec_get(set, &id, CFGGET_NOSTD)) text_free(have);
        else ok = cfg_set_add_record(set, rec);
        text_free(rec);
    }
    text_free(set);
    return ok;
}
