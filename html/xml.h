// XML held as lines: every tag on a line of its own, indented by one TAB per open element,
// an element holding only text joined onto one line; lookups by element name among the
// children of the element at the cursor, and the first content document of an EPUB package.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// 1 when the text is XML; a byte-order mark, an XML declaration without an encoding or one
// naming UTF-8 means UTF-8, and valid UTF-8 is converted to the internal code.
int xml_text_detect(HTEXT t);
// Rewrites the whole text as XML lines; 1.
int xml_pretty(HTEXT t);
// TABs at the start of the cursor's line.
int xml_line_depth(HTEXT t);
// 1 when the cursor's line holds only a tag that opens an element.
int xml_line_is_open(HTEXT t);
// 1 with the cursor on the child element named name (ASCII case ignored) of the container at
// the cursor (or among the siblings of the cursor's line); 0 with the cursor unchanged.
int xml_find_child(HTEXT t, const char* name);
// Writes into rec "<name>", a line break and one "attribute: value" line per attribute of the
// element named name (null: the element at the cursor); 1 when found, else 0 (rec emptied).
int xml_get_element(HTEXT t, const char* name, HTEXT rec);
// Selects the content document of the first navigation point (playOrder 1) of the EPUB
// archive as its current entry; 1 when it did.
int epub_open_first(HTEXT zip);
