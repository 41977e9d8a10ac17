// What the style-sheet files share among themselves.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/previewcss.h"  // css_idname

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Letters, digits, "_" and "$".
bool css_ident_char(char c);
// A text's bytes, or a string's.
std::string css_any_string(const void* x);
// The line of s at i without its line break (LF or CR LF); i moves to the next line. False at
// the end.
bool css_next_line(const std::string& s, size_t& i, std::string_view* line);
// The lines of s without their line breaks (LF or CR LF).
std::vector<std::string> css_split_lines(const std::string& s);
// The view's installed font families, one a line (made once and kept in the view).
const std::string* css_font_families(HVIEW v);
// Whether the family list holds the name as one whole line.
bool css_family_listed(const std::string& list, const std::string& name);
// A display setting of the view; 0 when it has none.
int32_t css_setting_int(HVIEW v, uint32_t key);
// The offset of the first declaration line of the selector's rule in a normalised sheet at
// or after from, or -1.
int64_t css_rule_at(const std::string& sheet, const char* selector, int64_t from);
// Releases the inline record and its brush.
void css_inline_free(HVIEW v);
