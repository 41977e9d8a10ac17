// Inline tags: their kinds, the recogniser that answers for one position of a text under
// its compiled style, and the scan that pairs open and close tags along a line.
//
// A kind is a 32-bit number, 0 for no tag. Kinds below TAG_FIRSTCLOSE open a tag (or stand
// alone); the close kind of open kind K is K + TAG_CLOSEBASE modulo 2^32. The recogniser
// reads only at and after the position, never past the end of the line (except a control-
// byte tag without its 0x1E, which ends at the line end), and keeps no state. The scan keeps
// its state in the text's style, so one scan of a text runs at a time; worker threads scan
// a private copy of the style.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct TEXTSTYLE;

constexpr uint32_t TAG_CLOSEBASE = 2238976116u;
constexpr uint32_t TAG_FIRSTCLOSE = 2238976117u;
constexpr uint32_t tag_close(uint32_t kind) { return kind + TAG_CLOSEBASE; }

// Kinds named by more than one module.
enum : uint32_t {
    TAG_BOLD = 2,
    TAG_ITALIC = 9,
    TAG_UNDERLINE = 21,
    TAG_SIDELINE = 84,
    TAG_MDMARK = 90,
    TAG_DOTS = 92,
    TAG_RUBYBASE = 650,
    TAG_RUBY = 668,
    TAG_REGION1 = 136,  // numbered regions 1 to 9
    TAG_REGION9 = 144,
    TAG_RULEREGION1 = 4852,  // regions of the type's own rules
    TAG_RULEREGION9 = 4860,
    TAG_ANNOT = 1862,      // any other bracket annotation
    TAG_COLBREAK = 4130,
    TAG_PAGEBREAK = 8018,
    TAG_LINKMARK = 4360,   // a link mark of the notation
    TAG_ESCAPE = 258038,
    TAG_EMPTYRUBY = 2402882,
    TAG_FILELINK = 566086526,
    TAG_WEBADDR = 20593862,
    TAG_DEFINE = 5101190,
    TAG_TEXTTAG = 25963,
    TAG_ANGLE = 399648,
    TAG_CLM1 = 156016,
    TAG_CLM3 = 156018,
};

// Notations and style flag bits the tag modules read (the compiled style's flag word).
enum : uint32_t {
    NOTATION_JIS = 854,
    NOTATION_BRACKET = 86893561,
    NOTATION_KAKUYOMU = 514929,
    NOTATION_JTEXT = 17736644,
    NOTATION_BRACKETLINKS = 22451,
    NOTATION_PARENRUBY = 1093180,
    NOTATION_MARKDOWN = 788594126,
    TAGF_INREGION = 1u << 16,  // ruby tags are accepted inside an open region
};

// Record fields a link tag fills.
enum : uint32_t {
    TAGA_TARGET = 654953,     // resolved target: full path or address
    TAGA_NAME = 1047055721,   // file name as shown
    TAGA_ADDRESS = 25275,     // link address of a back-quoted text link
};

// The kind of the tag that starts at p, 0 for none, its byte length into *len. The style
// may be null (then only the quoted links of a PDF text are found); t is the text that
// holds p; attrs (may be null) receives the details of a link.
uint32_t tag_recognise(const TEXTSTYLE* s, const char* p, int64_t* len, HTEXT t, HTEXT attrs);
// With the text's own style; 0 when it has none. Native function 666.
uint32_t tag_recognise_text(HTEXT t, const char* p, int64_t* len, HTEXT attrs);
// The same without attributes, ignoring pairing. Native function 565.
uint32_t tag_at(HTEXT t, const char* p, int64_t* len);
// A control tag (0x1F, optional "/", name, attributes, 0x1E) at p whatever the text's style.
uint32_t tag_control_at(const char* p, int64_t* len);
// For the text of a view. Native function 563.
uint32_t tag_recognise_view(HVIEW v, const char* p, int64_t* len);
uint32_t tag_recognise_at(HVIEW v, const char* p, int64_t* len);  // its macro name

// Resets the text's scan and, with p given, primes it by scanning from the start of p's
// line up to p. 0 for a null text or one without style.
int tag_scan_to(HTEXT t, const char* p);
// The kind at p after the pairing rules, 0 when none or refused; the accepted tag's length
// into *len.
uint32_t tag_scan(HTEXT t, const char* p, int64_t* len);

// A new record (the caller frees it) of the link tag that starts at p in the view's text, or
// null when none does.
HTEXT tag_link_text(HVIEW v, const char* p);
// The open kind of a close kind, 0 for an open kind.
uint32_t style_underscore_index(uint32_t kind);
// 1 when the style has ruby marks and p holds "｜", "《" or "》".
int style_is_ruby_mark(const TEXTSTYLE* s, const char* p);
// The drawing class of a kind (10 to 14) and its pairing (0, 1 open, 2 close).
int tag_draw_class(HVIEW v, uint32_t kind, int* pairing);
// 1 for a kind that stands for a whole line (breaks, line feeds, other annotations).
int tag_is_line_kind(uint32_t kind);
// The value of the first run of full-width digits in [p, p + len), 0 when "天" or "地"
// comes first or there is none; with after set, the search starts behind the first "、",
// "地" or "天".
int tag_fw_number(const char* p, int64_t len, int after);

// The recogniser's steps for bracket annotations and the JIS pair notation. close points at
// the "］" that ends the annotation at p.
uint32_t tag_annotation(const TEXTSTYLE* s, const char* p, const char* close, int64_t* len, HTEXT t, HTEXT attrs);
uint32_t tag_jis(const TEXTSTYLE* s, const char* p, int64_t* len);
