// The compiled text type (style) of a document text, and the tag rules a text type defines.
//
// A text's style is compiled from its type record and owned by the text (t->style); it is
// rebuilt by every compilation and released with style_free. Worker threads never read a
// text's own style: they take a private copy (style_copy), which owns all its strings and
// expressions. The scan fields belong to the one scan the owner runs at a time.
#pragma once
#include <cstdint>

#include "text/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct REGEX;
struct HEADMATCH;

constexpr int STYLE_MAXRULES = 17;

// One tag rule of the type.
struct STYLERULE {
    uint32_t kind;       // kind answered by the open string (or expression); 0 answers nothing
    uint32_t closekind;  // kind answered by the close string; 0 without one
    REGEX* regex;        // the open string compiled, when it was written in parentheses
    char* open;          // owned, NUL-terminated
    char* close;         // owned, or null
    uint32_t openlen;
    uint32_t closelen;
    uint8_t boundary;    // STYLEB_ bits (whole-word matching)
};

// Boundary bits of a rule.
enum : uint8_t {
    STYLEB_ENDALNUM = 0x01,    // the open string ends with an ASCII letter or digit
    STYLEB_STARTALNUM = 0x02,  // it starts with one
};

struct TEXTSTYLE {
    uint32_t notation;     // the notation after compilation
    uint32_t flags;        // STYLEF_ bits
    uint32_t special;      // key 5316 of the type when its display mode is 8124
    STYLERULE rules[STYLE_MAXRULES];  // in table order, packed from the first
    uint32_t nrules;
    uint32_t markera;      // 1-based index of the rule of key 5291018, 0 none
    uint32_t markerb;      // 1-based index of the rule of key 1103845418, 0 none
    uint32_t colbreak;     // 1-based index of the rule of key 4130, 0 none
    uint32_t regionflags;  // bit 0: some rule is a numbered region (136 to 144)
    uint32_t matchflags;   // STYLEM_ bits (key 788594658)
    // Scan fields of the tag recogniser.
    const char* scanline;   // start of the line being scanned; whole-word tests look no further back
    const char* scanlimit;  // end of the text's storage; anchored expressions search up to it
    char scratchopen[32];
    char scratchclose[32];
    uint32_t lastkind;
    uint64_t laststart;
    uint64_t lastend;
    uint32_t openregion;
    uint8_t scanflags;
};

// Bits of TEXTSTYLE.flags.
enum : uint32_t {
    STYLEF_FILELINKS = 1u << 0,     // quoted file links
    STYLEF_ANNOTATIONS = 1u << 1,   // bracket annotations parsed, "＼" escapes
    STYLEF_ANNOTTAGS = 1u << 2,     // bracket annotations are tags
    STYLEF_RUBY = 1u << 3,          // ruby marks
    STYLEF_EMPHASIS = 1u << 4,      // double-bracket emphasis and the ASCII bar
    STYLEF_DEFINITIONS = 1u << 5,   // bracketed definitions
    STYLEF_DIALOGUE_SHIFT = 6,      // bits 6 to 7: dialogue-line form (left 0)
    STYLEF_DIALOGUE = 3u << 6,
    STYLEF_SYNTAX_SHIFT = 8,        // bits 8 to 10: tag syntax
    STYLEF_SYNTAX = 7u << 8,
    STYLEF_RULETAGS = 1u << 11,     // the type defines rule tags
    STYLEF_REGEXRULE = 1u << 12,    // some rule is a regular expression
    STYLEF_MDDIALECT_SHIFT = 13,    // bits 13 to 14: Markdown dialect
    STYLEF_MDDIALECT = 3u << 13,
    STYLEF_WEB = 1u << 16,          // the text is a cached web page
    STYLEF_WEBADDR = 1u << 17,      // web addresses are tags (the view sets it)
};

// Match flags of the rules.
enum : uint32_t {
    STYLEM_NOCASE = 0x100,
    STYLEM_WORDS = 0x20000,
};

// Keys and kinds named here.
enum : uint32_t {
    STYLE_MARKER_A = 5291018,
    STYLE_MARKER_B = 1103845418,
    STYLE_COLBREAK = 4130,
    STYLE_MATCHKEY = 788594658,
};

// What style_content_kind answers.
enum : uint32_t {
    STYLE_CONTENT_JIS = 13303,
    STYLE_CONTENT_BRACKET = 86893561,
    STYLE_CONTENT_SCREENPLAY = 1154748260,
};

// Flags of style_type_list_dialog.
enum : int {
    STYLELIST_CONVERT = 4,
    STYLELIST_RESULT = 0x100,
    STYLELIST_RECORD = 0x200,
};

// ---- Assignment and compilation ----

// Gives the text a type, by the identifier (explicit) or by the rules (extension, then
// content), and compiles it; the result of style_compile_text, 0 when no type is given.
int style_assign(HTEXT t, const RECID* id, HVIEW view);
// Releases the type, the compiled heading patterns and the compiled style.
void style_detach(HTEXT t);
// Compiles the text's current type into its style, option fields and text kind; 1 when a
// type was compiled, 0 in type mode 2 or without a type.
int style_compile_text(HTEXT t);
// A new compiled style of the type for the text, or null when the type compiles to none.
TEXTSTYLE* style_compile(HTEXT t, HTEXT type);
// With a null style: 1 when the type defines any rule. With a style: fills its rules; the
// rule count.
int style_compile_rules(HTEXT type, TEXTSTYLE* s);
// Replaces each backslash-t by a TAB in place, by whole characters; the new length.
int style_unescape_tabs(char* s);
// Compiles the text's type again and refreshes its views; 1.
int style_reapply(HTEXT t);
// Re-applies the settings of every view of the text.
void style_refresh_views(HTEXT t);
// The text takes a copy of the record as its type and re-applies it; 1.
int style_set_type_record(HTEXT t, HTEXT record);
// The text takes the text type of that name (the "Subject:" of a record of the text-type set)
// and every view of it applies it again; 0 when no type has the name.
int style_set_typename(HTEXT t, const void* name);
// Fields style_text_info writes.
enum : uint32_t {
    STI_NAME = 654953,      // the type's name
    STI_KIND = 525388,      // the text's kind (TEXTK_ values)
    STI_NOTATION = 872655854,
    STI_RULES = 31228615,   // tag rules of the compiled style
    STI_FLAGS = 10639135,   // STYLEF_ bits
};
// Writes what the text's type makes of it into the record; 1, or 0 for a text without a
// compiled style (only its kind is written then).
int style_text_info(HTEXT t, HTEXT rec);
// The kind of document the first 50 lines show: STYLE_CONTENT_ values, or 0.
uint32_t style_content_kind(HTEXT t);
// A fresh copy (caller frees) of the text's type as the view's set sees it, or null.
HTEXT style_type_copy_for_view(HTEXT t, HVIEW view);
// Chooses the type of the view's text and refreshes its views.
void style_set_text_type(HVIEW view, const RECID* id);
// The settings dialog on the view's type; its result.
intptr_t style_type_dialog(HVIEW view);
// The list of types (STYLELIST_ flags); see the flags for what it returns.
intptr_t style_type_list_dialog(HVIEW view, int flags);
intptr_t style_type_convert(HVIEW view);

// ---- Tag rules and markers ----

// The kind of the rule that matches at pos, 0 for none; the match length into *len. limit
// (non-null) lets an expression rule match anywhere in [pos, limit).
uint32_t style_rule_match(const TEXTSTYLE* s, const STYLERULE* r, const char* pos, int64_t* len, const char* limit);
// The first rule in array order that answers at pos.
uint32_t style_rule_at(const TEXTSTYLE* s, const char* pos, int64_t* len);
// The same without the two marker rules (the recogniser's rule tags).
uint32_t style_rules_at(const TEXTSTYLE* s, const char* pos, int64_t* len);
// The marker (STYLE_MARKER_A or _B) at pos in the view's text, 0 for none; its length, or
// 0 for an expression marker.
uint32_t tag_marker_at(HVIEW view, const char* pos, int64_t* len);
// The same at a logical position of the view's text (a line start for alignment): the
// nearer of the two alignment markers there, 0 for none or a position outside the text.
uint32_t tag_nearest_marker(HVIEW view, int64_t pos, int64_t* len);
// Moves the caret to the next (flag bit 20: previous) rule match or view heading; 1 when
// it moved.
int tag_goto_marker(HVIEW view, uint32_t flags);
// The start of the speech of the dialogue line at pos, its end into *end; null when the
// line is no dialogue line.
const char* style_dialogue_split(HVIEW view, const char* pos, const char** end, const HEADMATCH* hm);
// A copy owning all it holds, with a cleared scan line and limit; null for null.
TEXTSTYLE* style_copy(const TEXTSTYLE* s);
// Releases a style and all it owns; null allowed.
void style_free(TEXTSTYLE* s);
