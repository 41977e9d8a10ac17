// One paragraph of a styled text as XHTML, and the written forms of single tags.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Options of html_para_to_xhtml.
enum : uint32_t {
    XH_RUBYONLY = 0x01,  // tags other than the ruby kinds are dropped
    XH_LINEEND = 0x02,   // the range ends a line: open emphasis closes
    XH_EBOOK = 0x08,     // class spans, indent blocks, kunten; form feeds dropped
    XH_EXPORT = 0x10,    // escaped characters, raw HTML spans, style spans (a state record given)
    XH_JISRUBY = 0x100,  // ruby marks of the JIS-text notation
    XH_AOZORA = 0x200,   // ruby marks of the Aozora notation
};
// Renders [start, start + length) (logical offsets) of text into out at its cursor, which
// advances. state (may be null) is the record carried from range to range.
void html_para_to_xhtml(HTEXT out, int64_t start, int64_t length, HTEXT text, uint32_t options, HTEXT state);
// Writes the output form of one tag kind for the options.
void xhtml_mark(HTEXT out, uint32_t kind, uint32_t options);
// "<name>" or "</name>" of the plain element of an inline kind into buf (32 bytes); its
// length, 0 for a kind without one.
int xhtml_inline_tag(uint32_t kind, char* buf);
// 1 when a web address starts exactly at the logical position; its length into len. Resets
// the text's tag scan to the position.
int xhtml_url_at(HTEXT t, int64_t pos, int64_t* len);
