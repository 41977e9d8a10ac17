// HTML scanners on bytes and texts: tags, entities, percent escapes, form values and URLs.
// They keep no state; a tag runs from "<" to the first ">" on its line, quotes not considered.
#pragma once
#include <cstdint>

#include "base/htmlscan.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

// The generator line of the system's own HTML text files.
constexpr char HTML_GENERATOR_LINE[] = "<meta name=\"generator\" content=\"VoveRedoRuza\" />";

// Bytes of a comment from p up to and including the first "->", else up to the line end.
int html_comment_len(const char* p);
// 1 when the tag at p is at least 2 bytes long and ends in "/>".
int html_tag_selfclosed(const char* p);
// The value of the attribute name (ASCII case ignored) of the tag at p, its length into *len
// (may be null); an attribute without "=" has an empty value right after its name. Null when
// the tag has no such attribute.
const char* html_tag_attr(const char* p, const char* name, int64_t* len);
enum : uint32_t { HFT_CLOSING = 1, HFT_BOTH = 2 };
// The first "<" in [p, p + n) that begins the tag name: closing tags only with HFT_CLOSING,
// else opening ones and with HFT_BOTH also closing ones; the name's length into *namelen.
const char* html_find_tag(const char* p, int64_t n, const char* name, uint32_t flags, int* namelen);
// html_find_tag over the cursor's line of t, its line break included.
const char* html_find_tag_line(HTEXT t, const char* name, uint32_t flags, int* namelen);
// Appends [p, p + n) at dst's cursor without tags and with entities decoded; the bytes added.
int64_t html_copy_plain(HTEXT dst, const char* p, int64_t n);
// Every entity of t replaced by its character, in place; the cursor goes to the start.
void html_text_unescape(HTEXT t);
// Double quotes, "&", "<" and ">" of t as entities, in place; flag 1 steps over the text's own
// inline tags. The cursor goes to the start.
void html_text_escape(HTEXT t, uint32_t flags);
// One percent-escaped UTF-8 character at p ("%") into out (at least 10 bytes) in internal code;
// the source bytes used, 0 for none.
int url_pct_decode_char(const char* p, char* out);
// Two hexadecimal digits at p, or -1.
int html_hexpair(const char* p);
// Form encoding and decoding of the whole text in place; decoding flag 1 gives the one-line
// display form, cut with "..." after 82 steps.
void html_form_encode(HTEXT t);
void html_form_decode(HTEXT t, uint32_t flags);
// A new text with url (a text or string, its first field) made absolute against base; null
// when url is null, or relative with a null base.
HTEXT html_url_resolve(const void* base, const void* url);
// A new HTML conversion object: TM_SETSTR 27876 sets its base, 1444 resolves against it.
HTEXT html_obj_new();
// 1 when t is one of the system's own HTML text files (its generator line).
int html_is_generated(HTEXT t);
// True for a text whose address header (303817) is an http or https address; with
// file_state_only, only in file state 1.
int html_view_is_web(HTEXT t, int file_state_only);
// The record's field with entities decoded and, when it holds "%", form-decoded; the decoded
// value is written back. Null when the field is missing.
const char* html_rec_field_decoded(HTEXT rec, const char* name);
// Replaces the attributes of the tag at p (inside t) by those of rec; " />" is kept. 1, or 0
// when no tag is there; the cursor keeps its logical place.
int html_tag_set_attrs(const char* p, HTEXT t, HTEXT rec, uint32_t flags);

// Options and results of html_to_text: a record's header and result record fields by packed
// identifier ("JTEXT", "XMD" in the text; "CHAR", "MSG", "XML", "HTM" in the result record).
// Rewrites t, which holds an HTML document, in place into normalised HTML, the own notation
// or Markdown, and collects the title, base, feed and character code into res (may be null).
void html_to_text(HTEXT t, HTEXT res);
