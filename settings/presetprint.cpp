// Factory print layouts. One record is reused: before each layout it gets its identifier,
// its name and the base values again, so a layout is the base plus its own values; the
// vertical-writing key is not a base value and stays set once a layout set it.
#include "settings/presetprint.h"

#include <cstdint>

#include "text/rec.h"
#include "text/recfield.h"
#include "settings/cfgres.h"
#include "settings/cfgset.h"
#include "text/text.h"

namespace {

constexpr uint32_t K_LINEMODE = 1406051425, K_CHARS = 39056984, K_LINES = 492556772, K_COLUMNS = 4333,
                   K_SPREAD = 26929793, K_FONT = 299900, K_SIZE = 10796408, K_TOP = 1175897644,
                   K_BOTTOM = 1175874320, K_LEFT = 1175886906, K_RIGHT = 1175894827, K_USESPACING = 1181520873,
                   K_SPACING = 1175887058, K_COLGAP = 1175875501, K_PAGEGAP = 1175895059, K_PAPER = 26941446,
                   K_ORIENT = 937652636, K_HEADER = 998071672, K_FOOTER = 997991840, K_SECOND = 1162529021,
                   K_HDRTEXT = 492179526, K_HDRTEXT2 = 13671677, K_FTRTEXT = 388717254, K_FTRTEXT2 = 10797725,
                   K_HDRDIST = 1175881717, K_FTRDIST = 1175879504, K_HFFONT = 388655029, K_HFSIZE = 388375093,
                   K_VERTICAL = 1033580;

constexpr int PAPER_A4 = 9, PAPER_B5 = 13, LANDSCAPE = 2;

// A layout's own value: a string when s is set, else the integer.
struct VAL {
    uint32_t key;
    int32_t n;
    const char* s;
};

struct LAYOUT {
    const char* name;  // UTF-8
    RECID id;          // all zero: the set's standard record
    const VAL* own;
    int count;
};

const char* const MINCHO = "ＭＳ 明朝";

const VAL TWO_COLUMNS[] = {{K_COLUMNS, 2, nullptr}, {K_SIZE, 9, nullptr}};
const VAL MAGAZINE[] = {{K_LINEMODE, 1, nullptr}, {K_CHARS, 36, nullptr}, {K_LINES, 55, nullptr},
                        {K_COLUMNS, 3, nullptr},  {K_SIZE, 9, nullptr},   {K_LEFT, 10, nullptr},
                        {K_RIGHT, 10, nullptr},   {K_COLGAP, 8, nullptr}};
const VAL B5[] = {{K_PAPER, PAPER_B5, nullptr}};
const VAL A4V[] = {{K_VERTICAL, 1, nullptr}, {K_PAPER, PAPER_A4, nullptr}, {K_ORIENT, LANDSCAPE, nullptr}};
const VAL A4V40[] = {{K_LINEMODE, 1, nullptr}, {K_CHARS, 80, nullptr},       {K_LINES, 40, nullptr},
                     {K_VERTICAL, 1, nullptr}, {K_FONT, 0, MINCHO},           {K_SIZE, 12, nullptr},
                     {K_LEFT, 30, nullptr},    {K_RIGHT, 30, nullptr},        {K_PAPER, PAPER_A4, nullptr},
                     {K_ORIENT, LANDSCAPE, nullptr}};
// The spread layouts print a running title and the page on each half.
#define SPREAD_TEXTS                                                                                        \
    {K_HEADER, 1, nullptr}, {K_FOOTER, 1, nullptr}, {K_SECOND, 1, nullptr}, {K_HDRTEXT, 0, "||<title1>"}, \
        {K_HDRTEXT2, 0, "<title2>"}, {K_FTRTEXT, 0, "||<page>"}, {K_FTRTEXT2, 0, "<page>"}
const VAL A4V40S[] = {{K_LINEMODE, 1, nullptr}, {K_CHARS, 80, nullptr},  {K_LINES, 20, nullptr},
                      {K_SPREAD, 1, nullptr},   {K_VERTICAL, 1, nullptr}, {K_FONT, 0, MINCHO},
                      {K_SIZE, 12, nullptr},    {K_LEFT, 16, nullptr},    {K_RIGHT, 16, nullptr},
                      {K_PAPER, PAPER_A4, nullptr}, {K_ORIENT, LANDSCAPE, nullptr}, SPREAD_TEXTS};
const VAL B5V[] = {{K_VERTICAL, 1, nullptr}, {K_PAPER, PAPER_B5, nullptr}, {K_ORIENT, LANDSCAPE, nullptr}};
const VAL B5V40[] = {{K_LINEMODE, 1, nullptr}, {K_CHARS, 80, nullptr},       {K_LINES, 40, nullptr},
                     {K_VERTICAL, 1, nullptr}, {K_FONT, 0, MINCHO},           {K_SIZE, 10, nullptr},
                     {K_LEFT, 25, nullptr},    {K_RIGHT, 25, nullptr},        {K_PAPER, PAPER_B5, nullptr},
                     {K_ORIENT, LANDSCAPE, nullptr}};
// Half millimetres do not fit an integer: the margins are written as text.
const VAL B5V40S[] = {{K_LINEMODE, 1, nullptr}, {K_CHARS, 80, nullptr},  {K_LINES, 20, nullptr},
                      {K_SPREAD, 1, nullptr},   {K_VERTICAL, 1, nullptr}, {K_FONT, 0, MINCHO},
                      {K_SIZE, 10, nullptr},    {K_LEFT, 0, "13.5"},      {K_RIGHT, 0, "13.5"},
                      {K_PAPER, PAPER_B5, nullptr}, {K_ORIENT, LANDSCAPE, nullptr}, SPREAD_TEXTS};
#undef SPREAD_TEXTS

template <int N>
constexpr int count(const VAL (&)[N]) {
    return N;
}

const LAYOUT LAYOUTS[] = {
    {"A4横書き", {0, 0, 0, 0}, nullptr, 0},
    {"A4横書き(2段組)", {0x781B7224, 0x23BEB283, 0x09CDCCE2, 0x09B9EDEF}, TWO_COLUMNS, count(TWO_COLUMNS)},
    {"A4横書き(雑誌原稿)", {0x781B7224, 0x1870B401, 0x09CBB656, 0x09A914FD}, MAGAZINE, count(MAGAZINE)},
    {"B5横書き", {0x781B7224, 0x19DC3B03, 0x09B05572, 0x09C6BF7D}, B5, count(B5)},
    {"A4縦書き", {0x781B7224, 0x2B0D2A00, 0x09B36C0D, 0x09D06A59}, A4V, count(A4V)},
    {"A4縦書き40文字40行", {0x781B7224, 0x1835C382, 0x09BA3C76, 0x09F5F59E}, A4V40, count(A4V40)},
    {"A4縦書き40文字40行(見開き)", {0x781B7224, 0x1EDFDF80, 0x09C1056F, 0x094F019B}, A4V40S, count(A4V40S)},
    {"B5縦書き", {0x781B7224, 0x1F0A7483, 0x09B64C1F, 0x09CC96D9}, B5V, count(B5V)},
    {"B5縦書き40文字40行", {0x781B7224, 0x24218583, 0x09BA8C0C, 0x09F5F59E}, B5V40, count(B5V40)},
    {"B5縦書き40文字40行(見開き)", {0x781B7224, 0x338FA180, 0x09C40F4E, 0x095F0BCC}, B5V40S, count(B5V40S)},
};

void set_val(HTEXT rec, const VAL& v) {
    if (v.s) rec_settext(rec, v.key, cfg_u8(v.s).c_str());
    else rec_setint(rec, v.key, v.n);
}

}  // namespace

void print_layout_defaults(HTEXT rec) {
    if (!rec) return;
    const VAL base[] = {
        {K_LINEMODE, 2, nullptr},   {K_CHARS, 80, nullptr},     {K_LINES, 66, nullptr},
        {K_COLUMNS, 1, nullptr},    {K_SPREAD, 0, nullptr},     {K_FONT, 0, MINCHO},
        {K_SIZE, 10, nullptr},      {K_TOP, 20, nullptr},       {K_BOTTOM, 20, nullptr},
        {K_LEFT, 20, nullptr},      {K_RIGHT, 20, nullptr},     {K_USESPACING, 1, nullptr},
        {K_SPACING, 0, "1.5"},      {K_COLGAP, 10, nullptr},    {K_PAGEGAP, 20, nullptr},
        {K_PAPER, PAPER_A4, nullptr}, {K_ORIENT, 1, nullptr},   {K_HEADER, 0, nullptr},
        {K_FOOTER, 0, nullptr},     {K_SECOND, 0, nullptr},     {K_HDRTEXT, 0, "<filename>||<date> <time>"},
    };
    for (const VAL& v : base) set_val(rec, v);
    // A reused record must not keep a spread layout's second texts.
    rec_delete(rec, K_HDRTEXT2);
    set_val(rec, {K_FTRTEXT, 0, "|<page>"});
    rec_delete(rec, K_FTRTEXT2);
    const VAL rest[] = {
        {K_HDRDIST, 10, nullptr}, {K_FTRDIST, 15, nullptr}, {K_HFFONT, 0, "ＭＳ ゴシック"}, {K_HFSIZE, 8, nullptr},
        {1235127436, 1, nullptr}, {566381917, 33, nullptr}, {1363134533, 1, nullptr},
    };
    for (const VAL& v : rest) set_val(rec, v);
}

int preset_print_layouts(HTEXT set, HTEXT list) {
    if (!list) return 0;
    RECID std;
    if (!cfg_std_recid_kind(CFGKIND_PRINT, &std)) return 0;
    HTEXT rec = cfg_rec_make(&std, cfg_u8(LAYOUTS[0].name).c_str());
    if (!rec) return 0;
    (void)set;
    for (const LAYOUT& l : LAYOUTS) {
        const bool standard = !l.id.a && !l.id.b && !l.id.c && !l.id.d;
        rec_setmsgid(rec, nullptr, standard ? &std : &l.id);
        rec_sethdrtext(rec, REC_HDR_SUBJECT, cfg_u8(l.name).c_str());
        print_layout_defaults(rec);
        for (int i = 0; i < l.count; i++) set_val(rec, l.own[i]);
        rec_append(list, rec);
    }
    text_free(rec);
    return 1;
}
