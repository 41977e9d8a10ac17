// PDF strings and the private streams of the dialect: the main text, book sections, the
// settings record and figures.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Flags of pdf_write_wstring.
enum : int {
    PDFW_BOM = 0x1,      // a text string: literal when it can be, else hexadecimal with "feff"
    PDFW_BYTES = 0x8,    // one byte per unit
    PDFW_HEX = 0x400,    // with PDFW_BARE: four hexadecimal digits per unit
    PDFW_BARE = 0x800,   // the body only, no brackets
};
// Writes count units (-1: up to the 0 unit) at t's cursor and advances; the bytes written.
int64_t pdf_write_wstring(HTEXT t, const uint16_t* w, int64_t count, int flags);

// Flags of pdf_string_edit.
enum : int { PDFS_LF = 0x1, PDFS_REPLACE = 0x2 };
// Read mode: a new text holding the string that opens just before the logical position cur
// (the byte there is "(" or "<"), decoded into the internal code; its width in the buffer
// (cur up to the closing bracket) is left in pdf_string_width. limit, when not negative,
// is an end a literal UTF-16 string may not cross. Null when no string of the decoded forms
// stands there. Replace mode: the string is replaced by the text repl (internal code) in
// the same form; t on success, else null.
HTEXT pdf_string_edit(HTEXT t, int64_t line, int64_t cur, const void* repl, int64_t limit, int flags);
int64_t pdf_string_width(HTEXT decoded);

int64_t pdf_write_section_stream(HTEXT t, int64_t length, uint32_t kind, uint32_t code);
int32_t pdf_find_section(HVIEW v, uint32_t kind);
int32_t pdf_find_section_in(HTEXT t, uint32_t kind);
int32_t pdf_find_cfg_stream(HTEXT t, uint32_t kind);
HTEXT pdf_object_stream(HTEXT t, int32_t n);
HTEXT pdf_stream_copy(HTEXT t);
// The document's settings record, owned by the document (valid until the next call or
// pdf_detach); null without one.
HTEXT pdf_read_sys_stream(HTEXT t);
int32_t pdf_write_sys_stream(HTEXT t, HTEXT rec);
int pdf_save_settings(HVIEW v, HTEXT t);
int pdf_set_main_code(HTEXT t, uint32_t code);
int pdf_find_figure(HTEXT t, const char* name);
int pdf_copy_user_objects(HTEXT dst, HTEXT src);
// Opens the main text for editing: the section range on its stream, UTF-8 converted in place.
int pdf_open_main_text(HTEXT t);
// Converts the open section range from UTF-8 to the internal code (todecode) or back, in
// place, without undo; 1 on success.
int pdf_range_recode(HTEXT t, int todecode);

// The object commands EDSTR and CHARRV.
int pdf_edit_string_dialog(HVIEW v);
int pdf_view_char_review(HVIEW v);
