// The Markdown commands of the view: inline wraps, links, ruby, images and footnotes, block
// notation, the dialect, HTML output and preview, numbered paragraphs; the link follower of the
// view operations and the section extractor.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The command id of the Markdown menus, toolbars and keys: 1 when handled or changed, else 0.
int md_command(HVIEW v, uint32_t id);
// The view operation for the link at pos (op 494260 jump, 9272 and 0x19C91C12 fill rec, 264567
// run, 151895777 show the section): 1 when a link there was handled.
int md_link_at(HVIEW v, int64_t pos, uint32_t op, HTEXT rec);
// A new Markdown tip text holding the section at the text's cursor.
HTEXT md_section_text(HTEXT t);
// Writes the view's Markdown text as HTML and opens it (151886210 with the system opener,
// 506285186 in the editor).
int md_write_html_for_view(HVIEW v, uint32_t id);
// Posts a close to every top-level window whose title holds str; true when one was found.
bool win_close_titled(const char* str);

// The paragraph number of a line of a non-Markdown text: digits (ASCII, or full-width with
// full = 1) after the line's blanks, then "." or "．".
struct PARANUMBER {
    int found;
    int full;        // the kind flag: full-width digits
    int64_t offset;  // of the digits from the line start
    int64_t length;  // digits and the full stop
};
PARANUMBER line_para_number(const char* line, int64_t len);
