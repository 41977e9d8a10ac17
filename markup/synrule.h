// Colour rules: the rule lines of a colour-rule set (one settings record of the colouring
// kind, one rule a line in its body) and the compiled rule list of a view.
//
// A rule line is a list of attributes, each NAME="value" followed by one blank:
// USE, colsty, COL, OP (the rule kind by name), ATR, then optionally S1, S2 (quoted
// strings, counted when they hold double quotes) and OPT (option words). A compiled list
// is a chain of COLORRULE blocks, each owning its strings, patterns and expressions; rule
// order is colouring priority.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct REGEX;
struct SEARCHPAT;

// Rule kinds (packed identifiers), as compiled. The reader also accepts the older small
// numbers and the case-insensitive keyword kinds, and normalises them.
enum : uint32_t {
    RULE_KEYWORDS = 39354499,
    RULE_KEYWORDS_NOCASE = 583550083,
    RULE_SYMBOLS = 644016259,
    RULE_TO_EOL = 846342,
    RULE_REGEX_TO_EOL = 1096859885,
    RULE_REGEX = 653,
    RULE_REGION = 70165,
    RULE_REGION_REGEX = 90934493,
    RULE_QUOTED = 2525956,
    RULE_URL = 27876,
    RULE_PREPROC = 592,
    RULE_HIGHLIGHT = 1157325524,
    RULE_HTML_TAG = 25963,
    RULE_HTML_ATTR = 2034,
    RULE_MARKUP = 1211356532,
    RULE_TEX = 26124,
    RULE_EXTCHAR = 27729,
    RULE_C_COMMENT = 846759,
    RULE_FILE_LINK = 10732649,
    RULE_TRIPLE_QUOTE = 30483817,
    RULE_TAGJUMP = 627269227,
};

// Colour roles: a non-zero colsty takes the colour (and for six roles the decoration) of
// the view's colour table, which follows the user's colour theme.
enum : uint32_t {
    COLSTY_HIGHLIGHT = 1157325524,
    COLSTY_LINK = 27876,
    COLSTY_STRING = 25362,
    COLSTY_NUMBER = 18913,
    COLSTY_VARIABLE = 28566,
    COLSTY_COMMENT = 23521,
    COLSTY_COMMENT2 = 23514,
    COLSTY_KEYWORD = 24034,
    COLSTY_KEYWORD2 = 865253,
    COLSTY_TAG = 25963,
    COLSTY_ATTRIBUTE = 2034,
    COLSTY_SYMBOL_A = 20044,
    COLSTY_SYMBOL_B = 20045,
    COLSTY_SYMBOL_C = 20046,
};

// Option bits of syn_write_rule, one word each, written in this order.
enum : uint32_t {
    SYNW_OVER = 0x01,     // "over"
    SYNW_ICASE = 0x02,    // "icase"
    SYNW_INC = 0x04,      // "inc"
    SYNW_ESCBS = 0x08,    // "esc=" and a backslash
    SYNW_S1 = 0x10,       // "s1"
    SYNW_S2 = 0x20,       // "s2"
    SYNW_NONULL = 0x40,   // "nonull"
    SYNW_ESCBQ = 0x80,    // "esc=" and a backquote
};

// Option bits of a compiled rule.
enum : uint8_t {
    SYNO_INC = 0x01,      // may lie over earlier claims, colouring only the free bytes
    SYNO_OVER = 0x02,     // may take bytes earlier rules claimed
    SYNO_S1 = 0x04,       // colour the start string only
    SYNO_S2 = 0x08,       // colour the end string only
    SYNO_NODEF = 0x20,    // preprocessor: "defined" has no special meaning
    SYNO_CONTTAKEN = 0x40,  // set by the line colouring: the region continuation was claimed
};

// Colouring flags of a view (tagDIZARO::colorflags).
enum : uint16_t {
    SYNF_PERLINE = 0x01,   // per-line rule lists (code blocks)
    SYNF_PREPROC = 0x02,   // a preprocessor rule is compiled
    SYNF_HILITE = 0x04,    // a highlight rule is compiled
    SYNF_HLMODE = 0x18,    // the highlight mode, 0 off, 1 on, 2 across line ends
    SYNF_HLSHIFT = 3,
    SYNF_FLIP = 0x20,      // toggled while a filtered view is laid out again
    SYNF_MARKUP = 0x40,    // markup tag or attribute rules are compiled
    SYNF_OWNER = 0x80,     // colouring uses the per-byte owner array
    SYNF_FILTER = 0x100,   // filter mode
};

// Region numbers 1-7 belong to region, comment and triple-quote rules; 8 to the
// preprocessor rule.
constexpr int SYN_MAXREGION = 7;
constexpr int SYN_PPREGION = 8;

// View list flags (tagDIZARO::listflags) the colouring reads.
enum : uint32_t {
    SYNL_MODE = 0x7,       // list mode; 2 colours from the second TAB field
    SYNL_FILEREFS = 0x40,  // the view shows file references
};

// One word of a keyword or symbol list.
struct SYNKEYWORD {
    uint64_t code;   // syn_keyword_code of the word, 0 when it has none
    char* word;      // inside the rule's s1, NUL-terminated there
    uint8_t len;     // 0 for a word too long to be compared
    uint8_t cls;     // digit and letter bits of the class of the last byte
    uint8_t last;
    uint8_t first;
};
static_assert(sizeof(SYNKEYWORD) == 24, "keyword entries are 24 bytes");

// The compiled rule: a heap block owned by its list, with `count` keyword entries after it.
struct COLORRULE {
    uint32_t kind;
    uint32_t colour;     // 0x00BBGGRR
    uint32_t attr;       // 1 bold, 2 underline, 4 italic; 8 always set
    int32_t count;       // keyword entries
    int32_t region;      // 1-7, 8 for the preprocessor rule, 0 when none
    uint8_t startgroup;  // group of the start expression that is coloured, 0 the whole match
    uint8_t endgroup;
    uint8_t options;     // SYNO_ bits
    uint8_t minimum;     // a match no longer than this is not coloured ("nonull")
    uint8_t index;       // position in its list, from 0
    uint8_t icase;       // the keyword list compares without case
    uint8_t escape;      // escape character of a quoted rule, 0 none
    uint32_t srchflags;  // flags of the plain patterns (0x100 ignore case)
    uint32_t colsty;     // the colour role the rule is styled by, 0 for a colour of its own
    REGEX* startre;
    REGEX* endre;
    COLORRULE* prev;
    COLORRULE* next;
    char* s1;
    char* s2;
    SEARCHPAT* startpat;
    SEARCHPAT* endpat;
    SYNKEYWORD entries[];
};

// The theme values a view points at (tagDIZARO::theme): the highlight colour, then the
// decoration bytes of highlight, link, second comment, keyword, second keyword and tag.
struct SYNTHEME {
    uint32_t highlight;
    uint8_t deco[6];
};

// ---- Writing rule lines ----

// Appends one rule line at the text's cursor, cursor after its line break; nothing when op
// is 0. With the comment role "over" is written as "inc".
void syn_write_rule(HTEXT t, uint32_t colsty, uint32_t col, uint32_t op, const char* s1, const char* s2,
                    uint32_t atr, uint32_t options);
// Writes s as a quoted string ("%d" before it when it holds double quotes) and a blank.
void syn_write_quoted(HTEXT t, const char* s);
// Number of double quotes in s (0 for null).
int syn_count_quotes(const char* s);

// ---- Reading a set ----

// Compiles the rule lines of the record's body (null: no lines) into a new list for the
// view and updates the view's colouring flags; the head, or null when no rule results.
COLORRULE* syn_parse_rules(HVIEW view, HTEXT record);
// The 64-bit code of a word of letters, digits, "$" and "_": up to 12 characters without
// case, up to 10 with case; 0 for longer words and words with other characters.
uint64_t syn_keyword_code(const char* word, int len, int icase);
// The colour of the role in the view's colour table, its decoration byte into *deco (0
// for roles without one); no view or an unknown role gives 0 and 0.
uint32_t syn_role_colour(HVIEW view, uint32_t colsty, uint8_t* deco);
// Fills the view's colour table and tag colour from the theme keys of a view-style record,
// each missing key taking the role's default (a null record takes every default). With a
// theme block (owned by the caller, living as long as the view uses it) the highlight
// colour and the decoration bytes go there too and the view points at it; a view without
// theme values takes the defaults of those.
void syn_view_colours(HVIEW view, HTEXT record, SYNTHEME* theme);
// Frees one rule with all it owns; the list it was in is not touched.
void syn_rule_free(COLORRULE* rule);
// Frees a list from its first rule on.
void syn_rules_free(COLORRULE* first);

// The settings dialog's record callback of the colouring kind (the set's 159934, called with
// each rule record): direction SYNCB_JOIN joins the five dialog fields into ATR, any other
// splits ATR into them. 1; 0 without a record.
constexpr uint32_t SYNCB_JOIN = 747911;
intptr_t syn_rule_record_cb(HTEXT set, uint32_t direction, HTEXT record);

// Keys of a rule's attributes (packed names) and of the dialog fields ATR is split into.
enum : uint32_t {
    SYNK_USE = 27905,
    SYNK_COLSTY = 207178009,
    SYNK_COL = 4440,
    SYNK_OP = 556,
    SYNK_ATR = 2034,
    SYNK_S1 = 712,
    SYNK_S2 = 713,
    SYNK_OPT = 20036,
    SYNK_BOLD = 113188,
    SYNK_UNDER = 35930502,
    SYNK_ITALIC = 577850439,
    SYNK_GROUP1 = 934696,
    SYNK_GROUP2 = 934697,
};
