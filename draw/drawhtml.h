// HTML elements in lines. In a view whose tag-display flag (tagdisp) is on, every tag of a line
// in the document body ('<' and a letter, "</" and a letter, or "<!") is one unit of the row that
// draw_html_tag draws or measures: a tag mark outside rendered mode, the labels of a news feed's
// fields, links, image placeholders and form controls drawn as boxes with their values; every
// other tag vanishes. Each routine works at the pen x (tagDIZARO::drawcurx, x units) and leaves
// it after what it drew; with rd.drawing clear it only measures, and with a capture text the
// texts go there (a password's value as asterisks, as on the screen).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;

// The tag-icon strip of the icon cache.
enum : int32_t { ICONSTRIP_HTMLTAG = 1001715421 };

// The tag mark's cell: digit width + character spacing from the pen x; the icon (0: none) drawn
// in the markup colour and the rest of the cell filled over the line band. The new pen x.
int32_t draw_tag_mark(HVIEW v, int icon, int variant);
// The tag at tag (taglen bytes, within the line that starts at line) drawn at the pen x; where
// the line goes on: after the tag, at the "<" after a feed date, or after a select's options.
const char* draw_html_tag(HVIEW v, const char* line, const char* tag, int64_t taglen, int selstate);
// The text (len bytes, -1 up to the NUL) as a button from x: link on, field open, the text
// underlined in box lines, field close, link off. The new pen x.
int32_t draw_button(HVIEW v, int32_t x, const char* text, int64_t len, int selstate);
// Cells of earlier table rows that span into the row: none.
int html_rowspan_pending(HVIEW v, int64_t line, DRAWSTATE* ds);

// 1 when the row at physical position phys shows its tags as HTML elements: tag display is on
// and the row lies on the line of the text's first "<body" tag or after it (anywhere without one).
int draw_html_row(HVIEW v, int64_t phys);
// The link state at the physical position p of a line starting at line: inside an "<a>" that no
// "</a>" closes before p.
int draw_html_link_at(const char* line, const char* p);
// The tag at tag (end: the piece's end) as a unit of the row: 0 when no tag starts there, else
// its length in bytes, its advance (x units) into *w. The link state goes in through *link and
// comes out after the tag. With draw set it is drawn at x (x units, the window's) with the view's
// drawing and capture state; otherwise only measured, nothing drawn or captured.
int64_t draw_html_unit(HVIEW v, const char* line, const char* tag, const char* end, int64_t x, int draw,
                       uint8_t* link, int64_t* w, int selstate);
