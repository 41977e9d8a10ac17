// The analysis engine: a paragraph copied into a reading buffer (one half-width katakana byte
// per kana, kanji as they are, everything else reduced to separator bytes), a lattice of word
// edges over that buffer, and the runs of analysable text handed to the lattice search.
//
// Invariant: entry i of `bufmap` and `srcmap` gives where unit i (what one source character or
// run became) starts in the buffer and in the source; both are ascending, and the last entry
// written (index npieces - 1) is the end (rend, stop). Nodes over the buffer content are zero after normalisation; edges hold only
// lengths 1 to 31.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ime/dic.h"
#include "ime/ime.h"
#include "ime/imedic.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;
struct LINEANA;

constexpr int ANA_BUFSIZE = 8202;   // usable bytes of the reading buffer
constexpr int ANA_MAPSIZE = 4097;   // entries of each map
constexpr int ANA_MAXPIECES = 4096;
constexpr int ANA_MAXEDGE = 31;     // longest edge
constexpr int ANA_MAXPARA = 65536;  // longest paragraph analysed
constexpr int ANA_MAXSEGS = 10000;  // segments one analysis keeps

// Separator bytes of the reading buffer.
enum : uint8_t {
    ANA_SEP_WORD = 1,     // an unanalysable word: katakana run, ASCII word, numeral run, ははは
    ANA_SEP_BOUND = 2,    // a boundary: symbols, line ends, composition edges, after を
    ANA_SEP_COMPOSE = 3,  // a character of the composition range that is no kana, kanji or word
};

// Inflection forms (bits 24-31 of an inflection result; bits 0-7 the ending length).
enum : uint32_t {
    ANAF_IRREALIS = 0x01000000,
    ANAF_CONTINUATIVE = 0x02000000,
    ANAF_TERMINAL = 0x04000000,
    ANAF_ATTRIBUTIVE = 0x08000000,
    ANAF_CONDITIONAL = 0x10000000,
    ANAF_IMPERATIVE = 0x20000000,
    ANAF_VOLITIONAL = 0x40000000,
    ANAF_INFLECTED = 0x80000000,
    ANAF_ENDLEN = 0x000000FF,
};

// Edge word bits.
enum : uint16_t {
    ANAE_SUFFIX = 0x0001,
    ANAE_ADJECTIVE = 0x0002,
    ANAE_SPECIAL = 0x0004,
    ANAE_WRITTEN = 0x0008,
    ANAE_VERB = 0x0010,
    ANAE_ADJNOUN = 0x0020,
    ANAE_CLASS10 = 0x0040,
    ANAE_NOUN = 0x0080,
    ANAE_WORDEND = 0x0100,
    ANAE_OKURI = 0x0800,
    ANAE_HERE = 0x1000,
    ANAE_PREFIXED = 0x2000,
    ANAE_SENTENCE = 0x4000,
};

// Node flag: a segment read as a suffix-like noun.
constexpr uint16_t ANAN_SUFFIXNOUN = 0x0400;

// Work area of one paragraph analysis: the segments are written into `room` up to `limit`.
struct ANAWORK {
    LINEANA* block;     // the analysis block being filled
    const char* para;   // the paragraph's first byte
    WORDSEG room[ANA_MAXSEGS];
    WORDSEG* cur;       // write cursor
    WORDSEG* limit;     // end of the room
    HTEXT text;
    int64_t line;       // the paragraph's line number
    uint8_t wflags;
};
static_assert(sizeof(ANAWORK) == 140056, "the work area is 140,056 bytes");

// One node of the lattice, for one buffer byte.
struct ANANODE {
    uint16_t nflags;
    uint16_t edge[ANA_MAXEDGE];  // edge[len - 1]: a word of len buffer bytes starts here
    uint8_t maxlen;              // longest edge; 0: a dead end
    uint8_t spare;
};
static_assert(sizeof(ANANODE) == 66, "a lattice node is 66 bytes");

// The analysis context of one paragraph or reading.
struct ANACTX {
    HTEXT text;
    ANAWORK* work;                   // the work area of the analysis; null in candidate mode
    uint8_t rbuf[ANA_BUFSIZE];       // NUL after the last byte written
    uint8_t* rend;                   // the NUL that ends the content
    const char* para;                // first source byte of the paragraph
    const char* stop;                // where normalisation ended
    uint8_t* bufmap[ANA_MAPSIZE];    // unit starts in rbuf
    const char* srcmap[ANA_MAPSIZE]; // unit starts in the source
    int32_t npieces;
    uint8_t prefixlen;               // prefix being skipped by a lookup behind it
    uint8_t aflags;                  // ANA_WORDLIST
    HTEXT candlist;                  // candidate mode: the list appended to
    HTEXT candtext;                  // candidate mode: the text the candidates are for
    int32_t hitsum;
    uint32_t fitval;
    uint32_t attrfilter;             // candidate mode: packed attribute required (0 any)
    uint8_t mflags;                  // ANA_BESTWORD
    int32_t bestlen;
    const DICENTRY* bestentry;
    const DICENTRY* bestpref;
    uint8_t* wstart;                 // start of the word being marked (prefix included)
    uint8_t* wend;                   // where a match must end, or null
    const DICENTRY* curentry;        // entry being marked; null for katakana words, numerals
    ANANODE nodes[ANA_BUFSIZE];      // one per buffer byte
};
static_assert(sizeof(ANACTX) == 615224, "the analysis context is 615,224 bytes");

constexpr uint8_t ANA_WORDLIST = 0x02;  // aflags: the text is a word-list text
constexpr uint8_t ANA_ANALYSIS = 0x80;  // aflags: a paragraph analysis, not candidate mode
constexpr uint8_t ANA_BESTWORD = 0x02;  // mflags: best-word mode

// Edge word of length len (1 to 31) at node n.
inline uint16_t& ana_edge(ANANODE* n, int len) { return n->edge[len - 1]; }
inline ANANODE* ana_node(ANACTX* c, const uint8_t* p) { return &c->nodes[p - c->rbuf]; }
// Raises the node's longest edge to len.
inline void ana_longest(ANANODE* n, int len) {
    if (len > n->maxlen) n->maxlen = uint8_t(len);
}

// The numeral value of a character code: digits 0x100/0x200 plus the digit, multipliers
// 0x400 plus the power of ten; 0 for anything else.
int ana_numeral(uint32_t code);

// Analyses the bytes [start, end) of the paragraph of rec: segments go to the work area,
// readings to the paragraph's pool.
void ime_analyse_engine(HTEXT t, LINEREC* rec, const char* start, const char* end, ANAWORK* work);

// Fills the buffer, the maps and npieces and zeroes the nodes; cand 1: candidate mode (no
// composition range, no boundary after を). Returns c.
ANACTX* ana_normalise(ANACTX* c, HTEXT t, const char* start, const char* end, int cand);

// The reading matcher at a kana position, and again behind a prefix there.
void ana_lookup_kana(ANACTX* c, const uint8_t* p);

// Byte length of a prefix at p (ｺﾞ 2, ｵ 1, ﾋ and ﾌ 1 unless ｳﾆ follows), 0 for none or when
// the byte behind it cannot begin a word.
int ana_prefix_len(const uint8_t* p);

// Appends the prefix of len buffer bytes at p to out in written form (ﾋ 非, ﾌ 不, else
// hiragana).
void ana_prefix_text(HTEXT out, const uint8_t* p, int len);

// From src up to the source start of the first map entry at or after p, stopping at the first
// inline tag; null when p is beyond the last map entry.
const char* ana_source_skip_tags(const ANACTX* c, const uint8_t* p, const char* src);

// ana_source_pos (ime/imedic.h) gives the source start of the first map entry at or after p.

// Appends one segment without analysis over [first, last): kata 1 a katakana stretch (kind 3,
// its text as the reading), else kind 0 with no match. 1 when appended.
int ana_plain_segment(ANACTX* c, ANAWORK* w, const char* first, const char* last, int kata);

// Splits the buffer run [s, e) into words and appends their segments.
void ana_run(ANACTX* c, ANAWORK* w, const uint8_t* s, const uint8_t* e);

// 1 when e is null and the reading is exactly ｼﾅｲ, ｿｳｽﾙ, ｿｳｼﾅｲ or ﾄﾞｳｽﾙ.
int ana_special_reading(const DICENTRY* e, const uint8_t* r, int len);

// Dictionary matching at p (behind `prefixlen`), by reading and by written form: edges in
// lattice mode, candidate lines in candidate mode, bestentry in best-word mode.
void ana_match_reading(ANACTX* c, const uint8_t* p);
void ana_match_word(ANACTX* c, const uint8_t* p);

// The suffix chain from p with the chain flags (forms and ending length) on node at depth;
// 1 when a chain reached `wend`.
int ana_suffix_chain(ANACTX* c, const uint8_t* p, uint32_t flags, ANANODE* node, int depth);

// Keeps the segments written into the work area in the block (state 1), with their
// terminator; traces a full room.
void ime_keep_segments(LINEANA* a, const ANAWORK* w);

// The first two bytes of a segment's source as lead * 256 + trail (trail 0 for one byte).
uint16_t ana_firstchar(const char* p, int len);
// Appends a segment over len source bytes at src, all else 0; null when the room is full
// or it does not fit a segment.
WORDSEG* ana_new_segment(ANAWORK* w, const char* src, int len);
// 1 when the source position lies inside the composition range of the text's view.
int ana_in_composition(const ANACTX* c, const char* src);

// True for the bytes that cannot begin a word: ﾞﾟｧｨｩｪｫｬｭｮ, and ｯ too when withtu.
bool ana_nostart(uint8_t b, bool withtu);
