// The runtime options loaded from the system record, the completion popup's key map, and
// the measures and field copies the preferences use.
#include "settings/prefs.h"

#include <algorithm>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/strfield.h"
#include "frame/board.h"
#include "settings/cfgitem.h"
#include "text/format.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"

ENVOPTS cfg_prefs = {};

uint32_t app_option_word() { return cfg_prefs.appopts; }
void app_set_option_word(uint32_t w) { cfg_prefs.appopts = w; }
int app_derived_in_doc_folder() { return cfg_prefs.cnvdoc & 1 ? 1 : 0; }
uint16_t app_ui_state() { return cfg_prefs.uistate; }
void app_set_ui_state(uint16_t w) { cfg_prefs.uistate = w; }

namespace {

constexpr uint32_t KIND_ENV = 33972521;
constexpr uint32_t ACT_NONE = 680844;  // "NULL": Enter without action; an item line without key

// "ＭＳ ゴシック" in the internal code.
constexpr const char FACE_DEFAULT[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

HTEXT g_keymap = nullptr;

// The kept bits of a value, the inverted ones stored as off flags.
uint32_t pick(int32_t v, uint32_t bits, uint32_t inverted = 0) { return (uint32_t(v) ^ inverted) & bits; }
uint32_t or_if0(uint32_t v, uint32_t d) { return v ? v : d; }
uint8_t low(int32_t v) { return uint8_t(v & 0xFF); }

// The completion popup's strokes in the order of the key map: the popup key (index into
// ENVOPTS::popupkeys) and the shift of the stroke's 4-bit code.
struct Stroke {
    const char* name;
    int key, shift;
};
constexpr int PK_DOWN = 0, PK_UP = 1, PK_TAB = 2, PK_ENTER = 3, PK_SPACE = 4, PK_CONV = 5, PK_NOCONV = 6;
constexpr Stroke STROKES[] = {
    {"{DOWN}", PK_DOWN, 0},    {"+{DOWN}", PK_DOWN, 4},    {"{UP}", PK_UP, 0},          {"+{UP}", PK_UP, 4},
    {"{Tab}", PK_TAB, 0},      {"+{Tab}", PK_TAB, 4},      {"{Space}", PK_SPACE, 0},    {"+{Space}", PK_SPACE, 4},
    {"%{Space}", PK_SPACE, 12}, {"{Conv}", PK_CONV, 0},    {"+{Conv}", PK_CONV, 4},     {"^{Conv}", PK_CONV, 8},
    {"%{Conv}", PK_CONV, 12},  {"{NoConv}", PK_NOCONV, 0}, {"+{NoConv}", PK_NOCONV, 4}, {"^{NoConv}", PK_NOCONV, 8},
    {"%{NoConv}", PK_NOCONV, 12}, {"{Enter}", PK_ENTER, 0}, {"+{Enter}", PK_ENTER, 4},
};

// The action of a stroke's code; 0 writes no line. Enter always has one.
uint32_t stroke_action(uint32_t code, bool enter) {
    uint32_t c = code & 7;
    if (enter) return c == 6 ? 867121 : c == 7 ? 9077382 : ACT_NONE;
    if (code == 14) return 264728;
    switch (c) {
    case 1: return 7383785;   // DNIME
    case 2: return 36030569;  // UPIME
    case 3: return 7448624;   // DOWNH
    case 4: return 27800;     // UPH
    case 7: return 9077382;   // ENTER
    default: return 0;
    }
}

void build_keymap() {
    HTEXT t = text_new();
    if (!t) return;
    for (const Stroke& s : STROKES) {
        uint32_t code = (cfg_prefs.popupkeys[s.key] >> s.shift) & 0xF;
        if (uint32_t act = stroke_action(code, s.key == PK_ENTER)) text_printf(t, "%s\t%ID\n", s.name, act);
    }
    text_rewind(t);
    HTEXT old = g_keymap;
    g_keymap = t;
    text_free(old);
}

}  // namespace

void cfg_prefs_load(HTEXT r) {
    if (!r) return;
    ENVOPTS& o = cfg_prefs;
    o.optflags |= ENVOPT_SUBMENUS;

    o.key = or_if0(uint32_t(rec_getintdef(r, 14461, 30146)), 30146);
    o.addkey = pick(rec_getint(r, 67385725), 0x3);
    o.keyf = low(rec_getint(r, 520602));
    o.keyalt = pick(rec_getint(r, 674694164), 0x1);
    o.csrvxy = pick(rec_getint(r, 214180441), 0x1);
    o.mouspe = low(rec_getintdef(r, 812259509, 5));
    o.mouspw = low(rec_getintdef(r, 812259527, 5));
    o.csrsel = pick(rec_getint(r, 214175856), 0x3);
    o.mousel = pick(rec_getint(r, 812259120), 0x3);
    o.mousef = pick(rec_getint(r, 812259114), 0x31);
    o.clhist = pick(rec_getint(r, 201939536), 0x3);
    o.tiphlp = low(rec_getint(r, 1225197376));
    rec_getintdef(r, 10796408, 9);
    o.fonth = int32_t(or_if0(uint32_t(rec_getfix10(r, 10796408)), 90));
    rec_gettextdef(r, 299900, FACE_DEFAULT);
    o.sfont = pick(rec_getint(r, 32212604), 0x1);
    o.sfonls = pick(rec_getint(r, 1159653475), 0x1);
    str_copyfield0(o.fonls, rec_gettextdef(r, 10796131, FACE_DEFAULT), sizeof o.fonls);
    o.fonlsh = int32_t(or_if0(uint32_t(rec_getfix10(r, 388660724)), 90));
    o.cmenuf = pick(rec_getintdef(r, 203485722, 257), 0x100);
    o.wimef = pick(rec_getintdef(r, 39068106, 7), 0x707);

    constexpr struct {
        uint32_t key;
        int32_t def;
    } popup[7] = {{31133966, 185}, {31134580, 66}, {1120843046, 33}, {1120840616, 103},
                  {1120842291, 33}, {31133938, 1},  {31134315, 1}};
    for (int i = 0; i < 7; i++) o.popupkeys[i] = uint16_t(rec_getintdef(r, popup[i].key, popup[i].def));

    int32_t v = rec_getint(r, 31134039);
    o.rskfo = pick(v, 0x30E0E, 0x10000);
    o.qinctrlpn = (v >> 3) & 1;
    o.qinopt = uint32_t(v) & 0x78;
    o.rskzh = low(rec_getintdef(r, 31134752, 3));
    str_copyfield0(o.wdic0, rec_gettext(r, 38829591), sizeof o.wdic0);
    o.yximef = pick(rec_getint(r, 1552402122), 0x30, 0x30);
    o.qin_automax = 255, o.qin_wordmin = 0, o.qin_wordmax = 255;
    o.inputapp.delayms = std::max(0, rec_getint(r, PREF_INPUT_DELAY));
    v = rec_getint(r, PREF_INPUT_IMMEDIATE);
    o.inputapp.allimmediate = v & 1;
    o.inputapp.nonpaneimmediate = (v >> 2) & 1;
    o.inputapp.modeimmediate = (v >> 3) & 1;
    o.wainw = rec_getintdef(r, 38690015, 0);
    o.iif = pick(rec_getint(r, 11994), 0x1);
    o.optflags &= ~(ENVOPT_IIF1 | ENVOPT_IIF2);
    o.rsvcx = low(rec_getintdef(r, 31148196, 50));
    if (o.rsvcx < 5) o.rsvcx = 50;
    o.rsvcy = uint8_t(or_if0(low(rec_getintdef(r, 31148197, 12)), 12));
    o.rsvsp = cfg_measure_px(rec_gettextdef(r, 31148764, "3L"));
    o.rsvspx = cfg_measure_px(rec_gettext(r, 1121355528));

    v = rec_getintdef(r, 865230, 0);
    o.rsvf = pick(v, 0x1078F, 0x10080) | 0x10;
    if (v & 0x800) o.qin_automax = 0;
    o.qinopt = (o.qinopt & 0x78) | ((uint32_t(v) >> 8 & 1) << 9) | ((uint32_t(v) >> 1 & 1) << 10) |
               ((uint32_t(v) >> 2 & 1) << 11) | ((uint32_t(v) >> 3 & 1) << 12);
    o.rsvfo[0] = 0, o.rsvfh = 0;
    if (v & 0x100) {
        str_copyfield0(o.rsvfo, rec_gettext(r, 31148295), sizeof o.rsvfo);
        o.rsvfh = low(rec_getint(r, 31148288));
    }
    o.imekey = rec_getint(r, 566278333) != 0;
    o.imecy = uint8_t(or_if0(low(rec_getintdef(r, 15729685, 12)), 12));
    o.imesp = low(cfg_measure_px(rec_gettextdef(r, 15730252, "1L")));

    v = rec_getint(r, 436938);
    o.imef = pick(v, 0x11E01FF, 0xE0000) | ((v & 0xC0) ? pick(v, 0x200) : 0);
    o.imefo[0] = 0, o.imefh = 0;
    if (v & 0x1000000) {
        str_copyfield0(o.imefo, rec_gettext(r, 15729783), sizeof o.imefo);
        o.imefh = low(rec_getint(r, 15729776));
    }
    o.qkfunc = pick(rec_getint(r, 1046708427), 0xD00);
    o.optflags |= ENVOPT_QKFUNC;
    rec_gettextdef(r, 10795920, FACE_DEFAULT);
    rec_getintdef(r, 388653128, 12);
    rec_gettextdef(r, 388647224, "4.5");
    o.caretblinkoff = rec_getint(r, 165246) != 0;
    rec_getintdef(r, 399, 27942);  // "UTF-8"
    rec_getintdef(r, 525324, 393124);
    o.asave = low(rec_getintdef(r, 2568173, 3));
    o.roopen = pick(rec_getint(r, 1114306178), 0x1);
    o.resume = pick(rec_getintdef(r, 1097703401, 2), 0x3);
    o.resmax = rec_getintdef(r, 1097692620, 10);
    const char* big = rec_gettext(r, 195351595);
    o.chkbig = big ? int32_t(str_atoi(big)) : 0;
    if (big && !o.chkbig) o.chkbig = -1;
    o.openf = pick(rec_getint(r, 25947726), 0x1113, 0x11);
    rec_gettextdef(r, 343586923, ".bmp .jpg .jpeg .png .gif .2bp");
    rec_gettextdef(r, 343577714, ".wav .avi .fon .cpl .dll .exe .lnk .lib .obj .xls .zip .doc .pdf .mp4 .m4a");
    o.cnvdoc = pick(rec_getint(r, PREF_DERIVED_IN_DOCS), 0x1);
    o.chknew = pick(rec_getint(r, 195367019), 0x1);
    o.fhist = low(rec_getintdef(r, 10463312, 10));
    o.ofn = pick(rec_getint(r, 19670), 0x7);
    o.backup = pick(rec_getint(r, 122766964), 0xF);
    o.clnul = pick(rec_getint(r, 5617632), 0x100);
    if (rec_gettext(r, 4061020)) o.optflags |= ENVOPT_BOARD;
    else o.optflags &= ~ENVOPT_BOARD;
    o.tsmode = pick(rec_getint(r, 1241862341), 0x1, 0x1);
    o.widapf = low(rec_getintdef(r, 1406027094, 60));
    if (o.widapf < 10) o.widapf = 60;
    o.aform = pick(rec_getintdef(r, 1979653, 1), 0x3);
    o.cpnsel = pick(rec_getint(r, 208950384), 0x1);
    o.pascur = pick(rec_getint(r, 970029558), 0x1);
    o.delsel = pick(rec_getint(r, 250847472), 0x7);
    o.tspjmp = pick(rec_getint(r, 1241996164), 0x1);
    o.atform = pick(rec_getint(r, 94358533), 0x3);
    v = rec_getintdef(r, 1154749444, 1);
    o.scrjmp = ((v & 7) == 1 ? 2 : pick(v, 0x7)) | pick(v, 0x100);
    o.schmat = pick(rec_getintdef(r, 1154286344, 0), 0x3);
    o.schget = low(rec_getintdef(r, 1154278712, 3));
    o.schvzt = pick(rec_getint(r, 1154298908), 0x1);
    o.vzes = pick(rec_getint(r, 1060327), 0x1);
    o.schf = uint16_t(rec_getint(r, 890646));
    o.olf = pick(rec_getint(r, 19878), 0x10007, 0x10004);
    o.cystat = rec_getint(r, 224301368);
    o.oljmp = pick(rec_getint(r, 25767556), 0x1);
    o.scracs = low(rec_getintdef(r, 1154737423, 1));
    o.scracn = low(rec_getintdef(r, 1154737418, 2));
    o.csrpg = pick(rec_getint(r, 5949223), 0x1);
    o.dspsml = pick(rec_getint(r, 274549008), 0x1);
    o.optflags &= ~ENVOPT_DSPSML;
    o.scmupr = low(rec_getintdef(r, 1154530530, 1));
    o.scmlow = rec_getintdef(r, 1154518835, 1);
    o.scrlow = pick(rec_getint(r, 1154752115), 0x103);
    o.colcsr = uint32_t(rec_getintdef(r, 207157230, int32_t(0x8CFF0000)));
    str_copyfield0(o.imeen, rec_gettextdef(r, 15729746, "com.apple.inputmethod.Kotoeri.Roman"), sizeof o.imeen);
    str_copyfield0(o.imeja, rec_gettextdef(r, 15729913, "com.apple.inputmethod.Kotoeri.Japanese"), sizeof o.imeja);
    o.syscolor[3] = uint32_t(rec_getintdef(r, 5754332, 0));
    o.syscolor[2] = uint32_t(rec_getintdef(r, 207155954, 0xF0F0F0));
    o.syscolor[1] = uint32_t(rec_getintdef(r, 207155960, 0xFFFFFF));
    o.syscolor[0] = uint32_t(rec_getintdef(r, 207155956, 0xA0A0A0));
    rec_getintdef(r, 27716907, 1);
    o.optflags |= ENVOPT_PRBRC;
    o.colcrm = uint32_t(rec_getintdef(r, 207157189, 0x8000));
    o.colchd = uint32_t(rec_getintdef(r, 207156820, 0x800000));
    o.colcfn = uint32_t(rec_getintdef(r, 207156758, 128));
    o.referf = pick(rec_getint(r, 1097076318), 0x2, 0x2);
    o.coldir = uint32_t(rec_getintdef(r, 207158166, 0x800080));
    o.colro = uint32_t(rec_getintdef(r, 5754903, 0x808080));
    o.colbin = uint32_t(rec_getintdef(r, 207155570, 0x808040));
    o.colsys = uint32_t(rec_getintdef(r, 207178183, 0x008080));
    v = rec_getint(r, 24777);
    o.opennewwindow = v & 1;
    o.opennewwindow2 = (v >> 1) & 1;
    o.sdif = pick(rec_getint(r, 891978), 0x1);
    rec_gettextdef(r, 171126, "60%");
    rec_gettextdef(r, 172422, "80%");
    o.toolv = uint32_t(rec_getint(r, 34312054)) == 1033580;  // "VERT"
    o.tabpos = rec_getint(r, 1211117743);
    o.tabpot = rec_getint(r, 1211117744);
    o.tabf = pick(rec_getintdef(r, 934494, 0), 0x33F, 0x1);
    v = rec_getint(r, 1085262);
    o.winf = pick(v, 0x71EFF, 0x80);
    o.msgtrace = (v >> 3) & 1;
    o.optflags |= ENVOPT_WINF;
    o.fpdf = pick(rec_getintdef(r, 300822, 1), 0x713);
    str_copyfield0(o.pdfgss, rec_gettext(r, 974466991), sizeof o.pdfgss);
    str_copyfield0(o.pdfmnc, rec_gettext(r, 974474571), sizeof o.pdfmnc);
    str_copyfield0(o.pdfbld, rec_gettext(r, 974460244), sizeof o.pdfbld);
    o.html2f = pick(rec_getintdef(r, 517944858, 1), 0x101);
    o.savef = pick(rec_getint(r, 31988058), 0x3, 0x2);
    o.oladd = pick(rec_getint(r, 25755556), 0x1);
    o.oladdw = pick(rec_getint(r, 927200039), 0x1);
    v = rec_getintdef(r, 27739010, 1);
    o.prstb1 = v == 1;
    o.prstb2 = v == 2;
    rec_gettextdef(r, 1225211906, "icon fname ime prekey fedit insovr locate curch chcode lfcode pagevz viewsw zoom nfind");
    o.printfl = pick(rec_getintdef(r, 998130678, 1), 0x1);
    o.prtit = pick(rec_getint(r, 27739928), 0x6);
    o.prmnb = pick(rec_getint(r, 27731018), 0x107);
    o.prtlb = pick(rec_getint(r, 27740018), 0x6);
    o.mulsyn = pick(rec_getint(r, 821917634), 0x1);
    o.jmpnew = pick(rec_getintdef(r, 627261611, 1), 0x1);
    str_copyfield0(o.qkname, rec_gettext(r, 1047055721), sizeof o.qkname);
    o.optflags |= ENVOPT_QKNAME;
    o.hlpmnu = pick(rec_getint(r, 504648669), 0x101, 0x101);
    o.colztx = uint32_t(rec_getintdef(r, 207187080, 0xFFFFFF));
    o.colzvs = uint32_t(rec_getintdef(r, 207187147, 0x141414));

    if (!o.dpi) o.dpi = ENVOPTS_DPI;
    build_keymap();
    board_forget();
}

HTEXT cfg_qin_keymap() { return g_keymap; }

uint32_t cfg_qin_stroke(const char* name) {
    for (const Stroke& s : STROKES)
        if (name && std::string(name) == s.name) return (cfg_prefs.popupkeys[s.key] >> s.shift) & 0xF;
    return 0;
}

int32_t cfg_measure_px(const void* text) {
    int64_t n = 0;
    const char* p = text_fieldptr(text, &n);
    if (!p) return 0;
    std::string s(p, size_t(n));
    int64_t v = str_atofix10(s.c_str());
    char unit = s.empty() ? 0 : s.back();
    if (unit == 'L' || unit == 'l') v *= int64_t(win_ui_size_px()) * 8;
    else if (unit == 'C' || unit == 'c') v *= int64_t(win_ui_size_px()) * 4;
    return int32_t(v);
}

void cfg_env_clear_items(HTEXT rec) {
    if (!rec) return;
    HTEXT items = cfg_item_defs(KIND_ENV);
    if (!items) return;
    text_rewind(items);
    do {
        uint32_t type = id_ofstr(str_field(items, 1));
        uint32_t key = type && type != ACT_NONE ? id_ofstr(str_field(items, 2)) : 0;
        if (key) rec_delete(rec, key);
    } while (text_linedown(items));
    text_free(items);
}

char* str_copyfield0(char* buf, const void* text, size_t size) {
    if (!buf || !size) return buf;
    buf[0] = 0;
    return text ? str_copyfield(buf, text, size) : buf;
}
