// The learned words of one text: an IMEDIC with DD_TEXT whose reading buckets head chains of
// TDICENTRY (linked through next), each owning NUL-terminated copies of its strings. It
// stands first in the text's dictionary chain and lives in the text's input-method state.
// The words of ruby readings are also filed in `revlist`, sorted by word key and then by word.
// Learning runs under the text's lock.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;
struct IMEDIC;
struct TDICENTRY;
struct WORDSEG;

// Learning flags of an entry (`mode`).
enum : uint8_t {
    TDIC_OKURI = 0x01,      // from a segment with its okurigana
    TDIC_OKURIMARK = 0x02,  // from a segment whose entry has the okurigana mark
    TDIC_HISTORY = 0x80,    // from the conversion history
};
constexpr uint8_t TDIC_MAXHITS = 98;

// Reading and word alternatives of a word.
typedef std::vector<std::pair<std::string, std::string>> TDICALTS;

// Creates the text's dictionary (empty) when it has none; 1 when it exists.
int tdic_ensure(HTEXT t);
// The text's dictionary, or null.
IMEDIC* tdic_of(HTEXT t);
// Frees every entry, the ruby list and the record, and clears the text's pointer.
void tdic_free(HTEXT t);
// Adds the pair or counts it again; the entry, or null when refused (an empty reading, a word
// of one byte, not beginning with a two-byte character, or a lone character that is no kanji).
TDICENTRY* tdic_add(IMEDIC* d, const char* r, int rl, const char* w, int wl, uint32_t attr, int flags);
// Learns the main dictionary's other readings of the word; with out, lists the readings learned
// (or r when there are none).
void tdic_learn_kanji(IMEDIC* d, const char* r, int rl, const char* w, int wl, TDICALTS* out);
// Learns a ruby reading (half-width) of the word under the markup segment and files it in the
// ruby list.
void tdic_learn_ruby(HTEXT owner, HTEXT ptext, LINEREC* rec, const WORDSEG* mark, const std::string& reading);
// Learns the words of an analysed paragraph (state 1) into the owner's dictionary, setting its
// state to 2; keep 1 leaves the state. 1 when learned.
int tdic_learn_para(HTEXT owner, HTEXT ptext, LINEREC* rec, int keep);
// Learns the conversion history into the text's dictionary when the history is in use; 1 when
// it was read.
int tdic_load_history(HTEXT t);
// Rebuilds the text's dictionary from all analysed paragraphs.
void mydic_reload(HTEXT t);
// The dictionary as a text (a new text), and shown in a modal viewer.
HTEXT tdic_dump_text(HTEXT t);
void tdic_dump(HTEXT t);
