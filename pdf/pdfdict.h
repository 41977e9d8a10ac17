// Dictionary and array texts: PDF dictionaries parsed into line texts (kind 105: "/Key" TAB
// value, or "/Key" TAB TAB and the handle of an owned nested text; kind 106: TAB value or two
// TABs and a handle), and the small object utilities of the store.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

constexpr uint8_t PDF_KIND_DICT = 105;   // 'i'
constexpr uint8_t PDF_KIND_ARRAY = 106;  // 'j'

// From the logical position after "<<" up to the matching ">>"; the cursor ends after ">>" and
// one line break. Null when anything else stands there, or the text ends first.
HTEXT pdf_parse_dict_body(HTEXT t, int64_t pos);
// From the position after "["; the cursor ends after "]".
HTEXT pdf_parse_array(HTEXT t, int64_t pos);
// The token's length at pos; a nested dictionary or array is parsed into *nested (length 0,
// the cursor after it) and -1 when that parse fails; 0 for an unreadable token (booleans,
// null, operators).
int64_t pdf_token_len(HTEXT t, int64_t pos, HTEXT* nested);
HTEXT pdf_dict_at_cursor(HTEXT t);

// Entries. The value of a plain entry as written, or an empty string with found false.
std::string pdf_dict_value(HTEXT d, const char* key, bool* found = nullptr);
// The nested text of an entry, or null.
HTEXT pdf_dict_nested(HTEXT d, const char* key);
const char* pdf_dict_get(HTEXT d, const char* key);
int64_t pdf_dict_getint(HTEXT d, const char* key);
int pdf_dict_delete(HTEXT d, const char* key);
int pdf_dict_setint(HTEXT d, const char* key, int64_t value);
// Modes: 0 the string, 1 its first field, 4 the integer (value holds it); a null value deletes.
int pdf_dict_put(HTEXT d, const char* key, int mode, const void* value);
int pdf_dict_set(HTEXT d, const char* key, const char* value);
int pdf_dict_set_field(HTEXT d, const char* key, const char* value);
// Takes a nested text into d under key (d then owns it).
int pdf_dict_put_nested(HTEXT d, const char* key, HTEXT nested);
int64_t pdf_dict_write(HTEXT out, HTEXT d, int inline_form);
// The lines of a parsed text with nested texts written out recursively (for comparisons).
std::string pdf_dict_flat(HTEXT d);

// Object utilities.
int pdf_has_fixed_length(const char* p, const char* end);
uint32_t pdf_private_stream_id(HTEXT t, uint32_t ext);
int pdf_cfg_object_filter(HTEXT t, int32_t n, void* user);
int pdf_empty_object(HTEXT t);
int64_t pdf_line_object_number(HTEXT t);
int pdf_line_is_endobj(HTEXT t);
int pdf_read_u16(HTEXT t, uint16_t* out);
int pdf_read_u8(HTEXT t, uint8_t* out);
int pdf_bytes_left(HTEXT t, int64_t n);
