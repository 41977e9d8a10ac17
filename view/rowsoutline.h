// Rows of the views that show a document as its outline: the outline view, the paragraph view
// and the title view. Each shown part of a line (a heading's title) is one visible row; the rest
// of the line is hidden rows of height 0, so that every byte still belongs to exactly one row.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct HEADRANGE;

// The heading detector the rows read (outline_heading_level unless a procedure is given; tests
// give one). Level 0: no heading.
typedef int (*ROWSHEADPROC)(HTEXT t, int64_t phys, HEADRANGE* range);
void rows_set_heading_proc(ROWSHEADPROC proc);
int rows_heading(HTEXT t, int64_t phys, HEADRANGE* range);

// What a branch did with one text line: rows appended, bytes taken, and whether the build must
// stop (the line was the text's last and had no line break).
struct ROWSTEP {
    int64_t rows;
    int64_t taken;
    int stop;
};

// State of the outline branch over one build.
struct OUTLINESTATE {
    int desc;             // inside a description block
    int64_t nexthead;     // numbered paragraphs: logical position of the next heading, -1 unknown
    int nextlevel;        // its level; 0 when no heading follows
    // The nearest heading before the line expected next (the build goes on line by line):
    // its logical position (-1 none known) and level; nohead: none lies before it.
    int64_t expect, prevhead;
    int prevlevel, nohead;
};
void outline_state_init(OUTLINESTATE* st);

// Outline view (kind 943213586): the rows of the text line at physical position p, whole bytes
// long (its line break included); hidden is the line filter's or the mail part's verdict.
ROWSTEP layout_outline_line(HVIEW v, OUTLINESTATE* st, int64_t p, int64_t whole, int hidden);
// Paragraph view (kind 30492840): one row of the line at p.
ROWSTEP layout_paragraph_line(HVIEW v, int64_t p, int64_t whole, int hidden);
// Sets the outline pattern (null or empty: none) with its search flags; 0 when it does not compile.
int layout_set_outline_pattern(HVIEW v, const char* pattern, uint32_t flags);

// Title view (role 40): empties the table and lays out the whole text in one pass; answers the
// rows made.
int64_t layout_title_rows(HVIEW v);
