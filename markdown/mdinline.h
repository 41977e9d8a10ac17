// Markdown inline markup: one 32-bit attribute per byte of the line last asked for (what the
// byte opens, closes or hides), links and images resolved into records, fence kinds and
// formulas.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markup/mdroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;

// Attribute values.
enum : uint32_t {
    MDA_STRONG = 2,
    MDA_STRONG_END = 0x85741076u,
    MDA_EMPH = 9,
    MDA_EMPH_END = 0x8574107Du,
    MDA_UNDER = 21,
    MDA_UNDER_END = 0x85741089u,
    MDA_CODE = 5198405,
    MDA_CODE_END = 0x85C362B9u,
    MDA_HIDDEN = 680844,
    MDA_FORMULA = 388848385,
    MDA_FORMULA_END = 300037,
    MDA_ESCAPE = 7167,
    MDA_FOOTREF = 10751045,
    MDA_LINK = 5610899,
    MDA_LINKTEXT_END = 0x85C9AE07u,
    MDA_LINKDEST = 201992394,
    MDA_LINKLABEL = 201992395,
    MDA_LINK_END = 0x917E393Eu,
    MDA_REFLINK_END = 0x917E393Fu,
    MDA_IMAGE = 12139,
    MDA_IMAGETEXT = 152107,
    MDA_IMAGETEXT_END = 0x8576629Fu,
    MDA_IMAGESRC = 5475885,
    MDA_IMAGELABEL = 5475886,
    MDA_IMAGE_END = 0x85C79EA1u,
    MDA_REFIMAGE_END = 0x85C79EA2u,
    MDA_RUBYBASE = 650,
    MDA_RUBYIMPLIED = 23403,
    MDA_RUBY = 668,
    MDA_RUBY_END = 0x85741310u,
    MDA_CELL = 724,
    MDA_RAWTAG = 25963,
    MDA_LT = 452,
    MDA_GT = 272,
    MDA_AMP = 1780,
    MDA_BR = 90,
    MDA_DIRECTIVE = 84131694,
    MDA_TRAILBLANK = 566860,
    MDA_HARDBREAK = 439324022,
};

// The attributes of one line; a text owns at most one (its `paraattr`).
struct PARAATTR {
    uint32_t* array;  // (end - start + 1) entries, by offset from the line start
    int64_t start;    // logical line start
    int64_t end;      // before the line break
    uint32_t version; // the text's modification count
    uint8_t flags;    // bits 0-1 table hint (1 a bar, 3 a "-" after one), bit 2 hard break
    // Link reference definitions of the whole text, by lower-case label, for reference links.
    uint32_t labelversion;
    bool labelsbuilt;
    std::vector<std::pair<std::string, int64_t>> labels;  // label, logical start of the stretch
};

// The start of the line holding p (a pointer into t's buffer) with its attributes into *attrs;
// null for an HTML block line or a line without a record.
const char* md_para_attrs(HTEXT t, const char* p, const uint32_t** attrs);
// Fills pa for the line [start, end) (pointers into t's buffer) from p, rec its record.
void md_inline_parse(HTEXT t, const char* p, const char* start, const char* end, PARAATTR* pa,
                     const LINEREC* rec);
void md_paraattr_free(PARAATTR* pa);
// The character class of p, the iteration mark counted as kanji.
uint32_t md_char_class(const char* p);

// The record of the link or image whose "[" is at start on the line at linestart (the text's
// attributes of that line), looking no further than end; null when incomplete or unresolved.
HTEXT md_link_record(HTEXT t, const char* linestart, const char* start, const char* end);
// A record with "src" and, after a space and a double quote, "title" from [first, last).
HTEXT md_link_target(const char* first, const char* last);
// The fence kind of the fence line of rec; for any line inside a fenced block, of its opening.
uint32_t md_fence_kind(HTEXT t, const LINEREC* rec);
// The fence kind named by a fence line's text (from its fence characters on; for a J-text, from
// its TABs).
uint32_t md_fence_info_kind(const char* line, bool jtext);
// The fenced blocks of a Markdown text s with a kind: from the opening line's start to the
// closing line's start (or the end of s), in order.
void md_fence_blocks(std::string_view s, std::vector<MDFENCEBLOCK>* out);
uint32_t md_fence_kind_at(HTEXT t, const LINEREC* rec);
// Fills rec for the inline formula whose "$" is at open (flag unused).
void md_formula_record(HTEXT t, const uint32_t* attrs, const char* linestart, const char* open, HTEXT rec,
                       int flag);
void md_formula_fill(HTEXT rec, HTEXT t, int64_t first, int64_t last);
// 1 for a content line of a "$$" block (a new formula record into *out when out is given), 2
// for its other lines and fences, 0 otherwise.
int md_formula_line(HTEXT t, int64_t n, const LINEREC* lrec, HTEXT* out);
HTEXT md_trimmed_copy(HTEXT t, int64_t first, int64_t last);
// Creates every missing folder of the path's folder part.
void path_make_folders(const char* path);
