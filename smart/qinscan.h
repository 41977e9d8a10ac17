// Candidate scanning of one text for a completion request: the words of its paragraphs (through
// the input method's analysis) that begin with or contain the typed word, with the longer forms
// built around them (tags, LaTeX commands, snippets, declarations, compounds, quoted phrases),
// Japanese words by reading, and, for program sources and whole-text requests, the words that
// match the typed word as a pattern.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;
struct LINEANA;
struct WORDSEG;
struct QINREQ;

// Scan kinds (the "q:" value of the lines written).
enum : uint32_t {
    QSK_DOCUMENT = 940484,
    QSK_HISTORY = 385616,
    QSK_SPELL = 6991,
    QSK_HIST25362 = 25362,
    QSK_SAMPLE = 1151164661,
};
// Scan flags.
enum : uint32_t {
    QSF_ANALYSE = 0x02,  // analyse paragraphs on demand
    QSF_MIDDLE = 0x20,   // the typed word may stand anywhere inside a word
    QSF_TEXTAPI = 0x40,  // API function lines after the word "textapi"
    QSF_WHOLE = 0x80,    // whole-text mode
};
// Candidate types.
enum : uint32_t {
    QT_WORD = 2260513,
    QT_COMPOUND = 81378497,
    QT_KATA = 515233,
    QT_KANJI = 18540945,
    QT_HIRA = 385561,
    QT_SNIPPET = 25137,
    QT_TEX = 26124,
    QT_TAG = 399648,
    QT_CSS = 4591,
    QT_STATEMENT = 3,
    QT_FUNC = 307659,
    QT_SOURCE = 20859168,
    QT_LOCAL = 3938663,
    QT_KEYWORD = 24034,
    QT_JWORD = 10,
    QT_AWORD = 361,
    QT_API = 1881,
    QT_SNIPET_KIND = 1172812808,
};
// qin_add_candidate flags.
enum : uint32_t {
    QAC_RANK = 0xFF,      // a fixed rank (0: by table)
    QAC_COUNT = 0x100,    // count the occurrences
    QAC_CALL = 0x400,     // "c:1"
    QAC_QINPUT = 0x800,   // "qinput:1"
    QAC_MID = 0x1000,     // "mid:1"
    QAC_FSHIFT = 16,      // bits 16-19: the "f:" value
};

// The text's syntax kind byte (13 the C family, 17 JavaScript, 18 PHP, 19 Java, 20 C#), else 0.
uint32_t qin_syntax_kind(HTEXT t);

// Appends the text's candidates for the request; reading may be null.
void qin_scan_text(QINREQ* r, HTEXT t, uint32_t kind, uint32_t scan_flags, const char* reading, int64_t reading_len);
// Appends the words of the text that match the typed word; own_word is the position of the
// word being typed (-1 none), [fstart, fend) the function around it (both -1 none).
void qin_scan_pattern(QINREQ* r, HTEXT t, uint32_t type, int64_t own_word, int64_t fstart, int64_t fend);
// Appends one candidate or counts a duplicate of it; 1 when a line was added.
int qin_add_candidate(QINREQ* r, HTEXT t, LINEREC* para, const WORDSEG* seg, const char* bytes, int64_t len,
                      uint32_t type, uint32_t flags);
// Appends the segment's word joined with up to three following segments (before end); para
// holds the paragraph's bytes.
void qin_add_compounds(QINREQ* r, HTEXT t, LINEREC* para, const char* bytes, const WORDSEG* seg,
                       const WORDSEG* end, uint32_t type);
// Writes the source tags of a candidate and its TAB (flags: 0x1 API kind, 0x2 "c:1",
// 0x4 "qinput:1").
void qin_put_candidate_tags(HTEXT result, HTEXT t, LINEREC* para, const WORDSEG* seg, uint32_t kind,
                            int64_t length, uint32_t flags);
// The rank ("t:") of a candidate type for the request.
int qin_rank_of_type(const QINREQ* r, uint32_t type);

// 0 when word begins with the len bytes of prefix (letters without case, accented Latin
// letters as their base letter), else the difference of the first unequal characters.
int qin_cmp_folded(const char* word, const char* prefix, int64_t len);
// 2 when prefix stands at the word's start, 1 inside it at a character boundary, 0 absent.
int qin_find_infix(const char* word, int64_t wlen, const char* prefix, int64_t len);
// The position before the line break that ends at line_end (CR LF or LF); begin bounds it.
const char* qin_line_end_excl(const char* begin, const char* line_end);
// 1 for "itemize", "enumerate", "description" and "list", ignoring case.
int qin_is_list_env(const char* name, int64_t len);
// 1 when, after blanks, a parameter list with a type follows at p (before end).
int qin_is_declaration_paren(const char* p, const char* end);
// 1 when the word's characters, turned half-width and skipping blanks, spell the reading.
int qin_match_halfwidth(const char* word, int64_t wlen, const char* reading, int64_t len);
// Writes "ruby:", the ruby segment's reading (up to its first blank) and a blank.
void qin_put_ruby(HTEXT result, const char* para, const WORDSEG* seg);
