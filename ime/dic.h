// Dictionary files of the input method and their caches.
//
// A dictionary file is a text of lines "reading TAB word TAB attribute" (readings in
// half-width katakana, one byte per kana and mark). Each file is compiled once into a cache in
// the configuration folder (its name with ".idx"): two arrays of 24-byte entries, one sorted by
// reading and one by word, and two direct-address bucket tables over them. Loading a cached
// dictionary reads the arrays and the text and turns offsets into pointers into the text, so
// an entry's strings live in `text` and are not NUL-terminated: their lengths are `readlen`
// and `wordlen`.
//
// Invariant of a loaded cached dictionary: every non-null `readbucket[i]` points into
// [byreading, byreading_end) at the first entry whose reading bucket is i, every non-null
// `wordbucket[k]` into [byword, byword_end) at the first entry whose word key is k, and every
// string pointer lies inside `text` with its length.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Attribute bits.
enum : uint32_t {
    DA_CLASS = 0xFF,        // bits 0-7: the word class
    DA_ROWSHIFT = 8,        // bits 8-11: the conjugation row (1 to 13)
    DA_ROWMASK = 0xF00,
    DA_OKURI = 0x4000,      // the word has a second form with okurigana from its reading
    DA_LEARNED = 0x80000000u,  // learned entries only
};

// Word classes the stem cut knows.
enum : uint32_t {
    DC_ADJ = 2,      // adjective, one-kana ending
    DC_GODAN = 5,    // verb, one-kana ending
    DC_ICHI_I = 6,   // verb, an i-row kana plus "ru"
    DC_ICHI_E = 7,   // verb, an e-row kana plus "ru"
};

// Entry flags (`eflags`).
enum : uint8_t {
    DE_ONEKANA = 0x1,   // one-kana-stem verb; for learned entries attribute bit 31
    DE_OKURI = 0x2,     // with DE_OKURI2: the word is present and has the okurigana mark
    DE_HIRAKANJI = 0x4, // begins with hiragana and holds a kanji after its first character
    DE_KATA = 0x8,      // katakana form (or follows one with the same reading)
    DE_OKURI2 = 0x10,
    DE_NOTE = 0x20,     // the word carried a note
};

// Dictionary flags (`dflags`).
enum : uint8_t {
    DD_PROPER = 0x1,   // proper nouns: candidates rank lower
    DD_TEXT = 0x2,     // a text's learned words: hash chains instead of arrays
};

// Sizes of the tables and of the cache file.
enum : uint32_t {
    DIC_READBUCKETS = 16384,
    DIC_WORDBUCKETS = 65536,
    DIC_MAGIC = 0x01BBB529,
    DIC_VERSION = 101,
    DIC_HEADER = 32,
    DIC_TABLES = DIC_HEADER + (DIC_READBUCKETS + DIC_WORDBUCKETS) * 8,  // 655,392
    DIC_RECORD = 24,
    DIC_KANJISLOTS = 11340,
};

// One entry; the record of the entry arrays and of the cache file (where the two pointers are
// offsets into the text plus 1, 0 for none).
struct DICENTRY {
    const char* reading;
    const char* word;
    uint32_t attr;     // as parsed; the normalisation leaves it
    uint8_t readlen;   // after the stem cut
    uint8_t wordlen;
    uint8_t eflags;
    uint8_t packed;    // dic_attr_pack
};
static_assert(sizeof(DICENTRY) == 24, "a dictionary entry is 24 bytes");

// An entry of a text's learned-word dictionary: a separate allocation owning NUL-terminated
// copies of its strings.
struct TDICENTRY : DICENTRY {
    uint8_t mode;      // learning flags
    uint8_t hits;
    uint32_t bucket;   // reading bucket (chain entries) or word key (ruby entries)
    TDICENTRY* next;
};

// One dictionary.
struct IMEDIC {
    DICENTRY* byreading;        // sorted by reading
    DICENTRY* byreading_end;
    DICENTRY** readbucket;      // DIC_READBUCKETS slots (chain heads when DD_TEXT)
    uint32_t readlast;          // highest reading bucket used
    DICENTRY* byword;           // the same entries sorted by word
    DICENTRY* byword_end;
    DICENTRY** wordbucket;      // DIC_WORDBUCKETS slots
    uint32_t wordlast;          // highest word bucket used
    HTEXT text;                 // the dictionary text (owned)
    HTEXT kanjitext;            // main dictionary: the text sorted by word (owned, text_free)
    uint32_t* kanjiindex;       // main dictionary: DIC_KANJISLOTS positions in kanjitext (mem_free)
    TDICENTRY* revlist;         // DD_TEXT: ruby entries by word key, linked through next
    uint32_t* readskip[2];      // per byreading entry: the next one that is DE_HIRAKANJI or starts
                                // another two-byte ([0]) or three-byte ([1]) reading prefix
                                // (mem_free); null when not built
    uint8_t dflags;
};

// Bucket of a reading: (b0 & 0x7F) * 128 + (b1 & 0x7F), b1 counting as 0 for a reading of
// fewer than two bytes or when b0 is 0.
uint32_t dic_read_bucket(const char* reading, size_t len);
// Word key: b0 * 256 + b1, b1 counting as 0 when b0 is 0 or the word is one byte.
uint32_t dic_word_key(const char* word, size_t len);

// The packed attribute: the low 8 bits of (row * 16) | (attr + 1); 0 for no entry.
uint8_t dic_attr_pack(const DICENTRY* e);
// Entry flags and packed attribute, after cutting the conjugation ending when cut is 1. A cut
// writes a NUL after each shortened string, so the strings must be writable then.
void dic_entry_normalise(DICENTRY* e, int cut);

// A loaded dictionary, or null (missing file, failed cache).
IMEDIC* dic_new(const void* path);
// Loads through the cache, building it when missing or stale; 1 on success.
int dic_load_cache(IMEDIC* d, const void* path);
// Reads an open cache file (a file handle) into the dictionary; 1 on success. Any content
// that does not fit the dictionary text fails it.
int dic_read_cache(IMEDIC* d, const void* path, void* file);
// Writes the cache of the dictionary file; 1 on success.
int dic_build_cache(const void* path, const void* cachepath);
// The cache path of a dictionary file: its name with ".idx" in the configuration folder.
// A new text, or null.
HTEXT dic_cache_path(const void* path);
// Loads a dictionary file into the text, decoding a protected one; 1 when the file was read.
int dic_load_text(HTEXT t, const void* path);
// Frees both arrays, the bucket tables (mem_free), the text, the sorted copy and the kanji
// index; the record is zeroed unless keep is 1. Null is accepted. The entries of a text's
// learned-word dictionary are not its to free.
void dic_free(IMEDIC* d, int keep);
void dic_delete(IMEDIC* d);
// Reloads a dictionary whose file changed on disk since it was loaded: 1 when reloaded.
int dic_reload_if_changed(IMEDIC* d);
// The key of protected dictionary files, "<a-b-c-d>" in base 36, into buf (at least 64
// bytes); the length.
int dic_key_make(char* buf, size_t size);

// The first entry whose word key is key, or null. Cached dictionaries: through the word
// bucket; a text's dictionary: along its revlist.
DICENTRY* dic_first_by_word(const IMEDIC* d, uint32_t key);
// The end of that run in a cached dictionary; null for a text's dictionary, whose run is
// walked along `next` while the word key stays the same.
DICENTRY* dic_end_by_word(const IMEDIC* d, uint32_t key);
// The first entry of the reading array whose reading bucket is bucket, and the end of that
// run; both null when none (cached dictionaries).
DICENTRY* dic_first_by_reading(const IMEDIC* d, uint32_t bucket);
DICENTRY* dic_end_by_reading(const IMEDIC* d, uint32_t bucket);
