// What HTML views ask of their tags while drawing: the kind of an input element, the option a
// select shows, the option boundaries of a select's line, and the renderer's link state that
// "<a>" and "</a>" switch. Pointers point into a text's buffer; every scan stops at the line's
// end (CR, LF, Ctrl-Z or NUL) and never looks past it.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Kinds of input elements, from their "type" attribute.
enum : uint32_t {
    INPUT_TEXT = 47601293,  // "text" or no type
    INPUT_PASSWORD = 970050352,
    INPUT_HIDDEN = 385061,
    INPUT_SUBMIT = 1184239784,
    INPUT_IMAGE = 15724625,
    INPUT_TEXTAREA = 940484,
    INPUT_RADIO = 30285267,
    INPUT_CHECKBOX = 5418695,
    INPUT_FILE = 292037,
};

// The value of attribute name (ASCII case ignored) of the tag at p ("<"), its length into *len
// (may be null); an attribute without "=" gives an empty value just after its name. Quotes are
// not looked at beyond the value: a ">" inside one ends the value and the tag. Null without it.
const char* html_attr_value(const char* p, const char* name, int64_t* len);
// The kind of the input tag at p by its "type" (case ignored); 0 for a type not in the table.
uint32_t html_input_kind(const char* p);
// The next option boundary on the line after the tag at p: with flags bit 0 an opening "option"
// tag, with bit 1 an opening or closing "option" tag or the closing "select" tag (without bit 1
// the closing "select" ends the search with null). Null at the line's end.
const char* html_next_option(const char* p, int flags);
// What the select tag at p shows and its length into *len: with a non-empty "value" flag 0 gives
// that value, flag 1 the text of the option whose "value" equals it (or of the first option whose
// text equals it); without one the first option carrying "selected" (flag 0: its "value" when it
// has one, else its text). Null when there is none.
const char* html_select_value(const char* p, int64_t* len, int flag);

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Kinds of tags for the HTML view's colouring, by the class of the name in the view's tag list.
enum : uint32_t {
    HTK_DECL = 1164636581,  // "<!", and class "s"
    HTK_BLOCK = 3938663, HTK_BLOCK_END = 141791873,
    HTK_CONT = 166548, HTK_CONT_END = 5995733,
    HTK_INLINE = 446017, HTK_INLINE_END = 16056617,
    HTK_OTHER = 15785618, HTK_OTHER_END = 568282253,
    HTK_TD = 724, HTK_TD_END = 26069, HTK_TR = 738, HTK_TR_END = 26573,
};
// The kind of the tag at p (see the HTK_ values; other names give their own identifiers).
uint32_t html_tag_kind(const char* p, HVIEW v);
// The drawing class 0-16 of the tag at p and its sub-kind (0, 1 or 2) into *sub.
int html_tag_class(HVIEW v, const char* p, int* sub);
// 1 when the text's first visible bytes are "<?xml" (any case).
int text_is_xml(HTEXT t);
void view_taglist_free(HVIEW v);
// At a tag of at least three bytes whose one-letter name is a, b, i or u: switches the link
// flag, bold, italic or underline of the draw state (and, unless measuring, the link and text
// colours); the tag's length, 0 for no tag.
int html_draw_inline_tag(HVIEW v, const char* tag, int measuring);
