// Small scanners of tags held in texts: the attributes of an angle tag as a record, and one
// attribute of a control-byte tag (0x1F name, 0x1D name=value ..., 0x1E).
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// A new record text of the attributes of the tag at p (at "<", "</" or at the name): each
// becomes a line of its name, ": " and its raw value, a name without "=" takes itself as its
// value; flags are the record store's (REC_BODY: after an empty first line). Never null
// unless memory runs out: an empty text when there are none.
HTEXT html_tag_record(const char* p, uint32_t flags);
// The value of the attribute name (ASCII case ignored; null: the unnamed one, 0x1D "=") of the
// control-byte tag that p points into, its length into *len; null when it has none.
const char* html_tagged_attr(const char* p, const char* name, int64_t* len);
// At "<" or after it: 1 when the tag opens with name, 2 when it closes it (case kept, and no
// letter, digit, "_" or "$" may follow the name), else 0; the name's length into *namelen.
int html_tag_is(const char* p, const char* name, int* namelen = nullptr);
// 1 when the tag at p ("<") is an empty element: one closed by "/>", or one of the elements HTML
// never closes (br, hr, img, area, base, link, meta, frame, input, param, basefont, isindex).
// A "/>" counts in any text, so that XHTML needs no flag of its own; in a view of an XML text
// (draw/htmlview.h's text_is_xml) only "/>" does.
int html_tag_is_empty(HVIEW v, const char* p);
// Just after the next 0x1E byte of the line, or the line's end when it has none.
const char* html_tag_end(const char* p);
// The record field id of the meta or Dublin-Core name at p: "dc:subject" 34038581, "dc:date"
// 188645, "dc:creator" 303817, "description" 159932, "link" 572051; 0 for any other (case kept,
// and no letter, digit, "_" or "$" may follow the name).
uint32_t html_meta_field(const char* p);
