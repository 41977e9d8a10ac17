// Heading detection: whether the paragraph at a position is a heading, its level and where
// its title lies, for every kind of text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The title of a heading, relative to the paragraph's start.
struct HEADRANGE {
    uint64_t start;  // offset of the title from the paragraph start
    uint64_t len;    // its length in bytes
    uint8_t flags;   // HEADF_ bits
    uint8_t kind;    // HEADK_ (how the title was found)
};

enum : uint8_t {
    HEADF_DOTS = 0x2,  // the level is a count of leading dots and may exceed 6
};

// How the title was found.
enum : uint8_t {
    HEADK_MARK = 1,       // a plain mark before the title
    HEADK_LINEREGEX = 3,  // a line-style regex rule without a tag
    HEADK_LINEPART = 4,   // a line-style rule marking a part of the line
    HEADK_NAME = 6,       // a name in a program source
    HEADK_RECORD = 7,     // a record marker line
    HEADK_RSSITEM = 8,    // "<item" or "<channel": the tag itself
    HEADK_RSSDESC = 9,    // an RSS description going on past its line
    HEADK_TEX = 10,       // a TeX sectioning command: the text inside its braces
    HEADK_PDFOBJ = 11,    // a PDF object head, "xref" or "trailer"
    HEADK_UNDERLINE = 13, // a line underlined by "=" or "-"
    HEADK_HASH = 14,      // a line of "#" marks
    HEADK_SCENE = 51,     // 51 to 57: the scenario marks in their order
    HEADK_TEXEND = 99,    // the end of a TeX document
};

// Text kinds whose headings this reads.
enum : uint8_t {
    TEXTK_HTML = 1,
    TEXTK_RSS = 2,
    TEXTK_NONTEXT = 3,
    TEXTK_IMAGE = 4,
    TEXTK_TEX = 5,
    TEXTK_MARKDOWN = 14,
    TEXTK_CSS = 15,
    TEXTK_SCENARIO = 16,
    TEXTK_MARKDOWN2 = 22,
    TEXTK_LEVELLIST = 100,
    TEXTK_NOHEADLIST = 101,
};

// What the heading reader asks of the feature that knows one of the notations it reads, set
// once at start-up (app/roads.cpp). Unset, it gives the answer beside it.
struct HEADINGROADS {
    // PDF: the length of an object head ("1 0 obj") that [p, end) begins with, else 0.
    // (0: a PDF source's headings are its "xref" and "trailer" lines)
    int (*pdf_obj)(const char* p, const char* end);
};
extern HEADINGROADS heading_roads;

// Level of the paragraph starting at the physical position (0: no heading); fills range (may
// be null) only for a heading, cleared first. Position -1 or a text without buffer give 0.
// Sets the text's type on first use, or marks a text of a menu-like view as having none.
int outline_heading_level(HTEXT t, int64_t phys, HEADRANGE* range);
// The same for the paragraph at a pointer into the text's buffer; null gives 0.
int outline_heading_at(HTEXT t, const char* p, HEADRANGE* range);
// The level of the cursor's line.
int outline_heading_cur(HTEXT t);
// The same with the title's range within the line into range (may be null).
int outline_heading_range(HTEXT t, HEADRANGE* range);
// The number of leading "." characters.
int64_t outline_dot_level(const char* s);
// After blanks, "<hN>" gives N (1 to 6), "</hN>" gives -N, anything else 0.
int outline_html_level(const char* s);
// 1 "<item" or "<channel", 2 "<link", "<dc:creator", "<dc:date", "<dc:subject" and a
// self-closed "<description", 3 an open "<description", else 0.
int outline_rss_level(const char* s);
// Skips ideographic spaces at the physical position; when a scenario mark follows, writes the
// bytes skipped and the mark's kind (51 to 57) into mark and returns 1, else 0.
int outline_scenario_mark(HTEXT t, int64_t phys, uint8_t mark[2]);
// 1 when the text's headings come from its type's rules.
int outline_uses_rules(HTEXT t);
