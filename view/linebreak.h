// Japanese line breaking: a line-break class for every character, the per-view sets of characters
// that may not start or end a line, and the move of a wrap position by the rules, which the line
// renderer calls while it wraps a line of a view with the line-rules bit. Every scan steps by whole
// characters from a known character start (the line start), never backwards by bytes.
#pragma once
#include <cstdint>

#include "draw/drawstate.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;

// Line-break classes: packed identifiers, compared as numbers.
enum : uint32_t {
    LBC_NONE = 0,
    LBC_EOL = 438,             // LF, form feed, CR, Ctrl-Z
    LBC_BLANK = 32660609,      // TAB, space
    LBC_DIGIT = 18913,
    LBC_WORD = 2260513,        // ASCII letters, "$", "_", extended U+00C0-U+1FFF
    LBC_OPEN = 116704,         // ( < [ {
    LBC_CLOSE = 116705,        // ) > ] }
    LBC_COMMASLASH = 5756005,  // , /
    LBC_POINT = 912940,        // .
    LBC_SYMBOL = 1191457416,
    LBC_HALFKANA = 515017,
    LBC_ZSPACE = 1604781185,
    LBC_COMMA = 1577876581,    // 、，
    LBC_STOP = 44582956,       // 。．
    LBC_MIDDOT = 44282288,     // ・：；
    LBC_QUESTION = 1601661008, // ？！
    LBC_KATA = 515233,
    LBC_HIRA = 385561,
    LBC_WDIGIT = 1231969,
    LBC_WLETTER = 1574381089,
    LBC_HYPHEN = 43858628,     // ‐
    LBC_DASH = 1217498,        // ―…‥
    LBC_OPENQ = 1235656,       // ‘“
    LBC_CLOSEQ = 1235657,      // ’”
    LBC_OPENB = 43786720,      // （〔［｛〈《「『【〝
    LBC_CLOSEB = 43786721,     // ）〕］｝〉》」』】〟
    LBC_WSYMBOL = 1238593,     // other two-byte codes below kanji, and CR LF
    LBC_IDEO = 18540945,
    LBC_HANGING = 660548,      // only from layout_class_at, for punctuation with hang-punct
};

// Break options of a view (its breakopts word).
enum : uint32_t {
    LBO_HANGCLOSE = 0x20,   // closing characters may hang or be squeezed into the line
    LBO_KEEPOPEN = 0x80,    // an opening character never ends a line
    LBO_PUNCTIN = 0x100,    // punctuation at the wrap point joins the line
    LBO_HANGPUNCT = 0x200,  // punctuation becomes class hanging
    LBO_KEEPRUNS = 0x400,   // numbers and dash runs are not split
};

// The renderer's wrap state is its per-line draw state: the line breaking and the justification
// read and update its wrap fields. Callers clear it.
typedef DRAWSTATE WRAPSTATE;

uint32_t layout_char_class(uint32_t code);
// The class of the character at p for this view: a character of its line-start set counts as
// close quote, one of its line-end set as open quote; with hang-punct punctuation is hanging.
uint32_t layout_class_at(HVIEW v, const char* p);
// 1 at a script boundary: digit or word against hiragana, katakana or ideograph.
int layout_can_break(uint32_t a, uint32_t b);
// 1 for the classes beside which no blank is set around an inserted address.
int layout_class_no_space(uint32_t cls);
int layout_is_punct_class(uint32_t cls);
int layout_is_punct_char(uint32_t code);
int layout_is_opening(uint32_t cls);
int layout_is_closing(uint32_t cls);
// Rewrites the NUL-terminated string without its punctuation other than dashes; null is ignored.
void layout_strip_punct(char* s);
int layout_chrlen(const char* p);
// 1 when the character code is in the NUL-terminated set (null: the empty set).
int layout_in_set(const char* set, uint32_t code);
int chr_all_narrow(const uint16_t* units, int count);

// The break of the line that starts at buffer offset start, moved by the view's rules: fit bytes
// fit, extra is the length of an overflowing character the renderer would keep (mostly 0). Answers
// the bytes from start to the new break. base is the offset of the display line (segment offsets
// count from it); base -1 is a reset call and answers fit.
int64_t layout_break_adjust(HVIEW v, int64_t base, int64_t start, int64_t fit, int64_t extra, WRAPSTATE* ws);
