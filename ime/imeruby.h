// Ruby input: in ruby mode a converted segment carries its reading between the inline tags "RT"
// and "/RT", and the commit rewrites the pair into the text type's ruby notation.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DICENTRY;

// The ruby-mode flag is ime_rubymode (ime/imecmd.h).

// In ruby mode, marks the word that ends at the candidate text's cursor with the entry's
// reading (its whole reading, or with add 1 the reading without its last kana), trailing
// hiragana that repeat the reading's end left outside; the cursor ends after the word again.
// Nothing with the mode off.
void ime_cand_ruby(HTEXT cand, const DICENTRY* e, int add);
// The last kana of the entry's reading (one byte, or two with a voiced mark), or null when the
// reading is shorter than 2 bytes (3 when it ends with a mark).
const char* dic_last_kana(const DICENTRY* e);
// At commit: rewrites the ruby-marked converted segments of the view's composition into the
// text type's notation.
void ime_comp_ruby(HVIEW v);
// Appends word and reading in the notation of text's type: a base mark where needed, the word,
// the ruby-open notation or "(", the reading, the ruby-close notation or ")", the after-ruby
// notation. parastart and wordstart are the logical positions of the paragraph and the word in
// text (wordstart -1: the word is not in the text yet, no base mark for a kanji before it).
void ime_ruby_notation(HTEXT out, const char* word, int64_t wordlen, const char* reading, int64_t readlen,
                       HTEXT text, int64_t parastart, int64_t wordstart);
// The len bytes at s with their half-width katakana widened (ime_widen_kana's flags), as a
// string.
std::string ime_widened(const char* s, int64_t len, uint32_t flags);
