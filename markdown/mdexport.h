// HTML export of the editor's own styled text documents (every document that is not Markdown):
// headings, indents as quotes, bullet and numbered lines, TAB tables, fenced blocks and
// paragraphs, through the page machinery of the Markdown renderer.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The page of the caret, already written (file name set); null when the document has no file
// name or writing failed or was declined.
HTEXT md_export_html(HVIEW v);
// Closes the open block: nothing for 0, else "</%id>\n" after md_html_drop_br.
void md_export_close(HTEXT out, uint32_t block);
// Appends [start, end) of the view's text without its inline tags.
void md_heading_plain(HTEXT target, HVIEW v, const char* start, const char* end);
