#include "search/searchdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caretsearch.h"
#include "edit/newline.h"
#include "edit/sel.h"
#include "edit/vcmd.h"
#include "edit/vhistory.h"
#include "frame/editframe.h"
#include "frame/hist.h"
#include "host/focus.h"
#include "host/geom.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "host/wnd.h"
#include "markup/synhl.h"
#include "markup/cond.h"
#include "search/matchcount.h"
#include "search/replace.h"
#include "settings/cfgedit.h"
#include "settings/cfgset.h"
#include "settings/prefs.h"
#include "text/search.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/dlg.h"
#include "ui/framerec.h"
#include "ui/tip.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/view.h"
#include "view/viewkind.h"
#include "view/viewpane.h"

namespace {

// "ファイルの検索"
const char kTitleGrep[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8C\x9F\x8D\xF5";
// "絞り込み"
const char kTitleFilter[] = "\x8Di\x82\xE8\x8D\x9E\x82\xDD";
// "識別子の置換"
const char kTitleIdent[] = "\x8E\xAF\x95\xCA\x8Eq\x82\xCC\x92u\x8A\xB7";
// "一括置換"
const char kTitleBatch[] = "\x88\xEA\x8A\x87\x92u\x8A\xB7";
// "置換"
const char kTitleReplace[] = "\x92u\x8A\xB7";
// "高度な検索"
const char kTitleAdvanced[] = "\x8D\x82\x93x\x82\xC8\x8C\x9F\x8D\xF5";
// "検索"
const char kTitleSearch[] = "\x8C\x9F\x8D\xF5";
// "全置換"
const char kOkAll[] = "\x91S\x92u\x8A\xB7";
// "置換"
const char kOkReplace[] = "\x92u\x8A\xB7";
// "ALL\t全置換(&A)\t#replace-all\n"
const char kBtnAll[] = "ALL\t\x91S\x92u\x8A\xB7(&A)\t#replace-all\n";
// "FILTER\t絞り込み(&F)\n"
const char kBtnFilter[] = "FILTER\t\x8Di\x82\xE8\x8D\x9E\x82\xDD(&F)\n";
// "FILTEX\t解除(&Z)\n"
const char kBtnFiltex[] = "FILTEX\t\x89\xF0\x8F\x9C(&Z)\n";
// "SCHALL\t全検索(&A)\t文書先頭から検索します\n"
const char kBtnSchall[] = "SCHALL\t\x91S\x8C\x9F\x8D\xF5(&A)\t\x95\xB6\x8F\x91\x90\xE6\x93\xAA\x82\xA9\x82\xE7\x8C\x9F\x8D\xF5\x82\xB5\x82\xDC\x82\xB7\n";
// "HIGH\t高度(&H) >>\n"
const char kBtnHigh[] = "HIGH\t\x8D\x82\x93x(&H) >>\n";
// "--\nPRE\t前回の置換(&H)\t前回の置換条件をダイアログにセットします\nHIST\t履歴(&T)...\t#replace-hist\n"
const char kBtnPreRepl[] = "--\nPRE\t\x91O\x89\xF1\x82\xCC\x92u\x8A\xB7(&H)\t\x91O\x89\xF1\x82\xCC\x92u\x8A\xB7\x8F\xF0\x8C\x8F\x82\xF0\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xC9\x83Z\x83" "b\x83g\x82\xB5\x82\xDC\x82\xB7\nHIST\t\x97\x9A\x97\xF0(&T)...\t#replace-hist\n";
// "--\nRPLSCR\t定型置換(&F)\t定型置換ダイアログを表示します\n"
const char kBtnRplscr[] = "--\nRPLSCR\t\x92\xE8\x8C^\x92u\x8A\xB7(&F)\t\x92\xE8\x8C^\x92u\x8A\xB7\x83_\x83" "C\x83" "A\x83\x8D\x83O\x82\xF0\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\n";
// "--\nPRE\t前回の検索(&H)\t前回の検索条件をセットします\n"
const char kBtnPreFind[] = "--\nPRE\t\x91O\x89\xF1\x82\xCC\x8C\x9F\x8D\xF5(&H)\t\x91O\x89\xF1\x82\xCC\x8C\x9F\x8D\xF5\x8F\xF0\x8C\x8F\x82\xF0\x83Z\x83" "b\x83g\x82\xB5\x82\xDC\x82\xB7\n";
// "FGREP(cb)\tｻﾌﾞﾌｫﾙﾀﾞも検索(&U)\n"
const char kBtnFgrep[] = "FGREP(cb)\t\xBB\xCC\xDE\xCC\xAB\xD9\xC0\xDE\x82\xE0\x8C\x9F\x8D\xF5(&U)\n";
// "SCHBDV\t俯瞰(&F)\t検索文字列を含む段落のみを絞り込み表示します\nSCHREF\tリファレンス(&R)\t検索文字列の識別子の定義箇所・使用箇所を一覧表示します\nSCHGR\tGrep(&G)\t指定した検索文字列でGrepを起動します\nWGET\t取得(&T)\t検索文字列とオプションを取得して閉じます\n"
const char kRow2[] = "SCHBDV\t\x98\xEB\xE1\xD5(&F)\t\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xF0\x8A\xDC\x82\xDE\x92i\x97\x8E\x82\xCC\x82\xDD\x82\xF0\x8Di\x82\xE8\x8D\x9E\x82\xDD\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\nSCHREF\t\x83\x8A\x83t\x83@\x83\x8C\x83\x93\x83X(&R)\t\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x8E\xAF\x95\xCA\x8Eq\x82\xCC\x92\xE8\x8B`\x89\xD3\x8F\x8A\x81" "E\x8Eg\x97p\x89\xD3\x8F\x8A\x82\xF0\x88\xEA\x97\x97\x95\\\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\nSCHGR\tGrep(&G)\t\x8Ew\x92\xE8\x82\xB5\x82\xBD\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xC5Grep\x82\xF0\x8BN\x93\xAE\x82\xB5\x82\xDC\x82\xB7\nWGET\t\x8E\xE6\x93\xBE(&T)\t\x8C\x9F\x8D\xF5\x95\xB6\x8E\x9A\x97\xF1\x82\xC6\x83I\x83v\x83V\x83\x87\x83\x93\x82\xF0\x8E\xE6\x93\xBE\x82\xB5\x82\xC4\x95\xC2\x82\xB6\x82\xDC\x82\xB7\n";
// "1\t検索(&S):\n"
const char kLabelFind[] = "1\t\x8C\x9F\x8D\xF5(&S):\n";
// "2\t置換(&R):\n"
const char kLabelRepl[] = "2\t\x92u\x8A\xB7(&R):\n";
// "3\tマスク(&T):\n"
const char kLabelMask[] = "3\t\x83}\x83X\x83N(&T):\n";
// "基本(&M)"
const char kModeBasic[] = "\x8A\xEE\x96{(&M)";
// "曖昧(&X)"
const char kModeFuzzy[] = "\x9E" "B\x96\x86(&X)";
// "単語(&W)"
const char kModeWord[] = "\x92P\x8C\xEA(&W)";
// "正規(&E)"
const char kModeRe[] = "\x90\xB3\x8BK(&E)";
// "大文字と小文字を区別(&C)"
const char kOptCase[] = "\x91\xE5\x95\xB6\x8E\x9A\x82\xC6\x8F\xAC\x95\xB6\x8E\x9A\x82\xF0\x8B\xE6\x95\xCA(&C)";
// "\を文字として検索(&Y)"
const char kOptYen[] = "\\\x82\xF0\x95\xB6\x8E\x9A\x82\xC6\x82\xB5\x82\xC4\x8C\x9F\x8D\xF5(&Y)";
// "オブジェクトの検索(&O)"
const char kOptObj[] = "\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xCC\x8C\x9F\x8D\xF5(&O)";
// "空白と記号をスキップ(&O)"
const char kOptSkip[] = "\x8B\xF3\x94\x92\x82\xC6\x8BL\x8D\x86\x82\xF0\x83X\x83L\x83" "b\x83v(&O)";
// "AND検索(&D)"
const char kOptAnd[] = "AND\x8C\x9F\x8D\xF5(&D)";
// "置換の確認(&K)"
const char kOptConf[] = "\x92u\x8A\xB7\x82\xCC\x8Am\x94" "F(&K)";
// "範囲内の置換(&B)"
const char kOptArea[] = "\x94\xCD\x88\xCD\x93\xE0\x82\xCC\x92u\x8A\xB7(&B)";
// "上方向へ検索(&P)"
const char kOptPrev[] = "\x8F\xE3\x95\xFB\x8C\xFC\x82\xD6\x8C\x9F\x8D\xF5(&P)";
// "すべてのタブを対象(&L)"
const char kOptAll[] = "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83^\x83u\x82\xF0\x91\xCE\x8F\xDB(&L)";
// "ファイルマスクを*.cや*.c;*.hのように指定します。無指定にするとすべてのテキストファイルを検索します"
const char kMaskTip[] = "\x83t\x83@\x83" "C\x83\x8B\x83}\x83X\x83N\x82\xF0*.c\x82\xE2*.c;*.h\x82\xCC\x82\xE6\x82\xA4\x82\xC9\x8Ew\x92\xE8\x82\xB5\x82\xDC\x82\xB7\x81" "B\x96\xB3\x8Ew\x92\xE8\x82\xC9\x82\xB7\x82\xE9\x82\xC6\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83" "e\x83L\x83X\x83g\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8C\x9F\x8D\xF5\x82\xB5\x82\xDC\x82\xB7";
// "置換の履歴"
const char kHistTitle[] = "\x92u\x8A\xB7\x82\xCC\x97\x9A\x97\xF0";
// "俯瞰を解除しますか？"
const char kAskClose[] = "\x98\xEB\xE1\xD5\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

constexpr uint32_t kAdvanced1 = 10515896, kAdvanced2 = 32063337, kAdvanced3 = 1096949308;
constexpr uint32_t kDialogIdent = SDLG_SEARCH;   // one such dialog at a time
constexpr uint32_t kPlaceMode = 74607;
constexpr int32_t kFieldStyle = 18087937;
constexpr int32_t kTimerCount = 101, kTimerField = 102, kTimerList = 103;
constexpr uint32_t kAuxMode = 626117;  // the auxiliary record's last mode seen

// FFIND bits the dialog binds besides the mode.
constexpr uint32_t kCaseBit = 0x100, kSkipBit = 0x400, kAndBit = 0x800, kYenBit = 0x1000;

bool is_replace(uint32_t kind, HTEXT opts) {
    switch (kind) {
    case SDLG_REPLACE:
    case SDLG_REPLACE_ALL:
    case SDLG_REPLACE_NOCONF:
    case SDLG_REPLACE_CONF:
    case SDLG_BATCH:
    case SDLG_IDENT_REPLACE:
    case SDLG_IDENT_REPLACE_WORD:
    case SDLG_REPLACE_KEEP:
    case SDLG_REPLACE_MENU: return true;
    default: return opts && rec_getint(opts, SDO_REPLACE);
    }
}
bool is_filter(uint32_t kind) { return kind == SDLG_FILTER || kind == SDLG_GREP || kind == SDLG_FILTER_FOLDERS; }
bool is_ident(uint32_t kind) {
    return kind == SDLG_SEARCH_IDENT || kind == SDLG_IDENT_REPLACE_WORD || kind == SDLG_WGET;
}
bool opt_present(HTEXT opts, uint32_t id) { return opts && rec_getraw(opts, id, nullptr); }

// One check box of the option group: its button name, the conditions field and the mask (a
// negative mask shows the inverted bit -mask - 1).
struct OPTION {
    const char* name;
    uint32_t field;
    int32_t mask;
    const char* label;
};

uint32_t option_bit(const OPTION& o) { return o.mask < 0 ? uint32_t(-o.mask - 1) : uint32_t(o.mask); }

bool option_on(HTEXT cond, const OPTION& o) {
    const bool set = uint32_t(rec_getint(cond, o.field)) & option_bit(o);
    return o.mask < 0 ? !set : set;
}

void option_store(HTEXT cond, const OPTION& o, bool on) {
    uint32_t v = uint32_t(rec_getint(cond, o.field));
    const bool set = o.mask < 0 ? !on : on;
    v = set ? v | option_bit(o) : v & ~option_bit(o);
    rec_setint(cond, o.field, int32_t(v));
}

// The option group of the kind, in order.
std::vector<OPTION> options_of(uint32_t kind, HTEXT opts, bool replace, bool compact) {
    std::vector<OPTION> out;
    const bool filter = is_filter(kind);
    if (!compact) out.push_back({"CASE", SCF_FFIND, -257, kOptCase});
    if (!compact && kind != SDLG_IDENT_REPLACE) {
        out.push_back({"YEN", SCF_FFIND, -4097, kOptYen});
        out.push_back({"SKIPSP", SCF_FFIND, 1024, kOptSkip});
        out.push_back({"AND", SCF_FFIND, 2048, kOptAnd});
    }
    if (replace && !filter) out.push_back({"CONF", SCF_FTO, 1, kOptConf});
    if (replace && kind != 0 && !compact) out.push_back({"AREA", SCF_FTO, 4, kOptArea});
    if (!replace && !filter && (!opts || rec_getint(opts, SDO_PREV))) out.push_back({"PREV", SCF_FFIND, 0x100000, kOptPrev});
    const bool alltxt = kind == SDLG_SEARCH || kind == SDLG_COUNT || (replace && kind != 0 && kind != SDLG_IDENT_REPLACE);
    if (!compact && alltxt) out.push_back({"ALLTXT", SCF_FFIND, int32_t(0x10000000), kOptAll});
    return out;
}

struct MODE {
    const char* name;
    uint32_t mode;
    const char* label;
};
const MODE kModes[] = {
    {"BASIC", SMODE_BASIC, kModeBasic},
    {"FUZZY", SMODE_FUZZY, kModeFuzzy},
    {"WORD", SMODE_WORD, kModeWord},
    {"RE", SMODE_RE, kModeRe},
};

uint32_t mode_of(HTEXT cond) {
    const uint32_t m = uint32_t(rec_getint(cond, SCF_FFINDM));
    switch (m) {
    case 1: return SMODE_FUZZY;
    case 2: return SMODE_WORD;
    case 3: return SMODE_RE;
    case SMODE_FUZZY:
    case SMODE_WORD:
    case SMODE_RE: return m;
    default: return SMODE_BASIC;
    }
}

std::string raw(HTEXT rec, uint32_t id) {
    int64_t n = 0;
    const char* p = rec ? rec_getraw(rec, id, &n) : nullptr;
    return p && n > 0 ? std::string(p, size_t(n)) : std::string();
}

std::string text_of(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The fields of a tab-separated history entry.
std::vector<std::string> fields_of(const std::string& entry) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t tab = entry.find('\t', at);
        std::string f = entry.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
        out.push_back(f);
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return out;
}

// The newest entry of a history list, or "".
std::string newest(uint32_t id) {
    HTEXT l = hist_open(id, 0);
    if (!l) return {};
    std::string all = text_of(l);
    hist_close(l);
    size_t e = all.find('\n');
    std::string first = all.substr(0, e);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return first;
}

// ---- One open dialog ----

struct OPEN {
    uint32_t kind = 0;
    HTEXT doc = nullptr, opts = nullptr, copy = nullptr, aux = nullptr;
    HVIEW view = nullptr;
    bool replace = false, compact = false;
    HWND dialog = nullptr;
    HVIEW okrow = nullptr, moderow = nullptr, optrow = nullptr, fgreprow = nullptr;
    HVIEW find = nullptr, repl = nullptr, mask = nullptr;
    std::vector<OPTION> options;
    uint32_t lastmode = 0;
    bool area = false;  // the range box as the dialog was accepted
};
OPEN* g_open = nullptr;

HVIEW field(OPEN& o, HWND pane, HTEXT value, int id) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    if (value && text_len(value)) text_addtext(t, value);
    HVIEW v = view_create(t, pane, uint32_t(kFieldStyle), id, 0);
    text_free(t);
    if (!v) return nullptr;
    // An input control: Up and Down offer its list, Tab goes on to the next control.
    v->kind = VIEWKIND_FIELD;
    // Beside its label in a row: 30 characters for the compact search, else 40.
    PANELAYOUT pl = v->pane.layout;
    const int c = std::max(1, view_line_height(v) / 2);
    pl.side = SIDE_TOP;
    pl.width = (o.kind == SDLG_SEARC1 ? 30 : 40) * c;
    pl.height = view_line_height(v) + 6;
    view_set_layout(v, &pl);
    // The search and replacement fields offer their history: Down opens it, OK adds the text.
    // Entries of the search-string list carry the search flags after a TAB.
    uint32_t hist = 0;
    if (id == SDC_FIND) hist = o.kind == SDLG_IDENT_REPLACE ? SDLG_HIST_IDENT : SDLG_HIST_SEARCH;
    else if (id == SDC_REPLACE) hist = SDLG_HIST_SEARCH;
    if (hist == SDLG_HIST_SEARCH) vcmd_use_search_history(v);
    else v->historyid = int32_t(hist);
    return v;
}

// A field filled for the user holds its text selected, so that typing replaces it.
void set_field(HVIEW f, const std::string& s) {
    if (!f || !f->text) return;
    text_setstr(f->text, s.c_str());
    if (const int64_t n = text_len(f->text); n > 0) sel_set_range(f, n, 0);
    else text_gotoend(f->text);
}

int32_t window_width(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r.right - r.left;
}

// The mode the radio group shows; 0 without the group.
uint32_t checked_mode(const OPEN& o) {
    if (!o.moderow) return 0;
    for (const MODE& m : kModes)
        if (dlg_button_checked(o.moderow, id_pack(m.name))) return m.mode;
    return 0;
}

// The options that mean nothing in the shown mode are greyed out: the escape, skip and AND
// boxes with a regular expression, the case box in fuzzy mode or on a hex view.
void enable_by_mode(OPEN& o) {
    const uint32_t mode = o.moderow ? checked_mode(o) : mode_of(o.copy);
    if (o.optrow && mode != o.lastmode) {
        const bool re = mode == SMODE_RE;
        dlg_button_enable(o.optrow, id_pack("YEN"), !re);
        dlg_button_enable(o.optrow, id_pack("SKIPSP"), !re);
        dlg_button_enable(o.optrow, id_pack("AND"), !re);
        dlg_button_enable(o.optrow, id_pack("CASE"), mode != SMODE_FUZZY && !(o.view && o.view->hexbytes));
    }
    o.lastmode = mode;
    rec_setint(o.aux, kAuxMode, int32_t(mode));
}

// The dialog's controls into the copy.
void read_back(OPEN& o) {
    HTEXT c = o.copy;
    if (o.find) rec_setraw(c, SCF_FIND, text_of(o.find->text).c_str());
    if (o.repl) rec_setraw(c, SCF_REPLACE, text_of(o.repl->text).c_str());
    if (o.mask) rec_setraw(c, SCF_MASK, text_of(o.mask->text).c_str());
    if (o.optrow)
        for (const OPTION& op : o.options) option_store(c, op, dlg_button_checked(o.optrow, id_pack(op.name)));
    o.area = o.optrow && dlg_button_checked(o.optrow, id_pack("AREA"));
    if (const uint32_t m = checked_mode(o)) rec_setint(c, SCF_FFINDM, int32_t(m));
    if (o.fgreprow) rec_setint(c, SCF_FGREP, dlg_button_checked(o.fgreprow, SCF_FGREP));
}

// The copy into the dialog's controls.
void show_copy(OPEN& o) {
    HTEXT c = o.copy;
    set_field(o.find, raw(c, SCF_FIND));
    set_field(o.repl, raw(c, SCF_REPLACE));
    if (o.optrow)
        for (const OPTION& op : o.options) dlg_button_set_checked(o.optrow, id_pack(op.name), option_on(c, op));
    if (o.moderow) {
        const uint32_t mode = mode_of(c);
        for (const MODE& m : kModes) dlg_button_set_checked(o.moderow, id_pack(m.name), m.mode == mode);
    }
    enable_by_mode(o);
}

// A history entry picked in the search field brings its flags: the mode and the boxes that
// show them follow.
void take_field_flags(OPEN& o, uint32_t flags) {
    flags &= ~uint32_t(SRCH_BACKWARD);
    rec_setint(o.copy, SCF_FFIND, int32_t(flags));
    rec_setint(o.copy, SCF_FFINDM, int32_t(search_mode_of_flags(flags)));
    if (o.moderow) {
        const uint32_t mode = mode_of(o.copy);
        for (const MODE& m : kModes) dlg_button_set_checked(o.moderow, id_pack(m.name), m.mode == mode);
    }
    if (o.optrow)
        for (const OPTION& op : o.options)
            if (op.field == SCF_FFIND && (!std::strcmp(op.name, "CASE") || !std::strcmp(op.name, "YEN") ||
                                          !std::strcmp(op.name, "SKIPSP") || !std::strcmp(op.name, "AND")))
                dlg_button_set_checked(o.optrow, id_pack(op.name), option_on(o.copy, op));
    enable_by_mode(o);
}

// The search field's hook: a picked history entry's flags, and an edit restarts the count.
int64_t search_field_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    OPEN* o = g_open;
    if (!o || !o->find || w != o->find->hwnd || msg != WM_VIEWOP) return 0;
    if (uint32_t(wparam) == VEV_SEARCH_FLAGS) take_field_flags(*o, uint32_t(lparam));
    else if (uint32_t(wparam) == VEV_TEXT_CHANGED && o->dialog) SetTimer(o->dialog, kTimerCount, 10);
    return 0;
}

void start_count(OPEN& o, int options) {
    if (!o.view || o.kind == SDLG_SEARC1) return;
    read_back(o);
    search_cond_normalise(o.copy);
    search_list_start(o.view, o.copy, o.dialog, options);
}

// The dialog frame's hook: the count timers and the count results.
int64_t search_dlg_hook(HWND w, uint32_t msg, uint64_t wparam, int64_t lparam, void*) {
    OPEN* o = g_open;
    if (!o || w != o->dialog) return 0;
    switch (msg) {
    case WM_TIMER:
        if (wparam == uint64_t(kTimerCount) || wparam == uint64_t(kTimerList)) {
            KillTimer(w, int32_t(wparam));
            enable_by_mode(*o);
            // The frontmost dialog asks for the list too: its count shows above the dialog.
            const int list = GetActiveWindow() == w ? MCOUNT_LIST : 0;
            start_count(*o, wparam == uint64_t(kTimerList) ? MCOUNT_LIST | MCOUNT_EXPLICIT | MCOUNT_FORCE : list);
            SetTimer(w, kTimerField, 100);
            return 1;
        }
        if (wparam == uint64_t(kTimerField)) {
            // Typing shows in the field: count again once it changed.
            enable_by_mode(*o);
            const std::string now = o->find ? text_of(o->find->text) : std::string();
            if (now != raw(o->copy, SCF_FIND)) SetTimer(w, kTimerCount, 10);
            return 1;
        }
        return 0;
    case WM_MATCHCOUNT:
    case WM_MATCHCOUNT_FIND:
    case WM_MATCHCOUNT_EXEC: {
        const int64_t wp = int64_t(wparam);
        if (wp == MCOUNT_WP_LIST) {
            HTEXT list = reinterpret_cast<HTEXT>(lparam);
            if (search_count_wanted(msg)) {
                const int before = rec_getint(list, MCL_BEFORE), after = rec_getint(list, MCL_AFTER);
                rec_setint(o->aux, MCL_START, rec_getint(list, MCL_START));
                RECT r{};
                GetWindowRect(w, &r);
                if (before + after)
                    tip_printf("-left(%d) -%id(%d) -res %d / %d", int(r.left), MCOUNT_TIP_LIST, int(r.top), before,
                               before + after);
                else
                    tip_printf("-left(%d) -%id(%d) -res 0", int(r.left), MCOUNT_TIP_LIST, int(r.top));
                // Back to the search field, unless the user went on to another field of the
                // dialog: typing there must not land in the search text.
                if (before + after && o->find && o->find->hwnd) {
                    HWND f = GetFocus();
                    while (f && f != w) f = GetParent(f);
                    if (!f) SetFocus(o->find->hwnd);
                }
            }
            text_free(list);
            return 1;
        }
        if (search_count_wanted(msg)) {
            HWND anchor = o->okrow ? o->okrow->hwnd : o->find ? o->find->hwnd : w;
            RECT r{};
            GetWindowRect(anchor, &r);
            if (wp == MCOUNT_WP_TOTAL)
                tip_printf("-left(%d) -%id(%d) -res %d", int(r.left), MCL_START, int(r.bottom), int(lparam));
            else if (wp + lparam)
                tip_printf("-left(%d) -%id(%d) -res %d / %d", int(r.left), MCL_START, int(r.bottom), int(wp),
                           int(wp + lparam));
            else
                tip_printf("-left(%d) -%id(%d) -res %d ", int(r.left), MCL_START, int(r.bottom), 0);
        }
        search_show_count(int(wp), int(lparam));
        return 1;
    }
    default: return 0;
    }
}

// Fills the copy from the newest entry of the kind's history.
void fill_previous(OPEN& o) {
    const bool repl = o.kind == SDLG_REPLACE;
    const std::string e = newest(repl ? SDLG_HIST_REPLACE : SDLG_HIST_SEARCH);
    if (!e.empty()) search_history_fill(o.copy, nullptr, e.c_str(), repl);
    show_copy(o);
}

}  // namespace

SDLGPARTS search_dialog_parts(uint32_t kind, HVIEW v, HTEXT opts, HTEXT cond) {
    SDLGPARTS p{};
    const bool replace = is_replace(kind, opts), filter = is_filter(kind);
    const bool compact = opts && rec_getint(opts, SDO_COMPACT);
    const bool replace0 = kind == 0 && replace;
    // Title.
    if (kind == SDLG_GREP) p.title = kTitleGrep;
    else if (filter) p.title = kTitleFilter;
    else if (kind == SDLG_IDENT_REPLACE || kind == SDLG_IDENT_REPLACE_WORD) p.title = kTitleIdent;
    else if (kind == SDLG_BATCH) p.title = kTitleBatch;
    else if (replace) p.title = kTitleReplace;
    else if (cond && rec_getint(cond, SCF_ADVANCED)) p.title = kTitleAdvanced;
    else p.title = kTitleSearch;
    if (const std::string t = raw(opts, SDO_TITLE); !t.empty()) p.title = t;
    // Button lines.
    bool schall = false;
    if (kind == SDLG_REPLACE_ALL || kind == SDLG_BATCH) {
        p.oklabel = kOkAll;
    } else if (replace && kind != 0 && kind != SDLG_IDENT_REPLACE) {
        p.oklabel = kOkReplace;
        p.buttons += kBtnAll;
    }
    if (!replace) {
        if (opt_present(opts, SDO_FILTER) && rec_getint(opts, SDO_FILTER)) {
            if (!filter) p.buttons += kBtnFilter;
            p.buttons += kBtnFiltex;
        }
        if (kind == SDLG_SEARCH && v) {
            p.buttons += kBtnSchall;
            schall = true;
        }
        if (!schall && !(opt_present(opts, SDO_HIGH) && !rec_getint(opts, SDO_HIGH))) p.buttons += kBtnHigh;
    }
    if (kind == SDLG_REPLACE || kind == SDLG_REPLACE_MENU || replace0) p.buttons += kBtnPreRepl;
    if (kind == SDLG_REPLACE) p.buttons += kBtnRplscr;
    if (!(kind == SDLG_REPLACE || kind == SDLG_REPLACE_MENU || replace0) && kind != SDLG_SEARC1 &&
        kind != SDLG_IDENT_REPLACE && kind != SDLG_BATCH)
        p.buttons += kBtnPreFind;
    if (kind == SDLG_GREP || kind == SDLG_FILTER_FOLDERS) p.buttons += kBtnFgrep;
    if (kind == SDLG_SEARCH && v) p.row2 = kRow2;
    // Labels and fields.
    p.findfield = kind != SDLG_BATCH;
    p.replfield = replace;
    p.maskfield = kind == SDLG_GREP;
    if (p.findfield) p.labels += kLabelFind;
    if (p.replfield) p.labels += kLabelRepl;
    if (p.maskfield) p.labels += kLabelMask;
    p.modes = !compact && kind != SDLG_SEARC1 && kind != SDLG_IDENT_REPLACE && kind != SDLG_BATCH;
    if (kind != SDLG_SEARC1 && kind != SDLG_BATCH)
        for (const OPTION& o : options_of(kind, opts, replace, compact)) {
            p.options += std::string(o.name) + "(cb)\t" + o.label + "\n";
            if (!std::strcmp(o.name, "AND")) p.options += "--\n";
        }
    return p;
}

void search_history_fill(HTEXT copy, HWND, const char* entry, int replace) {
    if (!copy || !entry) return;
    const std::vector<std::string> f = fields_of(entry);
    rec_setraw(copy, SCF_FIND, f[0].c_str());
    if (replace) {
        rec_setraw(copy, SCF_REPLACE, f.size() > 1 ? f[1].c_str() : "");
        if (f.size() > 3) rec_setint(copy, SCF_FTO, std::atoi(f[3].c_str()));
    }
    const size_t at = replace ? 2 : 1;
    if (f.size() > at && !f[at].empty()) {
        const uint32_t flags = uint32_t(std::strtoul(f[at].c_str(), nullptr, 10)) & ~uint32_t(SRCH_BACKWARD);
        rec_setint(copy, SCF_FFIND, int32_t(flags));
        rec_setint(copy, SCF_FFINDM, int32_t(search_mode_of_flags(flags)));
    }
}

void search_take_selection(HTEXT doc, HTEXT copy, int replace) {
    if (!copy) return;
    HVIEW v = doc ? doc->view : nullptr;
    int taken = 0;
    if (v) {
        taken = vcmd_search_from_caret(copy, v, CSEARCH_TEXT_ONLY);
        // A search dialog takes the selection within a line and leaves it.
        if (taken && !replace && v->selmode && text_bol(doc, sel_start(v)) == text_bol(doc, sel_end(v))) sel_clear(v);
    }
    if (!taken && raw(copy, SCF_FIND).empty()) {
        const std::string e = newest(SDLG_HIST_SEARCH);
        if (!e.empty()) rec_setraw(copy, SCF_FIND, fields_of(e)[0].c_str());
    }
}

HWND search_dialog_window() { return g_open ? g_open->dialog : nullptr; }

namespace {

// The advanced mode: the pattern list edited in the settings dialog of the advanced-search set.
uint32_t advanced_dialog(uint32_t kind, HTEXT cond) {
    HTEXT list = search_pattern_list(cond);
    HTEXT set = cfg_set_open(CFGKIND_SEARCH);
    if (!list || !set) {
        text_free(list);
        return 0;
    }
    const int bits = (kind == kAdvanced1 ? 9 : 1) | (is_filter(kind) ? 4 : 0) |
                     (kind == SDLG_GREP || kind == SDLG_FILTER_FOLDERS ? 16 : 0);
    rec_setint(list, SCF_FGREP, rec_getint(cond, SCF_FGREP));
    const intptr_t r = cfg_edit_dialog(set, list, bits);
    if (r && uint32_t(r) != SDB_STD) {
        const std::string body = text_of(list);
        HTEXT one = search_join_lines(body.data(), int64_t(body.size()));
        rec_settext(cond, SCF_FINDH, one ? text_cstr(one) : "");
        text_free(one);
        rec_setint(cond, SCF_FGREP, rec_getint(list, SCF_FGREP));
    }
    text_free(list);
    return uint32_t(r);
}

bool passed_through(uint32_t r) {
    switch (r) {
    case SDB_WGET:
    case SDB_RPLSCR:
    case SDB_FILTER:
    case SDB_FILTEX:
    case SDB_SCHALL:
    case SDB_SCHBDV:
    case SDB_SCHREF:
    case SDB_SCHGR:
    case 12604194:
    case SDB_REFER:
    case 567904182:
    case 568002316:
    case 927440140:
    case 927586248:
    case SDLG_FILTER_ASK: return true;
    default: return false;
    }
}

// A row break in the pane: what follows starts at the left, g pixels below the row.
void row_break(HWND pane, int g) {
    HVIEW v = view_create(nullptr, pane, 27, 0, 0);
    if (!v) return;
    PANELAYOUT pl{};
    pl.marker = int32_t(SIDE_TOP);
    pl.height = g;
    view_set_layout(v, &pl);
    // A marker is never placed: it would stay a dot in the corner.
    if (v->hwnd) SetWindowPos(v->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
}

// Builds the dialog's controls.
void build(OPEN& o, const SDLGPARTS& p) {
    HWND d = o.dialog;
    HWND pane = dlg_new_pane(d);
    if (!pane) return;
    dlg_set(d, DLG_TITLE, reinterpret_cast<intptr_t>(p.title.c_str()));
    frame_set(d, 257044003, kDialogIdent);
    o.okrow = dlg_add_okcancel(pane);
    if (o.okrow && o.okrow->text) {
        std::string lines = text_of(o.okrow->text);
        if (!p.oklabel.empty())
            if (size_t tab = lines.find('\t'), e = lines.find('\n'); tab != std::string::npos && e != std::string::npos)
                lines = lines.substr(0, tab + 1) + p.oklabel + lines.substr(e);
        lines += p.buttons;
        text_setstr(o.okrow->text, lines.c_str());
        dlg_fit_buttons(o.okrow);
    }
    if (!p.row2.empty()) {
        HTEXT t = text_newstr(p.row2.c_str());
        dlg_add_buttons(pane, t, 16779297, SDC_ROW2, SIDE_BOTTOM);
        text_free(t);
    }
    // One row per field, its label before it (so that the label's access key focuses it), the
    // labels as wide as the widest; the groups start in a row of their own below.
    std::vector<HVIEW> labels;
    int labelwidth = 0;
    auto row = [&](const char* label, int id) -> HVIEW {
        HVIEW l = dlg_add_label(pane, label, labels.empty() ? int(SDC_LABELS) : 0, SIDE_TOP);
        if (l) {
            labels.push_back(l);
            labelwidth = std::max(labelwidth, l->pane.layout.width);
        }
        HVIEW f = field(o, pane, nullptr, id);
        row_break(pane, 2);
        return f;
    };
    if (p.findfield) o.find = row(kLabelFind, SDC_FIND);
    if (p.replfield) o.repl = row(kLabelRepl, SDC_REPLACE);
    if (p.maskfield) o.mask = row(kLabelMask, SDC_MASK);
    for (HVIEW l : labels) {
        PANELAYOUT pl = l->pane.layout;
        pl.width = labelwidth;
        pl.height = o.find || o.repl || o.mask ? (o.find ? o.find : o.repl ? o.repl : o.mask)->pane.layout.height : pl.height;
        view_set_layout(l, &pl);
    }
    row_break(pane, win_ui_size_pt());
    if (o.mask) set_field(o.mask, raw(o.copy, SCF_MASK));
    if (p.modes) {
        std::string lines;
        for (const MODE& m : kModes) lines += std::string(m.name) + "(rb)\t" + m.label + "\n";
        HTEXT t = text_newstr(lines.c_str());
        o.moderow = dlg_add_buttons(pane, t, 16779297, SDC_MODE, SIDE_TOP);
        text_free(t);
    }
    if (!p.options.empty()) {
        o.options = options_of(o.kind, o.opts, o.replace, o.compact);
        HTEXT t = text_newstr(p.options.c_str());
        o.optrow = dlg_add_buttons(pane, t, 16779297, SDC_OPTIONS, SIDE_TOP);
        text_free(t);
    }
    if (o.kind == SDLG_GREP || o.kind == SDLG_FILTER_FOLDERS) {
        HTEXT t = text_newstr(kBtnFgrep);
        o.fgreprow = dlg_add_buttons(pane, t, 16779297, SDC_OPTIONS + 1, SIDE_TOP);
        text_free(t);
        if (o.fgreprow) dlg_button_set_checked(o.fgreprow, SCF_FGREP, rec_getint(o.copy, SCF_FGREP));
    }
    if (o.find) view_set_hook(o.find, search_field_hook, nullptr);
    show_copy(o);
    // The range box is ticked when the view's selection spans lines.
    if (o.optrow && o.view && o.view->selmode && o.view->text &&
        text_bol(o.view->text, sel_start(o.view)) != text_bol(o.view->text, sel_end(o.view)))
        dlg_button_set_checked(o.optrow, id_pack("AREA"), 1);
    if (o.kind == SDLG_SEARCH_BACK && o.optrow) dlg_button_set_checked(o.optrow, id_pack("PREV"), 1);
    win_hook_add(d, search_dlg_hook, nullptr);
    if (o.kind != SDLG_SEARC1) SetTimer(d, kTimerCount, 200);
}

}  // namespace

uint32_t search_dialog_proc(uint32_t kind, HTEXT doc, HTEXT opts, HTEXT cond) {
    if (frame_find_by_id(kDialogIdent) || g_open) return 0;
    const bool replace = is_replace(kind, opts);
    if (rec_getint(cond, SCF_ADVANCED) && !replace && !is_ident(kind) &&
        !(opt_present(opts, SDO_HIGH) && !rec_getint(opts, SDO_HIGH)))
        return advanced_dialog(kind, cond);

    OPEN o;
    o.kind = kind;
    o.doc = doc;
    o.opts = opts;
    o.view = doc ? doc->view : nullptr;
    o.replace = replace;
    o.compact = opts && rec_getint(opts, SDO_COMPACT);
    o.copy = text_new();
    if (!o.copy) return 0;
    text_addtext(o.copy, cond);
    const int64_t cursor = doc ? text_getcur(doc) : 0;
    // The initial search text.
    if (kind != SDLG_SEARCH_KEEP && kind != SDLG_REPLACE_KEEP) {
        if (is_ident(kind) && o.view) {
            vcmd_search_from_caret(o.copy, o.view, CSEARCH_TEXT_ONLY);
            rec_setint(o.copy, SCF_FFINDM, int32_t(SMODE_WORD));
            rec_setint(o.copy, SCF_FFIND, rec_getint(o.copy, SCF_FFIND) & ~int32_t(kCaseBit | kSkipBit | kAndBit));
            search_cond_normalise(o.copy);
        } else if (!(replace && o.view && o.view->selmode && o.view->text &&
                     text_bol(doc, sel_start(o.view)) != text_bol(doc, sel_end(o.view)))) {
            if (cfg_prefs.schget) search_take_selection(doc, o.copy, replace);
        }
    }
    o.aux = text_new();
    o.dialog = dlg_new();
    if (!o.aux || !o.dialog) {
        if (o.dialog) DestroyWindow(o.dialog);
        text_free(o.aux);
        text_free(o.copy);
        return 0;
    }
    g_open = &o;
    const SDLGPARTS parts = search_dialog_parts(kind, o.view, opts, o.copy);
    build(o, parts);
    if (o.view) rec_setint(o.aux, 1458, int32_t(text_getcur(doc)));

    uint32_t result = 0;
    bool accepted = false;
    const uint32_t widthkey = replace ? SCF_REPLWIDTH : SCF_FINDWIDTH;
    int32_t placedwidth = 0, newwidth = 0;
    if (kind == SDLG_WGET) {
        accepted = true;
        result = SDB_WGET;
    } else {
        if (o.compact) {
            dlg_show(o.dialog);
            if (o.repl) SetFocus(o.repl->hwnd);
        } else {
            search_place_dialog(o.dialog, doc, kPlaceMode, widthkey);
            RECT placed{};
            GetWindowRect(o.dialog, &placed);
            // Showing places a frame by its own rule: the place beside the caret, with the
            // stored width, is put back.
            dlg_show(o.dialog);
            SetWindowPos(o.dialog, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                         SWP_NOZORDER);
            placedwidth = window_width(o.dialog);
            if (o.find) SetFocus(o.find->hwnd);
        }
        if (const std::string preset = raw(opts, SDO_PRESET); !preset.empty() && o.find) {
            set_field(o.find, preset);
            rec_delete(opts, SDO_PRESET);
        }
        for (;;) {
            const int64_t r = dlg_run_once(o.dialog);
            if (r == -1 || r == SDB_CANCEL || !IsWindow(o.dialog)) break;
            const uint32_t id = uint32_t(r);
            if (id == SDB_OK) {
                accepted = true;
                result = kind == SDLG_REPLACE_ALL ? SDB_ALL : kind == SDLG_FILTER_ASK ? SDLG_FILTER_ASK : SDB_OK;
                break;
            }
            if (id == SDB_ALL || id == SDB_HIGH || id == SDLG_GREP || passed_through(id)) {
                accepted = true;
                result = id;
                break;
            }
            if (id == SDB_PRE) {
                fill_previous(o);
                SetTimer(o.dialog, kTimerCount, 10);
            } else if (id == SDB_EXEC) {
                SetTimer(o.dialog, kTimerList, 100);
            } else if (id == SDB_HIST) {
                if (HTEXT e = hist_dialog(SDLG_HIST_REPLACE, kHistTitle, nullptr, 0)) {
                    search_history_fill(o.copy, nullptr, text_cstr(e), 1);
                    text_free(e);
                    show_copy(o);
                }
                SetTimer(o.dialog, kTimerCount, 10);
            }
        }
    }
    if (accepted) {
        read_back(o);
        text_setstr(cond, "");
        text_addtext(cond, o.copy);
        search_cond_normalise(cond);
        // Each field puts its text on top of its history.
        frame_cmd_views(o.dialog);
    }
    // A width the user gave the dialog is the next one's.
    if (placedwidth && IsWindow(o.dialog) && window_width(o.dialog) != placedwidth) newwidth = window_width(o.dialog);
    if (newwidth > 0) rec_setint(search_get_cond(), widthkey, newwidth);
    g_open = nullptr;
    if (IsWindow(o.dialog)) DestroyWindow(o.dialog);
    text_free(o.aux);
    if (kind != SDLG_SEARC1) search_list_stop();
    text_free(o.copy);
    if (doc) text_setcur(doc, cursor);

    // What the result asks for.
    if (!accepted) {
        if (o.view) syn_update_highlight(o.view, 0);
        return 0;
    }
    if (result == SDB_RPLSCR) return SDB_RPLSCR;
    if (replace) {
        uint32_t fto = uint32_t(rec_getint(cond, SCF_FTO)) & ~uint32_t(REPL_FROMSTART);
        if (result == SDB_ALL && !o.area) fto |= REPL_FROMSTART;
        rec_setint(cond, SCF_FTO, int32_t(fto));
        if (o.view) syn_update_highlight(o.view, 1);
        if (kind == SDLG_REPLACE_MENU || kind == SDLG_BATCH) return kind;
        return SDLG_REPLACE;
    }
    if (kind == SDLG_EDIT) return 1;
    if (o.view) caret_save_pos(o.view);
    if (result == SDB_STD) {
        rec_setint(cond, SCF_ADVANCED, 0);
        return SDLG_REOPEN;
    }
    if (result == SDB_HIGH) {
        rec_setint(cond, SCF_ADVANCED, 1);
        return SDLG_REOPEN;
    }
    if (result == SDLG_GREP) return SDLG_GREP;
    if (result == SDB_WGET) return SDLG_COUNT;
    if (passed_through(result)) return result;
    if (is_filter(kind)) return kind == SDLG_GREP ? SDLG_GREP : SDLG_FILTER;
    if (!raw(cond, SCF_FIND).empty() || rec_getint(cond, SCF_ADVANCED)) {
        if (o.view) syn_update_highlight(o.view, 1);
        if (kind == SDLG_COUNT || kind == SDLG_SEARCH_MENU) return kind;
        if (kind == SDLG_SEARC1) return SDLG_COUNT;
        return SDLG_SEARCH;
    }
    if (o.view) syn_update_highlight(o.view, 0);
    return 0;
}

HTEXT search_dialog(HTEXT record, uint32_t mode) {
    if (!record || mode == kAdvanced1 || mode == kAdvanced2 || mode == kAdvanced3) return nullptr;
    return search_dialog(mode, nullptr, nullptr, record) ? text_new() : nullptr;
}

HTEXT search_dialog0(HTEXT record) { return search_dialog(record, 0); }

uint32_t search_dialog(uint32_t kind, HTEXT doc, HTEXT opts, HTEXT cond) {
    if (!cond) cond = search_get_cond();
    if (!cond) return 0;
    if (kind == kAdvanced1 || kind == kAdvanced2 || kind == kAdvanced3) rec_setint(cond, SCF_ADVANCED, 1);
    if (kind == SDLG_SEARCH || kind == SDLG_SEARC1) rec_setint(cond, SCF_ADVANCED, 0);
    if (kind == SDLG_REPLACE_AGAIN) {
        if (!raw(cond, SCF_FIND).empty()) return SDLG_REPLACE_AGAIN;
        kind = SDLG_REPLACE;
    }
    if (opts && rec_getint(opts, SDO_FOLDERS)) kind = SDLG_FILTER_FOLDERS;
    uint32_t r;
    for (int guard = 0; guard < 16; guard++) {
        r = search_dialog_proc(kind, doc, opts, cond);
        if (r != SDLG_REOPEN) break;
        // The advanced list starts with a pattern of the simple conditions.
        if (rec_getint(cond, SCF_ADVANCED) && raw(cond, SCF_FINDH).empty() && !raw(cond, SCF_FIND).empty()) {
            HTEXT one = text_new();
            rec_setraw(one, SCF_FIND, raw(cond, SCF_FIND).c_str());
            rec_setint(one, SCF_FFIND, rec_getint(cond, SCF_FFIND));
            rec_setint(one, SCF_FFINDM, rec_getint(cond, SCF_FFINDM));
            const std::string body = text_of(one);
            HTEXT line = search_join_lines(body.data(), int64_t(body.size()));
            rec_settext(cond, SCF_FINDH, line ? text_cstr(line) : "");
            text_free(line);
            text_free(one);
        }
    }
    if (r == SDLG_REOPEN) return 0;
    HVIEW v = doc ? doc->view : nullptr;
    if (r == SDLG_REPLACE && v && v->selmode && doc &&
        text_bol(doc, sel_start(v)) == text_bol(doc, sel_end(v)) && !(rec_getint(cond, SCF_FTO) & REPL_INSEL)) {
        text_setcur(doc, sel_start(v));
        sel_clear(v);
    }
    if (cond == search_get_cond()) {
        search_save_cond(1);
        for (EDITFRAME* f = editframe_list; f; f = f->next)
            if (f->window) PostMessage(f->window, WM_SEARCHCOND, 0, 0);
    }
    return r;
}

uint32_t search_dialog_default(HTEXT doc, HTEXT opts, HTEXT cond) { return search_dialog(0, doc, opts, cond); }
