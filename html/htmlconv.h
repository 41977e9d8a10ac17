// The format converter and its workers: tagged text, plain documents and HTML into each
// other, hard-wrapped lines into paragraphs, JIS text into plain text. Formats are packed
// identifiers; every worker returns a new text the caller frees and leaves its source alone.
#pragma once
#include <cstdint>

#include "markup/htmlroads.h"  // the format identifiers, HFMT_

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The content of t converted from format from to format to; null for a null text or a pair
// that is not handled.
HTEXT html_convert(HTEXT t, uint32_t from, uint32_t to);
// Tagged text into an HTML page (to 399648, or 11101 without the generator line), a JIS text
// (854) or plain text (any other).
HTEXT html_from_tagged(HTEXT t, uint32_t to);
// Writes "<name>" (flag 1: "</name>"; flag 2: a line break after it) for the identifier's
// own name in lower case; identifier 0 writes nothing.
void html_write_tag(HTEXT out, uint32_t id, uint32_t flags);
// Appends the mark out's notation gives the kind (closing: its closing kind); nothing when
// the notation has none.
void html_write_notation_mark(HTEXT out, uint32_t kind, int closing);
// The selected range of t's first view as a new text when the selection does not cover
// whole lines, else a duplicate of t.
HTEXT html_selection_copy(HTEXT t);

// Page options of html_from_text.
enum : uint32_t {
    HPAGE_FRAGMENT = 0x01,
    HPAGE_NOGEN = 0x02,
    HPAGE_XBR = 0x04,
    HPAGE_EBOOK = 0x08,
    HPAGE_PASS = 0x20,
    HPAGE_FLAT = 0x40,
};
// A document as an HTML page or fragment.
HTEXT html_from_text(HTEXT t, uint32_t options);
// An HTML document as plain text; option bit 1 keeps ruby and emphasis as notation marks.
HTEXT html_to_plain(HTEXT html, uint32_t options);
// Appends n bytes; at a line start a positive depth writes that many TABs first.
void html_plain_add_run(HTEXT out, const char* p, int64_t n, int depth);

// Whether the line at t's cursor ends a paragraph; its leading spaces and the length of the
// rest into the outputs (may be null). The cursor goes to the line end.
int text_line_measure(HTEXT t, int64_t* blanks, int64_t* length);
// Hard-wrapped lines joined into one line per paragraph: a new text (in_place 0), or the
// paragraph at the cursor's line joined in t itself (in_place 1, null returned).
HTEXT text_join_wrapped(HTEXT t, int in_place);
// The view command that joins the paragraph at the caret.
int vcmd_join_paragraph(HVIEW v);
// A JIS text as plain text: tags dropped, readings of explicit bases dropped, menu
// references written as their menu paths.
HTEXT notation_to_plain(HTEXT t);
