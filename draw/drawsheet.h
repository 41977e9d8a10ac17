// The printed page around the text: the header and footer lines with their tags expanded, and
// the preview sheet of the page layout (paper edge and shadow, margin guides, page numbers).
// Both draw inside a paint, with the page's first-row origin in force.
#pragma once
#include <cstdint>
#include <string>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HDC;

// The facts a header or footer template is expanded with.
struct HEADFOOT {
    int32_t page;       // the page number shown (offsets added)
    int32_t pages;      // the page count shown (doubled two-up, offset added)
    int64_t printtime;  // seconds since the epoch: <date> and <time>
    int64_t filetime;   // the file's modification time, 0 none
    std::string path;   // the text's file path, empty when untitled
    std::string titles[3];  // the current headings of levels 1 to 3
};
// The template with its tags replaced; each "|" becomes a TAB that separates the left, centre
// and right parts, and a TAB of the template a space. Unknown tags stay as they are.
std::string draw_headfoot_expand(const char* tpl, const HEADFOOT& facts);
// Draws one expanded line across the page at y (px, relative to the first row's origin).
void draw_headfoot(HVIEW v, const std::string& text, int32_t y);
// The page tops of the view's layout (display lines that start a page), taken outside a paint
// and kept until the text or the layout changes; the page number of a line and the page count.
void draw_page_tops(HVIEW v);
int32_t draw_page_of_top(HVIEW v, int64_t top);
// Drops what is kept for the view (it goes).
void draw_page_tops_forget(HVIEW v);
int32_t draw_page_count(HVIEW v);
// The top line of sheet n (from 1) of the kept page tops; 0 past the last.
int64_t draw_page_top(HVIEW v, int32_t n);
// The header and footer lines of the page being drawn (draw_header_footer's body).
void draw_header_footer_page(HVIEW v);
// The preview sheet of the page layout: its edge, margin guides and page number over the lines.
void draw_sheet(HVIEW v);
// Under the lines of a shown page: the desk, the sheet's shadow and its paper.
void draw_sheet_under(HVIEW v);
// The width of a shown page's text area in row coordinates (before the zoom).
int32_t draw_sheet_text_along(HVIEW v);
