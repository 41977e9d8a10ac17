// What the editor asks of the Markdown notation and of the style-sheet engine that draws tagged
// texts. The feature registers its answers once at start-up (app/roads.cpp), before a second
// thread exists; the editor names none of its functions. Unset, each gets the answer given
// beside it: that of a text without Markdown attributes in a view without a sheet.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// text_road and text_road_or call a road or give its unset answer.
#include "text/roads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;
struct DRAWSTATE;
struct HEADSTYLE;
struct MDTABLEROW;
struct HEADRANGE;

// A fenced block of a Markdown text with its kind: from the opening line's start to the closing
// line's start (or the text's end).
struct MDFENCEBLOCK {
    int64_t start, end;
    uint32_t kind;
};

struct MDROADS {
    // ---- The notation of a line ----
    // The start of the line holding p (a pointer into t's buffer) with its inline attributes
    // into *attrs; null for a line without them. (null)
    const char* (*para_attrs)(HTEXT t, const char* p, const uint32_t** attrs);
    // The record of the link or image whose "[" is at start on that line, or null. (null)
    HTEXT (*link_record)(HTEXT t, const char* linestart, const char* start, const char* end);
    // Fills rec for the inline formula whose "$" is at open. (nothing)
    void (*formula_record)(HTEXT t, const uint32_t* attrs, const char* linestart, const char* open, HTEXT rec,
                           int flag);
    // The line record of line n with its block words filled, or null. (null)
    LINEREC* (*line_attrs)(HTEXT t, int64_t n);
    // The fence kind of a fence line or of the fence around a line (kind_at: of a fenced line
    // only). (0)
    uint32_t (*fence_kind)(HTEXT t, const LINEREC* rec);
    uint32_t (*fence_kind_at)(HTEXT t, const LINEREC* rec);
    // The fenced blocks of the text s, in order. (none)
    void (*fence_blocks)(std::string_view s, std::vector<MDFENCEBLOCK>* out);
    // The outline heading level of the line at phys, its range into *range; 0 for none. (0)
    int (*heading_level)(HTEXT t, int64_t phys, HEADRANGE* range);
    // Where the hard-break spaces before end begin (end when there are none). (end)
    const char* (*break_spaces)(const char* start, const char* end);

    // ---- Editing ----
    // Hard-break spaces added or removed over [from, to) (flags as the conversion command's). (nothing)
    void (*convert_breaks)(HVIEW v, int64_t from, int64_t to, uint32_t flags);
    // Typed full-width markers at a line start written as Markdown: 1 when it inserted the text
    // itself. (0)
    int (*typed_text)(HVIEW v, const char* s);
    // The view operation for the link at pos: 1 when a link there was handled. (0)
    int (*link_at)(HVIEW v, int64_t pos, uint32_t op, HTEXT rec);
    // A tip text is made one drawn as Markdown. (nothing)
    void (*make_tip_text)(HTEXT t);

    // ---- Style sheets ----
    // The sheet's part of applying a view's settings. (nothing)
    void (*sheet_settings)(HVIEW v);
    // The view's sheet and records go (flag: its sheet name too). (nothing)
    void (*sheet_free)(HVIEW v, int flag);
    // The cached line heads of every line of the text are forgotten. (nothing)
    void (*lineheads_forget)(HTEXT t);
    // The caret on the rule and property the address names; 1 when found. (0)
    int (*sheet_goto)(HVIEW v, const char* address);
    // The page record (n = -1) or the record of paragraph n, or null. (null)
    HEADSTYLE* (*sheet_parse)(HVIEW v, int64_t n, uint32_t flags, DRAWSTATE* ds);
    // The line head of a tagged line into ds. (nothing)
    void (*linehead)(HVIEW v, LINEREC* lr, DRAWSTATE* ds);
    // A length at *p in the units of mode. (0)
    int (*length)(const char** p, HEADSTYLE* hs, uint32_t mode, HVIEW v);
    // The element of an inline attribute kind and its record. (null)
    const char* (*inline_element)(uint32_t kind);
    HEADSTYLE* (*inline_style)(HVIEW v, uint32_t kind);

    // ---- Tables drawn as tables ----
    // 1 when the view draws its Markdown text's tables as tables. (0)
    int (*renders_tables)(HVIEW v);
    // The lines of the table whose row line n is: 1 a Markdown table, 2 an HTML table. (0)
    int (*table_of_line)(HTEXT t, int64_t n, int64_t* first, int64_t* last);
    // The cell boundaries of a Markdown or an HTML table row's bytes; false for none. (false)
    bool (*table_row_scan)(const char* s, int64_t len, MDTABLEROW* out);
    bool (*table_html_scan)(const char* s, int64_t len, MDTABLEROW* out);
    // The frame lines of the cell a table boundary closed. (nothing)
    void (*table_frame)(HVIEW v, DRAWSTATE* ds, int mode);
};
extern MDROADS md_roads;
