// The head of an HTML document: the DOCTYPE with its XML declaration and html start line,
// the charset names of those lines and of the Content-Type meta line, and reading both back.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// DOCTYPE choices (packed names of the choices).
enum : uint32_t {
    DOCTYPE_X11 = 32140,
    DOCTYPE_X10BA = 41652217,
    DOCTYPE_X10ST = 41652848,
    DOCTYPE_X10TR = 41652882,
    DOCTYPE_X10FR = 41652378,
    DOCTYPE_H401ST = 537094208,
    DOCTYPE_H401TR = 537094242,
    DOCTYPE_H401FR = 537093738,
    DOCTYPE_H500 = 415719,
};

// Removes the text's XML declaration, DOCTYPE and html start lines (from the top) and writes
// those of doctype in their place with the charset's name; an unknown doctype writes nothing.
void html_write_doctype(HTEXT t, uint32_t doctype, uint32_t charset);
// "iso-2022-jp", "euc-jp", "utf-8" or "shift_jis"; null for any other code.
const char* html_charset_name(uint32_t charset);
// The DOCTYPE choice the text declares, 0 without a declaration.
uint32_t html_detect_doctype(HTEXT t);
// The character code the text declares (XML declaration, then Content-Type meta, then the
// text's own code); SJIS when none gives one.
uint32_t html_detect_charset(HTEXT t);
// Length of the run of letters, digits, "$", "_" and ":" at p.
int html_token_len(const char* p);

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Direction 0 copies the body attribute of field (CTEXT, CBACK, CLINK, CLINKD, CLINKA), or its
// default, from the tag's record into the dialog's; direction 1 sets the attribute from the
// dialog's record and removes it when it equals the default (ASCII case ignored).
void html_body_color(HTEXT rec, uint32_t field, HTEXT tagrec, int direction);
// The cursor to the first "<meta" tag (from the top) whose http-equiv is Content-Type, or whose
// name is "generator" with this system's content; true when found.
int html_find_content_type_meta(HTEXT t);
int html_find_generator(HTEXT t);
// Deletes the tag at the cursor.
void html_delete_tag(HTEXT t);
// Makes a line before "</head" (appending "</head>" when missing) for text written at the
// cursor.
void html_head_insert_point(HTEXT t);
// Deletes the cursor's line when the cursor is at its start and the line is empty.
int html_delete_empty_line(HTEXT t);
// The dialog's item lines: for a new document without the file and colour sections.
HTEXT html_info_items(int newdoc);
// The dialog's record for the view's text: file facts, the head's values, the body colours.
HTEXT html_info_record(HVIEW v, int mode);
// Puts the page skeleton of "qk://template.htm" at the start of a text that has no html tag
// yet: 1 when it did.
int html_header_make(HTEXT t);
// "文書の情報" of an HTML text: file facts and the head (DOCTYPE, code, title, base, body
// colours, background). mode bit 0: a new, empty document (bit 1: SJIS, else JIS). 1 after the
// head was rewritten, 0 after cancel or an extra button.
int html_doc_info_dialog(HVIEW v, int mode);
