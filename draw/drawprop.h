// Dialog controls written in property lines: a property-list view's line "kind TAB id TAB label
// TAB value TAB unit TAB options" is drawn as a control. The kind word (its packed identifier)
// picks a check box before the label, an edit box or a drop-down field around the value, a
// colour swatch, a folder or settings-record reference shown by name, and the push buttons
// "設定" and "参照" after it. Options are "key:value" words read by packed key; "able:0" greys
// the item out. The row routine walks the line's fields and calls the field routines at each
// boundary; every routine takes the pen x (x units) and answers the pen x after what it drew.
// While measuring (drawing clear, no capture) the same calls only advance x, so the layout
// sees the controls that are drawn. A capture text gets what the controls show: check states
// in words, references by name, a password as asterisks, "グレイアウト" before a disabled label.
// A label or unit may name another item of the list as "<ID>": that item's value is shown there.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;

// Kinds (packed identifiers of the kind word).
enum : uint32_t {
    PROPKIND_CHECK = 5418695,      // check
    PROPKIND_CHKINV = 195360862,   // chkinv
    PROPKIND_CHECKTEXT = 195359773,
    PROPKIND_INT = 12188,          // int
    PROPKIND_STR = 25362,          // str
    PROPKIND_FONTH = 10796408,     // fonth
    PROPKIND_STRPW = 32869751,     // strpw
    PROPKIND_PASSWORD = 970050352,
    PROPKIND_FONT = 299900,        // font
    PROPKIND_DROPFIELD1 = 10796427,
    PROPKIND_DROPFIELD2 = 388665366,
    PROPKIND_CHOICE = 195547073,   // choice
    PROPKIND_MBX = 16944,          // mbx
    PROPKIND_MESSAGE = 17539,
    // rec: the item-definition lines' word for a record of the set the item names; a reference
    // shown and picked as PROPKIND_MESSAGE is.
    PROPKIND_RECREF = 23511,
    PROPKIND_MSGSEL = 818324400,   // msgsel
    PROPKIND_FINDH = 10515896,     // findh
    PROPKIND_RGB = 23582,          // rgb
    PROPKIND_RGBHTM = 1100252893,  // rgbhtm
    PROPKIND_CMD = 4360,           // cmd
};
// Option keys.
enum : uint32_t {
    PROPOPT_LIST = 572240,       // list
    PROPOPT_HISTID = 499758664,  // histid
    PROPOPT_STRIID = 1183301464, // striid
    PROPOPT_REF = 23514,         // ref
    PROPOPT_BIT = 2936,          // bit
    PROPOPT_EMPTYTEXT = 193342,
    PROPOPT_WIDTH = 15684,
    PROPOPT_ENABLED = 49685,
    PROPOPT_RECORD = 21400,
    PROPOPT_DROPDOWN = 14009168,
};
// Settings sets a reference can name.
enum : uint32_t {
    PROPSET_TEXTTYPE = 934687,
    PROPSET_VIEW = 1038299,
    PROPSET_PRINT = 27725852,
    PROPSET_SYSTEM = 33972521,
};
// Bits of DRAWSTATE::control_bits.
enum : uint32_t {
    PCB_CHECK = 0x4,  // the kind draws a check box before the label and hides its value
    PCB_HIT = 0x40,   // a measuring pass found its offset inside a value in display form
};

// The property line being drawn: the text it belongs to (the view's own text or its bound field
// record), the line's bytes (NUL-terminated, without its line break) and its logical position
// in the view's text (-1 for a line of another text).
struct PROPLINE {
    HTEXT prop;
    const char* line;
    int64_t pos;
};

// At the start of field 3: the check box of check kinds, and the grey, link, bold or underline
// state of the label. valueoff: where field 4 starts in the line; value: field 4 (or the line's end).
int32_t draw_prop_label(HVIEW v, const PROPLINE* pl, int64_t valueoff, const char* value, int32_t x, DRAWSTATE* ds);
// At the start of field 4. column: character cells reached on the line; measuring: the pass
// looks for the byte offset target (from the line's start); row: the display line. Leaves in
// control_resume the offset where the line goes on (after the value when the value is not drawn
// as text).
int32_t draw_prop_value_begin(HVIEW v, const PROPLINE* pl, const char* value, int32_t x, DRAWSTATE* ds, int32_t column,
                              int measuring, int64_t target, int64_t row);
// At the TAB that ends field 4 (drawvalue 0), or after a referred item (1: field 4 drawn here for
// kinds without a display form).
int32_t draw_prop_value_end(HVIEW v, const PROPLINE* pl, const char* cur, int32_t x, DRAWSTATE* ds, int drawvalue);
// At the start of field 5: the drop-down mark of kinds that offer a list, else a gap.
int32_t draw_prop_after_value(HVIEW v, const PROPLINE* pl, int32_t x, DRAWSTATE* ds);
// At the start of field 6: "設定" or "参照" for kinds with a button. colorstate: the state to
// restore after it.
int32_t draw_prop_button(HVIEW v, const PROPLINE* pl, int64_t offset, int32_t x, int colorstate, DRAWSTATE* ds);
// The display form of a value of the kinds mbx, PROPKIND_MESSAGE, rgb, rgbhtm, findh, choice,
// msgsel, check and chkinv; ref: an item referred to from another line (a choice gets no box).
int32_t draw_prop_value(HVIEW v, int32_t x, uint32_t kind, const char* value, const PROPLINE* pl, int ref);
// A colour sample from the pen x to right (x units) with a one-pixel frame in the text colour;
// answers what draw_fill_around_text answers.
int draw_color_swatch(HVIEW v, int32_t right, uint32_t colour);
// Binds the view to the settings item that ref names (".cfg.SET.ITEM.BIT" or "#SET-ITEM-BIT",
// see the source), or with flag set to the one the record's fields 21400, 328 and 2936 name; 1
// when bound (the set, item and bit then stored into the record unless flag), else 0. *second
// (may be null) gets the item's line position in its set's text.
int prop_bind_reference(HVIEW v, const char* ref, HTEXT record, int flag, int64_t* second = nullptr);
// Drops the view's bound field record.
void prop_unbind(HVIEW v);

// The packed kind of a property line (the word of field 1), 0 when the line is none: a
// property line has a kind word of letters and digits followed by a TAB.
uint32_t draw_prop_line_kind(const char* line, int64_t n);
// The kind a line's type word stands for: PROPKIND_RECREF is PROPKIND_MESSAGE, any other itself.
uint32_t draw_prop_kind_of(uint32_t word);
// 1 when the row at physical position p (the start of its text line, which is linestart) of the
// view is drawn as a property line: a property-list view, or a view bound to a field record.
int draw_prop_row_applies(HVIEW v, int64_t p, int64_t linestart);
// Draws (or captures, or measures) the property line of n bytes at phys, its logical start pos,
// with its text at x (x units). With xs set, the x (from x) of every byte offset 0..n of the
// line goes into xs[0..n] (n + 1 entries). Answers the pen x after the line.
int32_t draw_prop_row(HVIEW v, int64_t pos, const char* bytes, int64_t n, int32_t x, int64_t row, int32_t* xs);
